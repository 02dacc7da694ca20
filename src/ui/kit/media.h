// Pictures: images loaded over HTTP (cached for the run) and avatars.
#pragma once

#include "ui/kit/control.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QUrl>

class QNetworkAccessManager;

namespace zo::ui {

// Images by URL, loaded once and shared by every widget of a window that shows them; the
// window's KitScope holds it.
class NetImageCache : public QObject {
    Q_OBJECT
public:
    explicit NetImageCache(QObject* parent = nullptr);
    // The image when it has arrived; starts a load otherwise. Null while loading or after a
    // failure.
    QImage image(const QUrl& url);
    bool failed(const QUrl& url) const { return m_failed.contains(url); }
    // Puts an image in the cache (screens that already hold it; tests).
    void insert(const QUrl& url, const QImage& image);
    void clear();

Q_SIGNALS:
    void loaded(const QUrl& url);

private:
    QNetworkAccessManager* m_net;
    QHash<QUrl, QImage> m_images;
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
