/*
 * Fills the table that maps a studio section to a factory for its page, so no page is built here:
 * each is created under the parent passed in when its factory is called.
 */
#include "root/default_pages.h"

#include "pages/analytics/analytics_page.h"
#include "pages/chat/chat_page.h"
#include "pages/offers/offer_dialogs.h"
#include "pages/offers/offers_page.h"
#include "pages/orders/orders_page.h"
#include "pages/products/products_page.h"
#include "pages/settings/settings_page.h"

namespace zo {

StudioPages defaultStudioPages(LivePageSetup live) {
    StudioPages pages;
    // One line per section page:
    //   pages[StudioSection::offers] = [](QWidget* parent) { return new OffersPage(parent); };
    if (!live.priceOffer)
        live.priceOffer = openPriceOffer;
    pages[StudioSection::offers] = [](QWidget* parent) { return new OffersPage(parent); };
    // Captures a copy of `live`, so the factory stays usable after this function returns. The copy
    // is taken here, so the `priceOffer` default has to be filled in above; set later, it would
    // not reach this page.
    pages[StudioSection::live] = [live](QWidget* parent) { return new LivePage(parent, live); };
    pages[StudioSection::chat] = [](QWidget* parent) { return new ChatPage(parent); };
    pages[StudioSection::orders] = [](QWidget* parent) { return new OrdersPage(parent); };
    // Takes the same filled-in `priceOffer` as the live page, so a caller's own handler replaces
    // `openPriceOffer` in both places.
    pages[StudioSection::products] = [live](QWidget* parent) {
        return new ProductsPage(parent, live.priceOffer);
    };
    pages[StudioSection::settings] = [](QWidget* parent) { return new SettingsPage(parent); };
    pages[StudioSection::analytics] = [](QWidget* parent) { return new AnalyticsPage(parent); };
    return pages;
}

} // namespace zo
