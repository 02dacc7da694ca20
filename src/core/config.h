// The build-time configuration: control-plane address and key, the market planes,
// the public site and the speed-test service. It is compiled in from a JSON file
// chosen when the application is built; nothing is read at run time.
#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace zo {

// One market (country) and the data plane that holds its stores.
struct CountryPlane {
    QString code;     // "BO": upper case, unique within the planes
    QString name;     // "Bolivia": shown on the market selector
    QString url;      // base URL of the data plane
    QString apiKey;   // sent as the apikey header to the data plane
    QString currency; // ISO 4217 code of the market's amounts ("BOB")

    friend bool operator==(const CountryPlane&, const CountryPlane&) = default;
};

class ZolvoConfig {
public:
    struct Fields {
        QString controlUrl;
        QString anonKey;
        QList<CountryPlane> planes;
        QString siteUrl;
        QString siteDomain;
        QString speedTestUrl;
    };

    ZolvoConfig() = default;
    explicit ZolvoConfig(Fields fields);

    // The configuration this build was made with. Never fails; a plane is present only
    // when the build provides its address and key.
    static ZolvoConfig fromEnvironment();

    const QString& controlUrl() const { return m_fields.controlUrl; }
    const QString& anonKey() const { return m_fields.anonKey; }
    const QList<CountryPlane>& planes() const { return m_fields.planes; }
    // Without a trailing slash; pages are <siteUrl>/<market>/<page>.
    const QString& siteUrl() const { return m_fields.siteUrl; }
    // The public site's domain name as written in texts ("zolvo.com").
    const QString& siteDomain() const { return m_fields.siteDomain; }
    const QString& speedTestUrl() const { return m_fields.speedTestUrl; }

    // True exactly when there is at least one plane.
    bool isComplete() const { return !m_fields.planes.isEmpty(); }
    // The first plane whose code equals code exactly (case-sensitive).
    std::optional<CountryPlane> plane(const QString& code) const;

    // <siteUrl>/<lower-case market>/<page>
    QString sitePage(const QString& marketCode, const QString& page) const;

private:
    Fields m_fields;
};

namespace generated {
// Defined in the source generated from ZOLVO_CONFIG_FILE.
ZolvoConfig buildConfig();
} // namespace generated

} // namespace zo
