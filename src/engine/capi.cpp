// The C interface of the engine (include/zolvo/engine.h) over the Qt classes.
#define ZOLVO_ENGINE_BUILDING
#include "zolvo/engine.h"
#include "zolvo/plugin.h"

#include "engine.h"
#include "view.h"

#include <QApplication>
#include <QScreen>

#include <memory>

using zo::engine::BinaryMessenger;
using zo::engine::Engine;
using zo::engine::View;

struct ZoViewController {
    // Owning: deleting the controller deletes the engine too.
    std::unique_ptr<Engine> engine;
    View* view = nullptr;
};

// Carries one pending reply across the C boundary. The message handler receives it as a raw
// pointer and gives it back through zo_messenger_send_response, which deletes it.
struct ZoResponseHandle {
    BinaryMessenger::Reply reply;
};

namespace {

// The opaque C handles are the C++ object pointers themselves, not wrappers, so a handle must be
// cast back to exactly the type it was made from.
Engine* asEngine(ZoEngine* engine) {
    return reinterpret_cast<Engine*>(engine);
}
BinaryMessenger* asMessenger(ZoMessenger* messenger) {
    return reinterpret_cast<BinaryMessenger*>(messenger);
}
View* asView(ZoView* view) {
    return reinterpret_cast<View*>(view);
}

// A registrar: the plug-in function table first (see zolvo/plugin.h), then what the engine
// needs to know. Owned by the engine.
struct Registrar {
    // Must stay the first member: asRegistrar() and the plug-in side both view the start of this
    // object as the header.
    ZoRegistrarHeader header;
    Engine* engine;
    QString plugin;
};

// Declared early because asRegistrar() needs the table's address, while the table can only be
// filled after the functions it lists.
const ZoPluginFunctions* pluginFunctions();

Registrar* asRegistrar(ZoRegistrar* registrar) {
    auto* r = reinterpret_cast<Registrar*>(registrar);
    // The address of the single function table serves as a mark: a handle whose header points
    // elsewhere is treated like null.
    return r && r->header.functions == pluginFunctions() ? r : nullptr;
}

// Copies the data, so the C caller may reuse its buffer as soon as the call returns. Null data is
// accepted with size 0, and callers refuse it with any other size.
QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace

extern "C" {

ZoEngine* zo_engine_create(const ZoEngineProject* project) {
    // A struct_size below ours means that the caller's struct lacks fields read here; a larger one
    // is accepted. The ICU path may be null, and so may the argument array when the count is 0.
    if (!project || project->struct_size < sizeof(ZoEngineProject) || !project->assets_path ||
        !project->aot_library_path || project->entrypoint_argc < 0 ||
        (project->entrypoint_argc > 0 && !project->entrypoint_argv))
        return nullptr;
    zo::engine::Project p;
    p.assetsPath = QString::fromUtf8(project->assets_path);
    p.icuDataPath = project->icu_data_path ? QString::fromUtf8(project->icu_data_path) : QString();
    p.appLibraryPath = QString::fromUtf8(project->aot_library_path);
    for (int i = 0; i < project->entrypoint_argc; ++i) {
        if (project->entrypoint_argv[i])
            p.arguments.append(QString::fromUtf8(project->entrypoint_argv[i]));
    }
    // Ownership passes to the host, which ends it with zo_engine_destroy or hands the engine to
    // zo_view_controller_create.
    return reinterpret_cast<ZoEngine*>(Engine::create(p).release());
}

bool zo_engine_destroy(ZoEngine* engine) {
    if (!engine)
        return false;
    // Only for an engine that no controller has taken over; a controller deletes its own engine,
    // and a second delete would follow.
    delete asEngine(engine);
    return true;
}

ZoMessenger* zo_engine_get_messenger(ZoEngine* engine) {
    return engine ? reinterpret_cast<ZoMessenger*>(asEngine(engine)->messenger()) : nullptr;
}

ZoRegistrar* zo_engine_get_registrar(ZoEngine* engine, const char* plugin_name) {
    if (!engine || !plugin_name || !*plugin_name)
        return nullptr;
    Engine* e = asEngine(engine);
    const QString name = QString::fromUtf8(plugin_name);
    // The engine keeps the registrar as shared_ptr<void>, which still remembers how to destroy a
    // Registrar, including its QString.
    void* handle = e->registrar(name, [e, name]() -> std::shared_ptr<void> {
        return std::make_shared<Registrar>(Registrar{{pluginFunctions()}, e, name});
    });
    return reinterpret_cast<ZoRegistrar*>(handle);
}

void zo_engine_set_next_frame_callback(ZoEngine* engine, void (*callback)(void*), void* user_data) {
    if (!engine)
        return;
    // A null callback clears the stored one; wrapped in the lambda below it would be called as a
    // null pointer. The user data must stay valid for as long as the callback can run.
    if (!callback) {
        asEngine(engine)->setNextFrameCallback({});
        return;
    }
    asEngine(engine)->setNextFrameCallback([callback, user_data] { callback(user_data); });
}

void zo_engine_reload_system_fonts(ZoEngine* engine) {
    if (engine)
        asEngine(engine)->reloadSystemFonts();
}

ZoViewController* zo_view_controller_create(int width, int height, ZoEngine* engine) {
    if (!engine)
        return nullptr;
    // The engine is taken over before the size is checked. With a width of 0 the call returns null
    // and the engine is already destroyed, so the host must not use its handle after this call,
    // whatever the result.
    std::unique_ptr<Engine> owned(asEngine(engine));
    if (width <= 0 || height <= 0)
        return nullptr;
    auto controller = std::make_unique<ZoViewController>();
    // The view has to be created before the move, which leaves `owned` empty.
    controller->view = owned->createView(width, height);
    controller->engine = std::move(owned);
    return controller.release();
}

void zo_view_controller_destroy(ZoViewController* controller) {
    if (!controller)
        return;
    delete controller;
}

ZoEngine* zo_view_controller_get_engine(ZoViewController* controller) {
    // Borrowed: the controller remains the owner, so this handle must not go to zo_engine_destroy.
    return controller ? reinterpret_cast<ZoEngine*>(controller->engine.get()) : nullptr;
}

ZoView* zo_view_controller_get_view(ZoViewController* controller) {
    return controller ? reinterpret_cast<ZoView*>(controller->view) : nullptr;
}

void zo_view_controller_force_redraw(ZoViewController* controller) {
    if (controller && controller->view)
        controller->view->forceRedraw();
}

intptr_t zo_view_get_native_handle(ZoView* view) {
    if (!view)
        return 0;
    // winId() makes Qt create the native window if there is none yet.
    return static_cast<intptr_t>(asView(view)->winId());
}

void zo_view_set_window_title(ZoView* view, const char* title) {
    if (view && title)
        asView(view)->setWindowTitle(QString::fromUtf8(title));
}

void zo_view_set_window_geometry(ZoView* view, int x, int y, int width, int height) {
    if (!view || width <= 0 || height <= 0)
        return;
    asView(view)->setGeometry(x, y, width, height);
}

void zo_view_show_maximized(ZoView* view) {
    if (view)
        asView(view)->showMaximized();
}

int zo_view_get_dpi(ZoView* view) {
    if (!view)
        return 96;
    const QScreen* screen = asView(view)->screen();
    // A ratio of 1.5 gives 144; without a view or a screen the answer is the unscaled 96.
    return screen ? qRound(96 * screen->devicePixelRatio()) : 96;
}

void zo_view_set_close_callback(ZoView* view, void (*callback)(void*), void* user_data) {
    if (!view)
        return;
    if (!callback) {
        asView(view)->setCloseCallback({});
        return;
    }
    asView(view)->setCloseCallback([callback, user_data] { callback(user_data); });
}

void zo_view_close(ZoView* view) {
    // Queued, so the call returns before the window closes and a callback running inside the view
    // can finish first.
    if (view)
        QMetaObject::invokeMethod(asView(view), &QWidget::close, Qt::QueuedConnection);
}

int zo_run_message_loop(bool quit_on_close) {
    // The application object must exist before this call. Otherwise the result is the status given
    // to zo_quit_message_loop, or 0 when the last window closes.
    if (!QApplication::instance())
        return 1;
    QApplication::setQuitOnLastWindowClosed(quit_on_close);
    return QApplication::exec();
}

void zo_quit_message_loop(int status) {
    if (QCoreApplication::instance())
        QCoreApplication::exit(status);
}

bool zo_messenger_send(ZoMessenger* messenger, const char* channel, const uint8_t* message,
                       size_t size, ZoBinaryReply reply, void* user_data) {
    // An empty message may have a null pointer. True means that the message was queued, not that a
    // handler exists.
    if (!messenger || !channel || !*channel || (!message && size))
        return false;
    BinaryMessenger::Reply onReply;
    if (reply) {
        // Runs later, from the event loop, so user_data must live until then. The answer's bytes
        // are valid only during the callback.
        onReply = [reply, user_data](const QByteArray& answer) {
            reply(reinterpret_cast<const uint8_t*>(answer.constData()), size_t(answer.size()),
                  user_data);
        };
    }
    asMessenger(messenger)->send(QString::fromUtf8(channel), bytes(message, size),
                                 std::move(onReply));
    return true;
}

bool zo_messenger_send_response(ZoMessenger* messenger, ZoResponseHandle* response,
                                const uint8_t* data, size_t size) {
    if (!messenger || !response || (!data && size))
        return false;
    // From here the handle is consumed and must not be used again. The refusals above leave it
    // with the caller.
    std::unique_ptr<ZoResponseHandle> owned(response);
    owned->reply(bytes(data, size));
    return true;
}

bool zo_messenger_set_handler(ZoMessenger* messenger, const char* channel, ZoMessageHandler handler,
                              void* user_data) {
    if (!messenger || !channel || !*channel)
        return false;
    const QString name = QString::fromUtf8(channel);
    // Removing a handler reports true even if none was set.
    if (!handler) {
        asMessenger(messenger)->setMessageHandler(name, {});
        return true;
    }
    // The lambda keeps its own UTF-8 copy of the name, because the caller's string may be gone
    // when a message arrives. The message bytes last only for the handler call, whereas the
    // response handle stays valid until it is answered.
    asMessenger(messenger)->setMessageHandler(
        name, [messenger, handler, user_data, name8 = name.toUtf8()](const QByteArray& message,
                                                                     BinaryMessenger::Reply reply) {
            auto* response = new ZoResponseHandle{std::move(reply)};
            handler(messenger, name8.constData(),
                    reinterpret_cast<const uint8_t*>(message.constData()), size_t(message.size()),
                    response, user_data);
        });
    return true;
}

ZoMessenger* zo_registrar_get_messenger(ZoRegistrar* registrar) {
    Registrar* r = asRegistrar(registrar);
    return r ? reinterpret_cast<ZoMessenger*>(r->engine->messenger()) : nullptr;
}

ZoView* zo_registrar_get_view(ZoRegistrar* registrar) {
    Registrar* r = asRegistrar(registrar);
    return r ? reinterpret_cast<ZoView*>(r->engine->view()) : nullptr;
}

bool zo_registrar_publish(ZoRegistrar* registrar, const char* service_name, void* service,
                          void (*release)(void*)) {
    Registrar* r = asRegistrar(registrar);
    if (!r || !service_name)
        return false;
    return r->engine->plugins()->publish(r->plugin, QString::fromUtf8(service_name), service,
                                         release);
}

} // extern "C"

namespace {
const ZoPluginFunctions* pluginFunctions() {
    // Static, so each registrar carries the same address, which asRegistrar() compares. The
    // initialiser is positional and must follow the member order of ZoPluginFunctions.
    static const ZoPluginFunctions functions{
        sizeof(ZoPluginFunctions), zo_registrar_publish, zo_registrar_get_messenger,
        zo_registrar_get_view,     zo_messenger_send,    zo_messenger_send_response,
        zo_messenger_set_handler,
    };
    return &functions;
}
} // namespace
