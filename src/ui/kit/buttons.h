// Studio buttons and the text link.
#pragma once

#include "ui/kit/control.h"

#include <functional>
#include <optional>

namespace zo::ui {

class Ticker;

class SButton : public Control {
    Q_OBJECT
public:
    enum class Kind { primary, outline, soft, danger, success };
    struct Options {
        QString label{};
        Kind kind = Kind::primary;
        char16_t icon = 0;
        qreal height = 44;
        bool fullWidth = false;
        bool busy = false;
        qreal fontSize = 14.5;
        QString tooltip{};
        std::optional<qreal> padding{}; // horizontal; 16 by default, none without a label
    };
    using Action = std::function<void()>;

    // Disabled without an action or while busy.
    SButton(Options options, Action action, QWidget* parent = nullptr);

    void setAction(Action action);
    void setBusy(bool busy);
    void setLabel(const QString& label);
    const Options& options() const { return m_options; }
    bool isBusy() const override { return m_options.busy; }
    QString accessibleText() const override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    struct Colors {
        QColor fill, text, border;
    };
    static Colors colorsFor(Kind kind, const Theme& theme);

protected:
    virtual Colors colors() const { return colorsFor(m_options.kind, theme()); }
    void onActivate() override;
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();
    Options m_options;
    Action m_action;
    Ticker* m_ticker;
};

// A compact button: 32 high, 13 text, 12 padding.
class MiniButton : public SButton {
    Q_OBJECT
public:
    MiniButton(const QString& label, Action action, Kind kind = Kind::outline, char16_t icon = 0,
               QWidget* parent = nullptr);
};

// An outline button with a violet border and violet text.
class VioletOutlineButton : public SButton {
    Q_OBJECT
public:
    VioletOutlineButton(const QString& label, Action action, char16_t icon = 0, qreal height = 44,
                        QWidget* parent = nullptr);

protected:
    Colors colors() const override;
};

// An icon-only square button; the tooltip is also its accessible name.
class SquareButton : public SButton {
    Q_OBJECT
public:
    SquareButton(char16_t icon, const QString& tooltip, Action action, Kind kind = Kind::outline,
                 qreal size = 40, QWidget* parent = nullptr);
};

// A tappable text link followed by a chevron.
class SLink : public Control {
    Q_OBJECT
public:
    SLink(const QString& text, std::function<void()> action, qreal fontSize = 13.5,
          QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void onActivate() override;
    void paintEvent(QPaintEvent*) override;

private:
    QString m_text;
    std::function<void()> m_action;
    qreal m_size;
};

} // namespace zo::ui
