// Small GStreamer helpers shared by the media and LiveKit implementations: ownership,
// start-up, and handing results from streaming threads to the UI thread.
#pragma once

#include <QObject>
#include <QString>

#include <gst/gst.h>

#include <functional>
#include <memory>
#include <mutex>

namespace zo::media::gst {

// Initialises GStreamer once per process; false when it cannot be.
bool ensureInitialized();

struct ObjectUnref {
    void operator()(gpointer p) const {
        if (p)
            gst_object_unref(p);
    }
};
template <class T>
using ObjectPtr = std::unique_ptr<T, ObjectUnref>;
using ElementPtr = ObjectPtr<GstElement>;

struct CapsUnref {
    void operator()(GstCaps* c) const {
        if (c)
            gst_caps_unref(c);
    }
};
using CapsPtr = std::unique_ptr<GstCaps, CapsUnref>;

struct SampleUnref {
    void operator()(GstSample* s) const {
        if (s)
            gst_sample_unref(s);
    }
};
using SamplePtr = std::unique_ptr<GstSample, SampleUnref>;

// Creates an element or throws MediaError naming the missing plug-in.
GstElement* makeElement(const char* factory, const char* name = nullptr);

// Runs functions posted from any thread on the UI thread of `target`, until closed. One
// dispatch serves one pipeline generation: after close() (teardown), whatever is still
// queued is dropped, so stale results never reach a rebuilt pipeline or a dead object.
class UiDispatch : public std::enable_shared_from_this<UiDispatch> {
public:
    static std::shared_ptr<UiDispatch> create(QObject* target);
    void post(std::function<void()> fn);
    void close();
    bool isOpen() const;

private:
    explicit UiDispatch(QObject* target)
        : m_target(target) {}
    mutable std::mutex m_mutex;
    QObject* m_target;
};

// A pipeline on the system clock (so that buffers can move between our pipelines with
// exact timestamps) whose bus messages reach a UI-thread callback.
class Pipeline {
public:
    using MessageHandler = std::function<void(GstMessage*)>;

    // Only messages of the types in `mask` reach onMessage.
    Pipeline(const QString& name, QObject* target, MessageHandler onMessage,
             int mask = GST_MESSAGE_ERROR | GST_MESSAGE_EOS | GST_MESSAGE_ELEMENT);
    ~Pipeline();
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    GstElement* element() const { return m_pipeline; }
    GstBin* bin() const { return GST_BIN(m_pipeline); }
    void add(GstElement* element) { gst_bin_add(bin(), element); }
    // Starts playing; false when the pipeline refused at once.
    bool play();
    void stop();
    const std::shared_ptr<UiDispatch>& dispatch() const { return m_dispatch; }

private:
    GstElement* m_pipeline = nullptr;
    std::shared_ptr<UiDispatch> m_dispatch;
};

// Text of an error message, for logs.
QString errorText(GstMessage* message);

// Links a chain of elements; throws MediaError on the first failure.
void linkChain(std::initializer_list<GstElement*> elements);

} // namespace zo::media::gst
