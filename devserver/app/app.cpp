/*
 * Holds the server's shared Backend and runs the control, data, site and admin listeners on it.
 * start() opens and migrates the database, fills in the Backend's storage, verdict and simulator
 * pointers, seeds demo data if asked, then creates the listeners and binds their ports. Control,
 * data and site requests pass through run(), which applies injected faults, turns exceptions into
 * answers and logs the call, while admin requests go directly to handleAdmin(). url() and
 * readyLine() read the listeners, so they need a start() that succeeded.
 */
#include "app.h"

#include "app/planes.h"
#include "db/schema.h"
#include "seed/demo_seed.h"
#include "site/site.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTextStream>

#include <cstdio>

using namespace Qt::StringLiterals;

// The site's files are compiled into the static library; their registration must be asked for.
static void initSiteResources() {
    // Q_INIT_RESOURCE has to be used outside any namespace, which is why this function stands
    // before devserver opens.
    Q_INIT_RESOURCE(site);
}

namespace devserver {

App::App(Settings settings, QObject* parent)
    : QObject(parent) {
    initSiteResources();
    m_b.settings = std::move(settings);
    registerLiveRpcs(m_rpcs);
    registerStudioRpcs(m_rpcs);
    registerProductRpcs(m_rpcs);
    registerNotificationRpcs(m_rpcs);
    registerChatRpcs(m_rpcs);
    registerOfferRpcs(m_rpcs);
    registerOrderRpcs(m_rpcs);
    registerAnalyticsRpcs(m_rpcs);
    registerBrandRpcs(m_rpcs);
}

App::~App() {
    // The simulator is built on m_b, so it goes while the database is still open.
    m_simulator.reset();
    m_b.db.close();
}

HttpServer* App::listener(const QString& name, HttpServer::Handler handler,
                          HttpServer::BodyLimit limit) {
    // The listeners share these limits; the body limit is the one passed in by each caller.
    HttpServer::Limits limits;
    limits.headDeadlineMs = m_b.settings.httpHeadDeadlineMs;
    limits.minBodyBytesPerSec = m_b.settings.httpMinBodyRate;
    limits.maxConnectionsPerPeer = m_b.settings.httpPeerConnections;
    return new HttpServer(name, std::move(handler), std::move(limit), limits, this);
}

HttpResponse App::run(const QString& listener, const HttpRequest& req,
                      const std::function<HttpResponse(RequestNote&)>& handler) {
    QElapsedTimer timer;
    timer.start();
    RequestNote note;
    // take() counts the fault as used before the handler runs, whatever the handler then does.
    const auto fault = m_faults.take(listener, req);
    HttpResponse response;
    // A fault other than a delay stands in for the answer: the handler is skipped, so the request
    // changes no state. With a delay the handler runs first and its answer is what gets wrapped.
    if (fault && fault->kind != "delay"_L1) {
        response = Faults::apply(*fault, {});
    } else {
        try {
            response = handler(note);
        } catch (const ApiError& e) {
            response = restError(e);
        } catch (const std::exception& e) {
            // The exception text goes to stderr only; the client gets a generic 500.
            std::fprintf(stderr, "zolvo_devserver: internal error on %s %s: %s\n",
                         req.method.constData(), req.rawPath.constData(), e.what());
            response = restError({500, u"Error interno del servidor."_s, u"XX000"_s, {}, {}});
        }
        if (fault)
            response = Faults::apply(*fault, response);
    }
    // Captures copies, because a deferred answer can arrive after run() has returned and req and
    // note are gone. The note is a snapshot: what a handler writes into it later does not reach
    // the log. The copied timer keeps its start, so the logged time includes the wait.
    auto log = [this, listener, method = req.method, path = req.path, rawPath = req.rawPath, note,
                faultKind = fault ? fault->kind : QString(), timer](const HttpResponse& answer) {
        // Status 0 in the log marks a connection dropped without an answer.
        const int status = answer.drop ? 0 : answer.status;
        m_calls.add({0, m_b.clock.nowMs(), listener, QString::fromLatin1(method), path, note.rpc,
                     note.userId, status, timer.elapsed(), faultKind});
        if (m_b.settings.logRequests)
            std::fprintf(stderr, "%s %s %s -> %d\n", qPrintable(listener), method.constData(),
                         rawPath.constData(), status);
    };
    if (response.later) {
        // Logged when the answer is known.
        response.later = [later = std::move(response.later), log](auto done) {
            later([done, log](HttpResponse answer) {
                log(answer);
                done(std::move(answer));
            });
        };
        return response;
    }
    log(response);
    return response;
}

bool App::start(QString* error) {
    QString dir = m_b.settings.dataDir;
    if (dir.isEmpty()) {
        // The folder belongs to m_tempDir and is deleted with it, so data kept without a dataDir
        // lasts only as long as this App.
        m_tempDir = std::make_unique<QTemporaryDir>();
        if (!m_tempDir->isValid()) {
            *error = u"Cannot create a temporary data folder"_s;
            return false;
        }
        dir = m_tempDir->path();
    }
    if (!QDir().mkpath(dir)) {
        *error = u"Cannot create the data folder "_s + dir;
        return false;
    }
    if (!m_b.db.open(QDir(dir).filePath(u"devserver.sqlite3"_s), error))
        return false;
    try {
        migrate(m_b.db);
    } catch (const DbError& e) {
        *error = u"Database migration failed: "_s + QString::fromUtf8(e.what());
        return false;
    }
    // Storage and verdicts are attached before seedDemo() receives the Backend. The simulator is
    // made after it, so b.simulator is still null during seeding.
    m_storage = std::make_unique<Storage>(m_b, QDir(dir).filePath(u"objects"_s));
    m_b.storage = m_storage.get();
    m_b.verdicts = &m_verdicts;
    QJsonObject verdict;
    if (!FrameVerdicts::parseRule(m_b.settings.frameVerdict, &verdict)) {
        *error = u"Invalid value for --frame-verdict"_s;
        return false;
    }
    m_verdicts.setDefault(verdict);
    if (m_b.settings.seed == "demo"_L1 && !seedDemo(m_b, error))
        return false;
    m_simulator = std::make_unique<Simulator>(m_b);
    m_b.simulator = m_simulator.get();

    m_control = listener(
        u"control"_s,
        [this](const HttpRequest& r) {
            return run(u"control"_s, r, [&](RequestNote& n) { return handleControl(m_b, r, n); });
        },
        [](const HttpRequest&) { return qint64(1 << 20); });
    m_data = listener(
        u"data"_s,
        [this](const HttpRequest& r) {
            return run(u"data"_s, r, [&](RequestNote& n) { return handleData(m_b, m_rpcs, r, n); });
        },
        dataBodyLimit);
    // The head checks are set before any listen() call, so no request can arrive ahead of them.
    m_control->setHeadCheck([this](const HttpRequest& r) { return controlHeadCheck(m_b, r); });
    m_data->setHeadCheck([this](const HttpRequest& r) { return dataHeadCheck(m_b, r); });
    m_site = listener(
        u"site"_s,
        [this](const HttpRequest& r) {
            return run(u"site"_s, r, [&](RequestNote&) { return handleSite(m_b.settings, r); });
        },
        siteBodyLimit);
    // Not wrapped in run(), so faults and the request logging there do not touch admin calls, and
    // clearing a fault cannot itself be hit by one.
    m_admin = listener(
        u"admin"_s, [this](const HttpRequest& r) { return handleAdmin(*this, r); },
        [](const HttpRequest&) { return qint64(4 << 20); });

    const QList<QPair<HttpServer*, quint16>> binds = {{m_control, m_b.settings.controlPort},
                                                      {m_data, m_b.settings.dataPort},
                                                      {m_site, m_b.settings.sitePort}};
    for (const auto& [server, port] : binds) {
        if (!server->listen(m_b.settings.host, port)) {
            *error = u"Cannot listen for "_s + server->name() + u" on port "_s +
                     QString::number(port) + u": "_s + server->errorString();
            return false;
        }
    }
    // The admin interface is for this machine only.
    if (!m_admin->listen(QHostAddress::LocalHost, m_b.settings.adminPort)) {
        *error = u"Cannot listen for admin on port "_s + QString::number(m_b.settings.adminPort) +
                 u": "_s + m_admin->errorString();
        return false;
    }
    // Started last, so simulated activity begins only when every port is bound.
    m_simulator->setRunning(m_b.settings.simulate);
    return true;
}

QString App::url(const HttpServer* server) const {
    QHostAddress host = server->address();
    if (host == QHostAddress::Any || host == QHostAddress::AnyIPv4 || host == QHostAddress::AnyIPv6)
        host = QHostAddress::LocalHost;
    const QString h = host.protocol() == QAbstractSocket::IPv6Protocol
                          ? u"["_s + host.toString() + u"]"_s
                          : host.toString();
    return u"http://"_s + h + u":"_s + QString::number(server->port());
}

QString App::readyLine() const {
    // The plane code is part of the field name: with code "p1" the data URL follows "data.p1=".
    return u"zolvo_devserver ready control="_s + url(m_control) + u" data."_s +
           m_b.settings.planeCode + u"="_s + url(m_data) + u" site="_s + url(m_site) +
           u" admin="_s + url(m_admin);
}

} // namespace devserver
