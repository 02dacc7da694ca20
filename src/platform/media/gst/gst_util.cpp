/*
 * Wraps the GStreamer basics that the capture code builds on: initialization, element creation,
 * linking, error text, and a pipeline whose bus messages reach a QObject's thread. A message goes
 * from the thread that posted it through onBusMessage() into UiDispatch, which queues it as a call
 * on the target. Closing the dispatch cuts this path, so an owner can be destroyed while calls are
 * still queued.
 */
#include "media/gst_util.h"

#include "media/types.h"

#include <QMetaObject>

namespace zo::media::gst {

bool ensureInitialized() {
    // A static initializer runs once, even with several threads calling, so a failure is
    // remembered and not tried again.
    static const bool ok = [] {
        GError* error = nullptr;
        const bool done = gst_init_check(nullptr, nullptr, &error);
        if (error)
            g_error_free(error);
        return done;
    }();
    return ok;
}

// The new element has a floating reference, which the bin takes over when the element is added to
// it.
GstElement* makeElement(const char* factory, const char* name) {
    GstElement* element = gst_element_factory_make(factory, name);
    if (!element)
        throw MediaError(QStringLiteral("GStreamer element %1 is not installed")
                             .arg(QString::fromLatin1(factory)));
    return element;
}

// post() uses shared_from_this(), which works only on an object already held by a shared_ptr.
std::shared_ptr<UiDispatch> UiDispatch::create(QObject* target) {
    return std::shared_ptr<UiDispatch>(new UiDispatch(target));
}

void UiDispatch::post(std::function<void()> fn) {
    // The lock is held across invokeMethod(), so close() cannot return while a call is being
    // queued on a target about to be destroyed.
    std::lock_guard lock(m_mutex);
    if (!m_target)
        return;
    QMetaObject::invokeMethod(
        m_target,
        [self = shared_from_this(), fn = std::move(fn)] {
            // close() may come after the queuing, so the state is tested again. isOpen() has
            // released the lock by the time fn() runs, so fn() may itself call post() or close().
            if (self->isOpen())
                fn();
        },
        Qt::QueuedConnection);
}

void UiDispatch::close() {
    std::lock_guard lock(m_mutex);
    m_target = nullptr;
}

bool UiDispatch::isOpen() const {
    std::lock_guard lock(m_mutex);
    return m_target != nullptr;
}

namespace {

struct BusContext {
    std::shared_ptr<UiDispatch> dispatch;
    Pipeline::MessageHandler handler;
    int mask;
};

GstBusSyncReply onBusMessage(GstBus*, GstMessage* message, gpointer data) {
    auto* context = static_cast<BusContext*>(data);
    if (context->handler && (GST_MESSAGE_TYPE(message) & context->mask)) {
        gst_message_ref(message);
        // The handler is copied because it may destroy its own pipeline, which frees the
        // BusContext. The mask holds GstMessageType bits: with errors and end of stream set, a
        // state change is not passed on.
        context->dispatch->post([handler = context->handler, message] {
            handler(message);
            gst_message_unref(message);
        });
    }
    return GST_BUS_DROP;
}

} // namespace

Pipeline::Pipeline(const QString& name, QObject* target, MessageHandler onMessage, int mask)
    : m_dispatch(UiDispatch::create(target)) {
    if (!ensureInitialized())
        throw MediaError(QStringLiteral("GStreamer could not start"));
    m_pipeline = gst_pipeline_new(name.toUtf8().constData());
    GstClock* clock = gst_system_clock_obtain();
    // Forces the system clock in place of one elected from the elements, so base times of separate
    // pipelines are on the same clock.
    gst_pipeline_use_clock(GST_PIPELINE(m_pipeline), clock);
    gst_object_unref(clock);
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(m_pipeline));
    gst_bus_set_sync_handler(bus, onBusMessage,
                             new BusContext{m_dispatch, std::move(onMessage), mask},
                             [](gpointer p) { delete static_cast<BusContext*>(p); });
    gst_object_unref(bus);
}

Pipeline::~Pipeline() {
    // Closing first keeps queued handlers from reaching the owner. The change to NULL then stops
    // the streaming threads, and only after that does removing the sync handler free the
    // BusContext they were using.
    m_dispatch->close();
    if (m_pipeline) {
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(m_pipeline));
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(m_pipeline);
    }
}

bool Pipeline::play() {
    // An asynchronous or live start also counts as success; a later failure arrives as an error
    // message on the bus.
    return gst_element_set_state(m_pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

// Keeps the pipeline and its bus handler, so play() can start it again.
void Pipeline::stop() {
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
}

// Gives "message (debug details)", or "unknown error" for a message that is neither an error nor a
// warning.
QString errorText(GstMessage* message) {
    GError* error = nullptr;
    gchar* debug = nullptr;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
        gst_message_parse_error(message, &error, &debug);
    else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_WARNING)
        gst_message_parse_warning(message, &error, &debug);
    QString text = error ? QString::fromUtf8(error->message) : QStringLiteral("unknown error");
    if (debug)
        text += QStringLiteral(" (") + QString::fromUtf8(debug) + QLatin1Char(')');
    if (error)
        g_error_free(error);
    g_free(debug);
    return text;
}

// Elements must already be in the same bin. For a, b, c it links a to b and then b to c; a failure
// throws and leaves the earlier links in place.
void linkChain(std::initializer_list<GstElement*> elements) {
    GstElement* previous = nullptr;
    for (GstElement* e : elements) {
        if (previous && !gst_element_link(previous, e))
            throw MediaError(QStringLiteral("cannot link %1 to %2")
                                 .arg(QString::fromUtf8(GST_ELEMENT_NAME(previous)),
                                      QString::fromUtf8(GST_ELEMENT_NAME(e))));
        previous = e;
    }
}

} // namespace zo::media::gst
