// The live status in the middle of the top bar, 40 high: on air a red dot, "En vivo" (or
// "En pausa") and the time on air on a dark red field; otherwise the phase on violet, or
// "Vivo cortado" on red.
#pragma once

#include "shell/live_actions.h"
#include "ui/kit/control.h"

namespace zo {

class StudioController;

class LiveStatusPill : public ui::Control {
    Q_OBJECT
public:
    // Follows the controller's phase, scene and time on air.
    explicit LiveStatusPill(StudioController& studio, QWidget* parent = nullptr);
    // Shows a status as given (previews, pictures of the states).
    explicit LiveStatusPill(LiveStatus status, QWidget* parent = nullptr);

    const LiveStatus& status() const { return m_status; }
    void setStatus(LiveStatus status);
    QSize sizeHint() const override;
    QString accessibleText() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();

    StudioController* m_studio = nullptr;
    LiveStatus m_status;
};

} // namespace zo
