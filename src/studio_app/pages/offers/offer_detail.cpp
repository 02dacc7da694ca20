/*
 * Shows one offer with its buyer, product and price, and lets the seller accept, counter or reject
 * it, with a ready-made choice or with a message of their own. setInputs brings in new data; a
 * different offer resets the choices, and a visible change ends in rebuild, which makes the
 * widgets again from the member state. Choices and typed text therefore live in members, not in
 * widgets. While the seller types, only syncAnswer runs, updating the button and the problem texts
 * in place. sendAnswer then turns the current choice into API calls and reports success through
 * the `changed` callback.
 */
#include "offer_detail.h"

#include "offer_dialogs.h"
#include "offer_widgets.h"

#include "shell/studio_hub.h"
#include "shell/studio_scope.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace zo {

using offers::Answer;
using offerui::clearLayout;
using ui::SButton;
using ui::SText;
using ui::Tokens;

namespace {

// Counted as QString counts, in UTF-16 units, so a character outside the basic plane, such as most
// emoji, uses two of the 500.
constexpr int kMessageMax = 500;

SText* heading(const QString& text) {
    return new SText({.text = text, .size = 12.5, .weight = 700, .color = &Tokens::mutedText});
}

SText* line(const QString& text, qreal size = 13.5, ui::Ink color = &Tokens::text,
            int weight = 400) {
    return new SText({.text = text, .size = size, .weight = weight, .color = color, .wrap = true});
}

// Trims first so that a leading space doesn't give an empty first section: " Ana Paz" becomes
// "Ana". An empty name stays empty.
QString firstWord(const QString& name) {
    return name.trimmed().section(QLatin1Char(' '), 0, 0);
}

} // namespace

// Builds only the fixed frame, a scrolling body above a footer. Both stay empty until the first
// setInputs call, because rebuild needs an offer in m_in.
OfferDetail::OfferDetail(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("offerDetail"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(10);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(0, 0, 6, 0);
    m_body->setSpacing(12);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    // The footer sits outside the scroll area, so the answer button stays in view however long the
    // body gets.
    m_footer = new QVBoxLayout;
    outer->addLayout(m_footer);
}

// Takes the latest data, possibly for the offer already shown. The comparisons with m_in must come
// before it is overwritten. For the same offer the typed text and the choices are kept, apart from
// a counter that is no longer possible off air.
void OfferDetail::setInputs(const Inputs& in) {
    // m_hasOffer covers the very first call, when m_in.offer is still a default value and its id
    // says nothing.
    if (!m_hasOffer || in.offer.id != m_in.offer.id) {
        m_hasOffer = true;
        m_in = in;
        reset();
        rebuild();
        return;
    }
    // Only these two differences redraw the panel by themselves. Other inputs, such as the
    // callbacks, are stored below without a rebuild, so a refresh that brings nothing new leaves
    // the focus and cursor of the text fields alone.
    bool changed = in.offer != m_in.offer || in.onAir != m_in.onAir;
    // customRequests works as a signal: its value doesn't matter, only that it differs from the
    // last one seen. Going from 2 to 3 opens the custom mode; if that mode is already open,
    // nothing is redrawn for it.
    if (in.customRequests != m_in.customRequests && m_mode != 1) {
        m_mode = 1;
        changed = true;
    }
    m_in = in;
    m_suggestions = offers::suggestedCounters(m_in.offer);
    // A counter needs the live to be on air, so a choice made before it went off falls back to
    // accept in both modes. Otherwise the counter would stay selected with its tile disabled.
    if (!m_in.onAir) {
        if (m_quick == Answer::counter) {
            m_quick = Answer::accept;
            changed = true;
        }
        if (m_custom == Answer::counter) {
            m_custom = Answer::accept;
            changed = true;
        }
    }
    if (changed)
        rebuild();
}

// Puts the answer state back to its starting point for the offer in m_in, which the caller must
// have set already. The suggestions are computed first because the initial quick choice depends on
// them. It draws nothing; rebuild has to follow.
void OfferDetail::reset() {
    m_suggestions = offers::suggestedCounters(m_in.offer);
    m_quick = offers::initialQuickChoice(m_in.onAir, m_suggestions);
    m_suggestion = 0;
    m_custom = offers::initialCustomChoice(m_in.onAir, m_in.offer);
    m_counterText.clear();
    m_messageText.clear();
    m_busy = false;
    m_mode = m_in.customForThis ? 1 : 0;
}

// Mode 0 is the quick answer and mode 1 the custom one with a message. Each mode keeps its own
// choice (m_quick, m_custom), so switching back and forth loses neither.
void OfferDetail::setMode(int mode) {
    if (mode == m_mode)
        return;
    m_mode = mode;
    rebuild();
}

// `suggestion` is an index into m_suggestions and counts only for a counter; the accept and reject
// tiles pass 0.
void OfferDetail::chooseQuick(Answer answer, int suggestion) {
    m_quick = answer;
    m_suggestion = suggestion;
    rebuild();
}

void OfferDetail::chooseCustom(Answer answer) {
    m_custom = answer;
    rebuild();
}

// Tells what blocks the custom answer, with three outcomes: nullopt means nothing does, a text is
// the reason to show, and an empty string blocks without a reason. The message is checked before
// the amount.
std::optional<QString> OfferDetail::customProblem() const {
    const QString message = m_messageText.trimmed();
    if (!message.isEmpty())
        if (const std::optional<QString> p = offers::contactProblem(message))
            return p;
    if (m_custom == Answer::counter) {
        // A blank amount isn't an error to show, since the seller may not have started typing. The
        // returned optional still holds a value, so answerEnabled keeps the button off.
        if (m_counterText.trimmed().isEmpty())
            return QString();
        return offers::counterProblem(
            m_in.offer, offers::parseAmount(m_counterText, m_in.offer.listed.currency()));
    }
    return std::nullopt;
}

// The one rule for whether an answer can go out, used both to enable the button and to guard
// sendAnswer. Accept and reject work off air; a counter needs the live on air plus a valid typed
// amount in custom mode, or at least one suggestion in quick mode.
bool OfferDetail::answerEnabled() const {
    if (m_busy || !offers::awaitsSeller(m_in.offer))
        return false;
    if (m_mode == 1)
        return !customProblem() && (m_custom != Answer::counter || m_in.onAir);
    return m_quick != Answer::counter || (m_in.onAir && !m_suggestions.isEmpty());
}

QString OfferDetail::shownProblem() const {
    return m_shownProblem;
}

// Empties both layouts and fills them again from m_in and the answer state. Call it after changing
// a choice or the mode, not on every keystroke, since it replaces the fields being typed in.
void OfferDetail::rebuild() {
    clearLayout(m_body);
    clearLayout(m_footer);
    // These point at widgets of the layouts just cleared. Not every build makes them again (quick
    // mode has no text fields, an answered offer has no button), so syncAnswer and sendAnswer test
    // them for null.
    m_answer = nullptr;
    m_amount = nullptr;
    m_amountLine = nullptr;
    m_message = nullptr;
    m_messageProblem = nullptr;
    const StudioOffer& o = m_in.offer;

    auto* top = new QHBoxLayout;
    top->addWidget(
        new SText({.text = tr("Detalle de la oferta"), .size = 16, .weight = 800, .title = true}),
        1);
    top->addWidget(new ui::SquareButton(
        ui::icon::close, tr("Cerrar"),
        [this] {
            // Runs on the next turn of the event loop, after the click handler has returned. The
            // callback is copied into the lambda, so replacing m_in meanwhile doesn't affect it,
            // and with `this` as context the call is dropped if the panel is destroyed first.
            if (m_in.close)
                QTimer::singleShot(0, this, [close = m_in.close] { close(); });
        },
        SButton::Kind::outline, 32));
    m_body->addLayout(top);

    auto* buyer = new QHBoxLayout;
    buyer->setSpacing(10);
    buyer->addWidget(new ui::SAvatar(o.buyer.name, o.buyer.avatarUrl.value_or(QString()), 54));
    auto* who = new QVBoxLayout;
    who->setSpacing(2);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new SText({.text = o.buyer.name, .size = 15, .weight = 700}));
    if (o.buyerIsNew)
        nameRow->addWidget(new ui::NewChip);
    nameRow->addStretch(1);
    who->addLayout(nameRow);
    if (!o.buyer.handle().isEmpty())
        who->addWidget(line(o.buyer.handle(), 12.5, &Tokens::mutedText));
    buyer->addLayout(who, 1);
    buyer->addWidget(new ui::MiniButton(tr("Ver perfil"), [this] {
        // The Task is dropped on purpose: a QCoro coroutine starts when called and goes on running
        // without its Task object.
        QCoro::Task<> profile = showBuyerProfile(this, m_in.offer);
        Q_UNUSED(profile);
    }));
    m_body->addLayout(buyer);

    m_body->addWidget(heading(tr("Producto")));
    auto* product = new QHBoxLayout;
    product->setSpacing(10);
    product->addWidget(
        new ui::NetImage(
            {.url = StudioScope::read(this).api().listingImage(o.imagePath).value_or(QString()),
             .width = 82,
             .height = 82,
             .radius = 12,
             .background = ui::Ink(&Tokens::inset)}),
        0, Qt::AlignTop);
    auto* about = new QVBoxLayout;
    about->setSpacing(4);
    about->addWidget(line(o.title, 14, &Tokens::text, 700));
    if (!o.description.trimmed().isEmpty())
        about->addWidget(line(o.description.trimmed(), 12.5, &Tokens::mutedText));
    const QStringList attributes = offers::attributeLines(o);
    if (!attributes.isEmpty())
        about->addWidget(line(attributes.join(QStringLiteral("  |  ")), 12.5));
    about->addStretch(1);
    product->addLayout(about, 1);
    m_body->addLayout(product);
    m_body->addWidget(new ui::ValueRow(tr("Precio de lista"), o.listed.format()));

    m_body->addWidget(heading(tr("Oferta del comprador")));
    // The large price below is for one unit, so with several units this line adds the total: for 3
    // units it shows the offer times 3. A single unit needs no such line.
    if (o.quantity > 1)
        m_body->addWidget(line(QString::number(o.quantity) + tr(" unidades · ") +
                                   offers::times(o.offer, o.quantity).format() + tr(" en total"),
                               12.5, &Tokens::mutedText));
    auto* price = new QHBoxLayout;
    price->addWidget(
        new SText({.text = o.offer.format(), .size = 24, .weight = 800, .title = true}));
    price->addWidget(new ui::SPill(
        {.text = QStringLiteral("-") + QString::number(o.discountPercent) + QStringLiteral("%"),
         .color = &Tokens::danger}));
    price->addStretch(1);
    m_body->addLayout(price);
    auto* when = new QHBoxLayout;
    QString time = ui::agoLong(o.createdAt);
    // The first attempt goes unmarked; the second reads "intento 2 de 3".
    if (o.attemptNo >= 2)
        time += tr(" · intento ") + QString::number(o.attemptNo) + tr(" de 3");
    when->addWidget(line(time, 12.5, &Tokens::mutedText), 1);
    when->addWidget(new ui::PresenceDot(o.watching));
    m_body->addLayout(when);

    m_body->addWidget(heading(tr("Mensaje del comprador")));
    const QString note = o.note.value_or(QString()).trimmed();
    if (note.isEmpty()) {
        m_body->addWidget(line(tr("Sin mensaje: sólo mandó su precio."), 13, &Tokens::faintText));
    } else {
        m_body->addWidget(line(QStringLiteral("“") + note + QStringLiteral("”"), 13.5));
    }

    // An offer that no longer waits for the seller shows its result instead of the answer
    // controls. Returning here leaves the footer empty and m_answer null, which makes syncAnswer
    // stop early.
    if (!offers::awaitsSeller(o)) {
        m_body->addWidget(buildOutcome());
        m_body->addStretch(1);
        return;
    }
    m_body->addWidget(
        new SText({.text = tr("Responder a esta oferta"), .size = 14.5, .weight = 800}));
    m_body->addWidget(new ui::SSegmented({{QStringLiteral("0"), tr("Respuesta rápida")},
                                          {QStringLiteral("1"), tr("Mensaje personalizado")}},
                                         QString::number(m_mode), [this](const QString& v) {
                                             // Deferred because setMode rebuilds the body, and
                                             // that would remove the segmented control while its
                                             // own handler is still running.
                                             QTimer::singleShot(0, this, [this, mode = v.toInt()] {
                                                 setMode(mode);
                                             });
                                         }));
    m_body->addWidget(m_mode == 0 ? buildQuick() : buildCustom());
    if (!m_in.onAir)
        m_body->addWidget(line(tr("Tu vivo no está al aire: podés aceptar o rechazar, pero no "
                                  "contraofertar."),
                               12.5, &Tokens::warning));
    m_body->addStretch(1);

    // The label is only a starting value; the syncAnswer call below sets text, icon and colour
    // from the current choice before the button is seen.
    m_answer =
        new SButton({.label = tr("Aceptar oferta"), .fullWidth = true}, [this] { sendAnswer(); });
    m_answer->setObjectName(QStringLiteral("answerOffer"));
    m_footer->addWidget(m_answer);
    syncAnswer();
}

// Lays out one tile for accept, one per suggested counter and one for reject. The selected tile is
// fixed when it is built, which is why chooseQuick rebuilds instead of updating a tile.
QWidget* OfferDetail::buildQuick() {
    auto* box = new QWidget;
    auto* grid = new QVBoxLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    QList<QWidget*> tiles;
    const StudioOffer& o = m_in.offer;
    // Makes a tile's click handler. The zero timer lets the click finish before chooseQuick
    // rebuilds and removes the tile that was clicked.
    const auto deferred = [this](Answer a, int s) {
        return [this, a, s] { QTimer::singleShot(0, this, [this, a, s] { chooseQuick(a, s); }); };
    };
    tiles.append(offerui::offerOptionTile({.title = tr("Aceptar oferta"),
                                           .subtitle = o.offer.format(),
                                           .color = &Tokens::success,
                                           .selected = m_quick == Answer::accept,
                                           .action = deferred(Answer::accept, 0)}));
    for (int i = 0; i < m_suggestions.size(); ++i) {
        const Money& m = m_suggestions.at(i);
        offerui::OptionTile tile{.title = tr("Contraoferta: ") + m.format(),
                                 .subtitle = QStringLiteral("-") +
                                             QString::number(offers::discountOf(m, o.listed)) +
                                             QStringLiteral("%"),
                                 .color = &Tokens::accent,
                                 .selected = m_quick == Answer::counter && m_suggestion == i};
        // Off air the tile stays visible but gets a reason instead of an action, so the seller
        // sees why countering isn't available.
        if (m_in.onAir)
            tile.action = deferred(Answer::counter, i);
        else
            tile.disabledReason = tr("Para contraofertar, tu vivo tiene que estar al aire.");
        tiles.append(offerui::offerOptionTile(tile));
    }
    tiles.append(offerui::offerOptionTile({.title = tr("Rechazar oferta"),
                                           .color = &Tokens::danger,
                                           .selected = m_quick == Answer::reject,
                                           .action = deferred(Answer::reject, 0)}));
    // Two tiles to a row. Two suggestions make four tiles and two full rows; one suggestion makes
    // three, and the stretch beside the last keeps it from taking the whole width.
    for (int i = 0; i < tiles.size(); i += 2) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(tiles.at(i), 1);
        if (i + 1 < tiles.size())
            row->addWidget(tiles.at(i + 1), 1);
        else
            row->addStretch(1);
        grid->addLayout(row);
    }
    if (m_suggestions.isEmpty())
        grid->addWidget(line(tr("La oferta está muy cerca del precio de lista: no queda lugar "
                                "para una contraoferta."),
                             12.5, &Tokens::mutedText));
    return box;
}

// Builds the choice tiles, the amount field when countering, and the message field. The fields are
// filled from m_counterText and m_messageText, so what was typed survives a rebuild. The problem
// labels start empty and are filled by syncAnswer, which needs m_answer to exist.
QWidget* OfferDetail::buildCustom() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const StudioOffer& o = m_in.offer;
    const auto deferred = [this](Answer a) {
        return [this, a] { QTimer::singleShot(0, this, [this, a] { chooseCustom(a); }); };
    };
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    tiles->addWidget(offerui::offerOptionTile({.title = tr("Aceptar"),
                                               .color = &Tokens::success,
                                               .selected = m_custom == Answer::accept,
                                               .action = deferred(Answer::accept),
                                               .height = 42}),
                     1);
    offerui::OptionTile counter{.title = tr("Contraofertar"),
                                .color = &Tokens::accent,
                                .selected = m_custom == Answer::counter,
                                .height = 42};
    if (m_in.onAir)
        counter.action = deferred(Answer::counter);
    else
        counter.disabledReason = tr("Para contraofertar, tu vivo tiene que estar al aire.");
    tiles->addWidget(offerui::offerOptionTile(counter), 1);
    tiles->addWidget(offerui::offerOptionTile({.title = tr("Rechazar"),
                                               .color = &Tokens::danger,
                                               .selected = m_custom == Answer::reject,
                                               .action = deferred(Answer::reject),
                                               .height = 42}),
                     1);
    column->addLayout(tiles);

    if (m_custom == Answer::counter) {
        column->addWidget(new ui::FieldLabel(tr("Tu contraoferta")));
        m_amount = new offerui::AmountField(offers::currencySymbol(o.listed.currency()),
                                            m_suggestions.isEmpty()
                                                ? tr("Tu precio")
                                                : tr("Ej.: ") + m_suggestions.last().format());
        m_amount->setObjectName(QStringLiteral("detailAmount"));
        // The text is restored before the signal is connected, so putting it back doesn't run the
        // handler while the panel is half built.
        m_amount->edit()->setText(m_counterText);
        connect(m_amount, &offerui::AmountField::edited, this, [this] {
            m_counterText = m_amount->text();
            syncAnswer();
        });
        column->addWidget(m_amount);
        m_amountLine = new SText({.size = 12.5, .color = &Tokens::mutedText, .wrap = true});
        column->addWidget(m_amountLine);
    }
    column->addWidget(new ui::FieldLabel(tr("Mensaje para ") + firstWord(o.buyer.name)));
    m_message = new QPlainTextEdit(m_messageText);
    m_message->setObjectName(QStringLiteral("detailMessage"));
    m_message->setPlaceholderText(
        m_custom == Answer::accept ? tr("¡Trato hecho! Tenés 30 minutos para completar la compra.")
        : m_custom == Answer::counter
            ? tr("¡Gracias por tu oferta! Te lo puedo dejar en este precio y lo despachamos "
                 "hoy.")
            : tr("Gracias por ofertar. Por ahora no puedo bajar tanto el precio."));
    // Between three and five text lines plus 16 pixels: with a line height of 18, from 70 to 106
    // pixels.
    const int lineHeight = m_message->fontMetrics().lineSpacing();
    m_message->setMinimumHeight(lineHeight * 3 + 16);
    m_message->setMaximumHeight(lineHeight * 5 + 16);
    connect(m_message, &QPlainTextEdit::textChanged, this, [this] {
        QString text = m_message->toPlainText();
        // Typing or pasting past the limit cuts the text. setPlainText emits textChanged again, so
        // this handler runs nested once; the text is then exactly 500 long, fails this test and
        // ends the recursion. The cursor is moved because setPlainText sends it back to the start.
        if (text.size() > kMessageMax) {
            text.truncate(kMessageMax);
            m_message->setPlainText(text);
            m_message->moveCursor(QTextCursor::End);
        }
        m_messageText = text;
        syncAnswer();
    });
    column->addWidget(m_message);
    m_messageProblem = new SText({.size = 12.5, .color = &Tokens::danger, .wrap = true});
    m_messageProblem->setObjectName(QStringLiteral("messageProblem"));
    column->addWidget(m_messageProblem);
    return box;
}

// Summarises an offer that was already answered or closed. Title, icon and border share one colour
// taken from the outcome's tone.
QWidget* OfferDetail::buildOutcome() {
    const StudioOffer& o = m_in.offer;
    const offers::Outcome out = offers::outcomeOf(o);
    const ui::Ink color = offerui::toneInk(out.tone);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* title = new QHBoxLayout;
    title->addWidget(new ui::IconBadge(offerui::iconOf(out.icon), color, 30));
    title->addWidget(
        new SText({.text = out.title, .size = 14.5, .weight = 800, .color = color, .wrap = true}),
        1);
    column->addLayout(title);
    if (!out.text.isEmpty())
        column->addWidget(line(out.text, 13, &Tokens::mutedText));
    // Only a countered offer with a known expiry gets a countdown, which shows the time the buyer
    // has left.
    if (o.status == QLatin1String("countered") && o.expiresAt)
        column->addWidget(new offerui::CounterCountdown(*o.expiresAt, 14, tr("Le quedan")));
    if (o.sellerNote && !o.sellerNote->trimmed().isEmpty()) {
        column->addWidget(heading(tr("Tu mensaje")));
        column->addWidget(
            line(QStringLiteral("“") + o.sellerNote->trimmed() + QStringLiteral("”"), 13));
    }
    if (o.automated)
        column->addWidget(new ui::SPill({.text = tr("Automatizada"), .icon = ui::icon::settings}),
                          0, Qt::AlignLeft);
    return new ui::Card(content, {.padding = 14, .border = color});
}

// Brings the button, the amount line and the message problem in line with the current state
// without replacing any widget, so it can run on each keystroke. Call it after changing m_busy or
// the typed texts too.
void OfferDetail::syncAnswer() {
    m_shownProblem.clear();
    if (!m_answer)
        return;
    const Answer choice = m_mode == 0 ? m_quick : m_custom;
    // Starts from the button's present options so that settings not touched here, such as the full
    // width, are kept.
    SButton::Options options = m_answer->options();
    switch (choice) {
    case Answer::accept:
        options.label = tr("Aceptar oferta");
        options.icon = ui::icon::check;
        options.kind = SButton::Kind::primary;
        break;
    case Answer::counter:
        options.label = tr("Enviar contraoferta");
        options.icon = ui::icon::send;
        options.kind = SButton::Kind::primary;
        break;
    case Answer::reject:
        options.label = tr("Rechazar oferta");
        options.icon = ui::icon::close;
        options.kind = SButton::Kind::danger;
        break;
    }
    options.busy = m_busy;
    m_answer->setOptions(options);
    m_answer->setEnabled(answerEnabled());
    if (m_amountLine) {
        const std::optional<Money> amount =
            offers::parseAmount(m_counterText, m_in.offer.listed.currency());
        const std::optional<QString> problem = offers::counterProblem(m_in.offer, amount);
        const bool blank = m_counterText.trimmed().isEmpty();
        // A blank field shows the allowed range instead of a complaint, although the button stays
        // disabled through customProblem.
        if (!blank && problem)
            m_shownProblem = *problem;
        m_amountLine->setText(!blank && problem ? *problem
                                                : tr("Entre ") + m_in.offer.offer.format() +
                                                      tr(" y ") + m_in.offer.listed.format() +
                                                      tr(". Tiene 10 minutos para aceptarla."));
        // The discount against the list price appears only for a valid amount; otherwise the
        // suffix is cleared so an old percentage doesn't linger.
        m_amount->setSuffix(amount && !problem ? QStringLiteral("-") +
                                                     QString::number(offers::discountOf(
                                                         *amount, m_in.offer.listed)) +
                                                     QStringLiteral("%")
                                               : QString());
    }
    if (m_messageProblem) {
        // Checks the same trimmed message as customProblem, so the text shown and the disabled
        // button agree. It comes after the amount, so when both are wrong m_shownProblem ends up
        // with the message's problem.
        const std::optional<QString> p = offers::contactProblem(m_messageText.trimmed());
        const QString shown = m_messageText.trimmed().isEmpty() ? QString() : p.value_or(QString());
        m_messageProblem->setText(shown);
        m_messageProblem->setVisible(!shown.isEmpty());
        if (!shown.isEmpty())
            m_shownProblem = shown;
    }
}

// Sends the current choice as a coroutine: it takes a snapshot, asks before a rejection, runs the
// calls and then updates the panel. Each co_await returns to the event loop, where the panel may
// be destroyed or given new inputs.
QCoro::Task<> OfferDetail::sendAnswer() {
    if (!answerEnabled())
        co_return;
    // The coroutine can outlive the panel, so after each wait this pointer is tested before any
    // member is used.
    QPointer<OfferDetail> self(this);
    // A copy, because setInputs may replace m_in during a wait; the question, the calls and the
    // final text must all speak of the same offer.
    const StudioOffer offer = m_in.offer;
    const Answer choice = m_mode == 0 ? m_quick : m_custom;
    std::optional<Money> amount;
    QString message;
    if (m_mode == 1) {
        message = m_messageText.trimmed();
        if (choice == Answer::counter)
            amount = offers::parseAmount(m_counterText, offer.listed.currency());
    } else if (choice == Answer::counter && !m_suggestions.isEmpty()) {
        // setInputs can shorten the suggestions without touching m_suggestion, so the index is
        // limited to the last one: index 2 with two suggestions left uses index 1.
        amount = m_suggestions.at(std::min<qsizetype>(m_suggestion, m_suggestions.size() - 1));
    }
    // From here on a counter has an amount, which the `*amount` and `amount->format()` below rely
    // on.
    if (choice == Answer::counter && !amount)
        co_return;
    if (choice == Answer::reject) {
        QCoro::Task<bool> asking =
            ui::confirm(this, tr("Rechazar oferta"),
                        tr("¿Rechazás la oferta de ") + offer.buyer.name + tr(" de ") +
                            offer.offer.format() + tr(" por ") + offer.title +
                            tr("? Puede volver a ofertar hasta tres veces en este vivo."),
                        tr("Rechazar oferta"), true);
        const bool sure = co_await std::move(asking);
        if (!self || !sure)
            co_return;
    }
    // While this is set answerEnabled returns false, so a second click sends nothing; syncAnswer
    // shows the button as busy.
    m_busy = true;
    syncAnswer();
    const StudioApi api = StudioScope::read(this).api();
    const QString id = offer.id;
    // Captures everything by value and nothing of the panel, so the calls don't depend on it still
    // existing. The lambda is itself a coroutine that reads its captures from the closure, and
    // `call` stays alive in this frame across the wait.
    const ui::Operation call = [api, id, choice, amount, message]() -> QCoro::Task<> {
        // The message goes first and is awaited, so if saving it throws, the answer isn't sent.
        // Quick answers leave the message empty and skip this call.
        if (!message.isEmpty())
            co_await api.setOfferSellerNote(id, message);
        if (choice == Answer::counter)
            co_await api.counterOffer(id, *amount);
        else
            co_await api.answerOffer(id, choice == Answer::accept);
    };
    QString done = tr("Oferta rechazada");
    if (choice == Answer::counter)
        done = tr("Contraoferta enviada: ") + amount->format();
    else if (choice == Answer::accept)
        done = tr("Oferta aceptada: ") + offer.offer.format() + tr(" para ") + offer.buyer.name;
    QCoro::Task<bool> running = offerui::answerAttempt(this, call, done);
    const bool ok = co_await std::move(running);
    if (!self)
        co_return;
    m_busy = false;
    // The typed text is cleared only on success; after a failure it stays so the seller can try
    // again. The members are cleared as well as the widgets, because in quick mode the fields
    // don't exist but the texts may.
    if (ok) {
        m_counterText.clear();
        m_messageText.clear();
        if (m_amount)
            m_amount->edit()->clear();
        if (m_message)
            m_message->clear();
        if (m_in.changed)
            m_in.changed();
    }
    // Runs after a failure too, since the button must leave its busy state either way.
    syncAnswer();
}

} // namespace zo
