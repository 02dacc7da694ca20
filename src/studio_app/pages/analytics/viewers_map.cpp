/*
 * Paints a world map shaded by viewer counts and shows a small card for the country under the
 * pointer. The outlines arrive through a future; until then the map paints an empty picture.
 * Painting goes through a cached pixmap: new shapes, a resize or a change of hovered country mark
 * it dirty, and the next paint event redraws it. Pointer moves inside one country only move the
 * card. Drawing and hit testing share one transform, so what is seen and what is hit stay aligned.
 */
#include "viewers_map.h"

#include "analytics/country_names.h"
#include "analytics/page_logic.h"
#include "ui/kit/paint.h"
#include "ui/theme/chart_colors.h"
#include "ui/theme/fonts.h"
#include "ui/theme/theme.h"

#include <QFutureWatcher>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace zo {

namespace {

// One setting for the whole process. A map reads it in its constructor, so a change does not reach
// maps already built.
QString& shapesPathSetting() {
    static QString path;
    return path;
}

// Blends from a (t = 0) to b (t = 1), clamping t. Alpha is not carried over: the result is opaque.
QColor mix(QColor a, QColor b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

bool counted(const QString& code, qint64 count) {
    return count > 0 && code != QLatin1String("??");
}

} // namespace

MapShade mapShade(qint64 count, qint64 maximum, bool top, bool hovered) {
    using namespace ui::chart;
    MapShade s;
    s.border = QColor::fromRgba(mapBorder);
    // A country without viewers returns here, which also keeps a zero maximum out of the division
    // below.
    if (count <= 0 || maximum <= 0) {
        s.fill = QColor::fromRgba(hovered ? mapEmptyHover : mapEmpty);
        return s;
    }
    // The blend starts at a quarter so that a small count still differs from an empty country: 50
    // of 100 gives 0.25 + 0.75 * 0.5 = 0.625. A country tied with the top one but not ranked first
    // gets 1.0, the full high colour.
    s.fill = top ? QColor::fromRgba(mapTop)
                 : mix(QColor::fromRgba(mapLow), QColor::fromRgba(mapHigh),
                       0.25 + 0.75 * double(count) / double(maximum));
    if (hovered)
        s.fill = mix(s.fill, QColor::fromRgba(mapHoverToward), 0.18);
    if (top) {
        s.border = QColor::fromRgba(mapTopBorder);
        s.borderWidth = 1.4;
    }
    return s;
}

QString ViewersMap::shapesPath() {
    if (!shapesPathSetting().isEmpty())
        return shapesPathSetting();
    return ui::defaultAssetDir() + QStringLiteral("/world/countries.json");
}

void ViewersMap::setShapesPath(const QString& path) {
    shapesPathSetting() = path;
}

ViewersMap::ViewersMap(QHash<QString, qint64> viewers, QWidget* parent)
    : QWidget(parent)
    , m_viewers(std::move(viewers))
    , m_card(new ViewersMapCard(this)) {
    setObjectName(QStringLiteral("viewersMap"));
    setAccessibleName(tr("Espectadores por país"));
    setMouseTracking(true);
    setMinimumSize(160, 90);
    for (auto it = m_viewers.begin(); it != m_viewers.end(); ++it)
        if (it.value() > 0)
            m_total = it.value() > std::numeric_limits<qint64>::max() - m_total
                          ? std::numeric_limits<qint64>::max()
                          : m_total + it.value();
    QFuture<std::shared_ptr<const WorldShapes>> future = WorldShapes::load(shapesPath());
    // Shapes that are already loaded are taken at once, so the first paint has the map. In that
    // case shapesReady is emitted inside the constructor, before a caller can connect; hasShapes()
    // tells.
    if (future.isFinished()) {
        takeShapes(future.result());
        return;
    }
    auto* watcher = new QFutureWatcher<std::shared_ptr<const WorldShapes>>(this);
    // Connected before setFuture, so a load that ends in between is still noticed. The watcher is
    // a child of the map, so the callback cannot outlive it.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        takeShapes(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(future);
}

void ViewersMap::takeShapes(std::shared_ptr<const WorldShapes> shapes) {
    m_shapes = std::move(shapes);
    m_dirty = true;
    update();
    Q_EMIT shapesReady();
}

// One scale for both axes keeps the proportions, and the spare room is split evenly. Shapes of
// 1000 x 500 in an 800 x 500 widget give scale 0.8, dx 0 and dy (500 - 400) / 2 = 50. Without
// shapes it is the identity.
QTransform ViewersMap::fit() const {
    if (!m_shapes)
        return {};
    const double scale = std::min(width() / m_shapes->width, height() / m_shapes->height);
    const double dx = (width() - m_shapes->width * scale) / 2;
    const double dy = (height() - m_shapes->height * scale) / 2;
    return QTransform(scale, 0, 0, scale, dx, dy);
}

void ViewersMap::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_dirty = true;
}

void ViewersMap::render() {
    // The pixmap is sized in device pixels but drawn on in widget units, which keeps the outlines
    // sharp on scaled screens.
    const qreal dpr = devicePixelRatioF();
    m_cache = QPixmap(size() * dpr);
    m_cache.setDevicePixelRatio(dpr);
    m_cache.fill(Qt::transparent);
    m_dirty = false;
    if (!m_shapes || width() <= 0 || height() <= 0)
        return;
    ++m_renders;
    QPainter p(&m_cache);
    p.setRenderHint(QPainter::Antialiasing);
    const QTransform t = fit();
    p.setTransform(t);
    const double scale = t.m11();

    // The counted countries, the top one first.
    QList<std::pair<QString, qint64>> ranked;
    for (auto it = m_viewers.begin(); it != m_viewers.end(); ++it)
        if (counted(it.key(), it.value()))
            ranked.append({it.key().toUpper(), it.value()});
    // Equal counts are ordered by code, so the top country does not depend on the hash's iteration
    // order.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    const qint64 maximum = ranked.isEmpty() ? 0 : ranked.first().second;
    QSet<QString> withViewers;
    for (const auto& r : ranked)
        withViewers.insert(r.first);

    const auto draw = [&](const WorldCountry& c, const MapShade& s) {
        // The painter scales pens as well, so dividing by the scale keeps the border at its width
        // in screen units.
        p.setPen(QPen(s.border, s.borderWidth / scale));
        p.setBrush(s.fill);
        p.drawPath(c.path);
    };
    // Drawn from least to most important: empty countries first, then the ranked ones backwards.
    // The top country comes last, so its neighbours do not paint over its thicker border.
    for (const WorldCountry& c : m_shapes->countries)
        if (!withViewers.contains(c.code))
            draw(c, mapShade(0, 0, false, m_hovered == c.code));
    for (qsizetype i = ranked.size() - 1; i >= 0; --i)
        if (const WorldCountry* c = m_shapes->find(ranked[i].first))
            draw(*c, mapShade(ranked[i].second, maximum, i == 0, m_hovered == c->code));
}

void ViewersMap::paintEvent(QPaintEvent*) {
    // The size test also catches a move to a screen with another pixel ratio, which need not bring
    // a resize event.
    if (m_dirty || m_cache.size() != size() * devicePixelRatioF())
        render();
    QPainter p(this);
    p.drawPixmap(0, 0, m_cache);
}

// Maps the point back into shape coordinates to find the country. The map is redrawn only when the
// country changes; the card is refreshed and placed on each call.
void ViewersMap::pointerAt(const QPointF& point) {
    std::optional<QString> code;
    if (m_shapes) {
        bool invertible = false;
        const QTransform back = fit().inverted(&invertible);
        if (invertible)
            if (const WorldCountry* c = m_shapes->hit(back.map(point)))
                code = c->code;
    }
    if (code != m_hovered) {
        m_hovered = code;
        m_dirty = true;
        update();
    }
    if (!m_hovered) {
        m_card->hide();
        return;
    }
    // Stays 0 for a country with no entry, so its card still appears. Keys are upper-cased here as
    // in render(), to match the shapes' codes.
    qint64 count = 0;
    for (auto it = m_viewers.begin(); it != m_viewers.end(); ++it)
        if (it.key().toUpper() == *m_hovered)
            count = it.value();
    m_card->setLines(viewers::countryName(*m_hovered), analyticspage::hoverLine(count, m_total));
    placeCard(point);
    m_card->show();
    m_card->raise();
}

void ViewersMap::pointerLeft() {
    m_card->hide();
    if (m_hovered) {
        m_hovered.reset();
        m_dirty = true;
        update();
    }
}

// Puts the card to the right of and above the pointer, held at the edges. In a 600 wide map, x =
// 590 gives min(602, 430) = 430; y = 30 gives max(-14, 0) = 0.
void ViewersMap::placeCard(const QPointF& pointer) {
    m_card->resize(m_card->sizeHint());
    const double x = std::min(pointer.x() + 12, double(width() - 170));
    const double y = std::max(pointer.y() - 44, 0.0);
    m_card->move(int(std::max(0.0, x)), int(y));
}

void ViewersMap::mouseMoveEvent(QMouseEvent* event) {
    pointerAt(event->position());
}

void ViewersMap::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    pointerLeft();
}

ViewersMapCard::ViewersMapCard(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("viewersMapCard"));
    // The card lies close to the pointer; if it took mouse events, the map would get a leave event
    // and hide it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // An explicit hide keeps the card hidden when its parent is shown.
    hide();
}

void ViewersMapCard::setLines(const QString& name, const QString& line) {
    if (name == m_name && line == m_line)
        return;
    m_name = name;
    m_line = line;
    updateGeometry();
    update();
}

// Fits the wider of the two lines, plus the 12 pixels paintEvent leaves on each side. The fonts
// must match the ones drawn there.
QSize ViewersMapCard::sizeHint() const {
    const qreal w = std::max(ui::textWidth(ui::bodyFont(13, 700), m_name),
                             ui::textWidth(ui::bodyFont(12, 400), m_line));
    return {int(std::ceil(w)) + 24, 50};
}

void ViewersMapCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ui::Tokens& t = ui::Theme::of(this).colors;
    p.setPen(QPen(t.line, 1));
    p.setBrush(t.panelSelected);
    // Half a pixel inward on each side keeps the one-pixel outline inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    ui::drawLine(p, QRectF(12, 7, width() - 24, 18), m_name, ui::bodyFont(13, 700), t.text);
    ui::drawLine(p, QRectF(12, 26, width() - 24, 17), m_line, ui::bodyFont(12), t.mutedText);
}

} // namespace zo
