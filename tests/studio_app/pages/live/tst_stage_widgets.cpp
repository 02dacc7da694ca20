// The stage as drawn: the box in the stream's shape, what each scene paints, the control
// bar's orientation button, the cut notice, full screen, the look dialogs and the mixer's
// channel cards. Pictures of the stage go to <build>/live-page/ for people to look at.
#include "pages/live/channel_card.h"
#include "pages/live/frame_feed.h"
#include "pages/live/look_dialog.h"
#include "pages/live/stage_controls.h"
#include "pages/live/stage_geometry.h"
#include "pages/live/stage_preview.h"
#include "pages/live/stage_view.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icon_buttons.h"

#include "ui/kit/kit.h"

#include <QCoroTimer>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QtTest>

using namespace zo;
using namespace zo::ui;

namespace {

// Creates the picture folder on demand, with missing parents, and succeeds if it already exists.
// Without ZOLVO_BINARY_DIR in the environment, the pictures land under the current directory. The
// result of mkpath is not checked here, so a folder that can't be made shows up as a failing
// save() in the test that writes to it.
QString shotDir() {
    const QString dir = qEnvironmentVariable("ZOLVO_BINARY_DIR", QDir::currentPath()) +
                        QStringLiteral("/live-page");
    QDir().mkpath(dir);
    return dir;
}

QImage solid(QSize size, QColor color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// A camera-like picture: a gradient with a bright disc, so looks and mirroring show.
QImage scenery(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(0xE8, 0xB4, 0x8C));
    g.setColorAt(1, QColor(0x3C, 0x5A, 0x8C));
    p.fillRect(image.rect(), g);
    p.setBrush(QColor(0xF5, 0xE6, 0xC8));
    p.setPen(Qt::NoPen);
    // The radius is 18% of the width on both axes, so the disc stays round in any shape. At
    // 450x800 its centre is (135, 280) and its radius 81, left of the middle, so a horizontal flip
    // visibly moves it.
    p.drawEllipse(QPointF(size.width() * 0.3, size.height() * 0.35), size.width() * 0.18,
                  size.width() * 0.18);
    return image;
}

// Compares channel by channel and ignores alpha. With the default tolerance, pure red accepts a
// red of 243 to 255 and a green and blue of 0 to 12, which leaves room for scaling and edge
// blending.
bool near(QRgb a, QColor b, int tolerance = 12) {
    return std::abs(qRed(a) - b.red()) <= tolerance &&
           std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// The look dialogs' host over plain values.
class FakeLookHost : public LookHost {
public:
    // The feed already holds a frame before a dialog can ask for it. 230x409 is very nearly 9:16,
    // matching vertical() below.
    FakeLookHost() { m_camera.deliver(scenery(QSize(230, 409))); }
    VideoLook look() const override { return m_look; }
    // The look is stored before changed() is emitted, so a listener that reads look() from its
    // slot gets the new value.
    void setLook(const VideoLook& look) override {
        m_look = look;
        ++sets;
        Q_EMIT changed();
    }
    // Passes the host's scene on unchanged, even when it isn't a camera scene.
    // undoPutsBackTheOpeningLook relies on this: it sets "pause" and expects the dialog to show
    // the camera anyway.
    StageContent cameraStage() const override {
        StageContent c;
        c.scene = scene;
        c.camera = stage::CameraState::on;
        c.look = m_look;
        return c;
    }
    bool vertical() const override { return true; }
    // The interface asks for a mutable pointer from a const method, hence the cast. The feed
    // remains a member of the host, so the host has to outlive whatever holds this pointer. The
    // tests declare the host before the dialog body for that reason.
    FrameFeed* camera() const override { return const_cast<FrameFeed*>(&m_camera); }

    VideoLook m_look;
    QString scene = QStringLiteral("camera");
    int sets = 0;
    FrameFeed m_camera;
};

// Looks the dialog up again on each try while events run, since it may appear only after the
// caller has returned to the event loop. On a timeout the failure is recorded and the result may
// be null or a dialog that is still hidden.
StudioDialog* openDialog(QWidget* window) {
    StudioDialog* d = nullptr;
    // QTRY_VERIFY leaves its function with a bare return when it fails, which wouldn't compile in
    // a function returning a pointer. The void lambda gives it something to return from.
    [&] { QTRY_VERIFY((d = window->findChild<StudioDialog*>()) && d->isVisible()); }();
    return d;
}

// Searches all descendants and takes the first whose label matches exactly, so a changed text in
// the interface makes this return null.
SButton* button(QWidget* root, const QString& label) {
    for (SButton* b : root->findChildren<SButton*>()) {
        if (b->options().label == label)
            return b;
    }
    return nullptr;
}

} // namespace

// The data table of resetKeepsWhatTheToolDoesNotOwn stores whole looks, and addColumn and QFETCH
// carry them as a metatype. The macro has to stand outside any namespace, which is why the type is
// written in full.
Q_DECLARE_METATYPE(zo::VideoLook)

class TestStageWidgets : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;

private Q_SLOTS:
    // Runs once, before the other tests. If the fonts fail to load, Qt Test skips the test
    // functions altogether.
    void initTestCase() { QVERIFY(loadFonts().ok()); }

    // Runs before each test function and each data row, so no toast, menu or dialog is carried
    // over from the one before. The window must be really exposed: isVisible() on a child is true
    // only when its ancestors are shown too.
    void init() {
        window = std::make_unique<QWidget>();
        ThemeScope::attach(window.get(), SC::theme());
        window->resize(1100, 900);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // Widgets the tests keep on the stack are already gone by now and have removed themselves from
    // the window, so they are not deleted twice. Heap children, such as an open dialog, go with
    // the window.
    void cleanup() { window.reset(); }

    // Both boxes are the largest that fit 1000x800, centred. Vertical: height 800 gives width 800
    // * 9 / 16 = 450, and (1000 - 450) / 2 = 275 at the side. Horizontal: width 1000 gives height
    // 562.5, and (800 - 562.5) / 2 = 118.75 above.
    void previewKeepsTheStreamShape_data() {
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<QRectF>("box");
        QTest::newRow("vertical") << true << QRectF(275, 0, 450, 800);
        QTest::newRow("horizontal") << false << QRectF(0, 118.75, 1000, 562.5);
    }
    void previewKeepsTheStreamShape() {
        QFETCH(bool, vertical);
        QFETCH(QRectF, box);
        StagePreview preview(nullptr, nullptr, {}, window.get());
        StageState s;
        s.vertical = vertical;
        preview.setState(s);
        preview.setGeometry(0, 0, 1000, 800);
        preview.show();
        QCOMPARE(preview.boxRect(), box);
        // Badges 14 in at the top, the control bar 12 from the bottom edge.
        QCOMPARE(preview.liveBadge()->geometry().topLeft(),
                 (box.topLeft() + QPointF(14, 14)).toPoint());
        // QRect::right() and bottom() are one less than the real edge, hence the + 1. The
        // horizontal box has a fractional bottom: 118.75 + 562.5 - 12 = 669.25, which int() cuts
        // to 669. The top left corner above is rounded instead, so 132.75 becomes 133.
        QCOMPARE(preview.viewersBadge()->geometry().right() + 1, int(box.right() - 14));
        QCOMPARE(preview.controlBar()->geometry().bottom() + 1, int(box.bottom() - 12));
    }

    // The camera state travels as an int, so the enum needs no metatype of its own, and the test
    // casts it back.
    void screenSceneDrawsTheCameraCircleOnlyWithTheCamera_data() {
        QTest::addColumn<int>("camera");
        QTest::addColumn<bool>("circle");
        QTest::newRow("camera on") << int(stage::CameraState::on) << true;
        QTest::newRow("camera off") << int(stage::CameraState::off) << false;
        QTest::newRow("no camera") << int(stage::CameraState::missing) << false;
    }
    void screenSceneDrawsTheCameraCircleOnlyWithTheCamera() {
        QFETCH(int, camera);
        QFETCH(bool, circle);
        FrameFeed cameraFrames;
        FrameFeed screenFrames;
        // With no radius, border, glow or margin, the box fills the 450x800 widget, which is
        // already 9:16. The pixel positions below can then be worked out directly from the
        // widget's size.
        StageView view(&cameraFrames, &screenFrames,
                       {.radius = 0, .border = false, .glow = false, .margin = 0}, window.get());
        view.setGeometry(0, 0, 450, 800);
        view.show();
        // Flat red for the camera and flat blue for the screen, so a single pixel tells which feed
        // was painted there.
        cameraFrames.deliver(solid(QSize(450, 800), Qt::red));
        screenFrames.deliver(solid(QSize(1600, 900), Qt::blue));
        StageContent c;
        c.scene = QStringLiteral("screen");
        c.screenShared = true;
        c.camera = stage::CameraState(camera);
        view.setContent(c);
        // grab() paints the widget at once, so there is no need to wait for a paint event after
        // setContent().
        const QImage shot = view.grab().toImage();
        // The circle's place comes from the stage's own geometry function, so the test follows a
        // change of layout. What it checks is the colour found there: red with the camera on,
        // anything else without it.
        const QPointF centre = stage::cameraCircleRect(view.boxRect()).center();
        const QRgb at = shot.pixel(centre.toPoint());
        QCOMPARE(near(at, Qt::red), circle);
        // The screen is fitted in black: blue in the middle, black above and below.
        QVERIFY(near(shot.pixel(225, 400), Qt::blue));
        QVERIFY(near(shot.pixel(225, 20), Qt::black));
    }

    void cameraIsMirroredAndLooked() {
        FrameFeed cameraFrames;
        StageView view(&cameraFrames, nullptr,
                       {.radius = 0, .border = false, .glow = false, .margin = 0}, window.get());
        view.setGeometry(0, 0, 450, 800);
        view.show();
        QImage frame(450, 800, QImage::Format_RGB32);
        frame.fill(Qt::white);
        // The painter is a temporary that ends with this statement, so painting is finished before
        // the frame is delivered. The band covers columns 0 to 99; mirrored, it covers 350 to 449,
        // which holds the sampled column 430 and leaves column 20 white.
        QPainter(&frame).fillRect(QRect(0, 0, 100, 800), QColor(200, 40, 40));
        cameraFrames.deliver(frame);
        StageContent c;
        c.camera = stage::CameraState::on;
        c.mirror = true;
        c.look = VideoLook().copyWith({.filter = QStringLiteral("mono")});
        view.setContent(c);
        const QImage shot = view.grab().toImage();
        // The red band moved to the right and turned grey.
        const QRgb right = shot.pixel(430, 400);
        // Equal red and green would also be true of white, so the next check asks for a dark value
        // as well. The band's (200, 40, 40) averages to about 93, well under 120.
        QCOMPARE(qRed(right), qGreen(right));
        QVERIFY(qRed(right) < 120);
        QVERIFY(near(shot.pixel(20, 400), Qt::white));
    }

    // The name column also ends up in the picture's file name, so each row needs its own or it
    // would overwrite another's picture.
    void cameraPlaceholders_data() {
        QTest::addColumn<int>("camera");
        QTest::addColumn<QString>("name");
        QTest::newRow("opening") << int(stage::CameraState::opening) << QStringLiteral("opening");
        QTest::newRow("missing") << int(stage::CameraState::missing) << QStringLiteral("missing");
        QTest::newRow("off") << int(stage::CameraState::off) << QStringLiteral("off");
    }
    // Both feeds are null here: the placeholders have to be painted from the state alone, without
    // a frame.
    void cameraPlaceholders() {
        QFETCH(int, camera);
        QFETCH(QString, name);
        StageView view(nullptr, nullptr, {}, window.get());
        view.setGeometry(0, 0, 300, 500);
        view.show();
        StageContent c;
        c.camera = stage::CameraState(camera);
        view.setContent(c);
        const QImage shot = view.grab().toImage();
        QVERIFY(shot.save(shotDir() + QStringLiteral("/stage-camera-") + name +
                          QStringLiteral(".png")));
        // Dark, with light text somewhere in the middle.
        QVERIFY(qRed(shot.pixel(150, 60)) < 40);
        // Looks for one light pixel in the middle region instead of a fixed spot, so the wording
        // and the font can change. Both loops test the flag and stop at the first hit.
        bool light = false;
        for (int x = 20; x < 280 && !light; ++x) {
            for (int y = 200; y < 330 && !light; ++y)
                light = qRed(shot.pixel(x, y)) > 120;
        }
        QVERIFY(light);
    }

    // Only the saving is checked. Whether the scenes look right is for a person to judge from the
    // pictures.
    void scenesForPeopleToLookAt() {
        FrameFeed cameraFrames;
        FrameFeed screenFrames;
        cameraFrames.deliver(scenery(QSize(450, 800)));
        // Flipped sideways, so the disc sits at 70% of the width instead of 30% and the screen
        // picture can be told from the camera's.
        screenFrames.deliver(scenery(QSize(1600, 900)).mirrored(true, false));
        const StageProduct product{QStringLiteral("Zapatillas de trekking impermeables Andes"),
                                   QStringLiteral("Bs. 420,00"), QString()};
        struct Shot {
            const char* name;
            QString scene;
            bool withProduct;
            bool overlay;
        };
        const QList<Shot> shots{
            {"camera", QStringLiteral("camera"), false, false},
            {"camera-overlay", QStringLiteral("camera"), true, true},
            {"product", QStringLiteral("product"), true, false},
            {"product-none", QStringLiteral("product"), false, false},
            {"camera-product", QStringLiteral("camera_product"), true, false},
            {"screen", QStringLiteral("screen"), false, false},
            {"pause", QStringLiteral("pause"), false, false},
        };
        for (const Shot& s : shots) {
            // A new preview for each shot, so nothing from the previous scene can show in the next
            // picture.
            StagePreview preview(&cameraFrames, &screenFrames, {}, window.get());
            StageState state;
            state.content.scene = s.scene;
            state.content.camera = stage::CameraState::on;
            state.content.screenShared = true;
            state.content.look =
                VideoLook().copyWith({.saturation = 20, .filter = QStringLiteral("warm")});
            // The scene's product and the overlay's are separate. The overlay gets its product in
            // each shot, but the viewer preview is switched on only for "camera-overlay", so
            // "product-none" really shows the product scene without one.
            if (s.withProduct)
                state.content.product = product;
            state.viewerPreview = s.overlay;
            state.overlay.storeName = QStringLiteral("Tienda Sol");
            state.overlay.bubbles = overlay::bubbles(false, {}, QString());
            state.overlay.product = product;
            state.overlay.viewers = 128;
            preview.setState(state);
            preview.setGeometry(0, 0, 480, 820);
            preview.show();
            const QImage shot = preview.grab().toImage();
            QVERIFY(shot.save(shotDir() + QStringLiteral("/stage-") + QString::fromLatin1(s.name) +
                              QStringLiteral(".png")));
        }
    }

    void orientationButtonOnAirOnlyExplains() {
        QList<bool> chosen;
        StagePreview preview(nullptr, nullptr, {.orientation = [&](bool v) { chosen.append(v); }},
                             window.get());
        StageState s;
        s.onAir = true;
        preview.setState(s);
        preview.setGeometry(0, 0, 600, 800);
        preview.show();
        // This local hides the button() helper for the rest of the test.
        ui::SButton* button = preview.controlBar()->orientationButton();
        QCOMPARE(button->options().label, QStringLiteral("9:16"));
        QTest::mouseClick(button, Qt::LeftButton);
        // A failed check returns from the test, so the next line never reads a message through a
        // null toast.
        QVERIFY(currentToast(window.get()));
        QCOMPARE(currentToast(window.get())->message(),
                 QStringLiteral("El formato se elige antes de salir en vivo."));
        // On air the click must end with the toast: no menu anywhere under the window, and no call
        // to the orientation callback.
        QVERIFY(!window->findChild<QMenu*>());
        QVERIFY(chosen.isEmpty());
    }

    void orientationMenuOffAir() {
        QList<bool> chosen;
        StagePreview preview(nullptr, nullptr, {.orientation = [&](bool v) { chosen.append(v); }},
                             window.get());
        // A default state is off air, which is what lets the button open its menu.
        preview.setState({});
        preview.setGeometry(0, 0, 600, 800);
        preview.show();
        // The menu has to open without blocking. If it ran its own event loop, this click would
        // not return and the lines below could not reach the menu.
        QTest::mouseClick(preview.controlBar()->orientationButton(), Qt::LeftButton);
        QMenu* menu = preview.findChild<QMenu*>();
        QVERIFY(menu);
        const auto actions = menu->actions();
        QCOMPARE(actions.size(), 2);
        QCOMPARE(actions.at(0)->text(), QStringLiteral("9:16 · Vertical"));
        QCOMPARE(actions.at(1)->text(), QStringLiteral("16:9 · Horizontal"));
        QVERIFY(actions.at(1)->isEnabled());
        // Triggers the action directly instead of clicking in the popup. The callback's value
        // means vertical, so choosing 16:9 reports false.
        actions.at(1)->trigger();
        QCOMPARE(chosen, QList<bool>{false});
    }

    void guidesSwitchReportsItsValue() {
        QList<bool> guides;
        StagePreview preview(nullptr, nullptr, {.guides = [&](bool on) { guides.append(on); }},
                             window.get());
        preview.setState({});
        preview.setGeometry(0, 0, 600, 800);
        preview.show();
        // The guides start switched on, so one click must report false: the callback gets the
        // value after the click, not the one before.
        QVERIFY(preview.controlBar()->guidesSwitch()->isChecked());
        QTest::mouseClick(preview.controlBar()->guidesSwitch(), Qt::LeftButton);
        QCOMPARE(guides, QList<bool>{false});
    }

    void cutNoticeCoversTheStage_data() {
        QTest::addColumn<bool>("sexual");
        QTest::addColumn<QString>("text");
        QTest::newRow("sexual") << true
                                << QStringLiteral("Se vio desnudez o contenido sexual. Eso no se "
                                                  "permite en Zolvo y el vivo se cortó sin aviso.");
        QTest::newRow("contact") << false
                                 << QStringLiteral("Siguió a la vista un dato de contacto después "
                                                   "del aviso. Los datos de contacto no se "
                                                   "muestran en Zolvo.");
    }
    void cutNoticeCoversTheStage() {
        QFETCH(bool, sexual);
        QFETCH(QString, text);
        int understood = 0;
        StagePreview preview(nullptr, nullptr, {.cutUnderstood = [&] { ++understood; }},
                             window.get());
        StageState s;
        s.cut = true;
        s.cutForSexual = sexual;
        preview.setState(s);
        preview.setGeometry(0, 0, 600, 800);
        preview.show();
        QVERIFY(preview.cutNotice()->isVisible());
        // In 600x800 the vertical box is 450x800 at x = 75. All whole numbers, so the notice's
        // integer geometry can equal the box exactly.
        QCOMPARE(QRectF(preview.cutNotice()->geometry()), preview.boxRect());
        QCOMPARE(preview.cutNotice()->explanation(), text);
        // The flag becomes 1 or 0 in the file name, which keeps the pictures of the two rows
        // apart.
        QVERIFY(preview.grab().toImage().save(shotDir() + QStringLiteral("/stage-cut-") +
                                              QString::number(sexual) + QStringLiteral(".png")));
        SButton* ok = button(preview.cutNotice(), QStringLiteral("Entendido"));
        QVERIFY(ok);
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(understood, 1);
        // The button only has to report the click through its callback. Hiding the notice is
        // checked separately, by clearing the flag and handing the state over again.
        s.cut = false;
        preview.setState(s);
        QVERIFY(!preview.cutNotice()->isVisible());
    }

    void fullScreenClosesWithEscape() {
        // The pointer turns null when the widget is destroyed, so the last check passes only if
        // Escape deletes the stage and not if it merely hides it. That check retries because the
        // deletion may wait for the event loop.
        QPointer<FullScreenStage> full = new FullScreenStage(nullptr, nullptr, window.get());
        StageState s;
        s.onAir = true;
        s.viewers = 1500;
        full->setState(s);
        QCOMPARE(full->geometry(), window->rect());
        // The window is 900 high, so a box over 800 shows that the stage uses nearly all of the
        // height.
        QVERIFY(full->view()->boxRect().height() > 800);
        QVERIFY(full->grab().toImage().save(shotDir() + QStringLiteral("/stage-fullscreen.png")));
        ui::IconButton* none = full->findChild<ui::IconButton*>();
        QVERIFY(!none); // the exit is a glass button with the tooltip
        ui::SButton* exit = full->findChild<ui::SButton*>();
        QCOMPARE(exit->toolTip(), QStringLiteral("Salir de pantalla completa (Esc)"));
        QTest::keyClick(full.data(), Qt::Key_Escape);
        QTRY_VERIFY(!full);
    }

    void lookDialogTexts_data() {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("line");
        QTest::newRow("crop") << int(LookTool::crop) << QStringLiteral("Recortar")
                              << QStringLiteral("Acercá la imagen y elegí qué parte se ve.");
        QTest::newRow("adjust") << int(LookTool::adjust) << QStringLiteral("Ajustar")
                                << QStringLiteral("Luz, contraste y color de tu cámara.");
        QTest::newRow("filters") << int(LookTool::filters) << QStringLiteral("Filtros")
                                 << QStringLiteral("Un tono para toda la imagen.");
        QTest::newRow("effects") << int(LookTool::effects) << QStringLiteral("Efectos")
                                 << QStringLiteral("Luz, color y filtro de tu cámara.");
    }
    void lookDialogTexts() {
        QFETCH(int, tool);
        QFETCH(QString, title);
        QFETCH(QString, line);
        QCOMPARE(look::title(LookTool(tool)), title);
        QCOMPARE(look::line(LookTool(tool)), line);
    }

    // At zoom 1 there is nothing to shift, so both position sliders show a dash, and a value set
    // on them springs back to 0 without touching the look. Once the zoom is above 1 they take
    // effect.
    void cropSlidersWaitForTheZoom() {
        FakeLookHost host;
        LookDialogBody body(LookTool::crop, &host, window.get());
        body.show();
        LookSlider* x = body.slider(QStringLiteral("Horizontal"));
        LookSlider* y = body.slider(QStringLiteral("Vertical"));
        QCOMPARE(x->valueText(), QStringLiteral("—"));
        QCOMPARE(y->valueText(), QStringLiteral("—"));
        x->slider()->setValue(60);
        QCOMPARE(host.look(), VideoLook());
        QCOMPARE(x->slider()->value(), 0);
        // The slider counts hundredths: 126 is stored as 1.26, while the text rounds to one
        // decimal, 1.3×. The position slider is scaled the same way, so -40 becomes -0.4 but its
        // text keeps the slider's number.
        body.slider(QStringLiteral("Acercar"))->slider()->setValue(126);
        QCOMPARE(host.look().zoom(), 1.26);
        QCOMPARE(body.slider(QStringLiteral("Acercar"))->valueText(), QStringLiteral("1.3×"));
        x->slider()->setValue(-40);
        QCOMPARE(host.look().x(), -0.4);
        QCOMPARE(x->valueText(), QStringLiteral("-40"));
    }

    void adjustSliderTexts_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << QStringLiteral("0");
        QTest::newRow("12") << 12 << QStringLiteral("+12");
        QTest::newRow("-12") << -12 << QStringLiteral("-12");
    }
    void adjustSliderTexts() {
        QFETCH(int, value);
        QFETCH(QString, text);
        FakeLookHost host;
        // Starts at 33, a value none of the rows uses, and is set before the body is built.
        // Otherwise the row for 0 would set a slider that already stands at 0, no change would be
        // signalled, and the test would prove nothing.
        host.m_look = VideoLook().copyWith({.brightness = 33});
        LookDialogBody body(LookTool::adjust, &host, window.get());
        body.slider(QStringLiteral("Brillo"))->slider()->setValue(value);
        QCOMPARE(host.look().brightness(), value);
        QCOMPARE(body.slider(QStringLiteral("Brillo"))->valueText(), text);
    }

    void filterTilesChooseTheFilter() {
        FakeLookHost host;
        LookDialogBody body(LookTool::filters, &host, window.get());
        body.show();
        const auto tiles = body.tiles();
        QCOMPARE(tiles.size(), 6);
        // The default look has no filter, and the first tile stands for that. After the click
        // below it must lose its mark, so that the old choice and the new one are not shown
        // together.
        QVERIFY(tiles.first()->isChecked());
        FilterTile* mono = nullptr;
        for (FilterTile* t : tiles) {
            if (t->key() == QLatin1String("mono"))
                mono = t;
        }
        QTest::mouseClick(mono, Qt::LeftButton);
        QCOMPARE(host.look().filter(), QStringLiteral("mono"));
        QVERIFY(mono->isChecked());
        QVERIFY(!tiles.first()->isChecked());
    }

    // The camera picture of a filter tile is 72 high: count the rows of the picture's backdrop
    // down one column of the painted tile.
    void filterThumbnailsAre72High() {
        // Without a camera the picture is its dark backdrop with an icon in the middle.
        FilterTile tile(QStringLiteral("mono"), QStringLiteral("B/N"), nullptr, window.get());
        tile.show();
        QImage shot = tile.grab().toImage();
        // A grab is made in device pixels while the tile is measured in logical ones. Their ratio
        // scales both the column and the expected count: at a ratio of 2, the picture must be 144
        // rows high.
        const int scale = int(shot.height() / tile.height());
        // Past the rounded corner, clear of the icon.
        const int x = 26 * scale;
        int rows = 0;
        for (int y = 0; y < shot.height(); ++y) {
            // rgb() drops the alpha on both sides, and the match is exact, so a blended pixel is
            // not counted as backdrop.
            if (shot.pixelColor(x, y).rgb() == QColor::fromRgba(ui::picture::backdrop).rgb())
                ++rows;
        }
        QCOMPARE(rows, 72 * scale);
    }

    void resetKeepsWhatTheToolDoesNotOwn_data() {
        QTest::addColumn<int>("tool");
        QTest::addColumn<VideoLook>("after");
        // Every field differs from its default, so a reset that touches too much or too little
        // shows up. Crop owns the first three, adjust the next three, filters the last. Effects
        // owns light, colour and filter but leaves the crop alone.
        const VideoLook start(2, 0.5, -0.5, 20, 30, 40, QStringLiteral("warm"));
        QTest::newRow("crop") << int(LookTool::crop)
                              << VideoLook(1, 0, 0, 20, 30, 40, QStringLiteral("warm"));
        QTest::newRow("adjust") << int(LookTool::adjust)
                                << VideoLook(2, 0.5, -0.5, 0, 0, 0, QStringLiteral("warm"));
        QTest::newRow("filters") << int(LookTool::filters)
                                 << VideoLook(2, 0.5, -0.5, 20, 30, 40, QStringLiteral("none"));
        QTest::newRow("effects") << int(LookTool::effects)
                                 << VideoLook(2, 0.5, -0.5, 0, 0, 0, QStringLiteral("none"));
    }
    void resetKeepsWhatTheToolDoesNotOwn() {
        QFETCH(int, tool);
        QFETCH(VideoLook, after);
        FakeLookHost host;
        // Must stay equal to the starting look in the data function, or the expected results no
        // longer follow from it.
        host.m_look = VideoLook(2, 0.5, -0.5, 20, 30, 40, QStringLiteral("warm"));
        // The dialog runs as a coroutine, and the task has to be kept until it is awaited below.
        // The host is passed by pointer and must live until then.
        auto task = showLookDialog(window.get(), LookTool(tool), &host);
        StudioDialog* d = openDialog(window.get());
        QVERIFY(d);
        // Resetting changes the look but leaves the dialog open. Only "Listo" ends the task, and
        // the look is compared once more afterwards to show that closing keeps it.
        QTest::mouseClick(button(d, QStringLiteral("Restablecer")), Qt::LeftButton);
        QCOMPARE(host.look(), after);
        QVERIFY(d->isVisible());
        QTest::mouseClick(button(d, QStringLiteral("Listo")), Qt::LeftButton);
        QCoro::waitFor(std::move(task));
        QCOMPARE(host.look(), after);
    }

    void undoPutsBackTheOpeningLook() {
        FakeLookHost host;
        // Differs from the default look, so the test can tell going back to the opening look from
        // a plain reset.
        const VideoLook opened = VideoLook().copyWith({.zoom = 1.5, .contrast = 10});
        host.m_look = opened;
        host.scene = QStringLiteral("pause");
        auto task = showLookDialog(window.get(), LookTool::effects, &host);
        StudioDialog* d = openDialog(window.get());
        auto* body = d->findChild<LookDialogBody*>();
        // The small stage shows the camera even in the pause scene.
        QCOMPARE(int(body->stage()->content().plan().picture), int(stage::Picture::camera));
        QVERIFY(d->grab().toImage().save(shotDir() + QStringLiteral("/look-effects.png")));
        body->slider(QStringLiteral("Brillo"))->slider()->setValue(40);
        body->slider(QStringLiteral("Saturación"))->slider()->setValue(-20);
        QTest::mouseClick(body->tiles().last(), Qt::LeftButton);
        // Makes sure the edits really reached the host. Without this, the final comparison would
        // also pass if the sliders and the tile did nothing.
        QVERIFY(host.look() != opened);
        QTest::mouseClick(button(d, QStringLiteral("Deshacer")), Qt::LeftButton);
        QCoro::waitFor(std::move(task));
        QCOMPARE(host.look(), opened);
        // The task may finish before the dialog is gone, so this retries and accepts either a
        // deleted dialog or a hidden one.
        QTRY_VERIFY(!window->findChild<StudioDialog*>() ||
                    !window->findChild<StudioDialog*>()->isVisible());
    }

    void channelCardShowsItsLevel() {
        ChannelCard card(icon::mic, {.setDb = [](double) {}}, window.get());
        card.setState({.name = QStringLiteral("Micrófono"), .hasTrack = true, .db = -40});
        card.setGeometry(0, 0, 320, 130);
        card.show();
        // The slider stops at its lower end of -30, while the text still gives the real level of
        // -40 dB.
        QCOMPARE(card.slider()->value(), -30);
        QCOMPARE(card.dbText()->text(), QStringLiteral("-40 dB"));
        QVERIFY(card.meter());
        // The expected number of bars is computed from the meter's actual width, so it holds
        // whatever room the layout leaves.
        QCOMPARE(card.meter()->property("count").toInt(),
                 stage::levelBarCount(card.meter()->width()));
    }

    void musicOffOffersToTurnItOn() {
        int activated = 0;
        ChannelCard card(icon::music_note, {.toggleMute = [] {}, .activate = [&] { ++activated; }},
                         window.get());
        card.setState(
            {.name = QStringLiteral("Música de fondo"), .muted = true, .capturing = false});
        card.setGeometry(0, 0, 320, 130);
        card.show();
        QVERIFY(!card.meter()->parentWidget()->isVisible());
        QVERIFY(card.activateButton()->isVisible());
        // The mute action was supplied above, yet the card must not offer it while the music is
        // off: there is only the button to turn it on.
        QVERIFY(!card.muteButton()->hasAction());
        QTest::mouseClick(card.activateButton(), Qt::LeftButton);
        QCOMPARE(activated, 1);
    }

    void mutedChannel() {
        ChannelCard card(icon::mic, {.toggleMute = [] {}}, window.get());
        card.setState({.name = QStringLiteral("Micrófono"), .hasTrack = true, .muted = true});
        // The tooltip names what a click would do, not the present state: "Activar" while muted,
        // "Silenciar" otherwise. Setting the state a second time shows that the card updates in
        // place.
        QCOMPARE(card.muteButton()->toolTip(), QStringLiteral("Activar"));
        QCOMPARE(card.muteButton()->icon(), icon::volume_off);
        QCOMPARE(card.muteButton()->color(), QColor::fromRgba(studio::danger));
        card.setState({.name = QStringLiteral("Micrófono"), .hasTrack = true, .muted = false});
        QCOMPARE(card.muteButton()->toolTip(), QStringLiteral("Silenciar"));
    }

    void collapsingHidesTheControls() {
        ChannelCard card(icon::mic, {.toggleExpanded = [] {}}, window.get());
        card.setState({.name = QStringLiteral("Micrófono"), .expanded = true});
        card.show();
        QVERIFY(card.controlRow()->isVisible());
        QCOMPARE(card.expandButton()->toolTip(), QStringLiteral("Achicar el mezclador"));
        card.setState({.name = QStringLiteral("Micrófono"), .expanded = false});
        QVERIFY(!card.controlRow()->isVisible());
        // Collapsing takes away only the control row; the level has to stay in view.
        QVERIFY(card.meter()->isVisible());
        QCOMPARE(card.expandButton()->toolTip(), QStringLiteral("Agrandar el mezclador"));
    }

    void roundActionWithoutActionIsFaded() {
        ui::RoundButton round({icon::mic_off, QStringLiteral("Micrófono"), false, true},
                              window.get());
        QVERIFY(!round.isEnabled());
        int pressed = 0;
        round.setAction([&] { ++pressed; });
        // A disabled widget gets no mouse click, so a count of 1 shows that setAction() also
        // enabled the button.
        QTest::mouseClick(&round, Qt::LeftButton);
        QCOMPARE(pressed, 1);
    }
};

// Supplies main() with an application object and runs the private slots as tests. Because the
// Q_OBJECT class lives in this .cpp, the moc output has to be included after it.
QTEST_MAIN(TestStageWidgets)
#include "tst_stage_widgets.moc"
