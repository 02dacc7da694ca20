/*
 * Fills Settings from the command line and the environment. parse builds one table of options,
 * each with a function that checks a text and writes it to its target; the same table feeds the
 * command-line parser and the loop that applies the values. An option that is not given leaves its
 * default in place. What depends on several values, such as simulate on seed, is worked out after
 * the loop. The first bad value stops the work with a message.
 */
#include "settings.h"

#include <QCommandLineParser>
#include <QProcessEnvironment>

#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

// apply returns false for a text it refuses; parse then names the option in its message.
struct Option {
    QString name;
    QString help;
    QString valueName;
    std::function<bool(const QString&)> apply;
};

// Turns control-port into ZOLVO_DEVSERVER_CONTROL_PORT. The copy is needed because replace changes
// the string it is called on.
QString envName(const QString& option) {
    return u"ZOLVO_DEVSERVER_"_s + QString(option).replace(u'-', u'_').toUpper();
}

// Reads into a wider type first: 70000 cut straight to 16 bits would become port 4464 instead of
// being refused.
std::function<bool(const QString&)> port(quint16* out) {
    return [out](const QString& v) {
        bool ok = false;
        const uint p = v.toUInt(&ok);
        if (!ok || p > 65535)
            return false;
        *out = quint16(p);
        return true;
    };
}

// Both ends of the range are allowed. The target is written only after the check, so a refused
// text leaves it as it was.
std::function<bool(const QString&)> integer(int* out, int min, int max) {
    return [out, min, max](const QString& v) {
        bool ok = false;
        const int n = v.toInt(&ok);
        if (!ok || n < min || n > max)
            return false;
        *out = n;
        return true;
    };
}

// Accepts fractions such as 2.5, and zero.
std::function<bool(const QString&)> real(double* out) {
    return [out](const QString& v) {
        bool ok = false;
        const double n = v.toDouble(&ok);
        if (!ok || n < 0 || n > 10000)
            return false;
        *out = n;
        return true;
    };
}

// Takes any text, the empty one too; host, seed and simulate are checked later in parse.
std::function<bool(const QString&)> text(QString* out) {
    return [out](const QString& v) {
        *out = v;
        return true;
    };
}

// An empty secret is an error, not a way back to the default.
std::function<bool(const QString&)> secret(QByteArray* out) {
    return [out](const QString& v) {
        if (v.isEmpty())
            return false;
        *out = v.toUtf8();
        return true;
    };
}

std::function<bool(const QString&)> nonEmpty(QString* out) {
    return [out](const QString& v) {
        if (v.isEmpty())
            return false;
        *out = v;
        return true;
    };
}

} // namespace

// The options hold pointers to the fields and to the locals simulateMode and hostText, so the
// table must not outlive this call. When it returns false, options ahead of the bad one may
// already be applied, which leaves the object partly filled.
bool Settings::parse(const QStringList& arguments, QString* error) {
    QString simulateMode = u"auto"_s;
    QString hostText;
    const std::vector<Option> options = {
        {u"host"_s, u"Address the control, data and site listeners bind to."_s, u"address"_s,
         text(&hostText)},
        {u"control-port"_s, u"Control plane port (0: any free port)."_s, u"port"_s,
         port(&controlPort)},
        {u"data-port"_s, u"Data plane port (0: any free port)."_s, u"port"_s, port(&dataPort)},
        {u"site-port"_s, u"Public site and speed-test port (0: any free port)."_s, u"port"_s,
         port(&sitePort)},
        {u"admin-port"_s, u"Admin interface port, loopback only (0: any free port)."_s, u"port"_s,
         port(&adminPort)},
        {u"data-dir"_s, u"Folder that keeps the database and stored objects between runs."_s,
         u"folder"_s, text(&dataDir)},
        {u"seed"_s, u"Seed data on a fresh database: \"demo\"."_s, u"name"_s, text(&seed)},
        {u"simulate"_s, u"Simulated buyers: on, off or auto (on with --seed demo)."_s, u"mode"_s,
         text(&simulateMode)},
        {u"sim-seed"_s, u"Seed of the simulated buyers."_s, u"number"_s,
         [this](const QString& v) {
             // toULongLong gives 0 on bad text; returning ok makes parse fail then, so that 0 is
             // not taken for a chosen seed.
             bool ok = false;
             simSeed = v.toULongLong(&ok);
             return ok;
         }},
        {u"sim-tick-ms"_s, u"Milliseconds between two simulation steps."_s, u"ms"_s,
         integer(&simTickMs, 50, 600000)},
        {u"sim-chat-per-minute"_s, u"Chat messages per minute while live."_s, u"rate"_s,
         real(&simChatPerMinute)},
        {u"sim-offers-per-minute"_s, u"Offers per minute while live."_s, u"rate"_s,
         real(&simOffersPerMinute)},
        {u"offer-answer-minutes"_s, u"Minutes a buyer's offer waits for the seller."_s,
         u"minutes"_s, integer(&offerAnswerMinutes, 1, 1440)},
        {u"sim-max-viewers"_s, u"Most simulated viewers of one live."_s, u"number"_s,
         integer(&simMaxViewers, 0, 100000)},
        {u"plane-code"_s, u"Market code of the data plane."_s, u"code"_s, nonEmpty(&planeCode)},
        {u"plane-currency"_s, u"Currency of the data plane's market."_s, u"code"_s,
         nonEmpty(&planeCurrency)},
        {u"control-jwt-secret"_s, u"Signing secret of the control plane's tokens and API key."_s,
         u"secret"_s, secret(&controlJwtSecret)},
        {u"data-jwt-secret"_s, u"Signing secret of the data plane's tokens."_s, u"secret"_s,
         secret(&dataJwtSecret)},
        {u"data-api-key"_s, u"API key of the data plane."_s, u"key"_s, nonEmpty(&dataApiKey)},
        {u"admin-token"_s, u"Bearer token of the admin interface."_s, u"token"_s,
         nonEmpty(&adminToken)},
        {u"demo-password"_s, u"Password of the demo accounts."_s, u"password"_s,
         nonEmpty(&demoPassword)},
        {u"livekit-url"_s, u"LiveKit server address handed out with publish grants."_s, u"url"_s,
         nonEmpty(&livekitUrl)},
        {u"livekit-api-key"_s, u"LiveKit API key."_s, u"key"_s, nonEmpty(&livekitApiKey)},
        {u"livekit-api-secret"_s, u"LiveKit API secret."_s, u"secret"_s, secret(&livekitApiSecret)},
        {u"livekit-token-ttl"_s, u"Lifetime of LiveKit tokens in seconds."_s, u"seconds"_s,
         integer(&livekitTokenTtl, 60, 7 * 86400)},
        {u"access-token-ttl"_s, u"Lifetime of access tokens in seconds."_s, u"seconds"_s,
         integer(&accessTokenTtl, 5, 7 * 86400)},
        {u"refresh-token-ttl"_s, u"Lifetime of refresh tokens in seconds."_s, u"seconds"_s,
         integer(&refreshTokenTtl, 5, 366 * 86400)},
        {u"http-head-deadline-ms"_s, u"Milliseconds a request head may take to arrive."_s, u"ms"_s,
         integer(&httpHeadDeadlineMs, 100, 600000)},
        {u"http-min-body-rate"_s, u"Bytes per second a request body must at least arrive at."_s,
         u"rate"_s, integer(&httpMinBodyRate, 0, 1 << 30)},
        {u"http-peer-connections"_s, u"Connections one address may hold on a listener."_s,
         u"number"_s, integer(&httpPeerConnections, 1, 100000)},
        {u"exchange-ttl"_s, u"Lifetime of exchange token hashes in seconds."_s, u"seconds"_s,
         integer(&exchangeTtl, 1, 3600)},
        {u"signin-max-failures"_s, u"Failed sign-ins per e-mail before answering 429."_s,
         u"number"_s, integer(&signInMaxFailures, 1, 100000)},
        {u"signin-window"_s, u"Seconds over which failed sign-ins are counted."_s, u"seconds"_s,
         integer(&signInWindow, 1, 86400)},
        {u"frame-verdict"_s,
         u"Default frame verdict: none, skipped, paused, warned:<type>[:<grace>], "
         u"grace:<type>:<seconds>, ended:<type>."_s,
         u"rule"_s, nonEmpty(&frameVerdict)},
    };

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Zolvo local marketplace backend"_s);
    parser.addHelpOption();
    for (const Option& o : options)
        parser.addOption(QCommandLineOption(o.name, o.help, o.valueName));
    // A switch without a value, so it stays out of the table, whose options all take one.
    parser.addOption(QCommandLineOption(u"log-requests"_s, u"Print one line per request."_s));
    // QCommandLineParser::parse, unlike process, neither prints nor exits, so the error text goes
    // back to the caller.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return false;
    }
    // Help also returns false with its text in error, so the return value alone does not tell it
    // from a bad option.
    if (parser.isSet(u"help"_s)) {
        *error = parser.helpText();
        return false;
    }
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const Option& o : options) {
        QString value;
        bool given = false;
        // The command line wins over the environment. The flag tells an absent value from an empty
        // one: an empty text is still applied, which nonEmpty refuses and text accepts.
        if (parser.isSet(o.name)) {
            value = parser.value(o.name);
            given = true;
        } else if (env.contains(envName(o.name))) {
            value = env.value(envName(o.name));
            given = true;
        }
        // The message names the option even when the value came from the environment.
        if (given && !o.apply(value)) {
            *error = u"Invalid value for --"_s + o.name;
            return false;
        }
    }
    // In the environment only the exact value 1 turns this on; true or yes does not.
    logRequests =
        parser.isSet(u"log-requests"_s) || env.value(envName(u"log-requests"_s)) == "1"_L1;
    // setAddress reads numeric addresses and looks up no names, so localhost is refused; an empty
    // text keeps the default address.
    if (!hostText.isEmpty() && !host.setAddress(hostText)) {
        *error = u"Invalid value for --host"_s;
        return false;
    }
    if (!seed.isEmpty() && seed != "demo"_L1) {
        *error = u"Unknown seed (only \"demo\")"_s;
        return false;
    }
    // Needs the final seed, so it comes after the loop: auto with seed demo gives true, auto
    // without a seed gives false.
    if (simulateMode == "auto"_L1)
        simulate = seed == "demo"_L1;
    else if (simulateMode == "on"_L1)
        simulate = true;
    else if (simulateMode == "off"_L1)
        simulate = false;
    else {
        *error = u"Invalid value for --simulate (on, off, auto)"_s;
        return false;
    }
    return true;
}

} // namespace devserver
