#include "live_offers_tab.h"

#include "offer_dialogs.h"
#include "offer_widgets.h"
#include "offers_page.h"

#include "offers/offer_logic.h"
#include "offers/offers_feed.h"
#include "shell/studio_hub.h"
#include "shell/studio_scope.h"
#include "ui/kit/kit.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace zo {

using offerui::clearLayout;
using ui::SButton;
using ui::SText;
using ui::Tokens;

namespace {

constexpr int kAnswered = 8;

// What the tab shows of an offer, to tell whether anything changed.
QString keyOf(const StudioOffer& o) {
    return o.id + QLatin1Char('|') + o.status + QLatin1Char('|') +
           (o.counter ? o.counter->amount().toString() : QString()) + QLatin1Char('|') +
           (o.expiresAt ? o.expiresAt->toString(Qt::ISODate) : QString()) + QLatin1Char('|') +
           QString::number(o.watching) + QString::number(o.automated) + o.buyer.name + o.title;
}

} // namespace

LiveOffersTab::LiveOffersTab(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("liveOffersTab"));
    StudioHub& hub = StudioScope::of(this, [this] { scheduleSync(); });
    m_hub = &hub;
    m_feed = new OffersFeed(hub, this);
    connect(m_feed, &OffersFeed::changed, this, &LiveOffersTab::scheduleSync);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 0, 4, 0);
    m_column->setSpacing(8);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    syncNow();
}

LiveOffersTab::~LiveOffersTab() {
    m_feed->dispose();
}

void LiveOffersTab::scheduleSync() {
    if (m_syncPending)
        return;
    m_syncPending = true;
    QTimer::singleShot(0, this, [this] { syncNow(); });
}

void LiveOffersTab::syncNow() {
    m_syncPending = false;
    QStringList parts;
    parts << QString::number(m_feed->loaded()) << QString::number(m_feed->sessionId().has_value())
          << QString::number(m_feed->board().has_value()) << m_feed->error().value_or(QString())
          << QString::number(m_feed->onAir());
    if (m_feed->board()) {
        parts << QString::number(m_feed->board()->rulesActive);
        for (const StudioOffer& o : m_feed->board()->offers)
            parts << keyOf(o);
    }
    QStringList busy(m_inFlight.begin(), m_inFlight.end());
    busy.sort();
    parts << busy;
    const QString key = parts.join(QLatin1Char('\n'));
    if (m_hasShown && key == m_shownKey)
        return;
    m_hasShown = true;
    m_shownKey = key;
    build();
}

void LiveOffersTab::openInSection(const QString& offerId) {
    m_hub->go(StudioSection::offers, OfferFocus{offerId});
}

void LiveOffersTab::build() {
    ++m_builds;
    clearLayout(m_column);
    if (!m_feed->loaded()) {
        m_column->addWidget(new ui::Loading);
        return;
    }
    if (!m_feed->sessionId()) {
        m_column->addWidget(new ui::EmptyNote(
            ui::icon::local_offer, tr("Las ofertas llegan en vivo"),
            tr("Cuando salgas en vivo, quien mira puede proponer su precio y lo respondés desde "
               "acá.")));
        return;
    }
    if (!m_feed->board() && m_feed->error()) {
        auto* retry = new SButton({.label = tr("Reintentar"), .kind = SButton::Kind::outline},
                                  [this] { m_feed->refresh(); });
        m_column->addWidget(new ui::EmptyNote(ui::icon::error_outline,
                                              tr("No se pudieron traer las ofertas"),
                                              *m_feed->error(), retry));
        return;
    }
    static const OffersBoard kEmpty;
    const OffersBoard& board = m_feed->board() ? *m_feed->board() : kEmpty;
    const bool onAir = m_feed->onAir();
    const QList<StudioOffer> cards = offers::pendingCards(board.offers);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(
        new SText({.text = tr("Pendientes (") + QString::number(cards.size()) + QStringLiteral(")"),
                   .size = 14.5,
                   .weight = 800}));
    auto* chip = new ui::SPill(
        {.text = board.rulesActive ? tr("Reglas activas") : tr("Reglas apagadas"),
         .color = board.rulesActive ? ui::Ink(&Tokens::success) : ui::Ink(&Tokens::mutedText)});
    chip->setToolTip(board.rulesActive ? tr("Algunas ofertas se responden solas según tus reglas")
                                       : tr("Respondés todas vos"));
    header->addWidget(chip);
    header->addStretch(1);
    header->addWidget(new ui::SLink(
        tr("Ver todas"), [this] { m_hub->go(StudioSection::offers); }, 13));
    m_column->addLayout(header);
    if (!onAir)
        m_column->addWidget(new SText({.text = tr("Tu vivo no está al aire: podés aceptar o "
                                                  "rechazar, pero no contraofertar."),
                                       .size = 12.5,
                                       .color = &Tokens::warning,
                                       .wrap = true}));
    if (board.offers.isEmpty()) {
        m_column->addWidget(new ui::EmptyNote(
            ui::icon::local_offer, tr("Todavía no hay ofertas"),
            onAir ? tr("Cuando alguien proponga su precio por un producto del vivo, aparece acá "
                       "al instante.")
                  : tr("Tu último vivo no tuvo ofertas.")));
        m_column->addStretch(1);
        return;
    }
    if (cards.isEmpty())
        m_column->addWidget(new SText({.text = tr("Estás al día: ninguna espera tu respuesta."),
                                       .size = 13,
                                       .color = &Tokens::mutedText}));
    for (const StudioOffer& o : cards)
        m_column->addWidget(pendingCard(o, onAir));
    const QList<StudioOffer> waiting = offers::waitingOnBuyer(board.offers);
    if (!waiting.isEmpty()) {
        m_column->addWidget(new ui::SectionTitle(
            tr("Esperando al comprador (") + QString::number(waiting.size()) + QStringLiteral(")"),
            {}, 13.5));
        for (const StudioOffer& o : waiting)
            m_column->addWidget(closedRow(o));
    }
    const QList<StudioOffer> answered = offers::answeredRows(board.offers, kAnswered);
    if (!answered.isEmpty()) {
        m_column->addWidget(new ui::SectionTitle(tr("Respondidas"), {}, 13.5));
        for (const StudioOffer& o : answered)
            m_column->addWidget(closedRow(o));
    }
    m_column->addStretch(1);
}

QWidget* LiveOffersTab::pendingCard(const StudioOffer& o, bool onAir) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(new ui::SAvatar(o.buyer.name, o.buyer.avatarUrl.value_or(QString()), 38));
    auto* who = new QVBoxLayout;
    who->setSpacing(1);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new SText({.text = o.buyer.name, .size = 13.5, .weight = 700}));
    if (o.buyerIsNew)
        nameRow->addWidget(new ui::NewChip);
    nameRow->addStretch(1);
    who->addLayout(nameRow);
    QString product = o.title;
    if (!o.attributesText.isEmpty())
        product += QStringLiteral(" · ") + o.attributesText;
    who->addWidget(new SText({.text = product, .size = 12, .color = &Tokens::mutedText}));
    top->addLayout(who, 1);
    auto* when = new QVBoxLayout;
    when->addWidget(new SText({.text = ui::ago(o.createdAt),
                               .size = 11.5,
                               .color = &Tokens::faintText,
                               .align = Qt::AlignRight}));
    if (o.watching)
        when->addWidget(new ui::PresenceDot(true, 11));
    top->addLayout(when);
    column->addLayout(top);

    auto* price = new QHBoxLayout;
    price->setSpacing(8);
    price->addWidget(
        new SText({.text = o.offer.format(), .size = 17, .weight = 800, .title = true}));
    price->addWidget(
        new SText({.text = o.listed.format(), .size = 12.5, .color = &Tokens::faintText}));
    price->addWidget(new ui::SPill(
        {.text = QStringLiteral("-") + QString::number(o.discountPercent) + QStringLiteral("%"),
         .color = &Tokens::danger}));
    if (o.quantity > 1)
        price->addWidget(new SText({.text = QStringLiteral("× ") + QString::number(o.quantity),
                                    .size = 12.5,
                                    .weight = 700}));
    price->addStretch(1);
    if (m_inFlight.contains(o.id)) {
        price->addWidget(new ui::Spinner(20));
    } else {
        const QString id = o.id;
        price->addWidget(new ui::SquareButton(
            ui::icon::check, tr("Aceptar ") + o.offer.format(),
            [this, id] { QTimer::singleShot(0, this, [this, id] { answer(id, true); }); },
            SButton::Kind::success, 34));
        price->addWidget(new ui::SquareButton(
            ui::icon::close, tr("Rechazar"),
            [this, id] { QTimer::singleShot(0, this, [this, id] { answer(id, false); }); },
            SButton::Kind::danger, 34));
        const bool canCounter = onAir && !offers::suggestedCounters(o).isEmpty();
        auto* counter = new ui::MiniButton(tr("Contraofertar"), [this, id] {
            QTimer::singleShot(0, this, [this, id] { this->counter(id); });
        });
        counter->setEnabled(canCounter);
        if (!canCounter)
            counter->setToolTip(!onAir ? tr("Para contraofertar, tu vivo tiene que estar al aire.")
                                       : tr("La oferta está muy cerca del precio de lista"));
        price->addWidget(counter);
    }
    column->addLayout(price);
    const QString note = o.note.value_or(QString()).trimmed();
    if (!note.isEmpty())
        column->addWidget(new SText({.text = QStringLiteral("“") + note + QStringLiteral("”"),
                                     .size = 12.5,
                                     .color = &Tokens::mutedText,
                                     .wrap = true}));
    ui::CardOptions options;
    options.padding = 12;
    options.onTap = [this, id = o.id] { openInSection(id); };
    options.name = o.buyer.name;
    return new ui::Card(content, options);
}

QWidget* LiveOffersTab::closedRow(const StudioOffer& o) {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new ui::SAvatar(o.buyer.name, o.buyer.avatarUrl.value_or(QString()), 28));
    row->addWidget(
        new SText({.text = o.buyer.name + QStringLiteral(" · ") + o.title, .size = 12.5}), 1);
    const bool agreedShown = o.counter && (o.status == QLatin1String("countered") ||
                                           o.status == QLatin1String("accepted") ||
                                           o.status == QLatin1String("converted"));
    row->addWidget(new SText(
        {.text = (agreedShown ? *o.counter : o.offer).format(), .size = 13, .weight = 700}));
    if (o.status == QLatin1String("countered") && o.expiresAt)
        row->addWidget(new offerui::CounterCountdown(*o.expiresAt, 12));
    const offers::Outcome out = offers::outcomeOf(o);
    auto* icon = new ui::IconBadge(offerui::outcomeIconOf(o), offerui::toneInk(out.tone), 26);
    icon->setToolTip(offerui::outcomeTooltip(o));
    row->addWidget(icon);
    ui::CardOptions options;
    options.padding = 8;
    options.onTap = [this, id = o.id] { openInSection(id); };
    options.name = o.buyer.name;
    return new ui::Card(content, options);
}

QCoro::Task<> LiveOffersTab::answer(QString offerId, bool accept) {
    if (!m_feed->board() || m_inFlight.contains(offerId))
        co_return;
    std::optional<StudioOffer> offer;
    for (const StudioOffer& o : m_feed->board()->offers)
        if (o.id == offerId)
            offer = o;
    if (!offer)
        co_return;
    QPointer<LiveOffersTab> self(this);
    if (!accept) {
        QCoro::Task<bool> asking = ui::confirm(this, tr("Rechazar oferta"),
                                               tr("¿Rechazás la oferta de ") + offer->buyer.name +
                                                   tr(" de ") + offer->offer.format() +
                                                   tr(" por ") + offer->title + QStringLiteral("?"),
                                               tr("Rechazar oferta"), true);
        const bool sure = co_await std::move(asking);
        if (!self || !sure || m_inFlight.contains(offerId))
            co_return;
    }
    m_inFlight.insert(offerId);
    syncNow();
    const StudioApi api = m_hub->api();
    const ui::Operation call = [api, offerId, accept]() -> QCoro::Task<> {
        co_await api.answerOffer(offerId, accept);
    };
    const QString done =
        accept ? tr("Oferta aceptada: ") + offer->offer.format() + tr(" para ") + offer->buyer.name
               : tr("Oferta rechazada");
    QCoro::Task<bool> running = offerui::answerAttempt(this, call, done);
    co_await std::move(running);
    if (!self)
        co_return;
    m_inFlight.remove(offerId);
    m_feed->refresh();
    scheduleSync();
}

QCoro::Task<> LiveOffersTab::counter(QString offerId) {
    if (!m_feed->board())
        co_return;
    std::optional<StudioOffer> offer;
    for (const StudioOffer& o : m_feed->board()->offers)
        if (o.id == offerId)
            offer = o;
    if (!offer)
        co_return;
    QPointer<LiveOffersTab> self(this);
    QCoro::Task<bool> dialog = showCounterDialog(this, *offer);
    const bool sent = co_await std::move(dialog);
    if (self && sent)
        m_feed->refresh();
}

} // namespace zo
