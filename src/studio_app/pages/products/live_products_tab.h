// The "Productos" tab of the live page: before going live the products chosen for the next
// live, on air the live's products. From it the seller shows a product (or queues it for the
// start), takes it off screen, removes it, creates an offer, opens it in Productos, and adds
// products with the picker. It follows the studio controller and redraws once per turn of the
// event loop, only when what it shows changed.
#pragma once

#include "live_products_view.h"

#include <QCoroTask>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace zo::ui {
class SPill;
class SSearchField;
} // namespace zo::ui

namespace zo {

class StudioHub;

class LiveProductsTab : public QWidget {
    Q_OBJECT
public:
    explicit LiveProductsTab(QWidget* parent = nullptr);

    const QList<liveproducts::Item>& shownItems() const { return m_shown.items; }
    std::optional<QString> featuredId() const;
    const liveproducts::Catalogue& catalogue() const { return m_catalogue; }
    int catalogueLoads() const { return m_loads; }
    // The state button's label of an item, as shown.
    QString stateLabel(const QString& id) const;

    // The actions of a row.
    QCoro::Task<> pressState(QString id);
    QCoro::Task<> removeItem(QString id);
    QCoro::Task<> createOffer(QString id);
    void openInProducts(const QString& id);
    // The picker, then the chosen products into the live.
    QCoro::Task<> addProducts();
    void syncNow();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    struct Shown {
        QList<liveproducts::Item> items;
        QString search;
        QSet<QString> busy;
        bool onAir = false;
        bool starting = false;
        std::optional<QString> queued;
        qint64 viewers = 0;
        LiveProductStatsMap stats;
        int catalogueVersion = 0;
        friend bool operator==(const Shown&, const Shown&) = default;
    };

    void scheduleSync();
    void build();
    QWidget* featuredCard(const liveproducts::Item& item);
    QWidget* onScreenPanel();
    QWidget* row(const liveproducts::Item& item);
    QWidget* menuButton(const liveproducts::Item& item, bool withOffer);
    QString picture(const QString& id) const;
    QCoro::Task<> loadCatalogue();
    QCoro::Task<> run(QString id, QString success, bool hide);

    StudioHub* m_hub;
    liveproducts::Catalogue m_catalogue;
    bool m_catalogueLoading = false;
    std::optional<QDateTime> m_lastLoad;
    int m_catalogueVersion = 0;
    int m_loads = 0;
    QString m_search;
    QSet<QString> m_busy;
    Shown m_shown;
    bool m_built = false;
    bool m_syncPending = false;
    QString pinnedClock() const;
    ui::SSearchField* m_searchField = nullptr;
    ui::SPill* m_clock = nullptr;
    QTimer* m_clockTick = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_content = nullptr;
};

} // namespace zo
