/*
 * Shows modal dialogs that cover their parent window and can be awaited from a coroutine.
 * showStudioDialog() builds the dialog, fills in its body and actions, opens it and suspends until
 * resolve() puts an answer in the state shared with the awaiter. finish() supplies a value, while
 * dismissing the dialog gives an invalid QVariant. fitToWindow() sizes the panel and runs again
 * when the window, the body or the actions change. confirm() and askText() build on this and turn
 * the QVariant into a bool or an optional string.
 */
#include "ui/kit/dialogs.h"

#include "ui/platform/compositing.h"

#include "ui/kit/buttons.h"
#include "ui/kit/layout.h"
#include "ui/kit/paint.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/theme/theme_scope.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>

namespace zo::ui {
namespace {

// The dialog's card: panel colour, radius 18, line border.
class DialogPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Theme& t = Theme::of(this);
        // The inset of 18 must equal kPanelMargin, which the layout margins, the panel size and
        // the outside-click test use to find the visible card.
        paintShadow(p, QRectF(rect()).adjusted(18, 18, -18, -18), 18, t.colors.shadow, 18, 6);
        p.setPen(QPen(t.colors.line, 1));
        p.setBrush(t.colors.panel);
        // The extra half pixel puts the 1 px border on pixel centres, so straight edges stay
        // sharp.
        p.drawRoundedRect(QRectF(rect()).adjusted(18.5, 18.5, -18.5, -18.5), 18, 18);
    }
};

// Lays out the action buttons at the end of the row, wrapping onto more rows when needed.
class ActionsRow : public QWidget {
public:
    explicit ActionsRow(QWidget* parent)
        : QWidget(parent) {
        QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // Without this flag a parent layout would not ask for heightForWidth(), and wrapped rows
        // would get the height of the size hint.
        sp.setHeightForWidth(true);
        setSizePolicy(sp);
    }
    void setItems(const QList<QWidget*>& items) {
        m_items = items;
        for (QWidget* w : items) {
            w->setParent(this);
            // setParent() hides a widget, so each button has to be shown again.
            w->show();
        }
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(width, false); }
    QSize sizeHint() const override { return QSize(400, heightForWidth(400)); }

protected:
    void resizeEvent(QResizeEvent*) override { arrange(width(), true); }

private:
    // Measures and places with the same code, so the height reported always matches the rows
    // drawn. With width 400 and three 150 x 44 buttons, two fit (150 + 10 + 150 = 310) and the
    // third would need 470, so it wraps. The rows start at x = 90 and x = 250, flush right, and
    // the height is 44 + 10 + 44 = 98.
    int arrange(int width, bool place) const {
        constexpr int gap = 10;
        QList<QList<QWidget*>> rows{QList<QWidget*>()};
        int used = 0;
        for (QWidget* w : m_items) {
            const int ww = w->sizeHint().width();
            // The first button of a row is taken even when it is wider than the row, which avoids
            // empty rows; placing then cuts it to the available width.
            if (!rows.last().isEmpty() && used + gap + ww > width) {
                rows.append(QList<QWidget*>());
                used = 0;
            }
            used += (rows.last().isEmpty() ? 0 : gap) + ww;
            rows.last().append(w);
        }
        int y = 0;
        for (const auto& row : rows) {
            int rowW = 0, rowH = 0;
            for (QWidget* w : row) {
                rowW += w->sizeHint().width() + (rowW ? gap : 0);
                rowH = std::max(rowH, w->sizeHint().height());
            }
            int x = std::max(0, width - rowW);
            for (QWidget* w : row) {
                if (place)
                    w->setGeometry(x, y, std::min(w->sizeHint().width(), width),
                                   w->sizeHint().height());
                x += w->sizeHint().width() + gap;
            }
            y += rowH + (row.isEmpty() ? 0 : gap);
        }
        // Drops the gap after the last row. With no items y is 0, and the clamp keeps the result
        // from being -10.
        return std::max(0, y - gap);
    }
    QList<QWidget*> m_items;
};

constexpr int kPanelMargin = 18; // room for the panel's shadow

} // namespace

StudioDialog::StudioDialog(QWidget* context, const QString& title, qreal width,
                           const QString& subtitle)
    : QDialog(context ? context->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint)
    , m_state(std::make_shared<State>())
    , m_panel(new DialogPanel(this))
    , m_scroll(new QScrollArea(m_panel))
    , m_actions(new ActionsRow(m_panel))
    , m_width(width) {
    // Lets the window behind show through wherever paintEvent() lays only the scrim.
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    // Parented to the window, but in the look of the screen that opened it.
    if (context && ThemeScope::find(context) != ThemeScope::find(context->window()))
        ThemeScope::attach(this, Theme::of(context));
    setWindowTitle(title);
    setAccessibleName(title);

    auto* col = new QVBoxLayout(m_panel);
    col->setContentsMargins(kPanelMargin + 22, kPanelMargin + 18, kPanelMargin + 22,
                            kPanelMargin + 20);
    col->setSpacing(14);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto* heading =
        new SText({.text = title, .size = 19, .weight = 800, .title = true, .wrap = true}, m_panel);
    heading->setAccessibleDescription(QStringLiteral("heading"));
    titles->addWidget(heading);
    if (!subtitle.isEmpty())
        titles->addWidget(new SText({.text = subtitle,
                                     .size = 13.5,
                                     .color = &Tokens::mutedText,
                                     .wrap = true,
                                     .lineHeight = 1.2},
                                    m_panel));
    header->addLayout(titles, 1);
    auto* close = new SquareButton(
        icon::close, QObject::tr("Cerrar"), [this] { reject(); }, SButton::Kind::outline, 34,
        m_panel);
    // Tab still reaches the button, but clicking it does not take the focus.
    close->setFocusPolicy(Qt::TabFocus);
    header->addWidget(close, 0, Qt::AlignTop);
    col->addLayout(header);
    // Kept because fitToWindow() has to measure the header, whose height depends on how the title
    // wraps.
    m_header = header;

    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    col->addWidget(m_scroll, 1);
    col->addWidget(m_actions);
    m_actions->hide();

    // The dialog is a separate top-level window, so it must watch its parent to follow its moves
    // and resizes.
    if (parentWidget())
        parentWidget()->installEventFilter(this);
    fitToWindow();
}

StudioDialog::~StudioDialog() {
    // Covers a dialog destroyed without being closed, for example along with its parent window:
    // the waiting coroutine still resumes, with an invalid value. After an earlier answer this
    // does nothing.
    resolve(QVariant());
}

void StudioDialog::setBody(QWidget* body) {
    body->setAutoFillBackground(false);
    // The scroll area takes ownership of the body.
    m_scroll->setWidget(body);
    // A body that changes (a list that loads, a redraw) asks for a new layout: the panel
    // follows its height.
    body->installEventFilter(this);
    fitToWindow();
}

void StudioDialog::setActions(const QList<QWidget*>& actions) {
    static_cast<ActionsRow*>(m_actions)->setItems(actions);
    m_actions->setVisible(!actions.isEmpty());
    fitToWindow();
}

void StudioDialog::finish(const QVariant& result) {
    resolve(result);
    QDialog::done(QDialog::Accepted);
}

// The close button and a press outside the card get here through reject(), as does Escape. If
// finish() has already answered, the empty value is ignored. Deletion is deferred because this can
// run inside the click handler of one of the dialog's own children.
void StudioDialog::done(int r) {
    resolve(QVariant());
    QDialog::done(r);
    hide();
    deleteLater();
}

void StudioDialog::resolve(const QVariant& value) {
    // The first answer wins, so closing steps that run after finish() cannot overwrite its value.
    if (m_state->done)
        return;
    m_state->done = true;
    m_state->value = value;
    // The handle is null when nothing is waiting yet, and the value then stays in the shared
    // state. It is cleared before use so that it is resumed once. The call is queued on qApp, not
    // on this dialog, because calls queued for a destroyed object are dropped and resolve() also
    // runs from the destructor.
    if (auto h = m_state->waiter) {
        m_state->waiter = {};
        // Resume on a fresh stack from the event loop, never inside the dialog's own call.
        QMetaObject::invokeMethod(
            qApp, [h] { h.resume(); }, Qt::QueuedConnection);
    }
}

StudioDialog::Awaiter StudioDialog::result() {
    // The awaiter is given the shared state and not the dialog, so the answer can be read after
    // the dialog is gone.
    return Awaiter{m_state};
}

namespace {

// Wrapping text makes a layout's height depend on its width; its plain size hint would be wrong
// for the panel's actual width.
int heightAt(QLayout* layout, int width) {
    return layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                       : layout->totalSizeHint().height();
}

} // namespace

// Covers the parent window exactly, then sizes and centres the panel in it. For a width of 440 in
// a 1280 x 800 window the panel is 440 + 36 = 476 wide, leaving 396 inside the margins, and at
// most 704 + 36 = 740 high. With a 34 high header and no actions, chrome is 36 + 38 + 34 = 108 and
// the body has 740 - 108 - 14 = 618 before it scrolls.
void StudioDialog::fitToWindow() {
    QWidget* w = parentWidget();
    const QSize area = w ? w->size() : QSize(1280, 800);
    if (w)
        setGeometry(QRect(w->mapToGlobal(QPoint(0, 0)), area));
    else
        resize(area);
    // A narrow window shrinks the card to leave 24 free on each side: 400 wide gives a card of
    // 352.
    const int panelW = int(std::min<qreal>(m_width, area.width() - 48)) + 2 * kPanelMargin;
    const int maxH = int(area.height() * 0.88) + 2 * kPanelMargin;
    m_panel->setFixedWidth(panelW);
    const QMargins margins = m_panel->layout()->contentsMargins();
    const int inner = panelW - margins.left() - margins.right();
    const int spacing = m_panel->layout()->spacing();
    int chrome = margins.top() + margins.bottom() + heightAt(m_header, inner);
    // isHidden() is the right test here: isVisible() would be false for the actions until the
    // dialog itself is shown, and their height would be left out.
    if (!m_actions->isHidden())
        chrome += spacing + m_actions->heightForWidth(inner);
    int bodyH = 0;
    if (QWidget* body = m_scroll->widget()) {
        // Measure with the look's style sheet applied, as it will be drawn.
        body->ensurePolished();
        const auto kids = body->findChildren<QWidget*>();
        for (QWidget* k : kids)
            k->ensurePolished();
        // Prefers the body's layout, then its own height for this width, and last its size hint.
        bodyH = body->layout() ? heightAt(body->layout(), inner)
                               : (body->hasHeightForWidth() ? body->heightForWidth(inner)
                                                            : body->sizeHint().height());
        bodyH = std::max(bodyH, body->minimumSizeHint().height()) + 2;
    }
    const int room = maxH - chrome - spacing;
    // The floor of 24 also covers a room that is tiny or negative in a very low window.
    const int scrollH = std::max(24, std::min(bodyH, room));
    // A scroll bar only when the body is taller than the room it has.
    m_scroll->setVerticalScrollBarPolicy(bodyH > room ? Qt::ScrollBarAsNeeded
                                                      : Qt::ScrollBarAlwaysOff);
    m_scroll->setFixedHeight(scrollH);
    const int h = chrome + spacing + scrollH;
    m_panel->setFixedHeight(h);
    m_panel->move((area.width() - panelW) / 2, (area.height() - h) / 2);
}

void StudioDialog::showEvent(QShowEvent* e) {
    // The window may have changed since construction, and the body and actions are in place by
    // now.
    fitToWindow();
    takeBeneath();
    QDialog::showEvent(e);
}

// grab() renders the parent's own widgets and not the screen, so this dialog does not appear in a
// picture retaken while it is open.
void StudioDialog::takeBeneath() {
    // Without a compositor the clear backdrop would hide the studio behind black: show a
    // picture of it instead, taken as the dialog opens and when the window changes size.
    if (QWidget* beneath = parentWidget(); beneath && !seeThroughWindows())
        m_beneath = beneath->grab();
}

bool StudioDialog::eventFilter(QObject* o, QEvent* e) {
    if (o == parentWidget() && (e->type() == QEvent::Resize || e->type() == QEvent::Move)) {
        fitToWindow();
        takeBeneath();
    } else if (o == m_scroll->widget() && e->type() == QEvent::LayoutRequest) {
        fitToWindow();
    }
    // The events are only observed: the base class's answer lets them go on to the window or the
    // body.
    return QDialog::eventFilter(o, e);
}

void StudioDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!m_beneath.isNull())
        p.drawPixmap(rect(), m_beneath);
    p.fillRect(rect(), Theme::of(this).colors.scrim);
}

void StudioDialog::mousePressEvent(QMouseEvent* e) {
    // The panel's geometry includes its shadow, so the margin is taken off and a press on the
    // shadow counts as outside. A 476 wide panel at x = 402 has its card from 420 to 860; a press
    // at x = 410 dismisses the dialog.
    const QRect card =
        m_panel->geometry().adjusted(kPanelMargin, kPanelMargin, -kPanelMargin, -kPanelMargin);
    if (!card.contains(e->position().toPoint())) {
        reject();
        return;
    }
    QDialog::mousePressEvent(e);
}

// The texts and callbacks are taken by value because the coroutine outlives the caller's
// statement, where references to temporaries would dangle. A null context gives the same invalid
// QVariant as a dismissed dialog.
QCoro::Task<QVariant> showStudioDialog(QWidget* context, DialogBuilder builder, QString title,
                                       qreal width, QString subtitle, DialogActions actions) {
    if (!context)
        co_return QVariant();
    auto* dialog = new StudioDialog(context, title, width, subtitle);
    if (builder)
        dialog->setBody(builder(dialog));
    if (actions)
        dialog->setActions(actions(dialog));
    // open() returns at once, with no nested event loop; the coroutine then suspends below. The
    // dialog pointer must not be used after that, since the dialog may already be deleted.
    dialog->open();
    co_return co_await dialog->result();
}

QCoro::Task<bool> confirm(QWidget* context, QString title, QString message, QString confirmLabel,
                          bool danger) {
    // The dialog is started in a plain statement: g++ 12 destroys the temporaries of a
    // co_await expression twice (its lambdas and texts here).
    QCoro::Task<QVariant> dialog = showStudioDialog(
        context,
        [message](StudioDialog*) -> QWidget* {
            return new SText({.text = message,
                              .size = 14,
                              .color = &Tokens::mutedText,
                              .wrap = true,
                              .lineHeight = 1.25});
        },
        title, 440, {},
        [confirmLabel, danger](StudioDialog* d) -> QList<QWidget*> {
            auto* back =
                new SButton({.label = QObject::tr("Volver"), .kind = SButton::Kind::outline},
                            [d] { d->finish(false); });
            auto* ok =
                new SButton({.label = confirmLabel,
                             .kind = danger ? SButton::Kind::danger : SButton::Kind::primary},
                            [d] { d->finish(true); });
            ok->setFocus();
            return {back, ok};
        });
    const QVariant r = co_await std::move(dialog);
    // Dismissing the dialog counts as a refusal, just like the back button.
    co_return r.isValid() && r.toBool();
}

namespace {

// The text field of askText with its counter under it.
class AskTextBody : public QWidget {
public:
    // Creates either m_line or m_text, never both; text() and field() depend on exactly one being
    // set.
    AskTextBody(const AskTextOptions& o, QWidget* parent)
        : QWidget(parent)
        , m_max(o.maxLength) {
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(6);
        if (!o.label.isEmpty())
            col->addWidget(new FieldLabel(o.label, false, this));
        if (o.lines <= 1) {
            auto* edit = new QLineEdit(this);
            // The text is set before textChanged is connected because updateCounter() needs
            // m_counter, which is created further down.
            edit->setText(o.initial.left(o.maxLength));
            edit->setPlaceholderText(o.hint);
            edit->setMaxLength(o.maxLength);
            edit->setAccessibleName(o.label.isEmpty() ? o.title : o.label);
            edit->setMinimumHeight(42);
            m_line = edit;
            connect(edit, &QLineEdit::textChanged, this, [this] { updateCounter(); });
            col->addWidget(edit);
        } else {
            auto* edit = new QPlainTextEdit(this);
            edit->setPlainText(o.initial.left(o.maxLength));
            edit->setPlaceholderText(o.hint);
            edit->setAccessibleName(o.label.isEmpty() ? o.title : o.label);
            // Tab moves on to the buttons instead of typing a tab character into the text.
            edit->setTabChangesFocus(true);
            const int line = QFontMetrics(edit->font()).lineSpacing();
            // Shows o.lines lines and lets the field grow by two more. With a line spacing of 18
            // and 3 lines, the height ranges from 80 to 116.
            edit->setMinimumHeight(line * o.lines + 26);
            edit->setMaximumHeight(line * (o.lines + 2) + 26);
            m_text = edit;
            connect(edit, &QPlainTextEdit::textChanged, this, [this, edit] {
                // Keep the text within the limit, as the single-line field does.
                if (edit->toPlainText().size() > m_max) {
                    // setPlainText() would emit textChanged and re-enter this handler. It also
                    // puts the cursor at the start, hence the move to the end.
                    const QSignalBlocker block(edit);
                    edit->setPlainText(edit->toPlainText().left(m_max));
                    edit->moveCursor(QTextCursor::End);
                }
                updateCounter();
            });
            col->addWidget(edit);
        }
        m_counter = new SText(
            {.text = {}, .size = 12, .color = &Tokens::faintText, .align = Qt::AlignRight}, this);
        col->addWidget(m_counter);
        updateCounter();
    }
    QString text() const { return m_line ? m_line->text() : m_text->toPlainText(); }
    QWidget* field() const { return m_line ? static_cast<QWidget*>(m_line) : m_text; }

private:
    void updateCounter() {
        // Counts the text as typed, outer spaces included, while askText() trims on submit: "ab "
        // shows 3 and returns "ab".
        m_counter->setText(QStringLiteral("%1/%2").arg(text().size()).arg(m_max));
    }
    int m_max;
    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_text = nullptr;
    SText* m_counter = nullptr;
};

} // namespace

QCoro::Task<std::optional<QString>> askText(QWidget* context, AskTextOptions o) {
    // Lives in the coroutine frame, so the lambdas that capture it by reference can use it while
    // askText() is suspended. It is set when the body builder runs, before the dialog opens.
    AskTextBody* body = nullptr;
    auto submit = [&body, allowEmpty = o.allowEmpty](StudioDialog* d) {
        const QString text = body->text().trimmed();
        // Text made only of spaces counts as empty. The dialog then stays open and the field gets
        // the focus back.
        if (text.isEmpty() && !allowEmpty) {
            body->field()->setFocus();
            return;
        }
        d->finish(text);
    };
    // Started in a plain statement, as in confirm().
    QCoro::Task<QVariant> dialog = showStudioDialog(
        context,
        [&body, o, submit](StudioDialog* d) -> QWidget* {
            body = new AskTextBody(o, d);
            body->field()->setFocus();
            // Only the single-line field submits on Return; in the multi-line one the cast gives
            // null and Return starts a new line.
            if (auto* line = qobject_cast<QLineEdit*>(body->field()))
                QObject::connect(line, &QLineEdit::returnPressed, d, [d, submit] { submit(d); });
            return body;
        },
        o.title, 480, o.subtitle,
        [o, submit](StudioDialog* d) -> QList<QWidget*> {
            auto* cancel =
                new SButton({.label = QObject::tr("Cancelar"), .kind = SButton::Kind::outline},
                            [d] { d->reject(); });
            auto* ok = new SButton({.label = o.action, .kind = SButton::Kind::primary},
                                   [d, submit] { submit(d); });
            return {cancel, ok};
        });
    const QVariant r = co_await std::move(dialog);
    // An invalid value means cancelled. An accepted empty text is still a valid QVariant, so with
    // allowEmpty the caller can tell the two apart.
    if (!r.isValid())
        co_return std::nullopt;
    co_return r.toString();
}

} // namespace zo::ui
