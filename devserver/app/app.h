/*
 * Ties one Backend to the RPC registry, the fault, call and verdict records, the storage and
 * simulator objects and four HTTP listeners. The Backend is held by value, so the references given
 * out by the accessors stay valid only as long as the App does. A request handler is wrapped by
 * run, which supplies the RequestNote that the handler fills in.
 */
#pragma once

#include "admin/faults.h"
#include "app/backend.h"
#include "app/planes.h"
#include "data/rpc.h"
#include "functions/frame_verdicts.h"
#include "http/http_server.h"
#include "sim/simulator.h"
#include "storage/storage.h"

#include <QObject>
#include <QTemporaryDir>

#include <memory>

namespace devserver {

// The whole local backend: the database, the four listeners and the simulation.
class App : public QObject {
    Q_OBJECT
public:
    explicit App(Settings settings, QObject* parent = nullptr);
    ~App() override;

    // Opens the database, seeds, starts listening; false with a message.
    bool start(QString* error);
    // "zolvo_devserver ready control=... data.BO=... site=... admin=..."
    QString readyLine() const;

    Backend& backend() { return m_b; }
    Faults& faults() { return m_faults; }
    CallLog& calls() { return m_calls; }
    FrameVerdicts& verdicts() { return m_verdicts; }
    // Dereferences without a check, and m_simulator starts out null, so the simulator must exist
    // before this is called.
    Simulator& simulator() { return *m_simulator; }

private:
    HttpServer* listener(const QString& name, HttpServer::Handler handler,
                         HttpServer::BodyLimit limit);
    HttpResponse run(const QString& listener, const HttpRequest& req,
                     const std::function<HttpResponse(RequestNote&)>& handler);
    QString url(const HttpServer* server) const;

    // Declared first and therefore destroyed last of these members, so its database outlives the
    // storage and the simulator.
    Backend m_b;
    RpcRegistry m_rpcs;
    Faults m_faults;
    CallLog m_calls;
    FrameVerdicts m_verdicts;
    std::unique_ptr<Storage> m_storage;
    std::unique_ptr<Simulator> m_simulator;
    std::unique_ptr<QTemporaryDir> m_tempDir;
    HttpServer* m_control = nullptr;
    HttpServer* m_data = nullptr;
    HttpServer* m_site = nullptr;
    HttpServer* m_admin = nullptr;
};

HttpResponse handleAdmin(App& app, const HttpRequest& req);

} // namespace devserver
