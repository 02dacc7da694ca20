/*
 * Runs one webrtcbin in its own pipeline and turns its promise callbacks into coroutine results on
 * the UI thread. Offers, answers and descriptions go through startOperation, whose promise
 * callback posts operationDone, and waitOperation picks its own result out of that signal by id.
 * Statistics take another path: sendStats parks its coroutine in m_statsWaits, and finishStats
 * resumes it on a reply, a timeout or the peer's destruction, whichever comes first. Both kinds
 * draw their ids from m_nextOperation and post through the shared dispatch.
 */
#include "peer.h"

#include "livekit/room.h"

#include "media/next_signal.h"
#include <gst/sdp/sdp.h>

#include <QTimer>

#include <coroutine>

namespace zo::livekit {

using namespace std::chrono_literals;

namespace {

constexpr auto kOperationTimeout = 15s;
constexpr auto kStatsTimeout = 5s;

// Travels with a promise into its callback, which runs off the UI thread. The shared dispatch
// stays usable even if the peer is gone by then; the QPointer is only tested once the posted call
// runs on the UI thread. The promise owns the context and deletes it through its destroy notify.
struct PromiseContext {
    std::shared_ptr<media::gst::UiDispatch> dispatch;
    QPointer<Peer> peer;
    quint64 id;
    // True for the create actions, whose reply must hold a description; a set action succeeds
    // without one.
    bool wantsDescription;
};

// Empty when the field is missing, which startOperation turns into a failure. The structure hands
// out its own copy of the description, so it is freed here along with the text.
QString descriptionText(const GstStructure* reply, const char* field) {
    GstWebRTCSessionDescription* desc = nullptr;
    gst_structure_get(reply, field, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &desc, nullptr);
    if (!desc)
        return {};
    gchar* text = gst_sdp_message_as_text(desc->sdp);
    QString sdp = QString::fromUtf8(text);
    g_free(text);
    gst_webrtc_session_description_free(desc);
    return sdp;
}

} // namespace

// A statistics request's coroutine, suspended until the peer hands it a result: the reply, an
// empty one when the reply is late, or an empty one when the peer goes first.
struct Peer::StatsWait {
    // The object lives in the frame of the suspended sendStats coroutine, and m_statsWaits holds a
    // bare pointer to it. That pointer is good only until the coroutine resumes, so the entry has
    // to leave the hash first.
    Peer* peer;
    quint64 id;
    SendStats stats;
    std::coroutine_handle<> waiter;

    bool await_ready() const noexcept { return false; }
    // The entry exists from here until finishStats takes it out, which is the span
    // pendingStatsRequests counts.
    void await_suspend(std::coroutine_handle<> handle) {
        waiter = handle;
        peer->m_statsWaits.insert(id, this);
    }
    SendStats await_resume() { return std::move(stats); }
};

Peer::Peer(const PeerConfig& config, QObject* parent)
    : QObject(parent) {
    // Whatever the pipeline or the element factory throws becomes a RoomError, so callers have one
    // exception type to handle.
    try {
        m_pipeline = std::make_unique<media::gst::Pipeline>(
            config.name, this, [this](GstMessage* m) { onMessage(m); });
        m_webrtc = media::gst::makeElement("webrtcbin");
    } catch (const std::exception& e) {
        throw RoomError(QString::fromUtf8(e.what()));
    }
    m_dispatch = m_pipeline->dispatch();
    // max-compat: every m-line keeps its own port (9) in one BUNDLE group, so servers that
    // ignore bundle-only sections still start our data channels.
    g_object_set(m_webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_COMPAT, "latency", 50u,
                 nullptr);
    if (!config.stunServer.isEmpty())
        g_object_set(m_webrtc, "stun-server", config.stunServer.toUtf8().constData(), nullptr);
    for (const QString& turn : config.turnServers) {
        gboolean ok = FALSE;
        g_signal_emit_by_name(m_webrtc, "add-turn-server", turn.toUtf8().constData(), &ok);
    }
    if (!config.localAddresses.isEmpty()) {
        // Reading the property yields a reference of our own, released after the loop.
        GObject* agent = nullptr;
        g_object_get(m_webrtc, "ice-agent", &agent, nullptr);
        for (const QString& address : config.localAddresses) {
            gboolean ok = FALSE;
            g_signal_emit_by_name(agent, "add-local-ip-address", address.toUtf8().constData(), &ok);
        }
        if (agent)
            g_object_unref(agent);
    }
    m_pipeline->add(m_webrtc);

    // The posted lambdas of both handlers hold a bare this, unlike the promise callbacks with
    // their QPointer. They rely on the destructor closing the dispatch and disconnecting the
    // handlers before the peer is gone.
    g_signal_connect(m_webrtc, "on-ice-candidate",
                     G_CALLBACK(+[](GstElement*, guint mline, gchar* candidate, gpointer p) {
                         auto* self = static_cast<Peer*>(p);
                         // The candidate string belongs to the signal emission, so it is copied
                         // before the call is posted.
                         const QString text = QString::fromUtf8(candidate);
                         self->m_dispatch->post(
                             [self, mline, text] { Q_EMIT self->iceCandidate(int(mline), text); });
                     }),
                     this);
    g_signal_connect(m_webrtc, "notify::connection-state",
                     G_CALLBACK(+[](GstElement* element, GParamSpec*, gpointer p) {
                         auto* self = static_cast<Peer*>(p);
                         int state = 0;
                         g_object_get(element, "connection-state", &state, nullptr);
                         self->m_dispatch->post([self, state] {
                             // Notifications can queue up and read the same state twice; comparing
                             // on the UI thread, where m_connectionState is written, emits each
                             // change once.
                             if (state == self->m_connectionState)
                                 return;
                             self->m_connectionState = state;
                             Q_EMIT self->connectionStateChanged(state);
                         });
                     }),
                     this);
    if (!m_pipeline->play())
        throw RoomError(QStringLiteral("webrtcbin did not start"));
    if (config.dataChannels) {
        // Only possible once webrtcbin has left NULL.
        GstStructure* reliable =
            gst_structure_new("config", "ordered", G_TYPE_BOOLEAN, TRUE, nullptr);
        // Unordered with no retransmits: a lost message is not sent again and a late one does not
        // hold up those after it.
        GstStructure* lossy = gst_structure_new("config", "ordered", G_TYPE_BOOLEAN, FALSE,
                                                "max-retransmits", G_TYPE_INT, 0, nullptr);
        GObject* channel = nullptr;
        // The signal returns a reference of our own, which is dropped at once because the channel
        // object is not used here.
        g_signal_emit_by_name(m_webrtc, "create-data-channel", "_reliable", reliable, &channel);
        if (channel)
            g_object_unref(channel);
        channel = nullptr;
        g_signal_emit_by_name(m_webrtc, "create-data-channel", "_lossy", lossy, &channel);
        if (channel)
            g_object_unref(channel);
        gst_structure_free(reliable);
        gst_structure_free(lossy);
    }
}

Peer::~Peer() {
    // No reply reaches a destroyed peer, and nothing else would resume a request still
    // waiting for one: complete each now, while the peer is whole.
    m_closing = true;
    // Each pass looks up begin() afresh because finishStats removes the entry and runs the waiting
    // coroutine, which may change the hash. If that coroutine asks for statistics again, m_closing
    // makes sendStats return an empty result without a new entry, so the loop ends.
    while (!m_statsWaits.isEmpty())
        finishStats(m_statsWaits.begin().key(), {});
    m_dispatch->close();
    // The handlers were connected with this as their data, so this removes them all. It has to
    // happen while the pipeline still keeps the element alive.
    if (m_webrtc)
        g_signal_handlers_disconnect_by_data(m_webrtc, this);
    m_pipeline.reset();
}

// Starts a webrtcbin action and returns its id at once; the outcome comes later as operationDone
// with that id. A null description means a create action, whose result text is the SDP.
quint64 Peer::startOperation(const char* action, GstWebRTCSessionDescription* description) {
    const quint64 id = m_nextOperation++;
    const bool wantsDescription = description == nullptr;
    auto* context = new PromiseContext{m_dispatch, this, id, wantsDescription};
    GstPromise* promise = gst_promise_new_with_change_func(
        [](GstPromise* promise, gpointer data) {
            auto* c = static_cast<PromiseContext*>(data);
            // The callback runs when the promise has left its pending state, so this does not
            // block. An interrupted or expired promise gives ok = false with an empty text.
            const GstPromiseResult result = gst_promise_wait(promise);
            const GstStructure* reply = gst_promise_get_reply(promise);
            bool ok = result == GST_PROMISE_RESULT_REPLIED;
            QString text;
            // webrtcbin also answers a refused action with a reply, so REPLIED alone is not
            // success; the error field decides.
            if (reply && gst_structure_has_field(reply, "error")) {
                GError* error = nullptr;
                gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr);
                text = error ? QString::fromUtf8(error->message) : QStringLiteral("refused");
                if (error)
                    g_error_free(error);
                ok = false;
            } else if (ok && c->wantsDescription && reply) {
                // create-offer answers with an offer field and create-answer with an answer field,
                // so one callback serves both.
                text = descriptionText(reply, gst_structure_has_field(reply, "offer") ? "offer"
                                                                                      : "answer");
                ok = !text.isEmpty();
            }
            // Copied out of the context, because the unref below may delete it before the posted
            // call runs.
            const quint64 id = c->id;
            QPointer<Peer> peer = c->peer;
            c->dispatch->post([peer, id, ok, text] {
                if (peer)
                    Q_EMIT peer->operationDone(id, ok, text);
            });
            // Drops the reference taken at creation. With the last reference the promise deletes
            // the context, so c must not be used after this.
            gst_promise_unref(promise);
        },
        context, [](gpointer p) { delete static_cast<PromiseContext*>(p); });
    // The argument before the promise differs by action: the set actions take a session
    // description, the create actions an options structure, and none is given.
    if (description)
        g_signal_emit_by_name(m_webrtc, action, description, promise);
    else
        g_signal_emit_by_name(m_webrtc, action, nullptr, promise);
    return id;
}

// operationDone is shared by all operations of the peer, so a wait may see another's result. With
// operations 1 and 2 running, the waiter for 2 skips the signal for 1 and waits again, with a
// fresh timeout.
QCoro::Task<QString> Peer::waitOperation(quint64 id) {
    QPointer<Peer> self(this);
    while (true) {
        const auto result =
            co_await media::nextSignal(this, &Peer::operationDone, kOperationTimeout);
        // The peer may have been destroyed while the coroutine was suspended, so this comes before
        // any further use of a member.
        if (!self)
            throw RoomError(QStringLiteral("closed"));
        if (!result)
            throw RoomError(QStringLiteral("webrtcbin did not answer"));
        const auto& [doneId, ok, text] = *result;
        if (doneId != id)
            continue;
        if (!ok)
            throw RoomError(QStringLiteral("webrtcbin refused: ") + text);
        co_return text;
    }
}

// Only produces the text; the offer takes effect once it is passed to setLocalDescription.
QCoro::Task<QString> Peer::createOffer() {
    co_return co_await waitOperation(startOperation("create-offer", nullptr));
}

QCoro::Task<QString> Peer::createAnswer() {
    co_return co_await waitOperation(startOperation("create-answer", nullptr));
}

namespace {

// The caller owns the result and frees it with gst_webrtc_session_description_free.
GstWebRTCSessionDescription* makeDescription(bool offer, const QString& sdp) {
    GstSDPMessage* message = nullptr;
    gst_sdp_message_new_from_text(sdp.toUtf8().constData(), &message);
    if (!message)
        throw RoomError(QStringLiteral("unreadable SDP"));
    // The description takes over the message, so the message is not freed separately.
    return gst_webrtc_session_description_new(
        offer ? GST_WEBRTC_SDP_TYPE_OFFER : GST_WEBRTC_SDP_TYPE_ANSWER, message);
}

} // namespace

QCoro::Task<void> Peer::setLocalDescription(bool offer, QString sdp) {
    GstWebRTCSessionDescription* d = makeDescription(offer, sdp);
    const quint64 id = startOperation("set-local-description", d);
    // Freed before the wait, so a refusal or timeout thrown by waitOperation cannot leak it.
    gst_webrtc_session_description_free(d);
    co_await waitOperation(id);
}

QCoro::Task<void> Peer::setRemoteDescription(bool offer, QString sdp) {
    GstWebRTCSessionDescription* d = makeDescription(offer, sdp);
    const quint64 id = startOperation("set-remote-description", d);
    gst_webrtc_session_description_free(d);
    co_await waitOperation(id);
}

void Peer::addIceCandidate(int mlineIndex, const QString& candidate) {
    // The signal takes an unsigned index; -1 would turn into 4294967295.
    if (mlineIndex < 0)
        return;
    g_signal_emit_by_name(m_webrtc, "add-ice-candidate", guint(mlineIndex),
                          candidate.toUtf8().constData());
}

QCoro::Task<SendStats> Peer::sendStats() {
    if (m_closing)
        co_return {};
    const quint64 id = m_nextOperation++;
    auto* context = new PromiseContext{m_dispatch, this, id, false};
    // The reply is read on the callback's thread into a plain SendStats value, and only that value
    // crosses to the UI thread.
    GstPromise* promise = gst_promise_new_with_change_func(
        [](GstPromise* promise, gpointer data) {
            auto* c = static_cast<PromiseContext*>(data);
            SendStats stats;
            // Without a usable reply stats stays empty but is still posted below, so the waiter
            // need not run into its timeout.
            if (gst_promise_wait(promise) == GST_PROMISE_RESULT_REPLIED) {
                if (const GstStructure* reply = gst_promise_get_reply(promise)) {
                    gst_structure_foreach(
                        reply,
                        [](GQuark, const GValue* value, gpointer out) -> gboolean {
                            // The reply nests one structure per statistics object. Returning TRUE
                            // moves on to the next field; FALSE would end the walk and lose the
                            // rest.
                            if (!GST_VALUE_HOLDS_STRUCTURE(value))
                                return TRUE;
                            auto* stats = static_cast<SendStats*>(out);
                            const GstStructure* s = gst_value_get_structure(value);
                            GstWebRTCStatsType type{};
                            if (!gst_structure_get(s, "type", GST_TYPE_WEBRTC_STATS_TYPE, &type,
                                                   nullptr))
                                return TRUE;
                            // Transport-wide feedback, on the candidate pair in use.
                            GstStructure* twcc = nullptr;
                            if (type == GST_WEBRTC_STATS_CANDIDATE_PAIR &&
                                gst_structure_get(s, "gst-twcc-stats", GST_TYPE_STRUCTURE, &twcc,
                                                  nullptr) &&
                                twcc) {
                                // Fields the structure lacks keep their defaults, -1 for the rates
                                // and the loss, so a missing value differs from a measured zero.
                                SendStats::Twcc t;
                                guint sent = 0;
                                guint received = 0;
                                guint packets = 0;
                                gst_structure_get_double(twcc, "packet-loss-pct", &t.lossPercent);
                                if (gst_structure_get_uint(twcc, "bitrate-sent", &sent))
                                    t.bitrateSent = sent;
                                if (gst_structure_get_uint(twcc, "bitrate-recv", &received))
                                    t.bitrateReceived = received;
                                if (gst_structure_get_uint(twcc, "packets-sent", &packets))
                                    t.packets = int(packets);
                                stats->twcc = t;
                                // gst_structure_get handed out a copy of the nested structure.
                                gst_structure_free(twcc);
                            }
                            guint ssrc = 0;
                            // Everything below is keyed by SSRC. The candidate pair's feedback has
                            // to be read before this return, since it does not depend on one.
                            if (!gst_structure_get_uint(s, "ssrc", &ssrc))
                                return TRUE;
                            guint64 sent = 0;
                            if (type == GST_WEBRTC_STATS_OUTBOUND_RTP &&
                                gst_structure_get_uint64(s, "bytes-sent", &sent))
                                stats->bytes.insert(ssrc, sent);
                            guint pli = 0;
                            guint fir = 0;
                            // The single | is deliberate: || would stop after a PLI count was
                            // found and leave fir at 0. With 3 PLIs and 1 FIR the entry is 4; with
                            // || it would be 3.
                            if (type == GST_WEBRTC_STATS_OUTBOUND_RTP &&
                                (gst_structure_get_uint(s, "pli-count", &pli) |
                                 gst_structure_get_uint(s, "fir-count", &fir)))
                                stats->keyFrameRequests.insert(ssrc, pli + fir);
                            if (type == GST_WEBRTC_STATS_REMOTE_INBOUND_RTP) {
                                SendStats::Remote r;
                                gdouble v = 0;
                                if (gst_structure_get_double(s, "fraction-lost", &v))
                                    r.fractionLost = v;
                                if (gst_structure_get_double(s, "round-trip-time", &v))
                                    r.rttSeconds = v;
                                stats->remote.insert(ssrc, r);
                            }
                            return TRUE;
                        },
                        &stats);
                }
            }
            QPointer<Peer> peer = c->peer;
            const quint64 id = c->id;
            c->dispatch->post([peer, id, stats] {
                if (peer)
                    peer->finishStats(id, stats);
            });
            gst_promise_unref(promise);
        },
        context, [](gpointer p) { delete static_cast<PromiseContext*>(p); });
    g_signal_emit_by_name(m_webrtc, "get-stats", nullptr, promise);
    // The peer is the timer's context, so the timeout dies with it. After a reply in time it finds
    // no entry and does nothing.
    QTimer::singleShot(kStatsTimeout, this, [this, id] { finishStats(id, {}); });
    StatsWait wait{this, id, {}, {}};
    // Nothing after this touches the peer, because the coroutine may be resumed from the peer's
    // destructor.
    SendStats stats = co_await wait;
    co_return stats;
}

void Peer::finishStats(quint64 id, const SendStats& stats) {
    // Taking the entry out before resuming lets only the first of reply, timeout and destructor
    // complete the request; take gives null for an unknown id.
    StatsWait* wait = m_statsWaits.take(id);
    if (!wait)
        return; // completed already (a reply after its timeout, or the other way round)
    wait->stats = stats;
    // Must stay last: the coroutine runs on from here, its frame and wait with it may be gone on
    // return, and it may start new requests.
    wait->waiter.resume();
}

// An error is only reported through failed; the pipeline is left as it is, and what follows is up
// to the receiver.
void Peer::onMessage(GstMessage* message) {
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        const QString text = media::gst::errorText(message);
        qWarning("webrtc %s: %s", GST_OBJECT_NAME(m_pipeline->element()), qPrintable(text));
        Q_EMIT failed(text);
    }
}

} // namespace zo::livekit
