/*
 * Runs the seller's actions on chat messages as coroutines: check that the screen and feed exist,
 * run the backend call through ui::attempt with a notice, then bring the feed up to date. Screen
 * and feed are held by guarded pointers, because either may be destroyed while a call is
 * suspended, and both are tested again before the feed is touched. A true answer means that the
 * call succeeded and the screen was still there when it returned. Muting and blocking share one
 * helper; blocking asks for confirmation first.
 */
#include "chat_actions.h"

#include "core/api_exception.h"
#include "data/studio_api.h"
#include "shell/studio_hub.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/feedback.h"

namespace zo {

namespace {

// The backend calls of a feed's hub; the hub outlives its feeds.
const StudioApi* apiOf(const ChatFeed& feed) {
    return &feed.hub().api();
}

// Mutes or blocks the line's author; on success forgets the line and reloads the summary.
QCoro::Task<bool> restrictAuthor(QPointer<QWidget> context, QPointer<ChatFeed> feed, ChatLine line,
                                 QString kind, QString done) {
    if (!context || !feed)
        co_return false;
    // The closure takes the api pointer and the line's id, not the feed, so the backend call does
    // not depend on the feed staying alive.
    QCoro::Task<bool> run = ui::attempt(
        context, [api = apiOf(*feed), id = line.id, kind] { return api->restrictAuthor(id, kind); },
        done);
    const bool ok = co_await std::move(run);
    // False here does not prove the backend refused: it is also the answer when the call worked
    // but the screen or feed went away meanwhile.
    if (!ok || !context || !feed)
        co_return false;
    feed->forget(line.id);
    co_await feed->loadSummary();
    co_return true;
}

} // namespace

ChatActions::ChatActions(QWidget* context, ChatFeed& feed, Reply reply)
    : m_context(context)
    , m_feed(&feed)
    , m_reply(std::move(reply)) {}

QCoro::Task<bool> ChatActions::hide(ChatLine line) {
    // The actions object may go away with its screen while a call runs: only locals are used
    // after a suspension.
    const QPointer<QWidget> context = m_context;
    const QPointer<ChatFeed> feed = m_feed;
    if (!context || !feed)
        co_return false;
    QCoro::Task<bool> run = ui::attempt(
        context, [api = apiOf(*feed), id = line.id] { return api->hideMessage(id); },
        QObject::tr("Mensaje oculto para todos"));
    const bool ok = co_await std::move(run);
    if (!ok || !context || !feed)
        co_return false;
    feed->forget(line.id);
    co_return true;
}

// Unlike hiding, pinning leaves the line in the chat and changes what is pinned, so the feed is
// refreshed instead of forgetting the line.
QCoro::Task<bool> ChatActions::pin(ChatLine line, bool on) {
    const QPointer<QWidget> context = m_context;
    const QPointer<ChatFeed> feed = m_feed;
    if (!context || !feed)
        co_return false;
    QCoro::Task<bool> run = ui::attempt(
        context, [api = apiOf(*feed), id = line.id, on] { return api->pinMessage(id, on); },
        on ? QObject::tr("Mensaje fijado arriba del chat") : QObject::tr("Mensaje desfijado"));
    const bool ok = co_await std::move(run);
    if (!ok || !context || !feed)
        co_return false;
    co_await feed->refresh();
    co_return true;
}

QCoro::Task<bool> ChatActions::mute(ChatLine line) {
    // Copied before the line is moved: the order in which call arguments are evaluated is
    // unspecified, so reading the name inside the call could find it already moved from.
    const QString name = line.author.name;
    return restrictAuthor(m_context, m_feed, std::move(line), QStringLiteral("muted"),
                          QObject::tr("%1 no puede escribir por 10 minutos").arg(name));
}

QCoro::Task<bool> ChatActions::block(ChatLine line) {
    const QPointer<QWidget> context = m_context;
    const QPointer<ChatFeed> feed = m_feed;
    if (!context || !feed)
        co_return false;
    const QString name = line.author.name;
    QCoro::Task<bool> asked = ui::confirm(
        context, QObject::tr("¿Bloquear a %1?").arg(name),
        QObject::tr("No va a poder escribir ni ofertar en tus vivos, y este mensaje se oculta "
                    "para todos. Lo podés desbloquear cuando quieras desde «Usuarios "
                    "bloqueados»."),
        QObject::tr("Bloquear"), true);
    const bool confirmed = co_await std::move(asked);
    // The feed is not tested here because restrictAuthor tests both pointers again before calling
    // the backend.
    if (!confirmed || !context)
        co_return false;
    QCoro::Task<bool> run =
        restrictAuthor(context, feed, std::move(line), QStringLiteral("blocked"),
                       QObject::tr("%1 quedó bloqueado en tus vivos").arg(name));
    co_return co_await std::move(run);
}

// Does nothing without a callback or once the screen is gone, since the callback belongs to that
// screen.
void ChatActions::reply(const ChatLine& line) const {
    if (m_reply && m_context)
        m_reply(line);
}

// The feed drives the switch and is given a runner to make its backend call with. The runner wraps
// that call in ui::attempt, so the notice appears over this screen, and its guarded pointer is
// read when the runner is invoked.
QCoro::Task<bool> setModeration(QWidget* context, ChatFeed& feed, bool on) {
    const QPointer<QWidget> guard(context);
    ChatFeed::Runner run = [guard, on](std::function<QCoro::Task<>()> call) {
        return ui::attempt(guard.data(), std::move(call), ChatFeed::moderationNotice(on));
    };
    QCoro::Task<bool> switching = feed.setModeration(on, std::move(run));
    co_return co_await std::move(switching);
}

QCoro::Task<bool> sendAndPin(QWidget* context, ChatFeed& feed, QString text) {
    const QString body = text.trimmed();
    // The trimmed text is the one tested and sent, so a message of spaces stops here.
    if (body.isEmpty() || !feed.sessionId())
        co_return false;
    const QPointer<QWidget> guard(context);
    const QPointer<ChatFeed> watched(&feed);
    QCoro::Task<bool> run = ui::attempt(
        context,
        [api = apiOf(feed), session = *feed.sessionId(), body]() -> QCoro::Task<> {
            // Sending and pinning form one attempt with one notice, so "enviado y fijado" is
            // reported only when both are done. Throwing on a missing id ends the attempt before
            // the pin.
            const std::optional<QString> id = co_await api->sendMessage(session, body);
            if (!id) {
                throw SellerApiException(QObject::tr("El mensaje no se pudo enviar. Revisá que "
                                                     "no esté vacío y probá de nuevo."));
            }
            co_await api->pinMessage(*id, true);
        },
        QObject::tr("Mensaje enviado y fijado"));
    const bool ok = co_await std::move(run);
    // Refreshes after a failure too: the send may have worked and only the pin failed, and then
    // the chat has a new message to show.
    if (watched)
        co_await watched->refresh();
    co_return ok&& guard;
}

} // namespace zo
