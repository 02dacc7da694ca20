// The branding card (the channel logo: change, fit, upload, remove; the watermark switch,
// position, size and opacity) and the safe-area card (the default safe zone and the guides).
#pragma once

#include "settings_widgets.h"

#include <QCoro/QCoroTask>

namespace zo::ui {
class NetImage;
class SButton;
class SDropdown;
class SText;
class StudioSlider;
} // namespace zo::ui

namespace zolvo::platform {
class FileSelector;
}

namespace zo {

class StudioHub;

namespace settings {

class BrandingCard : public SettingsCard {
    Q_OBJECT
public:
    // Without a file selector "Cambiar logo" is disabled.
    BrandingCard(StudioHub& hub, zolvo::platform::FileSelector* files, QWidget* parent = nullptr);
    void sync() override;

    bool uploading() const { return m_uploading; }
    bool removing() const { return m_removing; }
    // The picked file's way from the disk to the store's logo.
    QCoro::Task<> useLogoFile(QString path);
    QCoro::Task<> removeLogo();
    // The opacity being dragged, shown without saving; none when not dragging.
    const std::optional<int>& draggedOpacity() const { return m_dragged; }

Q_SIGNALS:
    // A picked file was dealt with: uploaded, refused or failed.
    void logoHandled();

private:
    void chooseLogo();
    void syncPreview();
    void syncButtons();
    void save(const StudioSettings::Changes& changes);

    StudioHub* m_hub;
    zolvo::platform::FileSelector* m_files;
    bool m_uploading = false;
    bool m_removing = false;
    std::optional<int> m_dragged;
    QString m_shownPreview;
    QWidget* m_preview;
    ui::SButton* m_change;
    ui::SButton* m_remove;
    SwitchRow* m_watermark;
    ui::SDropdown* m_position;
    ui::SDropdown* m_size;
    ui::StudioSlider* m_opacity;
    ui::SText* m_opacityText;
};

// The frame with the safe zone's guide.
class SafeZonePreview : public QWidget {
    Q_OBJECT
public:
    explicit SafeZonePreview(QWidget* parent = nullptr);
    void setZone(const QString& zone, bool guides);
    QSize sizeHint() const override { return QSize(120, 190); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_zone;
    bool m_guides = true;
};

class SafeAreaCard : public SettingsCard {
    Q_OBJECT
public:
    explicit SafeAreaCard(StudioHub& hub, QWidget* parent = nullptr);
    void sync() override;

private:
    StudioHub* m_hub;
    SafeZonePreview* m_preview;
    ui::SDropdown* m_zone;
    SwitchRow* m_guides;
};

} // namespace settings
} // namespace zo
