/*
 * Draws the selected product by rebuilding the whole column from m_product: rebuild() calls one
 * builder per section and swaps the result in, so nothing updates a label or button in place. What
 * must outlast a redraw (the photo shown, the unfolded thumbnails, the busy flags) lives in
 * members, and a change to one is followed by rebuild(). Edits leave through the DetailActions
 * callbacks and never touch m_product here; new values arrive through setProduct(). The coroutines
 * hold a QPointer to the panel and test it after each wait, because the panel can be destroyed in
 * the meantime.
 */
#include "product_detail_panel.h"

#include "catalog_actions.h"
#include "live_button.h"
#include "ui/kit/paint.h"

#include "catalog/catalog_text.h"
#include "products_view.h"

#include "shell/studio_hub.h"
#include "shell/studio_scope.h"
#include "studio/studio_controller.h"
#include "ui/kit/kit.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace zo {

namespace {

// Returns a token, not a fixed colour, for the pill in header(). A status outside the three named
// ones falls through to the muted ink, so a new status still draws.
ui::Ink statusInk(const QString& status) {
    if (status == QLatin1String("active"))
        return &ui::Tokens::success;
    if (status == QLatin1String("pending_review"))
        return &ui::Tokens::warning;
    if (status == QLatin1String("rejected"))
        return &ui::Tokens::danger;
    return &ui::Tokens::mutedText;
}

// Lays the items side by side in a new widget without margins. A null item stands for a stretch:
// header() passes {id, pill, null}, which packs the first two to the left. The stretch list may be
// shorter than the items; those past its end get 0, and for a null item its entry is ignored.
QWidget* row(QList<QWidget*> items, int spacing = 8, QList<int> stretch = {}) {
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    for (int i = 0; i < items.size(); ++i) {
        if (items[i])
            l->addWidget(items[i], i < stretch.size() ? stretch[i] : 0);
        else
            l->addStretch(1);
    }
    return w;
}

// The previous price, struck through.
class StruckPrice : public QWidget {
public:
    explicit StruckPrice(QString text)
        : m_text(std::move(text)) {
        setFixedHeight(18);
    }

protected:
    // The theme is read on each paint rather than kept, so the font and ink match the theme in
    // force at that moment.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const ui::Theme& theme = ui::Theme::of(this);
        QFont font = theme.body(12.5);
        font.setStrikeOut(true);
        ui::drawLine(p, QRectF(rect()), m_text, font, theme.colors.faintText);
    }

private:
    QString m_text;
};

} // namespace

// The width is kept in m_width as well as fixed on the widget, because the builders do their
// arithmetic with it before any layout has run.
ProductDetailPanel::ProductDetailPanel(StudioHub& hub, StudioProduct product, DetailActions actions,
                                       int width, QWidget* parent)
    : QScrollArea(parent)
    , m_hub(&hub)
    , m_product(std::move(product))
    , m_actions(std::move(actions))
    , m_width(width) {
    setObjectName(QStringLiteral("productDetail"));
    setFixedWidth(width);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport must not fill itself, since paintEvent() paints the background and the edge
    // line. The content widget in rebuild() turns its fill off for the same reason: otherwise it
    // would cover both.
    viewport()->setAutoFillBackground(false);
    rebuild();
}

// An equal product returns early, so a reload that changed nothing costs no redraw and leaves the
// widgets alone.
void ProductDetailPanel::setProduct(StudioProduct product) {
    if (product == m_product)
        return;
    m_product = std::move(product);
    // Keeps the photo index inside the new list. With photo 3 shown (the fourth) and three photos
    // left, 3 + 1 > 3 sends it back to 0; with no photos it is 0 as well, and gallery() then takes
    // its empty branch.
    if (m_photo + 1 > m_product.images.size())
        m_photo = 0;
    rebuild();
}

// Ignores the photo already shown and any index outside the list, so m_photo stays a valid index
// whenever there are photos.
void ProductDetailPanel::selectPhoto(int index) {
    if (index == m_photo || index < 0 || index >= m_product.images.size())
        return;
    m_photo = index;
    rebuild();
}

// Folding starts at five photos and keeps the first three. Four photos give 0, 1, 2, 3; five give
// 0, 1, 2, -1, and gallery() draws the -1 as "+2". The folded column therefore has four tiles at
// most, and a "+1" tile never appears.
QList<int> ProductDetailPanel::thumbnails() const {
    QList<int> out;
    const int n = int(m_product.images.size());
    const bool folded = n >= 5 && !m_allThumbnails;
    for (int i = 0; i < (folded ? 3 : n); ++i)
        out.append(i);
    if (folded)
        out.append(-1);
    return out;
}

// One way only: nothing in the panel sets the flag back, so the list stays unfolded through later
// redraws and calls to setProduct().
void ProductDetailPanel::showAllThumbnails() {
    if (m_allThumbnails)
        return;
    m_allThumbnails = true;
    rebuild();
}

// Measures the top-level window, not the panel, whose width is fixed: 1596 and wider gives 13.5,
// 1595 gives 12.5. It is read when actionsBlock() is built, so the size is settled at each
// rebuild.
qreal ProductDetailPanel::buttonTextSize() const {
    const QWidget* w = window();
    return w && w->width() >= 1596 ? 13.5 : 12.5;
}

void ProductDetailPanel::resizeEvent(QResizeEvent* e) {
    QScrollArea::resizeEvent(e);
}

// A scroll area receives the paint events of its viewport, so the painter has to be opened on
// viewport() and not on the panel itself.
void ProductDetailPanel::paintEvent(QPaintEvent* e) {
    QPainter p(viewport());
    const auto& t = ui::Theme::of(this).colors;
    p.fillRect(viewport()->rect(), t.chrome);
    // A line one pixel wide down the left edge, drawn over the fill, separates the panel from what
    // lies beside it.
    p.fillRect(QRect(0, 0, 1, viewport()->height()), t.line);
    QScrollArea::paintEvent(e);
}

// Builds a complete new content widget first and swaps it in at the end. Callers set their members
// before calling, since the builders read m_photo, m_tagsBusy and m_featuring as they go. Pointers
// to widgets inside the old content must not be used after this.
void ProductDetailPanel::rebuild() {
    // Read before the swap, because replacing the widget can move the scroll bar, and written back
    // at the end so that a tap on a thumbnail or a tag does not lose the reader's place.
    const int scroll = verticalScrollBar()->value();
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 18, 20, 24);
    column->setSpacing(16);
    column->addWidget(header());
    column->addWidget(gallery());
    column->addWidget(
        new ui::SText({.text = m_product.title, .size = 15, .weight = 700, .wrap = true}));
    // Trimmed first, so a description made only of spaces shows the hint, in the fainter ink,
    // instead of a blank block.
    const QString description = m_product.description.trimmed();
    column->addWidget(new ui::SText(
        {.text = description.isEmpty() ? tr("Sin descripción. Agregala desde «Editar producto».")
                                       : description,
         .size = 13,
         .color = description.isEmpty() ? ui::Ink(&ui::Tokens::faintText)
                                        : ui::Ink(&ui::Tokens::mutedText),
         .wrap = true,
         .maxLines = 6,
         .lineHeight = 1.3}));
    column->addWidget(tags());
    column->addWidget(prices());
    column->addWidget(figures());
    column->addWidget(new LiveButton(m_hub->studio(), siteName(m_hub->api()), m_product,
                                     LiveButton::Size::large));
    column->addWidget(actionsBlock());
    column->addStretch(1);
    // The old content may hold the button whose press led here: it goes on the next turn.
    if (QWidget* old = takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    // QScrollArea deletes its current widget inside setWidget(), so the old one has to be taken
    // out before this call for its deferred deletion to work.
    setWidget(content);
    m_content = content;
    verticalScrollBar()->setValue(scroll);
}

QWidget* ProductDetailPanel::header() {
    auto* box = new QWidget;
    auto* outer = new QVBoxLayout(box);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(6);
    auto* l = new QHBoxLayout;
    outer->addLayout(l);
    l->setSpacing(10);
    auto* left = new QVBoxLayout;
    left->setSpacing(6);
    left->addWidget(new ui::SText({.text = m_product.title,
                                   .size = 17,
                                   .weight = 800,
                                   .title = true,
                                   .wrap = true,
                                   .maxLines = 2}));
    // Collected in a list because the pill is optional; row() turns the list into one line at the
    // end.
    QList<QWidget*> ids;
    const QString shortId = m_product.shortId();
    auto* id =
        new ui::TextButton({.label = tr("ID: ") + shortId,
                            .color = &ui::Tokens::mutedText,
                            .fontSize = 12.5,
                            .weight = 600,
                            .height = 24,
                            .padding = 0},
                           [this, shortId] { ui::copyText(this, shortId, tr("ID copiado")); });
    id->setObjectName(QStringLiteral("shortId"));
    id->setToolTip(tr("Tocá para copiar"));
    ids.append(id);
    // An active product gets no pill. For the others the tooltip gives the reason it cannot be
    // shown, or stays empty when notShowableReason() has none.
    if (m_product.status != QLatin1String("active")) {
        auto* pill = new ui::SPill({.text = statusLabel(m_product.status),
                                    .color = statusInk(m_product.status),
                                    .dot = true,
                                    .size = 11.5});
        pill->setObjectName(QStringLiteral("statusPill"));
        pill->setToolTip(notShowableReason(m_product, siteName(m_hub->api())).value_or(QString()));
        ids.append(pill);
    }
    ids.append(nullptr);
    l->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    right->setSpacing(8);
    auto* close = new ui::SquareButton(
        ui::icon::close, tr("Cerrar"),
        [this] {
            if (m_actions.close)
                m_actions.close();
        },
        ui::SButton::Kind::outline, 32);
    close->setObjectName(QStringLiteral("closeDetail"));
    right->addWidget(close, 0, Qt::AlignRight);
    // The stock is 64-bit and the chip takes an int, so it is clamped before narrowing. A stock of
    // 5,000,000,000 becomes 1,073,741,824 here, where a bare cast would give 705,032,704. Any
    // negative stock becomes -1.
    right->addWidget(
        new ui::StockChip({.quantity = int(std::clamp<qint64>(m_product.stock, -1, 1 << 30))}), 0,
        Qt::AlignRight);
    right->addStretch(1);
    l->addLayout(right);
    // The ID (what the seller copies and reads aloud) gets the panel's whole width.
    outer->addWidget(row(ids));
    return box;
}

QWidget* ProductDetailPanel::gallery() {
    // The 40 is the left and right margins of 20 that rebuild() sets on the column; the two must
    // change together. tags() takes off the same amount.
    const int inner = m_width - 40;
    if (m_product.images.isEmpty()) {
        auto* note = new QWidget;
        auto* l = new QVBoxLayout(note);
        l->setAlignment(Qt::AlignCenter);
        l->addWidget(new ui::IconBadge(ui::icon::photo_library, &ui::Tokens::accent, 44), 0,
                     Qt::AlignHCenter);
        l->addWidget(new ui::SText(
            {.text = tr("Sin fotos"), .size = 14, .weight = 700, .align = Qt::AlignHCenter}));
        l->addWidget(new ui::SText({.text = tr("Agregá fotos desde «Editar producto»."),
                                    .size = 12.5,
                                    .color = &ui::Tokens::mutedText,
                                    .wrap = true,
                                    .align = Qt::AlignHCenter}));
        auto* box = new ui::Card(note, {.padding = 12, .color = &ui::Tokens::inset});
        box->setFixedHeight(200);
        box->setObjectName(QStringLiteral("noPhotos"));
        return box;
    }
    const StudioApi& api = m_hub->api();
    auto* box = new QWidget;
    auto* l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    auto* thumbs = new QVBoxLayout;
    thumbs->setSpacing(8);
    for (int i : thumbnails()) {
        if (i < 0) {
            // The 3 matches the number of photos thumbnails() leaves visible when folded, so seven
            // photos show "+4". Changing one without the other makes the count wrong.
            const int more = int(m_product.images.size()) - 3;
            auto* tile =
                new ui::Card(new ui::SText({.text = QStringLiteral("+") + QString::number(more),
                                            .size = 14,
                                            .weight = 800,
                                            .align = Qt::AlignCenter}),
                             {.padding = 4,
                              .color = &ui::Tokens::inset,
                              .radius = 10,
                              .onTap = [this] { showAllThumbnails(); },
                              .name = tr("Ver todas las fotos")});
            tile->setObjectName(QStringLiteral("moreThumbnails"));
            tile->setFixedSize(56, 56);
            thumbs->addWidget(tile);
            continue;
        }
        auto* image =
            new ui::NetImage({.url = api.listingImage(m_product.images[i]).value_or(QString()),
                              .width = 48,
                              .height = 48,
                              .radius = 8,
                              .fit = ui::NetImage::Fit::cover,
                              .background = &ui::Tokens::inset});
        // The tile remembers its own index, and selectPhoto() checks it again. Tapping the
        // selected tile does nothing.
        auto* tile = new ui::Card(image, {.padding = 3,
                                          .selected = i == m_photo,
                                          .radius = 10,
                                          .onTap = [this, i] { selectPhoto(i); },
                                          .name = tr("Foto ") + QString::number(i + 1)});
        tile->setObjectName(QStringLiteral("thumbnail"));
        tile->setFixedSize(56, 56);
        thumbs->addWidget(tile);
    }
    thumbs->addStretch(1);
    l->addLayout(thumbs);
    // What is left beside the 56-wide thumbnail column and the gap of 12. A panel of 420 gives an
    // inner width of 380 and a main photo 312 wide.
    const int mainW = inner - 56 - 12;
    // std::clamp needs its upper bound to be no lower than the lower one, which holds because the
    // empty list returned above.
    const int index = std::clamp(m_photo, 0, int(m_product.images.size()) - 1);
    auto* main =
        new ui::NetImage({.url = api.listingImage(m_product.images[index]).value_or(QString()),
                          .width = qreal(mainW),
                          .height = 0.77 * (m_width - 56 - 12),
                          .radius = 12,
                          .fit = ui::NetImage::Fit::contain,
                          .background = &ui::Tokens::inset});
    main->setObjectName(QStringLiteral("mainPhoto"));
    main->setFixedSize(mainW, int(0.77 * (m_width - 56 - 12)));
    l->addWidget(main, 1, Qt::AlignTop);
    return box;
}

// Draws the chips from m_product.tags, so after an edit the old tags stay on screen, with a
// spinner, until the page hands in the changed product.
QWidget* ProductDetailPanel::tags() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("tags"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QList<QWidget*> chips;
    for (const QString& tag : m_product.tags) {
        auto* chip = new ui::SButton({.label = tag,
                                      .kind = ui::SButton::Kind::soft,
                                      .height = 28,
                                      .fontSize = 12.5,
                                      .tooltip = tr("Tocá para quitar «") + tag + tr("»"),
                                      .padding = 10,
                                      .trailingIcon = ui::icon::close,
                                      .radius = 14},
                                     [this, tag] {
                                         // Each edit sends the whole tag list, so a second one
                                         // begun before the first is back would start from the old
                                         // list and undo it. The busy flag allows one at a time.
                                         if (m_tagsBusy)
                                             return;
                                         // The task is dropped on purpose: a QCoro task starts at
                                         // once and runs on without its handle.
                                         auto removing = removeTag(tag);
                                         Q_UNUSED(removing);
                                     });
        chip->setObjectName(QStringLiteral("tagChip"));
        chips.append(chip);
    }
    // At the limit the add button is left out altogether; addTag() repeats the check because it
    // can be called from outside too.
    if (m_product.tags.size() < kMaxTags) {
        auto* add =
            new ui::SButton({.label = m_product.tags.isEmpty() ? tr("Agregar etiqueta") : QString(),
                             .kind = ui::SButton::Kind::outline,
                             .icon = ui::icon::add,
                             .height = 28,
                             .fontSize = 12.5,
                             .tooltip = tr("Agregar una etiqueta (hasta 6)"),
                             .padding = 8,
                             .radius = 14},
                            [this] {
                                if (m_tagsBusy)
                                    return;
                                auto adding = addTag();
                                Q_UNUSED(adding);
                            });
        add->setObjectName(QStringLiteral("addTag"));
        chips.append(add);
    }
    // Chips flow into as many lines as they need.
    const int avail = m_width - 40 - (m_tagsBusy ? 28 : 0);
    // With a panel of 400 the room is 360, or 332 while the spinner needs its 28. Three chips of
    // 120 put two on the first line: the second ends at 246, and the third would need 252 + 120 =
    // 372. A chip wider than the room still gets a line of its own.
    QHBoxLayout* line = nullptr;
    int used = 0;
    for (QWidget* chip : chips) {
        const int w = chip->sizeHint().width();
        if (!line || used + w > avail) {
            line = new QHBoxLayout;
            line->setSpacing(6);
            column->addLayout(line);
            used = 0;
        }
        line->addWidget(chip);
        used += w + 6;
    }
    // Only the last line gets the stretch, which keeps its chips to the left and pushes the
    // spinner to the right edge. There is no line when there are no chips.
    if (line)
        line->addStretch(1);
    if (m_tagsBusy && line)
        line->addWidget(new ui::Spinner(18));
    return box;
}

// Asks, checks, then sends the full new list. The busy flag goes up only after the answer is
// accepted, so cancelling the question leaves the chips as they were.
QCoro::Task<> ProductDetailPanel::addTag() {
    QPointer<ProductDetailPanel> self(this);
    if (m_product.tags.size() >= kMaxTags) {
        ui::toast(this, tr("Hasta 6 etiquetas por producto."), true);
        co_return;
    }
    const QString title = m_product.title;
    auto asking = ui::askText(this, {.title = tr("Nueva etiqueta"),
                                     .subtitle = tr("Ayuda a encontrar «") + title +
                                                 tr("» (por ejemplo: Trekking, Impermeable)."),
                                     .maxLength = kMaxTagLength,
                                     .action = tr("Agregar"),
                                     .hint = tr("Escribí la etiqueta")});
    const std::optional<QString> entered = co_await std::move(asking);
    // An empty optional means the question was cancelled. An answer of spaces alone counts as
    // nothing entered and ends without a message.
    if (!self || !entered || entered->trimmed().isEmpty())
        co_return;
    const QString tag = entered->trimmed();
    // Duplicates are judged on the normalized form, not on the text as typed, while the tag that
    // is sent keeps the seller's own spelling.
    const QString key = normalize(tag);
    for (const QString& existing : m_product.tags) {
        if (normalize(existing) == key) {
            ui::toast(this, tr("Esa etiqueta ya está."), true);
            co_return;
        }
    }
    QStringList next = m_product.tags;
    next.append(tag);
    m_tagsBusy = true;
    rebuild();
    if (m_actions.replaceTags) {
        auto replacing = m_actions.replaceTags(next);
        co_await std::move(replacing);
    }
    // The page may have destroyed the panel while it saved and reloaded, so no member may be read
    // before this test.
    if (!self)
        co_return;
    m_tagsBusy = false;
    rebuild();
}

// The tag comes by value because it belongs to the pressed chip's handler, and rebuild() below
// sends that chip to deletion while this coroutine is still running.
QCoro::Task<> ProductDetailPanel::removeTag(QString tag) {
    QPointer<ProductDetailPanel> self(this);
    QStringList next = m_product.tags;
    // Works on a copy: m_product keeps the tag until setProduct() brings the saved list.
    next.removeAll(tag);
    m_tagsBusy = true;
    rebuild();
    if (m_actions.replaceTags) {
        auto replacing = m_actions.replaceTags(next);
        co_await std::move(replacing);
    }
    if (!self)
        co_return;
    m_tagsBusy = false;
    rebuild();
}

// A missing price shows as a dash, so both columns keep their shape. With two or more variants the
// label says "desde", as the price shown is a starting one.
QWidget* ProductDetailPanel::prices() {
    auto* body = new QWidget;
    auto* l = new QHBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    auto* regular = new QVBoxLayout;
    regular->setSpacing(4);
    regular->addWidget(new ui::SText(
        {.text = m_product.variantCount >= 2 ? tr("Precio regular (desde)") : tr("Precio regular"),
         .size = 12,
         .color = &ui::Tokens::mutedText}));
    regular->addWidget(
        new ui::SText({.text = m_product.price ? m_product.price->format() : QStringLiteral("—"),
                       .size = 20,
                       .weight = 800,
                       .title = true}));
    if (m_product.compareAt) {
        auto* was = new StruckPrice(m_product.compareAt->format());
        was->setObjectName(QStringLiteral("compareAt"));
        regular->addWidget(was);
    }
    regular->addStretch(1);
    l->addLayout(regular, 1);
    auto* offer = new QVBoxLayout;
    offer->setSpacing(4);
    offer->addWidget(
        new ui::SText({.text = tr("Precio oferta"), .size = 12, .color = &ui::Tokens::mutedText}));
    offer->addWidget(new ui::SText(
        {.text = m_product.offerPrice ? m_product.offerPrice->format() : QStringLiteral("—"),
         .size = 20,
         .weight = 800,
         .color =
             m_product.offerPrice ? ui::Ink(&ui::Tokens::success) : ui::Ink(&ui::Tokens::faintText),
         .title = true}));
    // The end line needs both an offer and an end date. The time left is worked out against the
    // clock at this rebuild and does not tick on by itself.
    if (m_product.offerPrice && m_product.offerEndsAt) {
        offer->addWidget(new ui::SText(
            {.text = products::offerEndLine(*m_product.offerEndsAt, QDateTime::currentDateTime()),
             .size = 12,
             .color = &ui::Tokens::mutedText}));
    }
    offer->addStretch(1);
    l->addLayout(offer, 1);
    return new ui::Card(body, {.padding = 14, .color = &ui::Tokens::inset});
}

QWidget* ProductDetailPanel::figures() {
    auto figure = [](const QString& value, const QString& label) {
        auto* body = new QWidget;
        auto* l = new QVBoxLayout(body);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(2);
        l->addWidget(new ui::SText({.text = value, .size = 15, .weight = 800, .title = true}));
        l->addWidget(new ui::SText({.text = label,
                                    .size = 11.5,
                                    .color = &ui::Tokens::mutedText,
                                    .wrap = true,
                                    .maxLines = 2}));
        return new ui::Card(body, {.padding = 10, .color = &ui::Tokens::inset});
    };
    const qint64 stock = m_product.stock;
    // Only exactly 1 takes the singular, so 0 reads as plural. The stretches 5, 4, 4 give the
    // stock, which carries its unit, 5/13 of the free width.
    return row({figure(QString::number(stock) + (stock == 1 ? tr("  unidad") : tr("  unidades")),
                       tr("Stock")),
                figure(ui::compact(m_product.liveViews), tr("Vistas en vivos")),
                figure(ui::compact(m_product.liveSales), tr("Ventas en vivos"))},
               8, {5, 4, 4});
}

// The handlers test their callback before calling it, so a page may leave any of the DetailActions
// empty.
QWidget* ProductDetailPanel::actionsBlock() {
    const qreal size = buttonTextSize();
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const bool featured = m_product.featured;
    auto* feature = new ui::SButton(
        {.label = featured ? tr("Destacado en catálogo") : tr("Destacar en catálogo"),
         .kind = ui::SButton::Kind::outline,
         .icon = featured ? ui::icon::star : ui::icon::star_border,
         .height = 40,
         .fullWidth = true,
         .busy = m_featuring,
         .fontSize = size,
         .tooltip = featured ? tr("Tocá para quitarlo de destacados")
                             : tr("Aparece primero en tu tienda")},
        [this] {
            if (m_featuring || !m_actions.toggleFeatured)
                return;
            // A coroutine keeps its parameters in its own frame but not a lambda's captures, and
            // this lambda is gone after the call. So it captures nothing and receives the panel as
            // a parameter. The button that started it is also replaced by the first rebuild().
            [](QPointer<ProductDetailPanel> self) -> QCoro::Task<> {
                self->m_featuring = true;
                self->rebuild();
                auto toggling = self->m_actions.toggleFeatured();
                co_await std::move(toggling);
                // From here on self may be null; it was just converted from this at the call, so
                // the uses above the wait needed no test.
                if (!self)
                    co_return;
                self->m_featuring = false;
                self->rebuild();
            }(this);
        });
    feature->setObjectName(QStringLiteral("featureButton"));
    // Without a price the button gets an empty action and a tooltip that says what to do first.
    auto* offer =
        new ui::SButton({.label = tr("Crear oferta"),
                         .kind = ui::SButton::Kind::outline,
                         .icon = ui::icon::local_offer,
                         .height = 40,
                         .fullWidth = true,
                         .fontSize = size,
                         .tooltip = m_product.price ? QString() : tr("Primero ponele un precio")},
                        m_product.price ? ui::SButton::Action([this] {
                            if (m_actions.offer)
                                m_actions.offer();
                        })
                                        : ui::SButton::Action{});
    offer->setObjectName(QStringLiteral("offerButton"));
    // The narrow panel gives the feature button a line of its own, so its label shows whole.
    if (m_width < 432) {
        // Below 432 the two buttons take a line each; from 432 on they share one in the proportion
        // 3 to 2.
        column->addWidget(feature);
        column->addWidget(offer);
    } else {
        column->addWidget(row({feature, offer}, 8, {3, 2}));
    }
    auto* edit = new ui::SButton({.label = tr("Editar producto"),
                                  .kind = ui::SButton::Kind::outline,
                                  .icon = ui::icon::edit,
                                  .height = 40,
                                  .fullWidth = true,
                                  .fontSize = size},
                                 [this] {
                                     if (m_actions.edit)
                                         m_actions.edit();
                                 });
    edit->setObjectName(QStringLiteral("editButton"));
    auto* archive = new ui::SButton({.label = tr("Eliminar"),
                                     .kind = ui::SButton::Kind::danger,
                                     .icon = ui::icon::delete_outline,
                                     .height = 40,
                                     .fullWidth = true,
                                     .fontSize = size},
                                    [this] {
                                        if (m_actions.archive)
                                            m_actions.archive();
                                    });
    archive->setObjectName(QStringLiteral("archiveButton"));
    column->addWidget(row({edit, archive}, 8, {1, 1}));
    return box;
}

} // namespace zo
