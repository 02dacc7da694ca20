/*
 * Draws the square photo tiles of a form and the dashed tile that adds more. A photo comes either
 * from memory, scaled once in the constructor, or from the window's picture cache by address; the
 * one in memory wins. While neither gives an image an icon is painted, and cachedImage() makes the
 * tile repaint when a picture arrives.
 */
#include "photo_tiles.h"

#include "ui/kit/buttons.h"
#include "ui/kit/media.h"
#include "ui/kit/paint.h"
#include "ui/theme/icons.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace zo::ui {

PhotoTile::PhotoTile(Options options, std::function<void()> onRemove, QWidget* parent)
    : Control(QAccessible::Graphic, parent)
    , m_options(std::move(options)) {
    // sizeHint() reads m_options, so this must come after the member is initialised.
    setFixedSize(sizeHint());
    setToolTip(m_options.tooltip);
    setAccessibleName(m_options.mark.isEmpty() ? tr("Foto") : m_options.mark);
    // Scaled once to the size shown, so repaints draw from memory.
    if (!m_options.image.isNull())
        m_scaled = m_options.image.scaled(QSize(int(m_options.size), int(m_options.size)) * 2,
                                          Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    m_remove = new SquareButton(icon::close, tr("Quitar"), std::move(onRemove),
                                SButton::Kind::glass, 24, this);
    // The button is 24 wide, so starting 28 from the right leaves a margin of 4: on a tile of 96
    // it spans 68 to 92.
    m_remove->move(int(m_options.size) - 28, 4);
}

// For an address this may start the download and connects the tile to the cache, hence the
// const_cast: cachedImage() needs a widget it can update.
bool PhotoTile::hasImage() const {
    if (!m_scaled.isNull())
        return true;
    return !m_options.url.isEmpty() &&
           !cachedImage(const_cast<PhotoTile*>(this), QUrl(m_options.url)).isNull();
}

void PhotoTile::changeEvent(QEvent* e) {
    Control::changeEvent(e);
    if (e->type() == QEvent::EnabledChange)
        update();
}

void PhotoTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& t = theme();
    // The half-pixel inset centres the 1 px border on whole pixels, which keeps it sharp.
    const QRectF r(0.5, 0.5, width() - 1, height() - 1);
    p.setPen(QPen(t.colors.line, 1));
    p.setBrush(t.colors.inset);
    p.drawRoundedRect(r, 10, 10);
    QImage image = m_scaled;
    if (image.isNull() && !m_options.url.isEmpty())
        image = cachedImage(this, QUrl(m_options.url));
    // Set after the frame is drawn, so disabling fades the picture and its mark but not the border
    // and fill.
    if (!isEnabled())
        p.setOpacity(0.5);
    if (!image.isNull())
        paintImage(p, r.adjusted(1, 1, -1, -1), image, 9, true);
    else
        paintIcon(p, r, icon::image, t.colors.faintText, 28);
    if (!m_options.mark.isEmpty()) {
        const QFont font = t.body(10.5, 700);
        const QColor ink = m_options.warning ? t.colors.warning : t.colors.onGlass;
        // The 12 added here are the 6 on each side that the text rect gives up below; with less,
        // the mark would be elided.
        const qreal w = textWidth(font, m_options.mark) + 12;
        const QRectF pill(6, height() - 26, w, 20);
        p.setPen(Qt::NoPen);
        p.setBrush(t.colors.glass);
        p.drawRoundedRect(pill, 10, 10);
        drawLine(p, pill.adjusted(6, 0, -6, 0), m_options.mark, font, ink);
    }
}

AddPhotoTile::AddPhotoTile(std::function<void()> onAdd, qreal size, QWidget* parent)
    : Control(QAccessible::Button, parent)
    , m_onAdd(std::move(onAdd))
    , m_size(size) {
    setFixedSize(sizeHint());
    setAccessibleName(tr("Agregar fotos"));
    // Without an action the tile does not respond as a button; onActivate() checks again before
    // calling.
    setInteractive(bool(m_onAdd));
}

void AddPhotoTile::onActivate() {
    if (m_onAdd)
        m_onAdd();
}

void AddPhotoTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& t = theme();
    if (!isEnabled())
        p.setOpacity(0.5);
    QPen pen(hovered() ? t.colors.lineSelected : t.colors.line, 1.4);
    // Dash lengths count in pen widths: at 1.4 these are dashes of 7 and gaps of 5.6.
    pen.setDashPattern({5, 4});
    p.setPen(pen);
    p.setBrush(hovered() ? t.colors.panelSelected : Qt::transparent);
    p.drawRoundedRect(QRectF(1, 1, width() - 2, height() - 2), 10, 10);
    // Heights follow the tile: at 96 the icon's box runs from about 17 to 47 and the text starts
    // at about 51, with 38 to wrap in.
    paintIcon(p, QRectF(0, height() * 0.18, width(), 30), icon::add_photo_alternate,
              t.colors.accent, 26);
    drawWrapped(&p, QRectF(6, height() * 0.18 + 34, width() - 12, height() * 0.4),
                tr("Agregar fotos"), t.body(11.5, 700), t.colors.mutedText, Qt::AlignHCenter);
}

} // namespace zo::ui
