#include "shell/studio_shell.h"

#include "core/session.h"
#include "notifications/notification_bell.h"
#include "prefs/studio_prefs.h"
#include "shell/bar_button.h"
#include "shell/connection_indicator_view.h"
#include "shell/global_shortcuts.h"
#include "shell/live_actions_ui.h"
#include "shell/live_status_pill.h"
#include "shell/studio_hub.h"
#include "shell/studio_scope.h"
#include "studio/studio_controller.h"
#include "ui/kit/feedback.h"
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

constexpr int kTopBarHeight = 64;
constexpr int kRailWidth = 96;
constexpr qreal kStoreNameMax = 220;

char16_t sectionIcon(StudioSection section) {
    switch (section) {
    case StudioSection::live:
        return ui::icon::sensors;
    case StudioSection::products:
        return ui::icon::inventory_2;
    case StudioSection::chat:
        return ui::icon::forum;
    case StudioSection::offers:
        return ui::icon::local_offer;
    case StudioSection::orders:
        return ui::icon::receipt_long;
    case StudioSection::analytics:
        return ui::icon::insights;
    case StudioSection::settings:
        return ui::icon::settings;
    }
    return ui::icon::circle;
}

// "Zolvo" and, in a lighter weight, " Studio".
class ShellWordmark : public ui::Control {
public:
    explicit ShellWordmark(QWidget* parent)
        : ui::Control(QAccessible::StaticText, parent) {
        setAccessibleName(QStringLiteral("Zolvo Studio"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        return QSize(int(std::ceil(ui::textWidth(strong(), QStringLiteral("Zolvo")) +
                                   ui::textWidth(light(), QStringLiteral(" Studio")))) +
                         2,
                     32);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const ui::Theme& t = theme();
        const QFontMetricsF fm(strong());
        const qreal baseline = (height() - fm.height()) / 2 + fm.ascent();
        p.setFont(strong());
        p.setPen(t.colors.text);
        p.drawText(QPointF(0, baseline), QStringLiteral("Zolvo"));
        p.setFont(light());
        p.setPen(t.colors.mutedText);
        p.drawText(QPointF(ui::textWidth(strong(), QStringLiteral("Zolvo")), baseline),
                   QStringLiteral(" Studio"));
    }

private:
    static QFont strong() { return ui::titleFont(20, 800, -0.6); }
    static QFont light() { return ui::titleFont(20, 400, -0.3); }
};

// A thin vertical line between groups of the top bar.
class VLine : public QWidget {
public:
    explicit VLine(QWidget* parent)
        : QWidget(parent) {
        setFixedSize(1, 24);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), ui::Theme::of(this).colors.line);
    }
};

// A label with a chevron that opens a menu below it.
class MenuButton : public ui::Control {
public:
    MenuButton(QMenu* menu, std::function<void()> beforeOpen, bool alignRight, QWidget* parent)
        : ui::Control(QAccessible::ButtonMenu, parent)
        , m_menu(menu)
        , m_beforeOpen(std::move(beforeOpen))
        , m_alignRight(alignRight) {
        setInteractive(true);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(m_menu, &QMenu::aboutToHide, this, [this] {
            m_open = false;
            update();
        });
    }

protected:
    void onActivate() override {
        if (m_beforeOpen)
            m_beforeOpen();
        m_open = true;
        update();
        const int x = m_alignRight ? width() - m_menu->sizeHint().width() : 0;
        m_menu->popup(mapToGlobal(QPoint(x, height() + 6)));
    }
    // The content's rectangle and the hover frame around it.
    void paintFrame(QPainter& p) const {
        const ui::Theme& t = theme();
        if (m_open || hovered()) {
            p.setPen(m_open ? QPen(t.colors.line, 1) : Qt::NoPen);
            p.setBrush(t.colors.panelSelected);
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        }
    }
    void paintChevron(QPainter& p, qreal right) const {
        ui::paintIcon(p, QRectF(right - 20, 0, 20, height()), ui::icon::expand_more,
                      theme().colors.mutedText, 20);
    }
    bool m_open = false;

private:
    QMenu* m_menu;
    std::function<void()> m_beforeOpen;
    bool m_alignRight;
};

class StoreButton : public MenuButton {
public:
    StoreButton(const QString& name, QMenu* menu, std::function<void()> beforeOpen, QWidget* parent)
        : MenuButton(menu, std::move(beforeOpen), false, parent)
        , m_name(name.trimmed().isEmpty() ? QStringLiteral("Mi tienda") : name.trimmed()) {
        setObjectName(QStringLiteral("StoreMenuButton"));
        setAccessibleName(m_name);
        setAccessibleDescription(QStringLiteral("Menú de la tienda"));
        setToolTip(m_name);
    }
    QSize sizeHint() const override {
        const qreal text = std::min(kStoreNameMax, ui::textWidth(font(), m_name));
        return QSize(int(std::ceil(12 + text + 4 + 20 + 8)), 40);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintFrame(p);
        const qreal textW = std::min(kStoreNameMax, qreal(width()) - 12 - 4 - 20 - 8);
        ui::drawLine(p, QRectF(12, 0, textW, height()), m_name, font(), theme().colors.text);
        paintChevron(p, width() - 8);
        paintFocusRing(p, rect(), 10);
    }

private:
    static QFont font() { return ui::bodyFont(14.5, 600); }
    QString m_name;
};

class AccountButton : public MenuButton {
public:
    AccountButton(StudioHub& hub, QMenu* menu, std::function<void()> beforeOpen, QWidget* parent)
        : MenuButton(menu, std::move(beforeOpen), true, parent)
        , m_hub(&hub) {
        setObjectName(QStringLiteral("AccountMenuButton"));
        setAccessibleName(QStringLiteral("Cuenta"));
        setToolTip(QStringLiteral("Cuenta"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(4, 1, 28, 1);
        row->setSpacing(0);
        m_slot = row;
        refresh();
    }
    QSize sizeHint() const override { return QSize(4 + 38 + 28, 40); }

    // The logo when the store has one, else its initials on violet.
    void refresh() {
        const QString url = m_hub->brandUrl().value_or(QString());
        if (url == m_url && m_shown)
            return;
        m_url = url;
        m_shown = true;
        delete m_avatar;
        m_avatar = url.isEmpty() ? nullptr : new ui::SAvatar(m_hub->storeName(), url, 38, this);
        if (m_avatar) {
            m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_slot->addWidget(m_avatar);
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintFrame(p);
        const ui::Theme& t = theme();
        if (!m_avatar) {
            const QRectF circle(4, (height() - 38) / 2.0, 38, 38);
            p.setPen(Qt::NoPen);
            p.setBrush(t.colors.primary);
            p.drawEllipse(circle);
            ui::drawLine(p, circle, m_hub->storeInitials(), ui::bodyFont(14, 800), Qt::white,
                         Qt::AlignCenter);
        }
        paintChevron(p, width() - 6);
        paintFocusRing(p, rect(), 10);
    }

private:
    StudioHub* m_hub;
    QHBoxLayout* m_slot;
    QPointer<ui::SAvatar> m_avatar;
    QString m_url;
    bool m_shown = false;
};

// One section of the rail: icon over label, highlighted when current, with an optional count.
class RailItem : public ui::Control {
public:
    RailItem(StudioSection section, std::function<void()> action, QWidget* parent)
        : ui::Control(QAccessible::PageTab, parent)
        , m_section(section)
        , m_action(std::move(action)) {
        setObjectName(QStringLiteral("rail:") + sectionKey(section));
        setAccessibleName(sectionLabel(section));
        setInteractive(true);
        setFixedSize(kRailWidth - 16, 62);
    }
    bool isCheckable() const override { return true; }
    bool isChecked() const override { return m_current; }
    void setCurrent(bool current) {
        if (current == m_current)
            return;
        m_current = current;
        notifyAccessible(QAccessible::StateChanged);
        update();
    }
    void setBadge(int count) {
        if (count == m_badge)
            return;
        m_badge = count;
        setAccessibleDescription(
            count > 0 ? QString::number(count) + QStringLiteral(" ofertas pendientes") : QString());
        update();
    }
    int badge() const { return m_badge; }

protected:
    void onActivate() override {
        if (m_action)
            m_action();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ui::Theme& t = theme();
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_current) {
            p.setPen(QPen(ui::alpha(t.colors.lineSelected, 0.6), 1));
            p.setBrush(t.colors.selectionFill);
            p.drawRoundedRect(r, 12, 12);
        } else if (hovered()) {
            p.setPen(Qt::NoPen);
            p.setBrush(t.colors.panelSelected);
            p.drawRoundedRect(r, 12, 12);
        }
        const QColor ink =
            m_current ? t.colors.text : (hovered() ? t.colors.text : t.colors.mutedText);
        const QColor iconInk = m_current ? t.colors.accent : ink;
        ui::paintIcon(p, QRectF(0, 9, width(), 24), sectionIcon(m_section), iconInk, 23);
        ui::drawLine(p, QRectF(2, 36, width() - 4, 18), sectionLabel(m_section),
                     ui::bodyFont(11.5, m_current ? 700 : 500), ink, Qt::AlignCenter);
        paintCountBadge(p, QPointF(width() / 2.0 + 15, 11), m_badge, t.colors.live,
                        m_current ? t.colors.selectionFill : t.colors.chrome);
        paintFocusRing(p, rect(), 12);
    }

private:
    StudioSection m_section;
    std::function<void()> m_action;
    bool m_current = false;
    int m_badge = 0;
};

// The product's two-letter mark on a violet gradient.
class ZoMark : public QWidget {
public:
    explicit ZoMark(QWidget* parent)
        : QWidget(parent) {
        setFixedSize(40, 40);
        setAccessibleName(QStringLiteral("Zolvo"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, QColor::fromRgba(0xFF8B5CF6));
        g.setColorAt(1, QColor::fromRgba(ui::studio::primary).darker(125));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        ui::drawLine(p, QRectF(rect()), QStringLiteral("Zo"), ui::titleFont(16, 800, -0.6),
                     Qt::white, Qt::AlignCenter);
    }
};

// The bar across the top: a left group, a right group and one widget centred on the bar.
class TopBar : public QWidget {
public:
    explicit TopBar(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("TopBar"));
        setFixedHeight(kTopBarHeight);
        left = new QWidget(this);
        right = new QWidget(this);
        leftRow = new QHBoxLayout(left);
        rightRow = new QHBoxLayout(right);
        for (QHBoxLayout* row : {leftRow, rightRow}) {
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(10);
        }
    }
    void setCentre(QWidget* widget) {
        centre = widget;
        centre->setParent(this);
    }

    QWidget* left;
    QWidget* right;
    QHBoxLayout* leftRow;
    QHBoxLayout* rightRow;
    QPointer<QWidget> centre;

protected:
    void resizeEvent(QResizeEvent*) override { arrange(); }
    void showEvent(QShowEvent*) override { arrange(); }
    bool event(QEvent* e) override {
        if (e->type() == QEvent::LayoutRequest)
            arrange();
        return QWidget::event(e);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const ui::Theme& t = ui::Theme::of(this);
        p.fillRect(rect(), t.colors.chrome);
        p.fillRect(QRect(0, height() - 1, width(), 1), t.colors.line);
    }

private:
    void arrange() {
        const int pad = 18;
        const QSize l = left->sizeHint();
        const QSize r = right->sizeHint();
        left->setGeometry(pad, (height() - 1 - l.height()) / 2, l.width(), l.height());
        right->setGeometry(width() - pad - r.width(), (height() - 1 - r.height()) / 2, r.width(),
                           r.height());
        if (centre) {
            const QSize c = centre->sizeHint();
            const int lo = pad + l.width() + 16;
            const int hi = width() - pad - r.width() - 16 - c.width();
            const int x = std::clamp((width() - c.width()) / 2, lo, std::max(lo, hi));
            centre->setGeometry(x, (height() - 1 - c.height()) / 2, c.width(), c.height());
        }
    }
};

class Rail : public QWidget {
public:
    explicit Rail(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("NavigationRail"));
        setFixedWidth(kRailWidth);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const ui::Theme& t = ui::Theme::of(this);
        p.fillRect(rect(), t.colors.chrome);
        p.fillRect(QRect(width() - 1, 0, 1, height()), t.colors.line);
    }
};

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
    StudioScope::attach(this, hub);
    setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new TopBar(this);
    m_topBar = bar;
    column->addWidget(bar);

    m_storeMenu = new QMenu(this);
    m_storeMenu->setObjectName(QStringLiteral("StoreMenu"));
    m_accountMenu = new QMenu(this);
    m_accountMenu->setObjectName(QStringLiteral("AccountMenu"));

    bar->leftRow->addWidget(new ShellWordmark(bar->left));
    bar->leftRow->addSpacing(4);
    bar->leftRow->addWidget(new VLine(bar->left));
    bar->leftRow->addSpacing(2);
    bar->leftRow->addWidget(new StoreButton(
        hub.storeName(), m_storeMenu, [this] { fillStoreMenu(); }, bar->left));

    bar->setCentre(new LiveStatusPill(hub.studio(), bar));

    m_connection = new ConnectionIndicatorView(hub.network(), hub.prefs(), bar->right);
    bar->rightRow->addWidget(m_connection);
    bar->rightRow->addSpacing(4);
    m_bell = new NotificationBell(hub.feed(), bar->right);
    bar->rightRow->addWidget(m_bell);
    auto* settings = new BarButton(
        ui::icon::settings, QStringLiteral("Ajustes"),
        [this] { m_hub->go(StudioSection::settings); }, bar->right);
    settings->setObjectName(QStringLiteral("SettingsButton"));
    bar->rightRow->addWidget(settings);
    bar->rightRow->addWidget(new VLine(bar->right));
    auto* account = new AccountButton(
        hub, m_accountMenu, [this] { fillAccountMenu(); }, bar->right);
    bar->rightRow->addWidget(account);
    connect(&hub, &StudioHub::changed, account, [account] { account->refresh(); });

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    column->addLayout(body, 1);

    m_rail = new Rail(this);
    auto* railColumn = new QVBoxLayout(m_rail);
    railColumn->setContentsMargins(8, 14, 8, 16);
    railColumn->setSpacing(6);
    for (StudioSection section : allSections()) {
        auto* item = new RailItem(
            section, [this, section] { m_hub->go(section); }, m_rail);
        railColumn->addWidget(item, 0, Qt::AlignHCenter);
    }
    railColumn->addStretch(1);
    railColumn->addWidget(new ZoMark(m_rail), 0, Qt::AlignHCenter);
    railColumn->addSpacing(6);
    auto* versionLabel = new ui::SText({.text = version,
                                        .size = 11,
                                        .weight = 600,
                                        .color = &ui::Tokens::faintText,
                                        .align = Qt::AlignHCenter},
                                       m_rail);
    versionLabel->setObjectName(QStringLiteral("VersionLabel"));
    railColumn->addWidget(versionLabel, 0, Qt::AlignHCenter);
    body->addWidget(m_rail);

    m_pageHost = new PageHost(this);
    body->addWidget(m_pageHost, 1);

    connect(&hub, &StudioHub::changed, this, &StudioShell::onHubChanged);
    connect(&hub.studio(), &StudioController::changed, this, &StudioShell::onStudioChanged);
    showSection(hub.section());
    onHubChanged();
    onStudioChanged();
}

StudioShell::~StudioShell() {
    // The pages go first, while the hub they read is still there.
    delete m_page.data();
    delete m_shortcuts;
}

void StudioShell::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shown)
        return;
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
}

void StudioShell::onHubChanged() {
    if (m_hub->section() != m_pageSection || !m_page)
        showSection(m_hub->section());
    for (auto* item : m_rail->findChildren<RailItem*>()) {
        const bool current =
            item->objectName() == QStringLiteral("rail:") + sectionKey(m_pageSection);
        item->setCurrent(current);
    }
}

void StudioShell::onStudioChanged() {
    const int pending = m_hub->studio().pendingOffers();
    for (auto* item : m_rail->findChildren<RailItem*>()) {
        if (item->objectName() == QStringLiteral("rail:") + sectionKey(StudioSection::offers))
            item->setBadge(pending);
    }
}

int StudioShell::offersBadge() const {
    for (auto* item : m_rail->findChildren<RailItem*>()) {
        if (item->objectName() == QStringLiteral("rail:") + sectionKey(StudioSection::offers))
            return item->badge();
    }
    return 0;
}

void StudioShell::showSection(StudioSection section) {
    delete m_page.data();
    m_pageSection = section;
    QWidget* page = makePage(section, m_pageHost);
    page->setObjectName(QStringLiteral("page:") + sectionKey(section));
    m_page = page;
    ++m_pagesCreated;
    m_pageHost->layout()->addWidget(page);
    page->show();
}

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
    m_storeMenu->clear();
    const ui::Theme& t = ui::Theme::of(this);
    const qreal dpr = devicePixelRatioF();
    const QString domain = m_hub->session().config().siteDomain();
    QAction* shop =
        m_storeMenu->addAction(ui::glyphIcon(ui::icon::storefront, t.colors.accent, 18, dpr),
                               QStringLiteral("Ver mi tienda en ") + domain);
    shop->setObjectName(QStringLiteral("OpenStore"));
    connect(shop, &QAction::triggered, this, [this] {
        if (!m_hub->openSite(QStringLiteral("/vender")))
            ui::toast(this, QStringLiteral("No se pudo abrir el navegador."), true);
    });
    const QList<CountryPlane>& planes = m_hub->session().config().planes();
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
            QStringLiteral("Mercado: ") + plane.name);
        market->setObjectName(QStringLiteral("market:") + plane.code);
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
    col->addWidget(new ui::SText(
        {.text = name.isEmpty() ? QStringLiteral("Mi tienda") : name, .size = 14.5, .weight = 700},
        header));
    col->addWidget(new ui::SText({.text = m_hub->session().email().value_or(QString()),
                                  .size = 12.5,
                                  .color = &ui::Tokens::mutedText},
                                 header));
    auto* headerAction = new QWidgetAction(m_accountMenu);
    headerAction->setDefaultWidget(header);
    headerAction->setEnabled(false);
    m_accountMenu->addAction(headerAction);
    m_accountMenu->addSeparator();
    const QString domain = m_hub->session().config().siteDomain();
    QAction* panel =
        m_accountMenu->addAction(ui::glyphIcon(ui::icon::open_in_new, t.colors.mutedText, 18, dpr),
                                 QStringLiteral("Panel de vendedor en ") + domain);
    panel->setObjectName(QStringLiteral("SellerPanel"));
    connect(panel, &QAction::triggered, this, [this] {
        if (!m_hub->openSite(QStringLiteral("/vender")))
            ui::toast(this, QStringLiteral("No se pudo abrir el navegador."), true);
    });
    QAction* out =
        m_accountMenu->addAction(ui::glyphIcon(ui::icon::logout, t.colors.mutedText, 18, dpr),
                                 QStringLiteral("Cerrar sesión"));
    out->setObjectName(QStringLiteral("SignOut"));
    connect(out, &QAction::triggered, this, &StudioShell::signOut);
}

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
    ui::attempt(this, [session = &m_hub->session(), code] { return session->selectPlane(code); });
}

} // namespace zo
