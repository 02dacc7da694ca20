#pragma once

#include "app/backend.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <functional>

namespace devserver {

// One call of a database function: the caller, its parameters and typed readers that refuse
// a wrong type with a clear message.
struct RpcCall {
    Backend& b;
    Caller caller;
    QJsonObject params;

    QString text(const QString& name) const;
    // Null or absent gives an empty text.
    QString optionalText(const QString& name) const;
    bool boolean(const QString& name) const;
    qint64 integer(const QString& name) const;
    double number(const QString& name) const;
    QJsonObject object(const QString& name) const;
    QStringList textList(const QString& name) const;
    bool isNull(const QString& name) const;

    // The caller's approved store (refused when there is none).
    Row store() const { return b.requireStore(caller.userId); }
};

struct RpcDef {
    QStringList required;
    QStringList optional;
    std::function<QJsonValue(RpcCall&)> run;
};

class RpcRegistry {
public:
    void add(const QString& name, RpcDef def) { m_defs.insert(name, std::move(def)); }
    const RpcDef* find(const QString& name) const {
        auto it = m_defs.constFind(name);
        return it == m_defs.constEnd() ? nullptr : &it.value();
    }
    QStringList names() const { return m_defs.keys(); }

private:
    QHash<QString, RpcDef> m_defs;
};

void registerLiveRpcs(RpcRegistry& registry);
void registerStudioRpcs(RpcRegistry& registry);
void registerProductRpcs(RpcRegistry& registry);
// Variants, listing changes and media (rpc_catalog.cpp; registered by registerProductRpcs).
void registerCatalogRpcs(RpcRegistry& registry);
void registerNotificationRpcs(RpcRegistry& registry);
void registerChatRpcs(RpcRegistry& registry);
void registerOfferRpcs(RpcRegistry& registry);
void registerOrderRpcs(RpcRegistry& registry);
void registerAnalyticsRpcs(RpcRegistry& registry);
void registerBrandRpcs(RpcRegistry& registry);

// Rows of one live session's products as the live session calls answer them.
QJsonArray liveProductRows(Backend& b, const QString& sessionId);

} // namespace devserver
