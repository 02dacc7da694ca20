#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QNetworkReply>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;

namespace zolvo::testing {

using Headers = QList<QPair<QByteArray, QByteArray>>;

// One HTTP answer, read to the end.
struct HttpReply {
    int status = 0; // 0 when no answer came (dropped connection, time-out)
    QByteArray body;
    QJsonValue json; // the body as JSON, or undefined
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorString;
    Headers headers;

    QByteArray header(const QByteArray& name) const;
    QJsonObject object() const { return json.toObject(); }
    QJsonArray array() const { return json.toArray(); }
};

// A real zolvo_devserver for integration tests: started on free loopback ports with a fresh
// data folder and the demo seed, stopped when the fixture goes away. Needs a running
// QCoreApplication; every call waits for its answer on a local event loop.
class DevServer {
public:
    struct Options {
        bool simulate = false;
        QString seed = QStringLiteral("demo");
        QStringList extraArguments;
    };

    // The demo accounts (password: demoPassword()).
    static QString noStoreEmail() { return QStringLiteral("sin-tienda@zolvo.localhost"); }
    static QString otherEmail() { return QStringLiteral("otra@zolvo.localhost"); }
    static QString pendingEmail() { return QStringLiteral("pendiente@zolvo.localhost"); }
    static QString unconfirmedEmail() { return QStringLiteral("sin-confirmar@zolvo.localhost"); }

    DevServer();
    explicit DevServer(Options options);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Starts the server and waits for its ready line; false with errorString().
    bool start(int timeoutMs = 20000);
    // Stops the server; the data folder stays until the fixture goes away.
    void stop();
    // Stops and starts again on the same data folder (new ports).
    bool restart(int timeoutMs = 20000);
    bool isRunning() const;
    QString errorString() const { return m_error; }
    QString binaryPath() const;
    // The server process's id (0 when not running), to watch its memory.
    qint64 processId() const;
    QString dataDir() const;

    QUrl controlUrl() const { return m_control; }
    QUrl dataUrl() const { return m_data; }
    QUrl siteUrl() const { return m_site; }
    QUrl adminUrl() const { return m_admin; }

    QString adminToken() const;
    QString controlApiKey() const;
    QString dataApiKey() const;
    QString demoEmail() const { return m_demoEmail; }
    QString demoPassword() const { return m_demoPassword; }

    // Plain HTTP.
    HttpReply request(const QByteArray& method, const QUrl& url, const Headers& headers = {},
                      const QByteArray& body = {}, int timeoutMs = 15000) const;

    // The sign-in road: control-plane session, the exchange, data-plane session.
    HttpReply signIn(const QString& email, const QString& password) const;
    QString controlToken(const QString& email, const QString& password) const;
    // A data-plane access token for the account; empty when any step fails.
    QString dataToken(const QString& email, const QString& password) const;
    QString demoDataToken() const { return dataToken(m_demoEmail, m_demoPassword); }
    // A remote procedure call on the data plane with the token (may be empty).
    HttpReply rpc(const QString& dataToken, const QString& name,
                  const QJsonObject& params = {}) const;
    // A data-plane function call with the token.
    HttpReply function(const QString& dataToken, const QString& name,
                       const QJsonObject& body) const;
    HttpReply table(const QString& dataToken, const QString& pathAndQuery) const;

    // The admin interface.
    HttpReply admin(const QByteArray& method, const QString& path,
                    const QJsonObject& body = {}) const;
    QString createSeller(const QString& email, const QString& password, bool confirmed = true);
    QString createStore(const QString& email, const QString& displayName,
                        const QString& status = QStringLiteral("approved"));
    QString createListing(const QString& email, const QString& title, qint64 priceMinor = 10000,
                          qint64 stock = 10, const QString& status = QStringLiteral("active"),
                          bool moderated = true);
    bool setHold(const QString& email, bool onHold, const QString& reason = {});
    bool publishRules(const QString& version, const QString& title, const QJsonArray& sections);
    // Verdicts {action, contact_type, grace_seconds} answered by the next frame checks.
    bool setNextFrameVerdicts(const QJsonArray& verdicts);
    bool setDefaultFrameVerdict(const QJsonObject& verdict);
    // A fault {listener, method, path, exact, kind, status, delay_ms, count}; its id or -1.
    int injectFault(const QJsonObject& fault);
    bool clearFaults();
    QJsonArray callLog(qint64 since = 0) const;
    bool clearCallLog();
    bool advanceClock(int seconds);
    // Runs simulation steps for every live session; the number of sessions stepped.
    int simulate(int steps);
    QJsonObject liveSession(const QString& sessionId) const;
    QString userId(const QString& email) const;

private:
    bool launch(int timeoutMs);
    QNetworkAccessManager& nam() const;

    Options m_options;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    mutable std::unique_ptr<QNetworkAccessManager> m_nam;
    QString m_error;
    QUrl m_control, m_data, m_site, m_admin;
    QString m_demoEmail, m_demoPassword;
};

} // namespace zolvo::testing
