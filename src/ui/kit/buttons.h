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
    // glass: white on translucent black, over pictures; live: the on-air red.
    enum class Kind { primary, outline, soft, danger, success, violetOutline, glass, live };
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
        char16_t trailingIcon = 0;      // after the label
        qreal radius = 10;
        bool titleFont = false; // the label in the title family, extra-bold
        bool glow = false;      // a soft shadow in the fill colour
        bool dimmed = false;    // drawn at 55 %, still tappable
        friend bool operator==(const Options&, const Options&) = default;
    };
    using Action = std::function<void()>;

    // Disabled without an action or while busy.
    SButton(Options options, Action action, QWidget* parent = nullptr);

    void setAction(Action action);
    void setBusy(bool busy);
    void setLabel(const QString& label);
    // Everything at once; repaints and tells assistive technologies only on a real change.
    void setOptions(const Options& options);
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
    void onActivate() override;
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();
    QFont labelFont() const;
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
};

// An icon-only square button; the tooltip is also its accessible name.
class SquareButton : public SButton {
    Q_OBJECT
public:
    SquareButton(char16_t icon, const QString& tooltip, Action action, Kind kind = Kind::outline,
                 qreal size = 40, QWidget* parent = nullptr);
};

// A flat text button: an optional icon, the label in one colour and an optional trailing
// icon. The brand screens' text buttons underline under the pointer; links lighten.
class TextButton : public Control {
    Q_OBJECT
public:
    struct Options {
        QString label{};
        char16_t icon = 0;
        char16_t trailing = 0;
        Ink color{&Tokens::link};
        qreal fontSize = 14.5;
        int weight = 600;
        qreal height = 40;  // 0: the text's line height
        qreal padding = 10; // horizontal
        bool link = false;  // a link: lightens under the pointer instead of underlining
    };
    TextButton(Options options, std::function<void()> action, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    const QString& label() const { return m_options.label; }
    QSize sizeHint() const override;

protected:
    void onActivate() override;
    void paintEvent(QPaintEvent*) override;

private:
    Options m_options;
    std::function<void()> m_action;
};

// A tappable text link in the accent colour followed by a chevron.
class SLink : public TextButton {
    Q_OBJECT
public:
    SLink(const QString& text, std::function<void()> action, qreal fontSize = 13.5,
          QWidget* parent = nullptr);
};

// The brand's filled button: radius 16, the label in the title font on the primary colour
// over a soft shadow; the main one carries an arrow at the end. A white spinner while busy.
// Disabled without an action or while busy.
class ZoPrimaryButton : public Control {
    Q_OBJECT
public:
    struct Options {
        QString label{};
        bool fullWidth = false;
        bool busy = false;
        std::optional<Ink> color{};
        bool arrow = true;
        qreal height = 56;
    };
    ZoPrimaryButton(Options options, std::function<void()> action, QWidget* parent = nullptr);
    void setBusy(bool busy);
    void setAction(std::function<void()> action);
    const QString& label() const { return m_options.label; }
    bool isBusy() const override { return m_options.busy; }
    QSize sizeHint() const override;

protected:
    void onActivate() override;
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();
    QRectF face() const;
    Options m_options;
    std::function<void()> m_action;
    Ticker* m_ticker;
};

} // namespace zo::ui
