// The picker of products for the live: the store's showable listings not in the tab yet, with
// a search and a check per row; it answers the chosen ids. The rows are a list view over a
// model of the candidates, painted by a delegate, so a store of thousands opens at once.
#pragma once

#include "live_products_view.h"

#include <QAbstractListModel>
#include <QSet>
#include <QWidget>

class QListView;

namespace zo::ui {
class SButton;
class SText;
class StudioDialog;
} // namespace zo::ui

namespace zo {

class StudioApi;
class StudioController;
class StudioHub;

// The candidates keyed by listing id, with whether each is chosen.
class PickModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, LineRole, ImageRole, ChosenRole };
    PickModel(const liveproducts::Catalogue& catalogue, const StudioApi& api,
              QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void setRows(const QList<ShowableListing>& rows);
    void toggle(int row);
    const QSet<QString>& chosen() const { return m_chosen; }
    int rowOf(const QString& id) const;

private:
    const liveproducts::Catalogue& m_catalogue;
    const StudioApi& m_api;
    QList<ShowableListing> m_rows;
    QSet<QString> m_chosen;
};

class PickProducts : public QWidget {
    Q_OBJECT
public:
    PickProducts(StudioHub& hub, const liveproducts::Catalogue& catalogue, QSet<QString> inTab,
                 ui::StudioDialog* dialog);

    PickModel* model() const { return m_model; }
    QListView* list() const { return m_list; }
    void search(const QString& text);
    void toggle(const QString& id);

private:
    void syncChoice();

    StudioHub* m_hub;
    QSet<QString> m_inTab;
    ui::StudioDialog* m_dialog;
    liveproducts::Catalogue m_catalogue;
    PickModel* m_model = nullptr;
    QListView* m_list = nullptr;
    ui::SText* m_count = nullptr;
    ui::SText* m_noMatch = nullptr;
    ui::SButton* m_confirm = nullptr;
    QString m_search;
};

} // namespace zo
