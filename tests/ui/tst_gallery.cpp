// Renders every component in the studio look and both brand looks to PNG files under
// build/gallery (for people to look at), and walks the accessibility tree of the gallery.
#include "gallery.h"

#include "ui/kit/kit.h"

#include <QAccessibleWidget>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QRawFont>
#include <QSlider>
#include <QVBoxLayout>
#include <QtTest>

using namespace zo::ui;

namespace {

// The base folder comes from ZOLVO_BINARY_DIR, or the working directory when that is unset. mkpath
// also succeeds when the folder already exists, so every caller can ask for it again. Its result
// is not checked here; a folder that could not be made shows up as a failed save in the tests.
QString galleryDir() {
    const QString dir =
        qEnvironmentVariable("ZOLVO_BINARY_DIR", QDir::currentPath()) + QStringLiteral("/gallery");
    QDir().mkpath(dir);
    return dir;
}

// Distinct colours in a coarse sample: a blank image has one.
int distinctColours(const QImage& image) {
    QSet<QRgb> seen;
    // Stepping by 7 both ways reads about one pixel in 49: a 1440 by 900 image takes 206 x 129 =
    // 26574 samples. An empty image gives 0, and details thinner than the step can be missed, so
    // callers compare with a loose lower bound.
    for (int y = 0; y < image.height(); y += 7) {
        for (int x = 0; x < image.width(); x += 7)
            seen.insert(image.pixel(x, y));
    }
    return int(seen.size());
}

// The dialog as seen over its window.
QImage overWindow(QWidget& window, QWidget* dialog) {
    // The dialog is drawn at the window's origin with no offset and no scaling, so the result is
    // right only for a dialog that covers the window from its top left corner. The picture always
    // keeps the window's size.
    QImage base = window.grab().toImage();
    QPainter p(&base);
    p.drawImage(0, 0, dialog->grab().toImage());
    return base;
}

// The listed roles count whatever their state, so hidden or disabled buttons need a name too. Any
// other role counts only if it can take focus and is not invisible, which catches custom widgets
// with an unusual role.
bool isInteractive(QAccessibleInterface* iface) {
    switch (iface->role()) {
    case QAccessible::Button:
    case QAccessible::Link:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::PageTab:
    case QAccessible::EditableText:
    case QAccessible::Slider:
        return true;
    default:
        return iface->state().focusable && !iface->state().invisible;
    }
}

} // namespace

class TestGallery : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the other tests and skips them all if it fails, so no picture
    // is ever taken with a substitute font.
    void initTestCase() {
        const FontLoadResult fonts = loadFonts();
        QVERIFY2(fonts.ok(), qPrintable(fonts.missing.join(QLatin1Char(' '))));
        QCOMPARE(fonts.families.body, QStringLiteral("Inter"));
        QCOMPARE(fonts.families.title, QStringLiteral("Plus Jakarta Sans"));
        // QFontInfo reports the font that was really matched, not the one asked for, so this
        // proves that the name without spaces also leads to the loaded family.
        QCOMPARE(QFontInfo(QFont(QStringLiteral("PlusJakartaSans"))).family(),
                 QStringLiteral("Plus Jakarta Sans"));
        // The icons used by the kit are glyphs of the loaded icon font, not fallback boxes.
        const QRawFont raw = QRawFont::fromFont(iconFont(24));
        // QRawFont stands for one physical font and does no font merging, so a glyph borrowed from
        // another font cannot make this pass. A failure prints the code point in hexadecimal.
        for (char16_t c :
             {icon::check_circle, icon::error, icon::settings, icon::visibility, icon::close,
              icon::search, icon::inventory_2, icon::arrow_forward, icon::public_})
            QVERIFY2(raw.supportsCharacter(QChar(c)), qPrintable(QString::number(c, 16)));
    }

    void renders_data() {
        // The look travels as an int and is cast back in renders(). The row names matter beyond
        // the test log: they become part of the file names, such as kit-brand-dark.png.
        QTest::addColumn<int>("look");
        QTest::newRow("studio") << int(Look::studio);
        QTest::newRow("brand-light") << int(Look::brandLight);
        QTest::newRow("brand-dark") << int(Look::brandDark);
    }
    void renders() {
        QFETCH(int, look);
        std::unique_ptr<QWidget> page(test::buildGallery());
        ThemeScope::attach(page.get(), Theme::forLook(Look(look)));
        // The page is 1440 wide unless its content needs more. A top-level window with a layout
        // does not go below its minimum size, so asking for less than the hint could give another
        // width than the one compared with the shot below.
        const int width = std::max(1440, page->minimumSizeHint().width());
        page->resize(width, page->sizeHint().height());
        page->show();
        // Fonts, layout and polish are settled by the time the window is exposed, so the grab
        // waits for that.
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        const QImage shot = page->grab().toImage();
        // grab() returns device pixels, so this equality expects a device pixel ratio of 1.
        QCOMPARE(shot.width(), width);
        QVERIFY(shot.height() >= 900);
        QVERIFY2(distinctColours(shot) > 40, "the gallery is blank");
        // The pixel at (2, 2) lies in the page's margin, where nothing but the background is
        // expected. It ties the shot to the look of this row, which the colour count alone cannot
        // do.
        QCOMPARE(shot.pixelColor(2, 2), Theme::forLook(Look(look)).colors.background);
        QVERIFY(
            shot.save(galleryDir() +
                      QStringLiteral("/kit-%1.png").arg(QLatin1String(QTest::currentDataTag()))));
    }

    void rendersFeedbackAndDialogs() {
        // The window lives on the stack and owns the layout and the widgets added to it, so they
        // go when the test returns.
        QWidget window;
        ThemeScope::attach(&window, SC::theme());
        window.setAutoFillBackground(true);
        window.resize(900, 560);
        auto* behind = new QVBoxLayout(&window);
        behind->setContentsMargins(28, 24, 28, 28);
        behind->addWidget(
            new PageHeader(QStringLiteral("Productos"), QStringLiteral("Tu catálogo")));
        behind->addWidget(
            new EmptyNote(icon::inventory_2, QStringLiteral("Todavía no hay productos")), 1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The shot is taken straight after the call with no wait between, so the toast has to be
        // on the window by the time toast() returns.
        toast(&window, QStringLiteral("Producto guardado"));
        QImage shot = window.grab().toImage();
        QVERIFY(shot.save(galleryDir() + QStringLiteral("/toast-success.png")));
        toast(&window, QStringLiteral("Sin conexión con Zolvo. Revisá internet y probá de nuevo."),
              true);
        shot = window.grab().toImage();
        QVERIFY(shot.save(galleryDir() + QStringLiteral("/toast-error.png")));
        QVERIFY(distinctColours(shot) > 5);

        auto asked =
            askText(&window, {.title = QStringLiteral("Título del vivo"),
                              .subtitle = QStringLiteral("Es lo primero que ve la gente en Zolvo"),
                              .hint = QStringLiteral("Ej.: Nuevas zapatillas de trekking"),
                              .initial = QStringLiteral("Zapatillas de invierno"),
                              .label = QStringLiteral("Título")});
        // The first lookup is not retried: askText() must have created the dialog as a descendant
        // of the window before it handed back its task. Only becoming visible may take some turns
        // of the event loop.
        auto* dialog = window.findChild<StudioDialog*>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        shot = overWindow(window, dialog);
        QCOMPARE(shot.size(), window.size());
        QVERIFY(shot.save(galleryDir() + QStringLiteral("/dialog-asktext.png")));
        // The dialog has to be closed before waiting on the task, which otherwise would have no
        // answer to deliver. Rejecting gives nullopt, not the initial text.
        dialog->reject();
        QCOMPARE(QCoro::waitFor(asked), std::nullopt);

        auto confirmed =
            confirm(&window, QStringLiteral("¿Terminar el vivo?"),
                    QStringLiteral("La gente deja de verte y el vivo pasa a tus grabaciones."),
                    QStringLiteral("Terminar vivo"), true);
        // Here the lookup itself is retried. It goes by type alone, and the visibility check that
        // follows makes sure the dialog found is one on screen.
        QTRY_VERIFY(window.findChild<StudioDialog*>());
        dialog = window.findChild<StudioDialog*>();
        QTRY_VERIFY(dialog->isVisible());
        QVERIFY(
            overWindow(window, dialog).save(galleryDir() + QStringLiteral("/dialog-confirm.png")));
        dialog->reject();
        QCOMPARE(QCoro::waitFor(confirmed), false);
    }

    // Every interactive component has a role and a name, and can be found by its visible text.
    void accessibilityWalk() {
        std::unique_ptr<QWidget> page(test::buildGallery());
        ThemeScope::attach(page.get(), SC::theme());
        page->resize(1360, 1400);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        const auto tree = accessibleTree(page.get());
        int interactive = 0;
        // Nameless components are collected rather than failed one by one, so a single run lists
        // them all with class and role.
        QStringList unnamed;
        for (QAccessibleInterface* iface : tree) {
            if (!isInteractive(iface))
                continue;
            ++interactive;
            QVERIFY(iface->role() != QAccessible::NoRole);
            if (iface->text(QAccessible::Name).trimmed().isEmpty())
                unnamed << QStringLiteral("%1 (%2)")
                               .arg(QString::fromLatin1(iface->object()->metaObject()->className()))
                               .arg(int(iface->role()));
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
        // Without a lower bound, an empty or cut off tree would pass the name check with nothing
        // in it.
        QVERIFY2(interactive >= 25, qPrintable(QString::number(interactive)));

        for (const QString& name :
             {QStringLiteral("Primario"), QStringLiteral("Ver todo"), QStringLiteral("Entrar"),
              QStringLiteral("Resolución"), QStringLiteral("Productos"), QStringLiteral("Brillo"),
              QStringLiteral("Buscar productos"), QStringLiteral("Áreas seguras"),
              QStringLiteral("Ajustes")})
            QVERIFY2(findAccessible(page.get(), name), qPrintable(name));
        // Disabled and busy buttons say so.
        QAccessibleInterface* busy =
            findAccessible(page.get(), QStringLiteral("Guardando"), QAccessible::Button);
        // A busy button must report both states: busy tells why it does not react, disabled that
        // it does not. The leading pointer test keeps a failed search from being dereferenced.
        QVERIFY(busy && busy->state().busy && busy->state().disabled);
        QAccessibleInterface* idle =
            findAccessible(page.get(), QStringLiteral("Sin acción"), QAccessible::Button);
        // Pressing a disabled button through accessibility must be refused, which
        // pressAccessible() reports as false.
        QVERIFY(idle && idle->state().disabled && !pressAccessible(idle));
        // A tab reports its selection and is pressed like a screen reader would.
        QAccessibleInterface* chat =
            findAccessible(page.get(), QStringLiteral("Chat"), QAccessible::PageTab);
        // The tab must start unselected, or the press below would prove nothing. It is selectable
        // but not checkable, so that it is announced as a tab and not as a toggle.
        QVERIFY(chat && !chat->state().selected && chat->state().selectable);
        QVERIFY(!chat->state().checkable);
        QVERIFY(pressAccessible(chat));
        QVERIFY(chat->state().selected);
        QAccessibleInterface* toggle =
            findAccessible(page.get(), QStringLiteral("Áreas seguras"), QAccessible::CheckBox);
        // This toggle starts on, so one press must turn it off. The state is asked for again after
        // the press because state() returns a value, not a live view.
        QVERIFY(toggle && toggle->state().checked);
        QVERIFY(pressAccessible(toggle));
        QVERIFY(!toggle->state().checked);
    }
};

QTEST_MAIN(TestGallery)
#include "tst_gallery.moc"
