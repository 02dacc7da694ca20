// The product's link to the live as a button: "Agregar al live" (disabled with the reason when
// the product cannot be shown), or "En el live" / "Listo para el live" when it is in. It
// follows the studio controller. Large (52 high, 15.5 text) in the detail panel; small (32,
// 12.5) on the cards, where the grid paints the same state (liveButtonState) itself.
#pragma once

#include "data/studio_product.h"

#include "ui/kit/buttons.h"

#include <QPointer>

namespace zo {

class StudioController;

// What the button shows for a product and what pressing it does.
struct LiveButtonState {
    enum class Press { none, add, remove };
    QString label;
    char16_t icon = 0;
    ui::SButton::Kind kind = ui::SButton::Kind::primary;
    QString tooltip;
    Press press = Press::none; // none: disabled
    friend bool operator==(const LiveButtonState&, const LiveButtonState&) = default;
};
LiveButtonState liveButtonState(const StudioProduct& product, const StudioController& studio,
                                const QString& site);

class LiveButton : public ui::SButton {
    Q_OBJECT
public:
    enum class Size { large, small };
    // `site`: the public site's domain name, for the reasons that name it.
    LiveButton(StudioController& studio, QString site, StudioProduct product,
               Size size = Size::large, QWidget* parent = nullptr);

    void setProduct(StudioProduct product);
    const LiveButtonState& state() const { return m_state; }

private:
    void sync();
    void press();

    StudioProduct m_product;
    Size m_size;
    StudioController* m_studio;
    QString m_site;
    LiveButtonState m_state;
    bool m_running = false;
};

} // namespace zo
