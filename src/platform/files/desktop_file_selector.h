// FileSelector over the desktop portal's file chooser (org.freedesktop.portal.FileChooser) on
// a D-Bus connection, the session bus by default; the toolkit's own file dialog where the bus
// has no portal or the portal turns the request down.
#pragma once

#include "file_selector.h"

#include <QDBusConnection>
#include <QObject>

namespace zolvo::platform {

class DesktopFileSelector : public QObject, public FileSelector {
    Q_OBJECT
public:
    explicit DesktopFileSelector(QDBusConnection bus = QDBusConnection::sessionBus(),
                                 QObject* parent = nullptr);

    void openFile(QWidget* parent, const FileRequest& request, Picked done) override;
    void openFiles(QWidget* parent, const FileRequest& request, Picked done) override;
    void saveFile(QWidget* parent, const FileRequest& request, Picked done) override;

    // The local files among the portal's answer, as paths, in its order: file:// URIs only.
    static QStringList localPaths(const QStringList& uris);

    enum class Mode { open, openMany, save };

private:
    void pick(Mode mode, QWidget* parent, const FileRequest& request, Picked done);

    QDBusConnection m_bus;
};

} // namespace zolvo::platform
