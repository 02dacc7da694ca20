// The Chat section's list on its own: the list model and the painting delegate in a list view
// at the section's width, without a feed, for tests and benchmarks that feed it by hand.
#pragma once

#include "pages/chat/chat_list_model.h"
#include "pages/chat/chat_rows.h"
#include "ui/kit/kit.h"

#include <QListView>

namespace zo::test {

struct ChatRowsView {
    QWidget host;
    QListView* list = new QListView(&host);
    ChatListModel* model = new ChatListModel(list);
    ChatRowDelegate* delegate =
        new ChatRowDelegate(ChatMetrics::page(), {QStringLiteral("Tienda"), {}, {}}, list);

    ChatRowsView() {
        ui::ThemeScope::attach(&host, ui::SC::theme());
        host.resize(820, 700);
        list->resize(host.size());
        list->setModel(model);
        list->setItemDelegate(delegate);
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        list->setResizeMode(QListView::Adjust);
        host.show();
    }
};

} // namespace zo::test
