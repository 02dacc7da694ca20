/*
 * Lists the screens and windows of an X11 display with thumbnails, and turns a listed id back into
 * something to capture. listSources writes the ids "screen:N" and "window:XID", and resolve parses
 * the same forms, so the two must change together. Both open a display connection of their own and
 * close it on return. Windows can disappear between any two requests, so X errors are swallowed
 * and results are checked call by call.
 */
#include "x11_sources.h"

#include <QPainter>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace zo::media::x11 {

namespace {

struct DisplayClose {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayClose>;

int ignoreErrors(Display*, XErrorEvent*) {
    return 0; // windows may vanish while we read them
}

DisplayPtr openDisplay(const QString& name) {
    // Xlib's default handler ends the process on a protocol error such as a bad window. The
    // replacement applies to the whole process, not just to this connection.
    XSetErrorHandler(ignoreErrors);
    Display* d = XOpenDisplay(name.isEmpty() ? nullptr : name.toLocal8Bit().constData());
    return DisplayPtr(d);
}

// Prefers the UTF-8 name set by modern toolkits and falls back to the older WM_NAME, read by
// XFetchName, when that is absent or empty. The length 1024 counts 32-bit units, so up to 4096
// bytes are read.
QString windowName(Display* d, Window w) {
    const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    QString name;
    if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        name = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
        XFree(data);
    }
    if (name.isEmpty()) {
        char* plain = nullptr;
        if (XFetchName(d, w, &plain) && plain) {
            name = QString::fromLocal8Bit(plain);
            XFree(plain);
        }
    }
    return name.trimmed();
}

QList<Window> topLevelWindows(Display* d, Window root) {
    QList<Window> windows;
    // With True the atom is looked up but not created, so None means that no client has ever used
    // it on this server.
    const Atom clientList = XInternAtom(d, "_NET_CLIENT_LIST", True);
    if (clientList != None) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, root, clientList, 0, 4096, False, XA_WINDOW, &type, &format,
                               &count, &after, &data) == Success &&
            data) {
            // Xlib returns 32-bit properties as an array of longs, which matches Window even where
            // a long has 64 bits.
            const auto* ids = reinterpret_cast<const Window*>(data);
            for (unsigned long i = 0; i < count; ++i)
                windows << ids[i];
            XFree(data);
            return windows;
        }
    }
    // No window manager: the mapped children of the root window.
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(d, root, &rootReturn, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes a;
            // Skips hidden windows, those that bypass window management such as menus and
            // tooltips, and 1-pixel helper windows.
            if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable &&
                !a.override_redirect && a.width > 1 && a.height > 1)
                windows << children[i];
        }
        if (children)
            XFree(children);
    }
    return windows;
}

// Gives a null image when X refuses the request, for example because the window has gone, or when
// pixels are not 32 bits wide. letterbox turns that into a plain black box.
QImage grab(Display* d, Window w, QSize size) {
    XImage* xi =
        XGetImage(d, w, 0, 0, unsigned(size.width()), unsigned(size.height()), AllPlanes, ZPixmap);
    if (!xi)
        return {};
    QImage image;
    if (xi->bits_per_pixel == 32) {
        // This QImage only wraps the XImage's memory, which XDestroyImage frees below, hence the
        // deep copy.
        image = QImage(reinterpret_cast<const uchar*>(xi->data), xi->width, xi->height,
                       xi->bytes_per_line, QImage::Format_RGB32)
                    .copy();
    }
    XDestroyImage(xi);
    return image;
}

} // namespace

QImage letterbox(const QImage& image, QSize box) {
    QImage out(box, QImage::Format_RGB32);
    out.fill(Qt::black);
    if (image.isNull())
        return out;
    // A 1024x768 image in a 320x180 box scales to 240x180 and is drawn at x = (320 - 240) / 2 =
    // 40, y = 0.
    const QImage scaled = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter p(&out);
    p.drawImage((box.width() - scaled.width()) / 2, (box.height() - scaled.height()) / 2, scaled);
    return out;
}

QList<CaptureSource> listSources(const QString& display, QSize thumbnailSize) {
    DisplayPtr d = openDisplay(display);
    if (!d)
        throw MediaError(QStringLiteral("no X11 display to capture"));
    QList<CaptureSource> sources;
    // These are X screens, not monitors: monitors joined into one desktop count as a single
    // screen.
    for (int s = 0; s < ScreenCount(d.get()); ++s) {
        const Window root = RootWindow(d.get(), s);
        const QSize size(DisplayWidth(d.get(), s), DisplayHeight(d.get(), s));
        CaptureSource source;
        source.id = QStringLiteral("screen:%1").arg(s);
        source.name = ScreenCount(d.get()) == 1 ? QStringLiteral("Pantalla completa")
                                                : QStringLiteral("Pantalla %1").arg(s + 1);
        source.type = CaptureSourceType::screen;
        source.thumbnail = letterbox(grab(d.get(), root, size), thumbnailSize);
        sources << source;
    }
    // Windows are listed for the default screen only.
    const Window root = DefaultRootWindow(d.get());
    for (Window w : topLevelWindows(d.get(), root)) {
        XWindowAttributes a;
        // The window manager's list can include minimised windows, which have no content to grab,
        // and windows closed since it was read.
        if (!XGetWindowAttributes(d.get(), w, &a) || a.map_state != IsViewable)
            continue;
        CaptureSource source;
        source.id = QStringLiteral("window:%1").arg(quint64(w));
        source.name = windowName(d.get(), w);
        source.type = CaptureSourceType::window;
        source.thumbnail = letterbox(grab(d.get(), w, QSize(a.width, a.height)), thumbnailSize);
        sources << source;
    }
    return sources;
}

// Gives nullopt for a display that cannot be opened, a malformed id, or a screen or window that
// does not exist; unlike listSources it does not throw for a missing display.
std::optional<Target> resolve(const QString& display, const QString& sourceId) {
    DisplayPtr d = openDisplay(display);
    if (!d)
        return std::nullopt;
    const QString id = sourceId.isEmpty() ? QStringLiteral("screen:0") : sourceId;
    if (id.startsWith(QLatin1String("screen:"))) {
        bool ok = false;
        // Both prefixes are seven characters long. With a single screen, "screen:0" resolves while
        // "screen:1" and "screen:x" do not.
        const int s = id.mid(7).toInt(&ok);
        if (!ok || s < 0 || s >= ScreenCount(d.get()))
            return std::nullopt;
        // ximagesrc captures the default screen of the display it opens.
        return Target{0, QSize(DisplayWidth(d.get(), s), DisplayHeight(d.get(), s)),
                      QStringLiteral("Pantalla %1").arg(s + 1)};
    }
    if (id.startsWith(QLatin1String("window:"))) {
        bool ok = false;
        const quint64 xid = id.mid(7).toULongLong(&ok);
        XWindowAttributes a;
        // Asking for the attributes also proves that the window still exists, and supplies its
        // current size.
        if (!ok || !XGetWindowAttributes(d.get(), Window(xid), &a))
            return std::nullopt;
        return Target{xid, QSize(a.width, a.height), windowName(d.get(), Window(xid))};
    }
    return std::nullopt;
}

} // namespace zo::media::x11
