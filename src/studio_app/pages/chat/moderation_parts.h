// Pieces the moderation dialogs share: a section that rebuilds from the feed only when what
// it shows has changed, a layout that wraps chips, and small rows.
#pragma once

#include "chat/chat_feed.h"
#include "shell/studio_hub.h"
#include "ui/kit/dialogs.h"

#include <QLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <optional>

namespace zo::moderation {

// Holds one child built from the feed's state and builds it again when the feed notifies
// with a state that differs from the one shown; an unchanged poll touches nothing.
template <typename State>
class FeedSection : public QWidget {
public:
    using Read = std::function<State(const ChatFeed&)>;
    using Build = std::function<QWidget*(const State&)>;

    FeedSection(ChatFeed& feed, Read read, Build build, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_feed(&feed)
        , m_read(std::move(read))
        , m_build(std::move(build))
        , m_layout(new QVBoxLayout(this)) {
        m_layout->setContentsMargins(0, 0, 0, 0);
        QObject::connect(&feed, &ChatFeed::changed, this, [this] { follow(); });
        follow();
    }

    // Builds again from the feed even when its state looks the same.
    void rebuild() {
        m_state.reset();
        follow();
    }

private:
    void follow() {
        if (!m_feed)
            return;
        State state = m_read(*m_feed);
        if (m_state && *m_state == state)
            return;
        m_state = std::move(state);
        if (m_child) {
            // Later: the old child may be the one whose click led here.
            m_child->hide();
            m_layout->removeWidget(m_child);
            m_child->deleteLater();
        }
        m_child = m_build(*m_state);
        m_layout->addWidget(m_child);
    }

    QPointer<ChatFeed> m_feed;
    Read m_read;
    Build m_build;
    QVBoxLayout* m_layout;
    std::optional<State> m_state;
    QPointer<QWidget> m_child;
};

// Lays its items out left to right and wraps to a new line when a row is full.
class WrapLayout : public QLayout {
public:
    explicit WrapLayout(QWidget* parent, int spacing = 8);
    ~WrapLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;
    QList<QLayoutItem*> m_items;
    int m_gap;
};

// Opens a studio dialog with the body `build` makes and waits until it closes.
QCoro::Task<void> openDialog(QWidget* context, ui::DialogBuilder build, QString title, qreal width,
                             QString subtitle, ui::DialogActions actions = {});

// Whether the seller can write in the feed's chat now (the feed's canSend).
using CanSend = std::function<bool(const ChatFeed&)>;
// The body of the pinned messages dialog; the field to write and pin shows while `canSend`.
QWidget* pinnedBody(ChatFeed& feed, CanSend canSend, QWidget* parent);

// An empty widget with a zero-margin vertical layout of the given spacing.
QWidget* column(int spacing, QVBoxLayout** layout, QWidget* parent = nullptr);

} // namespace zo::moderation
