#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <cstdint>
#include <variant>

namespace lanshi {

/// A value as every engine binds it: NULL, a whole number, a real number or a text.
/// A null text becomes an empty text: texts are never stored as NULL.
using BoundValue = std::variant<std::monostate, std::int64_t, double, QString>;
BoundValue ToBoundValue(const QVariant& value);

/// What an engine does for a Statement. One implementation per engine: SQLite read straight
/// through the connection's handle, and Qt's SQL driver (any engine Qt has a driver for).
class StatementBackend {
public:
    enum class Step { Row, Done, Error };

    virtual ~StatementBackend() = default;
    /// False when the statement could not be prepared; error() says why.
    virtual bool prepared() const = 0;
    /// Rewinds the statement and binds the values to its placeholders in order.
    virtual bool bind(const QVariantList& values) = 0;
    /// Ends a run that stopped before its end (a select read only in part), so that the statement
    /// holds no read of the database while it waits to be used again.
    virtual void reset() = 0;
    virtual Step step() = 0;
    virtual int changes() const = 0;

    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual QString text(int column) const = 0;
    virtual double number(int column) const = 0;
    virtual qint64 integer(int column) const = 0;
    virtual bool isNull(int column) const = 0;
    virtual QVariant value(int column) const = 0;
    /// The column's text as the engine keeps it in UTF-8, valid until the next step; false when
    /// the engine has no such form (the caller then asks for text()).
    virtual bool utf8(int column, QByteArrayView* bytes) const = 0;

    /// The engine's message and error class of the last failure, for the error report.
    virtual QString error() const = 0;
    virtual QString errorClass() const = 0;
};

} // namespace lanshi
