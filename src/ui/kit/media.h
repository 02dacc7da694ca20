// Pictures: images loaded over HTTP (cached for the run) and avatars.
#pragma once

#include "ui/kit/control.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <list>

class QNetworkAccessManager;

namespace zo::ui {

// Images by URL, loaded once and shared by every widget of a window that shows them; the
// window's KitScope holds it. Pictures come from outside (buyers' avatars, product photos), so
// the cache holds them to bounds: the file's size, the memory its decoding would take (known
// from its header, before decoding), the decoded size (never larger than a place shows), and
// the memory of all decoded pictures together (least recently used leave first).
class NetImageCache : public QObject {
    Q_OBJECT
public:
    struct Limits {
        qint64 maxFileBytes = 10 * 1000 * 1000;
        // Width × height × 4 of the picture as stored.
        qint64 maxSourceBytes = qint64(128) << 20;
        // The longest side of a decoded picture, in pixels.
        int maxSide = 1024;
        qint64 cacheBytes = qint64(48) << 20;
    };

    explicit NetImageCache(QObject* parent = nullptr);
    NetImageCache(Limits limits, QObject* parent = nullptr);
    ~NetImageCache() override;

    // The image when it has arrived; starts a load otherwise. Null while loading or after a
    // failure.
    QImage image(const QUrl& url);
    bool failed(const QUrl& url) const { return m_failed.contains(url); }
    // Puts an image in the cache (screens that already hold it; tests).
    void insert(const QUrl& url, const QImage& image);
    void clear();
    // Memory held by the decoded pictures.
    qint64 cachedBytes() const { return m_bytes; }
    const Limits& limits() const { return m_limits; }

    // Picture bytes under the limits: null for what is not a picture, is damaged, or would
    // need too much memory; scaled down to the longest side allowed. Safe on any thread.
    static QImage decode(const QByteArray& bytes, const Limits& limits);

Q_SIGNALS:
    void loaded(const QUrl& url);

private:
    void store(const QUrl& url, const QImage& image);
    void touch(const QUrl& url);

    struct Entry {
        QImage image;
        std::list<QUrl>::iterator use; // its place in m_uses
    };

    Limits m_limits;
    QNetworkAccessManager* m_net;
    QHash<QUrl, Entry> m_images;
    std::list<QUrl> m_uses; // least recently used first
    qint64 m_bytes = 0;
    QSet<QUrl> m_loading;
    QSet<QUrl> m_failed;
};

class NetImage : public Control {
    Q_OBJECT
public:
    enum class Fit { cover, contain };
    struct Options {
        QString url{};
        qreal width = 40;
        qreal height = 40;
        qreal radius = 0;
        Fit fit = Fit::cover;
        std::optional<Ink> background{};
    };
    explicit NetImage(Options options, QWidget* parent = nullptr);
    void setUrl(const QString& url);
    bool hasImage() const;
    QSize sizeHint() const override { return QSize(int(m_options.width), int(m_options.height)); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Options m_options;
};

// A person or store: their picture in a circle, or their initials on a colour of their name.
class SAvatar : public Control {
    Q_OBJECT
public:
    SAvatar(const QString& name, const QString& imageUrl = {}, qreal size = 36,
            QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(int(m_size), int(m_size)); }

    static QString initials(const QString& name);
    static QColor colorFor(const QString& name); // at full opacity; drawn at 85 %

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_name;
    QUrl m_url;
    qreal m_size;
};

// The picture at url from the cache of widget's window (KitScope); null while it loads or
// after a failure. The widget repaints when a picture of that cache arrives.
QImage cachedImage(QWidget* widget, const QUrl& url);

// Draws image into rect with rounded corners (cover or contain).
void paintImage(QPainter& p, const QRectF& rect, const QImage& image, qreal radius, bool cover);

} // namespace zo::ui
