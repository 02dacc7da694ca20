// Progress and level indicators.
#pragma once

#include "ui/kit/control.h"

namespace zo::ui {

// Spinner holds just a pointer, so this declaration is enough here.
class Ticker;

// A turning progress ring.
class Spinner : public Control {
    Q_OBJECT
public:
    explicit Spinner(qreal size = 28, Ink color = &Tokens::accent, QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(int(m_size), int(m_size)); }
    bool isBusy() const override { return true; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    qreal m_size;
    Ink m_color;
    Ticker* m_ticker;
};

// A 28 violet spinner centred in its space.
class Loading : public QWidget {
    Q_OBJECT
public:
    explicit Loading(QWidget* parent = nullptr);
};

// Microphone-style level meter: lit bars = round(level × count); red from 85 %, amber from 68 %.
class LevelBars : public Control {
    Q_OBJECT
public:
    // level is a share of count, nominally 0 to 1. height feeds just the size hint; the painted
    // bars fill whatever height the widget really has.
    struct Options {
        qreal level = 0;
        int count = 10;
        qreal barWidth = 4;
        qreal height = 18;
        qreal gap = 2;
        bool muted = false;
    };
    explicit LevelBars(Options options, QWidget* parent = nullptr);
    void setLevel(qreal level);
    void setMuted(bool muted);
    QSize sizeHint() const override;
    QString accessibleValue() const override;

    // Uses no widget state, so setLevel() can compare the old and new level before storing
    // anything.
    static int litCount(qreal level, int count);
    enum class Bar { off, green, amber, red };
    // lit is expected to come from litCount() with the same count; a muted meter shows every bar
    // off whatever lit says.
    static Bar barAt(int index, int count, int lit, bool muted);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    // Starts as the constructor's options; afterwards just level and muted change.
    Options m_options;
};

// A thin rounded progress bar (value 0 … 1).
class ThinBar : public Control {
    Q_OBJECT
public:
    explicit ThinBar(qreal value, Ink color = &Tokens::primary, qreal height = 4,
                     QWidget* parent = nullptr);
    void setValue(qreal value);
    QSize sizeHint() const override { return QSize(120, int(m_height)); }
    QString accessibleValue() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    // Kept as given, even outside 0 to 1; painting and accessibleValue() clamp it when they read
    // it.
    qreal m_value;
    Ink m_color;
    qreal m_height;
};

} // namespace zo::ui
