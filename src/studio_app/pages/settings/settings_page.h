// The Ajustes section: one scrolling page of cards (camera and video, microphone, health,
// branding, safe area, stream quality, shortcuts, notifications) with a navigation card that
// scrolls to a card and highlights it, and the reset to defaults. The page redraws its cards
// once per turn of the event loop after the hub, the preferences or the controller changed.
#pragma once

#include "settings_rules.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <map>

class QHBoxLayout;
class QPropertyAnimation;
class QScrollArea;
class QVBoxLayout;

namespace zo::ui {
class SButton;
}

namespace zo {

class StudioHub;

namespace settings {
class GeneralCard;
class SettingsCard;
} // namespace settings

class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget* parent = nullptr);
    ~SettingsPage() override;

    settings::SettingsCard* card(settings::Card card) const;
    QScrollArea* scrollArea() const { return m_scroll; }
    bool wide() const { return m_wide; }
    int selectedEntry() const { return m_selected; }
    std::optional<settings::Card> highlighted() const { return m_highlighted; }
    bool busy() const { return m_busy; }
    // Whether the page has been painted once (the camera preview starts after it).
    bool painted() const { return m_painted; }

    // A tap on navigation entry `index` (0 … 6).
    void navigate(int index);
    QCoro::Task<> resetToDefaults();
    QCoro::Task<> editShortcuts();
    // Redraws the cards now.
    void syncNow();

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleSync();
    void arrange();
    void syncNavigation();
    void clearHighlight();

    StudioHub* m_hub;
    QScrollArea* m_scroll;
    QWidget* m_content;
    QVBoxLayout* m_rows = nullptr;
    QWidget* m_nav;
    QList<QWidget*> m_navEntries;
    std::map<settings::Card, settings::SettingsCard*> m_cards;
    settings::GeneralCard* m_general = nullptr;
    ui::SButton* m_reset;
    QPropertyAnimation* m_scrolling;
    QTimer m_highlightTimer;
    int m_selected = 0;
    std::optional<settings::Card> m_highlighted;
    bool m_busy = false;
    bool m_wide = false;
    bool m_arranged = false;
    bool m_syncPending = false;
    bool m_painted = false;
    bool m_holdingShortcuts = false;
};

} // namespace zo
