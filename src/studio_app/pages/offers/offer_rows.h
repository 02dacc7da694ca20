// The rows of the offers table, painted: check box, buyer, product, offer, time and the quick
// actions (accept, reject and the message button for a pending offer; the status chip and the
// detail button otherwise). Clicks are told through hooks; the delegate keeps no offer state.
#pragma once

#include "data/offer_records.h"

#include <QCache>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>

namespace zo {

class RowText;

// The rows a delegate painted, as pictures by offer id: a row painted again with the same offer
// and the same rest (the state, the width, the age's text) is drawn from its picture (made at
// its second paint, as most rows a poll brings are painted once). Bounded to a few screens.
class PaintedRows {
public:
    // Draws the row for `offer` at `rect`, painting it with `paint` (at `rect`, or into its
    // picture at 0, 0) when its picture is missing or was made for another offer or state.
    void draw(QPainter* p, const QRect& rect, const StudioOffer& offer, const QString& state,
              const std::function<void(QPainter*, const QRect&)>& paint);
    void clear() { m_rows.clear(); }
    // The fonts and laid-out lines the rows are painted with.
    RowText& text();

private:
    struct Row {
        StudioOffer offer;
        QString state;
        QPixmap picture;
    };
    QCache<QString, Row> m_rows{24 * 1024}; // in kB
    std::shared_ptr<RowText> m_text;
};

// The table's columns for a width: check, buyer, product, offer, time, actions.
struct OfferColumns {
    int check = 52;
    int buyer = 0;
    int product = 0;
    int offer = 0;
    int time = 0;
    int actions = 0;
    static OfferColumns forWidth(int width);
};

class OfferRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 62;

    struct Hooks {
        std::function<void(const QString&)> select;
        std::function<void(const QString&)> tick;
        std::function<void(const QString&)> message; // the detail's custom answer
        std::function<void(const QString&, bool accept)> answer;
        std::function<bool(const QString&)> ticked;
        std::function<bool(const QString&)> busy;
        std::function<bool(const QString&)> selected;
        // The public address of an offer's listing picture ("" without one).
        std::function<QString(const StudioOffer&)> image;
    };

    explicit OfferRowDelegate(Hooks hooks, QObject* parent = nullptr);

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // How many rows were painted since the last call (the benchmark's and the tests' count).
    int takePaintCount() const;

    // Where a row's parts are.
    struct Areas {
        QRect check, accept, reject, message, chip, time;
    };
    static Areas areasOf(const QRect& row, const StudioOffer& offer);

private:
    void paintRow(QPainter* p, const QRect& rect, const StudioOffer& o, const QWidget* view,
                  bool selected, bool hover, bool ticked, bool busy, bool focused) const;

    Hooks m_hooks;
    mutable int m_paints = 0;
    mutable PaintedRows m_painted;
};

// The live tab's cards of offers waiting for the seller, painted: buyer, product, time and
// presence, the amount against the list price, accept / reject / counter, the buyer's message.
class LiveCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kCardHeight = 122;

    struct Hooks {
        std::function<void(const QString&)> open;
        std::function<void(const QString&, bool accept)> answer;
        std::function<void(const QString&)> counter;
        std::function<bool(const QString&)> busy;
        // Why the offer cannot be countered ("" when it can).
        std::function<QString(const StudioOffer&)> counterBlocked;
        std::function<QString(const StudioOffer&)> image;
    };

    explicit LiveCardDelegate(Hooks hooks, QObject* parent = nullptr);

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    struct Areas {
        QRect accept, reject, counter;
    };
    static Areas areasOf(const QRect& card);

private:
    void paintCard(QPainter* p, const QRect& rect, const StudioOffer& o, const QWidget* view,
                   bool hover, bool busy, bool blocked, bool focused) const;

    Hooks m_hooks;
    mutable PaintedRows m_painted;
};

// The live tab's closed rows (offers waiting for the buyer, the latest answered ones), painted:
// the buyer's initials, name and product, the amount agreed or offered, the counter-offer's
// countdown and the outcome's icon (its title and text as tooltip). A click opens the offer.
class LiveRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 52;

    struct Hooks {
        std::function<void(const QString&)> open;
        // The clock the countdowns read (tests set it); the system's by default.
        std::function<QDateTime()> now;
    };

    explicit LiveRowDelegate(Hooks hooks, QObject* parent = nullptr);

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The amount a closed row shows: the counter when countered or agreed, else the offer.
    static Money shownAmount(const StudioOffer& offer);
    // The countdown's text for a countered offer with an end time ("" for any other).
    QString countdownText(const StudioOffer& offer) const;

private:
    struct Areas {
        QRect avatar, text, amount, countdown, icon;
    };
    Areas areasOf(const QRect& card, const StudioOffer& o) const;
    void paintRow(QPainter* p, const QRect& rect, const StudioOffer& o, const QWidget* view,
                  bool hover, bool focused) const;

    Hooks m_hooks;
    mutable PaintedRows m_painted;
};

} // namespace zo
