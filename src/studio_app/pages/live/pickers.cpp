/*
 * Runs two choose-one dialogs as coroutines: a grid of screens and windows, and a searchable list
 * of products. In both, a lambda builds the dialog's body, a tapped tile or row calls finish on
 * the dialog with its answer, and the waiting coroutine turns that answer into an optional, empty
 * when no valid value came back. Source tiles answer with a position in the list of screens
 * followed by windows, so layout and lookup must use the same order; product rows answer with the
 * product's id.
 */
#include "pickers.h"

#include "ui/kit/badges.h"
#include "ui/kit/control.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/inputs.h"
#include "ui/kit/layout.h"
#include "ui/kit/media.h"
#include "ui/kit/paint.h"
#include "ui/theme/icons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace zo {

using namespace zo::ui;

namespace picker {

QList<PickerProduct> matching(const QList<PickerProduct>& products, const QString& search) {
    // Trimmed and lowered once for the whole pass: " Rojo " becomes "rojo" and finds "Vestido
    // ROJO". Blank text keeps every product. The row shows another field, the title, so a match
    // may rest on words the row doesn't display.
    const QString wanted = search.trimmed().toLower();
    QList<PickerProduct> out;
    for (const PickerProduct& p : products) {
        if (wanted.isEmpty() || p.listingTitle.toLower().contains(wanted))
            out.append(p);
    }
    return out;
}

Split split(const QList<media::CaptureSource>& sources) {
    Split s;
    // A window with a blank name is dropped, as its tile would have no caption to tell it by; a
    // screen is kept whatever its name.
    for (const media::CaptureSource& source : sources) {
        if (source.type == media::CaptureSourceType::screen)
            s.screens.append(source);
        else if (!source.name.trimmed().isEmpty())
            s.windows.append(source);
    }
    return s;
}

} // namespace picker

namespace {

// One screen or window: its thumbnail at 16:9 and its name.
class SourceTile : public Control {
public:
    SourceTile(media::CaptureSource source, std::function<void()> tapped, QWidget* parent)
        : Control(QAccessible::Button, parent)
        , m_source(std::move(source))
        , m_tapped(std::move(tapped)) {
        setInteractive(true);
        setAccessibleName(m_source.name);
        // The height is int(124.875) + 12 + 30 = 166. The picture, 210 wide and 118.125 high, ends
        // at 124.125, and the name gets the strip from there down, so these numbers must change
        // together with those in paintEvent.
        setFixedSize(222, int(222 * 9 / 16.0) + 12 + 30);
    }
    const media::CaptureSource& source() const { return m_source; }

protected:
    void onActivate() override { m_tapped(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const Theme& t = theme();
        // Half a pixel in on each side, so that the border's stroke is not cut off at the widget's
        // edge.
        const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(hovered() ? t.colors.lineSelected : t.colors.line, hovered() ? 1.4 : 1));
        p.setBrush(hovered() ? t.colors.panelSelected : t.colors.inset);
        p.drawRoundedRect(card, 12, 12);
        const QRectF thumb(6, 6, width() - 12, (width() - 12) * 9 / 16.0);
        QPainterPath clip;
        clip.addRoundedRect(thumb, 8, 8);
        // The rounded clip is for the picture alone; without the matching restore the name and the
        // focus ring would be clipped away too.
        p.save();
        p.setClipPath(clip);
        p.fillRect(thumb, Qt::black);
        if (m_source.thumbnail.isNull())
            paintIcon(p, thumb, icon::monitor, t.colors.faintText, 34);
        else
            paintImage(p, thumb, m_source.thumbnail, 0, false);
        p.restore();
        drawLine(p, QRectF(12, thumb.bottom() + 6, width() - 24, height() - thumb.bottom() - 10),
                 m_source.name, bodyFont(13, 600), t.colors.text);
        paintFocusRing(p, card, 12);
    }

private:
    media::CaptureSource m_source;
    std::function<void()> m_tapped;
};

// One product row: picture, title, price, "En pantalla", chevron.
class ProductRow : public Control {
public:
    ProductRow(PickerProduct product, std::function<void()> tapped, QWidget* parent)
        : Control(QAccessible::Button, parent)
        , m_product(std::move(product))
        , m_tapped(std::move(tapped)) {
        setInteractive(true);
        setAccessibleName(m_product.title);
        setFixedHeight(52 + 16);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 8, 12, 8);
        row->setSpacing(12);
        auto* image = new NetImage(
            {.url = m_product.imageUrl, .width = 52, .height = 52, .radius = 10}, this);
        // The children let the mouse through, so that hovering and pressing over them count for
        // the row itself.
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(image);
        auto* col = new QVBoxLayout;
        col->setSpacing(2);
        auto* title = new SText({.text = m_product.title, .size = 14, .weight = 700}, this);
        // Ignoring the width hint keeps a long title from forcing the row wider; it takes whatever
        // the stretched column is given.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        col->addWidget(title);
        if (!m_product.price.isEmpty()) {
            auto* price = new SText(
                {.text = m_product.price, .size = 13, .weight = 700, .color = &Tokens::accent},
                this);
            price->setAttribute(Qt::WA_TransparentForMouseEvents);
            col->addWidget(price);
        }
        row->addLayout(col, 1);
        // Either condition brings the pill, but a mark replaces the default text: a product on
        // screen with the mark "Elegido" shows only "Elegido".
        if (m_product.onScreen || !m_product.mark.isEmpty()) {
            auto* pill = new SPill(
                {.text = m_product.mark.isEmpty() ? QObject::tr("En pantalla") : m_product.mark,
                 .color = &Tokens::success,
                 .dot = true,
                 .size = 12},
                this);
            pill->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(pill);
        }
    }
    const PickerProduct& product() const { return m_product; }

protected:
    void onActivate() override { m_tapped(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Theme& t = theme();
        const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Hovering and being highlighted share the same colours; only the highlighted row gets the
        // thicker border, so it still stands out while another is hovered.
        const bool lit = hovered() || m_product.highlighted;
        p.setPen(
            QPen(lit ? t.colors.lineSelected : t.colors.line, m_product.highlighted ? 1.4 : 1));
        p.setBrush(lit ? t.colors.panelSelected : t.colors.inset);
        p.drawRoundedRect(card, 12, 12);
        paintIcon(p, QRectF(width() - 30, 0, 20, height()), icon::chevron_right, t.colors.mutedText,
                  20);
        paintFocusRing(p, card, 12);
    }

private:
    PickerProduct m_product;
    std::function<void()> m_tapped;
};

// The tiles of one section; a tile closes the dialog with its place among all sources
// (`offset` is the number of sources listed before this section).
QWidget* sourceGrid(const QList<media::CaptureSource>& sources, int offset, StudioDialog* d,
                    QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    constexpr int columns = 3;
    for (int i = 0; i < sources.size(); ++i) {
        // Copied into the callback, because the loop variable is gone by the time a tile is
        // tapped. With two screens before this section, its second window answers 2 + 1 = 3.
        const int answer = offset + i;
        grid->addWidget(
            new SourceTile(
                sources.at(i), [d, answer] { d->finish(QVariant::fromValue(answer)); }, box),
            i / columns, i % columns, Qt::AlignLeft | Qt::AlignTop);
    }
    // The empty column after the tiles takes the spare width, which keeps them packed to the left.
    grid->setColumnStretch(columns, 1);
    return box;
}

} // namespace

// The list is taken by value so that the coroutine holds its own copy while suspended; a reference
// could outlive the caller's list.
QCoro::Task<std::optional<media::CaptureSource>> pickScreen(QWidget* context,
                                                            QList<media::CaptureSource> sources) {
    const picker::Split parts = picker::split(sources);
    // Answers index this list, not `sources`, whose order may differ and which may hold unnamed
    // windows left out here.
    const QList<media::CaptureSource> ordered = parts.screens + parts.windows;
    // Started in a plain statement: temporaries must not live across a suspension.
    QCoro::Task<QVariant> dialog = showStudioDialog(
        context,
        [parts](StudioDialog* d) -> QWidget* {
            auto* body = new QWidget(d);
            auto* col = new QVBoxLayout(body);
            col->setContentsMargins(0, 0, 0, 0);
            col->setSpacing(12);
            if (parts.screens.isEmpty() && parts.windows.isEmpty()) {
                col->addWidget(new EmptyNote(icon::desktop_windows,
                                             QObject::tr("No encontramos pantallas para compartir"),
                                             {}, nullptr, body));
                return body;
            }
            // Capturing by reference is fine only because this helper runs before the builder
            // returns; what must last longer, the tiles' callbacks, captures by value.
            const auto section = [&](const QString& title, const QList<media::CaptureSource>& list,
                                     int offset) {
                if (list.isEmpty())
                    return;
                col->addWidget(new SText({.text = title, .size = 15, .weight = 700}, body));
                col->addWidget(sourceGrid(list, offset, d, body));
            };
            section(QObject::tr("Pantallas"), parts.screens, 0);
            section(QObject::tr("Ventanas"), parts.windows, int(parts.screens.size()));
            return body;
        },
        QObject::tr("Compartir pantalla"), 760,
        QObject::tr("La gente ve lo que elijas, con tu cámara chiquita en una esquina."));
    const QVariant r = co_await std::move(dialog);
    // Checked before the conversion, since an invalid variant converts to 0 and would pick the
    // first source.
    if (!r.isValid())
        co_return std::nullopt;
    const int index = r.toInt();
    if (index < 0 || index >= ordered.size())
        co_return std::nullopt;
    co_return ordered.at(index);
}

QCoro::Task<std::optional<QString>> pickProduct(QWidget* context, QList<PickerProduct> products,
                                                QString title, QString line, int width) {
    QCoro::Task<QVariant> dialog = showStudioDialog(
        context,
        [products](StudioDialog* d) -> QWidget* {
            auto* body = new QWidget(d);
            auto* col = new QVBoxLayout(body);
            col->setContentsMargins(0, 0, 0, 0);
            col->setSpacing(10);
            auto* list = new QWidget(body);
            auto* rows = new QVBoxLayout(list);
            rows->setContentsMargins(0, 0, 0, 0);
            rows->setSpacing(8);
            // The search callback may outlive the list. The layout `rows` belongs to that widget,
            // so this one guard covers both.
            QPointer<QWidget> listGuard(list);
            const auto fill = [listGuard, rows, products, d](const QString& search) {
                if (!listGuard)
                    return;
                // Taking an item out of a layout passes its ownership to the caller, and deleting
                // the item does not delete its widget, hence the two deletes. Rows are rebuilt
                // from the search field's callback, not from a row's own tap.
                while (QLayoutItem* item = rows->takeAt(0)) {
                    delete item->widget();
                    delete item;
                }
                const QList<PickerProduct> shown = picker::matching(products, search);
                // The same note serves an empty product list and a search with no match.
                if (shown.isEmpty()) {
                    rows->addWidget(new EmptyNote(
                        icon::inventory_2, QObject::tr("No hay productos para elegir"),
                        QObject::tr("Sólo se pueden mostrar productos aprobados y activos."),
                        nullptr, listGuard));
                    return;
                }
                for (const PickerProduct& p : shown) {
                    // The id is copied because `p` refers into `shown`, which ends with this call,
                    // long before a row is tapped.
                    const QString id = p.id;
                    rows->addWidget(new ProductRow(
                        p, [d, id] { d->finish(id); }, listGuard));
                }
            };
            auto* search = new SSearchField(QObject::tr("Buscar productos..."), fill, {}, 40, body);
            col->addWidget(search);
            col->addWidget(list);
            // Fills the list with every product before anything is typed.
            fill({});
            search->lineEdit()->setFocus();
            return body;
        },
        title, width, line);
    const QVariant r = co_await std::move(dialog);
    if (!r.isValid())
        co_return std::nullopt;
    // Only an invalid variant means no choice; an empty id would still come back as a present,
    // empty string.
    co_return r.toString();
}

} // namespace zo
