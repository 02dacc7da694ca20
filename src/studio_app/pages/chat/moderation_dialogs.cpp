// The dialogs that read the feed and redraw with it: pinned messages, quick replies, the
// automatic filters and the live's activity; and the quick reply editor.
#include "moderation_dialogs.h"

#include "chat/chat_feed.h"
#include "chat/chat_text.h"
#include "chat_actions.h"
#include "chat_rows.h"
#include "data/studio_api.h"
#include "moderation_parts.h"
#include "moderation_texts.h"
#include "shell/studio_hub.h"
#include "ui/format/format.h"
#include "ui/kit/badges.h"
#include "ui/kit/buttons.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/feedback.h"
#include "ui/kit/icon_buttons.h"
#include "ui/kit/indicators.h"
#include "ui/kit/inputs.h"
#include "ui/kit/layout.h"
#include "ui/kit/media.h"
#include "ui/theme/icons.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>

namespace zo {

using moderation::FeedSection;
using ui::Card;
using ui::Ink;
using ui::SButton;
using ui::SText;
using ui::StudioDialog;
using ui::Tokens;
namespace icon = ui::icon;

namespace {

// A muted paragraph.
SText* note(const QString& text, QWidget* parent = nullptr) {
    return new SText(
        {.text = text, .size = 13.5, .color = &Tokens::mutedText, .wrap = true, .lineHeight = 1.2},
        parent);
}

// ---- Pinned messages ----------------------------------------------------------------------

class PinnedBody : public QWidget {
public:
    // The body has two sections, each with its own value read from the feed: the pinned line
    // above, the permission to send below. The composer is drawn from that permission alone, so
    // the pinned line is no input to it.
    PinnedBody(ChatFeed& feed, moderation::CanSend canSend, QWidget* parent)
        : QWidget(parent)
        , m_feed(&feed) {
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(14);
        col->addWidget(new FeedSection<std::optional<ChatLine>>(
            feed, [](const ChatFeed& f) { return f.pinned(); },
            [this](const std::optional<ChatLine>& line) { return pinnedPart(line); }, this));
        // The sending rule comes from the caller. openPinnedMessages() passes the feed's own
        // canSend(), while pinnedBody() accepts another one.
        col->addWidget(new FeedSection<bool>(
            feed, std::move(canSend), [this](const bool& canSend) { return composePart(canSend); },
            this));
    }

private:
    // Draws the pinned line, or a hint on how to pin when there is none, and ends with the heading
    // for the composer section below. The heading says "replace" when a line is already pinned,
    // since only one is held at a time.
    QWidget* pinnedPart(const std::optional<ChatLine>& line) {
        QVBoxLayout* col = nullptr;
        QWidget* host = moderation::column(14, &col);
        if (!line) {
            auto* empty = new Card(nullptr, {.padding = 14});
            auto* row = new QHBoxLayout;
            row->setSpacing(12);
            row->addWidget(new ui::IconBadge(icon::push_pin, &Tokens::accent, 36), 0, Qt::AlignTop);
            row->addWidget(note(tr("No hay ningún mensaje fijado. Pasá el mouse sobre un mensaje "
                                   "del chat y tocá el pin para fijarlo.")),
                           1);
            empty->body()->addLayout(row);
            col->addWidget(empty);
        } else {
            auto* panel = new Card(nullptr, {.padding = 14, .selected = true, .spacing = 6});
            auto* row = new QHBoxLayout;
            row->setSpacing(12);
            row->addWidget(new ui::IconBadge(icon::push_pin, &Tokens::accent, 36), 0, Qt::AlignTop);
            QVBoxLayout* text = nullptr;
            row->addWidget(moderation::column(4, &text), 1);
            text->addWidget(
                new SText({.text = line->body, .size = 14.5, .weight = 600, .wrap = true}));
            text->addWidget(
                new SText({.text = line->author.name + QStringLiteral(" · ") + hhmm(line->at),
                           .size = 12.5,
                           .color = &Tokens::faintText}));
            // The handler copies the line, because the reference is only good for this call while
            // the button stays on screen. The feed is tested on the click, as it may be gone by
            // then.
            auto* unpin = new ui::MiniButton(
                tr("Desfijar"),
                [this, line = *line] {
                    if (m_feed)
                        ChatActions(this, *m_feed, {}).pin(line, false);
                },
                SButton::Kind::outline, icon::close);
            row->addWidget(unpin, 0, Qt::AlignTop);
            panel->body()->addLayout(row);
            col->addWidget(panel);
        }
        col->addWidget(new ui::SectionTitle(
            line ? tr("Reemplazarlo por uno nuevo") : tr("Fijar un mensaje nuevo"), {}, 15));
        return host;
    }

    // Builds a new field and button on each call and stores them in m_field and m_send. Both are
    // QPointers, so they turn null once the widgets they point to are deleted, for example when
    // the section is drawn again as a plain note.
    QWidget* composePart(bool canSend) {
        if (!canSend)
            return note(tr("Para escribir y fijar un mensaje nuevo tenés que estar en vivo."));
        QVBoxLayout* col = nullptr;
        QWidget* host = moderation::column(10, &col);
        auto* field = new QPlainTextEdit(host);
        field->setPlaceholderText(
            tr("¡Bienvenidos! Enviamos a todo el país. Preguntá por tu talla"));
        field->setAccessibleName(tr("Mensaje a fijar"));
        field->setTabChangesFocus(true);
        // The field is between two and four text lines high, plus 26 for its surroundings. With a
        // line spacing of 17 that is 60 to 94 pixels.
        const int line = QFontMetrics(field->font()).lineSpacing();
        field->setMinimumHeight(line * 2 + 26);
        field->setMaximumHeight(line * 4 + 26);
        // The edit has no length limit of its own, so longer text is cut after the change: pasting
        // up to 450 characters leaves the first 400. The size counts UTF-16 units, so an emoji
        // outside the basic plane takes two.
        QObject::connect(field, &QPlainTextEdit::textChanged, field, [field] {
            // At most 400 characters, as a single-line field would keep them.
            if (field->toPlainText().size() > 400) {
                // setPlainText() would emit textChanged again and enter this handler a second
                // time; the block lasts until the end of the scope.
                const QSignalBlocker block(field);
                field->setPlainText(field->toPlainText().left(400));
                // setPlainText() puts the cursor at the start, so it is moved to the end, where
                // typing can go on.
                field->moveCursor(QTextCursor::End);
            }
        });
        col->addWidget(field);
        // The busy state comes from m_busy, so a button drawn again in the middle of a send still
        // shows it.
        auto* send =
            new SButton({.label = tr("Enviar y fijar"), .icon = icon::push_pin, .busy = m_busy},
                        [this] { sendAndPinTyped(); });
        col->addWidget(send, 0, Qt::AlignRight);
        m_field = field;
        m_send = send;
        return host;
    }

    // Does nothing while a send is running, when the text is blank after trimming, or when the
    // feed has no session. The typed text stays in the field in those cases.
    void sendAndPinTyped() {
        if (!m_field || !m_feed || m_busy)
            return;
        const QString text = m_field->toPlainText().trimmed();
        if (text.isEmpty() || !m_feed->sessionId())
            return;
        run(text);
    }

    // Sends and pins the text as a coroutine whose task the caller drops; QCoro starts it at once,
    // so setBusy(true) takes effect before sendAndPinTyped() returns. The text is taken by value
    // because the caller's copy ends at the first suspension.
    QCoro::Task<> run(QString text) {
        const QPointer<PinnedBody> self(this);
        setBusy(true);
        QCoro::Task<bool> sending = sendAndPin(this, *m_feed, text);
        const bool ok = co_await std::move(sending);
        // The dialog can be closed during the wait. After that no member may be touched, so this
        // test comes before the first use of one.
        if (!self)
            co_return;
        // The text is cleared only after a success; a failed send leaves it there to try again.
        // The field is tested too, since its section may have been redrawn meanwhile.
        if (ok && m_field)
            m_field->clear();
        setBusy(false);
    }

    // Keeps the flag apart from the button, because the button can be replaced or missing while a
    // send is still running.
    void setBusy(bool busy) {
        m_busy = busy;
        if (m_send)
            m_send->setBusy(busy);
    }

    QPointer<ChatFeed> m_feed;
    QPointer<QPlainTextEdit> m_field;
    QPointer<SButton> m_send;
    bool m_busy = false;
};

// ---- Quick replies ------------------------------------------------------------------------

struct RepliesState {
    // Tells replies that are not loaded yet from a loaded but empty list: repliesPart() shows a
    // loading indicator for the first and an empty note for the second.
    bool loaded = false;
    QList<QuickReply> replies;
    // Compares both fields, so an empty list that has just finished loading still counts as a
    // change: {false, empty} differs from {true, empty}.
    friend bool operator==(const RepliesState&, const RepliesState&) = default;
};

// One saved reply with its edit and delete buttons. `context` is the dialog, not this panel: a
// successful edit or delete reloads the replies, which can replace the panel while the coroutine
// still needs a widget to work on.
QWidget* replyPanel(QWidget* context, ChatFeed& feed, const QuickReply& reply) {
    auto* panel = new Card(nullptr, {.padding = 12});
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new SText({.text = reply.body, .size = 14, .wrap = true}), 1, Qt::AlignVCenter);
    const QPointer<QWidget> guard(context);
    const QPointer<ChatFeed> watched(&feed);
    // The reply is copied into both handlers, so they act on the text and id that this panel
    // shows, even after the feed's list has changed.
    auto* edit = new ui::IconButton(icon::edit, QObject::tr("Editar"), [guard, watched, reply] {
        if (guard && watched)
            editQuickReply(guard, *watched, reply);
    });
    auto* remove =
        new ui::IconButton(icon::delete_, QObject::tr("Borrar"), [guard, watched, reply] {
            if (guard && watched)
                deleteQuickReply(guard, *watched, reply);
        });
    remove->setIcon(icon::delete_, &Tokens::danger);
    row->addWidget(edit, 0, Qt::AlignTop);
    row->addWidget(remove, 0, Qt::AlignTop);
    panel->body()->addLayout(row);
    return panel;
}

// Chooses between loading, empty and filled. The loaded flag has to be tested first, because a
// list that was never loaded is empty too.
QWidget* repliesPart(QWidget* context, ChatFeed& feed, const RepliesState& state) {
    if (!state.loaded)
        return new ui::Loading;
    if (state.replies.isEmpty()) {
        return new ui::EmptyNote(icon::quickreply, QObject::tr("Todavía no guardaste respuestas"),
                                 QObject::tr("Guardá lo que más te preguntan: envíos, formas de "
                                             "pago, tallas, garantía."));
    }
    QVBoxLayout* col = nullptr;
    QWidget* host = moderation::column(8, &col);
    for (const QuickReply& reply : state.replies)
        col->addWidget(replyPanel(context, feed, reply));
    return host;
}

// ---- Automatic filters --------------------------------------------------------------------

struct FilterItem {
    char16_t icon;
    QString title;
    QString text;
};

// `active` only changes the colours: the badge turns to the success colour and the title to normal
// text, or both go faint. The description stays muted in both cases.
QWidget* filterRow(const FilterItem& item, bool active) {
    auto* host = new QWidget;
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    row->addWidget(new ui::IconBadge(item.icon, active ? &Tokens::success : &Tokens::faintText, 34),
                   0, Qt::AlignTop);
    QVBoxLayout* text = nullptr;
    row->addWidget(moderation::column(2, &text), 1);
    text->addWidget(new SText({.text = item.title,
                               .size = 14,
                               .weight = 600,
                               .color = active ? &Tokens::text : &Tokens::faintText}));
    text->addWidget(note(item.text));
    return host;
}

// Draws the moderation switch and two groups of filters from the summary. Nothing here filters
// messages: the limits are plain display text, so a change to a filter rule has to be repeated in
// these strings by hand.
QWidget* filtersPart(QWidget* context, ChatFeed& feed, const ModerationSummary& summary) {
    QVBoxLayout* col = nullptr;
    QWidget* host = moderation::column(10, &col);
    const bool on = summary.moderationMode;
    auto* mode = new Card(nullptr, {.padding = 12, .selected = on});
    const QPointer<QWidget> guard(context);
    const QPointer<ChatFeed> watched(&feed);
    // The switch starts from the summary's value, and a flip is handed to setModeration(). The
    // feed is watched through a QPointer because the handler runs long after this function has
    // returned.
    mode->body()->addWidget(new ui::ToggleRow(QObject::tr("Modo moderación"),
                                              QObject::tr("Filtra spam y palabras bloqueadas"), on,
                                              [guard, watched](bool value) {
                                                  if (watched)
                                                      setModeration(guard, *watched, value);
                                              }));
    col->addWidget(mode);
    col->addSpacing(4);
    col->addWidget(new ui::SectionTitle(QObject::tr("Con el modo moderación"), {}, 15));
    const QList<FilterItem> withMode = {
        {icon::repeat, QObject::tr("Mensajes repetidos"),
         QObject::tr("El mismo mensaje de la misma persona en menos de 2 minutos.")},
        {icon::text_fields, QObject::tr("MAYÚSCULAS sostenidas"),
         QObject::tr("Mensajes de 12 letras o más escritos todo en mayúsculas.")},
        {icon::link, QObject::tr("Enlaces"),
         QObject::tr("Direcciones web (http, www, .com, .net, .bo).")},
    };
    // These rows follow the switch: with the mode off they are drawn faint. The group below passes
    // true instead, so it looks active whatever the mode is.
    for (const FilterItem& item : withMode)
        col->addWidget(filterRow(item, on));
    col->addSpacing(4);
    col->addWidget(new ui::SectionTitle(QObject::tr("Siempre activos"), {}, 15));
    const QList<FilterItem> always = {
        {icon::contact_phone, QObject::tr("Datos de contacto"),
         QObject::tr("Teléfonos, correos, usuarios de redes y apps de mensajes: los frena Zolvo "
                     "en todos los vivos.")},
        {icon::block, QObject::tr("Tus palabras bloqueadas"),
         moderation::blockedWordsLine(summary.blockedWords)},
        {icon::speed, QObject::tr("Ritmo"),
         QObject::tr("Hasta 5 mensajes cada 10 segundos por persona.")},
    };
    for (const FilterItem& item : always)
        col->addWidget(filterRow(item, true));
    return host;
}

// ---- Activity -----------------------------------------------------------------------------

// A thin line between rows.
QWidget* divider() {
    auto* line = new Card(nullptr, {.padding = 0, .radius = 0});
    line->setFixedHeight(1);
    return line;
}

// Needs only the items, no feed or dialog, so openActivity() can pass it directly as the draw
// function.
QWidget* activityPart(const QList<ActivityItem>& items) {
    if (items.isEmpty()) {
        return new ui::EmptyNote(icon::history, QObject::tr("Todavía no hay actividad"),
                                 QObject::tr("Cuando alguien entre, compre o le dé me gusta al "
                                             "vivo, aparece acá."));
    }
    QVBoxLayout* col = nullptr;
    QWidget* host = moderation::column(0, &col);
    for (const ActivityItem& item : moderation::newestFirst(items)) {
        // A divider goes before a row unless the column is still empty, so there is none at the
        // top or bottom. Three items give five widgets: row, line, row, line, row.
        if (col->count() > 0)
            col->addWidget(divider());
        col->addWidget(new ActivityRow(item, false));
    }
    return host;
}

} // namespace

// Gives code outside this file the body without its class, which stays in the unnamed namespace.
// The caller chooses the sending rule and the parent.
QWidget* moderation::pinnedBody(ChatFeed& feed, CanSend canSend, QWidget* parent) {
    return new PinnedBody(feed, std::move(canSend), parent);
}

// The builder holds a plain pointer to the feed, so the feed must still exist when the dialog
// makes its body. The dialog itself becomes the body's parent.
QCoro::Task<void> openPinnedMessages(QWidget* context, ChatFeed& feed) {
    return moderation::openDialog(
        context,
        [f = &feed](StudioDialog* d) {
            return moderation::pinnedBody(
                *f, [](const ChatFeed& x) { return x.canSend(); }, d);
        },
        QObject::tr("Mensajes fijados"), 540,
        QObject::tr("Uno a la vez, arriba del chat de todos los que miran."));
}

QCoro::Task<void> openQuickReplies(QWidget* context, ChatFeed& feed) {
    return moderation::openDialog(
        context,
        [f = &feed](StudioDialog* d) -> QWidget* {
            // Reads the loaded flag and the list together as one value, so the section can move
            // from the loading indicator to the empty note although the list itself has not
            // changed.
            return new FeedSection<RepliesState>(
                *f,
                [](const ChatFeed& x) {
                    return RepliesState{x.repliesLoaded(), x.replies()};
                },
                [d, f](const RepliesState& s) { return repliesPart(d, *f, s); }, d);
        },
        QObject::tr("Respuestas rápidas"), 560,
        QObject::tr("Lo que contestás siempre, guardado para escribirlo de un toque."),
        [watched = QPointer<ChatFeed>(&feed)](StudioDialog* d) -> QList<QWidget*> {
            // The button belongs to the dialog and can be pressed much later, so the feed is
            // watched here instead of held by plain pointer. Leaving out the reply makes the
            // editor create a new one.
            return {new SButton({.label = QObject::tr("Agregar respuesta"), .icon = icon::add},
                                [d, watched] {
                                    if (watched)
                                        editQuickReply(d, *watched);
                                })};
        });
}

QCoro::Task<void> openAutoFilters(QWidget* context, ChatFeed& feed) {
    return moderation::openDialog(
        context,
        [f = &feed](StudioDialog* d) -> QWidget* {
            // While the feed has no summary yet, the section is drawn from a default one instead
            // of a loading indicator, and it is drawn again with the real values once they arrive.
            return new FeedSection<ModerationSummary>(
                *f, [](const ChatFeed& x) { return x.summary().value_or(ModerationSummary{}); },
                [d, f](const ModerationSummary& s) { return filtersPart(d, *f, s); }, d);
        },
        QObject::tr("Filtros automáticos"), 560,
        QObject::tr("Frenan los mensajes antes de que lleguen al chat. No aplican a lo que "
                    "escribís vos."));
}

QCoro::Task<void> openActivity(QWidget* context, ChatFeed& feed) {
    return moderation::openDialog(
        context,
        [f = &feed](StudioDialog* d) -> QWidget* {
            // The activity is part of the feed's chat state, so opening this dialog starts no load
            // of its own.
            return new FeedSection<QList<ActivityItem>>(
                *f, [](const ChatFeed& x) { return x.chat().activity; }, &activityPart, d);
        },
        QObject::tr("Actividad del vivo"), 520,
        QObject::tr("Compras, quienes entraron y los me gusta, lo más nuevo arriba."));
}

// Asks for the text, saves it, then reloads the replies and the summary in the feed. The result
// tells whether the save worked: a failure gives false, while a feed that disappears after the
// save still gives true. The chips in the live tab are drawn from those reloaded replies.
QCoro::Task<bool> editQuickReply(QWidget* context, ChatFeed& feed,
                                 std::optional<QuickReply> reply) {
    // `context` and `feed` may be destroyed while the coroutine waits, so both are watched from
    // before the first suspension. `reply` is a value and lives in the coroutine itself.
    const QPointer<QWidget> guard(context);
    const QPointer<ChatFeed> watched(&feed);
    ui::AskTextOptions options{
        .title =
            reply ? QObject::tr("Editar respuesta rápida") : QObject::tr("Nueva respuesta rápida"),
        .subtitle = QObject::tr("Con un toque queda escrita en el chat, lista para mandar."),
        .maxLength = 300,
        .action = QObject::tr("Guardar"),
        .hint = QObject::tr("Ej.: Envíos a todo el país 🚚"),
        .initial = reply ? reply->body : QString(),
        .label = QObject::tr("Texto"),
        .lines = 3,
    };
    QCoro::Task<std::optional<QString>> asking = ui::askText(context, std::move(options));
    const std::optional<QString> text = co_await std::move(asking);
    // Ends without saving if no text came back, or if the widget or the feed went away while the
    // question was open.
    if (!text || !guard || !watched)
        co_return false;
    // The id decides between the two uses of saveQuickReply(): an empty one stands for a new
    // reply, a given one for the reply being edited.
    const std::optional<QString> id = reply ? std::optional(reply->id) : std::nullopt;
    QCoro::Task<bool> saving = ui::attempt(
        guard,
        [api = &watched->hub().api(), id, body = *text] { return api->saveQuickReply(id, body); },
        reply ? QObject::tr("Respuesta rápida actualizada")
              : QObject::tr("Respuesta rápida guardada"));
    const bool saved = co_await std::move(saving);
    // The feed is tested again before each reload, since it can be destroyed during the wait just
    // before it.
    if (saved && watched)
        co_await watched->loadReplies();
    if (saved && watched)
        co_await watched->loadSummary();
    co_return saved;
}

// Follows the same steps as editQuickReply(): ask, call the backend, reload replies and summary.
// The reply is taken by value, so its id is still there after the question, even if the feed's
// list has been replaced by then.
QCoro::Task<bool> deleteQuickReply(QWidget* context, ChatFeed& feed, QuickReply reply) {
    const QPointer<QWidget> guard(context);
    const QPointer<ChatFeed> watched(&feed);
    QCoro::Task<bool> asked =
        ui::confirm(context, QObject::tr("¿Borrar esta respuesta rápida?"),
                    QStringLiteral("«%1»").arg(reply.body), QObject::tr("Borrar"), true);
    const bool confirmed = co_await std::move(asked);
    // Besides a refusal, a closed dialog or a destroyed feed also ends here, before the backend is
    // called.
    if (!confirmed || !guard || !watched)
        co_return false;
    QCoro::Task<bool> deleting = ui::attempt(
        guard, [api = &watched->hub().api(), id = reply.id] { return api->deleteQuickReply(id); },
        QObject::tr("Respuesta rápida borrada"));
    const bool deleted = co_await std::move(deleting);
    if (deleted && watched)
        co_await watched->loadReplies();
    if (deleted && watched)
        co_await watched->loadSummary();
    co_return deleted;
}

} // namespace zo
