// The live page's plain rules: preview geometry, safe areas, stage plans, overlay bubbles,
// scene order, column widths and the texts of levels and looks.
#include "pages/live/live_texts.h"
#include "pages/live/scene_order.h"
#include "pages/live/stage_geometry.h"
#include "pages/live/stage_plan.h"
#include "pages/live/viewer_overlay_model.h"

#include <QtTest>

using namespace zo;

// The table below stores whole plans in a column, and QTest needs a metatype for that. The macro
// has to stand at global scope, outside any namespace, and before the first use.
Q_DECLARE_METATYPE(zo::stage::Plan)

class TestStageLogic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The box is the largest 9:16 or 16:9 shape that fits, and either side can be the limit: a
    // height of 800 gives 800 · 9 / 16 = 450 wide, while a width of 270 gives 270 · 16 / 9 = 480
    // high.
    void previewBox_data() {
        QTest::addColumn<QSizeF>("space");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<QSizeF>("box");
        QTest::newRow("vertical in 1000x800") << QSizeF(1000, 800) << true << QSizeF(450, 800);
        QTest::newRow("horizontal in 1000x800")
            << QSizeF(1000, 800) << false << QSizeF(1000, 562.5);
        QTest::newRow("vertical in a narrow space") << QSizeF(270, 900) << true << QSizeF(270, 480);
        QTest::newRow("horizontal in a tall space")
            << QSizeF(320, 900) << false << QSizeF(320, 180);
        // With no width there is no box at all, although the height alone would allow one.
        QTest::newRow("no space") << QSizeF(0, 800) << true << QSizeF(0, 0);
    }
    void previewBox() {
        QFETCH(QSizeF, space);
        QFETCH(bool, vertical);
        QFETCH(QSizeF, box);
        QCOMPARE(stage::previewBoxSize(space, vertical), box);
    }

    // Values are fractions of the box. A title raises the top inset and products raise the bottom
    // one, by amounts that depend on the orientation; an edge with nothing on it keeps 0.05. With
    // both, the two larger insets apply together.
    void safeAreas_data() {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("bottom");
        QTest::newRow("products vertical") << QStringLiteral("products") << true << 0.05 << 0.30;
        QTest::newRow("products horizontal") << QStringLiteral("products") << false << 0.05 << 0.26;
        QTest::newRow("title vertical") << QStringLiteral("title") << true << 0.13 << 0.05;
        QTest::newRow("title horizontal") << QStringLiteral("title") << false << 0.16 << 0.05;
        QTest::newRow("both vertical") << QStringLiteral("title_products") << true << 0.13 << 0.30;
        QTest::newRow("both horizontal")
            << QStringLiteral("title_products") << false << 0.16 << 0.26;
        QTest::newRow("none") << QStringLiteral("none") << true << 0.05 << 0.05;
        // A zone name that isn't known is treated like "none" and not as an error.
        QTest::newRow("unknown") << QStringLiteral("everything") << false << 0.05 << 0.05;
    }
    void safeAreas() {
        QFETCH(QString, zone);
        QFETCH(bool, vertical);
        QFETCH(double, top);
        QFETCH(double, bottom);
        const stage::SafeInsets in = stage::safeAreaInsets(zone, vertical);
        // The sides are the same for every zone and orientation; only top and bottom vary.
        QCOMPARE(in.left, 0.06);
        QCOMPARE(in.right, 0.06);
        QCOMPARE(in.top, top);
        QCOMPARE(in.bottom, bottom);
    }

    void safeAreaRectInsetsTheBox() {
        // The box starts at x = 100, so the guide must be placed in the same coordinates as the
        // box and not from zero. The insets are 0.06 · 450 = 27 at the sides, 0.05 · 800 = 40
        // above and 0.30 · 800 = 240 below.
        const QRectF guide =
            stage::safeAreaRect(QRectF(100, 0, 450, 800), QStringLiteral("products"), true);
        QCOMPARE(guide.left(), 100 + 27.0);
        QCOMPARE(guide.right(), 550 - 27.0);
        QCOMPARE(guide.top(), 40.0);
        QCOMPARE(guide.bottom(), 800 - 240.0);
    }

    void coverAndFit() {
        // A landscape picture in a portrait box: cover fills the height and cuts the sides.
        const QRectF cover = stage::coverRect(QSizeF(1920, 1080), QRectF(0, 0, 450, 800));
        QCOMPARE(cover.height(), 800.0);
        QCOMPARE(cover.center(), QPointF(225, 400));
        // The rectangle is about 1422 wide and reaches past the box on both sides. Cover gives the
        // whole scaled picture; cutting it to the box is left to whoever draws it.
        QVERIFY(cover.width() > 450);
        const QRectF fit = stage::fitRect(QSizeF(1920, 1080), QRectF(0, 0, 450, 800));
        QCOMPARE(fit.width(), 450.0);
        // The width is the limit here: 450 · 1080 / 1920 = 253.125. The size isn't rounded to
        // whole pixels.
        QCOMPARE(fit.height(), 253.125);
        QCOMPARE(fit.center(), QPointF(225, 400));
    }

    void coverSizeAsksNoMoreThanNeeded_data() {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("asked");
        QTest::newRow("same shape") << QSize(1080, 1920) << QSize(450, 800) << QSize(450, 800);
        // The exact width is 1920 · 800 / 1080 = 1422.2. It is rounded up, since one pixel less
        // would no longer cover the box at that height.
        QTest::newRow("wider source") << QSize(1920, 1080) << QSize(450, 800) << QSize(1423, 800);
        // A default QSize isn't valid and has no shape to work with, so the box itself is asked
        // for until the source is known.
        QTest::newRow("no source yet") << QSize() << QSize(450, 800) << QSize(450, 800);
    }
    void coverSizeAsksNoMoreThanNeeded() {
        QFETCH(QSize, source);
        QFETCH(QSize, box);
        QFETCH(QSize, asked);
        QCOMPARE(stage::coverSize(source, box), asked);
    }

    void circleAndCard() {
        const QRectF box(0, 0, 450, 800);
        // The circle is 92 across and keeps 10 from the right and bottom edges: 450 - 92 - 10 =
        // 348 and 800 - 92 - 10 = 698.
        QCOMPARE(stage::cameraCircleRect(box), QRectF(348, 698, 92, 92));
        const QRectF card = stage::smallProductCardRect(box);
        // The card keeps 12 from the left, right and bottom. Its height is checked only as a
        // minimum, so it can grow without breaking this test.
        QCOMPARE(card.left(), 12.0);
        QCOMPARE(card.right(), 438.0);
        QCOMPARE(card.bottom(), 788.0);
        QVERIFY(card.height() >= 46);
    }

    // The widths change in steps, not smoothly. The two columns don't step together: between 1350
    // and 1200 the live column shrinks again while the scenes panel stays at 300.
    void columns_data() {
        QTest::addColumn<double>("page");
        QTest::addColumn<int>("scenes");
        QTest::addColumn<int>("live");
        QTest::newRow("1600") << 1600.0 << 360 << 490;
        QTest::newRow("1500") << 1500.0 << 360 << 490;
        QTest::newRow("1400") << 1400.0 << 300 << 420;
        QTest::newRow("1350") << 1350.0 << 300 << 420;
        QTest::newRow("1200") << 1200.0 << 300 << 380;
    }
    void columns() {
        QFETCH(double, page);
        QFETCH(int, scenes);
        QFETCH(int, live);
        QCOMPARE(stage::scenesPanelWidth(page), scenes);
        QCOMPARE(stage::liveColumnWidth(page), live);
    }

    // At the rate of the middle row, 20 would give about 3 bars and 600 about 96. The expected 8
    // and 40 show that the count is held up in narrow spaces and held down in wide ones.
    void levelBars_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("count");
        QTest::newRow("narrow") << 20.0 << 8;
        QTest::newRow("middle") << 100.0 << 16;
        QTest::newRow("wide") << 600.0 << 40;
    }
    void levelBars() {
        QFETCH(double, width);
        QFETCH(int, count);
        QCOMPARE(stage::levelBarCount(width), count);
    }

    void plans_data() {
        using stage::CameraState;
        using stage::Picture;
        QTest::addColumn<QString>("scene");
        QTest::addColumn<bool>("screenShared");
        QTest::addColumn<int>("camera");
        QTest::addColumn<bool>("hasProduct");
        QTest::addColumn<bool>("force");
        QTest::addColumn<stage::Plan>("expected");
        // The camera state goes through the table as an int and is cast back in plans(), so only
        // the plan needs a metatype.
        const int on = int(CameraState::on);
        const int off = int(CameraState::off);
        QTest::newRow("camera") << Scene::camera << false << on << false << false
                                << stage::Plan{Picture::camera, false, false};
        // The circle needs both a shared screen and a camera that is on. The next two rows take
        // away one of them each: without the camera the circle goes, and without the screen the
        // camera fills the stage, where a circle would repeat it.
        QTest::newRow("screen with camera on") << Scene::screen << true << on << false << false
                                               << stage::Plan{Picture::screen, true, false};
        QTest::newRow("screen with camera off: no circle")
            << Scene::screen << true << off << false << false
            << stage::Plan{Picture::screen, false, false};
        QTest::newRow("screen without a shared screen: camera")
            << Scene::screen << false << on << false << false
            << stage::Plan{Picture::camera, false, false};
        QTest::newRow("camera with product") << Scene::cameraProduct << false << on << true << false
                                             << stage::Plan{Picture::camera, false, true};
        // The card is left out when there is nothing to put in it; the scene then looks like the
        // plain camera.
        QTest::newRow("camera with no product")
            << Scene::cameraProduct << false << on << false << false
            << stage::Plan{Picture::camera, false, false};
        // Unlike the small card, the full product picture is planned even when there is no
        // product, so whoever draws it has to cope with that.
        QTest::newRow("product") << Scene::product << false << on << false << false
                                 << stage::Plan{Picture::product, false, false};
        QTest::newRow("pause") << Scene::pause << false << on << false << false
                               << stage::Plan{Picture::pause, false, false};
        // Forcing wins over the scene, even over a pause.
        QTest::newRow("pause, forced to the camera") << Scene::pause << false << on << false << true
                                                     << stage::Plan{Picture::camera, false, false};
        // A scene key that isn't known falls back to the camera, so the stage has a picture to
        // show.
        QTest::newRow("unknown scene") << QStringLiteral("studio") << false << on << false << false
                                       << stage::Plan{Picture::camera, false, false};
    }
    void plans() {
        QFETCH(QString, scene);
        QFETCH(bool, screenShared);
        QFETCH(int, camera);
        QFETCH(bool, hasProduct);
        QFETCH(bool, force);
        QFETCH(stage::Plan, expected);
        const stage::Plan got =
            stage::plan({scene, screenShared, stage::CameraState(camera), hasProduct, force});
        // The fields are compared one by one, so a failure names the one that differs. The picture
        // is cast to int, which QCOMPARE can print.
        QCOMPARE(int(got.picture), int(expected.picture));
        QCOMPARE(got.cameraCircle, expected.cameraCircle);
        QCOMPARE(got.smallProductCard, expected.smallProductCard);
    }

    // The states have an order. While opening there is no track yet, and the line must say so and
    // not "Sin cámara"; a missing track comes before the switch. A working camera has no line at
    // all.
    void cameraLines_data() {
        QTest::addColumn<bool>("opening");
        QTest::addColumn<bool>("track");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("line");
        QTest::newRow("opening") << true << false << true << QStringLiteral("Abriendo la cámara…");
        QTest::newRow("no track") << false << false << true << QStringLiteral("Sin cámara");
        QTest::newRow("off") << false << true << false << QStringLiteral("Cámara apagada");
        QTest::newRow("on") << false << true << true << QString();
    }
    void cameraLines() {
        QFETCH(bool, opening);
        QFETCH(bool, track);
        QFETCH(bool, on);
        QFETCH(QString, line);
        // Goes through both steps at once: the three flags become a state, and the state becomes
        // the text.
        QCOMPARE(stage::cameraLine(stage::cameraState(opening, track, on)), line);
    }

    // Off air the overlay shows two fixed examples. The chat holds a real message to prove that it
    // is ignored and not mixed in with them.
    void sampleBubblesOffAir() {
        const QList<LiveMessage> chat{
            {QStringLiteral("1"), QStringLiteral("Ana"), false, QStringLiteral("Hola")}};
        const auto shown = overlay::bubbles(false, chat, QStringLiteral("Tienda Sol"));
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0),
                 (overlay::Bubble{QStringLiteral("Ejemplo"), QStringLiteral("¿Tenés talle 40?")}));
        QCOMPARE(shown.at(1), (overlay::Bubble{QStringLiteral("Ejemplo"),
                                               QStringLiteral("¡Qué lindo! ¿Hacen envíos?")}));
    }

    void onAirBubbles() {
        auto msg = [](const char* id, const char* who, bool seller, const char* body) {
            return LiveMessage{QString::fromUtf8(id), QString::fromUtf8(who), seller,
                               QString::fromUtf8(body)};
        };
        // The chat comes newest first. The overlay takes the first three and turns them round, so
        // the newest ends up at the bottom and Eva's message, the oldest, is dropped.
        const QList<LiveMessage> chat{
            msg("4", "Ana", false, "¿Hay en azul?"), msg("3", "vendedor", true, "¡Sí, hay!"),
            msg("2", "Luis", false, "Hola"), msg("1", "Eva", false, "Buenas")};
        const auto shown = overlay::bubbles(true, chat, QStringLiteral("Tienda Sol"));
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown.at(0).name, QStringLiteral("Luis"));
        // A message from the seller appears under the shop's name, not under the name stored in
        // the message.
        QCOMPARE(shown.at(1),
                 (overlay::Bubble{QStringLiteral("Tienda Sol"), QStringLiteral("¡Sí, hay!")}));
        QCOMPARE(shown.at(2).name, QStringLiteral("Ana"));
        // On air with an empty chat nothing is shown: the examples are for off air only.
        QVERIFY(overlay::bubbles(true, {}, QStringLiteral("Tienda Sol")).isEmpty());
    }

    // The name is trimmed first, so leading spaces don't become the letter. Upper case must work
    // beyond plain ASCII, and a name of nothing but spaces gets a Z.
    void avatarLetters_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("letter");
        QTest::newRow("name") << QStringLiteral("  tienda sol") << QStringLiteral("T");
        QTest::newRow("accent") << QStringLiteral("ñandú") << QStringLiteral("Ñ");
        QTest::newRow("empty") << QStringLiteral("   ") << QStringLiteral("Z");
    }
    void avatarLetters() {
        QFETCH(QString, name);
        QFETCH(QString, letter);
        QCOMPARE(overlay::avatarLetter(name), letter);
    }

    // Filtering keeps the order of the full list. The current scene is the exception to hiding,
    // and it appears in its usual place, not at the end.
    void visibleScenes() {
        const QStringList order{Scene::camera, Scene::product, Scene::cameraProduct, Scene::screen,
                                Scene::pause};
        const QStringList hidden{Scene::product, Scene::screen};
        QCOMPARE(scenes::visible(order, hidden, Scene::camera),
                 (QStringList{Scene::camera, Scene::cameraProduct, Scene::pause}));
        // A hidden scene that became current stays listed.
        QCOMPARE(scenes::visible(order, hidden, Scene::screen),
                 (QStringList{Scene::camera, Scene::cameraProduct, Scene::screen, Scene::pause}));
    }

    // A move swaps the scene with its nearest visible neighbour, and hidden ones keep their slot.
    // With the order c, p, cp, s, z and p hidden, moving cp up swaps it with c and gives cp, p, c,
    // s, z.
    void movingSkipsHiddenScenes_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("step");
        QTest::addColumn<QStringList>("expected");
        const QString c = Scene::camera, p = Scene::product, cp = Scene::cameraProduct,
                      s = Scene::screen, z = Scene::pause;
        QTest::newRow("up over a hidden one") << cp << -1 << QStringList{cp, p, c, s, z};
        QTest::newRow("down over a hidden one") << c << 1 << QStringList{cp, p, c, s, z};
        QTest::newRow("down") << cp << 1 << QStringList{c, p, s, cp, z};
        // With no visible neighbour on that side the order comes back unchanged, with no wrapping
        // round to the other end.
        QTest::newRow("first cannot go up") << c << -1 << QStringList{c, p, cp, s, z};
        QTest::newRow("last cannot go down") << z << 1 << QStringList{c, p, cp, s, z};
    }
    void movingSkipsHiddenScenes() {
        QFETCH(QString, key);
        QFETCH(int, step);
        QFETCH(QStringList, expected);
        const QStringList order{Scene::camera, Scene::product, Scene::cameraProduct, Scene::screen,
                                Scene::pause};
        // The current scene is the camera, so the hidden product isn't listed as an exception and
        // the moves really have something to skip.
        const QStringList visible = scenes::visible(order, {Scene::product}, Scene::camera);
        QCOMPARE(scenes::moved(order, visible, key, step), expected);
    }

    // What can be added is what is known minus what is already there. Once every known source is
    // present, the list is empty.
    void addableSources() {
        QCOMPARE(scenes::addable({Sources::camera, Sources::logo, Sources::offer, Sources::comments,
                                  Sources::productCard}),
                 (QStringList{Sources::screen, Sources::music}));
        QVERIFY(scenes::addable(Sources::known()).isEmpty());
    }

    // The functions are called while the table is built, so the row names and the expected strings
    // are all the test itself has to compare.
    void texts_data() {
        QTest::addColumn<QString>("got");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0 dB") << dbLabel(0) << QStringLiteral("0 dB");
        QTest::newRow("+5 dB") << dbLabel(5.4) << QStringLiteral("+5 dB");
        QTest::newRow("-18 dB") << dbLabel(-17.6) << QStringLiteral("-18 dB");
        // Rounds to zero and must lose its sign: "0 dB", not "-0 dB". The plus is likewise decided
        // after rounding, which is why 0.5 becomes "+1 dB" in the next row.
        QTest::newRow("-0.4 dB") << dbLabel(-0.4) << QStringLiteral("0 dB");
        QTest::newRow("+1 dB") << dbLabel(0.5) << QStringLiteral("+1 dB");
        QTest::newRow("zoom") << zoomText(1.26) << QStringLiteral("1.3×");
        QTest::newRow("zoom 1") << zoomText(1.0) << QStringLiteral("1.0×");
        // At zoom 1 the whole picture is visible and there is nowhere to move it, so the stored
        // 0.4 is hidden behind a dash. Zoomed in, the position is a rounded percentage: -0.456
        // gives -46.
        QTest::newRow("position at zoom 1") << positionText(0.4, 1.0) << QStringLiteral("—");
        QTest::newRow("position") << positionText(-0.456, 2.0) << QStringLiteral("-46");
        QTest::newRow("brightness 0") << adjustText(0) << QStringLiteral("0");
        QTest::newRow("brightness 12") << adjustText(12) << QStringLiteral("+12");
        QTest::newRow("brightness -12") << adjustText(-12) << QStringLiteral("-12");
        // One is singular in both words, "producto listo". The products item of the checklist
        // expects the same wording.
        QTest::newRow("one product") << productsReady(1) << QStringLiteral("1 producto listo");
        QTest::newRow("products") << productsReady(3) << QStringLiteral("3 productos listos");
        QTest::newRow("scene title")
            << Scenes::title(Scene::cameraProduct) << QStringLiteral("Cámara + producto");
        // An unknown scene shows its own key as the title, so the row isn't blank, while the
        // subtitle is simply left empty.
        QTest::newRow("unknown scene") << Scenes::title(QStringLiteral("x")) << QStringLiteral("x");
        QTest::newRow("unknown subtitle") << Scenes::subtitle(QStringLiteral("x")) << QString();
        QTest::newRow("source") << Sources::addLabel(Sources::music)
                                << QStringLiteral("Música de fondo (sonido de la computadora)");
    }
    void texts() {
        QFETCH(QString, got);
        QFETCH(QString, expected);
        QCOMPARE(got, expected);
    }
};

// These rules work on plain values, so the tests run without a display.
QTEST_GUILESS_MAIN(TestStageLogic)
#include "tst_stage_logic.moc"
