/*
 * Paints the live stage in layers: StagePainter::paint asks the content for its plan, draws the
 * one picture the plan names, then adds the camera circle, the small product card and the store's
 * logo in that order. Camera and screen pictures pass through the painter's frame caches. A
 * request in device pixels goes in, and the prepared frame's target is divided by the pixel ratio
 * before it is drawn. The guides and the viewer overlay are free functions without state, meant to
 * be painted after the picture they cover. Text blocks are measured first and then drawn with the
 * same font, width and line limit, so their boxes match the text.
 */
#include "stage_painter.h"

#include "stage_geometry.h"

#include "ui/kit/media.h"
#include "ui/kit/paint.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/theme/tokens.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace zo {

using namespace zo::ui;

namespace {

// Building a QColor straight from a QRgb would drop the alpha and make the colour opaque; fromRgba
// keeps the alpha that the palette value carries.
QColor rgba(QRgb c) {
    return QColor::fromRgba(c);
}

// A box icon on a tinted square where a product picture is missing.
void paintImagePlaceholder(QPainter& p, const QRectF& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    p.fillPath(path, rgba(picture::placeholder));
    // The glyph takes 45% of the shorter side: 20.7 in the 46 × 46 square of the small card.
    paintIcon(p, rect, icon::inventory_2, rgba(picture::placeholderIcon),
              std::min(rect.width(), rect.height()) * 0.45);
}

// One chat bubble's text: the name in bold, two spaces and the message, on at most two
// lines, the second cut with an ellipsis.
class BubbleText {
public:
    // Lays the text out once, so that the caller can read `size`, paint the bubble's background
    // behind it and then call draw. `width` is the room for the text alone, without the bubble's
    // padding.
    BubbleText(const overlay::Bubble& bubble, const QFont& font, qreal width)
        : m_font(font) {
        const QString all = bubble.name + QStringLiteral("  ") + bubble.text;
        m_layout.setText(all);
        m_layout.setFont(font);
        QTextCharFormat bold;
        bold.setFontWeight(800);
        // The bold range covers the name and nothing after it. For "Ana" and "hola" the text is
        // "Ana  hola" and characters 0 to 2 are bold.
        m_layout.setFormats({{0, int(bubble.name.size()), bold}});
        m_layout.beginLayout();
        // A single line is created on purpose: the layout finds where the text breaks with the
        // bold name counted in, and what did not fit is handled below as plain text.
        QTextLine first = m_layout.createLine();
        first.setLineWidth(width);
        first.setPosition({0, 0});
        m_layout.endLayout();
        // The rest starts where the first line ended. Trimming removes the space at the break,
        // which would otherwise indent the second line, and leaves the string empty when one line
        // was enough.
        m_rest = all.mid(first.textStart() + first.textLength()).trimmed();
        const qreal line = lineHeight(font);
        size = QSizeF(first.naturalTextWidth(), line);
        if (!m_rest.isEmpty()) {
            // Whatever is left must fit one more line, so it is elided here. It is measured in the
            // regular weight, the same one draw uses for it.
            m_rest = QFontMetricsF(font).elidedText(m_rest, Qt::ElideRight, width);
            size = QSizeF(std::max(size.width(), textWidth(font, m_rest)), 2 * line);
        }
        // Rounded up so that the bubble is not a fraction too narrow for its text, but kept within
        // the width that was given.
        size.setWidth(std::min(width, std::ceil(size.width())));
    }
    void draw(QPainter& p, const QPointF& at, const QColor& color) {
        p.setPen(color);
        // Draws the first line, bold name included; the layout holds no other. The second line is
        // painted separately, one line height lower.
        m_layout.draw(&p, at);
        if (!m_rest.isEmpty())
            drawLine(p,
                     QRectF(at.x(), at.y() + lineHeight(m_font), size.width(), lineHeight(m_font)),
                     m_rest, m_font, color);
    }
    QSizeF size;

private:
    QFont m_font;
    // QTextLayout cannot be copied, so neither can this class; it is built where it is drawn.
    QTextLayout m_layout;
    QString m_rest;
};

} // namespace

// The plan needs to know just whether there is a product, not which one, and it does not look at
// the frames. A source can therefore be planned before its first frame has come, and the painters
// below must cope with a null frame.
stage::Plan StageContent::plan() const {
    return stage::plan({scene, screenShared, camera, product.has_value(), forceCamera});
}

// `box` and the frame's target must be in the same units. The target is relative to the box, so it
// is moved by the box's corner before drawing. A null frame leaves the painter untouched.
void drawPrepared(QPainter& p, const QRectF& box, const stage::PreparedFrame& frame) {
    if (frame.isNull())
        return;
    p.drawImage(frame.target.translated(box.topLeft()), frame.image, frame.source);
}

void StagePainter::paint(QPainter& p, const QRectF& box, const StageContent& c, qreal dpr,
                         qreal scale, qreal bottomRoom) {
    p.save();
    // Intersecting keeps a clip the caller may have set; the default operation would replace it.
    p.setClipRect(box, Qt::IntersectClip);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const stage::Plan plan = c.plan();
    switch (plan.picture) {
    case stage::Picture::pause:
        paintPause(p, box, c, scale);
        break;
    case stage::Picture::product:
        paintProductCard(p, box, c, scale);
        break;
    case stage::Picture::screen:
        paintScreen(p, box, c, dpr);
        break;
    case stage::Picture::camera:
        paintCamera(p, box, c, dpr, scale, m_camera);
        break;
    }
    // Where the circle and the small card sit: above whatever covers the bottom edge.
    const QRectF lower = box.adjusted(0, 0, 0, -std::max(0.0, bottomRoom - 12));
    // For a bottomRoom of 60 the lower edge rises by 48. The card's own margin of 12 then puts its
    // bottom exactly 60 above the box's edge. Up to a room of 12 nothing moves, as that margin
    // already covers it.
    if (plan.cameraCircle) {
        const QRectF circle = stage::cameraCircleRect(lower);
        p.save();
        QPainterPath round;
        round.addEllipse(circle);
        // The camera is painted into the circle's bounding square and cut round by this clip. The
        // inner save and restore lift the clip again before the ring is drawn.
        p.setClipPath(round, Qt::IntersectClip);
        // The circle has a cache of its own because a cache holds one prepared frame: sharing it
        // with the full-size camera picture would replace the entry whenever the two sizes took
        // turns.
        paintCamera(p, circle, c, dpr, 0.5, m_circle);
        p.restore();
        p.setPen(QPen(rgba(picture::ring), 2.5));
        p.setBrush(Qt::NoBrush);
        // The pen is centred on the path, so half its width of 2.5 is taken off each side. The
        // ring's outer edge then meets the edge of the circle.
        p.drawEllipse(circle.adjusted(1.25, 1.25, -1.25, -1.25));
    }
    if (plan.smallProductCard && c.product)
        paintSmallCard(p, lower, *c.product);
    if (c.watermark && m_images) {
        const QImage logo = m_images(c.watermark->url);
        // The place is worked out from the logo's own size. A logo that is not there yet gives a
        // null image, and the check below skips the drawing.
        const QRectF at = watermarkRect(box, logo.size(), c.watermark->position, c.watermark->size);
        if (!logo.isNull() && !at.isEmpty()) {
            // The setting is a percentage: 80 becomes 0.8. It is put back to 1 straight after the
            // logo.
            p.setOpacity(c.watermark->opacity / 100.0);
            p.drawImage(at, logo);
            p.setOpacity(1);
        }
    }
    p.restore();
}

void StagePainter::paintCamera(QPainter& p, const QRectF& box, const StageContent& c, qreal dpr,
                               qreal scale, stage::FrameCache& cache) {
    if (c.camera == stage::CameraState::on) {
        // The camera is on but has not delivered a picture yet: a plain dark box, without the icon
        // and line used for the other camera states.
        if (c.cameraFrame.isNull()) {
            p.fillRect(box, rgba(picture::backdrop));
            return;
        }
        stage::FrameRequest request;
        // Rounded up so that the prepared picture has no missing pixel at the right or bottom
        // edge: 300.5 points at a ratio of 1.5 are 450.75 pixels and become 451. Scaled back, that
        // is slightly more than the box, and the clip cuts the excess.
        request.box = QSize(int(std::ceil(box.width() * dpr)), int(std::ceil(box.height() * dpr)));
        request.mirror = c.mirror;
        request.look = c.look;
        request.applyLook = c.applyLook;
        const stage::PreparedFrame& frame = cache.get(c.cameraFrame, request);
        // The dark box only shows where the picture does not reach (framing past an edge).
        if (frame.isNull() || frame.target != QRectF(QPointF(0, 0), QSizeF(request.box)))
            p.fillRect(box, rgba(picture::backdrop));
        if (frame.isNull())
            return;
        // The prepared frame is in device pixels; draw it back into the box's points.
        stage::PreparedFrame scaled = frame;
        // The change is made on a copy, as `frame` refers to the entry in the cache. Dividing the
        // target there would shrink it again on each repaint. Copying is cheap because QImage
        // shares its pixels.
        scaled.target = QRectF(frame.target.topLeft() / dpr, frame.target.size() / dpr);
        drawPrepared(p, box, scaled);
        return;
    }
    p.fillRect(box, rgba(picture::backdrop));
    const char16_t glyph =
        c.camera == stage::CameraState::opening ? icon::hourglass_empty : icon::videocam_off;
    const qreal iconSize = std::clamp(box.height() * 0.12, 18.0, 44.0 * scale);
    // The icon's rectangle is twice the icon's size and its centre lies 0.4 of that size above the
    // middle of the box, which leaves room for the line of text below.
    const QRectF iconRect(box.center().x() - iconSize, box.center().y() - iconSize * 1.4,
                          iconSize * 2, iconSize * 2);
    paintIcon(p, iconRect, glyph, rgba(studio::faintText), iconSize);
    // Below a height of 80 the icon stands alone.
    if (box.height() < 80)
        return;
    const QFont font = bodyFont(std::max(11.0, 15 * scale), 600);
    drawLine(p, QRectF(box.left() + 8, iconRect.bottom() + 4, box.width() - 16, lineHeight(font)),
             stage::cameraLine(c.camera), font, rgba(studio::mutedText), Qt::AlignCenter);
}

void StagePainter::paintScreen(QPainter& p, const QRectF& box, const StageContent& c, qreal dpr) {
    // The screen is fitted, not cut, so bars can remain at two sides. This fill is what they show,
    // and also what is seen until the first frame comes.
    p.fillRect(box, Qt::black);
    if (c.screenFrame.isNull())
        return;
    stage::FrameRequest request;
    request.box = QSize(int(std::ceil(box.width() * dpr)), int(std::ceil(box.height() * dpr)));
    // A shared screen is shown as captured: no framing, no colours, and the request's mirror flag
    // stays at its default of false, whatever the camera uses.
    request.applyLook = false;
    request.cover = false;
    // Taken by value, so that rescaling the target on the next line does not change the cached
    // entry.
    stage::PreparedFrame frame = m_screen.get(c.screenFrame, request);
    frame.target = QRectF(frame.target.topLeft() / dpr, frame.target.size() / dpr);
    drawPrepared(p, box, frame);
}

QImage StagePainter::productImage(const std::optional<StageProduct>& product) const {
    // A missing product, a product without a URL and a painter without an image source all end in
    // a null image, which the callers take as the sign to draw the placeholder.
    if (!product || product->imageUrl.isEmpty() || !m_images)
        return {};
    return m_images(product->imageUrl);
}

void StagePainter::paintProductCard(QPainter& p, const QRectF& box, const StageContent& c,
                                    qreal scale) {
    if (!c.product) {
        p.fillRect(box, rgba(picture::backdrop));
        const qreal iconSize = 40 * scale;
        paintIcon(p,
                  QRectF(box.center().x() - iconSize, box.center().y() - iconSize * 1.5,
                         iconSize * 2, iconSize * 2),
                  icon::inventory_2, rgba(studio::faintText), iconSize);
        const QFont font = bodyFont(std::max(11.0, 15 * scale), 600);
        drawWrapped(&p, QRectF(box.left() + 16, box.center().y() + 8, box.width() - 32, 80),
                    QObject::tr("Elegí un producto para mostrar"), font, rgba(studio::mutedText),
                    Qt::AlignHCenter, 2);
        return;
    }
    const StageProduct& product = *c.product;
    p.fillRect(box, rgba(picture::card));
    const qreal pad = std::max(10.0, 22 * scale);
    // The local name hides the function of the same name from here on, its own initialiser
    // included, so the function has to be called with its namespace.
    const QFont titleFont = zo::ui::titleFont(std::max(12.0, 22 * scale), 800);
    const QFont priceFont = zo::ui::titleFont(std::max(12.0, 24 * scale), 800);
    const qreal textWidth = box.width() - 2 * pad;
    const qreal titleHeight = wrappedHeight(product.title, titleFont, textWidth, 2, 1.1);
    const qreal priceHeight = product.price.isEmpty() ? 0 : lineHeight(priceFont);
    // Without a price both its line and the gap above it are dropped, and the picture gains that
    // room.
    const qreal textBlock = titleHeight + (priceHeight > 0 ? priceHeight + 6 * scale : 0);
    // The picture takes the upper part, on white, as large as the text leaves room for.
    const QRectF imageArea(box.left(), box.top(), box.width(),
                           std::max(box.height() * 0.4, box.height() - textBlock - 3 * pad));
    // The three pads are one between the picture and the text and two below the text. In a box 640
    // high with a pad of 22 and 80 of text, the picture gets 640 - 80 - 66 = 494. Long text cannot
    // push it below 40%, here 256.
    p.fillRect(imageArea, Qt::white);
    const QRectF imageRect = imageArea.adjusted(pad, pad, -pad, -pad);
    const QImage image = productImage(c.product);
    if (image.isNull()) {
        // The placeholder is a centred square of 60% of the shorter side, so that it does not fill
        // the area as a real picture would.
        const qreal side = std::min(imageRect.width(), imageRect.height()) * 0.6;
        paintImagePlaceholder(p,
                              QRectF(imageRect.center().x() - side / 2,
                                     imageRect.center().y() - side / 2, side, side),
                              16 * scale);
    } else {
        paintImage(p, imageRect, image, 12 * scale, false);
    }
    qreal y = imageArea.bottom() + pad;
    drawWrapped(&p, QRectF(box.left() + pad, y, textWidth, titleHeight), product.title, titleFont,
                rgba(picture::ink), Qt::AlignLeft, 2, 1.1);
    y += titleHeight + 6 * scale;
    if (!product.price.isEmpty())
        drawLine(p, QRectF(box.left() + pad, y, textWidth, priceHeight), product.price, priceFont,
                 rgba(picture::violet));
}

void StagePainter::paintSmallCard(QPainter& p, const QRectF& box, const StageProduct& product) {
    // Sizes here are fixed and do not follow the stage's scale, because the card's rectangle is
    // made for a 46 × 46 image with 8 around it.
    const QRectF card = stage::smallProductCardRect(box);
    paintShadow(p, card, 12, rgba(picture::shade), 14, 4);
    QPainterPath path;
    path.addRoundedRect(card, 12, 12);
    p.fillPath(path, Qt::white);
    const QRectF imageRect(card.left() + 8, card.top() + 8, 46, 46);
    const QImage image = productImage(product);
    if (image.isNull())
        paintImagePlaceholder(p, imageRect, 8);
    else
        paintImage(p, imageRect, image, 8, true);
    const qreal textLeft = imageRect.right() + 10;
    // What remains between the image and the right edge, with 10 at both ends. In a box 360 wide
    // the card is 336, so the text gets 336 - 64 - 10 = 262.
    const qreal textWidth = card.right() - 10 - textLeft;
    const QFont titleFont = bodyFont(14, 700);
    const QFont priceFont = bodyFont(13.5, 800);
    const qreal total =
        lineHeight(titleFont) + (product.price.isEmpty() ? 0 : lineHeight(priceFont));
    // The lines are centred as a block, so a title without a price sits in the middle of the card.
    qreal y = card.center().y() - total / 2;
    drawLine(p, QRectF(textLeft, y, textWidth, lineHeight(titleFont)), product.title, titleFont,
             rgba(picture::ink));
    y += lineHeight(titleFont);
    if (!product.price.isEmpty())
        drawLine(p, QRectF(textLeft, y, textWidth, lineHeight(priceFont)), product.price, priceFont,
                 rgba(picture::violet));
}

void StagePainter::paintPause(QPainter& p, const QRectF& box, const StageContent& c, qreal scale) {
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, rgba(picture::pauseTop));
    gradient.setColorAt(0.55, rgba(picture::pauseMiddle));
    gradient.setColorAt(1, rgba(picture::pauseBottom));
    p.fillRect(box, gradient);
    // The lower limits keep the card readable in a small box: at a scale of 0.25 the badge would
    // be 22 and stays at 28.
    const qreal badge = std::max(28.0, 88 * scale);
    const QFont messageFont = titleFont(std::max(12.0, 30 * scale), 800);
    const QFont subFont = bodyFont(std::max(10.0, 16 * scale), 600);
    const qreal textWidth = box.width() * 0.82;
    // Width, line limit and line spacing must be the same as in the drawing call below. Otherwise
    // the block would be off centre and the last line would sit at the wrong height.
    const qreal messageHeight = wrappedHeight(c.pauseMessage, messageFont, textWidth, 3, 1.1);
    const qreal gap = 18 * scale;
    // Badge, gap, message and closing line are centred as one block; `y` then walks down through
    // the same heights, so a change to one must be made in both places.
    const qreal total = badge + gap + messageHeight + 8 * scale + lineHeight(subFont);
    qreal y = box.center().y() - total / 2;
    const QRectF badgeRect(box.center().x() - badge / 2, y, badge, badge);
    p.setPen(QPen(rgba(picture::frostRim), 1.5));
    p.setBrush(rgba(picture::frost));
    p.drawEllipse(badgeRect);
    paintIcon(p, badgeRect, icon::pause, Qt::white, badge * 0.52);
    y += badge + gap;
    drawWrapped(&p, QRectF(box.center().x() - textWidth / 2, y, textWidth, messageHeight),
                c.pauseMessage, messageFont, Qt::white, Qt::AlignHCenter, 3, 1.1);
    y += messageHeight + 8 * scale;
    drawLine(p, QRectF(box.left() + 8, y, box.width() - 16, lineHeight(subFont)),
             QObject::tr("Ya volvemos"), subFont, rgba(picture::softText), Qt::AlignCenter);
}

void paintGuides(QPainter& p, const QRectF& box, const QString& safeZone, bool vertical) {
    const QRectF guide = stage::safeAreaRect(box, safeZone, vertical);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(rgba(studio::success), 1.5);
    // Dash lengths count in pen widths: with a pen of 1.5 the dashes are 9 long and the gaps 6.
    pen.setDashPattern({6, 4});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(guide, 6, 6);
    p.restore();
}

void paintOverlay(QPainter& p, const QRectF& box, const OverlayContent& c, qreal scale,
                  qreal bottomRoom) {
    p.save();
    p.setClipRect(box, Qt::IntersectClip);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal k = scale;
    // Darker top and bottom, as a buyer's player does, so that white text reads.
    QLinearGradient top(box.topLeft(), QPointF(box.left(), box.top() + box.height() * 0.2));
    top.setColorAt(0, rgba(picture::veilTop));
    top.setColorAt(1, rgba(picture::clear));
    p.fillRect(QRectF(box.left(), box.top(), box.width(), box.height() * 0.2), top);
    QLinearGradient bottom(QPointF(box.left(), box.bottom() - box.height() * 0.45),
                           box.bottomLeft());
    bottom.setColorAt(0, rgba(picture::clear));
    bottom.setColorAt(1, rgba(picture::veilBottom));
    p.fillRect(
        QRectF(box.left(), box.bottom() - box.height() * 0.45, box.width(), box.height() * 0.45),
        bottom);

    // From here on lengths are multiplied by k, so the overlay keeps its proportions when the box
    // is small. The two veils above are fractions of the box instead.
    const qreal margin = 12 * k;
    // Top row: avatar, store name, "EN VIVO", viewers. It starts below the live badge row.
    const qreal rowTop = box.top() + 52 * k;
    const qreal avatar = 30 * k;
    const QRectF avatarRect(box.left() + margin, rowTop, avatar, avatar);
    p.setPen(Qt::NoPen);
    p.setBrush(rgba(studio::primary));
    p.drawEllipse(avatarRect);
    p.setFont(titleFont(14 * k, 800));
    p.setPen(Qt::white);
    p.drawText(avatarRect, Qt::AlignCenter, overlay::avatarLetter(c.storeName));
    const QFont nameFont = bodyFont(13.5 * k, 700);
    const QFont tagFont = bodyFont(10 * k, 800);
    const QString tag = QObject::tr("EN VIVO");
    const QString viewers = QString::number(c.viewers);
    const QFont countFont = bodyFont(12.5 * k, 700);
    const qreal tagWidth = textWidth(tagFont, tag) + 12 * k;
    const qreal countWidth = 18 * k + textWidth(countFont, viewers);
    qreal x = avatarRect.right() + 8 * k;
    // The name gives way first: it gets what the tag, the count and two gaps leave. In a box 360
    // wide at scale 1 it starts at 50 and the row ends at 348. With a tag of 60 and a count of 40,
    // 298 - 100 - 16 = 182 remain. The maximum stops the room from going negative.
    const qreal nameRoom =
        std::max(0.0, box.right() - margin - x - tagWidth - countWidth - 8 * k - 8 * k);
    const qreal nameWidth = std::min(nameRoom, textWidth(nameFont, c.storeName) + 1);
    drawLine(p, QRectF(x, rowTop, nameWidth, avatar), c.storeName, nameFont, Qt::white);
    x += nameWidth + 8 * k;
    const QRectF tagRect(x, rowTop + avatar / 2 - 9 * k, tagWidth, 18 * k);
    p.setPen(Qt::NoPen);
    p.setBrush(rgba(studio::live));
    p.drawRoundedRect(tagRect, 4 * k, 4 * k);
    p.setFont(tagFont);
    p.setPen(Qt::white);
    p.drawText(tagRect, Qt::AlignCenter, tag);
    x = tagRect.right() + 8 * k;
    paintIcon(p, QRectF(x, rowTop + avatar / 2 - 8 * k, 16 * k, 16 * k), icon::visibility,
              Qt::white, 15 * k);
    drawLine(p, QRectF(x + 18 * k, rowTop, countWidth, avatar), viewers, countFont, Qt::white);

    // From the bottom up: the sample line, the product card, then bubbles and action icons.
    qreal floor = box.bottom() - std::max(margin, bottomRoom);
    if (!c.onAir) {
        const QFont sampleFont = bodyFont(11 * k, 500);
        const qreal h = lineHeight(sampleFont);
        drawLine(p, QRectF(box.left() + margin, floor - h, box.width() - 2 * margin, h),
                 overlay::sampleLine, sampleFont, rgba(picture::faintText), Qt::AlignCenter);
        floor -= h + 6 * k;
    }
    if (c.product) {
        const qreal cardHeight = 56 * k;
        const QRectF card(box.left() + margin, floor - cardHeight, box.width() - 2 * margin,
                          cardHeight);
        QPainterPath path;
        path.addRoundedRect(card, 12 * k, 12 * k);
        p.fillPath(path, Qt::white);
        const QRectF iconRect(card.left() + 8 * k, card.top() + 8 * k, 40 * k, 40 * k);
        QPainterPath iconPath;
        iconPath.addRoundedRect(iconRect, 8 * k, 8 * k);
        p.fillPath(iconPath, rgba(picture::placeholder));
        paintIcon(p, iconRect, icon::inventory_2, rgba(picture::violet), 22 * k);
        const QFont buyFont = bodyFont(12.5 * k, 800);
        const QString buy = QObject::tr("Comprar");
        // The button is measured before the text, with 12 on both sides of its label. A longer
        // translation therefore widens the button and narrows the title and price.
        const qreal buyWidth = textWidth(buyFont, buy) + 24 * k;
        const QRectF buyRect(card.right() - 8 * k - buyWidth, card.center().y() - 15 * k, buyWidth,
                             30 * k);
        p.setPen(Qt::NoPen);
        p.setBrush(rgba(picture::violet));
        p.drawRoundedRect(buyRect, 15 * k, 15 * k);
        p.setFont(buyFont);
        p.setPen(Qt::white);
        p.drawText(buyRect, Qt::AlignCenter, buy);
        const qreal textLeft = iconRect.right() + 10 * k;
        const qreal textW = buyRect.left() - 8 * k - textLeft;
        const QFont t = bodyFont(13 * k, 700);
        const QFont pr = bodyFont(13 * k, 800);
        const qreal both = lineHeight(t) + lineHeight(pr);
        const qreal ty = card.center().y() - both / 2;
        drawLine(p, QRectF(textLeft, ty, textW, lineHeight(t)), c.product->title, t,
                 rgba(picture::ink));
        drawLine(p, QRectF(textLeft, ty + lineHeight(t), textW, lineHeight(pr)), c.product->price,
                 pr, rgba(picture::violet));
        floor = card.top() - 10 * k;
    }
    // Action icons on the right.
    const qreal iconBox = 38 * k;
    const char16_t actions[] = {icon::favorite, icon::share, icon::shopping_bag};
    // Three circles of 38 and two gaps of 10 make 134, so at scale 1 the column starts 134 above
    // the floor and its last circle ends on it. The 3 and the 2 have to follow the length of the
    // array.
    qreal iy = floor - 3 * iconBox - 2 * 10 * k;
    const qreal ix = box.right() - margin - iconBox;
    for (char16_t glyph : actions) {
        const QRectF r(ix, iy, iconBox, iconBox);
        p.setPen(Qt::NoPen);
        p.setBrush(rgba(picture::shade));
        p.drawEllipse(r);
        paintIcon(p, r, glyph, Qt::white, 20 * k);
        iy += iconBox + 10 * k;
    }
    // Chat bubbles, bottom-aligned above the card, left of the icons.
    const QFont bubbleFont = bodyFont(12.5 * k, 500);
    // At scale 1 in a box 360 wide the icons start at 310, so a bubble may be 310 - 10 - 12 = 288
    // wide, and its text 268 after the padding. The lower limit of 40 keeps a width above zero in
    // a very narrow box.
    const qreal bubbleMax = std::max(40.0, ix - 10 * k - (box.left() + margin));
    const qreal padX = 10 * k;
    const qreal padY = 6 * k;
    qreal by = floor;
    // Goes backwards so that the last bubble in the list lands at the bottom, with earlier ones
    // above it. The index is signed: an empty list starts at -1 and draws nothing.
    for (qsizetype i = c.bubbles.size() - 1; i >= 0; --i) {
        const overlay::Bubble& b = c.bubbles.at(i);
        BubbleText text(b, bubbleFont, bubbleMax - 2 * padX);
        // The bubble grows upwards from `by`, as its height depends on whether the text took one
        // line or two.
        const QRectF r(box.left() + margin, by - text.size.height() - 2 * padY,
                       text.size.width() + 2 * padX, text.size.height() + 2 * padY);
        QPainterPath path;
        path.addRoundedRect(r, 12 * k, 12 * k);
        p.fillPath(path, rgba(picture::bubble));
        text.draw(p, r.topLeft() + QPointF(padX, padY), rgba(picture::text));
        by = r.top() - 6 * k;
    }
    p.restore();
}

} // namespace zo
