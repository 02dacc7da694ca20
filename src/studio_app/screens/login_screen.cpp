/*
 * Signs the seller in with e-mail and password, and offers a choice of market when the session has
 * several. Typing, the password toggle, a submit and its answer all lead to updateState, which
 * sets texts, icons, actions and locks from the fields, m_busy, m_error and the session.
 * Submitting and choosing a market run detached coroutines that hold the screen through a
 * QPointer, as it may be gone when they resume. The Caps Lock notice also has its own path, from
 * the watcher's signal and the password field's focus events to updateCapsLock.
 */
#include "screens/login_screen.h"

#include "core/session.h"
#include "ui/brand/brand.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"
#include "ui/kit/layout.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme_scope.h"

#include <QAccessible>
#include <QAction>
#include <QBoxLayout>
#include <QDesktopServices>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>

#include <QCoro/QCoroTask>

namespace zo {

namespace {

constexpr int kContentMaxWidth = 1040;
constexpr int kCardMaxWidth = 420;
constexpr int kColumnGap = 56;
constexpr qreal kFieldHeight = 54;

QColor capsLockColor(const ui::Theme& theme) {
    return theme.isDark() ? theme.colors.warning : theme.colors.warningText;
}

// An icon glyph as a QIcon, for the leading and trailing icons of a field.
QIcon glyphIcon(char16_t icon, const QColor& color) {
    // A 36 glyph in a 40 square leaves a margin of 2 on each side. The colour is fixed in the
    // pixels, so a change of look needs a new icon.
    QPixmap pixmap(QSize(40, 40));
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    ui::paintIcon(p, QRectF(0, 0, 40, 40), icon, color, 36);
    // The painter must let go of the pixmap before the QIcon copies it.
    p.end();
    return QIcon(pixmap);
}

// The Caps Lock notice: icon and text in dark orange.
class CapsLockNotice : public ui::Control {
public:
    explicit CapsLockNotice(QWidget* parent)
        : ui::Control(QAccessible::StaticText, parent) {
        setAccessibleName(text());
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // Serves both the painted text and the accessible name, so the two cannot differ.
    static QString text() { return LoginScreen::tr("Bloq Mayús está activado"); }
    QSize sizeHint() const override { return QSize(260, 24); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor color = capsLockColor(theme());
        ui::paintIcon(p, QRectF(0, 2, 20, 20), ui::icon::keyboard_capslock, color, 20);
        p.setFont(ui::bodyFont(13.5, 600));
        p.setPen(color);
        p.drawText(QRectF(26, 0, width() - 26, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

} // namespace

LoginScreen::LoginScreen(ZolvoSession& session, QWidget* parent)
    : LoginScreen(session, Options{}, parent) {}

// The watcher takes its probe from m_options, since the parameter has been moved from by then.
// This needs m_options to be declared before m_capsLock in the class.
LoginScreen::LoginScreen(ZolvoSession& session, Options options, QWidget* parent)
    : QWidget(parent)
    , m_session(&session)
    , m_options(std::move(options))
    , m_capsLock(new CapsLockWatcher(m_options.capsLockProbe, this)) {
    // With a default in place, the link callbacks can call openUrl without testing it.
    if (!m_options.openUrl) {
        m_options.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    }
    setObjectName(QStringLiteral("LoginScreen"));

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* centre = new QHBoxLayout(content);
    centre->setContentsMargins(24, 32, 24, 32);
    auto* inner = new QWidget(content);
    inner->setMaximumWidth(kContentMaxWidth);
    m_columns = new QBoxLayout(QBoxLayout::LeftToRight, inner);
    m_columns->setContentsMargins(0, 0, 0, 0);
    // Both builders must run before updateState, which writes to the store link of the first and
    // to the fields and button of the second.
    m_presentation = buildPresentation();
    m_cardColumn = buildCard();
    m_columns->addWidget(m_presentation, 1);
    m_columns->addWidget(m_cardColumn, 1);
    auto* vertical = new QVBoxLayout;
    vertical->addStretch(1);
    vertical->addWidget(inner);
    vertical->addStretch(1);
    centre->addStretch(1);
    // The same centring as on any wide window: the middle takes nearly all the width up to its
    // maximum of 1040, then the side stretches share what is left.
    centre->addLayout(vertical, 100);
    centre->addStretch(1);
    scroll->setWidget(content);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(scroll);

    connect(m_capsLock, &CapsLockWatcher::changed, this, &LoginScreen::updateCapsLock);
    // No resize or signal has arrived yet, so the first arrangement and the first state are set by
    // hand.
    layoutColumns();
    updateState();
    // Focused when the screen opens.
    QTimer::singleShot(0, m_email, [email = m_email]() { email->setFocus(Qt::OtherFocusReason); });
}

LoginScreen::~LoginScreen() = default;

QString LoginScreen::siteDomain() const {
    return m_session->config().siteDomain();
}

// Reads the plane at the moment of the call. The link callbacks call it on each click, so they
// follow a change of market without being made again.
QUrl LoginScreen::sitePage(const QString& page) const {
    return QUrl(m_session->config().sitePage(m_session->plane().code, page));
}

QWidget* LoginScreen::buildPresentation() {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(18);
    layout->addWidget(new ui::ZoWordmark(46, ui::Ink(Qt::white), tr("Studio")), 0, Qt::AlignLeft);
    layout->addSpacing(6);
    auto* headline =
        new ui::SText({.text = tr("Transmití en vivo con tu cámara, tu luz y tu sonido."),
                       .size = 36,
                       .weight = 800,
                       .color = ui::Ink(Qt::white),
                       .title = true,
                       .wrap = true,
                       .lineHeight = 1.15});
    headline->setAccessibleName(headline->text());
    layout->addWidget(headline);
    auto* text = new ui::SText(
        {.text = tr(
             "Elegí la cámara web o la placa de captura, el micrófono o la interfaz de audio, "
             "y vendé en vertical u horizontal. Las ofertas, los productos y el chat, al costado."),
         .size = 16.5,
         .color = &ui::Tokens::onHero,
         .wrap = true,
         .lineHeight = 1.45});
    text->setAccessibleName(text->text());
    layout->addWidget(text);
    // Created without a label, because the text contains the site's domain and updateState writes
    // it.
    m_openStore =
        new ui::TextButton({.label = QString(),
                            .icon = ui::icon::storefront,
                            .color = ui::Ink(Qt::white),
                            .fontSize = 15,
                            .weight = 600},
                           [this]() { m_options.openUrl(sitePage(QStringLiteral("vender"))); });
    layout->addWidget(m_openStore, 0, Qt::AlignLeft);
    layout->addStretch(1);
    return column;
}

QWidget* LoginScreen::buildCard() {
    auto* card = new ui::ZoCard(nullptr, {.padding = 28, .raised = true});
    card->setAccessibleName(tr("Entrá a tu estudio"));
    // The extra 56 is the card's padding of 28 on both sides, so the content itself is at most 420
    // wide.
    card->setMaximumWidth(kCardMaxWidth + 56);
    QVBoxLayout* body = card->body();
    body->setSpacing(10);

    auto* title = new ui::SText(
        {.text = tr("Entrá a tu estudio"), .size = 26, .weight = 800, .title = true, .wrap = true});
    title->setAccessibleName(title->text());
    body->addWidget(title);
    m_cardLine = new ui::SText(
        {.size = 14.5, .color = &ui::Tokens::mutedText, .wrap = true, .lineHeight = 1.35});
    body->addWidget(m_cardLine);
    body->addSpacing(8);

    const QList<CountryPlane>& planes = m_session->config().planes();
    // With fewer than two planes there is nothing to choose; no picker is built, and refresh has
    // to test m_markets.
    if (planes.size() >= 2) {
        QList<ui::SSegmented::Item> items;
        for (const CountryPlane& plane : planes) {
            items.append({plane.code, plane.name});
        }
        m_markets = new ui::SSegmented(
            items, m_session->plane().code,
            [this](const QString& code) {
                // The screen, session and code are passed as parameters, so they live in the
                // coroutine and not in the lambda, which is gone before the wait ends.
                [](QPointer<LoginScreen> self, ZolvoSession* session,
                   QString code) -> QCoro::Task<> {
                    co_await session->selectPlane(code);
                    if (self) {
                        // The picker is set from the session's plane and not from the code that
                        // was asked for, so it shows what the session holds after the attempt.
                        self->refresh();
                    }
                }(this, m_session, code);
            },
            40);
        m_markets->setAccessibleName(tr("Mercado"));
        body->addWidget(m_markets);
        body->addSpacing(6);
    }

    body->addWidget(new ui::ZoFieldLabel(tr("Correo de tu tienda")));
    m_email = new QLineEdit;
    m_email->setObjectName(QStringLiteral("email"));
    m_email->setAccessibleName(tr("Correo de tu tienda"));
    m_email->setPlaceholderText(tr("hola@mitienda.com"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase |
                                 Qt::ImhNoPredictiveText);
    m_email->setMinimumHeight(int(kFieldHeight));
    m_email->setFont(ui::bodyFont(15.5));
    // This icon and the two in the password field start empty and only reserve their places;
    // updateState draws them in the colour of the current look.
    m_mailIcon = m_email->addAction(QIcon(), QLineEdit::LeadingPosition);
    body->addWidget(m_email);
    body->addSpacing(6);

    body->addWidget(new ui::ZoFieldLabel(tr("Contraseña")));
    m_password = new QLineEdit;
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setAccessibleName(tr("Contraseña"));
    m_password->setPlaceholderText(tr("Tu contraseña"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData |
                                    Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    // Hidden text is written with bullets.
    m_password->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
    m_password->setMinimumHeight(int(kFieldHeight));
    m_password->setFont(ui::bodyFont(15.5));
    m_lockIcon = m_password->addAction(QIcon(), QLineEdit::LeadingPosition);
    m_showPassword = m_password->addAction(QIcon(), QLineEdit::TrailingPosition);
    connect(m_showPassword, &QAction::triggered, this, &LoginScreen::togglePassword);
    body->addWidget(m_password);

    m_capsNotice = new CapsLockNotice(card);
    body->addWidget(m_capsNotice);
    m_errorLine = new ui::ZoErrorLine(QString(), card);
    body->addWidget(m_errorLine);
    body->addSpacing(6);

    // The button starts without an action; updateState gives it one while the form is ready.
    m_submit = new ui::ZoPrimaryButton({.label = tr("Entrar"), .fullWidth = true}, nullptr);
    m_submit->setObjectName(QStringLiteral("submit"));
    body->addWidget(m_submit);
    auto* recover = new ui::TextButton({.label = tr("¿Olvidaste tu contraseña?")}, [this]() {
        m_options.openUrl(sitePage(QStringLiteral("recuperar")));
    });
    body->addWidget(recover, 0, Qt::AlignHCenter);

    connect(m_email, &QLineEdit::textChanged, this, &LoginScreen::updateState);
    connect(m_password, &QLineEdit::textChanged, this, &LoginScreen::updateState);
    // Enter in the e-mail field moves on to the password and does not submit, even when both
    // fields are filled in.
    connect(m_email, &QLineEdit::returnPressed, this,
            [this]() { m_password->setFocus(Qt::TabFocusReason); });
    connect(m_password, &QLineEdit::returnPressed, this, &LoginScreen::submit);
    // QLineEdit has no signal for gaining focus, so the notice learns of it through this filter.
    m_password->installEventFilter(this);
    // Comes after the fields were added to the card, because Qt orders only widgets of the same
    // window. Each pair starts where the one before ended, which makes a single chain.
    setTabOrder(m_email, m_password);
    setTabOrder(m_password, m_submit);
    setTabOrder(m_submit, recover);
    return card;
}

// Only a rough test before asking the session: "me@shop" with "secret" (6 characters) passes, with
// "secre" (5) it does not, and nothing passes while busy.
bool LoginScreen::isReady(const QString& email, const QString& password, bool busy) {
    return email.contains(QLatin1Char('@')) && password.size() >= 6 && !busy;
}

bool LoginScreen::ready() const {
    return isReady(m_email->text(), m_password->text(), m_busy);
}

bool LoginScreen::passwordShown() const {
    return m_password->echoMode() == QLineEdit::Normal;
}

// Reports the stored state and not the notice's isVisible(), which is false as long as the window
// itself is not shown.
bool LoginScreen::capsLockNoticeShown() const {
    return m_capsShown;
}

// The echo mode is the only record of whether the password is shown, so the icon and tooltip have
// to be renewed after each change.
void LoginScreen::togglePassword() {
    m_password->setEchoMode(passwordShown() ? QLineEdit::Password : QLineEdit::Normal);
    updateState();
}

void LoginScreen::submit() {
    // Enter in the password field calls this directly and does not go through the button, so the
    // state is tested here as well.
    if (!ready()) {
        return;
    }
    // Set before the request starts: a second Enter then fails ready(), and updateState locks the
    // fields and takes away the old error for the length of the attempt.
    m_busy = true;
    m_error.reset();
    updateState();
    // The texts are copied into the coroutine at the call, so it does not read the fields again
    // after the wait.
    [](QPointer<LoginScreen> self, ZolvoSession* session, QString email,
       QString password) -> QCoro::Task<> {
        const std::optional<QString> message = co_await session->signIn(email, password);
        // Signing in can replace this screen before the answer is handled here; no member may be
        // touched then, and signInFinished is not emitted.
        if (!self) {
            co_return;
        }
        self->m_busy = false;
        self->m_error = message;
        self->updateState();
        // Comes last, after the state is settled, because a slot may remove the screen.
        Q_EMIT self->signInFinished(message);
    }(this, m_session, m_email->text(), m_password->text());
}

void LoginScreen::refresh() {
    if (m_markets) {
        m_markets->setValue(m_session->plane().code);
    }
    updateState();
}

// Runs on every keystroke, and can be repeated at will once the controls exist: it never sets the
// text of the two fields, so it cannot set off textChanged and call itself.
void LoginScreen::updateState() {
    const ui::Theme& theme = ui::Theme::of(this);
    const QColor iconColor = theme.colors.mutedText;
    m_mailIcon->setIcon(glyphIcon(ui::icon::mail_outline, iconColor));
    m_lockIcon->setIcon(glyphIcon(ui::icon::lock_outline, iconColor));
    m_openStore->setLabel(tr("¿Todavía no tenés tienda? Abrila en %1").arg(siteDomain()));
    m_cardLine->setText(tr("Con la misma cuenta de tu tienda en %1.").arg(siteDomain()));
    m_cardLine->setAccessibleName(m_cardLine->text());

    const bool shown = passwordShown();
    m_showPassword->setIcon(
        glyphIcon(shown ? ui::icon::visibility_off : ui::icon::visibility, iconColor));
    const QString tip = shown ? tr("Ocultar contraseña") : tr("Mostrar contraseña");
    m_showPassword->setToolTip(tip);
    m_showPassword->setText(tip);

    m_errorLine->setText(m_error.value_or(QString()));
    // A message that is present but empty also hides the line, so no blank error is shown.
    m_errorLine->setVisible(m_error.has_value() && !m_error->isEmpty());
    m_submit->setBusy(m_busy);
    m_submit->setAction(ready() ? std::function<void()>([this]() { submit(); })
                                : std::function<void()>());
    // Read-only and not disabled, since a disabled field would lose the focus during the attempt.
    m_email->setReadOnly(m_busy);
    m_password->setReadOnly(m_busy);
    updateCapsLock();
}

void LoginScreen::updateCapsLock() {
    // Both conditions are needed: Caps Lock matters only while the password is being typed, so
    // moving to the e-mail field hides the notice.
    const bool shown = m_password->hasFocus() && m_capsLock->isOn();
    m_capsNotice->setVisible(shown);
    // This runs with every updateState, so without the test the alert below would be announced
    // again at each letter typed.
    if (shown == m_capsShown) {
        return;
    }
    m_capsShown = shown;
    if (shown) {
        // A live region: screen readers announce it when it appears.
        QAccessibleEvent alert(m_capsNotice, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
}

bool LoginScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_password &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // Caps Lock may have changed while another application had the keyboard, so the probe, if
        // there is one, is asked again.
        m_capsLock->refresh();
        // The filter sees the event before the field does, so the notice is updated on the next
        // turn of the event loop, when the focus has settled. Tied to this, the call is dropped if
        // the screen goes away first.
        QTimer::singleShot(0, this, &LoginScreen::updateCapsLock);
    }
    return QWidget::eventFilter(watched, event);
}

void LoginScreen::layoutColumns() {
    const bool side = width() >= kSideBySideWidth;
    // m_laidOut lets the first call through even when the wanted side equals the initial value;
    // later calls work only when the width crosses the limit.
    if (side == m_sideBySide && m_laidOut) {
        return;
    }
    m_laidOut = true;
    m_sideBySide = side;
    m_columns->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_columns->setSpacing(side ? kColumnGap : 28);
    // Beside the text the card is centred in height; below it, in width. The alignment has to
    // change along with the direction.
    m_columns->setAlignment(m_cardColumn, side ? Qt::AlignVCenter : Qt::AlignHCenter);
}

void LoginScreen::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // A change between the light and dark looks repaints the field icons.
    if (e->type() == QEvent::PaletteChange && m_submit) {
        // The test on m_submit skips palette changes that arrive before the card is built, when
        // the icons and labels do not exist yet.
        updateState();
    }
}

void LoginScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layoutColumns();
}

void LoginScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const ui::Theme& theme = ui::Theme::of(this);
    QLinearGradient gradient(QPointF(0, 0), QPointF(width(), height()));
    gradient.setColorAt(0, theme.colors.heroTop);
    // In the dark look the middle colour comes slightly later: on a 1000 by 1000 screen at (550,
    // 550), against (500, 500) in the light one.
    gradient.setColorAt(theme.isDark() ? 0.55 : 0.5, theme.colors.heroMiddle);
    gradient.setColorAt(1, theme.colors.heroBottom);
    p.fillRect(rect(), gradient);
}

} // namespace zo
