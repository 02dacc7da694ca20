/*
 * Runs zolvo_devserver as a child process and talks to it over HTTP with calls that block the
 * test. start() launches it and reads its standard output until the ready line gives the control,
 * data, site and admin addresses; the request helpers build on those, so they need a start() that
 * returned true. The HTTP helpers all go through request(), which reports failure in the HttpReply
 * it returns. Sign-in helpers trade a control token for a data token, while the admin helpers set
 * up sellers, stores, faults and the clock. The data folder outlives stop(), so a restarted server
 * works on the same folder.
 */
#include "devserver_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QProcessEnvironment>
#include <QTimer>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace zolvo::testing {

namespace {

// JWT segments use the URL alphabet without padding; ordinary Base64 with +, / or = would not make
// a valid token.
QByteArray b64url(const QByteArray& data) {
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Finds key=value among the words of a line. The = is part of the match, so "data" does not match
// "data.BO=...", and for data.BO the value starts at index 8. A value cannot hold a space, and a
// missing key gives an empty QUrl.
QUrl field(const QString& line, const QString& key) {
    for (const QString& part : line.split(u' ')) {
        if (part.startsWith(key + u'='))
            return QUrl(part.mid(key.size() + 1));
    }
    return {};
}

} // namespace

// HTTP header names ignore case. With a repeated header the first one wins, and a missing one
// gives an empty array.
QByteArray HttpReply::header(const QByteArray& name) const {
    for (const auto& [k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

DevServer::DevServer()
    : DevServer(Options{}) {}

DevServer::DevServer(Options options)
    : m_options(std::move(options)) {}

// Stopping here, before the members are destroyed, means the server has let go of its data folder
// when QTemporaryDir deletes it. It can block for as long as stop() does.
DevServer::~DevServer() {
    stop();
}

qint64 DevServer::processId() const {
    return m_process ? m_process->processId() : 0;
}

// The environment variable wins over the path built in at compile time. With neither, the bare
// name is left for QProcess to find through PATH.
QString DevServer::binaryPath() const {
    const QString dir = qEnvironmentVariable("ZOLVO_BINARY_DIR");
    if (!dir.isEmpty())
        return dir + u"/bin/zolvo_devserver"_s;
#ifdef ZOLVO_DEVSERVER_BINARY
    return QStringLiteral(ZOLVO_DEVSERVER_BINARY);
#else
    return u"zolvo_devserver"_s;
#endif
}

// Empty until the first start(), and still valid after stop().
QString DevServer::dataDir() const {
    return m_dir ? m_dir->path() : QString();
}

QString DevServer::adminToken() const {
    return u"zolvo-test-admin-token"_s;
}

QString DevServer::controlApiKey() const {
    // The development anon key: role "anon", signed with the control plane's development secret.
    const QByteArray header = b64url(R"({"alg":"HS256","typ":"JWT"})");
    const QByteArray payload =
        b64url(R"({"iss":"zolvo-dev","role":"anon","iat":1765756800,"exp":2081289600})");
    // HS256 signs the two encoded segments joined by a dot, not the raw JSON. The issue and expiry
    // times are fixed in the payload, so each call gives the same token.
    const QByteArray input = header + '.' + payload;
    const QByteArray sig = QMessageAuthenticationCode::hash(
        input, "zolvo-dev-control-jwt-secret-not-for-production", QCryptographicHash::Sha256);
    return QString::fromLatin1(input + '.' + b64url(sig));
}

QString DevServer::dataApiKey() const {
    return u"zolvo_bo_publishable_dev_k7Qm2Xv9Lp4Wn8Rt3Hy6B"_s;
}

bool DevServer::isRunning() const {
    return m_process && m_process->state() == QProcess::Running;
}

// Does nothing when the server already runs. The folder is made once and kept, which is what lets
// restart() come back to the same data.
bool DevServer::start(int timeoutMs) {
    if (isRunning())
        return true;
    if (!m_dir) {
        m_dir = std::make_unique<QTemporaryDir>();
        if (!m_dir->isValid()) {
            m_error = u"cannot create a temporary data folder"_s;
            return false;
        }
    }
    return launch(timeoutMs);
}

// The timeout applies twice, once to the process starting and once to the ready line, so a failing
// launch can take about double, plus the time stop() needs.
bool DevServer::launch(int timeoutMs) {
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(binaryPath());
    // Port 0 lets the system pick free ports, so several servers can run side by side. The real
    // ports are known only from the ready line.
    QStringList args = {u"--data-dir"_s,     m_dir->path(),
                        u"--control-port"_s, u"0"_s,
                        u"--data-port"_s,    u"0"_s,
                        u"--site-port"_s,    u"0"_s,
                        u"--admin-port"_s,   u"0"_s,
                        u"--admin-token"_s,  adminToken(),
                        u"--simulate"_s,     m_options.simulate ? u"on"_s : u"off"_s};
    if (!m_options.seed.isEmpty())
        args << u"--seed"_s << m_options.seed;
    args << m_options.extraArguments;
    m_process->setArguments(args);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The option goes at the end because the sanitizer lets a later setting override an earlier
    // one of the same name.
    if (environment.contains(u"ASAN_OPTIONS"_s)) {
        // The sanitizer run records whole stacks for the libraries without frame pointers
        // that the tests load; the local backend loads none of them, and seeding the demo
        // store with whole stacks takes ten times as long.
        environment.insert(u"ASAN_OPTIONS"_s,
                           environment.value(u"ASAN_OPTIONS"_s) + u":fast_unwind_on_malloc=1"_s);
    }
    m_process->setProcessEnvironment(environment);
    // Standard error stays out of the lines parsed below and is kept for the error message when no
    // ready line comes.
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->setReadChannel(QProcess::StandardOutput);
    m_process->start();
    if (!m_process->waitForStarted(timeoutMs)) {
        m_error = u"cannot start "_s + binaryPath() + u": "_s + m_process->errorString();
        return false;
    }
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray pending;
    while (!deadline.hasExpired()) {
        // Lines already buffered are taken first, since waitForReadyRead() waits for new data
        // only. The floor of 1 ms keeps a negative remaining time, which would mean waiting
        // without limit, from being passed on.
        if (!m_process->canReadLine() &&
            !m_process->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            // A failed wait means either that time ran out or that the process ended. Only the
            // second leaves at once; otherwise the loop tests the deadline again.
            if (m_process->state() != QProcess::Running)
                break;
            continue;
        }
        while (m_process->canReadLine()) {
            const QString line = QString::fromUtf8(m_process->readLine()).trimmed();
            // The demo line has to come before the ready line, because reading stops there.
            if (line.startsWith("zolvo_devserver demo "_L1)) {
                m_demoEmail = field(line, u"email"_s).toString();
                // Takes the rest of the line, so a password with spaces stays whole; it must
                // therefore be the last field.
                m_demoPassword = line.section(u"password="_s, 1);
            } else if (line.startsWith("zolvo_devserver ready "_L1)) {
                m_control = field(line, u"control"_s);
                m_data = field(line, u"data.BO"_s);
                m_site = field(line, u"site"_s);
                m_admin = field(line, u"admin"_s);
                return true;
            }
        }
    }
    // The error text must be read before stop(), which destroys the process and its buffers.
    m_error = u"no ready line from zolvo_devserver: "_s +
              QString::fromUtf8(m_process->readAllStandardError());
    stop();
    return false;
}

// Asks the process to end and gives it 10 seconds, then kills it and waits up to 5 more. The
// addresses keep their old values, so they are of no use until the next start().
void DevServer::stop() {
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(10000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
}

// The ports are picked anew, so addresses a test copied earlier may no longer hold; the data
// folder stays the same.
bool DevServer::restart(int timeoutMs) {
    stop();
    return start(timeoutMs);
}

// Created on first use, so a DevServer can be constructed before the application object exists.
QNetworkAccessManager& DevServer::nam() const {
    if (!m_nam)
        m_nam = std::make_unique<QNetworkAccessManager>();
    return *m_nam;
}

// Blocks the caller but runs an event loop meanwhile, so timers and slots of the test's own
// objects can fire during the call.
HttpReply DevServer::request(const QByteArray& method, const QUrl& url, const Headers& headers,
                             const QByteArray& body, int timeoutMs) const {
    QNetworkRequest req(url);
    req.setTransferTimeout(timeoutMs);
    for (const auto& [k, v] : headers)
        req.setRawHeader(k, v);
    QNetworkReply* reply = nam().sendCustomRequest(req, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The transfer timeout restarts whenever bytes move, so a slow trickle could outlast it. This
    // timer bounds the whole wait: with 5000 ms the loop ends after 6000 at the latest. Having the
    // loop as its context, it dies with it.
    QTimer::singleShot(timeoutMs + 1000, &loop, &QEventLoop::quit);
    // A reply that is already finished will not emit the signal again, and the loop would then sit
    // until the timer fires.
    if (!reply->isFinished())
        loop.exec();
    HttpReply out;
    if (!reply->isFinished())
        reply->abort();
    // Without an HTTP response the attribute is empty and the status becomes 0, so the helpers
    // that compare with 200, 201 or 204 report failure.
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    out.error = reply->error();
    out.errorString = reply->errorString();
    out.headers = reply->rawHeaderPairs();
    QJsonParseError error;
    // QJsonDocument is made for objects and arrays, so a bare scalar is wrapped first: the body 42
    // is parsed as [42] and its first element taken. A body that is not JSON at all leaves an
    // undefined value.
    const QJsonDocument doc = QJsonDocument::fromJson(out.body, &error);
    if (error.error == QJsonParseError::NoError)
        out.json = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    else if (out.body == "null")
        out.json = QJsonValue();
    else if (!out.body.isEmpty())
        out.json = QJsonDocument::fromJson("[" + out.body + "]").array().first();
    // The reply belongs to the shared access manager and would otherwise pile up there until the
    // DevServer goes.
    reply->deleteLater();
    return out;
}

// Returns the whole reply, so a test can look at the status and body of a refused sign-in too;
// controlToken() keeps just the token.
HttpReply DevServer::signIn(const QString& email, const QString& password) const {
    QUrl url = m_control;
    url.setPath(u"/auth/v1/token"_s);
    url.setQuery(u"grant_type=password"_s);
    return request("POST", url,
                   {{"apikey", controlApiKey().toLatin1()}, {"Content-Type", "application/json"}},
                   QJsonDocument(QJsonObject{{u"email"_s, email}, {u"password"_s, password}})
                       .toJson(QJsonDocument::Compact));
}

QString DevServer::controlToken(const QString& email, const QString& password) const {
    return signIn(email, password).object().value("access_token"_L1).toString();
}

// Takes three requests: sign in at the control plane, show that token to the data plane's
// country-session for a token hash, then verify the hash for a data session. An empty result at
// one step ends the chain with an empty string.
QString DevServer::dataToken(const QString& email, const QString& password) const {
    const QString control = controlToken(email, password);
    if (control.isEmpty())
        return {};
    QUrl url = m_data;
    url.setPath(u"/functions/v1/country-session"_s);
    const HttpReply hash = request(
        "POST", url,
        {{"Authorization", "Bearer " + control.toLatin1()}, {"Content-Type", "application/json"}});
    const QString tokenHash = hash.object().value("token_hash"_L1).toString();
    if (tokenHash.isEmpty())
        return {};
    url.setPath(u"/auth/v1/verify"_s);
    const HttpReply session = request(
        "POST", url, {{"apikey", dataApiKey().toLatin1()}, {"Content-Type", "application/json"}},
        QJsonDocument(QJsonObject{{u"type"_s, u"magiclink"_s}, {u"token_hash"_s, tokenHash}})
            .toJson(QJsonDocument::Compact));
    return session.object().value("access_token"_L1).toString();
}

// With an empty token the call goes out with the API key alone and no Authorization header, which
// is how a test calls as nobody signed in.
HttpReply DevServer::rpc(const QString& dataToken, const QString& name,
                         const QJsonObject& params) const {
    QUrl url = m_data;
    url.setPath(u"/rest/v1/rpc/"_s + name);
    Headers h{{"apikey", dataApiKey().toLatin1()},
              {"Content-Profile", "api"},
              {"Content-Type", "application/json"}};
    if (!dataToken.isEmpty())
        h.append({"Authorization", "Bearer " + dataToken.toLatin1()});
    return request("POST", url, h, QJsonDocument(params).toJson(QJsonDocument::Compact));
}

// Unlike rpc(), an empty token does not drop the Authorization header: the API key takes its place
// as the bearer.
HttpReply DevServer::function(const QString& dataToken, const QString& name,
                              const QJsonObject& body) const {
    QUrl url = m_data;
    url.setPath(u"/functions/v1/"_s + name);
    return request("POST", url,
                   {{"apikey", dataApiKey().toLatin1()},
                    {"Authorization", "Bearer " + (dataToken.isEmpty() ? dataApiKey().toLatin1()
                                                                       : dataToken.toLatin1())},
                    {"Content-Type", "application/json"}},
                   QJsonDocument(body).toJson(QJsonDocument::Compact));
}

HttpReply DevServer::table(const QString& dataToken, const QString& pathAndQuery) const {
    // resolved() keeps the query apart from the path; setPath() would encode the question mark of
    // "items?select=id" into the path.
    const QUrl url = m_data.resolved(QUrl(u"/rest/v1/"_s + pathAndQuery));
    Headers h{{"apikey", dataApiKey().toLatin1()}, {"Accept-Profile", "api"}};
    if (!dataToken.isEmpty())
        h.append({"Authorization", "Bearer " + dataToken.toLatin1()});
    return request("GET", url, h);
}

// The path may carry a query, as in callLog(). An empty object is sent as no body at all, not as
// {}.
HttpReply DevServer::admin(const QByteArray& method, const QString& path,
                           const QJsonObject& body) const {
    const QUrl url = m_admin.resolved(QUrl(path));
    return request(method, url,
                   {{"Authorization", "Bearer " + adminToken().toLatin1()},
                    {"Content-Type", "application/json"}},
                   body.isEmpty() ? QByteArray()
                                  : QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// Gives the new user's id, or an empty string when the request failed or the reply has no such
// field; createStore() and createListing() report failure the same way.
QString DevServer::createSeller(const QString& email, const QString& password, bool confirmed) {
    return admin("POST", u"/admin/sellers"_s,
                 {{u"email"_s, email}, {u"password"_s, password}, {u"confirmed"_s, confirmed}})
        .object()
        .value("user_id"_L1)
        .toString();
}

QString DevServer::createStore(const QString& email, const QString& displayName,
                               const QString& status) {
    return admin("POST", u"/admin/stores"_s,
                 {{u"email"_s, email}, {u"display_name"_s, displayName}, {u"status"_s, status}})
        .object()
        .value("store_id"_L1)
        .toString();
}

QString DevServer::createListing(const QString& email, const QString& title, qint64 priceMinor,
                                 qint64 stock, const QString& status, bool moderated) {
    return admin("POST", u"/admin/listings"_s,
                 {{u"email"_s, email},
                  {u"title"_s, title},
                  {u"price_minor"_s, priceMinor},
                  {u"stock"_s, stock},
                  {u"status"_s, status},
                  {u"moderated"_s, moderated}})
        .object()
        .value("listing_id"_L1)
        .toString();
}

bool DevServer::setHold(const QString& email, bool onHold, const QString& reason) {
    return admin("POST", u"/admin/holds"_s,
                 {{u"email"_s, email}, {u"on_hold"_s, onHold}, {u"reason"_s, reason}})
               .status == 200;
}

bool DevServer::publishRules(const QString& version, const QString& title,
                             const QJsonArray& sections) {
    return admin("POST", u"/admin/rules"_s,
                 {{u"version"_s, version}, {u"title"_s, title}, {u"sections"_s, sections}})
               .status == 200;
}

bool DevServer::setNextFrameVerdicts(const QJsonArray& verdicts) {
    return admin("POST", u"/admin/frame-verdicts"_s, {{u"clear"_s, true}, {u"next"_s, verdicts}})
               .status == 200;
}

bool DevServer::setDefaultFrameVerdict(const QJsonObject& verdict) {
    return admin("POST", u"/admin/frame-verdicts"_s, {{u"default"_s, verdict}}).status == 200;
}

// The id of the new fault, or -1 unless the server answers 201. Here success is 201, while the
// setters above expect 200 and the DELETE calls 204.
int DevServer::injectFault(const QJsonObject& fault) {
    const HttpReply r = admin("POST", u"/admin/faults"_s, fault);
    return r.status == 201 ? r.object().value("id"_L1).toInt() : -1;
}

bool DevServer::clearFaults() {
    return admin("DELETE", u"/admin/faults"_s).status == 204;
}

// A failed request also gives an empty array, so an empty log alone does not prove that no calls
// were made.
QJsonArray DevServer::callLog(qint64 since) const {
    return admin("GET", u"/admin/calls?since="_s + QString::number(since))
        .object()
        .value("calls"_L1)
        .toArray();
}

bool DevServer::clearCallLog() {
    return admin("DELETE", u"/admin/calls"_s).status == 204;
}

bool DevServer::advanceClock(int seconds) {
    return admin("POST", u"/admin/clock"_s, {{u"advance_seconds"_s, seconds}}).status == 200;
}

// Returns the number of steps the server reports, which is 0 when the request fails.
int DevServer::simulate(int steps) {
    return admin("POST", u"/admin/simulate"_s, {{u"steps"_s, steps}})
        .object()
        .value("stepped"_L1)
        .toInt();
}

QJsonObject DevServer::liveSession(const QString& sessionId) const {
    return admin("GET", u"/admin/live-sessions/"_s + sessionId).object();
}

QString DevServer::userId(const QString& email) const {
    // QUrlQuery encodes the address, so an & in it does not begin another parameter.
    QUrlQuery q;
    q.addQueryItem(u"email"_s, email);
    return admin("GET", u"/admin/users?"_s + q.toString(QUrl::FullyEncoded))
        .object()
        .value("user_id"_L1)
        .toString();
}

} // namespace zolvo::testing
