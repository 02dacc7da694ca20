// A real livekit-server on loopback for tests (scripts/livekit-dev with free ports), access
// tokens for it, and the Python test subscriber. Both tools are installed by
// scripts/setup.d/20-livekit.sh; without them the tests skip, except in CI where they fail.
#pragma once

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include <memory>

#include <csignal>
#include <sys/prctl.h>

namespace testing {

// Starts a livekit-server and a Python subscriber as child processes and makes the signed tokens
// with which clients join. LiveKitServer picks free ports, runs the script from the source
// directory and polls over HTTP until the server answers; its key and secret go both to the server
// and into token(). Subscriber takes a URL and a token and gathers the JSON lines its child
// prints, which needs a running event loop or waitFinished(). The source directory comes from
// ZOLVO_SOURCE_DIR, and missingTools() lets a test check for both programs first.
inline QString sourceDir() {
    return QString::fromLocal8Bit(qgetenv("ZOLVO_SOURCE_DIR"));
}

// Unset, empty, 0 and false in any letter case mean no; whatever else is set means yes, so FALSE
// gives false and 1 gives true.
inline bool inCi() {
    const QByteArray ci = qgetenv("CI").toLower();
    return !ci.isEmpty() && ci != "0" && ci != "false";
}

// Empty when the tools are there; else what is missing.
inline QString missingTools() {
    QStringList missing;
    if (!QFileInfo(sourceDir() + QStringLiteral("/.tools/bin/livekit-server")).isExecutable())
        missing << QStringLiteral(".tools/bin/livekit-server");
    if (!QFileInfo(sourceDir() + QStringLiteral("/.venv/bin/python")).isExecutable())
        missing << QStringLiteral(".venv/bin/python");
    // With both tools absent this gives ".tools/bin/livekit-server, .venv/bin/python", ready for a
    // skip or failure message.
    return missing.join(QStringLiteral(", "));
}

// Children die with the test, even when it crashes.
inline void dieWithParent(QProcess& process) {
    // Must be called before start(): the modifier runs in the child between fork and exec, and the
    // death signal it sets is kept across the exec.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// The form a JWT needs: the URL alphabet and no padding. The single byte ff is /w== in plain
// Base64 and _w here.
inline QByteArray base64Url(const QByteArray& data) {
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// An HS256 access token with a room grant.
inline QString accessToken(const QString& key, const QString& secret, const QString& identity,
                           const QString& room, bool canPublish, bool canSubscribe,
                           int ttlSeconds = 3600) {
    // Both limits come from one reading of the clock. Validity begins 10 seconds back, so a server
    // whose clock is slightly behind still accepts a new token; with the default lifetime it ends
    // 3600 seconds ahead.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QJsonObject video{{QStringLiteral("room"), room},
                      {QStringLiteral("roomJoin"), true},
                      {QStringLiteral("canPublish"), canPublish},
                      {QStringLiteral("canSubscribe"), canSubscribe}};
    QJsonObject claims{{QStringLiteral("iss"), key},
                       {QStringLiteral("sub"), identity},
                       {QStringLiteral("name"), identity},
                       {QStringLiteral("nbf"), now - 10},
                       {QStringLiteral("exp"), now + ttlSeconds},
                       {QStringLiteral("video"), video}};
    const QByteArray header = base64Url(R"({"alg":"HS256","typ":"JWT"})");
    const QByteArray payload = base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    // The signature covers the two encoded parts with the dot between them, exactly as sent.
    // Encoding the JSON again could give other bytes, so the same header and payload are joined
    // below.
    const QByteArray signature = base64Url(QMessageAuthenticationCode::hash(
        header + '.' + payload, secret.toUtf8(), QCryptographicHash::Sha256));
    return QString::fromLatin1(header + '.' + payload + '.' + signature);
}

// Checks two TCP ports and one UDP port: 20000 stands for TCP 20000 and 20001 and UDP 20002. The
// sockets are held together and released on return, so the answer describes that moment and
// reserves nothing.
inline bool portsFree(int port) {
    QTcpServer a;
    QTcpServer b;
    QUdpSocket u;
    return a.listen(QHostAddress::LocalHost, quint16(port)) &&
           b.listen(QHostAddress::LocalHost, quint16(port + 1)) &&
           u.bind(QHostAddress::LocalHost, quint16(port + 2));
}

// Owns one server process at a time. The port is chosen at the first start() and kept after stop()
// and kill(), so a server started again has the same URL and clients can reconnect to it.
class LiveKitServer {
public:
    const QString key = QStringLiteral("devkey");
    const QString secret = QStringLiteral("secret");

    ~LiveKitServer() { stop(); }

    // Starts on free loopback ports and waits until it answers.
    bool start() {
        if (m_port == 0) {
            // Tries up to 50 random bases from 20000 to 39999, so the highest port used is 40001.
            // If none is free the port stays 0 and start() gives up.
            for (int i = 0; i < 50 && m_port == 0; ++i) {
                const int candidate = 20000 + int(QRandomGenerator::global()->bounded(20000));
                if (portsFree(candidate)) // ports P, P+1, P+2
                    m_port = candidate;
            }
        }
        if (m_port == 0)
            return false;
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        dieWithParent(*m_process);
        // Output goes to a file named after the port. Appending keeps the log of an earlier run
        // when the server is restarted on that port.
        m_process->setStandardOutputFile(QDir::tempPath() +
                                             QStringLiteral("/zolvo-livekit-%1.log").arg(m_port),
                                         QIODevice::Append);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LIVEKIT_API_KEY"), key);
        env.insert(QStringLiteral("LIVEKIT_API_SECRET"), secret);
        m_process->setProcessEnvironment(env);
        m_process->start(QStringLiteral("bash"),
                         {sourceDir() + QStringLiteral("/scripts/livekit-dev"),
                          QStringLiteral("--port"), QString::number(m_port)});
        if (!m_process->waitForStarted(5000))
            return false;
        QNetworkAccessManager network;
        // Up to 100 rounds, each waiting at most a second for a reply and then pausing 100 ms, so
        // a silent server is given up after roughly 110 seconds.
        for (int i = 0; i < 100; ++i) {
            std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(httpUrl())));
            QEventLoop loop;
            QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
            // Ends the wait when no reply comes. The loop is the timer's context, so a timer left
            // over from a quick reply dies with it.
            QTimer::singleShot(1000, &loop, &QEventLoop::quit);
            loop.exec();
            if (reply->isFinished() && reply->error() == QNetworkReply::NoError)
                return true;
            // A process that has already ended will not answer, so the remaining rounds are
            // skipped.
            if (m_process->state() == QProcess::NotRunning)
                return false;
            QTest::qWait(100);
        }
        return false;
    }

    void stop() {
        if (!m_process)
            return;
        // Asks first and allows 10 seconds for an orderly end before killing. The reset makes a
        // later call, such as the one from the destructor, do nothing.
        m_process->terminate();
        if (!m_process->waitForFinished(10000))
            m_process->kill();
        m_process->waitForFinished(2000);
        m_process.reset();
    }

    // Kills the server the hard way (no goodbye to clients).
    void kill() {
        if (!m_process)
            return;
        m_process->kill();
        m_process->waitForFinished(5000);
        m_process.reset();
    }

    // The port is 0 until start() has chosen one, so the URLs are of use only after that.
    QString httpUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }
    QString wsUrl() const { return QStringLiteral("ws://127.0.0.1:%1").arg(m_port); }
    int port() const { return m_port; }

    QString token(const QString& identity, const QString& room, bool canPublish,
                  bool canSubscribe) const {
        // Signed with the same pair that start() puts in the server's environment, which is why
        // the server accepts it.
        return accessToken(key, secret, identity, room, canPublish, canSubscribe);
    }

private:
    int m_port = 0;
    std::unique_ptr<QProcess> m_process;
};

// The Python subscriber as a child process; its JSON lines are collected as they come.
class Subscriber : public QObject {
public:
    void start(const QString& url, const QString& token, const QString& publisher, int seconds) {
        // Errors are kept on a channel of their own so that they cannot end up in the middle of a
        // JSON line.
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        dieWithParent(m_process);
        connect(&m_process, &QProcess::readyReadStandardOutput, this, [this] {
            // One signal may bring several lines or part of one. Complete lines are taken and a
            // partial one stays buffered until its end arrives; lines that are not a JSON object
            // are skipped.
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine().trimmed();
                const QJsonDocument doc = QJsonDocument::fromJson(line);
                if (doc.isObject())
                    m_events << doc.object();
            }
        });
        connect(&m_process, &QProcess::readyReadStandardError, this,
                [this] { m_errors += m_process.readAllStandardError(); });
        m_process.start(sourceDir() + QStringLiteral("/.venv/bin/python"),
                        {sourceDir() + QStringLiteral("/tests/platform/livekit_subscriber.py"), url,
                         token, publisher, QStringLiteral("--seconds"), QString::number(seconds)});
    }

    // QProcess also gives false when the process had already finished, so false alone does not
    // prove a timeout.
    bool waitFinished(int ms) { return m_process.waitForFinished(ms); }
    // A command line for the subscriber ("quality low").
    void send(const QByteArray& line) { m_process.write(line + '\n'); }
    void kill() {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    const QList<QJsonObject>& events() const { return m_events; }
    // The last 4000 bytes at most, enough for the end of a traceback in a failure message.
    QString errors() const { return QString::fromUtf8(m_errors.right(4000)); }

    // The last event of a name, or an empty object.
    QJsonObject last(const QString& name) const {
        // Searched from the newest backwards, so a repeated event gives its latest state.
        for (auto it = m_events.crbegin(); it != m_events.crend(); ++it)
            if (it->value(QStringLiteral("event")).toString() == name)
                return *it;
        return {};
    }
    QList<QJsonObject> all(const QString& name) const {
        QList<QJsonObject> out;
        for (const QJsonObject& e : m_events)
            if (e.value(QStringLiteral("event")).toString() == name)
                out << e;
        return out;
    }

    ~Subscriber() override {
        // The child is ended while the lists still exist. Members are destroyed in reverse order,
        // so m_process would otherwise outlive m_events and m_errors, which its output handlers
        // write to.
        if (m_process.state() != QProcess::NotRunning)
            kill();
    }

private:
    QProcess m_process;
    QList<QJsonObject> m_events;
    QByteArray m_errors;
};

} // namespace testing
