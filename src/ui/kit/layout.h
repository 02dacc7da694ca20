// Text, surfaces and the building blocks of pages: panels, headers, rows, notes and tiles.
#pragma once

#include "ui/kit/control.h"

#include <functional>
#include <optional>

class QBoxLayout;
class QVariantAnimation;
class QHBoxLayout;
class QVBoxLayout;

namespace zo::ui {

class Delta;

// Painted text in a theme colour: one elided line, or wrapped.
class SText : public Control {
    Q_OBJECT
public:
    struct Options {
        QString text{};
        qreal size = 14;
        int weight = 400;
        Ink color{&Tokens::text};
        bool title = false; // Plus Jakarta Sans
        bool wrap = false;
        int maxLines = 0; // with wrap; 0 = no limit
        Qt::Alignment align = Qt::AlignLeft;
        qreal lineHeight = 1.0;
        bool tabular = false; // digits of equal width, for values that change (one line only)
    };
    explicit SText(Options options, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return m_options.text; }
    QFont font() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_options.wrap; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Options m_options;
};

// A card holding content: the look's card decoration (fill, border, radius; the selected
// state of the studio look), optionally over a soft shadow, optionally tappable.
struct CardOptions {
    qreal padding = 16;
    bool selected = false;
    std::optional<Ink> color{};
    std::optional<Ink> border{};
    std::optional<qreal> radius{}; // the look's card radius by default
    qreal shadow = 0;              // room kept around the card for its shadow; 0: none
    bool hoverFill = true;         // the selected-panel fill under the pointer when tappable
    int spacing = 10;              // between the body's widgets
    std::function<void()> onTap{};
    QString name{}; // what assistive technologies call it when tappable
    // setSelected() eases between the plain and the selected look over this long (ease-out);
    // 0: at once.
    int selectionMs = 0;
};

class Card : public Control {
    Q_OBJECT
public:
    using Options = CardOptions;
    // Takes ownership of content (may be null: fill body() later).
    explicit Card(QWidget* content, Options options = {}, QWidget* parent = nullptr);
    QVBoxLayout* body() const { return m_body; }
    void setSelected(bool selected);
    bool isChecked() const override { return m_options.selected; }

protected:
    void onActivate() override;
    void paintEvent(QPaintEvent*) override;

private:
    QRectF face() const;
    Options m_options;
    QVBoxLayout* m_body;
    // How selected the card looks, 0 … 1, while easing; none when at rest.
    std::optional<qreal> m_selection;
    QVariantAnimation* m_easing = nullptr;
};

// The studio's card surface (SC.card).
using SPanel = Card;
using SPanelOptions = CardOptions;

struct ZoCardOptions {
    qreal padding = 24;
    std::optional<Ink> color{};
    std::optional<Ink> borderColor{};
    qreal radius = 20;
    bool raised = false;
    std::function<void()> onTap{};
};

// The brand card: white with a hairline border over a soft violet shadow (stronger when
// raised).
class ZoCard : public Card {
    Q_OBJECT
public:
    using Options = ZoCardOptions;
    explicit ZoCard(QWidget* child, Options options = {}, QWidget* parent = nullptr);
};

// Page title, subtitle and actions on the right.
class PageHeader : public QWidget {
    Q_OBJECT
public:
    PageHeader(const QString& title, const QString& subtitle = {}, QList<QWidget*> actions = {},
               QWidget* parent = nullptr);
};

// A section heading with optional trailing controls.
class SectionTitle : public QWidget {
    Q_OBJECT
public:
    explicit SectionTitle(const QString& title, QList<QWidget*> trailing = {}, qreal size = 16,
                          QWidget* parent = nullptr);
};

// A label and a value on one row.
class ValueRow : public QWidget {
    Q_OBJECT
public:
    ValueRow(const QString& label, const QString& value, Ink valueColor = &Tokens::text,
             QWidget* parent = nullptr);
};

// A field label, with "  (opcional)" after it when optional.
class FieldLabel : public SText {
    Q_OBJECT
public:
    explicit FieldLabel(const QString& text, bool optional = false, QWidget* parent = nullptr);
};

// An error text under a form: in a rounded red box (the studio), or as a line after a red
// circle with "!" (the brand screens).
class FormError : public Control {
    Q_OBJECT
public:
    enum class Style { box, line };
    explicit FormError(const QString& text, Style style = Style::box, QWidget* parent = nullptr);
    void setText(const QString& text);
    const QString& text() const { return m_text; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_text;
    Style m_style;
};

// The brand's error line: a 22 red circle with "!" and the text in the error colour.
class ZoErrorLine : public FormError {
    Q_OBJECT
public:
    explicit ZoErrorLine(const QString& text, QWidget* parent = nullptr)
        : FormError(text, Style::line, parent) {}
};

// A column at most maxWidth wide, centred in host both ways; answers its layout.
QVBoxLayout* centredColumn(QWidget* host, int maxWidth, int margin = 32);

// A centred note for empty lists: icon badge (56, accent), title, optional text and action.
class EmptyNote : public QWidget {
    Q_OBJECT
public:
    EmptyNote(char16_t icon, const QString& title, const QString& text = {},
              QWidget* action = nullptr, QWidget* parent = nullptr);
};

// A key figure: icon badge, label, value, caption and change against before.
class KpiTile : public Control {
    Q_OBJECT
public:
    struct Options {
        char16_t icon = 0;
        Ink iconColor{&Tokens::accent};
        QString value{};
        qreal valueSize = 24;
        QString label{};
        bool labelOnTop = true;
        QString caption{};
        std::optional<Ink> captionColor{};
        QString tooltip{}; // shown on an info icon beside the label
        std::optional<double> delta{};
        bool deltaInvert = false;
        bool deltaPoints = false;
        bool deltaInline = false;
        QString suffix{};
        bool showDelta = false; // a delta row even without a value ("—")
    };
    explicit KpiTile(Options options, QWidget* parent = nullptr);
    QString accessibleText() const override;
    // Change the figure in place, for one that moves with every poll (a tile made without a
    // caption keeps none).
    void setValue(const QString& value);
    void setCaption(const QString& caption);

private:
    Options m_options;
    SText* m_value = nullptr;
    SText* m_caption = nullptr;
};

// Rebuilds its content with a hover flag whenever the pointer enters or leaves.
class Hoverable : public QWidget {
    Q_OBJECT
public:
    explicit Hoverable(std::function<QWidget*(bool hovered)> build, QWidget* parent = nullptr);
    bool isHovered() const { return m_hovered; }

protected:
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void rebuild();
    std::function<QWidget*(bool)> m_build;
    QWidget* m_child = nullptr;
    bool m_hovered = false;
};

// A dashed rounded border around its content.
struct DashedOptions {
    Ink color{&Tokens::line};
    qreal radius = 12;
    qreal stroke = 1.2;
    qreal dash = 6;
    qreal gap = 4;
    qreal padding = 12;
};

class Dashed : public QWidget {
    Q_OBJECT
public:
    using Options = DashedOptions;
    explicit Dashed(QWidget* content, Options options = {}, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Options m_options;
};

} // namespace zo::ui
