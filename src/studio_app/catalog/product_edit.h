// The edit form's save as plain logic: the checks of what the seller typed, the changes they
// make (title and description only when changed; per variant the compare-at clearing before
// a price at or above it, the price, the stock), and the save itself with the confirmation
// of large price moves asked through a callback.
#pragma once

#include "data/catalog_records.h"
#include "data/studio_product.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace zo {

class StudioApi;

// What the form holds when "Guardar cambios" is pressed; one price and stock text per
// variant, in the variants' order.
struct EditInputs {
    QString title;
    QString description;
    QStringList priceInputs;
    QStringList stockInputs;
};

struct EditPlan {
    QString listingId;
    std::optional<QString> title;       // trimmed, only when changed
    std::optional<QString> description; // trimmed, only when changed
    QList<VariantChange> changes;       // in the order they are sent
    // The price change of each variant whose price changes, for the confirmed second send.
    QHash<QString, VariantChange> priceChanges;

    bool titleChanged() const { return title.has_value(); }
    bool isEmpty() const { return !title && !description && changes.isEmpty(); }
};

struct EditCheck {
    std::optional<QString> error; // the first failed check; nothing may be sent then
    EditPlan plan;
};

// Checks in the form's order and builds the changes. `variants` and the inputs' lists go
// together by position.
EditCheck buildEditPlan(const StudioProduct& product, const QList<Variant>& variants,
                        const EditInputs& inputs);

// Whether the trimmed title differs from the product's (the form's review warning).
bool titleChanged(const StudioProduct& product, const QString& titleInput);

// The reason given to seller_bulk_update by the edit form.
QString editReason();

// The confirmation of large price moves: title, text (the refusals one per line, a blank
// line, then the question) and confirm button.
struct LargeMoveQuestion {
    QString title;
    QString text;
    QString confirm;
};
LargeMoveQuestion largeMoveQuestion(const QList<BulkOutcome>& largeMoves);

// Answers whether the seller confirmed (false also when the form is gone).
using ConfirmLargeMoves = std::function<QCoro::Task<bool>(LargeMoveQuestion question)>;

// Sends the plan: the listing's changed fields, then the variant changes without large moves;
// refused large price moves are put to `confirm` and, when confirmed, sent again with large
// moves allowed. The problems to show, one per entry (none: all saved). A failed title update
// skips the variant changes.
QCoro::Task<QStringList> saveEdit(const StudioApi& api, EditPlan plan, ConfirmLargeMoves confirm);

// The toast after a save without problems.
QString editSavedText(bool titleChanged);

} // namespace zo
