/*
 * Keeps two lists in memory: faults that change how chosen requests are answered, and a log of the
 * requests handled. App::run drives both: it calls take before handling a request, uses apply to
 * alter or replace the answer, and adds a log entry at the end. The admin interface fills, lists
 * and clears them. Nothing is stored on disk, so both start empty with the process.
 */
#include "faults.h"

#include "core/util.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace devserver {

namespace {
constexpr int kMaxLog = 5000;
} // namespace

// Fills every field first, with defaults for absent ones, then checks them; the first failed check
// sets the message. A missing path or kind reads as empty text and is refused.
std::optional<Faults::Fault> Faults::fromJson(const QJsonObject& o, QString* error) {
    Fault f;
    f.listener = o.value("listener"_L1).toString();
    // Upper case here because take compares methods exactly.
    f.method = o.value("method"_L1).toString().toUpper();
    f.path = o.value("path"_L1).toString();
    f.exact = o.value("exact"_L1).toBool(false);
    f.kind = o.value("kind"_L1).toString();
    f.status = o.value("status"_L1).toInt(503);
    f.delayMs = o.value("delay_ms"_L1).toInt(0);
    f.remaining = o.value("count"_L1).toInt(-1);
    if (!f.path.startsWith(u'/')) {
        *error = u"path must start with /"_s;
        return std::nullopt;
    }
    if (!f.listener.isEmpty() && f.listener != "control"_L1 && f.listener != "data"_L1 &&
        f.listener != "site"_L1) {
        *error = u"listener must be control, data or site"_s;
        return std::nullopt;
    }
    if (f.kind != "delay"_L1 && f.kind != "status"_L1 && f.kind != "malformed"_L1 &&
        f.kind != "drop"_L1) {
        *error = u"kind must be delay, status, malformed or drop"_s;
        return std::nullopt;
    }
    // The status matters only for this kind, so it is not checked for the others.
    if (f.kind == "status"_L1 && (f.status < 400 || f.status > 599)) {
        *error = u"status must be between 400 and 599"_s;
        return std::nullopt;
    }
    if (f.delayMs < 0 || f.delayMs > 120000) {
        *error = u"delay_ms must be between 0 and 120000"_s;
        return std::nullopt;
    }
    // 0 must be refused: take counts down only values above 0, so a fault with 0 would never run
    // out.
    if (f.remaining == 0 || f.remaining < -1) {
        *error = u"count must be a positive number (or absent for until cleared)"_s;
        return std::nullopt;
    }
    return f;
}

QJsonObject Faults::toJson(const Fault& f) {
    return QJsonObject{
        {u"id"_s, f.id},         {u"listener"_s, f.listener}, {u"method"_s, f.method},
        {u"path"_s, f.path},     {u"exact"_s, f.exact},       {u"kind"_s, f.kind},
        {u"status"_s, f.status}, {u"delay_ms"_s, f.delayMs},  {u"count"_s, f.remaining}};
}

int Faults::add(Fault f) {
    // Replaces whatever id the caller set. The counter is not reset by clear, so ids are not
    // reused.
    f.id = m_nextId++;
    m_faults.append(f);
    return f.id;
}

// Faults are tried in the order they were added and only the first match is used up; a later one
// for the same path waits until the earlier is gone.
std::optional<Faults::Fault> Faults::take(const QString& listener, const HttpRequest& req) {
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        Fault& f = m_faults[i];
        if (!f.listener.isEmpty() && f.listener != listener)
            continue;
        if (!f.method.isEmpty() && f.method.toLatin1() != req.method)
            continue;
        // The prefix is compared as plain text, not by path segments: /rest also matches /restore.
        if (f.exact ? req.path != f.path : !req.path.startsWith(f.path))
            continue;
        // Copied because f refers into the list and removeAt would leave it dangling. With a count
        // of 2, the first use leaves 1 and the second reaches 0 and removes the fault.
        const Fault used = f;
        if (f.remaining > 0 && --f.remaining == 0)
            m_faults.removeAt(i);
        return used;
    }
    return std::nullopt;
}

// Only a delay keeps the normal answer. Status and malformed build their own but still honour
// delayMs; drop ignores it.
HttpResponse Faults::apply(const Fault& f, HttpResponse normal) {
    if (f.kind == "drop"_L1) {
        HttpResponse r;
        r.drop = true;
        return r;
    }
    if (f.kind == "status"_L1) {
        HttpResponse r = HttpResponse::json(
            f.status, QJsonObject{{u"message"_s, u"Servicio no disponible por un momento."_s},
                                  {u"code"_s, QString::number(f.status)},
                                  {u"details"_s, QJsonValue()},
                                  {u"hint"_s, QJsonValue()}});
        r.delayMs = f.delayMs;
        return r;
    }
    if (f.kind == "malformed"_L1) {
        // Status 200 with JSON cut off midway, so the client fails in parsing rather than on the
        // status.
        HttpResponse r = HttpResponse::bytes(200, "application/json; charset=utf-8",
                                             "{\"access_token\": [1, 2,");
        r.delayMs = f.delayMs;
        return r;
    }
    normal.delayMs = f.delayMs;
    return normal;
}

void CallLog::add(Entry e) {
    // The number is assigned here, so callers may pass any value. Once the log exceeds 5000
    // entries the oldest go: the 5001st pushes out the first.
    e.seq = m_seq++;
    m_entries.append(e);
    if (m_entries.size() > kMaxLog)
        m_entries.remove(0, m_entries.size() - kMaxLog);
}

QList<CallLog::Entry> CallLog::since(qint64 seq) const {
    QList<Entry> out;
    // Strictly greater, so passing the last number seen does not return that entry again.
    for (const Entry& e : m_entries)
        if (e.seq > seq)
            out.append(e);
    return out;
}

QJsonObject CallLog::toJson(const Entry& e) {
    return QJsonObject{{u"seq"_s, e.seq},
                       {u"at"_s, isoTimeText(e.at)},
                       {u"listener"_s, e.listener},
                       {u"method"_s, e.method},
                       {u"path"_s, e.path},
                       {u"rpc"_s, e.rpc.isEmpty() ? QJsonValue() : QJsonValue(e.rpc)},
                       {u"user_id"_s, e.userId.isEmpty() ? QJsonValue() : QJsonValue(e.userId)},
                       {u"status"_s, e.status},
                       {u"ms"_s, e.ms},
                       {u"fault"_s, e.fault.isEmpty() ? QJsonValue() : QJsonValue(e.fault)}};
}

} // namespace devserver
