// The dialogs that hold a list of their own, loaded when they open: the blocked words and
// the muted or blocked users.
#include "moderation_dialogs.h"

#include "chat/chat_feed.h"
#include "data/studio_api.h"
#include "moderation_parts.h"
#include "moderation_texts.h"
#include "shell/studio_hub.h"
#include "ui/kit/buttons.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/feedback.h"
#include "ui/kit/icon_buttons.h"
#include "ui/kit/indicators.h"
#include "ui/kit/kit_scope.h"
#include "ui/kit/layout.h"
#include "ui/kit/media.h"
#include "ui/theme/icons.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QSet>

#include <type_traits>

namespace zo {

using namespace ui;

namespace {

// A body whose list part is drawn again from the dialog's own state.
class ListBody : public QWidget {
public:
    // A subclass adds its own widgets, calls place() once and only then load(), since loading
    // redraws at once and needs the list's layout. The base constructor can't do this itself: a
    // virtual call from here would not reach the subclass.
    ListBody(ChatFeed& feed, QWidget* parent)
        : QWidget(parent)
        , m_feed(&feed)
        , m_col(new QVBoxLayout(this)) {
        m_col->setContentsMargins(0, 0, 0, 0);
        m_col->setSpacing(12);
    }

protected:
    // Puts the list part where it belongs: `at` in the body's column.
    void place(int at) {
        // The list gets a host of its own, so redraw() can swap the content without moving the
        // widgets around it in the column.
        m_listHost = new QWidget(this);
        m_listLayout = new QVBoxLayout(m_listHost);
        m_listLayout->setContentsMargins(0, 0, 0, 0);
        m_col->insertWidget(at, m_listHost);
    }

    void redraw() {
        if (m_list) {
            // A redraw can start from a click on a button inside the old list. Hiding and removing
            // it clears the view now, while deleteLater() keeps the button alive until its handler
            // has returned.
            m_list->hide();
            m_listLayout->removeWidget(m_list);
            m_list->deleteLater();
        }
        m_list = drawList();
        m_listLayout->addWidget(m_list);
    }

    virtual QWidget* drawList() = 0;

    // The load error in red, or a loading indicator before the first list; none otherwise.
    QWidget* loadState() const {
        // An error comes before the list, even if an earlier load succeeded. It stays in view
        // during a new load, because m_error is only replaced when that load ends.
        if (m_error)
            return new SText(
                {.text = *m_error, .size = 13.5, .color = &Tokens::error, .wrap = true});
        // Later loads return null here, so the old list stays visible while it is refreshed.
        if (m_loading && !m_loaded)
            return new ui::Loading;
        return nullptr;
    }

    virtual QCoro::Task<> load() = 0;

    // Runs a backend call, failures as error notices. After a success the list loads again,
    // then the feed's summary. Answers whether it succeeded and the dialog is still open.
    QCoro::Task<bool> act(std::function<QCoro::Task<>(const StudioApi&)> call, QString done) {
        const QPointer<ListBody> self(this);
        if (!m_feed)
            co_return false;
        QCoro::Task<bool> run = ui::attempt(
            this, [api = &m_feed->hub().api(), call] { return call(*api); }, std::move(done));
        const bool ok = co_await std::move(run);
        if (!ok || !self)
            co_return false;
        // load() uses m_feed without testing it, so the test has to come first.
        if (m_feed)
            co_await load();
        if (self && m_feed)
            co_await m_feed->loadSummary();
        // The dialog may have closed during either reload, so a successful call can still answer
        // false. Callers must not take false as proof that the backend refused.
        co_return bool(self);
    }

    // Loads the list with `call`; `keep` takes the answer while the dialog is still open. A
    // failure keeps its text for the list part to show.
    template <typename T>
    QCoro::Task<> loadList(QCoro::Task<T> call, std::function<void(std::type_identity_t<T>)> keep) {
        const QPointer<ListBody> self(this);
        // The flag is set before the redraw, so the first load shows its indicator straight away.
        m_loading = true;
        redraw();
        std::optional<QString> error;
        try {
            T answer = co_await std::move(call);
            if (!self)
                co_return;
            // type_identity_t leaves T to be deduced from `call` alone, which lets callers pass a
            // plain lambda as `keep`.
            keep(std::move(answer));
        } catch (...) {
            if (!self)
                co_return;
            error = ui::KitScope::of(this).describe(std::current_exception());
        }
        // After a success `error` is empty, so this also removes the message of an earlier
        // failure.
        m_error = std::move(error);
        m_loading = false;
        // Once true it stays true. A failed first load leaves it false, so the next try counts as
        // a first load again.
        m_loaded = m_loaded || !m_error;
        redraw();
    }

    QPointer<ChatFeed> m_feed;
    QVBoxLayout* m_col;
    bool m_loading = false;
    bool m_loaded = false;
    std::optional<QString> m_error;

private:
    QWidget* m_listHost = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QPointer<QWidget> m_list;
};

// ---- Blocked words ------------------------------------------------------------------------

class BlockedWordsBody : public ListBody {
public:
    BlockedWordsBody(ChatFeed& feed, QWidget* parent)
        : ListBody(feed, parent) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        m_field = new QLineEdit(this);
        m_field->setPlaceholderText(tr("Escribí una palabra o frase"));
        m_field->setAccessibleName(tr("Palabra a bloquear"));
        m_field->setMaxLength(40);
        m_field->setMinimumHeight(42);
        // Enter and the button share add(), so both go through the same checks.
        connect(m_field, &QLineEdit::returnPressed, this, [this] { add(); });
        row->addWidget(m_field, 1);
        m_add = new SButton({.label = tr("Bloquear"), .icon = icon::block, .height = 42},
                            [this] { add(); });
        row->addWidget(m_add);
        m_col->addLayout(row);
        // The input row is at index 0, so the list goes to 1 and the note added next ends up below
        // it.
        place(1);
        m_col->addWidget(new SText({.text = tr("Además de las tuyas, Zolvo siempre frena "
                                               "teléfonos, correos, redes y apps de mensajes."),
                                    .size = 12.5,
                                    .color = &Tokens::faintText,
                                    .wrap = true,
                                    .lineHeight = 1.2}));
        // Called last, when the field, the button and the list host exist. Inside this constructor
        // the virtual call reaches this class's own load().
        load();
    }

    QCoro::Task<> load() override {
        return loadList(m_feed->hub().api().blockedWords(),
                        [this](QStringList words) { m_words = std::move(words); });
    }

private:
    QWidget* drawList() override {
        if (QWidget* state = loadState())
            return state;
        if (m_words.isEmpty()) {
            return new SText({.text = tr("Todavía no bloqueaste ninguna palabra."),
                              .size = 13.5,
                              .color = &Tokens::mutedText,
                              .wrap = true});
        }
        auto* host = new QWidget;
        auto* wrap = new moderation::WrapLayout(host);
        for (const QString& word : m_words)
            wrap->addWidget(chip(word));
        return host;
    }

    QWidget* chip(const QString& word) {
        auto* chip = new Card(
            nullptr,
            {.padding = 0, .color = ui::Ink(&Tokens::selectionFill), .radius = 8.0, .spacing = 0});
        auto* row = new QHBoxLayout;
        row->setContentsMargins(10, 2, 2, 2);
        row->setSpacing(2);
        row->addWidget(new SText({.text = word, .size = 13.5, .weight = 600}));
        // While a change is running the chips get an empty handler, so a second removal can't
        // start. setBusy() redraws the list to put this into effect and to undo it.
        auto* remove = new ui::IconButton(
            icon::close, tr("Desbloquear"),
            m_busy ? std::function<void()>() : [this, word] { change(word, false); },
            ui::IconButtonStyles::plain);
        row->addWidget(remove);
        chip->body()->addLayout(row);
        return chip;
    }

    void add() {
        // The busy button doesn't cover Enter in the field, so the flag is tested here as well.
        if (m_busy)
            return;
        const QString word = m_field->text().trimmed();
        if (!moderation::blockedWordFits(word)) {
            ui::toast(this, moderation::blockedWordRule(), true);
            return;
        }
        change(word, true);
    }

    // Blocks the word, or unblocks it when `blocked` is false. The word is taken by value because
    // setBusy() redraws at once and drops the chip it came from.
    QCoro::Task<> change(QString word, bool blocked) {
        const QPointer<BlockedWordsBody> self(this);
        setBusy(true);
        QCoro::Task<bool> run =
            act([word, blocked](const StudioApi& api) { return api.setBlockedWord(word, blocked); },
                {});
        const bool ok = co_await std::move(run);
        if (!self)
            co_return;
        // Only a word that was really added clears the field. Removing a chip leaves a half-typed
        // word alone.
        if (ok && blocked)
            m_field->clear();
        // The reload inside act() drew the chips while m_busy was still set; this redraw gives
        // them their handlers back.
        setBusy(false);
    }

    void setBusy(bool busy) {
        m_busy = busy;
        m_add->setBusy(busy);
        redraw();
    }

    QLineEdit* m_field;
    SButton* m_add;
    QStringList m_words;
    bool m_busy = false;
};

// ---- Muted and blocked users --------------------------------------------------------------

class RestrictionsBody : public ListBody {
public:
    RestrictionsBody(ChatFeed& feed, QString kind, QWidget* parent)
        : ListBody(feed, parent)
        , m_kind(std::move(kind)) {
        place(0);
        load();
    }

    QCoro::Task<> load() override {
        // The backend call returns the restrictions of both kinds, and ofKind() keeps those this
        // dialog is about.
        return loadList(m_feed->hub().api().restrictions(), [this](QList<Restriction> all) {
            m_users = moderation::ofKind(all, m_kind);
        });
    }

private:
    // Chooses texts and colours only. A kind other than "blocked" gets the wording for muted
    // users.
    bool blocked() const { return m_kind == QStringLiteral("blocked"); }

    QWidget* drawList() override {
        if (QWidget* state = loadState())
            return state;
        if (m_users.isEmpty()) {
            return new ui::EmptyNote(blocked() ? icon::block : icon::volume_off,
                                     blocked() ? tr("No bloqueaste a nadie")
                                               : tr("No hay nadie silenciado"),
                                     tr("Pasá el mouse sobre un mensaje del chat y elegí «%1».")
                                         .arg(blocked() ? tr("Bloquear") : tr("Silenciar 10 min")));
        }
        QVBoxLayout* col = nullptr;
        QWidget* host = moderation::column(8, &col);
        // One time is taken for the whole list, so the statuses are measured from the same moment.
        // They don't count down by themselves, only change with the next redraw.
        const QDateTime now = QDateTime::currentDateTime();
        for (const Restriction& user : m_users)
            col->addWidget(panel(user, now));
        return host;
    }

    QWidget* panel(const Restriction& user, const QDateTime& now) {
        auto* card = new Card(nullptr, {.padding = 12});
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(new ui::SAvatar(user.name, {}, 38));
        QVBoxLayout* text = nullptr;
        row->addWidget(moderation::column(2, &text), 1);
        text->addWidget(new SText({.text = user.name, .size = 14.5, .weight = 600}));
        text->addWidget(new SText({.text = moderation::restrictionStatus(user, now),
                                   .size = 12.5,
                                   .color = blocked() ? &Tokens::dangerText : &Tokens::mutedText}));
        auto* lift = new ui::MiniButton(blocked() ? tr("Desbloquear") : tr("Quitar"),
                                        [this, user] { liftFor(user); });
        // The state is read from m_busy on each draw, so a redraw for one user keeps another
        // user's button busy.
        lift->setBusy(m_busy.contains(user.globalUserId));
        row->addWidget(lift);
        card->body()->addLayout(row);
        return card;
    }

    // Busy marks are kept per user id, so two users can be lifted side by side: with A and B
    // running the set is {A, B}, and when A ends {B} is left. A second click for the same user
    // returns early.
    QCoro::Task<> liftFor(Restriction user) {
        const QPointer<RestrictionsBody> self(this);
        if (m_busy.contains(user.globalUserId))
            co_return;
        m_busy.insert(user.globalUserId);
        redraw();
        const QString done = blocked() ? tr("%1 ya puede escribir en tus vivos").arg(user.name)
                                       : tr("%1 ya puede escribir").arg(user.name);
        QCoro::Task<bool> run =
            act([id = user.globalUserId](const StudioApi& api) { return api.liftRestriction(id); },
                done);
        // The result isn't needed. After a success the list was loaded again; after a failure the
        // row stays, and clearing the mark below makes its button usable for another try.
        co_await std::move(run);
        if (!self)
            co_return;
        m_busy.remove(user.globalUserId);
        redraw();
    }

    QString m_kind;
    QList<Restriction> m_users;
    QSet<QString> m_busy;
};

} // namespace

// The body starts loading the words in its constructor, so each opening asks the backend again
// instead of showing a stored list.
QCoro::Task<void> openBlockedWords(QWidget* context, ChatFeed& feed) {
    return moderation::openDialog(
        context, [f = &feed](StudioDialog* d) -> QWidget* { return new BlockedWordsBody(*f, d); },
        QObject::tr("Palabras bloqueadas"), 540,
        QObject::tr("Un mensaje que tenga alguna no llega a tu chat. No aplica a lo que "
                    "escribís vos."));
}

QCoro::Task<void> openRestrictions(QWidget* context, ChatFeed& feed, QString kind) {
    // Must stay the same test as RestrictionsBody::blocked(), or the title and the body would
    // speak of different kinds.
    const bool blocked = kind == QStringLiteral("blocked");
    return moderation::openDialog(
        context,
        [f = &feed, kind](StudioDialog* d) -> QWidget* {
            return new RestrictionsBody(*f, kind, d);
        },
        blocked ? QObject::tr("Usuarios bloqueados") : QObject::tr("Usuarios silenciados"), 520,
        blocked ? QObject::tr("No pueden escribir ni ofertar en tus vivos hasta que los "
                              "desbloquees.")
                : QObject::tr("No pueden escribir en tus vivos hasta que se cumpla el tiempo."));
}

} // namespace zo
