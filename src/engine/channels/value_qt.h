// Conversions between channel values and Qt's QVariant, for code on the Qt side.
#pragma once

#include "codec/value.h"

#include <QVariant>

namespace zo::engine {

// Texts become QString, maps with text keys QVariantMap (other maps QVariantList of pairs),
// lists QVariantList, byte lists QByteArray, number lists QList<qint32/qint64/double>.
QVariant toVariant(const Value& value);
// Accepts the types toVariant gives and the usual Qt scalars; anything else becomes null.
Value fromVariant(const QVariant& variant);

} // namespace zo::engine
