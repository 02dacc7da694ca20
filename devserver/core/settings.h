#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QStringList>

namespace devserver {

// Every address, key and secret of the local backend. Each has a command-line option and an
// environment variable ZOLVO_DEVSERVER_<OPTION IN UPPER SNAKE CASE>; the defaults are the
// development values that the studio's config/public.json points at.
struct Settings {
    QHostAddress host = QHostAddress::LocalHost;
    quint16 controlPort = 54320;
    quint16 dataPort = 54321;
    quint16 sitePort = 54322;
    quint16 adminPort = 54329;

    QString dataDir; // empty: a temporary folder removed at exit
    QString seed;    // "" or "demo"
    bool simulate = false;
    quint64 simSeed = 7;
    int simTickMs = 1000;
    double simChatPerMinute = 20;
    double simOffersPerMinute = 4;
    int offerAnswerMinutes = 10; // how long a buyer's offer waits for the seller
    int simMaxViewers = 120;

    QString planeCode = QStringLiteral("BO");
    QString planeCurrency = QStringLiteral("BOB");

    QByteArray controlJwtSecret = "zolvo-dev-control-jwt-secret-not-for-production";
    QByteArray dataJwtSecret = "zolvo-dev-bo-jwt-secret-not-for-production";
    QString dataApiKey = QStringLiteral("zolvo_bo_publishable_dev_k7Qm2Xv9Lp4Wn8Rt3Hy6B");
    QString adminToken = QStringLiteral("zolvo-dev-admin-token");
    QString demoPassword = QStringLiteral("zolvo-demo-2025");

    QString livekitUrl = QStringLiteral("ws://127.0.0.1:7880");
    QString livekitApiKey = QStringLiteral("devkey");
    QByteArray livekitApiSecret = "secret";
    int livekitTokenTtl = 6 * 3600;

    int accessTokenTtl = 3600;
    int refreshTokenTtl = 30 * 86400;
    int exchangeTtl = 60;
    int signInMaxFailures = 5;
    int signInWindow = 300;
    QString frameVerdict = QStringLiteral("none");
    bool logRequests = false;

    // What a client may take of a listener: a request head must arrive within the deadline of
    // its first byte, a body at the minimum rate (after a few seconds of grace); one address
    // holds at most this many connections.
    int httpHeadDeadlineMs = 10000;
    int httpMinBodyRate = 8 * 1024;
    int httpPeerConnections = 32;

    // Parses the command line and the environment; false with a message on a bad value.
    bool parse(const QStringList& arguments, QString* error);
};

} // namespace devserver
