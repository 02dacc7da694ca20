// The small parts the offers screens share: the colours and icons of an outcome, the ticking
// countdown of a counter-offer, the choice tiles of an answer, the amount field, and answering
// through the kit's attempt with the offers' own failure message.
#pragma once

#include "offers/offer_logic.h"
#include "ui/kit/kit.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLineEdit;
class QListView;

namespace zo {
class OfferListModel;
}

namespace zo::offerui {

// Applies `offers` to a view's model and lays the view out at once when rows came or went, so
// that the view repaints once: its own layout, a loop turn later, would repaint it again.
void applyRows(OfferListModel& model, QListView& view, const QList<StudioOffer>& offers);

ui::Ink toneInk(offers::Tone tone);
char16_t iconOf(offers::OutcomeIcon icon);
// The outcome's icon, or a settings icon when the rules answered the offer.
char16_t outcomeIconOf(const StudioOffer& offer);
// The outcome's title + ". " + text, as tooltips tell it.
QString outcomeTooltip(const StudioOffer& offer);

// The time left of a counter-offer: "Venció" once it ended, else the label and a minutes clock,
// amber under a minute. Redraws every second while shown and stops once the end has passed.
class CounterCountdown : public ui::Control {
    Q_OBJECT
public:
    CounterCountdown(QDateTime end, qreal size = 13, QString label = {}, QWidget* parent = nullptr);
    void setEnd(const QDateTime& end);
    // The text shown now, and whether it is amber.
    QString text() const;
    bool urgent() const;
    // Tests set the clock.
    void setClock(std::function<QDateTime()> now);
    QSize sizeHint() const override;
    QString accessibleText() const override { return text(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    qint64 left() const;
    void follow();

    QDateTime m_end;
    qreal m_size;
    QString m_label;
    std::function<QDateTime()> m_now;
    QTimer m_timer;
};

// A choice tile: title, optional subtitle, a check mark when selected; without an action it is
// drawn at 42 % and tells its disabled reason as tooltip.
struct OptionTile {
    QString title;
    QString subtitle{};
    ui::Ink color{&ui::Tokens::accent};
    bool selected = false;
    std::function<void()> action{};
    QString disabledReason{};
    qreal height = 62;
};
QWidget* offerOptionTile(const OptionTile& tile);

// A line for an amount: a prefix (the currency symbol), the text and a suffix (the discount).
class AmountField : public QWidget {
    Q_OBJECT
public:
    AmountField(const QString& prefix, const QString& hint, QWidget* parent = nullptr);
    QLineEdit* edit() const { return m_edit; }
    QString text() const;
    void setSuffix(const QString& suffix, ui::Ink color = &ui::Tokens::mutedText);

Q_SIGNALS:
    void edited();
    void submitted();

private:
    QLineEdit* m_edit;
    ui::SText* m_suffix;
};

// A key figure on a card: the value large, the label and an optional caption below.
QWidget* figureCard(const QString& value, const QString& label, const QString& caption = {},
                    qreal valueSize = 20);

// Runs an answer like the kit's attempt, but tells a failure with offerError: the done notice
// on success; on failure an error notice. Answers whether it succeeded.
QCoro::Task<bool> answerAttempt(QWidget* context, ui::Operation operation, QString done);

// Clears every item of a layout, deleting its widgets and nested layouts.
void clearLayout(QLayout* layout);

} // namespace zo::offerui
