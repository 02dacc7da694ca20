/*
 * Turns what the seller typed for a product into the changes to send, then sends them and gathers
 * the problems to show. buildEditPlan checks the texts and compares them with the product and its
 * variants, so that unchanged values stay out of the plan. saveEdit takes that plan, sends the
 * listing's own fields first and the variant changes after them, and asks through a callback
 * before it repeats price moves refused for being large. A plan is fit for saveEdit when the check
 * that came with it has no error.
 */
#include "catalog/product_edit.h"

#include "catalog/catalog_text.h"
#include "core/money.h"
#include "data/studio_api.h"

#include <QObject>
#include <QPointer>

namespace zo {

namespace {

// Digits 0 to 9 are accepted after trimming, so "12" gives 12 and "007" gives 7, while "-5",
// "1.000" and an empty text give none. The digit test comes first because toLongLong would also
// take a sign; a number too large for qint64 still fails there.
std::optional<qint64> wholeNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        return std::nullopt;
    }
    for (const QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
    }
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

} // namespace

bool titleChanged(const StudioProduct& product, const QString& titleInput) {
    return titleInput.trimmed() != product.title.trimmed();
}

// Stops at the first failed check and returns with the plan half built: changes of earlier
// variants may already be in it, so callers have to look at `error` before using `plan`.
EditCheck buildEditPlan(const StudioProduct& product, const QList<Variant>& variants,
                        const EditInputs& inputs) {
    EditCheck check;
    check.plan.listingId = product.id;
    const QString title = inputs.title.trimmed();
    // size() counts UTF-16 units, so a character outside the basic plane, such as an emoji, counts
    // as two or more.
    if (title.size() < 3 || title.size() > 180) {
        check.error = QObject::tr("El título tiene que tener entre 3 y 180 letras.");
        return check;
    }
    for (qsizetype i = 0; i < variants.size(); ++i) {
        const Variant& v = variants[i];
        // value() gives an empty text when a list is shorter than `variants`; a missing stock text
        // then ends in the stock error instead of an out-of-range read.
        const QString priceText = inputs.priceInputs.value(i);
        const QString stockText = inputs.stockInputs.value(i);
        const std::optional<qint64> price = parseMinor(priceText, v.currency);
        if (!price || *price <= 0) {
            check.error = QObject::tr("Revisá el precio de «") + v.label + QObject::tr("».");
            return check;
        }
        const std::optional<qint64> stock = wholeNumber(stockText);
        if (!stock || *stock < 0) {
            check.error = QObject::tr("Revisá el stock de «") + v.label + QObject::tr("».");
            return check;
        }
        // Stock equal to the reserved units passes: with 3 reserved, 3 is accepted and 2 is
        // refused.
        if (*stock < v.reserved) {
            check.error = QObject::tr("«") + v.label + QObject::tr("» tiene ") +
                          QString::number(v.reserved) +
                          QObject::tr(" unidades reservadas en pedidos o carritos: el stock no "
                                      "puede bajar de ahí.");
            return check;
        }
        if (*price != v.price) {
            // The clearing goes in before the price so that the compare-at price is gone when the
            // new price arrives. With a compare-at of 1200, a change from 1000 to 1200 sends both,
            // and a change to 1100 sends the price alone.
            if (v.compareAt && *price >= *v.compareAt) {
                check.plan.changes << VariantChange::clearCompareAt(v.variantId);
            }
            const VariantChange change = VariantChange::price(v.variantId, *price);
            check.plan.changes << change;
            // Kept by variant id because saveEdit gets refused rows back by id and must find the
            // price change without the stock or compare-at ones.
            check.plan.priceChanges.insert(v.variantId, change);
        }
        if (*stock != v.onHand) {
            check.plan.changes << VariantChange::stock(v.variantId, *stock);
        }
    }
    if (title != product.title.trimmed()) {
        check.plan.title = title;
    }
    const QString description = inputs.description.trimmed();
    if (description != product.description.trimmed()) {
        check.plan.description = description;
    }
    return check;
}

QString editReason() {
    return QStringLiteral("Studio · editar producto"); // sent as it is: the change log's source
}

LargeMoveQuestion largeMoveQuestion(const QList<BulkOutcome>& largeMoves) {
    QStringList lines;
    for (const BulkOutcome& o : largeMoves) {
        lines << o.refusedBecause;
    }
    return {QObject::tr("Cambio de precio grande"),
            lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n") +
                QObject::tr("Casi siempre es una coma o un cero de más. ¿Seguro que el precio "
                            "nuevo está bien?"),
            QObject::tr("Sí, cambiar el precio")};
}

// The plan and the callback are taken by value and live in the coroutine; `api` is a reference and
// has to outlive the task. Exceptions end up as an entry in the returned list, after the problems
// already gathered.
QCoro::Task<QStringList> saveEdit(const StudioApi& api, EditPlan plan, ConfirmLargeMoves confirm) {
    const QString site = siteName(api);
    const QString reason = editReason();
    QStringList problems;
    try {
        if (plan.title || plan.description) {
            co_await api.updateListing(plan.listingId, plan.title, plan.description);
        }
        if (!plan.changes.isEmpty()) {
            const QList<BulkOutcome> rows =
                co_await api.bulkUpdate(plan.changes, reason, false, false);
            QList<BulkOutcome> large;
            for (const BulkOutcome& row : rows) {
                if (!row.refused()) {
                    continue;
                }
                // Refusals for a large move are set aside for one common question; other refusals
                // are final and go straight to the problems.
                if (row.largePriceMove()) {
                    large << row;
                } else {
                    problems << explainMessage(row.refusedBecause, site);
                }
            }
            if (!large.isEmpty()) {
                const LargeMoveQuestion question = largeMoveQuestion(large);
                bool confirmed = false;
                // An empty callback counts as a "no", so large moves are not sent without an
                // answer.
                if (confirm) {
                    confirmed = co_await confirm(question);
                }
                if (confirmed) {
                    // Sends just the price changes of the rows refused as large; the rest of the
                    // first batch is not repeated. The last argument, now true, is what allows the
                    // large moves.
                    QList<VariantChange> again;
                    for (const BulkOutcome& row : large) {
                        const auto it = plan.priceChanges.constFind(row.variantId);
                        if (it != plan.priceChanges.constEnd()) {
                            again << it.value();
                        }
                    }
                    const QList<BulkOutcome> second =
                        co_await api.bulkUpdate(again, reason, false, true);
                    for (const BulkOutcome& row : second) {
                        if (row.refused()) {
                            problems << explainMessage(row.refusedBecause, site);
                        }
                    }
                } else {
                    // One entry covers the declined moves, however many variants were in the
                    // question.
                    problems << QObject::tr("El precio no se cambió.");
                }
            }
        }
    } catch (...) {
        problems << explainError(std::current_exception(), site);
    }
    co_return problems;
}

QString editSavedText(bool titleChanged) {
    if (titleChanged) {
        return QObject::tr(
            "Cambios guardados. Con el título nuevo, el producto vuelve a revisión.");
    }
    return QObject::tr("Cambios guardados.");
}

} // namespace zo
