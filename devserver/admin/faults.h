#pragma once

#include "http/http_message.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace devserver {

// Faults injected on chosen paths: a delay before the normal answer, a 503 or 520 answer,
// a malformed JSON body, or a connection dropped without an answer.
class Faults {
public:
    struct Fault {
        int id = 0;
        QString listener; // "control", "data", "site" or empty for all
        QString method;   // empty for any
        QString path;     // a prefix of the path, or the exact path when `exact`
        bool exact = false;
        QString kind; // "delay", "status", "malformed", "drop"
        int status = 503;
        int delayMs = 0;
        int remaining = -1; // -1: until cleared
    };

    // Reads a fault from the admin interface's JSON; nullopt with a message when invalid.
    static std::optional<Fault> fromJson(const QJsonObject& o, QString* error);
    static QJsonObject toJson(const Fault& f);

    int add(Fault f);
    void clear() { m_faults.clear(); }
    QList<Fault> list() const { return m_faults; }

    // The fault that applies to this request, counted as used; nullopt when none.
    std::optional<Fault> take(const QString& listener, const HttpRequest& req);
    // Applies a fault to the normal answer (or in its place).
    static HttpResponse apply(const Fault& f, HttpResponse normal);

private:
    QList<Fault> m_faults;
    int m_nextId = 1;
};

// The calls received, newest last, without headers, bodies or anything secret.
class CallLog {
public:
    struct Entry {
        qint64 seq;
        qint64 at;
        QString listener;
        QString method;
        QString path;
        QString rpc;
        QString userId;
        int status;
        qint64 ms;
        QString fault;
    };
    void add(Entry e);
    QList<Entry> since(qint64 seq) const;
    void clear() { m_entries.clear(); }
    qint64 nextSeq() const { return m_seq; }
    static QJsonObject toJson(const Entry& e);

private:
    QList<Entry> m_entries;
    qint64 m_seq = 1;
};

} // namespace devserver
