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
    const livepage::Notice& notice() const { return notice_; }
    QWidget* retryButton() const { return retry_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    livepage::Notice notice_;
    QWidget* retry_ = nullptr;
};

// A square tile of the tools column: an icon and a label, highlighted while active.
class ToolTile : public ui::Control {
    Q_OBJECT
public:
    ToolTile(char16_t icon, const QString& label, std::function<void()> action,
             QWidget* parent = nullptr);
    void setActive(bool active);
    bool isChecked() const override { return active_; }
    bool isCheckable() const override { return true; }
    QString label() const { return label_; }
    QSize sizeHint() const override { return {72, 72}; }

protected:
    void onActivate() override;
    void paintEvent(QPaintEvent*) override;

private:
    char16_t icon_;
    QString label_;
    std::function<void()> action_;
    bool active_ = false;
};

class StagePanel : public QWidget {
    Q_OBJECT
public:
    explicit StagePanel(LiveDesk& desk, QWidget* parent = nullptr);
    void sync();

    StagePreview* preview() const { return preview_; }
    QList<NoticeBox*> notices() const;
    QList<ToolTile*> tools() const { return tools_; }
    ToolTile* tool(const QString& label) const;
    FullScreenStage* fullScreen() const { return full_; }
    void openFullScreen();
    StageState stageState() const;

    static constexpr int kToolGap = 22;
    static constexpr int kGlow = 16;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void place();

    LiveDesk* desk_;
    QVBoxLayout* noticeColumn_;
    QWidget* notices_;
    QList<livepage::Notice> shownNotices_;
    StagePreview* preview_;
    QWidget* toolsColumn_;
    QList<ToolTile*> tools_;
    QPointer<FullScreenStage> full_;
};

} // namespace zo
