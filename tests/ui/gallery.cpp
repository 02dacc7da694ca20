/*
 * Builds one page that shows the kit's widgets side by side in chosen states, with fixed texts and
 * figures. section() wraps a list of widgets in a titled panel and puts it into the page's grid;
 * buildGallery() makes the page, its header row and the panels, then returns the page. Larger
 * groups are first laid out in a container widget, which goes to section() as a single item. The
 * callbacks do nothing, so using a control triggers no work outside the widget itself.
 */
#include "gallery.h"

#include "ui/kit/kit.h"

#include <QGridLayout>
#include <QLineEdit>

using namespace std::chrono_literals;

namespace zo::ui::test {
namespace {

// Lays the items out in a row, or in a column when vertical is set, under a small title. The panel
// is returned already placed in a single grid cell; a wider span has to be set by the caller.
QWidget* section(QWidget* parent, QGridLayout* grid, int row, int col, const QString& title,
                 const QList<QWidget*>& items, bool vertical = false) {
    auto* host = new QWidget(parent);
    auto* box = new QVBoxLayout(host);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(10);
    box->addWidget(
        new SText({.text = title, .size = 12, .weight = 700, .color = &Tokens::faintText}, host));
    // The cast gives both branches a common type, since pointers to the two layout classes do not
    // convert to each other.
    QBoxLayout* line = vertical ? static_cast<QBoxLayout*>(new QVBoxLayout) : new QHBoxLayout;
    line->setSpacing(10);
    for (QWidget* w : items) {
        // Items arrive without a parent or with the page as theirs; from here on the host owns
        // them.
        w->setParent(host);
        // In a row, items keep their own height and are centred, so a 44-pixel avatar lines up
        // with smaller ones. In a column, the empty alignment lets an item fill the width.
        line->addWidget(w, 0, vertical ? Qt::Alignment() : Qt::AlignVCenter);
    }
    // Takes up the spare space, so the items stay together at the start instead of spreading out.
    line->addStretch();
    box->addLayout(line);
    auto* panel = new SPanel(host, {.padding = 18}, parent);
    grid->addWidget(panel, row, col);
    return panel;
}

} // namespace

QWidget* buildGallery() {
    // Has no parent, so the caller owns the page and, through it, the widgets placed on it.
    auto* page = new QWidget;
    // A plain QWidget inside another paints no background of its own unless this is set.
    page->setAutoFillBackground(true);
    auto* root = new QVBoxLayout(page);
    root->setContentsMargins(28, 24, 28, 28);
    root->setSpacing(18);
    // Captures nothing, so the buttons can keep it after this function returns. It gives them an
    // action, in contrast to the controls that get nullptr.
    const auto noop = [] {};

    auto* top = new QHBoxLayout;
    top->addWidget(new ZoWordmark(30, std::nullopt, QStringLiteral("Studio"), page));
    // Pushes the two badges to the right edge.
    top->addStretch();
    // 3909 seconds are 1 hour, 5 minutes and 9 seconds, so the clock has to show hours; a later
    // badge with 65 seconds covers the short form.
    top->addWidget(new LiveBadge({.onAir = true, .onAirFor = 3909s}, page));
    // Above one thousand, to compare with the 999 further down.
    top->addWidget(new ViewersBadge(1250, 1, page));
    root->addLayout(top);
    root->addWidget(new PageHeader(
        QStringLiteral("Componentes"),
        QStringLiteral("Todos los controles del estudio en sus estados."),
        {new SButton({.label = QStringLiteral("Nuevo producto"), .icon = icon::add}, noop),
         new SquareButton(icon::settings, QStringLiteral("Ajustes"), noop)},
        page));

    // Cells are given by row and column, so the order of the calls below does not decide where a
    // panel appears.
    auto* grid = new QGridLayout;
    grid->setSpacing(16);
    root->addLayout(grid);

    // The first button names no kind and shows the default; the other four set one explicitly.
    section(
        page, grid, 0, 0, QStringLiteral("BOTONES"),
        {new SButton({.label = QStringLiteral("Primario"), .icon = icon::bolt}, noop),
         new SButton({.label = QStringLiteral("Contorno"), .kind = SButton::Kind::outline}, noop),
         new SButton(
             {.label = QStringLiteral("Suave"), .kind = SButton::Kind::soft, .icon = icon::tune},
             noop),
         new SButton({.label = QStringLiteral("Borrar"),
                      .kind = SButton::Kind::danger,
                      .icon = icon::delete_},
                     noop),
         new SButton({.label = QStringLiteral("Aceptar"),
                      .kind = SButton::Kind::success,
                      .icon = icon::check},
                     noop)});
    // A busy button has an action but is at work, while the one after it gets nullptr and shows
    // how a button without an action looks.
    section(page, grid, 0, 1, QStringLiteral("ESTADOS Y VARIANTES"),
            {new SButton({.label = QStringLiteral("Guardando"), .busy = true}, noop),
             new SButton({.label = QStringLiteral("Sin acción"), .kind = SButton::Kind::outline},
                         nullptr),
             new MiniButton(QStringLiteral("Mini"), noop),
             new VioletOutlineButton(QStringLiteral("Violeta"), noop, icon::add),
             new SLink(QStringLiteral("Ver todo"), noop)});
    section(
        page, grid, 3, 0, QStringLiteral("BOTONES DE ÍCONO"),
        {new IconButton(icon::more_horiz, QStringLiteral("Más"), noop),
         new IconButton(icon::visibility, QStringLiteral("Ocultar"), noop, IconButtonStyles::plain),
         [&] {
             // Built in a lambda that is called on the spot, because the badge is set by a method
             // after construction and the list takes expressions.
             auto* bell = new IconButton(icon::notifications, QStringLiteral("Avisos"), noop,
                                         IconButtonStyles::bar);
             bell->setBadge(4);
             return bell;
         }(),
         new RoundButton({icon::screen_share, QStringLiteral("Compartir\npantalla")}),
         [&] {
             // This round button gets an action through a setter, while the one before it gets
             // none, so the two cases stand next to each other.
             auto* mic = new RoundButton({icon::mic_off, QStringLiteral("Micrófono"), false, true});
             mic->setAction(noop);
             return mic;
         }(),
         new TextButton({.label = QStringLiteral("Entrar con otra cuenta")}, noop)});
    // Stacked in a column because the heights differ widely, 34 against 56, and the error line
    // needs the width. These buttons override the default sizes one by one.
    section(page, grid, 3, 1, QStringLiteral("SOBRE LA IMAGEN Y EN VIVO"),
            {new SButton({.label = QStringLiteral("9:16"),
                          .kind = SButton::Kind::glass,
                          .height = 34,
                          .fontSize = 13,
                          .padding = 12,
                          .trailingIcon = icon::keyboard_arrow_down},
                         noop),
             new SButton({.label = QStringLiteral("Salir en vivo"),
                          .kind = SButton::Kind::live,
                          .icon = icon::sensors,
                          .height = 56,
                          .fontSize = 17,
                          .padding = 22,
                          .radius = 16,
                          .titleFont = true,
                          .glow = true},
                         noop),
             new ZoErrorLine(QStringLiteral("Revisá el correo y la contraseña."))},
            true);
    // The pills show a dot, an icon and an outline in turn. The stock chips cover none left, a
    // small quantity and a larger one: 0, 3 and 24.
    section(
        page, grid, 1, 0, QStringLiteral("PÍLDORAS Y CHIPS"),
        {new SPill({.text = QStringLiteral("Pendiente"), .color = &Tokens::warning, .dot = true}),
         new SPill({.text = QStringLiteral("Pagado"),
                    .color = &Tokens::success,
                    .icon = icon::check_circle}),
         new SPill(
             {.text = QStringLiteral("Cancelado"), .color = &Tokens::danger, .outlined = true}),
         new StockChip({.quantity = 0}), new StockChip({.quantity = 3}),
         new StockChip({.quantity = 24}), new NewChip});
    // Covers a rise, a fall, no change and a value in points. The last one sets just a suffix and
    // no value, which is the case of having nothing to compare with.
    section(page, grid, 1, 1, QStringLiteral("INDICADORES"),
            {new Delta({.value = 0.05}), new Delta({.value = -0.25, .badge = true}),
             new Delta({.value = 0.0, .badge = true}), new Delta({.value = 0.012, .points = true}),
             new Delta({.suffix = QStringLiteral("vs. anterior")}), new PresenceDot(true),
             new PresenceDot(false), new DotLabel(&Tokens::accent, QStringLiteral("Etiqueta"))});
    section(page, grid, 2, 0, QStringLiteral("PERSONAS, BANDERAS, IMÁGENES"),
            {new SAvatar(QStringLiteral("Ana Pérez")), new SAvatar(QStringLiteral("lucía")),
             new SAvatar(QString()), new SAvatar(QStringLiteral("Tienda Sol Andino"), {}, 44),
             new CountryFlag(QStringLiteral("BO")), new CountryFlag(QStringLiteral("??")),
             new NetImage({.width = 56, .height = 56, .radius = 12}),
             new IconBadge(icon::inventory_2), new IconBadge(icon::sell, &Tokens::success)});
    // 65 seconds are 1 minute and 5 seconds. The level bars show a high level, a middle one and a
    // muted one whose level is still 0.8.
    section(page, grid, 2, 1, QStringLiteral("EN VIVO"),
            {new LiveBadge({.onAir = true, .onAirFor = 65s}),
             new LiveBadge({.onAir = false, .withClock = false}), new ViewersBadge(999),
             new LevelBars({.level = 0.92}), new LevelBars({.level = 0.5}),
             new LevelBars({.level = 0.8, .muted = true}), new Spinner(22)});
    // Groups the two tiles into one item, so they can stand 24 pixels apart instead of the 10 that
    // section() puts between items.
    auto* kpis = new QWidget(page);
    auto* kpiRow = new QHBoxLayout(kpis);
    kpiRow->setContentsMargins(0, 0, 0, 0);
    kpiRow->setSpacing(24);
    kpiRow->addWidget(
        new KpiTile({.icon = icon::visibility,
                     .value = QStringLiteral("12.4K"),
                     .label = QStringLiteral("Espectadores"),
                     .caption = QStringLiteral("Pico: 1.3K"),
                     .tooltip = QStringLiteral("Personas distintas que vieron el vivo"),
                     .delta = 0.05,
                     .suffix = QStringLiteral("vs. el anterior")},
                    kpis));
    // Differs from the first tile on purpose: an icon colour, a negative change shown inline, and
    // neither caption nor tooltip.
    kpiRow->addWidget(new KpiTile({.icon = icon::shopping_bag,
                                   .iconColor = &Tokens::success,
                                   .value = QStringLiteral("Bs 4.820"),
                                   .label = QStringLiteral("Ventas"),
                                   .delta = -0.25,
                                   .deltaInline = true,
                                   .suffix = QStringLiteral("vs. anterior")},
                                  kpis));
    section(page, grid, 3, 0, QStringLiteral("CIFRAS"), {kpis});
    // Three rows that section() could not lay out by itself, since it handles a single row or
    // column.
    auto* choices = new QWidget(page);
    auto* cl = new QVBoxLayout(choices);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(12);
    auto* r1 = new QHBoxLayout;
    // The value is matched against the first string of an item, its key, so "720" selects the
    // entry shown as "720p".
    r1->addWidget(new SDropdown(
        {.value = QStringLiteral("720"),
         .items = {{QStringLiteral("1080"), QStringLiteral("1080p")},
                   {QStringLiteral("720"), QStringLiteral("720p")}},
         .width = 140,
         .name = QStringLiteral("Resolución")},
        [](const QString&) {}, choices));
    // "x" is not among the keys, so nothing is selected, and the null callback adds the state
    // without an action.
    r1->addWidget(new SDropdown({.value = QStringLiteral("x"),
                                 .items = {{QStringLiteral("a"), QStringLiteral("A")}},
                                 .width = 120,
                                 .name = QStringLiteral("Sin elegir")},
                                nullptr, choices));
    // The stretch of 1 gives the search field the width left over by the dropdowns, which ask for
    // 140 and 120.
    r1->addWidget(new SSearchField(
                      QStringLiteral("Buscar productos"), [](const QString&) {}, {}, 40, choices),
                  1);
    cl->addLayout(r1);
    auto* r2 = new QHBoxLayout;
    // One switch on and one off; the text is passed to the switch itself, with no label widget
    // beside it.
    r2->addWidget(new SSwitch(
        true, [](bool) {}, QStringLiteral("Encendido"), choices));
    r2->addWidget(new SSwitch(
        false, [](bool) {}, QStringLiteral("Apagado"), choices));
    // An option is a key, a text and an icon; the selection names the key, so "v" picks the 9:16
    // segment.
    r2->addWidget(new SSegmented(
        {{QStringLiteral("v"), QStringLiteral("9:16"), icon::stay_current_portrait},
         {QStringLiteral("h"), QStringLiteral("16:9"), icon::stay_current_landscape}},
        QStringLiteral("v"), [](const QString&) {}, 36, choices));
    // Runs from 0 to 100 and stands at 40, away from both ends, so the filled and the empty part
    // of the track are visible.
    r2->addWidget(new StudioSlider(
                      0, 100, 40, [](int) {}, QStringLiteral("Brillo"), choices),
                  1);
    cl->addLayout(r2);
    // The index counts from zero, so 1 selects "Productos".
    cl->addWidget(new STabs(
        {.labels = {QStringLiteral("Chat"), QStringLiteral("Productos"), QStringLiteral("Ofertas"),
                    QStringLiteral("Pedidos")},
         .index = 1},
        [](int) {}, choices));
    // Passed as a column so that the block can fill the panel's width; in a row it would compete
    // with the trailing stretch for it.
    section(page, grid, 3, 1, QStringLiteral("ELECCIONES"), {choices}, true);

    auto* forms = new QWidget(page);
    auto* fl = new QVBoxLayout(forms);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->setSpacing(8);
    fl->addWidget(new FieldLabel(QStringLiteral("Título del vivo"), true, forms));
    auto* edit = new QLineEdit(forms);
    edit->setPlaceholderText(QStringLiteral("Ej.: Nuevas zapatillas de trekking"));
    // The label above is not linked to this field, so a screen reader needs the name set here. The
    // placeholder is just an example of what to type.
    edit->setAccessibleName(QStringLiteral("Título del vivo"));
    fl->addWidget(edit);
    // A fixed message: no field on this page is checked.
    fl->addWidget(new FormError(QStringLiteral("El precio tiene que ser mayor que cero."),
                                FormError::Style::box, forms));
    fl->addWidget(new ToggleRow(
        QStringLiteral("Áreas seguras"), QStringLiteral("Muestra las guías sobre la vista previa."),
        true, [](bool) {}, forms));
    fl->addWidget(
        new ValueRow(QStringLiteral("Latencia"), QStringLiteral("38 ms"), &Tokens::success, forms));
    fl->addWidget(new ThinBar(0.62, &Tokens::primary, 4, forms));
    // A column again, so the field and the rows extend across the panel.
    section(page, grid, 4, 0, QStringLiteral("FORMULARIOS"), {forms}, true);

    auto* notes = new QWidget(page);
    auto* nl = new QHBoxLayout(notes);
    nl->setContentsMargins(0, 0, 0, 0);
    // The note and the dashed box have a stretch of 1 and share the width between them; the
    // loading widget has none and keeps to its own size.
    nl->addWidget(
        new EmptyNote(
            icon::inventory_2, QStringLiteral("Todavía no hay productos"),
            QStringLiteral("Sumá tu primer producto para mostrarlo en el vivo."),
            new SButton({.label = QStringLiteral("Agregar producto"), .icon = icon::add}, noop),
            notes),
        1);
    // The text is created without a parent because it is handed to the frame as its content.
    auto* dashed = new Dashed(new SText({.text = QStringLiteral("Soltá la imagen acá"),
                                         .color = &Tokens::mutedText,
                                         .align = Qt::AlignCenter}),
                              {.color = &Tokens::accent, .padding = 18}, notes);
    // Centred so that the frame keeps its own height instead of growing to that of the note beside
    // it.
    nl->addWidget(dashed, 1, Qt::AlignVCenter);
    nl->addWidget(new Loading(notes));
    section(page, grid, 4, 1, QStringLiteral("NOTAS"), {notes}, true);

    auto* brandRow = new QWidget(page);
    auto* bl = new QHBoxLayout(brandRow);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(16);
    // Starts without a parent because it becomes the content of the card below.
    auto* cardBody = new QWidget;
    auto* cb = new QVBoxLayout(cardBody);
    cb->setContentsMargins(0, 0, 0, 0);
    cb->setSpacing(8);
    cb->addWidget(new ZoFieldLabel(QStringLiteral("Correo de tu tienda"), cardBody));
    auto* mail = new QLineEdit(cardBody);
    mail->setPlaceholderText(QStringLiteral("hola@mitienda.com"));
    // The label is a separate widget here too, so the field carries its own accessible name.
    mail->setAccessibleName(QStringLiteral("Correo de tu tienda"));
    cb->addWidget(mail);
    cb->addWidget(
        new ZoErrorLine(QStringLiteral("El correo o la contraseña no coinciden."), cardBody));
    cb->addWidget(new ZoPrimaryButton({.label = QStringLiteral("Entrar"), .fullWidth = true}, noop,
                                      cardBody));
    // The same button as above in its busy state, placed directly below for comparison.
    cb->addWidget(new ZoPrimaryButton(
        {.label = QStringLiteral("Entrar"), .fullWidth = true, .busy = true}, noop, cardBody));
    auto* card = new ZoCard(cardBody, {}, brandRow);
    // Fixes the width that the field and the full-width buttons fill; the notice beside it takes
    // the rest of the row.
    card->setFixedWidth(400);
    // Aligned to the top so that the card is not stretched when the notice is taller.
    bl->addWidget(card, 0, Qt::AlignTop);
    bl->addWidget(new ZoNotice(icon::wifi_off, QStringLiteral("No pudimos conectar con Zolvo"),
                               QStringLiteral("Revisá la conexión a internet y probá de nuevo."),
                               new ZoPrimaryButton({.label = QStringLiteral("Reintentar")}, noop),
                               ZoNotice::Tone::violet, brandRow),
                  1);
    section(page, grid, 5, 0, QStringLiteral("MARCA"), {brandRow});
    // Places the panel again, now over one row and two columns. The layout drops the old one-cell
    // entry when a widget is added a second time. The line above must have filled cell (5, 0)
    // first, or itemAtPosition() would return null.
    grid->addWidget(grid->itemAtPosition(5, 0)->widget(), 5, 0, 1, 2);
    return page;
}

} // namespace zo::ui::test
