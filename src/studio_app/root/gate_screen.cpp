/*
 * Looks up the signed-in seller's store and shows one view at a time in a stacked layout: a
 * spinner, a failure notice, a no-store notice or the studio. The first show event starts
 * lookUp(), and its outcome goes through present(), which swaps the view, sets the state and emits
 * the signal. When a store is found, StudioScreen builds the settings store, preferences, hub and
 * shell on a later turn of the event loop and tears them down in reverse. CentredFlow lays out the
 * buttons of the no-store notice.
 */
#include "root/gate_screen.h"

#include "core/session.h"
#include "live/live_api.h"
#include "prefs/studio_prefs.h"
#include "shell/studio_hub.h"
#include "shell/studio_shell.h"
#include "ui/brand/brand.h"
#include "ui/format/describe_error.h"
#include "ui/kit/buttons.h"
#include "ui/kit/feedback.h"
#include "ui/kit/indicators.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "url_launcher.h"

#include <QLayout>
#include <QPainter>
#include <QSettings>
#include <QStackedLayout>
#include <QTimer>

#include <QCoro/QCoroTask>

namespace zo {

namespace {

// Lays its widgets out side by side, centred, and moves them to further lines when the
// width runs out.
class CentredFlow : public QLayout {
public:
    explicit CentredFlow(QWidget* parent, int hSpacing = 12, int vSpacing = 8)
        : QLayout(parent)
        , m_h(hSpacing)
        , m_v(vSpacing) {
        setContentsMargins(0, 0, 0, 0);
    }
    ~CentredFlow() override {
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem* item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int i) const override { return m_items.value(i); }
    QLayoutItem* takeAt(int i) override {
        return i >= 0 && i < m_items.size() ? m_items.takeAt(i) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override {
        int w = 0;
        int h = 0;
        for (QLayoutItem* item : m_items) {
            w += item->sizeHint().width() + (w ? m_h : 0);
            h = std::max(h, item->sizeHint().height());
        }
        return QSize(w, h);
    }
    QSize minimumSize() const override {
        QSize s;
        for (QLayoutItem* item : m_items)
            s = s.expandedTo(item->minimumSize());
        return s;
    }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

private:
    // Returns the height needed at the width of `rect` and, when `place` is true, also positions
    // the items; measuring and placing share this code so that their line breaks agree. With
    // spacings of 12 and 8, items of 150x54 and 120x40 need 150 + 12 + 120 = 282. In a width of
    // 300 they share one line starting at x = 9; in 250 the second wraps, and the height is 54 + 8
    // + 40 = 102.
    int arrange(const QRect& rect, bool place) const {
        QList<QList<QLayoutItem*>> lines{{}};
        int lineWidth = 0;
        for (QLayoutItem* item : m_items) {
            const int w = item->sizeHint().width();
            // An empty line takes an item of whatever width, so one wider than the rectangle gets
            // a line to itself instead of leaving a blank line above it.
            if (!lines.last().isEmpty() && lineWidth + m_h + w > rect.width()) {
                lines.append(QList<QLayoutItem*>());
                lineWidth = 0;
            }
            lineWidth += (lines.last().isEmpty() ? 0 : m_h) + w;
            lines.last().append(item);
        }
        int y = rect.y();
        for (const auto& line : lines) {
            int width = 0;
            int height = 0;
            for (QLayoutItem* item : line) {
                width += item->sizeHint().width() + (width ? m_h : 0);
                height = std::max(height, item->sizeHint().height());
            }
            int x = rect.x() + std::max(0, (rect.width() - width) / 2);
            for (QLayoutItem* item : line) {
                const QSize s = item->sizeHint();
                if (place)
                    item->setGeometry(QRect(QPoint(x, y + (height - s.height()) / 2), s));
                x += s.width() + m_h;
            }
            y += height + m_v;
        }
        // The loop adds a gap after the last line too, which is taken off here. With no items, the
        // single empty line gives a height of 0.
        return y - m_v - rect.y();
    }

    QList<QLayoutItem*> m_items;
    int m_h;
    int m_v;
};

// The studio for a store: loads the preferences, then creates the hub and shows the shell.
// Everything it made goes with it.
class StudioScreen : public QWidget {
public:
    StudioScreen(ZolvoSession& session, LiveApi& live, QString storeName, StudioServices services,
                 StudioPages pages, QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("StudioScreen"));
        m_stack = new QStackedLayout(this);
        m_stack->setContentsMargins(0, 0, 0, 0);
        m_loading = new ui::Loading(this);
        m_stack->addWidget(m_loading);
        // Opening the store hands back control first, as a slow disk would.
        QTimer::singleShot(0, this, [this, &session, &live, storeName, services, pages] {
            // Each object is built on the one before it: the preferences on the store, the hub on
            // the preferences, the shell on the hub. `session` and `live` are captured by
            // reference, so they must outlive this screen. The timer's context object is the
            // screen itself, so destroying it first cancels this call.
            m_store = services.preferencesFor(session);
            m_prefs = std::make_unique<StudioPrefs>(*m_store);
            m_hub = std::make_unique<StudioHub>(live, *m_prefs, session, storeName, services);
            m_shell = new StudioShell(*m_hub, pages, this);
            m_stack->addWidget(m_shell);
            m_stack->setCurrentWidget(m_shell);
            delete m_loading;
        });
    }

    ~StudioScreen() override {
        // The shell first (it lets go of the key handler), then what it showed.
        delete m_shell.data();
        // Null when the screen is destroyed before its deferred setup has run.
        if (m_hub)
            m_hub->dispose();
        m_hub.reset();
        m_prefs.reset();
        m_store.reset();
    }

    StudioHub* hub() const { return m_hub.get(); }
    StudioShell* shell() const { return m_shell; }

private:
    QStackedLayout* m_stack;
    QPointer<QWidget> m_loading;
    std::unique_ptr<QSettings> m_store;
    std::unique_ptr<StudioPrefs> m_prefs;
    std::unique_ptr<StudioHub> m_hub;
    QPointer<StudioShell> m_shell;
};

} // namespace

QString GateScreen::failedTitle() {
    return QObject::tr("No pudimos conectar con Zolvo");
}

QString GateScreen::failedText() {
    return QObject::tr("Revisá la conexión a internet y probá de nuevo.");
}

QString GateScreen::noStoreTitle() {
    return QObject::tr("Esta cuenta todavía no tiene tienda");
}

QString GateScreen::noStoreText(const QString& siteDomain) {
    // Translated in two pieces around the domain, so the first must keep its trailing space and
    // the second its leading colon.
    return QObject::tr("Para transmitir hace falta una tienda aprobada en Zolvo. Pedila en ") +
           siteDomain + QObject::tr(": la revisamos en hasta 7 días.");
}

GateScreen::GateScreen(ZolvoSession& session, LiveApi& live, StudioServices services,
                       StudioPages pages, QWidget* parent)
    : QWidget(parent)
    , m_session(&session)
    , m_live(&live)
    , m_services(std::move(services))
    , m_pages(std::move(pages))
    , m_stack(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("GateScreen"));
    m_stack->setContentsMargins(0, 0, 0, 0);
    present(State::waiting, new ui::Loading(this));
}

GateScreen::~GateScreen() {
    // The studio goes before the session and the API it holds on to.
    delete m_view.data();
}

StudioHub* GateScreen::hub() const {
    // StudioScreen has no Q_OBJECT macro, so qobject_cast could not identify it. The cast gives
    // null for the spinner and the notices, and the hub itself is null until the studio's deferred
    // setup has run.
    auto* studio = dynamic_cast<StudioScreen*>(m_view.data());
    return studio ? studio->hub() : nullptr;
}

StudioShell* GateScreen::shell() const {
    auto* studio = dynamic_cast<StudioScreen*>(m_view.data());
    return studio ? studio->shell() : nullptr;
}

void GateScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_started) {
        m_started = true;
        lookUp();
    }
}

void GateScreen::paintEvent(QPaintEvent*) {
    // The page's own background, never what lies below the screen (the toolkit's window
    // colour: the look's style sheet leaves its children the toolkit's palette).
    QPainter p(this);
    p.fillRect(rect(), ui::Theme::of(this).colors.background);
}

void GateScreen::retry() {
    // present() below leaves the failed state at once, so a second press during the new lookup
    // ends here and does not start another.
    if (m_state != State::failed)
        return;
    present(State::waiting, new ui::Loading(this));
    // The data plane may be back within the bridge's wait after the failed exchange; asked
    // by the seller, the lookup tries a fresh exchange instead of the control-plane token.
    m_session->retryCountryExchange();
    lookUp();
}

void GateScreen::lookUp() {
    ++m_lookups;
    // The lambda captures nothing because it is a temporary, gone while the coroutine is still
    // suspended; its parameters are copied into the coroutine's frame and stay valid. The QPointer
    // shows after the wait whether the gate still exists. The returned task is dropped, which lets
    // the lookup run on by itself.
    [](QPointer<GateScreen> self, LiveApi* live) -> QCoro::Task<> {
        std::optional<QString> name;
        bool failed = false;
        try {
            name = co_await live->storeName();
        } catch (...) {
            // Any failure, a refusal included, reads as no connection; its text is not shown.
            failed = true;
        }
        if (!self)
            co_return;
        if (failed) {
            self->present(State::failed, self->failedView());
        } else if (!name) {
            self->present(State::noStore, self->noStoreView());
        } else {
            // Set before present(), so a listener to stateChanged can already read storeName() in
            // the open state. hub() and shell() are still null at that moment, as StudioScreen
            // makes them later.
            self->m_storeName = name;
            self->present(State::open, new StudioScreen(*self->m_session, *self->m_live, *name,
                                                        self->m_services, self->m_pages, self));
        }
    }(this, m_live);
}

void GateScreen::present(State state, QWidget* view) {
    QWidget* old = m_view;
    m_view = view;
    m_stack->addWidget(view);
    m_stack->setCurrentWidget(view);
    if (old) {
        // Later: the old view may hold the button whose press got here.
        m_stack->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    // The signal comes last, when the view and the state already agree for whoever listens.
    m_state = state;
    Q_EMIT stateChanged(state);
}

namespace {
// The notices' filled button: the brand's, without the arrow, at the theme's filled height.
ui::ZoPrimaryButton* filledButton(const QString& label, std::function<void()> action) {
    return new ui::ZoPrimaryButton({.label = label, .arrow = false, .height = 54},
                                   std::move(action));
}
} // namespace

QWidget* GateScreen::failedView() {
    return new ui::ZoNotice(ui::icon::wifi_off, failedTitle(), failedText(),
                            filledButton(QObject::tr("Reintentar"), [this] { retry(); }),
                            ui::ZoNotice::Tone::violet, this);
}

QWidget* GateScreen::noStoreView() {
    auto* actions = new QWidget;
    auto* flow = new CentredFlow(actions);
    flow->addWidget(filledButton(QObject::tr("Abrir mi tienda"), [this] {
        const QUrl page(
            m_session->config().sitePage(m_session->plane().code, QStringLiteral("vender")));
        if (!m_services.launcher || !m_services.launcher->launch(page))
            ui::toast(this, QObject::tr("No se pudo abrir el navegador."), true);
    }));
    flow->addWidget(new ui::TextButton({.label = QObject::tr("Entrar con otra cuenta")}, [this] {
        // Signing out makes StudioApp replace this gate, so the task holds the session pointer and
        // does not reach it through the gate.
        ui::attempt(this, [session = m_session] { return session->signOut(); });
    }));
    return new ui::ZoNotice(ui::icon::storefront, noStoreTitle(),
                            noStoreText(m_session->config().siteDomain()), actions,
                            ui::ZoNotice::Tone::violet, this);
}

} // namespace zo
