// Pills, chips, dots and badges.
#pragma once

#include "ui/kit/control.h"

#include <chrono>
#include <optional>

namespace zo::ui {

// A rounded label: fill = the given fill or the colour at 16 %; optional dot, icon and border.
class SPill : public Control {
    Q_OBJECT
public:
    struct Options {
        QString text{};
        Ink color{&Tokens::accent};
        std::optional<Ink> fill{};
        bool dot = false;
        char16_t icon = 0;
        qreal size = 12.5;
        std::optional<QMarginsF> padding{}; // 10 horizontal, 5 vertical by default
        bool outlined = false;
    };
    explicit SPill(Options options, QWidget* parent = nullptr);
    void setText(const QString& text);
    const Options& options() const { return m_options; }
    QSize sizeHint() const override;

protected:
    void setOptions(Options options);
    void paintEvent(QPaintEvent*) override;

private:
    Options m_options;
};

// Stock level of a product: "Sin stock", "Stock bajo (n)" or "En stock (n)".
class StockChip : public SPill {
    Q_OBJECT
public:
    enum class Level { none, low, ok };
    struct Options {
        int quantity = 0;
        bool showCount = true;
        qreal size = 12;
        bool icon = true;
        std::optional<QMarginsF> padding{};
    };
    explicit StockChip(Options options, QWidget* parent = nullptr);
    static Level levelOf(int quantity);
    static QString textOf(int quantity, bool showCount);

private:
    static SPill::Options pillOptions(const Options& o);
};

// A coloured dot followed by a label.
class DotLabel : public Control {
    Q_OBJECT
public:
    DotLabel(Ink color, const QString& label, qreal size = 13, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    Ink m_color;
    QString m_label;
    qreal m_size;
};

// "En vivo" in green when the person is watching the live, "En espera" in amber otherwise.
class PresenceDot : public DotLabel {
    Q_OBJECT
public:
    explicit PresenceDot(bool present, qreal size = 13, QWidget* parent = nullptr);
};

// The small "Nuevo" chip.
class NewChip : public SPill {
    Q_OBJECT
public:
    explicit NewChip(QWidget* parent = nullptr);
};

// A rounded square of a colour at 16 % with an icon in that colour.
class IconBadge : public Control {
    Q_OBJECT
public:
    IconBadge(char16_t icon, Ink color = &Tokens::accent, qreal size = 40,
              QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(int(m_size), int(m_size)); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    char16_t m_icon;
    Ink m_color;
    qreal m_size;
};

// A change against a previous value: arrow and percentage (or points), green when good.
class Delta : public Control {
    Q_OBJECT
public:
    struct Options {
        std::optional<double> value{};
        bool invert = false;
        QString suffix{};
        bool badge = false;
        bool points = false;
        qreal size = 13;
    };
    explicit Delta(Options options, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QString accessibleText() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Options m_options;
};

// The red "LIVE" badge (half transparent off air) and, with the clock, the time on air.
class LiveBadge : public Control {
    Q_OBJECT
public:
    struct Options {
        bool onAir = false;
        std::chrono::milliseconds onAirFor{0};
        bool withClock = true;
        qreal scale = 1;
    };
    explicit LiveBadge(Options options, QWidget* parent = nullptr);
    void setState(bool onAir, std::chrono::milliseconds onAirFor);
    QSize sizeHint() const override;
    QString accessibleText() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Options m_options;
};

// An eye and the compact viewer count on black at 55 %.
class ViewersBadge : public Control {
    Q_OBJECT
public:
    explicit ViewersBadge(qint64 count, qreal scale = 1, QWidget* parent = nullptr);
    void setCount(qint64 count);
    QSize sizeHint() const override;
    QString accessibleText() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    qint64 m_count;
    qreal m_scale;
};

// A 22 circle with the country's flag (assets/flags/<code>.png), its code, or a globe for "??".
class CountryFlag : public Control {
    Q_OBJECT
public:
    explicit CountryFlag(const QString& code, qreal size = 22, QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(int(m_size), int(m_size)); }
    // Whether the flag image was found in the folder the window's KitScope names.
    bool hasImage() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_code;
    qreal m_size;
    mutable QImage m_image;
    mutable bool m_looked = false;
};

} // namespace zo::ui
