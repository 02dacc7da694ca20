/*
 * Works out what the live button shows for a product and runs the add or remove it offers.
 * Controller changes, a new product and the start and end of a run all go through sync, which
 * recomputes m_state and rewrites the button's options from it. press acts on that stored state,
 * so what happens matches what was last drawn. m_running blocks a second press until the first one
 * has finished.
 */
#include "live_button.h"

#include "catalog_actions.h"

#include "catalog/catalog_text.h"
#include "catalog/live_link.h"

#include "shell/studio_hub.h"
#include "shell/studio_scope.h"
#include "studio/studio_controller.h"
#include "ui/theme/icons.h"

namespace zo {

// The reason is tested first, so a product that has one gets a disabled button even if it is
// already in the live. Only then does membership choose between remove and add; being on air
// changes the label alone.
LiveButtonState liveButtonState(const StudioProduct& product, const StudioController& studio,
                                const QString& site) {
    if (const auto reason = notShowableReason(product, site)) {
        return {QObject::tr("Agregar al live"), ui::icon::videocam, ui::SButton::Kind::primary,
                *reason, LiveButtonState::Press::none};
    }
    if (isInLive(studio, product.id)) {
        const bool onAir = studio.phase() == StudioPhase::onAir;
        return {onAir ? QObject::tr("En el live") : QObject::tr("Listo para el live"),
                ui::icon::check, ui::SButton::Kind::soft,
                QObject::tr("Tocá para quitarlo del live"), LiveButtonState::Press::remove};
    }
    return {QObject::tr("Agregar al live"),
            ui::icon::videocam,
            ui::SButton::Kind::primary,
            {},
            LiveButtonState::Press::add};
}

LiveButton::LiveButton(StudioController& studio, QString site, StudioProduct product, Size size,
                       QWidget* parent)
    : SButton(
          {}, [this] { press(); }, parent)
    , m_product(std::move(product))
    , m_size(size)
    , m_studio(&studio)
    , m_site(std::move(site)) {
    setObjectName(QStringLiteral("liveButton"));
    connect(m_studio, &StudioController::changed, this, &LiveButton::sync);
    sync();
}

void LiveButton::setProduct(StudioProduct product) {
    m_product = std::move(product);
    sync();
}

void LiveButton::sync() {
    m_state = liveButtonState(m_product, *m_studio, m_site);
    const bool large = m_size == Size::large;
    Options o = options();
    // Starts from the current options so that those not set here keep their values.
    o.label = m_state.label;
    o.icon = m_state.icon;
    o.kind = m_state.kind;
    o.tooltip = m_state.tooltip;
    o.height = large ? 52 : 32;
    o.fontSize = large ? 15.5 : 12.5;
    o.fullWidth = true;
    o.busy = m_running;
    setOptions(o);
    // An empty action is what disables the button.
    setAction(m_state.press == LiveButtonState::Press::none ? Action{}
                                                            : Action{[this] { press(); }});
}

void LiveButton::press() {
    if (m_running || m_state.press == LiveButtonState::Press::none)
        return;
    m_running = true;
    sync();
    // Everything comes in as a parameter because parameters are copied into the coroutine frame,
    // while captures would die with this temporary lambda at the first suspension. `self` is
    // tested after the await, since the button may have been deleted by then.
    [](QPointer<LiveButton> self, LiveButtonState::Press press,
       StudioProduct product) -> QCoro::Task<> {
        bool done = false;
        if (press == LiveButtonState::Press::add) {
            auto adding = zo::addToLive(self.data(), product);
            done = co_await std::move(adding);
        } else {
            auto removing = zo::removeFromLive(self.data(), product.id, product.title);
            done = co_await std::move(removing);
        }
        Q_UNUSED(done);
        if (!self)
            co_return;
        self->m_running = false;
        self->sync();
    }(this, m_state.press, m_product);
}

} // namespace zo
