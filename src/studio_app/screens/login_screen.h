// The sign-in screen shown while nobody is signed in: a presentation column and the
// sign-in card (market selector with two or more planes, e-mail, password with the
// Caps Lock notice, the error line, "Entrar" and the password-recovery link) on a
// diagonal violet gradient.
#pragma once

#include "screens/caps_lock_watcher.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QLineEdit;
class QAction;

namespace zo::ui {
class SSegmented;
class SText;
class TextButton;
class ZoErrorLine;
class ZoPrimaryButton;
} // namespace zo::ui

namespace zo {

class ZolvoSession;

class LoginScreen : public QWidget {
    Q_OBJECT

public:
    struct Options {
        // Opens a page of the public site in the system browser.
        std::function<void(const QUrl&)> openUrl;
        // Asks the platform for the Caps Lock state, where it can be asked.
        CapsLockWatcher::Probe capsLockProbe;
    };

    // Window width from which the presentation and the card stand side by side.
    static constexpr int kSideBySideWidth = 900;

    explicit LoginScreen(ZolvoSession& session, QWidget* parent = nullptr);
    LoginScreen(ZolvoSession& session, Options options, QWidget* parent = nullptr);
    ~LoginScreen() override;

    // The e-mail contains "@", the password has at least 6 characters and no sign-in runs.
    static bool isReady(const QString& email, const QString& password, bool busy);

    bool ready() const;
    bool busy() const { return m_busy; }
    std::optional<QString> error() const { return m_error; }
    bool passwordShown() const;
    bool capsLockNoticeShown() const;
    bool sideBySide() const { return m_sideBySide; }

    QLineEdit* emailField() const { return m_email; }
    QLineEdit* passwordField() const { return m_password; }
    ui::SSegmented* marketSelector() const { return m_markets; }

    // Submits as the button or Enter in the password field do; nothing when not ready.
    void submit();
    // Redraws what depends on the session (the market selector, the site links).
    void refresh();

Q_SIGNALS:
    // A sign-in finished (message: none on success).
    void signInFinished(const std::optional<QString>& message);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildPresentation();
    QWidget* buildCard();
    void updateState();
    void updateCapsLock();
    void togglePassword();
    void layoutColumns();
    QString siteDomain() const;
    QUrl sitePage(const QString& page) const;

    ZolvoSession* m_session;
    Options m_options;
    CapsLockWatcher* m_capsLock;

    QBoxLayout* m_columns = nullptr;
    QWidget* m_presentation = nullptr;
    QWidget* m_cardColumn = nullptr;
    ui::TextButton* m_openStore = nullptr;
    ui::SText* m_cardLine = nullptr;
    ui::SSegmented* m_markets = nullptr;
    QLineEdit* m_email = nullptr;
    QLineEdit* m_password = nullptr;
    QAction* m_mailIcon = nullptr;
    QAction* m_lockIcon = nullptr;
    QAction* m_showPassword = nullptr;
    QWidget* m_capsNotice = nullptr;
    ui::ZoErrorLine* m_errorLine = nullptr;
    ui::ZoPrimaryButton* m_submit = nullptr;

    bool m_busy = false;
    bool m_sideBySide = false;
    bool m_laidOut = false;
    bool m_capsShown = false;
    std::optional<QString> m_error;
};

} // namespace zo
