// Components of the brand look, used by the screens outside the studio (sign-in, store gate,
// missing configuration).
#pragma once

#include "ui/kit/control.h"
#include "ui/kit/layout.h"

#include <functional>
#include <optional>

class QVBoxLayout;

namespace zo::ui {

class Ticker;

// A 64 circle in the tile colour with a 32 icon in the primary colour.
class ZoIconTile : public Control {
    Q_OBJECT
public:
    explicit ZoIconTile(char16_t icon, qreal size = 64, QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(int(m_size), int(m_size)); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    char16_t m_icon;
    qreal m_size;
};

// A centred notice: icon tile, title, text in muted ink and an optional action below.
class ZoNotice : public QWidget {
    Q_OBJECT
public:
    enum class Tone { violet };
    ZoNotice(char16_t icon, const QString& title, const QString& text, QWidget* action = nullptr,
             Tone tone = Tone::violet, QWidget* parent = nullptr);
};

// "Zolvo" in Plus Jakarta Sans, then a space and the suffix at 0.7 × size, bold, 90 % opacity.
class ZoWordmark : public Control {
    Q_OBJECT
public:
    explicit ZoWordmark(qreal size = 28, std::optional<Ink> color = std::nullopt,
                        const QString& suffix = {}, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    qreal m_size;
    std::optional<Ink> m_color;
    QString m_suffix;
};

// A semi-bold 14 label above a field.
class ZoFieldLabel : public Control {
    Q_OBJECT
public:
    explicit ZoFieldLabel(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_text;
};

} // namespace zo::ui
