// The store's channel logo: an object of the brand bucket whose path the settings keep.
#include "data/studio_api.h"

#include "core/api_exception.h"
#include "core/session.h"
#include "hosted/errors.h"
#include "hosted/service_client.h"

#include <QObject>

#include <exception>

namespace zo {

QCoro::Task<QString> StudioApi::uploadBrandImage(QByteArray bytes, QString ext) const {
    const QString userId = m_session->userId();
    if (userId.isEmpty())
        throw SellerApiException(QObject::tr("Entrá a tu cuenta para cambiar el logo."));
    const QString path = userId + QStringLiteral("/logo-") +
                         QString::number(m_session->clock().now().toMSecsSinceEpoch()) +
                         QLatin1Char('.') + ext;
    const QString type =
        ext == QLatin1String("png") ? QStringLiteral("image/png") : QStringLiteral("image/jpeg");
    const QString cacheSeconds = QStringLiteral("3600");
    try {
        co_await db().storage().upload(kBrandBucket, path, std::move(bytes), type, true,
                                       cacheSeconds);
    } catch (const hosted::ServiceError& e) {
        throw SellerApiException(QObject::tr("No se pudo subir el logo: ") + e.message());
    }
    QJsonObject params;
    params.insert(QStringLiteral("p_path"), path);
    std::exception_ptr refused;
    try {
        co_await call(QStringLiteral("studio_set_brand_image"), params);
    } catch (...) {
        refused = std::current_exception();
    }
    if (refused) {
        // The picture is not the store's logo: it goes, so that a failed change leaves
        // nothing behind. Failing that too only leaves it stored.
        try {
            QStringList paths{path};
            co_await db().storage().remove(kBrandBucket, paths);
        } catch (...) {
        }
        std::rethrow_exception(refused);
    }
    co_return path;
}

QCoro::Task<> StudioApi::removeBrandImage() const {
    QJsonObject params;
    params.insert(QStringLiteral("p_path"), QJsonValue::Null);
    co_await call(QStringLiteral("studio_set_brand_image"), params);
}

QCoro::Task<> StudioApi::deleteBrandObject(QString path) const {
    QStringList paths{path};
    co_await db().storage().remove(kBrandBucket, paths);
}

} // namespace zo
