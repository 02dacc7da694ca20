/*
 * Checks the kit's components and looks one by one, partly through static functions that turn
 * plain values into initials, colours, bars or texts, and partly through real widgets driven by
 * synthetic clicks and keys. Tests share no state: the widgets a test needs are made and dropped
 * inside it, and only the fonts are loaded once for the whole run. Several tests are tables, where
 * a slot ending in _data fills the rows and the slot of the same name runs once per row. Expected
 * colours are either fixed literals or taken from the tokens, depending on whether the value
 * itself or the choice of token is being pinned.
 */
#include "ui/kit/kit.h"
#include "ui/kit/paint.h"
#include "ui/theme/tokens.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using namespace zo::ui;

class TestKit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the other slots. If the fonts fail to load Qt Test skips the tests, which
    // is wanted here because text widths and line counts depend on the font.
    void initTestCase() { QVERIFY(loadFonts().ok()); }

    void avatarInitials_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("empty") << QString() << QStringLiteral("?");
        QTest::newRow("spaces") << QStringLiteral("   ") << QStringLiteral("?");
        // A single word gives its first two letters in capitals, and a single letter stands alone.
        QTest::newRow("one word") << QStringLiteral("lucía") << QStringLiteral("LU");
        QTest::newRow("one letter") << QStringLiteral("x") << QStringLiteral("X");
        QTest::newRow("two words") << QStringLiteral("Ana Pérez") << QStringLiteral("AP");
        // With three words the middle one is left out: "tienda sol andino" gives T and A. Outer
        // blanks, doubled blanks and tabs all act as plain separators.
        QTest::newRow("first and last")
            << QStringLiteral("  tienda  sol\tandino ") << QStringLiteral("TA");
    }
    void avatarInitials() {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(SAvatar::initials(name), initials);
    }

    void avatarColour_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRgb>("colour");
        // "A" = 65, 65 % 8 = 1; "AB" = 131, 131 % 8 = 3; "" = 0.
        QTest::newRow("empty") << QString() << QRgb(0xFF7C3AED);
        QTest::newRow("A") << QStringLiteral("A") << QRgb(0xFFBE185D);
        QTest::newRow("AB") << QStringLiteral("AB") << QRgb(0xFFB45309);
        // "H" is 72, and 72 % 8 = 0, so it shares the first colour with the empty name.
        QTest::newRow("H") << QStringLiteral("H") << QRgb(0xFF7C3AED);
        // "G" is 71, and 71 % 8 = 7, the last index that the remainder can give.
        QTest::newRow("G") << QStringLiteral("G") << QRgb(0xFF9333EA);
    }
    void avatarColour() {
        QFETCH(QString, name);
        QFETCH(QRgb, colour);
        QCOMPARE(SAvatar::colorFor(name).rgba(), colour);
    }

    // White initials read 4.5:1 on every avatar colour.
    void avatarColoursCarryWhiteInitials() {
        // Relative luminance as WCAG defines it: each sRGB channel is scaled to 0..1 and made
        // linear, then weighted by how bright the eye finds it. The linear branch covers the
        // darkest values, the power curve the rest.
        const auto luminance = [](QRgb c) {
            const auto channel = [](int v) {
                const double x = v / 255.0;
                return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) +
                   0.0722 * channel(qBlue(c));
        };
        for (QRgb colour : avatarPalette) {
            // White has luminance 1, so the upper term is 1 + 0.05. A ratio of 4.5 means that a
            // palette colour may have a luminance of at most 1.05 / 4.5 - 0.05, about 0.183.
            const double ratio = 1.05 / (luminance(colour) + 0.05);
            QVERIFY2(ratio >= 4.5, qPrintable(QColor(colour).name()));
        }
    }

    // A figure's label is shown whole: on two lines in a narrow tile, on one in a wide one,
    // and never taller than its lines in a tall tile.
    void kpiTileLabelWraps_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("lines");
        QTest::newRow("narrow") << 190 << 2;
        QTest::newRow("wide") << 420 << 1;
    }
    void kpiTileLabelWraps() {
        QFETCH(int, width);
        QFETCH(int, lines);
        const QString text = QStringLiteral("Espectadores concurrentes");
        KpiTile tile(
            {.value = QStringLiteral("82"), .label = text, .tooltip = QStringLiteral("i")});
        // The height of 150 is far more than the label needs, so a label stretched to fill the
        // tile would fail the line count below.
        tile.setFixedSize(width, 150);
        tile.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tile));
        SText* label = nullptr;
        // The tile holds several texts, so the label is picked out by its content.
        for (SText* t : tile.findChildren<SText*>()) {
            if (t->text() == text)
                label = t;
        }
        QVERIFY(label);
        const qreal line = lineHeight(label->font());
        // Rounding absorbs the fraction of a pixel between the widget's whole height and the
        // font's line height. A label stretched well beyond its lines would still round to a
        // higher count.
        QCOMPARE(int(std::round(label->height() / line)), lines);
        // Guards the other side: the label must be tall enough for its wrapped text, or its last
        // line would be cut.
        QVERIFY(label->height() >= label->heightForWidth(label->width()));
        QVERIFY(label->geometry().right() < tile.width());
    }

    // A figure that moves changes its texts in place: the same widgets, the new texts, the
    // accessible name following; a tile made without a caption keeps none.
    // New counts in the tabs' labels change the same tabs in place; the chosen tab stays.
    void tabsChangeTheirLabelsInPlace() {
        // No tab has the index -1, so finding it unchanged at the end proves that new labels do
        // not report a choice.
        int chosen = -1;
        STabs tabs({.labels = {QStringLiteral("Pendientes (3)"), QStringLiteral("Aceptadas (0)")},
                    .index = 1,
                    .equalWidths = false},
                   [&chosen](int i) { chosen = i; });
        // Keeps the pointers, so the comparison after the change shows the very same widgets in
        // the same order, not equal-looking new ones. Rebuilt tabs would lose things such as
        // keyboard focus.
        const QList<Control*> before = tabs.findChildren<Control*>();
        QCOMPARE(before.size(), 2);
        const int narrow = before.first()->sizeHint().width();
        tabs.setLabels({QStringLiteral("Pendientes (1234)"), QStringLiteral("Aceptadas (0)")});
        QCOMPARE(tabs.findChildren<Control*>(), before);
        QCOMPARE(before.first()->accessibleName(), QStringLiteral("Pendientes (1234)"));
        // The tabs do not share one width here, so the longer count has to widen its own tab.
        QVERIFY(before.first()->sizeHint().width() > narrow);
        QCOMPARE(tabs.options().labels.first(), QStringLiteral("Pendientes (1234)"));
        QCOMPARE(tabs.index(), 1);
        QCOMPARE(chosen, -1);
        // Another number of tabs is not a change of labels.
        tabs.setLabels({QStringLiteral("Una")});
        // The list of one label is ignored as a whole, leaving both tabs with their former labels.
        QCOMPARE(tabs.options().labels.size(), 2);
    }

    void kpiTileChangesInPlace() {
        KpiTile tile({.value = QStringLiteral("3"),
                      .label = QStringLiteral("Pendientes"),
                      .caption = QStringLiteral("Bs. 10 en juego")});
        // As with the tabs, comparing pointers shows that the texts were changed and not replaced.
        const QList<SText*> before = tile.findChildren<SText*>();
        tile.setValue(QStringLiteral("4"));
        tile.setCaption(QStringLiteral("Bs. 25 en juego"));
        QCOMPARE(tile.findChildren<SText*>(), before);
        QStringList texts;
        for (SText* t : before)
            texts << t->text();
        QVERIFY(texts.contains(QStringLiteral("4")));
        QVERIFY(texts.contains(QStringLiteral("Bs. 25 en juego")));
        QVERIFY(!texts.contains(QStringLiteral("3")));
        // The accessible name joins label and value, and must be rebuilt when the value changes.
        QCOMPARE(tile.accessibleName(), QStringLiteral("Pendientes: 4"));

        KpiTile bare({.value = QStringLiteral("1"), .label = QStringLiteral("Vistas")});
        // Counts the texts before the caption is set. A tile made without one has no place for it,
        // so the call must not add a widget.
        const qsizetype parts = bare.findChildren<SText*>().size();
        bare.setCaption(QStringLiteral("nunca"));
        QCOMPARE(bare.findChildren<SText*>().size(), parts);
    }

    void levelBars_data() {
        QTest::addColumn<double>("level");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<QString>("bars"); // o off, g green, a amber, r red
        // One letter stands for one bar, from the quiet end to the loud end. With ten bars the
        // first seven are green, the next two amber and the last red; a bar takes its colour from
        // its position, and only if it is lit.
        QTest::newRow("silent") << 0.0 << 10 << false << QStringLiteral("oooooooooo");
        QTest::newRow("half") << 0.5 << 10 << false << QStringLiteral("gggggooooo");
        // 0.8 of 10 lights eight bars. The first replacement turns the bar at index 7 amber and
        // the second leaves index 6 green, so the expected string is "gggggggaoo".
        QTest::newRow("loud") << 0.8 << 10 << false
                              << QStringLiteral("ggggggggoo")
                                     .replace(7, 1, QLatin1Char('a'))
                                     .replace(6, 1, QLatin1Char('g'));
        QTest::newRow("full") << 1.0 << 10 << false << QStringLiteral("gggggggaar");
        // A level above 1 is held at the full count, giving the same bars as 1.0.
        QTest::newRow("over") << 1.7 << 10 << false << QStringLiteral("gggggggaar");
        // Muting wins over the level: even at 1.0 no bar is lit.
        QTest::newRow("muted") << 1.0 << 10 << true << QStringLiteral("oooooooooo");
        // 0.26 of 4 is 1.04, which gives one lit bar: "gooo".
        QTest::newRow("rounded") << 0.26 << 4 << false
                                 << QStringLiteral("oooo").replace(0, 1, QLatin1Char('g'));
    }
    void levelBars() {
        QFETCH(double, level);
        QFETCH(int, count);
        QFETCH(bool, muted);
        QFETCH(QString, bars);
        QString got;
        // The lit count is worked out once from the level, then barAt decides for one position at
        // a time. Spelling the bars as letters makes a failure show the whole meter in one string.
        const int lit = LevelBars::litCount(level, count);
        for (int i = 0; i < count; ++i) {
            switch (LevelBars::barAt(i, count, lit, muted)) {
            case LevelBars::Bar::off:
                got += QLatin1Char('o');
                break;
            case LevelBars::Bar::green:
                got += QLatin1Char('g');
                break;
            case LevelBars::Bar::amber:
                got += QLatin1Char('a');
                break;
            case LevelBars::Bar::red:
                got += QLatin1Char('r');
                break;
            }
        }
        QCOMPARE(got, bars);
    }

    void stockChip_data() {
        QTest::addColumn<int>("quantity");
        QTest::addColumn<bool>("showCount");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << true << QStringLiteral("Sin stock");
        // A count below zero reads as no stock, and the number is not shown.
        QTest::newRow("negative") << -2 << true << QStringLiteral("Sin stock");
        // Five is the highest count still called low; the row with 6 pins the other side of that
        // border.
        QTest::newRow("low") << 5 << true << QStringLiteral("Stock bajo (5)");
        QTest::newRow("low no count") << 1 << false << QStringLiteral("Stock bajo");
        QTest::newRow("ok") << 6 << true << QStringLiteral("En stock (6)");
        QTest::newRow("ok no count") << 40 << false << QStringLiteral("En stock");
    }
    void stockChip() {
        QFETCH(int, quantity);
        QFETCH(bool, showCount);
        QFETCH(QString, text);
        QCOMPARE(StockChip::textOf(quantity, showCount), text);
    }

    void studioCard() {
        const CardStyle plain = SC::card();
        QCOMPARE(plain.fill.rgba(), studio::panel);
        QCOMPARE(plain.border.rgba(), studio::line);
        QCOMPARE(plain.borderWidth, 1.0);
        QCOMPARE(plain.radius, 14.0);
        const CardStyle selected = SC::card(std::nullopt, std::nullopt, true);
        QCOMPARE(selected.fill.rgba(), QRgb(0xFF1C1646));
        QCOMPARE(selected.border.rgba(), QRgb(0xFF5B3FE0));
        QCOMPARE(selected.borderWidth, 1.4);
        // The border comes first and the fill second. Colours given by the caller win over those
        // of the selected look, even though selected is true here.
        const CardStyle given = SC::card(QColor(Qt::red), QColor(Qt::blue), true);
        QCOMPARE(given.fill, QColor(Qt::blue));
        QCOMPARE(given.border, QColor(Qt::red));
    }

    // A card with a selection time eases into the selected look: part way after half the
    // time, the selected look at the end; without one it changes at once.
    void cardEasesIntoSelection() {
        QWidget host;
        ThemeScope::attach(&host, SC::theme());
        host.resize(200, 120);
        // Both cards start unselected in one shown window and differ only in the selection time,
        // so any difference between them comes from the easing.
        auto* easing = new Card(nullptr, {.selectionMs = 260}, &host);
        easing->setGeometry(0, 0, 100, 100);
        auto* instant = new Card(nullptr, {}, &host);
        instant->setGeometry(100, 0, 100, 100);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Paints the card into an image and reads a pixel well inside it, away from the border and
        // the rounded corners. This sees the colour really painted, midway through an animation
        // included.
        const auto fillOf = [](Card* card) {
            return card->grab().toImage().pixelColor(50, 50).rgba();
        };
        const QRgb plain = fillOf(easing);
        easing->setSelected(true);
        instant->setSelected(true);
        // The state changes at once; only the painting takes time to follow.
        QVERIFY(easing->isChecked());
        const QRgb selected = SC::card(std::nullopt, std::nullopt, true).fill.rgba();
        // Read without turning the event loop, so a card without a selection time has no chance to
        // hide a delay.
        QCOMPARE(fillOf(instant), selected);
        // 110 of 260 ms is about two fifths of the way, which leaves room for a slow timer before
        // the end is reached.
        QTest::qWait(110);
        const QRgb middle = fillOf(easing);
        QVERIFY(middle != plain && middle != selected);
        QTRY_COMPARE(fillOf(easing), selected);
        // Clearing the selection has to bring back the plain fill too.
        easing->setSelected(false);
        QTRY_COMPARE(fillOf(easing), plain);
    }

    void themes() {
        QCOMPARE(ZoTheme::light().colors.primary.rgba(), brand::primaryLight);
        QCOMPARE(ZoTheme::dark().colors.primary.rgba(), brand::primaryDark);
        QCOMPARE(ZoTheme::light().colors.error.rgba(), brand::error);
        QCOMPARE(SC::theme().colors.background.rgba(), studio::background);
        QCOMPARE(ZoFonts::title(20).color.rgba(), brand::ink);
        QCOMPARE(ZoFonts::title(20).font.weight(), QFont::ExtraBold);
        // The spacing is -0.3, compared with a small tolerance because the font may not store the
        // fraction exactly.
        QVERIFY(qAbs(ZoFonts::title(20).font.letterSpacing() + 0.3) < 0.01);
        QCOMPARE(SC::title(19).color.rgba(), studio::text);
        // Studio button colours are the studio's own.
        const auto primary = SButton::colorsFor(SButton::Kind::primary, SC::theme());
        QCOMPARE(primary.fill.rgba(), studio::primary);
        const auto danger = SButton::colorsFor(SButton::Kind::danger, SC::theme());
        QCOMPARE(danger.fill.rgba(), QRgb(0xFF3D1726));
        QCOMPARE(danger.text.rgba(), QRgb(0xFFFF6B7A));
        QCOMPARE(danger.border.rgba(), QRgb(0xFF6B2336));
        const auto soft = SButton::colorsFor(SButton::Kind::soft, SC::theme());
        QCOMPARE(soft.fill.rgba(), QRgb(0xFF2B2170));
        QCOMPARE(soft.border.rgba(), QRgb(0xFF5B3FE0));
    }

    void themeLookup() {
        QWidget studioRoot;
        ThemeScope::attach(&studioRoot, SC::theme());
        QWidget brandRoot;
        ThemeScope::attach(&brandRoot, ZoTheme::light());
        // Two levels below the root, with no scope of its own or on its parent, so the look is
        // found only by climbing more than one step.
        auto* deep = new QWidget(new QWidget(&brandRoot));
        QCOMPARE(Theme::of(deep).look, Look::brandLight);
        QCOMPARE(Theme::of(&studioRoot).look, Look::studio);
        QWidget orphan;
        // A widget with no scope above it falls back to the studio look.
        QCOMPARE(Theme::of(&orphan).look, Look::studio);
    }

    // The brand look follows the system's dark mode with a 200 ms transition; the studio never
    // does.
    void brandFollowsSystem() {
        auto appearance = std::make_unique<SystemAppearance>();
        // Sets the starting point by hand, so the test does not depend on the mode of the machine
        // it runs on. The appearance is declared before the widgets and therefore outlives the
        // scope that was given a reference to it.
        appearance->setDark(false);
        QWidget brandRoot;
        ThemeScope* brandScope = ThemeScope::attachBrand(&brandRoot, *appearance);
        QWidget studioRoot;
        ThemeScope::attach(&studioRoot, SC::theme());
        QCOMPARE(Theme::of(&brandRoot).colors.primary.rgba(), brand::primaryLight);

        appearance->setDark(true);
        QVERIFY(brandScope->animating());
        // The colours are still on their way right after the switch. A jump straight to the dark
        // look would fail here.
        QVERIFY(Theme::of(&brandRoot).colors.primary.rgba() != brand::primaryDark);
        // Leaves the 200 ms transition ample room on a busy machine.
        QTRY_VERIFY_WITH_TIMEOUT(!brandScope->animating(), 1000);
        QCOMPARE(Theme::of(&brandRoot).look, Look::brandDark);
        QCOMPARE(Theme::of(&brandRoot).colors.primary.rgba(), brand::primaryDark);
        QCOMPARE(Theme::of(&studioRoot).look, Look::studio);
        QCOMPARE(Theme::of(&studioRoot).colors.primary.rgba(), studio::primary);
        // The way back must animate and settle as well, so the scope is still listening after its
        // first change.
        appearance->setDark(false);
        QTRY_VERIFY_WITH_TIMEOUT(!brandScope->animating(), 1000);
        QCOMPARE(Theme::of(&brandRoot).colors.primary.rgba(), brand::primaryLight);
    }

    void buttonStates() {
        int pressed = 0;
        // A button without an action is disabled from the start, so it cannot be pressed to no
        // effect.
        SButton none({.label = QStringLiteral("Sin acción")}, nullptr);
        QVERIFY(!none.isEnabled());
        SButton button({.label = QStringLiteral("Guardar")}, [&pressed] { ++pressed; });
        QVERIFY(button.isEnabled());
        QCOMPARE(button.focusPolicy(), Qt::StrongFocus);
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::keyClick(&button, Qt::Key_Return);
        QTest::keyClick(&button, Qt::Key_Space);
        // One press each from the mouse, Return and Space; a key that fired twice would show here.
        QCOMPARE(pressed, 3);
        button.setBusy(true);
        QVERIFY(!button.isEnabled());
        // The click is still sent to the widget, but a busy button is disabled and must not run
        // its action, which prevents a second submission.
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(pressed, 3);
        button.setBusy(false);
        QVERIFY(button.isEnabled());
        // Without a label the button is a square with the given height as its side, and the
        // tooltip doubles as its accessible name.
        SButton square({.icon = icon::close, .height = 40, .tooltip = QStringLiteral("Cerrar")},
                       [] {});
        QCOMPARE(square.sizeHint(), QSize(40, 40));
        QCOMPARE(square.accessibleText(), QStringLiteral("Cerrar"));
    }

    // A value that changes (a slider's reading) keeps its width: every digit takes the
    // widest digit's cell, though Inter's own figures differ in width.
    void tabularFiguresKeepTheWidth_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        // Both texts of a row have the same length and the same signs and letters, so any
        // difference in width can come only from the digits.
        QTest::newRow("ones and zeros") << QStringLiteral("111") << QStringLiteral("000");
        QTest::newRow("decibels") << QStringLiteral("-11 dB") << QStringLiteral("-48 dB");
        QTest::newRow("percent") << QStringLiteral("+17%") << QStringLiteral("+80%");
    }
    void tabularFiguresKeepTheWidth() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        const QFont font = bodyFont(14, 700);
        QVERIFY(textWidth(font, a) != textWidth(font, b)); // the font's own figures differ
        QCOMPARE(tabularWidth(font, a), tabularWidth(font, b));
        // The same rule seen through the widget: equal size hints mean that a layout does not
        // shift when the reading changes.
        SText first({.text = a, .size = 14, .weight = 700, .tabular = true});
        SText second({.text = b, .size = 14, .weight = 700, .tabular = true});
        QCOMPARE(first.sizeHint(), second.sizeHint());
    }

    // Every look of the one button class: the kind picks the colours from the tokens.
    void buttonKindsUseTheTokens_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("text");
        // Expected colours come from the theme itself, so a changed token value does not break
        // these rows; only a kind that picks another token does. The literal values are pinned in
        // themes.
        const Tokens c = SC::theme().colors;
        // The kind travels through the table as an int and is cast back in the test.
        QTest::newRow("primary") << int(SButton::Kind::primary) << c.primary << c.onPrimary;
        QTest::newRow("violet outline") << int(SButton::Kind::violetOutline) << c.panel << c.accent;
        QTest::newRow("glass") << int(SButton::Kind::glass) << c.glass << c.onGlass;
        QTest::newRow("live") << int(SButton::Kind::live) << c.live << c.onPrimary;
    }
    void buttonKindsUseTheTokens() {
        QFETCH(int, kind);
        QFETCH(QColor, fill);
        QFETCH(QColor, text);
        const SButton::Colors colors = SButton::colorsFor(SButton::Kind(kind), SC::theme());
        QCOMPARE(colors.fill, fill);
        QCOMPARE(colors.text, text);
    }

    // Options set again unchanged tell assistive technologies nothing new; a change does.
    void buttonOptionsChangeOnlyOnARealChange() {
        SButton button({.label = QStringLiteral("Salir en vivo"), .kind = SButton::Kind::live},
                       [] {});
        SButton::Options same = button.options();
        button.setOptions(same);
        QCOMPARE(button.accessibleText(), QStringLiteral("Salir en vivo"));
        SButton::Options busy = same;
        busy.label = QStringLiteral("Conectando…");
        busy.busy = true;
        button.setOptions(busy);
        QVERIFY(button.isBusy());
        QVERIFY(!button.isEnabled());
        QCOMPARE(button.accessibleText(), QStringLiteral("Conectando…"));
        // Built from the first options, not from the busy ones, so setting it also has to end the
        // busy state. Otherwise the button would still be disabled below.
        SButton::Options dimmed = same;
        dimmed.dimmed = true;
        button.setOptions(dimmed);
        QVERIFY(button.isEnabled()); // dimmed, still tappable
    }

    // The brand's error line and the studio's error box are one component in two styles.
    void formErrorStyles() {
        const QString text = QStringLiteral("Revisá el correo y la contraseña.");
        FormError box(text);
        ZoErrorLine line(text);
        QCOMPARE(line.text(), text);
        QCOMPARE(line.accessibleText(), text);
        // The line really is a FormError, so code that looks for the base type finds it too.
        QVERIFY(qobject_cast<FormError*>(&line));
        // The line has no box around it, so it is lower than the box at the same width.
        QVERIFY(line.heightForWidth(320) < box.heightForWidth(320));
        // The lower bound keeps the first comparison honest: a line that collapsed to nothing
        // would also be lower than the box.
        QVERIFY(line.heightForWidth(320) >= 22);
    }

    // The top bar's icon button: a badge for counts above zero, and the bar's reaction.
    void iconButtonStyles() {
        int pressed = 0;
        // The bar style asks for 40 by 40; the button further down names no style and comes out at
        // 32 by 32.
        IconButton bar(
            icon::notifications, QStringLiteral("Notificaciones"), [&pressed] { ++pressed; },
            IconButtonStyles::bar);
        QCOMPARE(bar.sizeHint(), QSize(40, 40));
        QCOMPARE(bar.accessibleText(), QStringLiteral("Notificaciones"));
        bar.setBadge(3);
        QCOMPARE(bar.badge(), 3);
        bar.show();
        QTest::mouseClick(&bar, Qt::LeftButton);
        QCOMPARE(pressed, 1);
        IconButton none(icon::more_vert, QStringLiteral("Más"), nullptr);
        // Without an action the button keeps its size but is disabled; giving it one later enables
        // it again.
        QCOMPARE(none.sizeHint(), QSize(32, 32));
        QVERIFY(!none.isEnabled());
        none.setAction([&pressed] { ++pressed; });
        QVERIFY(none.isEnabled());
    }

    void dropdown() {
        QString chosen;
        SDropdown d({.value = QStringLiteral("b"),
                     .items = {{QStringLiteral("a"), QStringLiteral("Uno")},
                               {QStringLiteral("b"), QStringLiteral("Dos")}}},
                    [&chosen](const QString& v) { chosen = v; });
        QCOMPARE(d.shownText(), QStringLiteral("Dos"));
        d.show();
        // Up moves from the second item to the first directly on the closed control. The callback
        // receives the item's value "a", while the control shows its label "Uno".
        QTest::keyClick(&d, Qt::Key_Up);
        QCOMPARE(chosen, QStringLiteral("a"));
        QCOMPARE(d.shownText(), QStringLiteral("Uno"));
        // A value that matches none of the items shows a dash instead of a wrong choice, and a
        // null callback disables the control.
        SDropdown unknown(
            {.value = QStringLiteral("z"), .items = {{QStringLiteral("a"), QStringLiteral("Uno")}}},
            nullptr);
        QCOMPARE(unknown.shownText(), QStringLiteral("—"));
        QVERIFY(!unknown.isEnabled());
    }

    void switchAndRow() {
        QList<bool> changes;
        ToggleRow row(QStringLiteral("Áreas seguras"), {}, false,
                      [&changes](bool on) { changes << on; });
        row.show();
        QTest::keyClick(&row, Qt::Key_Space);
        QVERIFY(row.isChecked());
        QTest::mouseClick(&row, Qt::LeftButton);
        QVERIFY(!row.isChecked());
        // Records the order as well as the number: the key turns the row on, the click turns it
        // off, and each change is reported once with its new state.
        QCOMPARE(changes, (QList<bool>{true, false}));
    }

    void presence() {
        // The dot shows its state by drawing alone, so the accessible text carries the short state
        // and the tooltip the full sentence.
        PresenceDot here(true);
        QCOMPARE(here.accessibleText(), QStringLiteral("En vivo"));
        QCOMPARE(here.toolTip(), QStringLiteral("Está mirando tu vivo ahora"));
        PresenceDot away(false);
        QCOMPARE(away.accessibleText(), QStringLiteral("En espera"));
        QCOMPARE(away.toolTip(), QStringLiteral("No está mirando el vivo en este momento"));
    }

    void liveAndViewers() {
        using namespace std::chrono_literals;
        // 3909 s is 1 × 3600 + 5 × 60 + 9, shown as 01:05:09 with each part padded to two digits.
        LiveBadge badge({.onAir = true, .onAirFor = 3909s});
        QCOMPARE(badge.accessibleText(), QStringLiteral("En vivo 01:05:09"));
        // 1500 is shortened to 1.5K, with a point as the decimal mark.
        ViewersBadge viewers(1500);
        QCOMPARE(viewers.accessibleText(), QStringLiteral("1.5K espectadores"));
    }
};

// Provides main with an application object, which the widgets need. The moc output is included
// after it because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestKit)
#include "tst_kit.moc"
