/*
 * Tidies the compiled-in settings once, at construction, so that lookups and page addresses can
 * rely on them.
 */
#include "core/config.h"

namespace zo {

ZolvoConfig::ZolvoConfig(Fields fields)
    : m_fields(std::move(fields)) {
    // Strips every trailing slash, so sitePage can add its own: "BO" and "vender" give
    // "<siteUrl>/bo/vender".
    while (m_fields.siteUrl.endsWith(QLatin1Char('/'))) {
        m_fields.siteUrl.chop(1);
    }
    // A plane the build does not provide is not a plane.
    m_fields.planes.removeIf([](const CountryPlane& p) {
        return p.code.isEmpty() || p.url.isEmpty() || p.apiKey.isEmpty();
    });
}

ZolvoConfig ZolvoConfig::fromEnvironment() {
    return generated::buildConfig();
}

std::optional<CountryPlane> ZolvoConfig::plane(const QString& code) const {
    for (const CountryPlane& p : m_fields.planes) {
        if (p.code == code) {
            return p;
        }
    }
    return std::nullopt;
}

QString ZolvoConfig::sitePage(const QString& marketCode, const QString& page) const {
    return m_fields.siteUrl + QLatin1Char('/') + marketCode.toLower() + QLatin1Char('/') + page;
}

} // namespace zo
