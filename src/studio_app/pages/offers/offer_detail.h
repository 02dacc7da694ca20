// The panel at the right of the Ofertas section for the selected offer: the buyer, the product,
// the price against the list price, the buyer's message and, while the offer waits for the
// seller, the answer controls (quick answers with suggested counters, or a custom answer with a
// typed amount and a message, sent before the answer). Answered offers show their outcome, with
// a ticking countdown while a counter-offer waits.
#pragma once

#include "offers/offer_logic.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace zo::ui {
class SButton;
class SText;
} // namespace zo::ui

namespace zo {

namespace offerui {
class AmountField;
}

class OfferDetail : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        StudioOffer offer;
        bool onAir = false;
        std::function<void()> close{};
        std::function<void()> changed{}; // after a successful answer
        int customRequests = 0;
        bool customForThis = false;
    };

    explicit OfferDetail(QWidget* parent = nullptr);

    // A new offer id resets the panel; the same one keeps what the seller chose and typed.
    void setInputs(const Inputs& inputs);
    const StudioOffer& offer() const { return m_in.offer; }

    int mode() const { return m_mode; }
    offers::Answer quickChoice() const { return m_quick; }
    offers::Answer customChoice() const { return m_custom; }
    const QList<Money>& suggestions() const { return m_suggestions; }
    bool answerEnabled() const;
    // The problem shown under the amount or the message ("" none).
    QString shownProblem() const;
    ui::SButton* answerButton() const { return m_answer; }
    offerui::AmountField* amountField() const { return m_amount; }
    QPlainTextEdit* messageField() const { return m_message; }

    void setMode(int mode);
    void chooseQuick(offers::Answer answer, int suggestion = 0);
    void chooseCustom(offers::Answer answer);
    QCoro::Task<> sendAnswer();

private:
    void reset();
    void rebuild();
    void syncAnswer();
    std::optional<QString> customProblem() const;
    QWidget* buildQuick();
    QWidget* buildCustom();
    QWidget* buildOutcome();

    Inputs m_in;
    bool m_hasOffer = false;
    int m_mode = 0;
    offers::Answer m_quick = offers::Answer::accept;
    int m_suggestion = 0;
    offers::Answer m_custom = offers::Answer::accept;
    QString m_counterText;
    QString m_messageText;
    bool m_busy = false;
    QList<Money> m_suggestions;
    QString m_shownProblem;

    QVBoxLayout* m_body;
    QVBoxLayout* m_footer;
    ui::SButton* m_answer = nullptr;
    offerui::AmountField* m_amount = nullptr;
    ui::SText* m_amountLine = nullptr;
    QPlainTextEdit* m_message = nullptr;
    ui::SText* m_messageProblem = nullptr;
};

} // namespace zo
