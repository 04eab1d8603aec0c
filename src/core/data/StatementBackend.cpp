/*
 * Turns a QVariant into the four kinds of value an engine binds. A null non-text value becomes
 * NULL, whole-number and boolean types become an int64, floating types a double, and everything
 * else its text.
 */
#include "core/data/StatementBackend.h"

namespace lanshi {

BoundValue ToBoundValue(const QVariant& value)
{
    if (value.isNull() && value.metaType().id() != QMetaType::QString)
        return std::monostate{};
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
        return std::monostate{};
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Bool:
        return std::int64_t(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default: {
        const QString text = value.toString();
        // A null text, as from QVariant(QString()), is bound as "" rather than NULL.
        return text.isNull() ? QStringLiteral("") : text;
    }
    }
}

} // namespace lanshi
