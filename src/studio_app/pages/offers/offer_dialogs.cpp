/*
 * Builds the bodies of the seller's offer dialogs (counter-offer, automatic rules, temporary
 * price, buyer profile and statistics) and the coroutines that open them. Each show function hands
 * showStudioDialog a callback that creates the body, then awaits the dialog's result; bodies that
 * complete an action end the dialog with finish(true). Requests go through the StudioApi found by
 * StudioScope, and after each await the body checks a QPointer to itself before it touches a
 * member, because the dialog can close while the reply is pending. CounterBody and RulesBody keep
 * their choices in members and redraw from them in sync() or build(). Handlers that would remove
 * the very control that called them postpone that redraw with a zero timer.
 */
#include "offer_dialogs.h"

#include "offer_widgets.h"

#include "pages/live/live_desk.h"
#include "shell/studio_hub.h"
#include "shell/studio_scope.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QJsonObject>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zo {

using offerui::AmountField;
using offerui::clearLayout;
using ui::SButton;
using ui::SText;
using ui::Tokens;

namespace {

// Translates under the fixed context "OfferDialogs", for free functions that have no QObject::tr
// of their own. Without an installed translation the Spanish source text comes back unchanged.
QString tr(const char* text) {
    return QCoreApplication::translate("OfferDialogs", text);
}

// Secondary text that wraps. The color is passed as a pointer to a Tokens member, so it names a
// theme entry rather than a fixed color.
SText* muted(const QString& text, qreal size = 13) {
    return new SText({.text = text,
                      .size = size,
                      .color = &Tokens::mutedText,
                      .wrap = true,
                      .lineHeight = 1.25});
}

// An error line that starts hidden when it has no text, so an empty one takes no room in the
// column. Callers that change the text later must also change the visibility; setText alone leaves
// the line hidden.
SText* errorLine(const QString& text = {}) {
    auto* line = new SText({.text = text, .size = 12.5, .color = &Tokens::danger, .wrap = true});
    line->setVisible(!text.isEmpty());
    return line;
}

QWidget* hintBox(SText* text) {
    ui::CardOptions options;
    options.padding = 12;
    options.color = ui::Ink(&Tokens::inset);
    return new ui::Card(text, options);
}

// --- Counter-offer ------------------------------------------------------------------------

class CounterBody : public QWidget {
public:
    // The initializers follow the declaration order of the members: the suggestions are computed
    // from m_offer, after the parameter has been moved into it, and the starting choice depends on
    // the suggestions. With at least one suggestion the first is selected; with none the choice is
    // -1 and the dialog opens on the typed amount.
    CounterBody(ui::StudioDialog* dialog, StudioOffer offer)
        : m_dialog(dialog)
        , m_offer(std::move(offer))
        , m_suggestions(offers::suggestedCounters(m_offer))
        , m_choice(m_suggestions.isEmpty() ? -1 : 0) {
        setObjectName(QStringLiteral("counterDialog"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        column->addWidget(muted(m_offer.buyer.name + tr(" ofreció ") + m_offer.offer.format() +
                                QStringLiteral(" (-") + QString::number(m_offer.discountPercent) +
                                tr("%) por ") + m_offer.title + tr(". Precio de lista: ") +
                                m_offer.listed.format() + QStringLiteral(".")));
        // The tiles get layouts of their own because sync() empties and refills them on each
        // change. The amount field sits outside both, so redrawing the tiles doesn't disturb what
        // is being typed.
        m_tiles = new QHBoxLayout;
        m_tiles->setSpacing(8);
        column->addLayout(m_tiles);
        m_other = new QVBoxLayout;
        column->addLayout(m_other);
        m_field =
            new AmountField(offers::currencySymbol(m_offer.listed.currency()), tr("Tu precio"));
        m_field->setObjectName(QStringLiteral("counterAmount"));
        column->addWidget(m_field);
        m_problem = errorLine();
        m_problem->setObjectName(QStringLiteral("counterProblem"));
        column->addWidget(m_problem);
        m_send = new SButton(
            {.label = tr("Enviar contraoferta"), .icon = ui::icon::send, .fullWidth = true},
            [this] { send(); });
        m_send->setObjectName(QStringLiteral("sendCounter"));
        column->addWidget(m_send);
        column->addWidget(muted(tr("Tiene 10 minutos para aceptarla. Si la acepta, el precio es "
                                   "sólo para esa persona."),
                                12));
        connect(m_field, &AmountField::edited, this, [this] { sync(); });
        connect(m_field, &AmountField::submitted, this, [this] { send(); });
        // Draws the tiles for the first time and settles the field's visibility and the button's
        // state; it needs all the widgets above to exist.
        sync();
        // Focus waits for the next turn of the event loop because the body is still under
        // construction and not yet inside its dialog. With m_field as the timer's context, the
        // call is dropped if the field is destroyed first.
        if (m_choice < 0)
            QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(); });
    }

    // The amount that would be sent now. A valid index returns that suggestion; -1, or an index
    // past the end, falls through to the typed text, read in the currency of the list price. It is
    // empty when that text can't be parsed, so callers must test it before dereferencing.
    std::optional<Money> chosen() const {
        if (m_choice >= 0 && m_choice < m_suggestions.size())
            return m_suggestions.at(m_choice);
        return offers::parseAmount(m_field->text(), m_offer.listed.currency());
    }

    // Takes an index into m_suggestions, or -1 for a typed amount. sync() has to run before the
    // focus call because it is what makes the field visible, and a hidden field can't take focus.
    void choose(int choice) {
        m_choice = choice;
        sync();
        if (choice < 0)
            m_field->setFocus();
    }

    // Redraws everything that depends on the choice, the typed text or m_busy. It runs on each
    // edit as well as on each tile click, so it must not change the field's text.
    void sync() {
        clearLayout(m_tiles);
        for (int i = 0; i < m_suggestions.size(); ++i) {
            const Money& m = m_suggestions.at(i);
            m_tiles->addWidget(offerui::offerOptionTile(
                {.title = m.format(),
                 .subtitle = QStringLiteral("-") +
                             QString::number(offers::discountOf(m, m_offer.listed)) +
                             QStringLiteral("%"),
                 .selected = m_choice == i,
                 .action = [this, i] { QTimer::singleShot(0, this, [this, i] { choose(i); }); },
                 .height = 58}));
        }
        clearLayout(m_other);
        m_other->addWidget(offerui::offerOptionTile(
            {.title = tr("Otro importe"),
             .subtitle =
                 tr("Entre ") + m_offer.offer.format() + tr(" y ") + m_offer.listed.format(),
             .selected = m_choice < 0,
             .action = [this] { QTimer::singleShot(0, this, [this] { choose(-1); }); },
             .height = 52}));
        // A negative choice means the seller types the amount. The field is only hidden otherwise,
        // so its text is still there when the seller comes back to it.
        const bool typed = m_choice < 0;
        m_field->setVisible(typed);
        const std::optional<Money> amount = chosen();
        const std::optional<QString> problem = offers::counterProblem(m_offer, amount);
        const bool blank = m_field->text().trimmed().isEmpty();
        // The discount appears beside the typed amount only once the amount is acceptable;
        // otherwise an empty suffix removes the previous one, so a stale percentage never stays
        // next to a rejected amount.
        m_field->setSuffix(typed && amount && !problem
                               ? QStringLiteral("-") +
                                     QString::number(offers::discountOf(*amount, m_offer.listed)) +
                                     QStringLiteral("%")
                               : QString());
        // The message and the button follow different rules. A blank field shows no complaint,
        // since the seller hasn't typed anything yet, while the button below is disabled by any
        // problem, shown or not.
        const QString shown = typed && !blank && problem ? *problem : QString();
        m_problem->setText(shown);
        m_problem->setVisible(!shown.isEmpty());
        m_send->setEnabled(!problem && !m_busy);
    }

    // Sends the counter-offer and closes the dialog on success. On failure the body becomes usable
    // again with the same choice, so the seller can retry.
    QCoro::Task<> send() {
        const std::optional<Money> amount = chosen();
        // The checks are repeated here because pressing Enter in the field calls send() directly,
        // without going through the button that sync() disables. The m_busy test keeps a second
        // Enter from sending the same counter twice.
        if (m_busy || !amount || offers::counterProblem(m_offer, amount))
            co_return;
        QPointer<CounterBody> self(this);
        m_busy = true;
        m_send->setBusy(true);
        sync();
        // The id and the amount are copied before the await. The tiles stay clickable during the
        // request, and a later choice must not alter what is being sent.
        const StudioApi api = StudioScope::read(this).api();
        const QString id = m_offer.id;
        const Money value = *amount;
        // A lambda coroutine reads its captures from the closure object, so that object must
        // outlive the running call. As a named local it stays in the frame of send() until the
        // await below ends. It captures values and not this, so the request doesn't depend on the
        // widget.
        const ui::Operation call = [api, id, value]() -> QCoro::Task<> {
            co_await api.counterOffer(id, value);
        };
        QCoro::Task<bool> running =
            offerui::answerAttempt(this, call, tr("Contraoferta enviada: ") + value.format());
        const bool done = co_await std::move(running);
        // The body may have been destroyed during the await. Nothing that belongs to this object,
        // m_busy included, may be read or written before this test.
        if (!self)
            co_return;
        m_busy = false;
        m_send->setBusy(false);
        sync();
        // The true given here is what showCounterDialog reports to its caller. m_dialog is tested
        // separately because it is a QPointer and turns null if the dialog is destroyed.
        if (done && m_dialog)
            m_dialog->finish(true);
    }

private:
    QPointer<ui::StudioDialog> m_dialog;
    // m_offer, m_suggestions and m_choice must stay declared in this order: each is initialized
    // from the one before it, and C++ follows the declaration order whatever the constructor's
    // list says.
    StudioOffer m_offer;
    QList<Money> m_suggestions;
    // Index into m_suggestions, or -1 while the seller types an amount.
    int m_choice;
    bool m_busy = false;
    QHBoxLayout* m_tiles;
    QVBoxLayout* m_other;
    AmountField* m_field;
    SText* m_problem;
    SButton* m_send;
};

// --- Offer rules --------------------------------------------------------------------------

class RulesBody : public QWidget {
public:
    explicit RulesBody(ui::StudioDialog* dialog)
        : m_dialog(dialog) {
        setObjectName(QStringLiteral("offerRulesDialog"));
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(12);
        m_column->addWidget(
            muted(tr("Decidí de antemano qué hacer según cuánto descuento piden. Se aplican en el "
                     "mismo instante en que llega la oferta, en todos tus vivos, y quedan en "
                     "«Automatizadas». Lo que no entre en ninguna regla te espera en "
                     "«Pendientes».")));
        // Only this inner layout is cleared by build(); the introduction above it is created once
        // and stays.
        m_content = new QVBoxLayout;
        m_content->setSpacing(12);
        m_column->addLayout(m_content);
        // m_loading starts true, so this first build() shows just the loading indicator. The
        // request itself waits for the next turn of the event loop, since the body has no parent
        // yet and load() looks up StudioScope from it.
        build();
        QTimer::singleShot(0, this, [this] { load(); });
    }

    ui::SButton* saveButton() const { return m_save; }
    offers::RulesForm& form() { return m_form; }

    // Fetches the saved rules and fills the form. It also serves the retry button, hence the reset
    // of m_loadError and the build() at the start, which replaces the error note with the loading
    // indicator. A successful load overwrites the whole form.
    QCoro::Task<> load() {
        QPointer<RulesBody> self(this);
        m_loading = true;
        m_loadError.reset();
        build();
        const StudioApi api = StudioScope::read(this).api();
        std::optional<OfferRules> rules;
        // The exception is stored rather than handled in the catch block, so that the check on
        // self comes first on both outcomes. If there is no failure, rules holds a value and can
        // be dereferenced.
        std::exception_ptr failure;
        try {
            rules = co_await api.offerRules();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        m_loading = false;
        if (failure)
            m_loadError = ui::KitScope::of(this).describe(failure);
        else
            m_form = offers::RulesForm::from(*rules);
        build();
    }

    // Rebuilds the content for one of three states, tested in order: loading, failed to load, or
    // the editable form. It reads only members, so a rebuild loses nothing the seller has typed,
    // because ruleRow() writes each edit to m_form at once.
    void build() {
        clearLayout(m_content);
        // The pointers are reset because the widgets behind them have just been cleared. A null
        // m_save also tells sync() that no form is on screen. m_state and m_exampleBox are not
        // reset, so they may be used only after that test.
        m_save = nullptr;
        m_problem = nullptr;
        m_example = nullptr;
        if (m_loading) {
            m_content->addWidget(new ui::Loading);
            return;
        }
        // Retrying calls load(), whose first build() clears this note together with its button.
        if (m_loadError) {
            auto* retry = new SButton({.label = tr("Reintentar"), .kind = SButton::Kind::outline},
                                      [this] { load(); });
            m_content->addWidget(new ui::EmptyNote(ui::icon::error_outline,
                                                   tr("No se pudieron traer tus reglas"),
                                                   *m_loadError, retry));
            return;
        }
        auto* main = new QWidget;
        auto* mainRow = new QHBoxLayout(main);
        mainRow->setContentsMargins(0, 0, 0, 0);
        auto* mainTexts = new QVBoxLayout;
        mainTexts->addWidget(
            new SText({.text = tr("Responder solas las ofertas"), .size = 14.5, .weight = 700}));
        m_state = new SText({.size = 12.5, .color = &Tokens::mutedText});
        mainTexts->addWidget(m_state);
        mainRow->addLayout(mainTexts, 1);
        mainRow->addWidget(new ui::SSwitch(
            m_form.enabled,
            [this](bool on) {
                // The form is updated at once, but the rebuild waits: build() clears the layout
                // that holds this switch, whose callback is still running.
                m_form.enabled = on;
                QTimer::singleShot(0, this, [this] { build(); });
            },
            tr("Responder solas las ofertas")));
        auto* panelBody = new QWidget;
        auto* panel = new QVBoxLayout(panelBody);
        panel->setContentsMargins(0, 0, 0, 0);
        panel->setSpacing(14);
        panel->addWidget(main);
        auto* rules = new QWidget;
        auto* rulesColumn = new QVBoxLayout(rules);
        rulesColumn->setContentsMargins(0, 0, 0, 0);
        rulesColumn->setSpacing(12);
        rulesColumn->addWidget(
            ruleRow(&Tokens::success, tr("Aceptar sola si el descuento es de hasta"),
                    tr("Buen precio: se cierra sin que hagas nada."), &offers::RulesForm::acceptOn,
                    &offers::RulesForm::acceptText));
        rulesColumn->addWidget(ruleRow(
            &Tokens::accent, tr("En el medio, contraofertar sola al precio de lista menos"),
            tr("El comprador tiene 10 minutos para aceptarla. Sólo se manda si queda entre su "
               "oferta y tu precio."),
            &offers::RulesForm::counterOn, &offers::RulesForm::counterText));
        rulesColumn->addWidget(
            ruleRow(&Tokens::danger, tr("Rechazar sola si el descuento es desde"),
                    tr("Ofertas muy bajas: se rechazan solas. El comprador puede volver a intentar "
                       "(hasta tres veces por vivo)."),
                    &offers::RulesForm::rejectOn, &offers::RulesForm::rejectText));
        // With the main switch off, the three rules are dimmed and disabled together as children
        // of one widget. Their values stay in m_form and reappear when the switch is turned on
        // again. The widget takes ownership of the effect.
        if (!m_form.enabled) {
            auto* dim = new QGraphicsOpacityEffect(rules);
            dim->setOpacity(0.45);
            rules->setGraphicsEffect(dim);
            rules->setEnabled(false);
        }
        panel->addWidget(rules);
        m_content->addWidget(new ui::Card(panelBody, {.padding = 14}));
        m_example = new SText({.size = 12.5, .color = &Tokens::mutedText, .wrap = true});
        m_exampleBox = hintBox(m_example);
        m_content->addWidget(m_exampleBox);
        m_problem = errorLine();
        m_problem->setObjectName(QStringLiteral("rulesProblem"));
        m_content->addWidget(m_problem);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(
            new SButton({.label = tr("Cancelar"), .kind = SButton::Kind::outline}, [this] {
                if (m_dialog)
                    m_dialog->finish(false);
            }));
        m_save = new SButton({.label = tr("Guardar reglas")}, [this] { save(); });
        m_save->setObjectName(QStringLiteral("saveRules"));
        buttons->addWidget(m_save);
        m_content->addLayout(buttons);
        // Must come last: sync() writes to the state line, the example, the problem line and the
        // button, and all four have to exist by then.
        sync();
    }

    // One rule: its switch, its title with an explanation, and its percentage. Both controls write
    // straight to the form through the member pointers, so the row keeps no state and can be
    // thrown away by the next build().
    QWidget* ruleRow(ui::Ink color, const QString& title, const QString& explanation,
                     bool offers::RulesForm::*on, QString offers::RulesForm::*text) {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        layout->addWidget(new ui::SSwitch(
            m_form.*on,
            [this, on](bool value) {
                m_form.*on = value;
                // The rebuild is what enables or disables the percentage field of this row. It is
                // postponed because it removes the switch that is calling.
                QTimer::singleShot(0, this, [this] { build(); });
            },
            title));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(
            new SText({.text = title, .size = 13.5, .weight = 700, .color = color, .wrap = true}));
        texts->addWidget(muted(explanation, 12));
        layout->addLayout(texts, 1);
        auto* edit = new QLineEdit(m_form.*text);
        edit->setFixedWidth(78);
        // At most two characters, and a validator for 0 to 99. Partial or empty text can still be
        // present while typing, so the form keeps the raw string and rulesProblem() judges it.
        edit->setMaxLength(2);
        edit->setValidator(new QIntValidator(0, 99, edit));
        edit->setEnabled(m_form.*on);
        edit->setAccessibleName(title);
        // An edit calls sync() and not build(), because a rebuild would replace the field and lose
        // focus and cursor after each keystroke. textEdited is emitted for the user's edits only,
        // not when code sets the text.
        connect(edit, &QLineEdit::textEdited, this, [this, text](const QString& value) {
            m_form.*text = value;
            sync();
        });
        layout->addWidget(edit);
        layout->addWidget(new SText({.text = QStringLiteral("%"), .size = 14, .weight = 700}));
        return row;
    }

    // Updates what depends on the form without replacing any control: the state line, the worked
    // example, the problem and the save button.
    void sync() {
        // There is no form to update while loading or after a failed load. save() may also get
        // here after its await, when the content could have changed.
        if (!m_save)
            return;
        m_state->setText(m_form.enabled ? tr("Activas: se aplican a cada oferta nueva.")
                                        : tr("Apagadas: respondés todo vos."));
        const QString example =
            offers::rulesExample(m_form, StudioScope::read(this).api().currency());
        m_example->setText(example);
        m_exampleBox->setVisible(!example.isEmpty());
        const std::optional<QString> problem = offers::rulesProblem(m_form);
        m_problem->setText(problem.value_or(QString()));
        m_problem->setVisible(problem.has_value());
        m_save->setEnabled(!problem && !m_saving);
    }

    // Saves the whole form and closes the dialog on success. Rules that are switched off are saved
    // too, with a different confirmation text; a form with a problem is not sent, even when the
    // rules are off, because rulesProblem() is consulted either way.
    QCoro::Task<> save() {
        if (m_saving || offers::rulesProblem(m_form))
            co_return;
        QPointer<RulesBody> self(this);
        m_saving = true;
        m_save->setBusy(true);
        const StudioApi api = StudioScope::read(this).api();
        // Converted before the await, so edits made while the request runs don't change what is
        // sent. The closure below copies this value and stays in the coroutine's frame until the
        // await ends.
        const OfferRules rules = m_form.rules();
        const ui::Operation call = [api, rules]() -> QCoro::Task<> {
            co_await api.saveOfferRules(rules);
        };
        QCoro::Task<bool> running =
            ui::attempt(this, call,
                        rules.enabled ? tr("Reglas de ofertas guardadas y activas")
                                      : tr("Reglas de ofertas apagadas"));
        const bool done = co_await std::move(running);
        if (!self)
            co_return;
        m_saving = false;
        // The switches still work during the request and each one rebuilds the form, so m_save may
        // now be another button than the one set busy above. A button built in the meantime was
        // disabled by sync() through m_saving, and the sync() below enables it again.
        if (m_save)
            m_save->setBusy(false);
        sync();
        if (done && m_dialog)
            m_dialog->finish(true);
    }

private:
    QPointer<ui::StudioDialog> m_dialog;
    offers::RulesForm m_form;
    // Starts true so that the first build() shows the loading indicator and not an empty form.
    bool m_loading = true;
    bool m_saving = false;
    // Holding a value is what selects the error view in build(); load() clears it before each try.
    std::optional<QString> m_loadError;
    QVBoxLayout* m_column;
    QVBoxLayout* m_content;
    SText* m_state = nullptr;
    SText* m_example = nullptr;
    QWidget* m_exampleBox = nullptr;
    SText* m_problem = nullptr;
    SButton* m_save = nullptr;
};

// --- Price offer --------------------------------------------------------------------------

class PriceOfferBody : public QWidget {
public:
    // currentPrice may be empty, in which case the row with the current price is left out and the
    // hint and suffix are worked out without it.
    PriceOfferBody(ui::StudioDialog* dialog, QString listingId, std::optional<Money> current)
        : m_dialog(dialog)
        , m_listingId(std::move(listingId))
        , m_current(std::move(current)) {
        setObjectName(QStringLiteral("priceOfferDialog"));
        // The currency comes from the current price if there is one, otherwise from the account.
        // The lookup starts from the dialog because this body has no parent yet. It must be set
        // before the field is created, which needs its symbol.
        m_currency = m_current ? m_current->currency() : StudioScope::read(dialog).api().currency();
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        if (m_current)
            column->addWidget(new ui::ValueRow(tr("Precio actual"), m_current->format()));
        column->addWidget(new ui::FieldLabel(tr("Precio de oferta")));
        m_field =
            new AmountField(offers::currencySymbol(m_currency), offers::priceOfferHint(m_current));
        m_field->setObjectName(QStringLiteral("offerPrice"));
        column->addWidget(m_field);
        column->addWidget(new ui::FieldLabel(tr("¿Cuánto dura?")));
        QList<ui::SSegmented::Item> items;
        // The segmented control identifies its items by string, so the minutes travel as text: 30
        // becomes "30" here and toInt() turns it back in the callback.
        for (const int minutes : offers::priceOfferMinutes())
            items.append({QString::number(minutes), offers::priceOfferMinutesLabel(minutes)});
        column->addWidget(new ui::SSegmented(items, QString::number(m_minutes),
                                             [this](const QString& v) { m_minutes = v.toInt(); }));
        column->addWidget(muted(tr("Vale para todos los que compren, en el vivo y en la tienda. "
                                   "Al terminar vuelve el precio de lista."),
                                12));
        m_error = errorLine();
        m_error->setObjectName(QStringLiteral("priceOfferError"));
        column->addWidget(m_error);
        m_create =
            new SButton({.label = tr("Crear oferta"), .fullWidth = true}, [this] { create(); });
        column->addWidget(m_create);
        // Any edit removes the previous error, which referred to the old text, and recomputes the
        // suffix from the new amount. New problems are reported only by create(), not while
        // typing.
        connect(m_field, &AmountField::edited, this, [this] {
            m_error->setText({});
            m_error->hide();
            m_field->setSuffix(offers::priceOfferSuffix(
                                   offers::parseAmount(m_field->text(), m_currency), m_current),
                               &Tokens::danger);
        });
        connect(m_field, &AmountField::submitted, this, [this] { create(); });
        QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(); });
    }

    // Validates on submission, then creates the price offer. Unlike the counter-offer, the button
    // stays enabled with a bad amount and the reason appears under the form.
    QCoro::Task<> create() {
        if (m_busy)
            co_return;
        const std::optional<Money> price = offers::parseAmount(m_field->text(), m_currency);
        // An amount that couldn't be parsed arrives here as an empty optional. The *price further
        // down relies on priceOfferProblem() reporting a problem in that case.
        if (const std::optional<QString> problem = offers::priceOfferProblem(price)) {
            m_error->setText(*problem);
            m_error->show();
            co_return;
        }
        QPointer<PriceOfferBody> self(this);
        m_busy = true;
        m_create->setBusy(true);
        const StudioApi api = StudioScope::read(this).api();
        std::exception_ptr failure;
        try {
            co_await api.createPriceOffer(m_listingId, *price, m_minutes);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (!failure) {
            // The parent is read before finish(), while the dialog is known to exist, and the
            // toast goes on that window because the dialog is closing.
            QWidget* window = m_dialog ? m_dialog->parentWidget() : nullptr;
            if (m_dialog)
                m_dialog->finish(true);
            if (window)
                ui::toast(window, tr("Oferta creada: ya se ve el precio rebajado."));
            // Success returns with m_busy still true, so another Enter while the dialog closes
            // can't create a second offer. Only the failure path below makes the form usable
            // again.
            co_return;
        }
        m_busy = false;
        m_create->setBusy(false);
        m_error->setText(ui::KitScope::of(this).describe(failure));
        m_error->show();
    }

private:
    QPointer<ui::StudioDialog> m_dialog;
    QString m_listingId;
    std::optional<Money> m_current;
    QString m_currency;
    // Also the initially selected item: the control is created with "30" as its selected id.
    int m_minutes = 30;
    bool m_busy = false;
    AmountField* m_field;
    SText* m_error;
    SButton* m_create;
};

// --- Buyer profile ------------------------------------------------------------------------

class ProfileBody : public QWidget {
public:
    // Shows the loading indicator at once and starts the request on the next turn of the event
    // loop, when the body can be placed in its dialog. The offer is kept because its id is the key
    // for the request and its buyer data fills gaps in the card.
    explicit ProfileBody(StudioOffer offer)
        : m_offer(std::move(offer)) {
        setObjectName(QStringLiteral("buyerProfile"));
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(12);
        m_column->addWidget(new ui::Loading);
        QTimer::singleShot(0, this, [this] { load(); });
    }

    QCoro::Task<> load() {
        QPointer<ProfileBody> self(this);
        const StudioApi api = StudioScope::read(this).api();
        std::optional<BuyerCard> card;
        std::exception_ptr failure;
        try {
            card = co_await api.buyerCard(m_offer.id);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        // Clears the whole column, loading indicator included, before either the error or the card
        // is shown.
        clearLayout(m_column);
        if (failure) {
            m_column->addWidget(new ui::EmptyNote(ui::icon::error_outline,
                                                  tr("No se pudo abrir el perfil"),
                                                  ui::KitScope::of(this).describe(failure)));
            co_return;
        }
        showCard(*card);
    }

    // Lays out a loaded card in the column that load() has just cleared. It only appends, so
    // calling it twice without clearing would show two cards.
    void showCard(const BuyerCard& card) {
        auto* head = new QHBoxLayout;
        head->setSpacing(12);
        // The picture falls back in steps: the card's own address, then the one that came with the
        // offer, then an empty string.
        head->addWidget(new ui::SAvatar(
            card.person.name,
            card.person.avatarUrl.value_or(m_offer.buyer.avatarUrl.value_or(QString())), 64));
        auto* who = new QVBoxLayout;
        auto* nameRow = new QHBoxLayout;
        nameRow->addWidget(
            new SText({.text = card.person.name, .size = 17, .weight = 800, .title = true}));
        if (m_offer.buyerIsNew)
            nameRow->addWidget(new ui::NewChip);
        nameRow->addStretch(1);
        who->addLayout(nameRow);
        if (!card.person.handle().isEmpty())
            who->addWidget(muted(card.person.handle()));
        // An explicit Spanish locale keeps the month name in Spanish whatever the system language
        // is. The quoted parts of the format are literal, so 5 March 2024 reads "5 de marzo de
        // 2024".
        const QLocale es(QLocale::Spanish);
        who->addWidget(muted(
            card.firstSeen
                ? tr("Oferta en Zolvo desde ") +
                      es.toString(card.firstSeen->date(), QStringLiteral("d 'de' MMMM 'de' yyyy"))
                : tr("Sin historial de ofertas en Zolvo"),
            12.5));
        head->addLayout(who, 1);
        m_column->addLayout(head);
        m_column->addWidget(new ui::SectionTitle(tr("Con tu tienda"), {}, 14));
        auto* figures = new QHBoxLayout;
        figures->setSpacing(8);
        const auto figure = [&](qint64 value, const QString& label) {
            figures->addWidget(offerui::figureCard(QString::number(value), label), 1);
        };
        figure(card.ordersWithYou, tr("Pedidos"));
        figure(card.offersWithYou, tr("Ofertas que te hizo"));
        // The share is added only when the buyer has made offers, which avoids dividing by zero.
        // With 3 accepted out of 4, the ratio given to ui::percent is 0.75.
        figure(card.acceptedWithYou,
               card.offersWithYou > 0
                   ? tr("Aceptadas (") +
                         ui::percent(double(card.acceptedWithYou) / double(card.offersWithYou), 0) +
                         QStringLiteral(")")
                   : tr("Ofertas aceptadas"));
        figure(card.livesWatched, tr("Vivos tuyos que vio"));
        m_column->addLayout(figures);
        m_column->addWidget(hintBox(muted(tr("Sólo ves lo público y lo que pasó con tu tienda. "
                                             "Los datos de contacto aparecen recién en un pedido."),
                                          12)));
    }

private:
    StudioOffer m_offer;
    QVBoxLayout* m_column;
};

// --- Statistics ---------------------------------------------------------------------------

class StatsBody : public QWidget {
public:
    // Two independent parts: the figures for a period, requested again on each change, and the
    // figures of the current live, computed once from the board passed in. The second is left out
    // when there is no board or it has no offers.
    StatsBody(std::optional<OffersBoard> board, QString sessionTitle)
        : m_board(std::move(board))
        , m_title(std::move(sessionTitle)) {
        setObjectName(QStringLiteral("offerStats"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        column->addWidget(new ui::FieldLabel(tr("Período")));
        QList<ui::SSegmented::Item> periods;
        for (const int days : {7, 30, 90})
            periods.append(
                {QString::number(days), tr("Últimos ") + QString::number(days) + tr(" días")});
        column->addWidget(
            new ui::SSegmented(periods, QStringLiteral("30"), [this](const QString& v) {
                // m_days must be updated before load(), which reads it when it starts.
                m_days = v.toInt();
                load();
            }));
        m_figures = new QVBoxLayout;
        m_figures->setSpacing(12);
        column->addLayout(m_figures);
        if (m_board && !m_board->offers.isEmpty())
            addBoard(column);
        QTimer::singleShot(0, this, [this] { load(); });
    }

    // Loads the figures for the selected period. It can be started again while an earlier request
    // is pending, and only the latest one may draw.
    QCoro::Task<> load() {
        QPointer<StatsBody> self(this);
        // A local copy, so the text shown later names the period that was requested even if m_days
        // has changed since.
        const int days = m_days;
        // Each load takes a new number. If the seller picks 7 days (number 2) and then 90 (number
        // 3), the reply for 7 finds m_serial at 3 and is dropped, whichever reply comes first.
        const int serial = ++m_serial;
        clearLayout(m_figures);
        m_figures->addWidget(new ui::Loading);
        const StudioApi api = StudioScope::read(this).api();
        std::optional<QJsonObject> insights;
        std::exception_ptr failure;
        try {
            insights = co_await api.offerInsights(days);
        } catch (...) {
            failure = std::current_exception();
        }
        // self is tested first because m_serial belongs to the object. A superseded request leaves
        // without clearing the layout, which by now belongs to the newer one.
        if (!self || serial != m_serial)
            co_return;
        clearLayout(m_figures);
        if (failure) {
            auto* retry = new SButton({.label = tr("Reintentar"), .kind = SButton::Kind::outline},
                                      [this] { load(); });
            m_figures->addWidget(new ui::EmptyNote(
                ui::icon::error_outline, tr("No se pudieron traer las estadísticas"),
                ui::KitScope::of(this).describe(failure), retry));
            co_return;
        }
        showInsights(*insights, days);
    }

    // Draws the reply for one period. The counts are read as doubles, which makes the ratios below
    // plain divisions, and are converted to integers for display.
    void showInsights(const QJsonObject& i, int days) {
        const auto n = [&](const char* key) {
            return offers::insightNumber(i, QString::fromLatin1(key));
        };
        const double received = n("offers_received");
        // Besides showing a friendlier note, this return guarantees that received is above zero
        // for the divisions that follow.
        if (received <= 0) {
            m_figures->addWidget(new ui::EmptyNote(
                ui::icon::insights,
                tr("Sin ofertas en estos ") + QString::number(days) + tr(" días"),
                tr("Cuando te oferten en un vivo o en tus publicaciones, acá vas a ver cuántas "
                   "cerrás y cuánto descuento piden.")));
            return;
        }
        const double accepted = n("offers_accepted");
        auto* figures = new QHBoxLayout;
        figures->setSpacing(8);
        figures->addWidget(
            offerui::figureCard(QString::number(qint64(received)), tr("Ofertas recibidas"), {}, 22),
            1);
        figures->addWidget(offerui::figureCard(ui::percent(accepted / received), tr("Se cerraron"),
                                               QString::number(qint64(accepted)) + tr(" aceptadas"),
                                               22),
                           1);
        const QLocale es(QLocale::Spanish);
        // A missing median shows a dash, so it can't be mistaken for a 0% discount. Otherwise one
        // decimal is written the Spanish way and a final zero decimal is cut: 15.0 becomes "15,0"
        // and then "15%", while 12.5 stays "12,5%".
        const QString median = i.contains(QStringLiteral("median_discount_asked"))
                                   ? es.toString(n("median_discount_asked"), 'f', 1)
                                             .remove(QRegularExpression(QStringLiteral("[,.]0$"))) +
                                         QStringLiteral("%")
                                   : QStringLiteral("—");
        figures->addWidget(
            offerui::figureCard(median, tr("Descuento que piden"), tr("la mitad pide menos"), 22),
            1);
        m_figures->addLayout(figures);

        m_figures->addWidget(new ui::SectionTitle(tr("Cómo terminaron"), {}, 14));
        const double countered = n("offers_countered"), rejected = n("offers_rejected"),
                     expired = n("offers_expired");
        // What is left after the four known outcomes. With 20 received, 8 accepted, 4 countered, 3
        // rejected and 2 expired, the rest is 3. The clamp keeps it from going negative if the
        // outcomes add up to more than the total.
        const double rest =
            std::clamp(received - accepted - countered - rejected - expired, 0.0, received);
        struct Part {
            QString label;
            double count;
            ui::Ink color;
        };
        // The bar and the legend both walk this list, so its order and colors keep them matched.
        const QList<Part> parts{{tr("Aceptadas"), accepted, &Tokens::success},
                                {tr("Contraofertadas"), countered, &Tokens::accent},
                                {tr("Rechazadas"), rejected, &Tokens::danger},
                                {tr("Vencidas"), expired, &Tokens::warning},
                                {tr("Esperando o canceladas"), rest, &Tokens::faintText}};
        auto* bar = new QHBoxLayout;
        bar->setSpacing(2);
        for (const Part& p : parts) {
            if (p.count <= 0)
                continue;
            ui::CardOptions o;
            o.padding = 0;
            o.color = p.color;
            o.border = p.color;
            o.radius = 4;
            auto* segment = new ui::Card(nullptr, o);
            segment->setFixedHeight(14);
            // The width is a layout stretch in thousandths of the total: 8 of 20 gives 400 + 1.
            // The extra 1 matters for tiny parts, since 1 of 5000 rounds to 0 and a segment with
            // stretch 0 would get no proportional share.
            bar->addWidget(segment, int(std::lround(p.count * 1000 / received)) + 1);
        }
        m_figures->addLayout(bar);
        for (const Part& p : parts) {
            // Only the leftover part is hidden when it is zero; the four real outcomes are listed
            // even with a count of 0. The part is recognized by its label, so this text must match
            // the one in the list above.
            if (p.label == tr("Esperando o canceladas") && p.count <= 0)
                continue;
            m_figures->addWidget(new ui::DotLabel(
                p.color, p.label + QStringLiteral(" ") + QString::number(qint64(p.count)) +
                             QStringLiteral(" · ") +
                             QString::number(std::lround(p.count * 100 / received)) +
                             QStringLiteral("%")));
        }
        const double above = n("rejected_above_own_floor");
        // The count of offers above the floor says something only if the seller has set a floor. A
        // missing flag counts as false and leads to the hint that suggests setting one.
        if (i.value(QStringLiteral("has_any_floor")).toBool(false)) {
            if (above < 1)
                m_figures->addWidget(new SText(
                    {.text = tr("No dejaste pasar ninguna oferta que superara tu precio mínimo."),
                     .size = 13,
                     .color = &Tokens::success,
                     .wrap = true}));
            else
                m_figures->addWidget(
                    new SText({.text = tr("Rechazaste o dejaste vencer ") +
                                       QString::number(qint64(above)) + QStringLiteral(" ") +
                                       (qint64(above) == 1 ? tr("oferta que superaba")
                                                           : tr("ofertas que superaban")) +
                                       tr(" tu propio precio mínimo. Eran ventas que te servían."),
                               .size = 13,
                               .color = &Tokens::warning,
                               .wrap = true}));
        } else {
            m_figures->addWidget(hintBox(muted(
                tr("Si ponés un precio mínimo en tus productos, acá te avisamos cuántas ofertas "
                   "por encima de ese mínimo dejaste pasar."),
                12.5)));
        }
    }

    // Requires a board with at least one offer: it takes the first offer's currency and divides by
    // the number of offers. The constructor checks this before calling.
    void addBoard(QVBoxLayout* column) {
        const QList<StudioOffer>& all = m_board->offers;
        const QString currency = all.first().offer.currency();
        column->addWidget(new ui::SectionTitle(
            m_title.trimmed().isEmpty() ? tr("Este vivo") : tr("Este vivo · ") + m_title.trimmed(),
            {}, 14));
        qint64 discounts = 0;
        QList<Money> listed;
        // The list value counts units, so an offer for 3 units adds three times its list price.
        // The discount counts once per offer, whatever the quantity.
        for (const StudioOffer& o : all) {
            discounts += o.discountPercent;
            listed.append(offers::times(o.listed, o.quantity));
        }
        // The mean of whole percentages, halves up.
        const qint64 count = all.size();
        // Integer arithmetic that adds half a unit before dividing. Discounts of 10 and 15 give (2
        // * 25 + 2) / (2 * 2) = 52 / 4 = 13, that is, 12.5 rounded up.
        const qint64 mean = (2 * discounts + count) / (2 * count);
        auto* figures = new QHBoxLayout;
        figures->setSpacing(8);
        const auto figure = [&](const QString& value, const QString& label) {
            figures->addWidget(offerui::figureCard(value, label, {}, 18), 1);
        };
        figure(QString::number(count), tr("ofertas en este vivo"));
        // Sums the offers of the accepted tab, while the list price figure below covers all the
        // offers of the board, so the two are not totals of the same set.
        figure(offers::tabSum(all, OfferTab::accepted, currency).format(),
               tr("cerrado en ofertas aceptadas"));
        figure(QString::number(mean) + QStringLiteral("%"), tr("descuento promedio pedido"));
        figure(offers::sum(listed, currency).format(), tr("a precio de lista"));
        column->addLayout(figures);
    }

private:
    std::optional<OffersBoard> m_board;
    QString m_title;
    int m_days = 30;
    // Number of the latest load; replies that carry an older one are ignored.
    int m_serial = 0;
    QVBoxLayout* m_figures;
};

} // namespace

// Returns true only if the counter-offer was sent. A dialog that ends without a result gives an
// invalid QVariant, which counts as false. The offer is taken by value, so the coroutine keeps its
// own copy while the dialog is open.
QCoro::Task<bool> showCounterDialog(QWidget* context, StudioOffer offer) {
    QCoro::Task<QVariant> dialog = ui::showStudioDialog(
        context, [offer](ui::StudioDialog* d) -> QWidget* { return new CounterBody(d, offer); },
        tr("Contraoferta"), 420);
    const QVariant r = co_await std::move(dialog);
    co_return r.isValid() && r.toBool();
}

// The result is dropped, so the caller can't tell saved from cancelled; it only learns that the
// dialog has ended.
QCoro::Task<> showOfferRules(QWidget* context) {
    QCoro::Task<QVariant> dialog = ui::showStudioDialog(
        context, [](ui::StudioDialog* d) -> QWidget* { return new RulesBody(d); },
        tr("Reglas de ofertas"), 560);
    co_await std::move(dialog);
}

// Returns true once the price offer has been created, and false if the dialog ends in any other
// way. The parameters are values because a coroutine's references could dangle while it waits for
// the dialog.
QCoro::Task<bool> showCreateOfferDialog(QWidget* context, QString listingId,
                                        std::optional<Money> currentPrice, QString title) {
    QCoro::Task<QVariant> dialog = ui::showStudioDialog(
        context,
        [listingId, currentPrice](ui::StudioDialog* d) -> QWidget* {
            return new PriceOfferBody(d, listingId, currentPrice);
        },
        tr("Crear oferta"), 460, title);
    const QVariant r = co_await std::move(dialog);
    co_return r.isValid() && r.toBool();
}

// Adapts a PriceOfferDraft to the dialog above, for callers that don't need to know whether an
// offer was created.
QCoro::Task<> openPriceOffer(QWidget* context, PriceOfferDraft draft) {
    QCoro::Task<bool> dialog =
        showCreateOfferDialog(context, draft.listingId, draft.price, draft.title);
    co_await std::move(dialog);
}

// The callback ignores its dialog argument: the profile is read-only and has no action that would
// finish the dialog.
QCoro::Task<> showBuyerProfile(QWidget* context, StudioOffer offer) {
    QCoro::Task<QVariant> dialog = ui::showStudioDialog(
        context, [offer](ui::StudioDialog*) -> QWidget* { return new ProfileBody(offer); },
        tr("Perfil del comprador"), 500);
    co_await std::move(dialog);
}

// The board is a copy taken when the dialog opens, so the figures of the current live stay as they
// were then, while those of the period are requested from the server.
QCoro::Task<> showOfferStats(QWidget* context, std::optional<OffersBoard> board,
                             QString sessionTitle) {
    QCoro::Task<QVariant> dialog = ui::showStudioDialog(
        context,
        [board, sessionTitle](ui::StudioDialog*) -> QWidget* {
            return new StatsBody(board, sessionTitle);
        },
        tr("Estadísticas de ofertas"), 640,
        tr("Qué pasa con lo que te ofertan: cuánto cerrás, cuánto piden de descuento y qué "
           "dejaste pasar."));
    co_await std::move(dialog);
}

} // namespace zo
