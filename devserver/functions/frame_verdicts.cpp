/*
 * Supplies frame verdicts as JSON objects, taking queued ones first and then a default, and checks
 * verdicts built from short text rules or passed in as JSON.
 */
#include "frame_verdicts.h"

using namespace Qt::StringLiterals;

namespace devserver {

const QStringList& FrameVerdicts::actions() {
    static const QStringList list = {u"none"_s,   u"skipped"_s, u"paused"_s,
                                     u"warned"_s, u"grace"_s,   u"ended"_s};
    return list;
}

// Reads action:contact_type:grace_seconds, where the last two may be left out. "grace:phone:30"
// gives action grace, contact_type phone and grace_seconds 30, while "warned" alone fails in
// validate. The output is written only on success.
bool FrameVerdicts::parseRule(const QString& rule, QJsonObject* verdict) {
    const QStringList parts = rule.split(u':');
    QJsonObject v{{u"action"_s, parts.value(0)}};
    if (parts.size() > 1)
        v.insert(u"contact_type"_s, parts[1]);
    if (parts.size() > 2) {
        bool ok = false;
        const int grace = parts[2].toInt(&ok);
        if (!ok)
            return false;
        v.insert(u"grace_seconds"_s, grace);
    }
    if (parts.size() > 3)
        return false;
    QString error;
    if (!validate(v, &error))
        return false;
    *verdict = v;
    return true;
}

bool FrameVerdicts::validate(const QJsonObject& v, QString* error) {
    const QString action = v.value("action"_L1).toString();
    if (!actions().contains(action)) {
        *error = u"action must be one of: "_s + actions().join(u", "_s);
        return false;
    }
    // A null contact_type passes like an absent one, whereas a null grace_seconds is refused
    // below.
    const QJsonValue type = v.value("contact_type"_L1);
    if (!type.isUndefined() && !type.isNull() && !type.isString()) {
        *error = u"contact_type must be a text"_s;
        return false;
    }
    const QJsonValue grace = v.value("grace_seconds"_L1);
    if (!grace.isUndefined() && (!grace.isDouble() || grace.toDouble() < 0)) {
        *error = u"grace_seconds must be a number of seconds"_s;
        return false;
    }
    // toString gives an empty string for an absent or null value, so this one test covers those
    // and "".
    if ((action == "warned"_L1 || action == "grace"_L1 || action == "ended"_L1) &&
        type.toString().isEmpty()) {
        *error = u"contact_type is required for "_s + action;
        return false;
    }
    return true;
}

// Queued verdicts are used up in order; the default is returned as often as needed.
QJsonObject FrameVerdicts::next() {
    if (!m_queue.isEmpty())
        return m_queue.takeFirst();
    return m_default;
}

} // namespace devserver
