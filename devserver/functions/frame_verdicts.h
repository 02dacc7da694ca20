#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace devserver {

// What live-frame-check answers: a queue of next verdicts set by the admin interface, then a
// default rule. A verdict is {action, contact_type, grace_seconds}; action "paused" makes the
// function answer 503.
class FrameVerdicts {
public:
    static const QStringList& actions();
    // "none", "skipped", "paused", "warned:<type>[:<grace>]", "grace:<type>:<seconds>",
    // "ended:<type>"; false when the text is not such a rule.
    static bool parseRule(const QString& rule, QJsonObject* verdict);
    // Checks a verdict object given to the admin interface; false with a message.
    static bool validate(const QJsonObject& verdict, QString* error);

    void setDefault(const QJsonObject& verdict) { m_default = verdict; }
    QJsonObject defaultVerdict() const { return m_default; }
    void enqueue(const QJsonObject& verdict) { m_queue.append(verdict); }
    void clearQueue() { m_queue.clear(); }
    int queued() const { return int(m_queue.size()); }
    QJsonObject next();

private:
    QJsonObject m_default{{QStringLiteral("action"), QStringLiteral("none")}};
    QList<QJsonObject> m_queue;
};

} // namespace devserver
