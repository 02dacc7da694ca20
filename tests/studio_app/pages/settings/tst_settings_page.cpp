// The Ajustes page against the local backend with the virtual devices: the camera preview
// starts after the first paint and stops with the page, as does the system monitor's
// polling; the navigation; the logo's upload, replacement and removal (storage then holds
// only the new object) and its refusals; watermark and safe-zone changes saved and rolled
// back on an injected failure; the reset to defaults; a shortcut changed in the editor runs
// its action; the health card's warnings and verdict; pictures of all of it
// (build/screenshots/settings).
#include "settings_support.h"

#include "pages/live/frame_feed.h"
#include "pages/live/stage_view.h"
#include "pages/settings/settings_brand.h"
#include "pages/settings/settings_devices.h"
#include "pages/settings/settings_health.h"
#include "pages/settings/settings_shortcuts.h"
#include "pages/settings/settings_stream.h"
#include "prefs/studio_prefs.h"
#include "shell/studio_shell.h"
#include "system/network_monitor.h"
#include "system/system_monitor.h"

#include <QBuffer>
#include <QImageWriter>
#include <QJsonArray>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace zo;
using namespace zo::test;
using namespace zo::settings;

namespace {

// Writes into a buffer in memory. The format argument alone decides the bytes, whatever file name
// they get later, and that is how the logo test makes a GIF that is called .png.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    QImageWriter(&b, format).write(image);
    return out;
}

// The fill is needed because a QImage made from a size starts with undefined pixels. RGB32 has no
// alpha channel, so the result is opaque.
QImage picture(int w, int h, QColor color) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

} // namespace

// The server, the host double and the hub are built once for the whole run, while the window and
// page are built anew in the tests and dropped after each. Preferences and server settings
// therefore carry over from one test to the next, and Qt Test runs the slots in the order they are
// declared. Some tests lean on this: the logo test expects no logo and an empty bucket, and the
// watermark test expects an opacity of 70. A new or moved test has to leave behind what the later
// ones expect.
class TstSettingsPage : public QObject {
    Q_OBJECT
    std::unique_ptr<StudioFixture> fx;
    // Stands for the computer's side of the calls, on the fixture's messenger. Tests set cpu, ram
    // and cameraAccepts to choose its answers, and read usageCalls to count how often the load was
    // asked for.
    std::unique_ptr<SystemHost> host;
    // Keeps each notice in shown, so tests read the count and the last one's silent flag. The list
    // grows across tests, so counts have to be compared with a number taken beforehand.
    FakeNotifier notifier;
    FakeLauncher launcher;
    zolvo::platform::FakeFileSelector files;
    // Handed to settingsHub(), then looked up by job. Nothing here runs on a clock: a tick happens
    // when a test calls fire(). The pointers are not owned by this class and must not be deleted
    // here.
    std::map<StudioJob, ManualTicker*> tickers;
    // Declared after the doubles it is built with, so it would also be destroyed before them if
    // cleanupTestCase() did not get to release it.
    std::unique_ptr<StudioHub> hub;
    QTemporaryDir pictures;
    std::unique_ptr<QWidget> window;
    // Not owned: the window, or the shell in the shortcut test, deletes the page as its parent. It
    // has to be set to null whenever that parent goes.
    SettingsPage* page = nullptr;

    // Returns with the page exposed, painted once and synced, so a test can look at the controls
    // straight away. The order matters, because the page starts its camera preview only after the
    // first paint. A test that needs to see the state before that builds the page itself.
    void open(QSize size = {1600, 1000}) {
        window = settingsHost(*hub, size);
        page = new SettingsPage(window.get());
        window->layout()->addWidget(page);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_VERIFY(page->painted());
        page->syncNow();
    }
    // Deleting the window deletes the page with it. The page pointer is only cleared, not
    // followed, so a second call, or a call after a test that used its own window, does nothing
    // harmful: resetting an empty unique_ptr has no effect.
    void close() {
        window.reset();
        page = nullptr;
    }
    // The cast is not checked at run time, so T must be the class that belongs to the key, as in
    // cardOf<MicCard>(Card::mic). A wrong pair would be undefined behaviour, not a null pointer.
    template <typename T>
    T* cardOf(Card c) const {
        return static_cast<T*>(page->card(c));
    }
    // The QFile closes when the function returns, which flushes the bytes before anyone opens the
    // path. A name used twice is overwritten, since WriteOnly truncates.
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = pictures.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // Asks the server's admin listing and not the hub, so it also shows objects that the settings
    // no longer point to. That is what lets the logo test tell a replaced picture that was deleted
    // from one that was merely forgotten.
    QStringList storedLogos() const {
        const QJsonObject r =
            fx->server->admin("GET", QStringLiteral("/admin/storage?bucket=seller-brand-public"))
                .object();
        QStringList out;
        for (const QJsonValue& v : r.value(QStringLiteral("paths")).toArray())
            out << v.toString();
        return out;
    }
    // Asks the API again, whereas hub->settings() is the hub's own copy. Comparing the two
    // separates a change that was saved from one that only shows on screen. Inside QTRY_COMPARE it
    // is evaluated again on each try, so it sends a request each time.
    StudioSettings serverSettings() const { return await(hub->api().settings()); }
    // The widget whole, over the page's background (also what lies outside the view).
    void shoot(QWidget* w, const QString& name) {
        // Widgets put into a shown layout are shown on the next turn of the loop.
        QTest::qWait(30);
        // A toast still showing would be drawn over the widget in the picture.
        if (ui::Toast* t = ui::currentToast(w))
            t->hide();
        // Twice the pixels with a device pixel ratio of 2 gives a sharp picture at the same
        // layout: a 400 by 300 widget becomes an 800 by 600 image, still painted in 400 by 300
        // coordinates.
        QImage image(w->size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(ui::Theme::of(w).colors.background);
        // Passing DrawChildren alone leaves out DrawWindowBackground, which is in the default
        // flags. The theme's background filled in above therefore stays visible wherever the
        // widget paints nothing.
        w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        QVERIFY(image.save(settingsShots() + u'/' + name));
    }
    // Uploads a picked file through the card and waits until the card is done with it.
    void upload(BrandingCard* card, const QString& path) {
        // The spy has to exist before the click, as it counts only what is emitted after it was
        // made, and the selector's answer has to be set before the click that asks for it. The
        // signal also comes for refused and failed uploads, so returning from here says nothing
        // about success: callers check the toast, the settings and the storage.
        QSignalSpy handled(card, &BrandingCard::logoHandled);
        files.answer({path});
        card->findChild<ui::SButton*>(QStringLiteral("logoChange"))->activate();
        QTRY_COMPARE_WITH_TIMEOUT(handled.count(), 1, 15000);
        QVERIFY(!card->uploading());
        page->syncNow();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(ui::loadFonts().ok());
        QVERIFY(pictures.isValid());
        fx = std::make_unique<StudioFixture>(StudioFixture::Options{});
        // The order of the steps below is fixed: the host needs the fixture's messenger, and the
        // hub needs the started fixture and the doubles. The camera track must already be there
        // when settingsHub() returns.
        QVERIFY2(fx->start(), qPrintable(fx->failure));
        host = std::make_unique<SystemHost>(fx->messenger);
        hub = settingsHub(*fx, notifier, launcher, &files, tickers);
        QVERIFY(hub->studio().cameraTrack());
        // Loaded before any page exists, so the first test already finds the hub's copy of the
        // settings filled.
        await(hub->loadSettings());
    }
    void cleanupTestCase() {
        // Released in the reverse order of building: the page uses the hub, and the hub works
        // against the host and the fixture.
        close();
        hub.reset();
        host.reset();
        fx.reset();
    }
    void cleanup() {
        close();
        // A fault has a count of requests to fail. If a test stops before using them up, the rest
        // would hit the next test's requests, so they are dropped here.
        fx->server->clearFaults();
    }

    // The preview follows the camera only once the page is on screen; the page's health
    // card is what keeps the system monitor polling, and leaving stops both.
    void previewAndPollingFollowThePage() {
        SystemMonitor& system = hub->system();
        // The base for the same check at the end. It holds only if no page from an earlier test is
        // still alive, which cleanup() sees to.
        QCOMPARE(system.listenerCount(), 0);
        // Built by hand and not with open(), because the checks that follow need the page made but
        // not yet shown.
        window = settingsHost(*hub, {1600, 1000});
        page = new SettingsPage(window.get());
        window->layout()->addWidget(page);
        auto* general = cardOf<GeneralCard>(Card::general);
        QVERIFY(!page->painted());
        QVERIFY(!general->previewStarted());
        QCOMPARE(general->previewFeed().track(), nullptr);
        // Polling starts as soon as the page is constructed, unlike the preview, which still has
        // no track at this point.
        QVERIFY(system.polling());
        window->show();
        QTRY_VERIFY(page->painted());
        QTRY_VERIFY(general->previewStarted());
        page->syncNow();
        QCOMPARE(general->previewFeed().track(), hub->studio().cameraTrack());
        QTRY_VERIFY(!general->previewFeed().asked().isEmpty());

        ManualTicker* load = tickers.at(StudioJob::systemLoad);
        const int before = host->usageCalls;
        // fire() reports whether the ticker was running: true here, and false once the page is
        // gone. One tick must lead to exactly one usage call, hence the comparison with before + 1
        // and not merely with a larger number.
        QVERIFY(load->fire());
        QTRY_COMPARE(host->usageCalls, before + 1);

        // A QPointer turns null when its object is destroyed, so this proves that the feed dies
        // with the page and is not just detached from the camera.
        QPointer<FrameFeed> feed(&general->previewFeed());
        close();
        QVERIFY(!feed);
        QCOMPARE(system.listenerCount(), 0);
        QVERIFY(!system.polling());
        const int after = host->usageCalls;
        QVERIFY(!load->fire());
        // Gives a late call the time to arrive. Comparing at once would pass even if one were
        // still on its way.
        QTest::qWait(50);
        QCOMPARE(host->usageCalls, after);
    }

    // A redraw that finds nothing new repaints none of the cards' controls (the camera
    // preview and the level meters follow their media on their own).
    void redrawWithNothingNewRepaintsNothing() {
        open();
        // Lets the paints that follow the first showing, and any late layout, finish before the
        // filter starts to record.
        QTest::qWait(300);
        page->syncNow();
        QTest::qWait(50);
        // Notes each painted widget as class#objectName, so a failure names the culprits. A widget
        // without an object name ends in a bare #. Returning false lets the event go on to the
        // widget, which still paints as usual.
        struct Counter : QObject {
            QStringList painted;
            bool eventFilter(QObject* o, QEvent* e) override {
                if (e->type() == QEvent::Paint)
                    painted << QString::fromLatin1(o->metaObject()->className()) + u'#' +
                                   o->objectName();
                return false;
            }
        } counter;
        // Takes the widgets that exist now, at any depth; one created later is not watched. Left
        // out are the preview with its direct children, the level bars and the level text, which
        // change with their media and not with a redraw.
        for (QWidget* w : page->findChildren<QWidget*>()) {
            if (qobject_cast<StageView*>(w) || qobject_cast<StageView*>(w->parentWidget()) ||
                qobject_cast<ui::LevelBars*>(w) || w->objectName() == QLatin1String("micLevel"))
                continue;
            w->installEventFilter(&counter);
        }
        // The level text sits beside the meter; the rest must stay still.
        page->syncNow();
        page->syncNow();
        // A widget's update() only schedules a paint, so the event loop has to run before an empty
        // list means anything.
        QTest::qWait(100);
        QVERIFY2(counter.painted.isEmpty(), qPrintable(counter.painted.join(u',')));
        // A real change repaints what shows it.
        const bool noise = hub->prefs().noiseSuppression();
        // Also proves that the filter works: without a change that does get recorded, the empty
        // list above could come from a filter that sees nothing. The old value is put back at the
        // end, because the preferences outlive this page.
        hub->prefs().setNoiseSuppression(!noise);
        page->syncNow();
        QTRY_VERIFY(counter.painted.contains(QStringLiteral("zo::ui::SSwitch#")));
        hub->prefs().setNoiseSuppression(noise);
    }

    void navigationScrollsAndHighlights() {
        open({1600, 700});
        QVERIFY(page->wide());
        // Entries 1 and 0 both lead to the general card, so the highlighted card cannot tell them
        // apart; selectedEntry() does.
        page->navigate(1);
        QCOMPARE(page->highlighted(), std::optional<Card>(Card::general));
        page->navigate(0);
        QCOMPARE(page->highlighted(), std::optional<Card>(Card::general));
        QCOMPARE(page->selectedEntry(), 0);
        // Two quick taps: only the second card stays highlighted.
        page->navigate(3);
        page->navigate(5);
        QCOMPARE(page->selectedEntry(), 5);
        QVERIFY(!page->card(Card::branding)->highlighted());
        QVERIFY(page->card(Card::notifications)->highlighted());
        QScrollBar* bar = page->scrollArea()->verticalScrollBar();
        // The scrolling takes a while after navigate() returns, so the position is polled here and
        // below.
        QTRY_VERIFY(bar->value() > 0);
        const int top =
            page->card(Card::notifications)->mapTo(page->scrollArea()->widget(), QPoint()).y();
        // The card should come to rest 5% of the viewport's height below its top edge, unless the
        // end of the page comes first. With a viewport of 700 and a card at 1400 that is 1400 - 35
        // = 1365; if the bar's maximum were 1100, it would be 1100.
        const int wanted =
            std::min(bar->maximum(), top - int(page->scrollArea()->viewport()->height() * 0.05));
        // Within a few points: the monitors may still grow a card above it meanwhile.
        QTRY_VERIFY2(std::abs(bar->value() - wanted) <= 16,
                     qPrintable(QStringLiteral("%1 for %2").arg(bar->value()).arg(wanted)));
        // The highlight goes away by itself within three seconds, while the chosen entry stays
        // selected.
        QTRY_VERIFY_WITH_TIMEOUT(!page->highlighted().has_value(), 3000);
        QCOMPARE(page->selectedEntry(), 5);
    }

    void arrangementByWidth() {
        // Set before the page opens, so that it is built with these values. They stay in the
        // shared preferences, which is why the test sets them again at its end.
        hub->prefs().setResolution(720);
        hub->prefs().setFps(30);
        hub->prefs().setBitrateKbps(2500);
        open({1280, 800});
        QVERIFY(!page->wide());
        // Narrow: health beside stream, below branding.
        QVERIFY(page->card(Card::health)->y() > page->card(Card::branding)->y());
        // An equal y means that the two cards share a row.
        QCOMPARE(page->card(Card::health)->y(), page->card(Card::stream)->y());
        // Waits for a real frame from the camera, or the picture would show an empty preview.
        QTRY_VERIFY_WITH_TIMEOUT(
            !cardOf<GeneralCard>(Card::general)->previewFeed().latest().isNull(), 10000);
        shoot(page->scrollArea()->widget(), QStringLiteral("settings-narrow.png"));
        window->resize(1920, 1080);
        QTRY_VERIFY(page->wide());
        QTest::qWait(50);
        QCOMPARE(page->card(Card::health)->y(), page->card(Card::general)->y());
        // The expected width comes from the page's own function, fed with the space left over: the
        // window's 1920 less 48, less the scroll bar if it shows. isVisible() counts as 1 or 0, so
        // a visible bar 14 wide gives 1858 and a hidden one 1872.
        QCOMPARE(page->card(Card::health)->width(),
                 healthColumnWidth(1920 - 48 -
                                   page->scrollArea()->verticalScrollBar()->width() *
                                       page->scrollArea()->verticalScrollBar()->isVisible()));
        shoot(page->scrollArea()->widget(), QStringLiteral("settings-wide.png"));
        for (Card c : {Card::general, Card::mic, Card::health, Card::branding, Card::safeArea,
                       Card::stream, Card::shortcuts, Card::notifications})
            shoot(page->card(c), QStringLiteral("card-%1.png").arg(cardKey(c)));
        hub->prefs().setResolution(360);
        hub->prefs().setFps(15);
        hub->prefs().setBitrateKbps(600);
    }

    // Upload, replace (the old object goes), refusals that never reach the server, a failed
    // upload that keeps the logo, and "Eliminar" (the setting cleared, the object left).
    void logoUploadReplaceRemove() {
        open();
        auto* card = cardOf<BrandingCard>(Card::branding);
        const QString userId = fx->session->userId();
        // The test needs a clean start: no logo in the settings and nothing in the bucket. It must
        // therefore run before any test that uploads a logo, such as the reset further down.
        QVERIFY(!hub->settings().brandImagePath);
        QVERIFY(storedLogos().isEmpty());

        upload(card, file(QStringLiteral("wide.png"), encoded(picture(1000, 500, Qt::red), "png")));
        QCOMPARE(toastText(page), QStringLiteral("Listo, cambiaste el logo del canal."));
        const zolvo::platform::FileRequest asked = files.asked().last().request;
        QCOMPARE(asked.acceptLabel, QStringLiteral("Usar este logo"));
        QCOMPARE(asked.filters.size(), 1);
        QCOMPARE(asked.filters.first().label, QStringLiteral("PNG o JPG"));
        QCOMPARE(asked.filters.first().patterns,
                 (QStringList{QStringLiteral("*.png"), QStringLiteral("*.jpg"),
                              QStringLiteral("*.jpeg")}));
        std::optional<QString> first = hub->settings().brandImagePath;
        QVERIFY(first);
        // The object lies in a folder named after the user, and its ending follows the picture's
        // format: .png here, .jpg for the JPEG later on.
        QVERIFY2(first->startsWith(userId + QStringLiteral("/logo-")) &&
                     first->endsWith(QStringLiteral(".png")),
                 qPrintable(*first));
        QCOMPARE(storedLogos(), QStringList{*first});
        const auto stored = fx->server->request("GET", QUrl(*hub->brandUrl()));
        QCOMPARE(stored.status, 200);
        QImage image;
        QVERIFY(image.loadFromData(stored.body));
        // The picture of 1000 by 500 was shrunk before the upload: both sides by 0.3, so the
        // proportions stay. The size is read from the bytes the server gives back, not from what
        // the card shows.
        QCOMPARE(image.size(), QSize(300, 150));
        QTRY_VERIFY(card->findChild<ui::NetImage*>(QStringLiteral("logoImage")));
        // The logo shows on the stage as the watermark settings place it.
        page->syncNow();
        auto* preview =
            page->card(Card::general)->findChild<StageView*>(QStringLiteral("cameraPreview"));
        QVERIFY(preview->content().watermark);
        QCOMPARE(preview->content().watermark->url, *hub->brandUrl());
        // The stage knowing the address is not enough for the picture below: the image itself must
        // have been loaded too.
        QTRY_VERIFY(!ui::KitScope::of(page).images().image(QUrl(*hub->brandUrl())).isNull());
        QTRY_VERIFY_WITH_TIMEOUT(
            !cardOf<GeneralCard>(Card::general)->previewFeed().latest().isNull(), 10000);
        shoot(page->card(Card::general), QStringLiteral("card-general-logo.png"));

        // Refused before the server: too large by one byte, a GIF named .png.
        const int calls = fx->calls(QStringLiteral("studio_set_brand_image"));
        QByteArray big = encoded(picture(10, 10, Qt::blue), "png");
        // The zeros follow the end of the PNG's data, where a decoder has already stopped, so the
        // file is still a valid picture and only its size can be the reason for the refusal. A PNG
        // of 100 bytes gets kLogoMaxBytes - 99 zeros, one byte over the limit in total.
        big.append(QByteArray(kLogoMaxBytes + 1 - big.size(), '\0'));
        upload(card, file(QStringLiteral("big.png"), big));
        // One byte over 2 MiB still rounds to 2.0, so the size in the message looks equal to the
        // limit.
        QCOMPARE(toastText(page), QStringLiteral("El logo pesa 2.0 MB: el máximo es 2 MB."));
        // The content is what counts: the name ends in .png, but the GIF bytes are refused.
        upload(card, file(QStringLiteral("fake.png"), encoded(picture(20, 20, Qt::blue), "gif")));
        QCOMPARE(toastText(page),
                 QStringLiteral("No pudimos leer esa imagen. Elegí un PNG o un JPG."));
        QCOMPARE(fx->calls(QStringLiteral("studio_set_brand_image")), calls);
        QCOMPARE(hub->settings().brandImagePath, first);

        // Exactly 2 MiB is taken (and replaces the first logo, which goes).
        QByteArray exact = encoded(picture(40, 40, Qt::yellow), "png");
        exact.append(QByteArray(kLogoMaxBytes - exact.size(), '\0'));
        QCOMPARE(exact.size(), kLogoMaxBytes);
        upload(card, file(QStringLiteral("exact.png"), exact));
        QCOMPARE(toastText(page), QStringLiteral("Listo, cambiaste el logo del canal."));
        // A new logo gets a new path and does not overwrite the old object, so the path itself
        // shows the replacement. From here on, first stands for this second upload, and the
        // failures below must leave it in place.
        QVERIFY(hub->settings().brandImagePath != first);
        first = hub->settings().brandImagePath;
        QCOMPARE(storedLogos(), QStringList{*first});

        // A storage failure leaves the logo as it was.
        QVERIFY(fx->server->injectFault({{QStringLiteral("listener"), QStringLiteral("data")},
                                         {QStringLiteral("path"),
                                          QStringLiteral("/storage/v1/object/seller-brand-public")},
                                         {QStringLiteral("kind"), QStringLiteral("status")},
                                         {QStringLiteral("status"), 500},
                                         {QStringLiteral("count"), 1}}) > 0);
        // The fault fails a single request, the upload to the bucket, so the path is never saved.
        // Only the start of the toast is compared, since the reason follows it. The admin listing
        // uses another address and is not touched by the fault.
        upload(card,
               file(QStringLiteral("other.jpg"), encoded(picture(200, 250, Qt::green), "jpeg")));
        QVERIFY2(toastText(page).startsWith(QStringLiteral("No se pudo subir el logo: ")),
                 qPrintable(toastText(page)));
        QCOMPARE(hub->settings().brandImagePath, first);
        QCOMPARE(serverSettings().brandImagePath, first);
        QCOMPARE(storedLogos(), QStringList{*first});

        // The store refuses the new path: the uploaded picture goes again, the logo stays.
        QVERIFY(fx->server->injectFault({{QStringLiteral("listener"), QStringLiteral("data")},
                                         {QStringLiteral("path"),
                                          QStringLiteral("/rest/v1/rpc/studio_set_brand_image")},
                                         {QStringLiteral("exact"), true},
                                         {QStringLiteral("kind"), QStringLiteral("status")},
                                         {QStringLiteral("status"), 500},
                                         {QStringLiteral("count"), 1}}) > 0);
        // This time the upload succeeds and the step after it, saving the path, fails. The new
        // object is by then in the bucket, so the comparison with a list of one proves that it was
        // deleted again.
        upload(card,
               file(QStringLiteral("refused.jpg"), encoded(picture(200, 250, Qt::cyan), "jpeg")));
        QVERIFY(ui::currentToast(page) && ui::currentToast(page)->isError());
        QCOMPARE(hub->settings().brandImagePath, first);
        QCOMPARE(storedLogos(), QStringList{*first});

        // Replaced: storage holds only the new object, a small JPEG kept as it was.
        const QByteArray jpeg = encoded(picture(200, 250, Qt::green), "jpeg");
        upload(card, file(QStringLiteral("small.jpg"), jpeg));
        const std::optional<QString> second = hub->settings().brandImagePath;
        QVERIFY(second && second != first && second->endsWith(QStringLiteral(".jpg")));
        QCOMPARE(storedLogos(), QStringList{*second});
        // Compared byte for byte: a picture that had been encoded again would differ even at the
        // same size.
        QCOMPARE(fx->server->request("GET", QUrl(*hub->brandUrl())).body, jpeg);
        shoot(card, QStringLiteral("card-branding-logo.png"));

        // "Eliminar": asks, clears the setting, leaves the object; the watermark stays on.
        const bool watermark = hub->settings().watermarkEnabled;
        card->findChild<ui::SButton*>(QStringLiteral("logoRemove"))->activate();
        QVERIFY(answerDialog(QStringLiteral("¿Eliminar el logo?"), QStringLiteral("Eliminar")));
        QTRY_VERIFY_WITH_TIMEOUT(!hub->settings().brandImagePath, 10000);
        QTRY_VERIFY(!card->removing());
        QCOMPARE(toastText(page), QStringLiteral("Eliminaste el logo del canal."));
        QVERIFY(!serverSettings().brandImagePath);
        // The object stays in the bucket after the removal, so the tests that follow cannot expect
        // an empty listing.
        QCOMPARE(storedLogos(), QStringList{*second});
        QCOMPARE(hub->settings().watermarkEnabled, watermark);
        page->syncNow();
        const auto texts = card->findChildren<ui::SText*>();
        // Searched by its words among the card's texts: the hint has to ask for a logo now that
        // the watermark is on or off without one.
        QVERIFY(std::any_of(texts.begin(), texts.end(), [](ui::SText* t) {
            return t->text() ==
                   QStringLiteral("Muestra tu logo en la transmisión · subí un logo primero");
        }));
        QVERIFY(!card->findChild<ui::SButton*>(QStringLiteral("logoRemove"))->isEnabled());
    }

    void watermarkAndSafeZoneSavedOrRolledBack() {
        open();
        auto* brand = cardOf<BrandingCard>(Card::branding);
        auto* safe = cardOf<SafeAreaCard>(Card::safeArea);
        QVERIFY(pick(brand->findChild<ui::SDropdown*>(QStringLiteral("watermarkPosition")),
                     QStringLiteral("Superior izquierda")));
        // The save runs after pick() has returned, so the server is polled until the new value
        // appears. The same goes for the changes that follow.
        QTRY_COMPARE(serverSettings().watermarkPosition, QStringLiteral("top_left"));
        QVERIFY(pick(brand->findChild<ui::SDropdown*>(QStringLiteral("watermarkSize")),
                     QStringLiteral("Grande")));
        QTRY_COMPARE(serverSettings().watermarkSize, QStringLiteral("large"));
        QVERIFY(pick(safe->findChild<ui::SDropdown*>(QStringLiteral("safeZone")),
                     QStringLiteral("Solo título")));
        QTRY_COMPARE(serverSettings().safeZone, QStringLiteral("title"));
        const bool guides = hub->settings().showGuides;
        safe->findChild<SwitchRow*>(QStringLiteral("showGuides"))->toggle()->activate();
        QTRY_COMPARE(serverSettings().showGuides, !guides);

        // The opacity saves on release, rounded to a step of 5.
        auto* slider = brand->findChild<ui::StudioSlider*>(QStringLiteral("watermarkOpacity"));
        // Stands for a held mouse button. While it is down the card only keeps the rounded value,
        // 43 becoming 45 as the nearest multiple of 5, and the server still has its starting 70.
        // Releasing sends one value and empties draggedOpacity().
        slider->setSliderDown(true);
        slider->setValue(43);
        QCOMPARE(brand->draggedOpacity(), std::optional<int>(45));
        QCOMPARE(serverSettings().watermarkOpacity, 70);
        slider->setSliderDown(false);
        QTRY_COMPARE(serverSettings().watermarkOpacity, 45);
        QVERIFY(!brand->draggedOpacity());

        // A refused save is undone on screen and reported.
        QVERIFY(fx->server->injectFault(
                    {{QStringLiteral("listener"), QStringLiteral("data")},
                     {QStringLiteral("path"), QStringLiteral("/rest/v1/rpc/studio_save_settings")},
                     {QStringLiteral("exact"), true},
                     {QStringLiteral("kind"), QStringLiteral("status")},
                     {QStringLiteral("status"), 500},
                     {QStringLiteral("count"), 2}}) > 0);
        // The fault above fails two saves: this one and the watermark switch further down. A
        // further save in between would use up one of them and let the switch through.
        QVERIFY(pick(safe->findChild<ui::SDropdown*>(QStringLiteral("safeZone")),
                     QStringLiteral("Sin zona")));
        QTRY_VERIFY(!toastText(page).isEmpty());
        QVERIFY(ui::currentToast(page)->isError());
        // The earlier choice, saved as title in the first part of the test, has to come back in
        // the hub. The sync then brings it to the dropdown, whose text is checked separately.
        QTRY_COMPARE(hub->settings().safeZone, QStringLiteral("title"));
        page->syncNow();
        QCOMPARE(safe->findChild<ui::SDropdown*>(QStringLiteral("safeZone"))->shownText(),
                 QStringLiteral("Solo título"));
        const bool on = hub->settings().watermarkEnabled;
        brand->findChild<SwitchRow*>(QStringLiteral("watermarkSwitch"))->toggle()->activate();
        QTRY_COMPARE(hub->settings().watermarkEnabled, on);
        QCOMPARE(serverSettings().safeZone, QStringLiteral("title"));
        QCOMPARE(serverSettings().watermarkEnabled, on);
        page->syncNow();
        QCOMPARE(
            brand->findChild<SwitchRow*>(QStringLiteral("watermarkSwitch"))->toggle()->isChecked(),
            on);
        shoot(safe, QStringLiteral("card-safeArea-title.png"));
    }

    void resetToDefaults() {
        open();
        StudioPrefs& prefs = hub->prefs();
        // Remembered because the reset must leave the chosen camera alone. The values set next
        // differ from the defaults, so that the reset has something to undo in each.
        const std::optional<QString> camera = prefs.cameraId();
        prefs.setBitrateKbps(3000);
        prefs.setNotifySound(false);
        Shortcuts changed = Shortcuts::defaults();
        changed.set(Shortcuts::live, QStringLiteral("Ctrl+J"));
        prefs.setShortcuts(changed);
        // saveSettings() gives back an error if there was one, so an empty result means success.
        // The named fields have to keep the order of their declaration, as C++ requires of
        // designated initializers.
        QVERIFY(!await(
            hub->saveSettings(hub->settings().copyWith({.watermarkEnabled = false,
                                                        .watermarkOpacity = 30,
                                                        .safeZone = QStringLiteral("none")}))));
        // A logo to keep.
        upload(cardOf<BrandingCard>(Card::branding),
               file(QStringLiteral("keep.png"), encoded(picture(64, 64, Qt::magenta), "png")));
        const std::optional<QString> logo = hub->settings().brandImagePath;
        QVERIFY(logo);

        // The coroutine runs until it waits for the dialog and then hands control back, so the
        // test can answer it. The task is kept in a variable while that goes on.
        QCoro::Task<> reset = page->resetToDefaults();
        QVERIFY(answerDialog(QStringLiteral("¿Restablecer los valores por defecto?"),
                             QStringLiteral("Restablecer")));
        // Waiting for busy first matters: the next line alone could pass before the reset had
        // begun.
        QTRY_VERIFY(page->busy());
        QTRY_VERIFY_WITH_TIMEOUT(!page->busy(), 30000);
        QCOMPARE(toastText(page), QStringLiteral("Listo, volviste a los valores por defecto."));
        QCOMPARE(prefs.bitrateKbps(), 4500);
        QVERIFY(prefs.notifySound());
        QCOMPARE(prefs.shortcuts(), Shortcuts::defaults());
        QCOMPARE(prefs.cameraId(), camera);
        // A default-constructed StudioSettings holds the defaults, and the logo is the one thing
        // that the reset keeps. Comparing whole objects also catches a field that no line here
        // names.
        StudioSettings expected;
        expected.brandImagePath = logo;
        QCOMPARE(serverSettings(), expected);
        QCOMPARE(hub->settings(), expected);
        // Waits until the camera is open and no opening is under way, so the second reset does not
        // start in the middle of the first one's work.
        QTRY_VERIFY(hub->studio().cameraTrack() && !hub->studio().opening());

        // The server refuses: this computer is reset all the same, and the toast says what
        // was not.
        prefs.setBitrateKbps(3000);
        QVERIFY(fx->server->injectFault(
                    {{QStringLiteral("listener"), QStringLiteral("data")},
                     {QStringLiteral("path"), QStringLiteral("/rest/v1/rpc/studio_save_settings")},
                     {QStringLiteral("exact"), true},
                     {QStringLiteral("kind"), QStringLiteral("status")},
                     {QStringLiteral("status"), 500},
                     {QStringLiteral("count"), 1}}) > 0);
        QCoro::Task<> failing = page->resetToDefaults();
        QVERIFY(answerDialog(QStringLiteral("¿Restablecer los valores por defecto?"),
                             QStringLiteral("Restablecer")));
        // Only the fixed part of the message is compared; the reason for the failure comes after
        // the colon. The bitrate check below shows that the local half went from 3000 back to 4500
        // regardless.
        QTRY_VERIFY_WITH_TIMEOUT(toastText(page).startsWith(QStringLiteral(
                                     "Esta computadora volvió a los valores por defecto, pero la "
                                     "marca de agua no: ")),
                                 30000);
        QVERIFY(ui::currentToast(page)->isError());
        QTRY_VERIFY(!page->busy());
        QCOMPARE(prefs.bitrateKbps(), 4500);
        QTRY_VERIFY(hub->studio().cameraTrack() && !hub->studio().opening());
    }

    // Recorded in the editor (the shortcuts held meanwhile), saved, then pressed in the
    // studio's shell: the new combination runs its action at once, the old one nothing.
    void shortcutChangedInTheEditorRunsInTheShell() {
        // The shell hosts the page here, so this test makes its own window and does not use
        // open(). The theme and the kit have to be attached to it by hand, and the toast lasts 30
        // seconds so that it is still there when its text is compared.
        auto shellWindow = std::make_unique<QWidget>();
        ui::ThemeScope::attach(shellWindow.get(), ui::ZoTheme::light());
        ui::KitScope::attach(shellWindow.get(), {.toastDuration = std::chrono::seconds(30)});
        auto* layout = new QVBoxLayout(shellWindow.get());
        layout->setContentsMargins(0, 0, 0, 0);
        StudioPages pages;
        pages[StudioSection::settings] = [](QWidget* parent) { return new SettingsPage(parent); };
        auto* shell = new StudioShell(*hub, pages, shellWindow.get());
        layout->addWidget(shell);
        shellWindow->resize(1600, 1000);
        shellWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(shellWindow.get()));
        hub->go(StudioSection::settings);
        // The assignment inside the check is intended: it is repeated until the shell has a
        // settings page, and leaves page pointing to it. The shell owns that page.
        QTRY_VERIFY((page = qobject_cast<SettingsPage*>(shell->page())));
        const bool cardShown = hub->studio().overlayVisible(Overlay::productCard);

        QCoro::Task<> editing = page->editShortcuts();
        ui::StudioDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = studioDialog(QStringLiteral("Personalizar atajos"))));
        // While the editor is open the hub holds the shortcuts back, so keys pressed to record a
        // combination do not also run an action. The Ctrl+K pressed below relies on this.
        QVERIFY(hub->shortcutsHeld());
        auto* editor = dialog->findChild<ShortcutEditor*>();
        QVERIFY(editor);
        // Starts recording for the product card. The two combinations tried next are refused, one
        // for lacking Ctrl and one for being taken, and the recording goes on after each, so no
        // new toggle is needed between them.
        editor->toggle(Shortcuts::products);
        QTest::keyClick(editor, Qt::Key_L, Qt::ShiftModifier);
        QCOMPARE(editor->recorder().error().value_or(QString()),
                 QStringLiteral("El atajo tiene que llevar Ctrl (o Cmd en Mac). Probá de nuevo."));
        QTest::keyClick(editor, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(editor->recorder().error().value_or(QString()),
                 QStringLiteral("Ctrl + Shift + L ya es «Iniciar/Detener transmisión». Elegí "
                                "otra combinación."));
        shoot(dialog->panel(), QStringLiteral("shortcut-editor-recording.png"));
        // Escape while recording stops the recording, not the dialog.
        QTest::keyClick(editor, Qt::Key_Escape);
        QVERIFY(!editor->recorder().recording());
        QVERIFY(!editor->recorder().error());
        QVERIFY(studioDialog(QStringLiteral("Personalizar atajos")));
        // Escape ended the recording, so it has to be started again before Ctrl+K can be taken.
        editor->toggle(Shortcuts::products);
        QTest::keyClick(editor, Qt::Key_K, Qt::ControlModifier);
        // Time for an action that ran by mistake to show its effect, before the overlay is found
        // unchanged.
        QTest::qWait(50);
        QCOMPARE(hub->studio().overlayVisible(Overlay::productCard), cardShown); // held
        QVERIFY(!editor->recorder().recording());
        QVERIFY(buttonIn(dialog, QStringLiteral("Guardar"))->isEnabled());
        buttonIn(dialog, QStringLiteral("Guardar"))->activate();
        QTRY_VERIFY(!studioDialog(QStringLiteral("Personalizar atajos")));
        // The hold ends after the dialog closes; until then, keys sent to the shell would do
        // nothing.
        QTRY_VERIFY(!hub->shortcutsHeld());
        QCOMPARE(hub->prefs().shortcuts().combination(Shortcuts::products),
                 QStringLiteral("Ctrl+K"));
        QCOMPARE(toastText(page), QStringLiteral("Listo, guardamos tus atajos."));

        // The old combination does nothing now; the new one flips the product card.
        QTest::keyClick(shell, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::qWait(100);
        QCOMPARE(hub->studio().overlayVisible(Overlay::productCard), cardShown);
        QTest::keyClick(shell, Qt::Key_K, Qt::ControlModifier);
        QTRY_COMPARE(hub->studio().overlayVisible(Overlay::productCard), !cardShown);
        page->syncNow();
        shoot(page->card(Card::shortcuts), QStringLiteral("card-shortcuts-changed.png"));
        // Restored for the tests that follow. It also shows that a change made directly in the
        // preferences reaches the running shell: the old combination flips the card back at once.
        hub->prefs().setShortcuts(Shortcuts::defaults());
        QTest::keyClick(shell, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(hub->studio().overlayVisible(Overlay::productCard), cardShown);
        // The shell's window is a local and takes the page with it when the function ends, so the
        // member must not keep pointing there.
        page = nullptr;
    }

    void healthWarningsThenAllGood() {
        // Set before the page opens, so that its first measurement already sees them. Both loads
        // count as warnings, hence the two in the pill, and the verdict speaks of the processor
        // even though the memory is fuller.
        host->cpu = 0.86;
        host->ram = 0.95;
        open();
        auto* health = cardOf<HealthCard>(Card::health);
        QTRY_COMPARE(hub->system().cpu(), std::optional<double>(0.86));
        QTRY_COMPARE(health->report().pill, QStringLiteral("2 avisos"));
        QVERIFY(
            health->report().verdictText.startsWith(QStringLiteral("Tu procesador está al 86%")));
        shoot(health, QStringLiteral("card-health-warnings.png"));

        host->cpu = 0.2;
        host->ram = 0.4;
        // The new loads reach the card only with the next reading, which has to be fired by hand.
        tickers.at(StudioJob::systemLoad)->fire();
        // "Medir de nuevo" runs the speed test; the card follows it.
        const std::optional<QDateTime> before = hub->network().testedAt();
        auto* retest = health->findChild<ui::TextButton*>(QStringLiteral("healthRetest"));
        QVERIFY(retest && retest->isEnabled());
        // The end of the speed test is recognised by a test time different from the one before, so
        // the two must not fall in the same millisecond.
        QTest::qWait(5); // a new test time, even on a fast machine
        retest->activate();
        // Needs all three: no test running, a time present and that time a new one. If there was
        // no earlier test, before is empty and any time counts as different.
        QTRY_VERIFY_WITH_TIMEOUT(!hub->network().testing() && hub->network().testedAt() &&
                                     hub->network().testedAt() != before,
                                 30000);
        QTRY_VERIFY(health->findChild<ui::SText*>(QStringLiteral("healthFooter"))
                        ->text()
                        .startsWith(QStringLiteral("Medida ")));
        QTRY_COMPARE(health->report().pill, QStringLiteral("Todo en orden"));
        QCOMPARE(health->report().verdictTitle,
                 QStringLiteral("Tu equipo está listo para transmitir"));
        // Each row's bar, remade for its new colour, took the old one's place in the row.
        for (int i = 0; i < 4; ++i) {
            auto* name = health->findChild<ui::SText*>(QStringLiteral("healthName%1").arg(i));
            QVERIFY(name);
            QLayout* row = name->parentWidget()->layout();
            // Exactly three items, with the bar in the middle: a new bar added without removing
            // the old one would make four, and one appended at the end would not be at index 1.
            QCOMPARE(row->count(), 3);
            QCOMPARE(row->itemAt(1)->widget()->objectName(), QStringLiteral("healthBar%1").arg(i));
        }
        shoot(health, QStringLiteral("card-health-all-good.png"));
    }

    // The test notice is shown even with desktop notices off, and then says so; turning
    // them off dims the other switches without changing them; no notifier, an error.
    void notificationSwitchesAndTest() {
        open();
        SettingsCard* card = page->card(Card::notifications);
        StudioPrefs& prefs = hub->prefs();
        const bool offers = prefs.notifyOffers();
        // The switches are found by number: 0 is the desktop notices, 1 the sound and 4 the
        // offers.
        auto* desktop = card->findChild<ui::SSwitch*>(QStringLiteral("notify0"));
        desktop->activate();
        QVERIFY(!prefs.notifyDesktop());
        page->syncNow();
        QCOMPARE(prefs.notifyOffers(), offers);
        auto* offersSwitch = card->findChild<ui::SSwitch*>(QStringLiteral("notify4"));
        QVERIFY(offersSwitch->toolTip().endsWith(
            QStringLiteral(" (Prendé «Avisos del sistema» para recibirlos.)")));
        // The dimming is a graphics effect on the row around the switch. It has to be gone again
        // once the desktop notices are back on.
        QVERIFY(offersSwitch->parentWidget()->graphicsEffect());
        const int shown = notifier.shown.size();
        auto* test = card->findChild<ui::SButton*>(QStringLiteral("notifyTest"));
        test->activate();
        QTRY_COMPARE(notifier.shown.size(), shown + 1);
        QTRY_COMPARE(toastText(page), QStringLiteral("Te mandamos un aviso de prueba. Ojo: tenés "
                                                     "los avisos del sistema apagados."));
        shoot(card, QStringLiteral("card-notifications-off.png"));
        desktop->activate();
        QVERIFY(prefs.notifyDesktop());
        page->syncNow();
        QVERIFY(!offersSwitch->parentWidget()->graphicsEffect());
        // The sound rule: with "Sonido" off the notice comes silent.
        card->findChild<ui::SSwitch*>(QStringLiteral("notify1"))->activate();
        QVERIFY(!prefs.notifySound());
        // The notice before this was sent while the sound was still on, so it must not be silent.
        // Only the next one, sent after the switch, may be.
        QVERIFY(!notifier.shown.last().silent);
        test->activate();
        QTRY_COMPARE(notifier.shown.size(), shown + 2);
        QVERIFY(notifier.shown.last().silent);
        card->findChild<ui::SSwitch*>(QStringLiteral("notify1"))->activate();
        QVERIFY(prefs.notifySound());
        notifier.accepts = false;
        test->activate();
        QTRY_COMPARE(toastText(page),
                     QStringLiteral("No se pudo mostrar el aviso. Revisá que Windows o macOS "
                                    "dejen a Zolvo Studio mostrar notificaciones."));
        QVERIFY(ui::currentToast(page)->isError());
        // The notifier is shared by the whole class, so it has to accept notices again.
        notifier.accepts = true;
    }

    void microphoneDialog() {
        open();
        auto* mic = cardOf<MicCard>(Card::mic);
        mic->findChild<ui::SButton*>(QStringLiteral("micDialog"))->activate();
        ui::StudioDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = studioDialog(QStringLiteral("Micrófono"))));
        auto* device = dialog->findChild<QLabel*>(QStringLiteral("micDevice"));
        QVERIFY(device);
        // The dialog must name the microphone the studio is using, so the expected text comes from
        // the hub.
        QCOMPARE(device->text(), hub->studio().microphone()->label);
        QTest::qWait(400);
        shoot(dialog->panel(), QStringLiteral("microphone-dialog.png"));
        buttonIn(dialog, QStringLiteral("Cerrar"))->activate();
        QTRY_VERIFY(!studioDialog(QStringLiteral("Micrófono")));
    }

    // Off air a quality change is saved and reported without an on-air notice.
    void qualityChangesOffAir() {
        open();
        auto* general = cardOf<GeneralCard>(Card::general);
        auto* stream = cardOf<StreamCard>(Card::stream);
        QVERIFY(pick(general->findChild<ui::SDropdown*>(QStringLiteral("fps")),
                     QStringLiteral("60 FPS")));
        QTRY_COMPARE(hub->prefs().fps(), 60);
        page->syncNow();
        const int r = recommendedBitrate(hub->prefs().resolution(), 60);
        // The note's wording is worked out with the page's own function from the new frame rate
        // and the still unchanged bitrate, which shows that the card followed a change made in
        // another card.
        QCOMPARE(stream->findChild<ui::SText*>(QStringLiteral("bitrateNote"))->text(),
                 bitrateNote(hub->prefs().resolution(), 60, hub->prefs().bitrateKbps()));
        QVERIFY(
            pick(stream->findChild<ui::SDropdown*>(QStringLiteral("bitrate")), bitrateLabel(r, r)));
        QTRY_COMPARE(hub->prefs().bitrateKbps(), r);
        QVERIFY(pick(stream->findChild<ui::SDropdown*>(QStringLiteral("codec")),
                     QStringLiteral("VP9")));
        QTRY_COMPARE(hub->prefs().codec(), QStringLiteral("vp9"));
        // Makes the host refuse the camera setting, so the switch leads to the message below and
        // not to a change.
        host->cameraAccepts = false;
        general->findChild<SwitchRow*>(QStringLiteral("autoFocus"))->toggle()->activate();
        QTRY_COMPARE(
            toastText(page),
            QStringLiteral("Esta cámara no deja cambiar el enfoque automático desde Studio."));
        host->cameraAccepts = true;
        // Undoes the frame rate, bitrate and codec chosen above, which would otherwise stay in the
        // shared preferences.
        hub->prefs().resetDefaults();
    }

    // A camera that goes away while the card is open: the controller's device rules apply
    // and the card shows what is left; it comes back when the camera does.
    void cameraGoesAwayWhileShown() {
        open();
        auto* general = cardOf<GeneralCard>(Card::general);
        fx->devices.hideCameras = true;
        // Hiding the cameras only changes what the double lists; the announcement is what tells
        // the studio to look again. The same pair brings them back.
        fx->devices.announceChange();
        QTRY_VERIFY_WITH_TIMEOUT(hub->studio().cameras().isEmpty(), 10000);
        QTRY_COMPARE(general->findChild<ui::SDropdown*>(QStringLiteral("camera"))->shownText(),
                     QStringLiteral("No encontramos cámaras"));
        shoot(general, QStringLiteral("card-general-no-camera.png"));
        fx->devices.hideCameras = false;
        fx->devices.announceChange();
        QTRY_VERIFY_WITH_TIMEOUT(!hub->studio().cameras().isEmpty(), 10000);
        // The camera being listed again does not have to mean that it is open, so it is opened
        // here if needed. Later tests and the label check below need a working camera.
        if (!hub->studio().cameraTrack())
            await(hub->studio().openDevices(), std::chrono::seconds(30));
        QTRY_VERIFY_WITH_TIMEOUT(hub->studio().cameraTrack() != nullptr, 10000);
        QTRY_COMPARE(general->findChild<ui::SDropdown*>(QStringLiteral("camera"))->shownText(),
                     deviceLabels(hub->studio().cameras(), true).first());
    }
};

// Supplies main() with the application object that widgets need. The include after it is required
// because the Q_OBJECT class is defined in a .cpp file, so its generated code has to be compiled
// in here.
QTEST_MAIN(TstSettingsPage)
#include "tst_settings_page.moc"
