// The desktop's light or dark preference, as the engine learns it from the platform: the
// desktop portal's colour scheme on Linux (and its changes while we run). The environment
// variable ZOLVO_COLOR_SCHEME ("light" or "dark") overrides it, for demos and screenshots.
#pragma once

#include <QDBusVariant>
#include <QObject>

class QWidget;

namespace zo::engine {

class SystemAppearance : public QObject {
    Q_OBJECT
public:
    enum class Scheme { unknown, light, dark };

    explicit SystemAppearance(QObject* parent = nullptr);

    Scheme scheme() const { return m_scheme; }
    bool prefersDark() const { return m_scheme == Scheme::dark; }

    // Keeps the window's title bar in the desktop's scheme where the window system lets us.
    void followInTitleBar(QWidget* window);

    // For the platform reader and for tests.
    void setScheme(Scheme scheme);

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void onPortalSettingChanged(const QString& group, const QString& key,
                                const QDBusVariant& value);

private:
    void readPortal();
    void applyTitleBar();

    Scheme m_scheme = Scheme::unknown;
    bool m_overridden = false;
    QWidget* m_window = nullptr;
};

} // namespace zo::engine
