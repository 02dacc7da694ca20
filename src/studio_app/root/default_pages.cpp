#include "root/default_pages.h"

#include "pages/chat/chat_page.h"
#include "pages/orders/orders_page.h"

namespace zo {

StudioPages defaultStudioPages(LivePageSetup live) {
    StudioPages pages;
    // One line per section page:
    //   pages[StudioSection::offers] = [](QWidget* parent) { return new OffersPage(parent); };
    pages[StudioSection::live] = [live](QWidget* parent) { return new LivePage(parent, live); };
    pages[StudioSection::chat] = [](QWidget* parent) { return new ChatPage(parent); };
    pages[StudioSection::orders] = [](QWidget* parent) { return new OrdersPage(parent); };
    return pages;
}

} // namespace zo
