// What the live page's parts share: the hub and its controller, the live catalogue, the
// camera and screen frame feeds, and the actions several parts run (choosing a scene, the
// two pickers, the look dialogs, notices). One per page; it goes with the page.
#pragma once

#include "frame_feed.h"
#include "live_catalog.h"
#include "live_page_model.h"
#include "look_dialog.h"
#include "pickers.h"

#include "core/money.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QWidget;

namespace zo {

class StudioHub;

// What the price-offer dialog is opened with from the live page: the product, its price
// (the catalogue's, else the live product's) and its title.
struct PriceOfferDraft {
    QString listingId;
    std::optional<Money> price;
    QString title;
};
// Opens the price-offer dialog over `context`; the offers area provides it.
using PriceOfferDialog = std::function<QCoro::Task<>(QWidget* context, PriceOfferDraft draft)>;

class LiveDesk : public QObject {
    Q_OBJECT
public:
    // `page` is where dialogs and notices appear; the desk is its child. `priceOffer` is the
    // dialog the offers area provides, if any.
    LiveDesk(StudioHub& hub, QWidget* page, PriceOfferDialog priceOffer = {});

    StudioHub& hub() const { return *m_hub; }
    StudioController& studio() const;
    LiveCatalog& catalog() { return m_catalog; }
    FrameFeed& camera() { return m_camera; }
    FrameFeed& screen() { return m_screen; }
    LookHost& lookHost() const { return *m_look; }
    QWidget* page() const { return m_page; }

    // Reads the controller again: the view below, and the feeds on its open tracks.
    void refresh();
    const livepage::StudioView& view() const { return m_view; }

    // The products the picker offers: the showable listings with the catalogue's names,
    // prices and pictures.
    QList<PickerProduct> pickerProducts() const;
    // The marketplace's public site as texts name it.
    QString siteName() const;

    // An error notice / a notice, as toasts in the page's window.
    void showError(const QString& text) const;
    void showNotice(const QString& text) const;
    void showOutcome(const std::optional<QString>& error) const;

    // Choosing a scene: the screen picker for an unshared screen, the product picker for a
    // product scene with nothing on screen, then the scene; errors as notices.
    QCoro::Task<> chooseScene(QString key);
    // "Compartir pantalla"; the chosen screen is shared (and the screen scene chosen).
    QCoro::Task<> shareScreen();
    QCoro::Task<std::optional<QString>> pickProduct(QString title, QString line = {});
    // The product picker, then the chosen product on screen (or queued before the live).
    QCoro::Task<> pickAndShow(QString title, QString line = {});

    // A controller operation whose error text, if any, is shown as an error notice.
    using Step = std::function<QCoro::Task<StudioController::Outcome>(StudioController&)>;
    QCoro::Task<> run(Step step);
    QCoro::Task<> stopSharing();
    QCoro::Task<> setMusic(bool on);
    QCoro::Task<> openLook(LookTool tool);

    PriceOfferDraft priceOfferDraft(const QString& listingId) const;
    // The price-offer dialog the desk was given; without one, the Ofertas section is opened
    // with the draft as its focus.
    QCoro::Task<> openPriceOffer(PriceOfferDraft draft);

    static inline const QString screensUnreadable =
        QStringLiteral("No se pudo leer las pantallas. En Mac, dale permiso de «Grabación de "
                       "pantalla» a Zolvo Studio.");
    static inline const QString sceneProductTitle = QObject::tr("¿Qué producto mostrás?");

private:
    StudioHub* m_hub;
    QPointer<QWidget> m_page;
    LiveCatalog m_catalog;
    FrameFeed m_camera;
    FrameFeed m_screen;
    LookHost* m_look;
    PriceOfferDialog m_priceOffer;
    livepage::StudioView m_view;
};

} // namespace zo
