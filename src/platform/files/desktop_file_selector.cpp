/*
 * Asks for files to open or a place to save through the desktop portal over D-Bus, and hands the
 * chosen local paths to a callback. Without a bus connection a pick goes straight to the toolkit's
 * dialog; otherwise a PortalRequest makes the call, waits for the Response signal and answers
 * once. An error reply moves the same question, callback included, to the toolkit's dialog.
 * Cancelling answers an empty list, while a dialog that goes with its parent answers nothing.
 */
#include "desktop_file_selector.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>
#include <QWindow>

namespace zolvo::platform::portal {

// The portal's file filters, a(sa(us)): a label and its patterns, each a glob (0) or a MIME
// type (1).
struct Pattern {
    // start() sends 0 for every pattern, so the request's filters reach the portal as globs.
    uint kind = 0;
    QString text;
};
struct Filter {
    QString label;
    QList<Pattern> patterns;
};
using Filters = QList<Filter>;

// The order and types written here fix the wire signature (us); a swapped or widened field would
// no longer match what the portal expects.
QDBusArgument& operator<<(QDBusArgument& out, const Pattern& pattern) {
    out.beginStructure();
    out << pattern.kind << pattern.text;
    out.endStructure();
    return out;
}
// Must read in the order the writer uses. Registering a type with QtDBus takes both directions, so
// the readers are needed even though requests only write.
const QDBusArgument& operator>>(const QDBusArgument& in, Pattern& pattern) {
    in.beginStructure();
    in >> pattern.kind >> pattern.text;
    in.endStructure();
    return in;
}
// The pattern list goes through the operator above, which makes (sa(us)); the list of filters adds
// the outer array.
QDBusArgument& operator<<(QDBusArgument& out, const Filter& filter) {
    out.beginStructure();
    out << filter.label << filter.patterns;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, Filter& filter) {
    in.beginStructure();
    in >> filter.label >> filter.patterns;
    in.endStructure();
    return in;
}

} // namespace zolvo::platform::portal

// Has to stand outside the namespaces and before the types are first put in a QVariant. The lists
// of them need no declaration of their own.
Q_DECLARE_METATYPE(zolvo::platform::portal::Pattern)
Q_DECLARE_METATYPE(zolvo::platform::portal::Filter)

namespace zolvo::platform {

namespace {

using Mode = DesktopFileSelector::Mode;

constexpr char kService[] = "org.freedesktop.portal.Desktop";
constexpr char kPath[] = "/org/freedesktop/portal/desktop";
constexpr char kInterface[] = "org.freedesktop.portal.FileChooser";
constexpr char kRequestInterface[] = "org.freedesktop.portal.Request";
// start() appends the caller's bus name and a token to foretell the path of the request object.
constexpr char kRequestPrefix[] = "/org/freedesktop/portal/desktop/request/";
// Responses are 0 (chosen), 1 (cancelled) and 2 (ended some other way).
constexpr uint kNoAnswer = ~0u;

QString titleFor(Mode mode, const FileRequest& request) {
    if (!request.title.isEmpty())
        return request.title;
    switch (mode) {
    case Mode::open:
        return QObject::tr("Abrir archivo");
    case Mode::openMany:
        return QObject::tr("Abrir archivos");
    case Mode::save:
        break;
    }
    return QObject::tr("Guardar archivo");
}

QString folderFor(const FileRequest& request) {
    if (!request.folder.isEmpty())
        return request.folder;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// Open and save dialogs answer one path at most.
QStringList answerFor(Mode mode, QStringList paths) {
    // Three paths for Mode::open are cut to the first; an empty list passes through unchanged and
    // still means cancelled.
    if (mode != Mode::openMany && paths.size() > 1)
        paths = paths.mid(0, 1);
    return paths;
}

// The toolkit's dialog, shown without a nested event loop. It is the parent's child, so it
// goes with the parent and then answers nothing.
void showToolkitDialog(Mode mode, QWidget* parent, const FileRequest& request,
                       FileSelector::Picked done) {
    auto* dialog = new QFileDialog(parent, titleFor(mode, request), folderFor(request));
    dialog->setObjectName(QStringLiteral("zolvoFileDialog"));
    QStringList filters;
    // Builds the toolkit's filter form: the label "Fotos" with *.png and *.jpg becomes "Fotos
    // (*.png *.jpg)".
    for (const FileTypeFilter& filter : request.filters)
        filters << filter.label + QStringLiteral(" (") + filter.patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    if (!filters.isEmpty())
        dialog->setNameFilters(filters);
    if (!request.acceptLabel.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, request.acceptLabel);
    switch (mode) {
    case Mode::open:
        dialog->setFileMode(QFileDialog::ExistingFile);
        break;
    case Mode::openMany:
        dialog->setFileMode(QFileDialog::ExistingFiles);
        break;
    case Mode::save:
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        // A name typed without its extension gets the first type's.
        if (!request.filters.isEmpty() && !request.filters.first().patterns.isEmpty()) {
            // Drops the leading "*.", so "*.csv" gives "csv". The test below turns away "*.*" and
            // "*.jp[e]g", whose remainders hold wildcards and would otherwise end up literally in
            // the file name.
            const QString suffix = request.filters.first().patterns.first().mid(2);
            if (request.filters.first().patterns.first().startsWith(QLatin1String("*.")) &&
                !suffix.isEmpty() &&
                !suffix.contains(QRegularExpression(QStringLiteral("[*?\\[]"))))
                dialog->setDefaultSuffix(suffix);
        }
        if (!request.suggestedName.isEmpty())
            dialog->selectFile(request.suggestedName);
        break;
    }
    // The dialog is also the connection's context, so when the parent destroys it the connection
    // and the callback in it are dropped uncalled.
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, mode, done = std::move(done)](int result) mutable {
                         // The callback is moved out below and can be called only once, so no
                         // second finished signal may get here.
                         QObject::disconnect(dialog, &QDialog::finished, dialog, nullptr);
                         dialog->deleteLater();
                         const QStringList paths =
                             result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
                         // The callback may destroy the parent and the dialog with it. The paths
                         // are read and the deletion is scheduled before it runs, and the dialog
                         // is not touched afterwards.
                         const FileSelector::Picked answer = std::move(done);
                         answer(answerFor(mode, paths));
                     });
    dialog->open();
}

// How the portal finds the window to put its dialog over: only X11 windows can be named
// without a handshake of their own.
QString parentWindowFor(QWidget* parent) {
    if (!parent || QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    QWidget* window = parent->window();
    // Asking for winId() would force a native window into being; a window that has none yet is
    // sent as no parent, an empty string.
    if (!window->windowHandle())
        return {};
    // The portal expects the id in hexadecimal: window 62914567 becomes "x11:3c00007".
    return QStringLiteral("x11:") + QString::number(window->winId(), 16);
}

// A value out of a D-Bus map may still be marshalled or already be a string list, and both are
// read. Anything else, such as the invalid value of a missing key, gives an empty list.
QStringList stringsOf(const QVariant& value) {
    if (value.canConvert<QDBusArgument>()) {
        QStringList strings;
        value.value<QDBusArgument>() >> strings;
        return strings;
    }
    if (value.metaType() == QMetaType::fromType<QStringList>())
        return value.toStringList();
    return {};
}

// One request to the portal: asked, followed by its Response signal, answered once. It is
// the parent's child (or the selector's without one), so it goes with the parent, and then
// closes the portal's dialog and answers nothing.
class PortalRequest : public QObject {
    Q_OBJECT
public:
    PortalRequest(QDBusConnection bus, Mode mode, QWidget* parent, FileRequest request,
                  FileSelector::Picked done, QObject* owner)
        : QObject(parent ? static_cast<QObject*>(parent) : owner)
        , m_bus(std::move(bus))
        , m_mode(mode)
        , m_parent(parent)
        , m_request(std::move(request))
        , m_done(std::move(done)) {}

    ~PortalRequest() override {
        // finish() and fallBack() set m_answered first, so only a question still open is closed.
        // Before the portal's reply this goes to the foretold path, and before start() there is no
        // path to close.
        if (!m_answered && !m_handle.isEmpty())
            m_bus.send(QDBusMessage::createMethodCall(QLatin1String(kService), m_handle,
                                                      QLatin1String(kRequestInterface),
                                                      QStringLiteral("Close")));
    }

    void start() {
        // The token becomes part of an object path, which allows only letters, digits and
        // underscores; hexadecimal digits keep to that.
        const QString token = QStringLiteral("zolvo_") +
                              QString::number(QRandomGenerator::global()->generate64(), 16);
        // Followed before asking, so that an answer cannot come first; on any path, since
        // portals older than the handle_token key choose the path themselves.
        QString sender = m_bus.baseService().mid(1);
        // Dots are not allowed in an object path either: the bus name ":1.42" has lost its colon
        // and becomes "1_42" here.
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        m_handle = QLatin1String(kRequestPrefix) + sender + QLatin1Char('/') + token;
        // The empty path subscribes to the Response of every request on this connection, so
        // onResponse() has to sort them by path. The slot is looked up by its text, which must
        // keep matching the declaration.
        m_bus.connect(QLatin1String(kService), QString(), QLatin1String(kRequestInterface),
                      QStringLiteral("Response"), this,
                      SLOT(onResponse(uint, QVariantMap, QDBusMessage)));

        // A portal that leaves the bus while its dialog is open would never send a Response; its
        // going counts as a cancel, so the caller is not left waiting.
        auto* vanished = new QDBusServiceWatcher(QLatin1String(kService), m_bus,
                                                 QDBusServiceWatcher::WatchForUnregistration, this);
        connect(vanished, &QDBusServiceWatcher::serviceUnregistered, this, [this] { finish({}); });

        QVariantMap options;
        options.insert(QStringLiteral("handle_token"), token);
        options.insert(QStringLiteral("modal"), true);
        if (m_mode == Mode::openMany)
            options.insert(QStringLiteral("multiple"), true);
        if (!m_request.acceptLabel.isEmpty())
            options.insert(QStringLiteral("accept_label"), m_request.acceptLabel);
        portal::Filters filters;
        for (const FileTypeFilter& filter : m_request.filters) {
            portal::Filter wire{filter.label, {}};
            for (const QString& pattern : filter.patterns)
                wire.patterns.append({0u, pattern});
            filters.append(wire);
        }
        if (!filters.isEmpty())
            options.insert(QStringLiteral("filters"), QVariant::fromValue(filters));
        if (m_mode == Mode::save && !m_request.suggestedName.isEmpty())
            options.insert(QStringLiteral("current_name"), m_request.suggestedName);
        // A byte string ending in NUL, as file names are on this system.
        options.insert(QStringLiteral("current_folder"),
                       QByteArray(QFile::encodeName(folderFor(m_request)) + '\0'));

        QDBusMessage call = QDBusMessage::createMethodCall(
            QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
            m_mode == Mode::save ? QStringLiteral("SaveFile") : QStringLiteral("OpenFile"));
        // The argument order is the portal method's own: parent window, title, options.
        call << parentWindowFor(m_parent) << titleFor(m_mode, m_request) << options;
        // The call does not block the UI thread. The watcher is this object's child, so a reply
        // that comes after the request is gone reaches nobody.
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this](QDBusPendingCallWatcher* w) {
                    w->deleteLater();
                    const QDBusPendingReply<QDBusObjectPath> reply = *w;
                    if (reply.isError()) {
                        fallBack();
                        return;
                    }
                    // From here on the portal's own path replaces the foretold one, both for
                    // matching answers and for Close.
                    m_handle = reply.value().path();
                    m_replied = true;
                    // Looks for an answer kept under the path just learned; kNoAnswer stands for
                    // none, and the request then goes on waiting for the signal.
                    const std::pair<uint, QVariantMap> early =
                        m_early.value(m_handle, {kNoAnswer, QVariantMap()});
                    m_early.clear();
                    // Answering may take the parent, and this, with it: nothing after.
                    if (early.first != kNoAnswer)
                        answer(early.first, early.second);
                });
    }

public Q_SLOTS:
    // An answer on the foretold path is taken at once, even before the reply. One on another path
    // is kept until the reply, up to 16 of them. A response equal to kNoAnswer is not kept, since
    // the reply handler would read it as no entry.
    void onResponse(uint response, const QVariantMap& results, const QDBusMessage& message) {
        if (message.path() == m_handle) {
            answer(response, results);
            return;
        }
        // An answer may overtake the reply that names its path; other requests' answers
        // are dropped with it.
        if (!m_replied && response != kNoAnswer && m_early.size() < 16)
            m_early.insert(message.path(), {response, results});
    }

private:
    // Only response 0 carries files; 1 and 2 both come out as an empty list.
    void answer(uint response, const QVariantMap& results) {
        finish(response == 0 ? DesktopFileSelector::localPaths(
                                   stringsOf(results.value(QStringLiteral("uris"))))
                             : QStringList());
    }

    void finish(const QStringList& paths) {
        if (m_answered)
            return;
        // Set before the callback, which may destroy the parent and this object: the destructor
        // then sends no Close, and a later Response or loss of the service is ignored.
        m_answered = true;
        deleteLater();
        // Held in a local so that the callback outlives this object if it destroys it while
        // running.
        const FileSelector::Picked done = std::move(m_done);
        done(answerFor(m_mode, paths));
    }

    // No portal on this bus, or it refused: the toolkit's dialog asks instead.
    void fallBack() {
        if (m_answered)
            return;
        m_answered = true;
        deleteLater();
        showToolkitDialog(m_mode, m_parent, m_request, std::move(m_done));
    }

    QDBusConnection m_bus;
    Mode m_mode;
    QPointer<QWidget> m_parent;
    FileRequest m_request;
    FileSelector::Picked m_done;
    QString m_handle;
    bool m_replied = false;
    QHash<QString, std::pair<uint, QVariantMap>> m_early; // by path, until the reply
    // Set once, by finish() or fallBack(), whichever comes first; the other then does nothing.
    bool m_answered = false;
};

} // namespace

DesktopFileSelector::DesktopFileSelector(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus)) {
    // QtDBus must know these types before start() puts filters among the options, or the call
    // cannot be marshalled. Repeating this for another selector is harmless.
    qDBusRegisterMetaType<portal::Pattern>();
    qDBusRegisterMetaType<portal::Filter>();
    qDBusRegisterMetaType<portal::Filters>();
}

void DesktopFileSelector::openFile(QWidget* parent, const FileRequest& request, Picked done) {
    pick(Mode::open, parent, request, std::move(done));
}

void DesktopFileSelector::openFiles(QWidget* parent, const FileRequest& request, Picked done) {
    pick(Mode::openMany, parent, request, std::move(done));
}

void DesktopFileSelector::saveFile(QWidget* parent, const FileRequest& request, Picked done) {
    pick(Mode::save, parent, request, std::move(done));
}

void DesktopFileSelector::pick(Mode mode, QWidget* parent, const FileRequest& request,
                               Picked done) {
    if (!m_bus.isConnected()) {
        showToolkitDialog(mode, parent, request, std::move(done));
        return;
    }
    // Not kept here: the request deletes itself once answered, or goes with the parent, or with
    // this selector when there is no parent.
    auto* asking = new PortalRequest(m_bus, mode, parent, request, std::move(done), this);
    asking->start();
}

QStringList DesktopFileSelector::localPaths(const QStringList& uris) {
    QStringList paths;
    for (const QString& uri : uris) {
        QUrl url(uri, QUrl::StrictMode);
        if (!url.isValid() || url.scheme() != QLatin1String("file"))
            continue;
        if (url.host() == QLatin1String("localhost"))
            url.setHost(QString());
        // A file on another machine is not a local file.
        if (!url.host().isEmpty())
            continue;
        const QString path = url.toLocalFile();
        if (!path.isEmpty())
            paths << path;
    }
    return paths;
}

} // namespace zolvo::platform

#include "desktop_file_selector.moc"
