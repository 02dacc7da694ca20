// The studio's main window once the store gate has passed: a top bar, the navigation rail
// with the seven sections, and the page of the current section, all in the dark studio look.
// It places the hub above every page (StudioScope), starts it when first shown, and holds
// the application-wide keyboard shortcuts while it exists.
#pragma once

#include "shell/studio_pages.h"
#include "shell/studio_section.h"

#include <QPointer>
#include <QWidget>

class QMenu;

namespace zo {

class ConnectionIndicatorView;
class GlobalShortcuts;
class NotificationBell;
class StudioHub;
class StudioRail;

class StudioShell : public QWidget {
    Q_OBJECT
public:
    static inline const QString version = QStringLiteral("v0.3.0");
    static inline const QString signOutOnAirText =
        QObject::tr("Terminá el vivo antes de salir de la cuenta.");

    // The hub must outlive the shell (the gate's studio screen disposes it afterwards).
    StudioShell(StudioHub& hub, StudioPages pages, QWidget* parent = nullptr);
    ~StudioShell() override;

    StudioHub& hub() const { return *m_hub; }

    // The page shown and the section it belongs to; pages are made anew on every change of
    // section.
    QWidget* page() const { return m_page; }
    StudioSection pageSection() const { return m_pageSection; }
    int pagesCreated() const { return m_pagesCreated; }

    QWidget* topBar() const { return m_topBar; }
    QWidget* rail() const;
    NotificationBell* bell() const { return m_bell; }
    ConnectionIndicatorView* connection() const { return m_connection; }
    GlobalShortcuts* shortcuts() const { return m_shortcuts; }
    // The count on the rail's offers item: live offers waiting for an answer.
    int offersBadge() const;
    // The menus of the store name and of the account, filled for the current state each
    // time they open.
    QMenu* storeMenu() const { return m_storeMenu; }
    QMenu* accountMenu() const { return m_accountMenu; }
    void fillStoreMenu();
    void fillAccountMenu();

    // "Cerrar sesión": refused with a warning while on air.
    void signOut();
    // A market of the store menu: refused while on air.
    void chooseMarket(const QString& code);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void recoverFromUncleanEnd();
    // Tells the run's sentinel where the seller is.
    void noteRun();
    void onHubChanged();
    void onStudioChanged();
    void showSection(StudioSection section);
    QWidget* makePage(StudioSection section, QWidget* parent);

    StudioHub* m_hub;
    StudioPages m_pages;
    QWidget* m_topBar = nullptr;
    StudioRail* m_rail = nullptr;
    QWidget* m_pageHost = nullptr;
    QPointer<QWidget> m_page;
    StudioSection m_pageSection = StudioSection::live;
    int m_pagesCreated = 0;
    NotificationBell* m_bell = nullptr;
    ConnectionIndicatorView* m_connection = nullptr;
    QMenu* m_storeMenu = nullptr;
    QMenu* m_accountMenu = nullptr;
    GlobalShortcuts* m_shortcuts = nullptr;
    bool m_shown = false;
};

} // namespace zo
