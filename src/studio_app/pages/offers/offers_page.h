// The Ofertas section: the offers of the hub's current session in four tabs with key figures,
// search, multiple selection with bulk accept or reject, one row per offer with quick actions
// (a list view over a model keyed by offer id, painted by a delegate), and the detail panel of
// the selected offer. The page makes its own OffersFeed and redraws at most once per turn of the
// event loop; a poll that brought nothing new touches no widget.
#pragma once

#include "offers/offer_logic.h"

#include <QSet>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QCheckBox;
class QHBoxLayout;
class QListView;
class QTimer;
class QVBoxLayout;

namespace zo::ui {
class KpiTile;
class SButton;
class SPill;
class SText;
class STabs;
class SSearchField;
} // namespace zo::ui

namespace zo {

class OfferDetail;
class OfferListModel;
class OfferRowDelegate;
class OffersFeed;
class StudioHub;

// What a notification or the live tab hands the section: the offer to bring into view.
struct OfferFocus {
    QString offerId;
};

class OffersPage : public QWidget {
    Q_OBJECT
public:
    explicit OffersPage(QWidget* parent = nullptr);
    ~OffersPage() override;

    OffersFeed& feed() const { return *m_feed; }
    OfferTab tab() const { return m_tab; }
    void setTab(OfferTab tab);
    void setQuery(const QString& query);
    const std::optional<QString>& selectedId() const { return m_selected; }
    void select(const QString& id, bool custom = false);
    void toggleTick(const QString& id);
    const QSet<QString>& ticked() const { return m_ticked; }
    OfferListModel* model() const { return m_model; }
    QListView* table() const { return m_table; }
    OfferDetail* detail() const { return m_detail; }
    // The ids the bulk bar acts on.
    QStringList bulkTargets() const;
    // Answers one offer (rejecting asks first).
    QCoro::Task<> answer(QString offerId, bool accept);
    // Answers the ticked offers one after the other; the confirmation can be skipped by tests.
    QCoro::Task<> bulk(bool accept, bool ask = true);
    void syncNow();
    // How many times the body was built anew and the rows' model reset (for tests and the
    // benchmark).
    int builds() const { return m_builds; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The rows' keys: Enter shows the current offer's detail, Space ticks it, A accepts and R
    // rejects it (asking first), as the row's buttons do.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Body { none, loading, noSession, error, board };
    void scheduleSync();
    // As syncNow; a scheduled sync leaves the detail to a turn of its own.
    void sync(bool detailLater);
    void buildBody(Body body);
    void syncBoard(bool detailLater);
    void syncFigures(const offers::TabFigures& figures, bool rulesActive);
    void syncTabs(const offers::TabFigures& figures);
    void syncBulk(const QList<StudioOffer>& offers);
    void syncDetail(const QList<StudioOffer>& offers);
    void takeFocus();
    QString sessionText() const;

    StudioHub* m_hub;
    OffersFeed* m_feed;
    OfferTab m_tab = OfferTab::pending;
    QString m_query;
    std::optional<QString> m_selected;
    bool m_deselected = false;
    int m_customRequests = 0;
    std::optional<QString> m_customFor;
    QSet<QString> m_ticked;
    QSet<QString> m_answering;
    bool m_bulkBusy = false;
    std::optional<QString> m_focus;
    bool m_syncPending = false;
    QTimer* m_detailLater = nullptr;
    int m_builds = 0;

    Body m_body = Body::none;
    QHBoxLayout* m_columns;
    QVBoxLayout* m_main;
    QWidget* m_detailBox;
    ui::SPill* m_reconnecting;
    // Parts of the board body, kept while it is shown.
    ui::SText* m_offAir = nullptr;
    QHBoxLayout* m_figures = nullptr;
    QStringList m_figureTexts;
    QString m_figureShape;
    QList<ui::KpiTile*> m_figureTiles;
    QHBoxLayout* m_tabsRow = nullptr;
    ui::STabs* m_tabs = nullptr;
    QStringList m_tabLabels;
    ui::SSearchField* m_search = nullptr;
    QWidget* m_bulkBar = nullptr;
    ui::SText* m_bulkText = nullptr;
    ui::SButton* m_bulkAccept = nullptr;
    ui::SButton* m_bulkReject = nullptr;
    ui::SButton* m_bulkClear = nullptr;
    QWidget* m_header = nullptr;
    QCheckBox* m_tickAll = nullptr;
    QList<ui::SText*> m_headerLabels;
    QListView* m_table = nullptr;
    QWidget* m_empty = nullptr;
    QString m_emptyKey;
    QVBoxLayout* m_emptyBox = nullptr;
    OfferListModel* m_model = nullptr;
    OfferRowDelegate* m_delegate = nullptr;
    OfferDetail* m_detail = nullptr;
};

} // namespace zo
