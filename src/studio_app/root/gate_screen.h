// The store gate: after sign-in, asks the market's data plane for the seller's store. With a
// store it opens the studio (preferences, hub, shell); without one it explains how to get
// one; when the data plane cannot be reached it offers a retry.
#pragma once

#include "root/default_pages.h"
#include "shell/studio_services.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QStackedLayout;

namespace zo {

class LiveApi;
class StudioHub;
class StudioShell;
class ZolvoSession;

class GateScreen : public QWidget {
    Q_OBJECT

public:
    enum class State { waiting, failed, noStore, open };

    static QString failedTitle();
    static QString failedText();
    static QString noStoreTitle();
    // The text that sends the seller to the public site of this configuration.
    static QString noStoreText(const QString& siteDomain);

    // `session` and `live` must outlive the gate. The lookup starts when the gate is first
    // shown.
    GateScreen(ZolvoSession& session, LiveApi& live, StudioServices services = {},
               StudioPages pages = defaultStudioPages(), QWidget* parent = nullptr);
    ~GateScreen() override;

    State state() const { return m_state; }
    // Store lookups started so far.
    int lookups() const { return m_lookups; }
    // The store's display name once the studio opens.
    const std::optional<QString>& storeName() const { return m_storeName; }
    // The studio's hub and shell once they exist; null before.
    StudioHub* hub() const;
    StudioShell* shell() const;

    // A new lookup, with the spinner meanwhile (the notice's "Reintentar"); the data-plane
    // token exchange may run again at once for it.
    void retry();

Q_SIGNALS:
    void stateChanged(zo::GateScreen::State state);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void lookUp();
    void present(State state, QWidget* view);
    QWidget* failedView();
    QWidget* noStoreView();

    ZolvoSession* m_session;
    LiveApi* m_live;
    StudioServices m_services;
    StudioPages m_pages;
    QStackedLayout* m_stack;
    QPointer<QWidget> m_view;
    State m_state = State::waiting;
    int m_lookups = 0;
    bool m_started = false;
    std::optional<QString> m_storeName;
};

} // namespace zo
