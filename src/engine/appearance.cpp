/*
 * Learns the desktop's light or dark preference and carries it to listeners and to the window's
 * title bar. The environment override is settled in the constructor and skips the portal
 * altogether; otherwise one asynchronous read gives the first value and a D-Bus signal gives later
 * ones. Both paths unwrap the value with fromPortal() and meet in setScheme(), which updates the
 * title bar before it emits changed(). Until a value arrives the scheme stays unknown and the
 * title bar is left alone.
 */
#include "appearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

namespace zo::engine {

namespace {

constexpr char kPortalService[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kSettingsInterface[] = "org.freedesktop.portal.Settings";
constexpr char kAppearanceGroup[] = "org.freedesktop.appearance";
constexpr char kColorSchemeKey[] = "color-scheme";

// The portal's values: 0 no preference, 1 prefer dark, 2 prefer light.
SystemAppearance::Scheme fromPortal(const QVariant& value) {
    // The value can arrive as a variant inside a variant, so wrappers are peeled until a plain
    // value is left. A value that is not a number converts to 0 and ends as light.
    QVariant inner = value;
    while (inner.canConvert<QDBusVariant>() && inner.typeId() == qMetaTypeId<QDBusVariant>())
        inner = inner.value<QDBusVariant>().variant();
    switch (inner.toUInt()) {
    case 1:
        return SystemAppearance::Scheme::dark;
    case 2:
        return SystemAppearance::Scheme::light;
    default:
        return SystemAppearance::Scheme::light;
    }
}

} // namespace

SystemAppearance::SystemAppearance(QObject* parent)
    : QObject(parent) {
    const QByteArray forced = qgetenv("ZOLVO_COLOR_SCHEME").toLower();
    if (forced == "dark" || forced == "light") {
        m_overridden = true;
        m_scheme = forced == "dark" ? Scheme::dark : Scheme::light;
        return;
    }
    readPortal();
}

void SystemAppearance::readPortal() {
    // Without a session bus the scheme stays unknown and no change is followed.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the first read, so a change made while that read is under way is not
    // missed.
    bus.connect(QLatin1String(kPortalService), QLatin1String(kPortalPath),
                QLatin1String(kSettingsInterface), QStringLiteral("SettingChanged"), this,
                SLOT(onPortalSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read =
        QDBusMessage::createMethodCall(QLatin1String(kPortalService), QLatin1String(kPortalPath),
                                       QLatin1String(kSettingsInterface), QStringLiteral("Read"));
    read << QLatin1String(kAppearanceGroup) << QLatin1String(kColorSchemeKey);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    // The read is asynchronous so that construction does not wait for the portal. An error reply
    // leaves the scheme as it was.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<QVariant> reply = *w;
        if (!reply.isError() && !m_overridden)
            setScheme(fromPortal(reply.value()));
        w->deleteLater();
    });
}

void SystemAppearance::onPortalSettingChanged(const QString& group, const QString& key,
                                              const QDBusVariant& value) {
    // The portal announces its other settings through the same signal, hence the test of group and
    // key.
    if (group == QLatin1String(kAppearanceGroup) && key == QLatin1String(kColorSchemeKey) &&
        !m_overridden)
        setScheme(fromPortal(value.variant()));
}

void SystemAppearance::setScheme(Scheme scheme) {
    if (scheme == m_scheme)
        return;
    // Stored first, since applyTitleBar() and the listeners of changed() read it.
    m_scheme = scheme;
    applyTitleBar();
    Q_EMIT changed();
}

void SystemAppearance::followInTitleBar(QWidget* window) {
    // The window is not owned. It is updated at once because the scheme may already be known.
    m_window = window;
    applyTitleBar();
}

void SystemAppearance::applyTitleBar() {
    if (!m_window || m_scheme == Scheme::unknown)
        return;
    // X11 window managers that draw GTK-style decorations read this property.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // On Wayland, for one, there is no X11 interface and nothing is written.
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    static constexpr char name[] = "_GTK_THEME_VARIANT";
    // The 0 asks the server to create the atom if it does not exist yet. The length leaves out the
    // terminating zero.
    const auto cookie = xcb_intern_atom(connection, 0, sizeof(name) - 1, name);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!atom)
        return;
    const QByteArray variant =
        prefersDark() ? QByteArrayLiteral("dark") : QByteArrayLiteral("light");
    // Format 8 makes the length a count of bytes: 4 for "dark", 5 for "light".
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(m_window->winId()),
                        atom->atom, XCB_ATOM_STRING, 8, uint32_t(variant.size()),
                        variant.constData());
    xcb_flush(connection);
    // xcb allocates replies with malloc and leaves them to the caller, so free() is the matching
    // release.
    free(atom);
}

} // namespace zo::engine
