#include "root/default_pages.h"

#include "pages/chat/chat_page.h"
#include "pages/offers/offer_dialogs.h"
#include "pages/offers/offers_page.h"

namespace zo {

StudioPages defaultStudioPages(LivePageSetup live) {
    StudioPages pages;
    // One line per section page:
    //   pages[StudioSection::offers] = [](QWidget* parent) { return new OffersPage(parent); };
    if (!live.priceOffer)
        live.priceOffer = openPriceOffer;
    pages[StudioSection::offers] = [](QWidget* parent) { return new OffersPage(parent); };
    pages[StudioSection::live] = [live](QWidget* parent) { return new LivePage(parent, live); };
    pages[StudioSection::chat] = [](QWidget* parent) { return new ChatPage(parent); };
    return pages;
}

} // namespace zo
