// The seller's order actions on screens: each runs through the kit's dialogs and `attempt`
// and answers whether it changed the order, so that the screen reloads only after a success.
#pragma once

#include "pages/orders/order_common.h"

#include <QColor>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QWidget;

namespace zo::ui {
class SButton;
class SText;
struct Tokens;
} // namespace zo::ui

namespace zo {

class StudioApi;
class StudioHub;

// The theme's colour of a tone.
QColor toneColor(const ui::Tokens& tokens, OrderTone tone);

// "Ver seguimiento" with an open-in-new icon; busy shows a small progress indicator instead
// and ignores presses.
ui::SButton* trackingButton(std::function<void()> action, bool busy, qreal height, bool fullWidth,
                            QWidget* parent = nullptr);

struct TrackingInput {
    QString number;
    QString link; // trimmed; empty or an https:// link
};
// The tracking dialog; none when cancelled.
QCoro::Task<std::optional<TrackingInput>> askTracking(QWidget* context, StudioOrder order,
                                                      QString actionLabel, QString title);

QCoro::Task<bool> startPreparing(QWidget* context, StudioApi& api, StudioOrder order);
QCoro::Task<bool> markDispatched(QWidget* context, StudioApi& api, StudioOrder order);
// Opens the tracking link through the launcher `open` (false when nothing took it).
QCoro::Task<bool> showTracking(QWidget* context, StudioApi& api, StudioOrder order,
                               std::function<bool(const QString& url)> open);
QCoro::Task<bool> reportPaid(QWidget* context, StudioApi& api, StudioOrder order);
QCoro::Task<bool> cancelWithReason(QWidget* context, StudioApi& api, StudioOrder order);
// Saves a new tracking number or link ("Seguimiento del envío").
QCoro::Task<bool> editTracking(QWidget* context, StudioApi& api, StudioOrder order);

// The action that moves `order` on from where it stands (prepare, dispatch, show the
// tracking), or empty where there is none to run.
std::function<QCoro::Task<bool>()> nextAction(QWidget* context, StudioHub& hub,
                                              const StudioOrder& order);

// "No se pudieron cargar los pedidos" with "Reintentar" (`retry`) and the reason, centred.
struct LoadFailure {
    QWidget* widget = nullptr;
    ui::SText* reason = nullptr;
};
LoadFailure loadFailure(QWidget* parent, qreal buttonHeight, qreal reasonSize,
                        std::function<void()> retry);

} // namespace zo
