// The middle of the live page: the notices above the stage, the preview in the stream's
// shape and the image tools beside it, and the full-screen view.
#pragma once

#include "live_page_model.h"
#include "stage_preview.h"

#include "ui/kit/control.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace zo {

class LiveDesk;

// A rounded, tinted box with an icon and a text, and an optional text button.
class NoticeBox : public QWidget {
    Q_OBJECT
public:
    NoticeBox(const livepage::Notice& notice, std::function<void()> retry,
              QWidget* parent = nullptr);
    const livepage::Notice& notice() const { return m_notice; }
    QWidget* retryButton() const { return m_retry; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    livepage::Notice m_notice;
    QWidget* m_retry = nullptr;
};

// A square tile of the tools column: an icon and a label, highlighted while active.
class ToolTile : public ui::Control {
    Q_OBJECT
public:
    ToolTile(char16_t icon, const QString& label, std::function<void()> action,
             QWidget* parent = nullptr);
    void setActive(bool active);
    bool isChecked() const override { return m_active; }
    bool isCheckable() const override { return true; }
    QString label() const { return m_label; }
    QSize sizeHint() const override { return {72, 72}; }

protected:
    void onActivate() override;
    void paintEvent(QPaintEvent*) override;

private:
    char16_t m_icon;
    QString m_label;
    std::function<void()> m_action;
    bool m_active = false;
};

class StagePanel : public QWidget {
    Q_OBJECT
public:
    explicit StagePanel(LiveDesk& desk, QWidget* parent = nullptr);
    void sync();

    StagePreview* preview() const { return m_preview; }
    QList<NoticeBox*> notices() const;
    QList<ToolTile*> tools() const { return m_tools; }
    ToolTile* tool(const QString& label) const;
    FullScreenStage* fullScreen() const { return m_full; }
    void openFullScreen();
    StageState stageState() const;

    static constexpr int kToolGap = 22;
    static constexpr int kGlow = 16;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void place();

    LiveDesk* m_desk;
    QVBoxLayout* m_noticeColumn;
    QWidget* m_notices;
    QList<livepage::Notice> m_shownNotices;
    StagePreview* m_preview;
    QWidget* m_toolsColumn;
    QList<ToolTile*> m_tools;
    QPointer<FullScreenStage> m_full;
};

} // namespace zo
