/*
 * Builds the two columns beside the chat: moderation tools with quick replies, and a live preview
 * with the screen product and recent activity. Constructors lay out the fixed parts, and sync()
 * then fills in what comes from the feed and the studio. Changing sections remember what they last
 * showed and rebuild only when that differs, so repeated syncs do not disturb widgets in use. The
 * preview works by a flag instead, raised by studio and catalogue signals and consumed by the next
 * sync. Actions that wait for a dialog or the backend run as coroutines holding guarded pointers.
 */
#include "chat_columns.h"

#include "chat_rows.h"
#include "chat_texts.h"
#include "moderation_dialogs.h"

#include "chat/chat_feed.h"
#include "chat_actions.h"
#include "pages/live/live_desk.h"
#include "pages/live/stage_plan.h"
#include "pages/live/stage_view.h"
#include "shell/studio_hub.h"
#include "studio/screen_product.h"
#include "studio/studio_controller.h"
#include "ui/kit/kit.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace zo {

namespace {

void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item->layout();
        delete item;
    }
}

// The label is created without a parent; the layout it is added to gives it one. The colour is a
// theme token, not a fixed value.
ui::SText* text(const QString& s, qreal size, int weight = 400, ui::Ink color = &ui::Tokens::text,
                bool wrap = false) {
    return new ui::SText({.text = s, .size = size, .weight = weight, .color = color, .wrap = wrap});
}

// A quick reply as a tile: a click writes it, a right click edits or deletes it.
class ReplyTile : public ui::Card {
public:
    // The card gets no content widget, so the row is added to its body here. The tap closure holds
    // its own copy of the text.
    ReplyTile(const QuickReply& reply, ChatFeed& feed, std::function<void(const QString&)> prefill)
        : Card(nullptr, {.padding = 10,
                         .color = &ui::Tokens::inset,
                         .onTap = [prefill, body = reply.body] { prefill(body); },
                         .name = reply.body})
        , m_reply(reply)
        , m_feed(&feed) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(text(reply.body, 13.5), 1);
        auto* chevron = new ui::IconBadge(ui::icon::chevron_right, &ui::Tokens::faintText, 18);
        row->addWidget(chevron);
        body()->addLayout(row);
        setToolTip(tr("Escribirla en el chat · clic derecho para editar"));
    }

protected:
    void contextMenuEvent(QContextMenuEvent* e) override {
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // popup() returns at once, so the actions run later and work on copies and guarded
        // pointers. The context is the window and not this tile, because editing or deleting a
        // reply changes the list and the tiles are then rebuilt.
        QPointer<ChatFeed> feed(m_feed);
        QPointer<QWidget> context(window());
        const QuickReply reply = m_reply;
        menu->addAction(tr("Editar respuesta"), menu, [feed, context, reply] {
            if (feed && context)
                editQuickReply(context, *feed, reply);
        });
        menu->addAction(tr("Borrar respuesta"), menu, [feed, context, reply] {
            if (feed && context)
                deleteQuickReply(context, *feed, reply);
        });
        menu->popup(e->globalPos());
    }

private:
    QuickReply m_reply;
    ChatFeed* m_feed;
};

} // namespace

// ---- Tools ----

ChatToolsColumn::ChatToolsColumn(ChatFeed& feed, std::function<void(const QString&)> prefill,
                                 QWidget* parent)
    : QWidget(parent)
    , m_feed(&feed)
    , m_prefill(std::move(prefill)) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(12);
    col->addWidget(new ui::SText(
        {.text = tr("Moderación y herramientas"), .size = 17, .weight = 800, .title = true}));

    auto* mode = new ui::Card(nullptr, {.padding = 12});
    auto* modeRow = new QHBoxLayout;
    auto* modeText = new QVBoxLayout;
    modeText->setSpacing(2);
    modeText->addWidget(text(tr("Modo moderación"), 14.5, 700));
    modeText->addWidget(
        text(tr("Filtra spam y palabras bloqueadas"), 12.5, 400, &ui::Tokens::mutedText, true));
    modeRow->addLayout(modeText, 1);
    // The initial `true` is a placeholder: sync() at the end of the constructor sets the real
    // state, and disables the switch while no summary is loaded.
    m_switch = new ui::SSwitch(
        true, [this](bool on) { setModeration(this, *m_feed, on); }, tr("Modo moderación"));
    modeRow->addWidget(m_switch, 0, Qt::AlignVCenter);
    mode->body()->addLayout(modeRow);
    col->addWidget(mode);

    m_toolList = new QVBoxLayout;
    m_toolList->setSpacing(6);
    // The order of these six calls is a contract: sync() writes its values by position, and the
    // automatic filters must stay sixth and last, because addTool() and sync() both find that row
    // by its place.
    addTool(ui::icon::push_pin, tr("Mensajes fijados"),
            [this] { openPinnedMessages(this, *m_feed); });
    addTool(ui::icon::bolt, tr("Respuestas rápidas"), [this] { openQuickReplies(this, *m_feed); });
    addTool(ui::icon::block, tr("Palabras bloqueadas"),
            [this] { openBlockedWords(this, *m_feed); });
    addTool(ui::icon::volume_off, tr("Usuarios silenciados"),
            [this] { openRestrictions(this, *m_feed, QStringLiteral("muted")); });
    addTool(ui::icon::person, tr("Usuarios bloqueados"),
            [this] { openRestrictions(this, *m_feed, QStringLiteral("blocked")); });
    addTool(ui::icon::shield, tr("Filtros automáticos"),
            [this] { openAutoFilters(this, *m_feed); });
    col->addLayout(m_toolList);

    col->addSpacing(4);
    col->addWidget(
        new ui::SectionTitle(tr("Respuestas rápidas"),
                             {new ui::MiniButton(
                                 tr("Agregar"), [this] { editQuickReply(this, *m_feed); },
                                 ui::SButton::Kind::outline, ui::icon::add)},
                             15));
    m_replies = new QVBoxLayout;
    m_replies->setSpacing(6);
    col->addLayout(m_replies);
    col->addStretch(1);
    // Comes last because it uses the switch, the tool rows and the reply list built above.
    sync();
}

// Adds a tappable row and records its labels for sync(). Each row has two labels in the same
// place, the value and a red alarm that starts hidden; sync() swaps them on the filters row
// instead of recolouring one.
void ChatToolsColumn::addTool(char16_t icon, const QString& label, std::function<void()> open) {
    auto* card = new ui::Card(nullptr, {.padding = 10, .onTap = std::move(open), .name = label});
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new ui::IconBadge(icon, &ui::Tokens::accent, 34));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(text(label, 14, 600));
    // The filters row reads green while they work, red (below) when they are off.
    const bool filters = m_toolRows.size() == 5;
    auto* value = text(QStringLiteral("…"), 12.5, filters ? 600 : 400,
                       filters ? ui::Ink(&ui::Tokens::success) : ui::Ink(&ui::Tokens::mutedText));
    auto* alarm = text(tr("Desactivados"), 12.5, 600, &ui::Tokens::dangerText);
    alarm->hide();
    texts->addWidget(value);
    texts->addWidget(alarm);
    row->addLayout(texts, 1);
    row->addWidget(new ui::IconBadge(ui::icon::chevron_right, &ui::Tokens::faintText, 20));
    card->body()->addLayout(row);
    m_toolList->addWidget(card);
    m_toolRows.append({label, value, alarm});
}

// Answers the text the row displays: the alarm's while that label is visible, otherwise the
// value's. An unknown label gives an empty string.
QString ChatToolsColumn::toolValue(const QString& label) const {
    for (const Tool& t : m_toolRows) {
        if (t.label == label)
            return t.alarm->isVisible() ? t.alarm->text() : t.value->text();
    }
    return {};
}

// Copies the feed's state into the rows. Without a summary the counts read "…" and the switch is
// disabled, so the seller cannot flip a mode that is not known yet.
void ChatToolsColumn::sync() {
    const std::optional<ModerationSummary>& summary = m_feed->summary();
    m_switch->setEnabled(summary.has_value());
    m_switch->setChecked(summary.value_or(ModerationSummary{}).moderationMode);
    // Takes a pointer to a summary field, so one helper serves the four counts; `one` and `many`
    // are the singular and plural nouns.
    const auto counted = [&](qint64 ModerationSummary::*field, const QString& one,
                             const QString& many) {
        return summary ? chattext::count((*summary).*field, one, many) : QStringLiteral("…");
    };
    const bool filtersOn = summary.value_or(ModerationSummary{}).moderationMode;
    // One value per tool row, in the order of the addTool() calls. A new row needs its value at
    // the same position here, or the loop below reads past the list.
    const QStringList values{
        m_feed->pinned() ? tr("1 activo") : tr("Ninguno"),
        counted(&ModerationSummary::quickReplies, tr("respuesta"), tr("respuestas")),
        counted(&ModerationSummary::blockedWords, tr("palabra"), tr("palabras")),
        counted(&ModerationSummary::muted, tr("usuario"), tr("usuarios")),
        counted(&ModerationSummary::blocked, tr("usuario"), tr("usuarios")),
        summary ? tr("Activados") : QStringLiteral("…")};
    for (int i = 0; i < m_toolRows.size(); ++i)
        m_toolRows[i].value->setText(values.at(i));
    // The filters follow the moderation mode: green when on, red when off.
    Tool& filters = m_toolRows.last();
    // Off needs a loaded summary. While it is missing, filtersOn is only a default, and the row
    // shows "…" instead of a false alarm. With a summary whose mode is off, the "Activados" text
    // is still set but stays hidden behind the alarm.
    const bool off = summary && !filtersOn;
    filters.alarm->setVisible(off);
    filters.value->setVisible(!off);
    syncReplies();
}

void ChatToolsColumn::syncReplies() {
    const bool loaded = m_feed->repliesLoaded();
    // Keeps two cases apart: no value means the replies are not loaded yet and gives a spinner,
    // while an empty list means there are none and gives the hint.
    const std::optional<QList<QuickReply>> now =
        loaded ? std::optional(m_feed->replies()) : std::nullopt;
    // The count test matters on the first run: nothing loaded equals the initial empty record, yet
    // the spinner has still to be built. Later an unchanged list returns here and the tiles stay
    // as they are.
    if (now == m_shownReplies && m_replies->count() > 0)
        return;
    m_shownReplies = now;
    clearLayout(m_replies);
    if (!loaded) {
        m_replies->addWidget(new ui::Spinner(22));
        return;
    }
    if (now->isEmpty()) {
        m_replies->addWidget(text(tr("Guardá lo que más te preguntan (envíos, formas de pago, "
                                     "tallas) para escribirlo de un toque."),
                                  13, 400, &ui::Tokens::mutedText, true));
        return;
    }
    for (const QuickReply& r : *now)
        m_replies->addWidget(new ReplyTile(r, *m_feed, m_prefill));
}

// ---- Side column ----

ChatSideColumn::ChatSideColumn(ChatFeed& feed, QWidget* parent)
    : QWidget(parent)
    , m_feed(&feed) {
    // The column has its own desk, a child of this widget, on the same hub as the feed.
    m_desk = new LiveDesk(feed.hub(), this);
    m_desk->catalog().load();
    // The signals only raise a flag. The work is done in the next sync(), so several changes in a
    // row cost one update of the picture.
    connect(&m_desk->studio(), &StudioController::changed, this, [this] { m_stageDirty = true; });
    connect(&m_desk->catalog(), &LiveCatalog::changed, this, [this] { m_stageDirty = true; });
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(14);
    col->addWidget(previewCard());

    // The product on screen.
    auto* product = new ui::Card(nullptr, {.padding = 14});
    product->body()->addWidget(new ui::SectionTitle(
        tr("Producto en pantalla"),
        {new ui::MiniButton(tr("Cambiar"), [this] { chooseScreenProduct(); })}, 15));
    m_productBody = new QVBoxLayout;
    m_productBody->setSpacing(8);
    product->body()->addLayout(m_productBody);
    col->addWidget(product);

    // Boost.
    auto* boost = new ui::Card(
        nullptr, {.padding = 14,
                  .color = &ui::Tokens::selectionFill,
                  .border = &ui::Tokens::lineSelected,
                  .onTap =
                      [this] {
                          // The product is looked up at the moment of the tap, so the card need
                          // not be rebuilt when it changes. With a product on screen an offer
                          // draft opens for it; without one the tap leads to the offers section.
                          const auto screen = ScreenProduct::of(m_desk->studio());
                          if (screen) {
                              m_desk->openPriceOffer(m_desk->priceOfferDraft(screen->listingId));
                          } else {
                              m_feed->hub().go(StudioSection::offers);
                          }
                      },
                  .name = tr("¡Impulsa tus ventas!")});
    auto* boostRow = new QHBoxLayout;
    boostRow->setSpacing(12);
    boostRow->addWidget(new ui::IconBadge(ui::icon::rocket_launch, &ui::Tokens::accent, 40));
    auto* boostText = new QVBoxLayout;
    boostText->setSpacing(2);
    boostText->addWidget(text(tr("¡Impulsa tus ventas!"), 15, 800));
    boostText->addWidget(text(tr("Comparte el producto, responde dudas y crea ofertas especiales."),
                              12.5, 400, &ui::Tokens::mutedText, true));
    boostRow->addLayout(boostText, 1);
    boost->body()->addLayout(boostRow);
    m_boost = boost;
    col->addWidget(boost);

    // Recent activity.
    auto* activity = new ui::Card(nullptr, {.padding = 14});
    activity->body()->addWidget(new ui::SectionTitle(
        tr("Actividad reciente"),
        {new ui::SLink(tr("Ver todas"), [this] { openActivity(this, *m_feed); })}, 15));
    m_activityBody = new QVBoxLayout;
    m_activityBody->setSpacing(4);
    activity->body()->addLayout(m_activityBody);
    col->addWidget(activity);
    col->addStretch(1);
    // Needs the stage, the badges, the boost card and both bodies, so it follows the layout.
    sync();
}

namespace {
// Keeps its height at width / 1.56.
class AspectBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Derives the height from the width the layout gives: 312 wide makes 200 high, and 300 makes
    // 192 after truncation. Setting a fixed height causes another resize event; the comparison
    // ends that loop once the height fits.
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        const int h = int(width() / 1.56);
        if (h > 0 && height() != h)
            setFixedHeight(h);
    }
};
} // namespace

QWidget* ChatSideColumn::previewCard() {
    auto* card = new ui::Card(nullptr, {.padding = 14});
    card->body()->addWidget(text(tr("Vista previa del vivo"), 15, 700));
    auto* box = new AspectBox;
    // A starting height until the first resize event sets the one that follows from the width.
    box->setFixedHeight(200);
    auto* fill = new QVBoxLayout(box);
    fill->setContentsMargins(0, 0, 0, 0);
    m_stage = new StageView(&m_desk->camera(), &m_desk->screen(),
                            {.radius = 12, .glow = false, .margin = 0}, box);
    fill->addWidget(m_stage);
    // A child of the box but not in its layout, so it can lie over the picture. Its position and
    // size are therefore set by hand, here and in syncPreview().
    m_badges = new QWidget(box);
    m_badges->move(10, 10);
    // The badges sit in the picture's top-left corner, wherever the stage puts it.
    connect(m_stage, &StageView::boxChanged, m_badges, [this](const QRectF& stage) {
        m_badges->move(stage.topLeft().toPoint() + QPoint(8, 8));
    });
    // Left empty here; syncPreview() puts the badges in.
    auto* row = new QHBoxLayout(m_badges);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    card->body()->addWidget(box);
    return card;
}

// The desk is refreshed before the preview, which reads the desk's view and lowers the flag. The
// product and activity sections run on each call and decide by themselves whether anything
// changed.
void ChatSideColumn::sync() {
    if (m_stageDirty)
        m_desk->refresh();
    syncPreview();
    syncScreenProduct();
    syncActivity();
}

void ChatSideColumn::syncPreview() {
    // The picture follows the controller only; a chat poll leaves it alone.
    if (!m_stageDirty)
        return;
    // Lowered before the state is read, so a change signalled from here on counts for the next
    // sync.
    m_stageDirty = false;
    const StudioController& s = m_desk->studio();
    StageContent content;
    content.scene = s.scene();
    // The camera's state is derived from three facts: whether the studio is opening, whether a
    // camera track exists and whether the camera is switched on.
    content.camera = stage::cameraState(s.opening(), s.cameraTrack() != nullptr, s.cameraOn());
    content.mirror = s.mirrorPreview();
    content.look = s.look();
    content.screenShared = s.screenTrack() != nullptr;
    content.product = livepage::stageProduct(m_desk->view(), m_desk->catalog());
    content.pauseMessage = s.pauseMessage();
    m_stage->setVertical(s.orientation() == StudioOrientation::vertical);
    m_stage->setContent(content);

    const bool onAir = s.phase() == StudioPhase::onAir;
    // Without a live state the count is 0.
    const qint64 viewers = s.liveState() ? s.liveState()->viewerCount : 0;
    // The key holds just what the badges display: "on:12" becomes "on:13" when a viewer joins and
    // they are rebuilt, while off the air the count is left out and its changes rebuild nothing.
    const QString shown =
        onAir ? QStringLiteral("on:") + QString::number(viewers) : QStringLiteral("off");
    if (shown == m_badgesShown)
        return;
    m_badgesShown = shown;
    clearLayout(m_badges->layout());
    if (onAir) {
        m_badges->layout()->addWidget(
            new ui::LiveBadge({.onAir = true, .withClock = false, .scale = 0.95}));
        m_badges->layout()->addWidget(new ui::ViewersBadge(viewers, 0.95));
    } else {
        m_badges->layout()->addWidget(new ui::SPill({.text = tr("Fuera del aire"),
                                                     .color = &ui::Tokens::onGlass,
                                                     .fill = ui::Ink(&ui::Tokens::glass),
                                                     .size = 12}));
    }
    // No layout sizes this widget, so it must be fitted to its new badges. Raising it keeps them
    // above the stage.
    m_badges->adjustSize();
    m_badges->raise();
}

void ChatSideColumn::syncScreenProduct() {
    StudioController& studio = m_desk->studio();
    // Gives ScreenProduct two lookups into the feed: a product by id, with no value when the
    // feed's catalogue lacks it, and an image by id.
    ProductCatalogue catalogue{[feed = m_feed](const QString& id) -> std::optional<StudioProduct> {
                                   const auto it = feed->catalog().constFind(id);
                                   if (it == feed->catalog().constEnd())
                                       return std::nullopt;
                                   return *it;
                               },
                               [feed = m_feed](const QString& id) { return feed->imageOf(id); }};
    const std::optional<ScreenProduct> screen = ScreenProduct::of(studio, catalogue);
    // The card counts as off only when the overlay is listed and false; an overlay that is not
    // listed counts as shown.
    const bool cardOff = studio.overlays().contains(Overlay::productCard) &&
                         !studio.overlays().value(Overlay::productCard);
    // Set before the comparison below, so the tooltip is brought up to date even when the card is
    // not rebuilt.
    m_boost->setToolTip(screen ? tr("Crear una oferta para ") + screen->title : tr("Ir a Ofertas"));
    QString shown = QStringLiteral("none");
    if (screen) {
        // Joins what the card shows into one string to compare with the last one. A field added to
        // the card must be added here too, or its changes will not be drawn. Unknown stock is "-",
        // so going from unknown to 0 is a change and "Sin stock" appears.
        shown = QStringList{screen->listingId,
                            screen->title,
                            screen->description,
                            screen->price ? screen->price->format() : QString(),
                            screen->stock ? QString::number(*screen->stock) : QStringLiteral("-"),
                            screen->imageUrl.value_or(QString()),
                            QString::number(int(screen->isPinned)),
                            QString::number(int(cardOff))}
                    .join(QLatin1Char('\n'));
    }
    if (shown == m_productShown)
        return;
    m_productShown = shown;
    clearLayout(m_productBody);
    if (!screen) {
        m_productBody->addWidget(text(tr("Ningún producto en pantalla"), 14, 600));
        m_productBody->addWidget(text(tr("Tocá «Cambiar» para elegir cuál mostrar en el vivo."),
                                      12.5, 400, &ui::Tokens::mutedText, true));
        return;
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new ui::NetImage(
        {.url = screen->imageUrl.value_or(QString()), .width = 64, .height = 64, .radius = 10}));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(text(screen->title, 14.5, 700));
    // Only the first line of the description is shown: "Algodón\nTalle M" gives "Algodón". If that
    // line is blank, no label is added.
    const QString firstLine = screen->description.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (!firstLine.isEmpty())
        texts->addWidget(text(firstLine, 12.5, 400, &ui::Tokens::mutedText));
    auto* priceRow = new QHBoxLayout;
    priceRow->setSpacing(8);
    priceRow->addWidget(text(screen->price ? screen->price->format() : QStringLiteral("—"), 15, 800,
                             &ui::Tokens::accent));
    // Unknown stock gets no pill at all. Below 1 it reads "Sin stock" in the danger colour; 3
    // reads "En stock (3)" in green.
    if (screen->stock) {
        priceRow->addWidget(new ui::SPill(
            {.text = *screen->stock < 1
                         ? tr("Sin stock")
                         : tr("En stock (") + QString::number(*screen->stock) + QLatin1Char(')'),
             .color =
                 *screen->stock < 1 ? ui::Ink(&ui::Tokens::danger) : ui::Ink(&ui::Tokens::success),
             .size = 11.5}));
    }
    priceRow->addStretch(1);
    texts->addLayout(priceRow);
    row->addLayout(texts, 1);
    m_productBody->addLayout(row);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    QPointer<ChatSideColumn> self(this);
    ui::SButton* show = nullptr;
    // Three cases: a product that is only chosen has a button without an action, whose tooltip
    // says when it will appear; a pinned product with its card off gets a button that turns the
    // card on; a pinned and visible one gets a button that unpins it.
    if (!screen->isPinned) {
        show = new ui::SButton({.label = tr("Mostrar en vivo"),
                                .height = 38,
                                .fontSize = 13.5,
                                .tooltip = tr("Se muestra apenas salgas en vivo")},
                               {});
    } else if (cardOff) {
        show =
            new ui::SButton({.label = tr("Mostrar en vivo"),
                             .height = 38,
                             .fontSize = 13.5,
                             .tooltip = tr("Vuelve a mostrar la tarjeta del producto en el vivo")},
                            [this] {
                                // Turns on the card overlay only; the pinned product stays the
                                // same.
                                m_desk->run([](StudioController& s) {
                                    return s.setOverlay(Overlay::productCard, true);
                                });
                            });
    } else {
        show = new ui::SButton({.label = tr("Quitar de pantalla"),
                                .kind = ui::SButton::Kind::outline,
                                .height = 38,
                                .fontSize = 13.5,
                                .tooltip = tr("Deja de mostrar este producto en el vivo")},
                               [this] {
                                   // The guarded pointer is a parameter and not a capture:
                                   // parameters are copied into the coroutine's frame, while
                                   // captures live in this temporary closure, which is gone by the
                                   // time the call resumes.
                                   [](QPointer<ChatSideColumn> self) -> QCoro::Task<> {
                                       auto unpinning = self->m_desk->studio().unpin();
                                       const std::optional<QString> error =
                                           co_await std::move(unpinning);
                                       // The column may have been destroyed during the wait, and
                                       // the toasts need it as their context.
                                       if (!self)
                                           co_return;
                                       if (error)
                                           ui::toast(self, *error, true);
                                       else
                                           ui::toast(self, tr("Ya no se muestra en el vivo"));
                                   }(this);
                               });
    }
    buttons->addWidget(show, 1);
    // A copy for the closure below, since `screen` ends with this method.
    const QString id = screen->listingId;
    buttons->addWidget(
        new ui::SButton({.label = tr("Crear oferta"),
                         .kind = ui::SButton::Kind::violetOutline,
                         .height = 38,
                         .fontSize = 13.5},
                        [this, id] { m_desk->openPriceOffer(m_desk->priceOfferDraft(id)); }),
        1);
    m_productBody->addLayout(buttons);
    if (!screen->isPinned)
        m_productBody->addWidget(
            text(tr("Se muestra apenas salgas en vivo."), 12.5, 400, &ui::Tokens::mutedText));
}

// Offers the products that can be shown, waits for a choice and asks the studio to show it. It
// runs as a coroutine with the guarded column as a parameter, so the button's click returns at the
// first wait and the column may go away meanwhile.
void ChatSideColumn::chooseScreenProduct() {
    [](QPointer<ChatSideColumn> self) -> QCoro::Task<> {
        StudioController& studio = self->m_desk->studio();
        // Read once, before the dialog: the candidates, the dialog's text and the final toast all
        // follow the phase of this moment.
        const bool onAir = studio.phase() == StudioPhase::onAir;
        const std::optional<ScreenProduct> current = ScreenProduct::of(studio);
        QList<PickerProduct> candidates;
        // Joins the known parts only: with no price and a stock of 3 it is "Stock: 3", with
        // neither it is empty and no separator is left over.
        const auto line = [](const QString& price, const std::optional<qint64>& stock) {
            QStringList parts;
            if (!price.isEmpty())
                parts << price;
            if (stock)
                parts << tr("Stock: ") + QString::number(*stock);
            return parts.join(QStringLiteral(" · "));
        };
        // The current one is lit and marked: on screen, or only chosen until the live starts.
        const auto candidate = [&](const QString& id, const QString& title, const QString& text) {
            // Filled by position, so the order must follow the fields of PickerProduct. A missing
            // image becomes an empty address.
            PickerProduct c{
                id,    title, title, text, self->m_feed->imageOf(id).value_or(QString()),
                false, {},    false};
            if (current && current->listingId == id) {
                c.highlighted = true;
                c.mark = current->isPinned ? tr("En pantalla") : tr("Elegido");
            }
            return c;
        };
        // During a live the choice is among the live's own products, with the availability they
        // carry. Before it, the choice is among the studio's showable listings, whose stock comes
        // from the feed's catalogue.
        if (onAir) {
            for (const LiveProduct& p : studio.liveProducts())
                candidates.append(
                    candidate(p.listingId, p.title, line(p.price.format(), p.available)));
        } else {
            for (const ShowableListing& l : studio.listings()) {
                const auto it = self->m_feed->catalog().constFind(l.id);
                // A listing that the catalogue lacks has unknown stock, which is left out of its
                // line; it is not shown as 0.
                const std::optional<qint64> stock = it == self->m_feed->catalog().constEnd()
                                                        ? std::nullopt
                                                        : std::optional<qint64>(it->stock);
                candidates.append(
                    candidate(l.id, l.title, line(l.price ? l.price->format() : QString(), stock)));
            }
        }
        // With nothing to choose from, the dialog is not opened and a toast says why.
        if (candidates.isEmpty()) {
            ui::toast(self,
                      onAir ? tr("Sumá productos al vivo para mostrarlos.")
                            : tr("No tenés productos aprobados para mostrar."),
                      true);
            co_return;
        }
        auto picking = pickProduct(self, candidates, tr("Producto en pantalla"),
                                   onAir ? tr("Elegí cuál se ve en el vivo ahora.")
                                         : tr("Elegí cuál se muestra apenas salgas en vivo."));
        const std::optional<QString> id = co_await std::move(picking);
        // No id means that nothing was picked, so the present product stays. From here on the
        // studio is reached through `self` again, because the reference taken above is only good
        // while the column lives.
        if (!self || !id)
            co_return;
        auto showing = self->m_desk->studio().show(*id);
        const std::optional<QString> error = co_await std::move(showing);
        if (!self)
            co_return;
        if (error)
            ui::toast(self, *error, true);
        else
            ui::toast(self, onAir ? tr("Listo: ya se ve en el vivo")
                                  : tr("Se va a mostrar apenas salgas en vivo"));
    }(this);
}

// Shows the five newest items. The feed's list is copied first, because sorting must not reorder
// the feed's own.
void ChatSideColumn::syncActivity() {
    QList<ActivityItem> items = m_feed->chat().activity;
    // Newest first; items with the same time keep the feed's order, so they do not swap places
    // between syncs.
    std::stable_sort(items.begin(), items.end(),
                     [](const ActivityItem& a, const ActivityItem& b) { return a.at > b.at; });
    items = items.mid(0, 5);
    const bool hasSession = m_feed->sessionId().has_value();
    // Compared after the cut to five, so changes among older items rebuild nothing. The session is
    // part of the test because the text for an empty list depends on it: going live with no
    // activity yet must replace the hint.
    if (m_activityShown == items && m_activityHadSession == hasSession)
        return;
    m_activityShown = items;
    m_activityHadSession = hasSession;
    clearLayout(m_activityBody);
    if (items.isEmpty()) {
        m_activityBody->addWidget(
            text(hasSession ? tr("Todavía no hay actividad en este vivo.")
                            : tr("Cuando salgas en vivo vas a ver acá quién entra, compra y le "
                                 "da me gusta."),
                 12.5, 400, &ui::Tokens::mutedText, true));
        return;
    }
    for (const ActivityItem& item : items)
        m_activityBody->addWidget(new ActivityRow(item, true));
}

} // namespace zo
