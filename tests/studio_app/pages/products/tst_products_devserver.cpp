// The Productos section against a real zolvo_devserver with the demo store: the grid with the
// store's products and their translated category names, featuring and tagging from the
// screens, a product added with a photo through the dialog and selected once listed,
// archiving after the confirmation, putting a product into the next live from its card; and
// a picture of the demo store (build/screenshots/products).
#include "devserver_fixture.h"
#include "devserver_session.h"
#include "hub_fixture.h"

#include "catalog/category_book.h"
#include "live/live_api.h"
#include "pages/products/product_detail_panel.h"
#include "pages/products/product_forms.h"
#include "pages/products/products_page.h"
#include "platform/files/fake_file_selector.h"
#include "prefs/studio_prefs.h"
#include "shell/studio_hub.h"
#include "shell/studio_scope.h"
#include "studio/studio_controller.h"
#include "ui/kit/kit.h"

#include <QBuffer>
#include <QDialog>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace zo;
using namespace Qt::StringLiterals;
using zo::test::await;
using zolvo::testing::DevServer;

// Qt Test runs the slots in the order they are declared, here against one shared server and page.
// Each test therefore starts from the store and the selection the ones before it left behind, and
// moving a slot changes what the later ones work on.
class TstProductsDevServer : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DevServer> m_server;
    std::unique_ptr<ZolvoSession> m_session;
    std::unique_ptr<LiveApi> m_live;
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<StudioPrefs> m_prefs;
    std::unique_ptr<StudioHub> m_hub;
    zolvo::platform::FakeFileSelector m_files;
    std::unique_ptr<QWidget> m_host;
    ProductsPage* m_page = nullptr;

    // A dialog that was closed but not yet deleted is still a child of the host, so visibility
    // decides. Gives null when nothing is showing.
    QDialog* shownDialog() const {
        for (QDialog* d : m_host->findChildren<QDialog*>())
            if (d->isVisible())
                return d;
        return nullptr;
    }
    // Looks the product up afresh in the page's current list, a list not loaded yet counting as
    // empty. The result is a copy, so call it again after a change, and check it before
    // dereferencing when the id may be gone.
    std::optional<StudioProduct> shown(const QString& id) const {
        for (const StudioProduct& p : m_page->products().value_or(QList<StudioProduct>()))
            if (p.id == id)
                return p;
        return std::nullopt;
    }

private Q_SLOTS:
    void initTestCase() {
        // The category book is reached through static calls and so outlives a session. It is
        // cleared before the first one and again in cleanupTestCase.
        CategoryBook::forget();
        m_server = std::make_unique<DevServer>();
        QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
        m_session = test::startDevServerSession(*m_server);
        QVERIFY(m_session);
        // The awaited value is empty when the sign-in worked, hence the negation.
        QVERIFY(!await(m_session->signIn(m_server->demoEmail(), m_server->demoPassword())));
        m_live = std::make_unique<LiveApi>(*m_session);
        m_settings =
            std::make_unique<QSettings>(m_dir.filePath(u"prefs.ini"_s), QSettings::IniFormat);
        m_prefs = std::make_unique<StudioPrefs>(*m_settings);
        StudioServices services;
        services.ticker = [](StudioJob) { return std::make_unique<ManualTicker>(); };
        // The hub gets a pointer to a member declared after m_hub, which would be destroyed before
        // it. cleanupTestCase resets the hub earlier than that.
        services.files = &m_files;
        m_hub =
            std::make_unique<StudioHub>(*m_live, *m_prefs, *m_session, u"Tienda Luna"_s, services);
        await(m_hub->studio().loadListings());
        m_host = std::make_unique<QWidget>();
        // The page is constructed with nothing but its parent, so the theme and the hub have to be
        // on the host first.
        ui::ThemeScope::attach(m_host.get(), ui::SC::theme());
        StudioScope::attach(m_host.get(), *m_hub);
        m_host->resize(1600, 940);
        auto* fill = new QVBoxLayout(m_host.get());
        fill->setContentsMargins(0, 0, 0, 0);
        m_page = new ProductsPage(m_host.get());
        fill->addWidget(m_page);
        m_host->show();
        QTRY_VERIFY_WITH_TIMEOUT(!m_page->loading(), 10000);
    }

    // Users go before what they use: the host with its page, then the hub, which holds on to the
    // live API and the session, then those two, and the server last.
    void cleanupTestCase() {
        m_host.reset();
        m_hub.reset();
        m_live.reset();
        m_session.reset();
        m_server.reset();
        CategoryBook::forget();
    }

    void showsTheDemoStore() {
        QCOMPARE(m_page->shownState(), u"grid"_s);
        QVERIFY(m_page->visibleIds().size() >= 5);
        QVERIFY(m_page->selectedId());
        // Category names come from the site's translations, not the slugs.
        QTRY_VERIFY_WITH_TIMEOUT(
            [this] {
                // Read again on each poll, because the names can arrive after the grid. One label
                // with a space is enough, since a slug has none.
                const auto labels = m_page->names().labels;
                return std::any_of(labels.begin(), labels.end(),
                                   [](const QString& l) { return l.contains(u' '); });
            }(),
            10000);
        // A picture of the store with its photos.
        QTest::qWait(1500);
        const QString dir = test::screenshotDir() + u"/products"_s;
        // QImage::save does not create missing folders.
        QDir().mkpath(dir);
        QVERIFY(m_host->grab().toImage().save(dir + u"/products-page-demo-store.png"_s));
    }

    void featureAndTags() {
        const QString id = *m_page->selectedId();
        const bool featured = shown(id)->featured;
        await(m_page->toggleFeatured(id));
        QTRY_COMPARE(shown(id)->featured, !featured);
        // At most four of the old tags are kept, so the new list has five at the most: six tags
        // would become the first four plus "Liviana".
        QStringList tags = shown(id)->tags.mid(0, 4);
        tags << u"Liviana"_s;
        await(m_page->replaceTags(id, tags));
        QTRY_COMPARE(shown(id)->tags, tags);
        // The open panel must show the new tags too, not just the page's list.
        QCOMPARE(m_page->detail()->product().tags, tags);
    }

    void addWithAPhotoSelectsIt() {
        QTemporaryDir photos;
        const QString path = photos.filePath(u"zapatilla.jpg"_s);
        {
            // A real JPEG on disk, since the dialog is given a path and not an image.
            QImage image(120, 90, QImage::Format_RGB32);
            image.fill(QColor(0x3B82F6));
            QVERIFY(image.save(path, "JPEG"));
        }
        // The answer has to be waiting before the photo tile is activated further down.
        m_files.answer({path});
        // Awaiting here would block before anyone could fill in the dialog, so the task is just
        // held while the test plays the seller.
        auto adding = m_page->addProduct();
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog()) != nullptr);
        dialog->findChild<QLineEdit*>(u"title"_s)->setText(u"Zapatillas de prueba"_s);
        // The dropdown may appear later than the text fields, so it is polled for before it is
        // used.
        QTRY_VERIFY_WITH_TIMEOUT(dialog->findChild<ui::SDropdown*>(u"category"_s), 10000);
        auto* category = dialog->findChild<ui::SDropdown*>(u"category"_s);
        category->setValue(u"zapatillas"_s);
        // When the value does not take, the first category the store does have is used instead.
        if (category->value() != u"zapatillas"_s)
            category->setValue(await(CategoryBook::all(m_hub->api())).first().slug);
        dialog->findChild<QLineEdit*>(u"price"_s)->setText(u"349,90"_s);
        dialog->findChild<QLineEdit*>(u"stock"_s)->setText(u"7"_s);
        dialog->findChild<ui::AddPhotoTile*>(u"addPhotos"_s)->activate();
        QTRY_COMPARE(dialog->findChildren<ui::PhotoTile*>().size(), 1);
        dialog->findChild<ui::SButton*>(u"publish"_s)->activate();
        QTRY_VERIFY_WITH_TIMEOUT(!shownDialog(), 10000);
        // The order of the conditions matters: a selection, then that product in the list, then
        // its title. Each one guards the dereference in the next.
        QTRY_VERIFY_WITH_TIMEOUT(m_page->selectedId() && shown(*m_page->selectedId()) &&
                                     shown(*m_page->selectedId())->title ==
                                         u"Zapatillas de prueba"_s,
                                 10000);
        const StudioProduct created = *shown(*m_page->selectedId());
        QCOMPARE(created.status, u"pending_review"_s);
        QCOMPARE(created.images.size(), 1);
        QCOMPARE(ui::currentToast(m_page)->message(),
                 u"Producto enviado a revisión. Te avisamos cuando Zolvo lo apruebe."_s);
    }

    void intoTheNextLive() {
        // A showable product from the card's live button.
        QString id;
        // There is no break, so the last product that fits is taken. One already chosen would
        // prove nothing.
        for (const StudioProduct& p : *m_page->products())
            if (p.showable() && !m_hub->studio().isChosen(p.id))
                id = p.id;
        QVERIFY(!id.isEmpty());
        await(m_page->liveAction(id));
        QVERIFY(m_hub->studio().isChosen(id));
        // The card's live button now reads so.
        const int row = m_page->grid()->model()->rowOf(id);
        QVERIFY(m_page->grid()
                    ->delegate()
                    ->paintedTexts(m_page->grid()->model()->product(row), 260)
                    .contains(u"Listo para el live"_s));
        // Just the ending is compared, because the message starts with the title of whichever
        // product was picked.
        QVERIFY(
            ui::currentToast(m_page)->message().endsWith(u"» queda listo para tu próximo vivo."_s));
    }

    void archiveAfterTheConfirmation() {
        const QString id = *m_page->selectedId();
        const int before = int(m_page->products()->size());
        // Held and not awaited, as it cannot finish until the question is answered below.
        auto archiving = m_page->archive(id);
        QDialog* question = nullptr;
        QTRY_VERIFY((question = shownDialog()) != nullptr);
        const auto buttons = question->findChildren<ui::SButton*>();
        // The button is found by its label. The iterator points into the local list, which has to
        // stay alive until the button is activated.
        auto yes = std::find_if(buttons.begin(), buttons.end(),
                                [](ui::SButton* b) { return b->options().label == u"Eliminar"_s; });
        QVERIFY(yes != buttons.end());
        (*yes)->activate();
        QTRY_VERIFY_WITH_TIMEOUT(!shown(id), 10000);
        QCOMPARE(int(m_page->products()->size()), before - 1);
        // The panel moved on to the first visible product.
        QTRY_VERIFY(m_page->selectedId() && *m_page->selectedId() != id);
    }
};

QTEST_MAIN(TstProductsDevServer)
#include "tst_products_devserver.moc"
