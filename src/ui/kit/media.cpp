/*
 * Fetches pictures over HTTP, keeps the decoded ones in a least-recently-used cache and paints
 * them into rounded rects and circles. A widget's paintEvent asks through cachedImage(); a miss
 * starts a download and gives a null image, so a placeholder or initials are drawn. The bytes are
 * decoded on the thread pool and the result is queued back to the application's thread, where
 * store() emits loaded() and the widget paints again, now with the picture. m_images, m_uses and
 * m_bytes describe the same set of pictures and must change together.
 */
#include "ui/kit/media.h"

#include "ui/kit/kit_scope.h"
#include "ui/kit/paint.h"
#include "ui/theme/icons.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QThreadPool>

#include <algorithm>

namespace zo::ui {

NetImageCache::NetImageCache(QObject* parent)
    : NetImageCache(Limits{}, parent) {}

NetImageCache::NetImageCache(Limits limits, QObject* parent)
    : QObject(parent)
    , m_limits(limits)
    , m_net(new QNetworkAccessManager(this)) {}

NetImageCache::~NetImageCache() = default;

QImage NetImageCache::decode(const QByteArray& bytes, const Limits& limits) {
    if (bytes.isEmpty() || bytes.size() > limits.maxFileBytes)
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The format comes from the bytes, whatever the address or the server call it.
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // Taken before the pixels are read, so an oversized picture is refused without decoding it. A
    // format that cannot tell its size is refused too.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return {};
    // Widened to 64 bits before multiplying, so huge sides cannot overflow int. With the default
    // of 134217728 bytes, 8000 × 4000 (128000000) passes and 8000 × 5000 (160000000) does not.
    if (qint64(size.width()) * qint64(size.height()) * 4 > limits.maxSourceBytes)
        return {};
    // Only shrinks: 4000 × 3000 becomes 1024 × 768, while smaller pictures keep their size.
    if (std::max(size.width(), size.height()) > limits.maxSide)
        reader.setScaledSize(size.scaled(limits.maxSide, limits.maxSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    return image;
}

QImage NetImageCache::image(const QUrl& url) {
    if (!url.isValid() || url.isEmpty())
        return {};
    if (const auto it = m_images.constFind(url); it != m_images.constEnd()) {
        touch(url);
        return it->image;
    }
    // Paint events ask again and again: without this check each repaint would start another
    // download. A failed address is not retried until clear() or a successful store() takes it out
    // of m_failed.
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
    request.setTransferTimeout(30000);
    QNetworkReply* reply = m_net->get(request);
    // Copied so that the progress handler needs nothing from the cache. total is -1 when the
    // server announces no length; then received alone decides. abort() still leads to finished,
    // with an error.
    const qint64 maxBytes = m_limits.maxFileBytes;
    // A file announced or arriving larger than allowed is given up at once.
    connect(reply, &QNetworkReply::downloadProgress, reply,
            [reply, maxBytes](qint64 received, qint64 total) {
                if (received > maxBytes || total > maxBytes)
                    reply->abort();
            });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        reply->deleteLater();
        // An error becomes empty bytes, which decode() turns into a null image, so failed
        // downloads and unreadable pictures end on the same path below.
        const QByteArray bytes =
            reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
        // Decoding takes a while for large photos: it runs beside the window, never in it.
        QPointer<NetImageCache> self(this);
        // The worker gets its own copy because the cache may be destroyed while decoding runs.
        const Limits limits = m_limits;
        QThreadPool::globalInstance()->start([self, url, bytes, limits] {
            const QImage image = decode(bytes, limits);
            // Posted to the application object, which does not depend on the cache's lifetime;
            // self is then checked on the thread that changes the cache's tables.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, url, image] {
                    if (!self)
                        return;
                    self->m_loading.remove(url);
                    if (image.isNull()) {
                        // loaded() is emitted for failures as well, so listeners learn that the
                        // wait is over.
                        self->m_failed.insert(url);
                        Q_EMIT self->loaded(url);
                        return;
                    }
                    self->store(url, image);
                },
                Qt::QueuedConnection);
        });
    });
    return {};
}

// An entry already held for the address is taken out first, so its bytes are not counted twice and
// no stale place stays in m_uses.
void NetImageCache::store(const QUrl& url, const QImage& image) {
    if (const auto it = m_images.find(url); it != m_images.end()) {
        m_bytes -= it->image.sizeInBytes();
        m_uses.erase(it->use);
        m_images.erase(it);
    }
    m_uses.push_back(url);
    // List iterators stay valid while other elements come, go or move, so each entry can keep its
    // own place and be moved without a search.
    m_images.insert(url, Entry{image, std::prev(m_uses.end())});
    m_bytes += image.sizeInBytes();
    m_failed.remove(url);
    // The newest stays even when it alone is over the bound.
    while (m_bytes > m_limits.cacheBytes && m_uses.size() > 1) {
        // With the default 48 MiB, twelve 1024 × 1024 pictures of 4 bytes a pixel fit exactly; a
        // thirteenth pushes out the front one. The map entry goes first, since the list's front is
        // its key.
        m_bytes -= m_images.take(m_uses.front()).image.sizeInBytes();
        m_uses.pop_front();
    }
    Q_EMIT loaded(url);
}

void NetImageCache::touch(const QUrl& url) {
    const auto it = m_images.find(url);
    // splice() relinks the node at the recent end without copying, so the iterator stored in the
    // entry still holds.
    if (it != m_images.end())
        m_uses.splice(m_uses.end(), m_uses, it->use);
}

void NetImageCache::insert(const QUrl& url, const QImage& image) {
    store(url, image);
}

// m_loading is kept: downloads under way still finish and enter the emptied cache. Forgetting the
// failures lets those addresses be tried again.
void NetImageCache::clear() {
    m_images.clear();
    m_uses.clear();
    m_bytes = 0;
    m_failed.clear();
}

QImage cachedImage(QWidget* widget, const QUrl& url) {
    NetImageCache& cache = KitScope::of(widget).images();
    // Runs on every paint, so the connection must be unique or each repaint would add another. The
    // signal's address is dropped: a widget repaints for whichever picture arrives.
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
    // For a 200 × 100 image in a 40 × 40 rect, cover gives 80 × 40, with 20 clipped off each side,
    // and contain gives 40 × 20, with bands above and below.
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

// Asking may itself start the download. It does not connect the widget to loaded(); paintEvent
// does that.
bool NetImage::hasImage() const {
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
    // The background goes down first, so it shows through transparent pictures and in the bands
    // that contain leaves.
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

// "Ana María López" gives "AL", the single word "ana" gives "AN", and a blank name gives "?".
QString SAvatar::initials(const QString& name) {
    // Made once: lists paint initials for every row.
    static const QRegularExpression kSpaces(QStringLiteral("\\s+"));
    const QStringList words = name.trimmed().split(kSpaces, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("?");
    if (words.size() == 1)
        return words.first().left(2).toUpper();
    return (words.first().left(1) + words.last().left(1)).toUpper();
}

// The same name has the same colour on every run, because only its UTF-16 units count: "Ana" sums
// to 65 + 110 + 97 = 272, and the remainder by the palette's length picks the entry.
QColor SAvatar::colorFor(const QString& name) {
    quint64 sum = 0;
    for (QChar c : name)
        sum += c.unicode();
    return QColor::fromRgba(avatarPalette[sum % std::size(avatarPalette)]);
}

void SAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, m_size, m_size);
    // Initials stand in both while the picture loads and after it fails; the repaint on loaded()
    // replaces them once there is an image.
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
