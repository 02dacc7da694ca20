/*
 * Loads pictures over HTTP into a cache and paints them, with a placeholder until they arrive.
 * Painting drives the loading: a paint event asks for its picture through cachedImage, which
 * subscribes the widget to the cache and gets a null image while the request runs. When the reply
 * finishes, the cache emits loaded, the widget repaints and this time finds the picture.
 */
#include "ui/kit/media.h"

#include "ui/kit/kit_scope.h"
#include "ui/kit/paint.h"
#include "ui/theme/icons.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

namespace zo::ui {

NetImageCache::NetImageCache(QObject* parent)
    : QObject(parent)
    , m_net(new QNetworkAccessManager(this)) {}

QImage NetImageCache::image(const QUrl& url) {
    if (!url.isValid() || url.isEmpty())
        return {};
    const auto it = m_images.constFind(url);
    if (it != m_images.constEnd())
        return *it;
    // Failed addresses are not asked for again until clear() or insert(). Otherwise a failure
    // would emit loaded, the repaint would request the picture again, and the two would loop.
    if (m_loading.contains(url) || m_failed.contains(url))
        return {};
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) {
        m_failed.insert(url);
        return {};
    }
    m_loading.insert(url);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // A stalled request is aborted after 30 seconds and finishes with an error, so its address
    // does not stay in m_loading.
    request.setTransferTimeout(30000);
    QNetworkReply* reply = m_net->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        reply->deleteLater();
        m_loading.remove(url);
        QImage image;
        if (reply->error() == QNetworkReply::NoError)
            image.loadFromData(reply->readAll());
        if (image.isNull())
            m_failed.insert(url);
        else
            m_images.insert(url, image);
        // Emitted after failures and undecodable data too; those widgets repaint and keep their
        // placeholder.
        Q_EMIT loaded(url);
    });
    return {};
}

void NetImageCache::insert(const QUrl& url, const QImage& image) {
    m_images.insert(url, image);
    // Without this the address would still count as failed after a clear-free retry path; m_images
    // is looked up first, so the inserted picture is served either way.
    m_failed.remove(url);
    Q_EMIT loaded(url);
}

void NetImageCache::clear() {
    // m_loading is kept, so requests under way are not started twice and still deliver their
    // pictures.
    m_images.clear();
    m_failed.clear();
}

QImage cachedImage(QWidget* widget, const QUrl& url) {
    NetImageCache& cache = KitScope::of(widget).images();
    // Runs on each paint; UniqueConnection keeps repeats from piling up. The address is dropped,
    // so any finished load repaints the widget.
    QObject::connect(&cache, &NetImageCache::loaded, widget, qOverload<>(&QWidget::update),
                     Qt::UniqueConnection);
    return cache.image(url);
}

void paintImage(QPainter& p, const QRectF& rect, const QImage& image, qreal radius, bool cover) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(rect, radius, radius);
    p.setClipPath(clip);
    // A 200 by 100 picture in a 50 by 50 rect becomes 100 by 50 with cover, losing 25 at each side
    // to the clip, and 50 by 25 without it.
    const QSizeF s =
        QSizeF(image.size())
            .scaled(rect.size(), cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    p.drawImage(QRectF(rect.center().x() - s.width() / 2, rect.center().y() - s.height() / 2,
                       s.width(), s.height()),
                image);
    p.restore();
}

NetImage::NetImage(Options options, QWidget* parent)
    : Control(QAccessible::Graphic, parent)
    , m_options(std::move(options)) {
    setFixedSize(int(m_options.width), int(m_options.height));
}

void NetImage::setUrl(const QString& url) {
    m_options.url = url;
    update();
}

bool NetImage::hasImage() const {
    // Asking may start the download, but only painting subscribes the widget to its end.
    return !m_options.url.isEmpty() &&
           !KitScope::of(this).images().image(QUrl(m_options.url)).isNull();
}

void NetImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& t = theme();
    const QRectF r(rect());
    const QImage image =
        m_options.url.isEmpty() ? QImage() : cachedImage(this, QUrl(m_options.url));
    p.setPen(Qt::NoPen);
    p.setBrush(m_options.background ? m_options.background->resolve(t) : t.colors.inset);
    p.drawRoundedRect(r, m_options.radius, m_options.radius);
    if (image.isNull()) {
        const qreal s = std::min(r.width(), r.height()) * 0.45;
        paintIcon(p, r, icon::inventory_2, t.colors.faintText, s);
        return;
    }
    paintImage(p, r, image, m_options.radius, m_options.fit == Fit::cover);
}

SAvatar::SAvatar(const QString& name, const QString& imageUrl, qreal size, QWidget* parent)
    : Control(QAccessible::Graphic, parent)
    , m_name(name)
    , m_url(imageUrl.trimmed().isEmpty() ? QUrl() : QUrl(imageUrl))
    , m_size(size) {
    setFixedSize(int(size), int(size));
    setAccessibleName(name.trimmed());
}

QString SAvatar::initials(const QString& name) {
    const QStringList words =
        name.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("?");
    // "Ana" gives "AN", while "Ana Maria Lopez" gives "AL" below.
    if (words.size() == 1)
        return words.first().left(2).toUpper();
    return (words.first().left(1) + words.last().left(1)).toUpper();
}

QColor SAvatar::colorFor(const QString& name) {
    quint64 sum = 0;
    // The sum ignores letter order, so "ab" and "ba" (both 195) share a colour, and a name keeps
    // its colour between runs.
    for (QChar c : name)
        sum += c.unicode();
    return QColor::fromRgba(avatarPalette[sum % std::size(avatarPalette)]);
}

void SAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, m_size, m_size);
    if (!m_url.isEmpty()) {
        const QImage image = cachedImage(this, m_url);
        if (!image.isNull()) {
            paintImage(p, r, image, m_size / 2, true);
            return;
        }
    }
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(colorFor(m_name), 0.85));
    p.drawEllipse(r);
    QFont f = bodyFont(0.36 * m_size, 700);
    drawLine(p, r, initials(m_name), f, Qt::white, Qt::AlignCenter);
}

} // namespace zo::ui
