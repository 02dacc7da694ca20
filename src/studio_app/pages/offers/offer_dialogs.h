// The offer dialogs: a counter-offer for one offer, the seller's offer rules, a timed price
// offer for a product, the buyer's profile and the offer statistics. Each finds the hub from
// its context (StudioScope) and answers when it closes.
#pragma once

#include "data/offer_records.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace zo {

struct PriceOfferDraft;

// True when a counter-offer was sent.
QCoro::Task<bool> showCounterDialog(QWidget* context, StudioOffer offer);
QCoro::Task<> showOfferRules(QWidget* context);
// True when the price offer was created.
QCoro::Task<bool> showCreateOfferDialog(QWidget* context, QString listingId,
                                        std::optional<Money> currentPrice, QString title);
// The live page's and the products pages' hook: the price-offer dialog for a draft.
QCoro::Task<> openPriceOffer(QWidget* context, PriceOfferDraft draft);
QCoro::Task<> showBuyerProfile(QWidget* context, StudioOffer offer);
// `board`: the offers of the session shown, if any; `sessionTitle` its title.
QCoro::Task<> showOfferStats(QWidget* context, std::optional<OffersBoard> board,
                             QString sessionTitle);

} // namespace zo
