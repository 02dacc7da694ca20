/*
 * Builds the studio window and keeps it in step with two sources, the hub and the studio
 * controller. The constructor attaches the theme and hub scopes, lays out bar, rail and page area,
 * subscribes to both sources, then runs both handlers once. A click on the rail only asks the hub
 * to change section; the hub's change signal comes back through onHubChanged, which replaces the
 * page and the highlight. The first show starts the hub, creates the shortcuts and reports an
 * unclean last run. Both handlers also pass the current section and on-air state to the run
 * sentinel, if there is one.
 */
#include "shell/studio_shell.h"

#include "core/session.h"
#include "notifications/notification_bell.h"
#include "prefs/studio_prefs.h"
#include "shell/connection_indicator_view.h"
#include "shell/global_shortcuts.h"
#include "shell/live_actions_ui.h"
#include "shell/live_status_pill.h"
#include "shell/studio_hub.h"
#include "shell/studio_rail.h"
#include "shell/studio_scope.h"
#include "shell/top_bar.h"
#include "studio/studio_controller.h"
#include "system/run_sentinel.h"
#include "ui/kit/feedback.h"
#include "ui/kit/icon_buttons.h"
#include "ui/kit/layout.h"
#include "ui/kit/media.h"
#include "ui/kit/paint.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/theme/theme_scope.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <QCoro/QCoroTask>

#include <cmath>

namespace zo {

namespace {

// The page's place: the window's background, the page filling it.
class PageHost : public QWidget {
public:
    explicit PageHost(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("PageHost"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }
};

} // namespace

StudioShell::StudioShell(StudioHub& hub, StudioPages pages, QWidget* parent)
    : QWidget(parent)
    , m_hub(&hub)
    , m_pages(std::move(pages)) {
    setObjectName(QStringLiteral("StudioShell"));
    ui::ThemeScope::attach(this, ui::SC::theme());
    // Must come before any page is made: a page looks up the hub from its constructor by walking
    // up its parents, and showSection below already builds the first one.
    StudioScope::attach(this, hub);
    setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new TopBar(this);
    m_topBar = bar;
    column->addWidget(bar);

    // Both menus are created empty and ahead of the bar's buttons, which take them as arguments;
    // the fill callbacks give them their entries before each opening.
    m_storeMenu = new QMenu(this);
    m_storeMenu->setObjectName(QStringLiteral("StoreMenu"));
    m_accountMenu = new QMenu(this);
    m_accountMenu->setObjectName(QStringLiteral("AccountMenu"));

    bar->leftRow->addWidget(shellWordmark(bar->left));
    bar->leftRow->addSpacing(4);
    bar->leftRow->addWidget(barDivider(bar->left));
    bar->leftRow->addSpacing(2);
    bar->leftRow->addWidget(storeMenuButton(
        hub.storeName(), m_storeMenu, [this] { fillStoreMenu(); }, bar->left));

    bar->setCentre(new LiveStatusPill(hub.studio(), bar));

    m_connection = new ConnectionIndicatorView(hub.network(), hub.prefs(), bar->right);
    bar->rightRow->addWidget(m_connection);
    bar->rightRow->addSpacing(4);
    m_bell = new NotificationBell(hub.feed(), bar->right);
    bar->rightRow->addWidget(m_bell);
    auto* settings = new ui::IconButton(
        ui::icon::settings, QObject::tr("Ajustes"), [this] { m_hub->go(StudioSection::settings); },
        ui::IconButtonStyles::bar, bar->right);
    settings->setObjectName(QStringLiteral("SettingsButton"));
    bar->rightRow->addWidget(settings);
    bar->rightRow->addWidget(barDivider(bar->right));
    bar->rightRow->addWidget(accountMenuButton(
        hub, m_accountMenu, [this] { fillAccountMenu(); }, bar->right));

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    column->addLayout(body, 1);

    m_rail = new StudioRail([this](StudioSection section) { m_hub->go(section); }, version, this);
    body->addWidget(m_rail);

    m_pageHost = new PageHost(this);
    body->addWidget(m_pageHost, 1);

    connect(&hub, &StudioHub::changed, this, &StudioShell::onHubChanged);
    connect(&hub.studio(), &StudioController::changed, this, &StudioShell::onStudioChanged);
    // Builds the first page directly, so the onHubChanged call that follows finds the section
    // already shown and only sets the rail's highlight and notes the run. The two calls after it
    // give rail and sentinel their starting values without waiting for a signal.
    showSection(hub.section());
    onHubChanged();
    onStudioChanged();
}

StudioShell::~StudioShell() {
    // The pages go first, while the hub they read is still there.
    delete m_page.data();
    // The shortcuts' actions capture this shell and read m_hub, so they are removed here while its
    // members still exist, not later with the other children. The pointer is still null if the
    // window was never shown, and deleting null does nothing.
    delete m_shortcuts;
}

void StudioShell::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shown)
        return;
    // Set before the work below, so a show event that arrives during it, or after a later hide and
    // show, does not start the hub or create the shortcuts a second time.
    m_shown = true;
    m_hub->start();
    ShortcutActions actions;
    actions.held = [this] { return m_hub->shortcutsHeld(); };
    actions.onAir = [this] { return m_hub->onAir(); };
    actions.goLive = [this] { goLive(this); };
    actions.endLive = [this] { endLive(this); };
    actions.togglePause = [this] { togglePause(*m_hub, liveActionScreen(this)); };
    actions.toggleProductCard = [this] { toggleProductCard(*m_hub, liveActionScreen(this)); };
    m_shortcuts = new GlobalShortcuts(m_hub->prefs(), std::move(actions), this);
    recoverFromUncleanEnd();
    // Comes after the recovery so that the note holds whatever section the hub has once the
    // earlier one was restored.
    noteRun();
}

// The last run was killed or crashed: say so once, and open the section the seller was in.
// Nothing is sent anywhere.
void StudioShell::recoverFromUncleanEnd() {
    RunSentinel* sentinel = m_hub->services().sentinel;
    const std::optional<RunSentinel::Run> run = sentinel ? sentinel->takeUnclean() : std::nullopt;
    if (!run)
        return;
    // The run stores its section as a key, so it is matched by text: "settings" leads to
    // StudioSection::settings. A key that matches no section leaves the current one in place, and
    // the message below still appears.
    for (StudioSection section : allSections())
        if (sectionKey(section) == run->section)
            m_hub->go(section);
    ui::toast(this, run->onAir
                        ? QObject::tr("El estudio se cerró de forma inesperada mientras estabas "
                                      "en vivo. Tus ajustes siguen intactos y no se envió "
                                      "ningún informe.")
                        : QObject::tr("El estudio se cerró de forma inesperada la última vez. "
                                      "Tus ajustes siguen intactos y no se envió ningún informe."));
}

void StudioShell::noteRun() {
    if (RunSentinel* sentinel = m_hub->services().sentinel)
        sentinel->update(sectionKey(m_hub->section()), m_hub->onAir());
}

void StudioShell::onHubChanged() {
    // A hub change that leaves the section alone keeps the existing page and its state. The second
    // test covers a page destroyed elsewhere: the QPointer is then null and a new page is made for
    // the same section.
    if (m_hub->section() != m_pageSection || !m_page)
        showSection(m_hub->section());
    m_rail->setCurrent(m_pageSection);
    noteRun();
}

void StudioShell::onStudioChanged() {
    m_rail->setBadge(StudioSection::offers, m_hub->studio().pendingOffers());
    noteRun();
}

// Defined here because the header only forward-declares StudioRail, and converting it to QWidget*
// needs the full class.
QWidget* StudioShell::rail() const {
    return m_rail;
}

int StudioShell::offersBadge() const {
    return m_rail->badge(StudioSection::offers);
}

void StudioShell::showSection(StudioSection section) {
    // Deletes the old page at once, before the new one is built, so two pages never exist side by
    // side. On the first call the pointer is null.
    delete m_page.data();
    m_pageSection = section;
    QWidget* page = makePage(section, m_pageHost);
    // Replaces any object name the page set in its own constructor, giving for example
    // "page:settings".
    page->setObjectName(QStringLiteral("page:") + sectionKey(section));
    m_page = page;
    ++m_pagesCreated;
    m_pageHost->layout()->addWidget(page);
    // A child added to a window already on screen does not appear at once by itself, which is the
    // case on later changes of section.
    page->show();
}

// Never returns null, which showSection relies on. The note stands in for a section with no entry,
// for an empty factory (calling one would throw) and for a factory that returns null.
QWidget* StudioShell::makePage(StudioSection section, QWidget* parent) {
    const auto found = m_pages.find(section);
    if (found != m_pages.end() && found->second) {
        if (QWidget* page = found->second(parent))
            return page;
    }
    return new ui::EmptyNote(sectionIcon(section), sectionLabel(section),
                             QStringLiteral("Esta sección llega en una próxima versión de Zolvo "
                                            "Studio."),
                             nullptr, parent);
}

void StudioShell::fillStoreMenu() {
    // Clearing also deletes the actions the menu owns, and their connections with them, so
    // refilling does not pile up handlers.
    m_storeMenu->clear();
    const ui::Theme& t = ui::Theme::of(this);
    const qreal dpr = devicePixelRatioF();
    const QString domain = m_hub->session().config().siteDomain();
    QAction* shop =
        m_storeMenu->addAction(ui::glyphIcon(ui::icon::storefront, t.colors.accent, 18, dpr),
                               QObject::tr("Ver mi tienda en ") + domain);
    shop->setObjectName(QStringLiteral("OpenStore"));
    connect(shop, &QAction::triggered, this, [this] {
        if (!m_hub->openSite(QStringLiteral("/vender")))
            ui::toast(this, QObject::tr("No se pudo abrir el navegador."), true);
    });
    const QList<CountryPlane>& planes = m_hub->session().config().planes();
    // With no market or just one there is nothing to choose, so the menu ends after the store
    // link.
    if (planes.size() < 2)
        return;
    m_storeMenu->addSeparator();
    const bool onAir = m_hub->onAir();
    const QString current = m_hub->session().plane().code;
    for (const CountryPlane& plane : planes) {
        const bool chosen = plane.code == current;
        QAction* market = m_storeMenu->addAction(
            ui::glyphIcon(chosen ? ui::icon::radio_button_checked
                                 : ui::icon::radio_button_unchecked,
                          chosen ? t.colors.accent : t.colors.mutedText, 18, dpr),
            QObject::tr("Mercado: ") + plane.name);
        market->setObjectName(QStringLiteral("market:") + plane.code);
        // Reflects the state when the menu was filled; chooseMarket checks again, since the live
        // may start while the menu is open.
        market->setEnabled(!onAir);
        const QString code = plane.code;
        connect(market, &QAction::triggered, this, [this, code] { chooseMarket(code); });
    }
}

void StudioShell::fillAccountMenu() {
    m_accountMenu->clear();
    const ui::Theme& t = ui::Theme::of(this);
    const qreal dpr = devicePixelRatioF();
    auto* header = new QWidget;
    auto* col = new QVBoxLayout(header);
    col->setContentsMargins(14, 10, 18, 10);
    col->setSpacing(3);
    const QString name = m_hub->storeName().trimmed();
    // A name made only of spaces counts as missing: "   " trims to empty and shows "Mi tienda".
    col->addWidget(new ui::SText(
        {.text = name.isEmpty() ? QObject::tr("Mi tienda") : name, .size = 14.5, .weight = 700},
        header));
    col->addWidget(new ui::SText({.text = m_hub->session().email().value_or(QString()),
                                  .size = 12.5,
                                  .color = &ui::Tokens::mutedText},
                                 header));
    auto* headerAction = new QWidgetAction(m_accountMenu);
    // The action takes ownership of the header, which was made without a parent, so the next
    // clear() removes both.
    headerAction->setDefaultWidget(header);
    headerAction->setEnabled(false);
    m_accountMenu->addAction(headerAction);
    m_accountMenu->addSeparator();
    const QString domain = m_hub->session().config().siteDomain();
    QAction* panel =
        m_accountMenu->addAction(ui::glyphIcon(ui::icon::open_in_new, t.colors.mutedText, 18, dpr),
                                 QObject::tr("Panel de vendedor en ") + domain);
    panel->setObjectName(QStringLiteral("SellerPanel"));
    connect(panel, &QAction::triggered, this, [this] {
        if (!m_hub->openSite(QStringLiteral("/vender")))
            ui::toast(this, QObject::tr("No se pudo abrir el navegador."), true);
    });
    QAction* out = m_accountMenu->addAction(
        ui::glyphIcon(ui::icon::logout, t.colors.mutedText, 18, dpr), QObject::tr("Cerrar sesión"));
    out->setObjectName(QStringLiteral("SignOut"));
    connect(out, &QAction::triggered, this, &StudioShell::signOut);
}

// Unlike the market entries, the sign-out entry stays enabled on air, so that a click can explain
// why it is refused.
void StudioShell::signOut() {
    if (m_hub->onAir()) {
        ui::toast(this, signOutOnAirText, true);
        return;
    }
    ui::attempt(this, [session = &m_hub->session()] { return session->signOut(); });
}

void StudioShell::chooseMarket(const QString& code) {
    if (m_hub->onAir())
        return;
    // The code is captured by value because the parameter is only a reference to the caller's
    // string.
    ui::attempt(this, [session = &m_hub->session(), code] { return session->selectPlane(code); });
}

} // namespace zo
