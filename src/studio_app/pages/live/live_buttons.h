// The bottom bar's buttons: the round action buttons and the go-live button.
#pragma once

#include "ui/kit/control.h"

#include <functional>

namespace zo::ui {
class Ticker;
}

namespace zo {

// A 58 round button with an icon and a label (one or two lines) below it. Drawn at 45 %
// without an action; a violet ring while active; red while warning.
class RoundAction : public ui::Control {
    Q_OBJECT
public:
    struct Look {
        char16_t icon = 0;
        QString label{};
        bool active = false;
        bool warning = false;
        friend bool operator==(const Look&, const Look&) = default;
    };
    explicit RoundAction(Look look, QWidget* parent = nullptr);

    void setLook(const Look& look);
    const Look& look() const { return look_; }
    // No action: drawn faded and ignored.
    void setAction(std::function<void()> action);
    bool hasAction() const { return bool(action_); }

    QSize sizeHint() const override;
    QString accessibleText() const override;

protected:
    void onActivate() override;
    void paintEvent(QPaintEvent*) override;

private:
    Look look_;
    std::function<void()> action_{};
};

// The wide red button that starts and ends the live.
class GoLiveButton : public ui::Control {
    Q_OBJECT
public:
    struct Look {
        QString label{};
        char16_t icon = 0; // 0: a spinner
        bool enabled = true;
        bool dimmed = false; // drawn at 55 %, still tappable
        QString tooltip{};
        friend bool operator==(const Look&, const Look&) = default;
    };
    explicit GoLiveButton(std::function<void()> action, QWidget* parent = nullptr);
    void setLook(const Look& look);
    const Look& look() const { return look_; }
    QSize sizeHint() const override { return {330, 66}; }
    QString accessibleText() const override { return look_.label; }
    bool isBusy() const override { return look_.icon == 0; }

protected:
    void onActivate() override;
    void paintEvent(QPaintEvent*) override;

private:
    Look look_;
    std::function<void()> action_{};
    ui::Ticker* ticker_;
};

} // namespace zo
