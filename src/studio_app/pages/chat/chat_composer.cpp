/*
 * Builds the composer's widgets once in the constructor and then updates them in sync(), which
 * asks m_standing for the state and derives from it what is enabled, hinted and shown. Emojis and
 * prefills change the field's text, the picker changes m_attached through attach(), and Enter, the
 * send button and the quick reactions all meet in send(). That coroutine hands the message to
 * m_sender, with m_sending keeping a second one from starting meanwhile. The composer can be
 * destroyed while a coroutine is suspended, so both coroutines hold a QPointer to it and test it
 * on resuming.
 */
#include "chat_composer.h"

#include "chat/chat_feed.h"
#include "chat/chat_text.h"
#include "pages/live/pickers.h"
#include "shell/studio_hub.h"
#include "studio/studio_controller.h"
#include "ui/kit/kit.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace zo {

namespace {

// QLineEdit counts UTF-16 units, so an emoji outside the basic plane uses two of the 400. The
// limit binds what goes through the field; a text given straight to send() is not measured against
// it.
constexpr int kMaxLength = 400;

// A pop-up menu holding one widget.
QMenu* widgetMenu(QWidget* parent, QWidget* content) {
    // The menu deletes itself on closing and takes the content along: the action is its child, and
    // QWidgetAction owns its default widget. Callers must therefore build new content for each
    // opening.
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto* holder = new QWidgetAction(menu);
    holder->setDefaultWidget(content);
    menu->addAction(holder);
    return menu;
}

} // namespace

ChatComposer::ChatComposer(ChatFeed& feed, Options options, QWidget* parent)
    : QWidget(parent)
    , m_feed(&feed)
    , m_options(options) {
    // Captures the API's address and not the composer, so a call in progress does not depend on
    // this widget.
    m_sender = [api = &feed.hub().api()](QString session, QString body,
                                         std::optional<QString> listing) {
        return api->sendMessage(std::move(session), std::move(body), std::move(listing));
    };
    // The QPointer makes a destroyed feed read as off air, which keeps sync() and send() from
    // going on to use m_feed.
    m_standing = [feed = QPointer<ChatFeed>(&feed)] {
        if (!feed)
            return chattext::ComposerState::offAir;
        return chattext::composerState(feed->hub().onAir(), feed->canSend());
    };

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);

    // The attached product.
    m_attachBar = new ui::Card(nullptr, {.padding = 6, .color = &ui::Tokens::inset}, this);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(8);
    m_attachImage = new ui::NetImage({.width = 32, .height = 32, .radius = 6}, m_attachBar);
    m_attachText = new ui::SText({.size = 13, .weight = 600}, m_attachBar);
    bar->addWidget(m_attachImage);
    bar->addWidget(m_attachText, 1);
    bar->addWidget(new ui::IconButton(
        ui::icon::close, tr("Quitar el producto"), [this] { attach(std::nullopt); },
        ui::IconButtonStyles::plain, m_attachBar));
    // m_attachBar is declared as a plain QWidget, so the cast is needed to reach the card's body
    // layout.
    static_cast<ui::Card*>(m_attachBar)->body()->addLayout(bar);
    m_attachBar->hide();
    col->addWidget(m_attachBar);

    // The line.
    const int height = options.compact ? 46 : 52;
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    auto* box = new ui::Card(nullptr,
                             {.padding = 4,
                              .color = &ui::Tokens::field,
                              .border = &ui::Tokens::fieldBorder,
                              .radius = 12.0,
                              .spacing = 0},
                             this);
    m_lineBox = box;
    box->setFixedHeight(height);
    auto* inner = new QHBoxLayout;
    inner->setContentsMargins(2, 0, 2, 0);
    inner->setSpacing(4);
    m_emoji = new ui::IconButton(
        ui::icon::emoji_emotions, tr("Emojis"), [this] { openEmojis(); },
        ui::IconButtonStyles::plain, box);
    m_field = new QLineEdit(box);
    m_field->setObjectName(QStringLiteral("composerField"));
    m_field->setMaxLength(kMaxLength);
    m_field->setFrame(false);
    m_field->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    m_field->setFont(ui::bodyFont(options.compact ? 13.5 : 14.5));
    m_field->installEventFilter(this);
    // The returned task is dropped here and in the other click handlers. A QCoro task starts at
    // once and runs on without its handle, so send() has to report its own failures.
    connect(m_field, &QLineEdit::returnPressed, this, [this] { send(); });
    m_attach = new ui::IconButton(
        ui::icon::attach_file, tr("Adjuntar un producto del vivo"), [this] { pickAttachment(); },
        ui::IconButtonStyles::plain, box);
    inner->addWidget(m_emoji);
    inner->addWidget(m_field, 1);
    inner->addWidget(m_attach);
    // Without this option m_reactionsButton stays null, which is why sync() tests each button
    // before enabling it.
    if (options.reactions) {
        m_reactionsButton = new ui::IconButton(
            ui::icon::bolt, tr("Reacciones rápidas"), [this] { openReactions(); },
            ui::IconButtonStyles::plain, box);
        inner->addWidget(m_reactionsButton);
    }
    box->body()->addLayout(inner);
    line->addWidget(box, 1);
    const qreal side = options.compact ? 48 : 56;
    m_send = new ui::SButton(
        {.icon = ui::icon::send, .height = side, .tooltip = tr("Enviar"), .radius = 12},
        [this] { send(); }, this);
    m_send->setObjectName(QStringLiteral("composerSend"));
    m_send->setFixedSize(int(side), int(side));
    line->addWidget(m_send);
    col->addLayout(line);
    // Has to come last: sync() touches the field, the buttons and the attachment bar, so they must
    // all exist by now.
    sync();
}

void ChatComposer::setStanding(Standing standing) {
    m_standing = std::move(standing);
    sync();
}

// Can be called at any time and repeatedly; the costlier updates run only when their input has
// changed. It changes neither the typed text nor m_attached, so both survive a spell in which
// writing is not possible.
void ChatComposer::sync() {
    m_state = m_standing();
    const bool writable = m_state == chattext::ComposerState::ready;
    m_field->setPlaceholderText(chattext::composerHint(m_state));
    m_field->setAccessibleName(chattext::composerHint(m_state));
    m_field->setEnabled(writable);
    for (ui::IconButton* b : {m_emoji, m_attach, m_reactionsButton}) {
        if (b)
            b->setEnabled(writable);
    }
    // Off air the send button is drawn faded, without action.
    ui::SButton::Options look = m_send->options();
    // Starts from the button's current options so that icon, size and radius are kept while the
    // busy mark and the tooltip change.
    look.busy = m_sending;
    look.tooltip = writable ? tr("Enviar") : tr("Para escribir en el chat tenés que estar en vivo");
    m_send->setOptions(look);
    // m_synced forces the first pass through. m_writable starts out false, so a composer created
    // off air would otherwise see no change and keep the send action given in the constructor.
    if (writable != m_writable || !m_synced) {
        m_send->setAction(writable ? ui::SButton::Action([this] { send(); })
                                   : ui::SButton::Action());
        m_writable = writable;
        m_synced = true;
    }
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(m_send->graphicsEffect());
    if (!writable && !fade) {
        fade = new QGraphicsOpacityEffect(m_send);
        fade->setOpacity(0.45);
        m_send->setGraphicsEffect(fade);
    } else if (writable && fade) {
        // The button owns its effect, and setting null deletes it; the next non-writable sync()
        // creates another.
        m_send->setGraphicsEffect(nullptr);
    }
    // An attachment is hidden, not dropped, while writing is not possible, and its bar returns
    // once the state is ready again.
    const bool showAttached = m_attached && writable;
    if (showAttached && m_attached->listingId != m_attachShown) {
        m_attachShown = m_attached->listingId;
        m_attachImage->setUrl(m_feed->imageOf(m_attached->listingId).value_or(QString()));
        m_attachText->setText(tr("Adjunto: ") + m_attached->title + QStringLiteral(" · ") +
                              m_attached->price.format());
    }
    // Forgetting the drawn listing makes the next showing fill the bar again, even for the same
    // product.
    if (!showAttached)
        m_attachShown.clear();
    m_attachBar->setVisible(showAttached);
}

// Passing nullopt removes the attachment; the focus moves to the field only when there is a
// product.
void ChatComposer::attach(std::optional<LiveProduct> product) {
    m_attached = std::move(product);
    sync();
    if (m_attached)
        m_field->setFocus();
}

void ChatComposer::prefill(const QString& text) {
    // Asks for the standing afresh because m_state is only as recent as the last sync().
    if (m_standing() != chattext::ComposerState::ready) {
        ui::toast(this, tr("Salí en vivo para escribir en el chat."), true);
        return;
    }
    m_field->setText(text);
    m_field->setCursorPosition(int(text.size()));
    m_field->setFocus();
}

bool ChatComposer::eventFilter(QObject* watched, QEvent* event) {
    // Focus is only noted, and the event goes on to the field as usual. The flag is never reset,
    // so the cursor position keeps counting after the focus has moved to the emoji menu.
    if (watched == m_field && event->type() == QEvent::FocusIn)
        m_touched = true;
    return QWidget::eventFilter(watched, event);
}

void ChatComposer::insertEmoji(const QString& emoji) {
    // The pair -1, -1 stands for a field without a meaningful cursor. Once touched, "hola" with
    // the cursor after "ho" gives 2, 2, and with "ol" selected gives 1, 3.
    EditedText edited{m_field->text(), -1, -1};
    if (m_touched) {
        if (m_field->hasSelectedText()) {
            edited.selectionStart = m_field->selectionStart();
            edited.selectionEnd = m_field->selectionEnd();
        } else {
            edited.selectionStart = edited.selectionEnd = m_field->cursorPosition();
        }
    }
    const EditedText result = insertAtCursor(edited, emoji);
    m_field->setText(result.text);
    // Must follow setText(), which moves the cursor to the end of the text.
    m_field->setCursorPosition(int(result.selectionEnd));
    m_field->setFocus();
}

void ChatComposer::openEmojis() {
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(2);
    QMenu* menu = widgetMenu(this, grid);
    const QStringList& emojis = chattext::emojis();
    for (int i = 0; i < emojis.size(); ++i) {
        const QString e = emojis.at(i);
        auto* b = new ui::TextButton(
            {.label = e, .fontSize = 20, .height = 36, .padding = 4},
            [this, menu, e] {
                // Closing only schedules the menu's deletion, so this handler and its captured
                // emoji stay valid for the next call.
                menu->close();
                insertEmoji(e);
            },
            grid);
        // Nine to a row: index 10 lands in row 1, column 1.
        layout->addWidget(b, i / 9, i % 9);
    }
    menu->popup(m_emoji->mapToGlobal(QPoint(0, -menu->sizeHint().height() - 4)));
}

void ChatComposer::openReactions() {
    auto* content = new QWidget;
    content->setFixedWidth(300);
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(10, 10, 10, 10);
    col->setSpacing(8);
    col->addWidget(new ui::SText(
        {.text = tr("Se manda al tocar"), .size = 12, .color = &ui::Tokens::mutedText}, content));
    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    QMenu* menu = widgetMenu(this, content);
    const QStringList& reactions = chattext::quickReactions();
    for (int i = 0; i < reactions.size(); ++i) {
        const QString r = reactions.at(i);
        // Length, in UTF-16 units, picks the chip's height and font size, while its place in the
        // grid below depends on the index alone.
        const bool sentence = r.size() > 6;
        auto* chip = new ui::SButton(
            {.label = r,
             .kind = ui::SButton::Kind::soft,
             .height = sentence ? 30.0 : 34.0,
             .fullWidth = true,
             .fontSize = sentence ? 12.0 : 15.0,
             .padding = 8.0,
             .radius = 15},
            [this, menu, r] {
                menu->close();
                send(r);
            },
            content);
        // The short ones three to a row; the sentences one to a row, whole.
        if (i < 6)
            grid->addWidget(chip, i / 3, i % 3);
        else
            grid->addWidget(chip, 2 + (i - 6), 0, 1, 3);
    }
    col->addLayout(grid);
    // Lines up the right edge of the 300-wide content with the button's: a button at x 500 and 30
    // wide puts the menu at x 230. The menu opens upwards, 4 pixels above the button.
    const QPoint at = m_reactionsButton->mapToGlobal(QPoint(0, 0));
    menu->popup(
        QPoint(at.x() - 300 + m_reactionsButton->width(), at.y() - menu->sizeHint().height() - 4));
}

QCoro::Task<> ChatComposer::pickAttachment() {
    QPointer<ChatComposer> self(this);
    const QList<LiveProduct> products = m_feed->hub().studio().liveProducts();
    if (products.isEmpty()) {
        ui::toast(this, tr("Sumá productos al vivo para poder adjuntarlos al chat."), true);
        co_return;
    }
    QList<PickerProduct> choices;
    for (const LiveProduct& p : products) {
        PickerProduct choice{p.listingId,
                             p.title,
                             p.title,
                             p.price.format(),
                             m_feed->imageOf(p.listingId).value_or(QString()),
                             p.pinned,
                             {},
                             false};
        // Marks the product that is already attached, if it is still among the live's products.
        choice.highlighted = m_attached && m_attached->listingId == p.listingId;
        choices.append(choice);
    }
    auto picking = pickProduct(this, choices, tr("Adjuntar un producto"),
                               tr("Se ve en el chat con «Ver producto» para que lo compren desde "
                                  "ahí."),
                               500);
    const std::optional<QString> id = co_await std::move(picking);
    // The composer may be gone by the time the picker answers, and an empty id means nothing was
    // chosen, which leaves the current attachment alone.
    if (!self || !id)
        co_return;
    // Reads the live's products again because they may have changed while the picker was open. An
    // id no longer in the list attaches nothing.
    for (const LiveProduct& p : m_feed->hub().studio().liveProducts()) {
        if (p.listingId == *id) {
            attach(p);
            co_return;
        }
    }
}

// With `given` the field and the attachment are neither sent nor cleared, so a quick reaction
// leaves a draft intact. Without it, a blank text goes out only if a product is attached, with
// productOnlyText() as the body.
QCoro::Task<> ChatComposer::send(std::optional<QString> given) {
    if (m_sending || m_standing() != chattext::ComposerState::ready)
        co_return;
    const bool fromField = !given.has_value();
    const QString text = (fromField ? m_field->text() : *given).trimmed();
    const std::optional<LiveProduct> product = fromField ? m_attached : std::nullopt;
    if (text.isEmpty() && !product)
        co_return;
    // Both pointers are taken before the first suspension, since members cannot be read safely
    // after it until self has been checked.
    QPointer<ChatComposer> self(this);
    QPointer<ChatFeed> feed(m_feed);
    m_sending = true;
    sync();
    std::exception_ptr failure;
    try {
        auto sending =
            m_sender(m_feed->sessionId().value_or(QString()),
                     text.isEmpty() ? chattext::productOnlyText() : text,
                     product ? std::optional<QString>(product->listingId) : std::nullopt);
        co_await std::move(sending);
    } catch (...) {
        // The exception is kept and handled below, so that the check on self comes before any use
        // of the widget.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // A failure leaves text and attachment in place for another try. On success they are cleared
    // and the feed is refreshed.
    if (failure) {
        ui::toastFailure(this, failure);
    } else {
        if (fromField) {
            m_field->clear();
            m_attached.reset();
        }
        if (feed)
            feed->refresh();
    }
    // Reached after success and failure alike; otherwise the guard at the top would block every
    // later message. sync() then asks for the standing again, as the live may have ended during
    // the call.
    m_sending = false;
    sync();
    m_field->setFocus();
}

} // namespace zo
