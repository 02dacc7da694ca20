/*
 * Converts channel values to QVariant and back, recursing through lists and maps. toVariant picks
 * its branch at compile time from the alternative the value holds, and fromVariant picks at run
 * time from the variant's type id. The two are not exact inverses: a map with a non-text key comes
 * back as a list of two-item lists, and a map with text keys comes back sorted by key.
 */
#include "value_qt.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

#include <type_traits>

namespace zo::engine {

QVariant toVariant(const Value& value) {
    return std::visit(
        [](const auto& x) -> QVariant {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return {};
            } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, double>) {
                return QVariant(x);
            } else if constexpr (std::is_same_v<T, std::int32_t>) {
                return QVariant(qint32(x));
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return QVariant(qint64(x));
            } else if constexpr (std::is_same_v<T, std::string>) {
                return QString::fromStdString(x);
            } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
                // The size is passed explicitly, so zero bytes inside the data are kept;
                // QByteArray makes its own copy.
                return QByteArray(reinterpret_cast<const char*>(x.data()), qsizetype(x.size()));
            } else if constexpr (std::is_same_v<T, std::vector<std::int32_t>>) {
                return QVariant::fromValue(QList<qint32>(x.begin(), x.end()));
            } else if constexpr (std::is_same_v<T, std::vector<std::int64_t>>) {
                return QVariant::fromValue(QList<qint64>(x.begin(), x.end()));
            } else if constexpr (std::is_same_v<T, std::vector<double>>) {
                return QVariant::fromValue(QList<double>(x.begin(), x.end()));
            } else if constexpr (std::is_same_v<T, ValueList>) {
                QVariantList list;
                list.reserve(qsizetype(x.size()));
                for (const Value& item : x)
                    list.append(toVariant(item));
                return list;
            } else if constexpr (std::is_same_v<T, ValueMap>) {
                // One non-text key is enough to rule out QVariantMap for the whole map. An empty
                // map leaves this true and becomes an empty QVariantMap.
                bool textKeys = true;
                for (const auto& entry : x)
                    textKeys = textKeys && entry.first.template is<std::string>();
                if (textKeys) {
                    QVariantMap map;
                    // QVariantMap sorts its keys and holds one value for each, so the written
                    // order is lost and a later duplicate wins: b=1, a=2, b=3 becomes a=2, b=3.
                    for (const auto& [k, v] : x)
                        map.insert(QString::fromStdString(*k.template get<std::string>()),
                                   toVariant(v));
                    return map;
                }
                QVariantList pairs;
                // The inner list is wrapped in a QVariant on purpose: appending a bare
                // QVariantList would join its items to the outer list, so one pair would add two
                // entries instead of one.
                for (const auto& [k, v] : x)
                    pairs.append(QVariant(QVariantList{toVariant(k), toVariant(v)}));
                return pairs;
            }
        },
        value.v);
}

Value fromVariant(const QVariant& variant) {
    // Handles the empty variant before the switch, which also covers empty items inside lists and
    // maps, since they come through this function again.
    if (!variant.isValid() || variant.isNull())
        return {};
    switch (variant.typeId()) {
    case QMetaType::Bool:
        return Value(variant.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Value(std::int32_t(variant.toInt()));
    // An unsigned 32-bit number may not fit std::int32_t, so it is widened: 4000000000 stays
    // positive as a 64-bit value.
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
        return Value(std::int64_t(variant.toLongLong()));
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        return Value(std::int64_t(variant.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return Value(variant.toDouble());
    case QMetaType::QString:
        return Value(variant.toString().toStdString());
    case QMetaType::QByteArray: {
        const QByteArray bytes = variant.toByteArray();
        return Value(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }
    case QMetaType::QVariantList: {
        ValueList list;
        for (const QVariant& item : variant.toList())
            list.push_back(fromVariant(item));
        return Value(std::move(list));
    }
    case QMetaType::QVariantMap: {
        ValueMap map;
        const QVariantMap source = variant.toMap();
        // Entries come out in key order, because that is how QVariantMap iterates.
        for (auto it = source.constBegin(); it != source.constEnd(); ++it)
            map.emplace_back(Value(it.key().toStdString()), fromVariant(it.value()));
        return Value(std::move(map));
    }
    case QMetaType::QVariantHash: {
        ValueMap map;
        // QVariantHash has no defined order, so the entry order of the resulting map must not be
        // relied on.
        const QVariantHash source = variant.toHash();
        for (auto it = source.constBegin(); it != source.constEnd(); ++it)
            map.emplace_back(Value(it.key().toStdString()), fromVariant(it.value()));
        return Value(std::move(map));
    }
    default:
        break;
    }
    // The ids of these list types are looked up through qMetaTypeId rather than named by a
    // QMetaType constant, so they are compared here after the switch. The exact id match matters:
    // a list of another element type must not be converted into this one.
    if (variant.canConvert<QList<qint32>>() && variant.typeId() == qMetaTypeId<QList<qint32>>()) {
        const auto list = variant.value<QList<qint32>>();
        return Value(std::vector<std::int32_t>(list.begin(), list.end()));
    }
    if (variant.typeId() == qMetaTypeId<QList<qint64>>()) {
        const auto list = variant.value<QList<qint64>>();
        return Value(std::vector<std::int64_t>(list.begin(), list.end()));
    }
    if (variant.typeId() == qMetaTypeId<QList<double>>()) {
        const auto list = variant.value<QList<double>>();
        return Value(std::vector<double>(list.begin(), list.end()));
    }
    // Reached by types without a branch above, such as QStringList, which therefore turns into
    // null rather than a list of texts.
    return {};
}

} // namespace zo::engine
