/*
 * Maps four live tabs to functions that create their widgets; building the map constructs none of
 * them, since each widget is made only when its factory is called, under the parent given in that
 * call.
 */
#include "live_column.h"

#include "pages/chat/live_chat_tab.h"
#include "pages/offers/live_offers_tab.h"
#include "pages/orders/live_orders_tab.h"
#include "pages/products/live_products_tab.h"

namespace zo {

std::map<LiveTab, LiveTabFactory> defaultLiveTabs() {
    std::map<LiveTab, LiveTabFactory> tabs;
    // One line per live tab:
    tabs[LiveTab::chat] = [](QWidget* parent) { return new LiveChatTab(parent); };
    tabs[LiveTab::offers] = [](QWidget* parent) { return new LiveOffersTab(parent); };
    tabs[LiveTab::orders] = [](QWidget* parent) { return new LiveOrdersTab(parent); };
    tabs[LiveTab::products] = [](QWidget* parent) { return new LiveProductsTab(parent); };
    return tabs;
}

} // namespace zo
