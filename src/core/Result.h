#pragma once

#include <QString>

#include <utility>
#include <variant>

namespace lanshi {

/// A value that did not parse: carries the message the user is shown.
struct ConversionError {
    QString message;
};

/// Either a value or the conversion error that prevented it.
template <typename T>
class Result final {
public:
    Result(T value) : m_data(std::move(value)) {}
    Result(ConversionError error) : m_data(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(m_data); }
    explicit operator bool() const { return ok(); }
    const T& value() const { return std::get<T>(m_data); }
    const T& operator*() const { return value(); }
    /// The error message; empty when the result holds a value.
    QString error() const { return ok() ? QString() : std::get<ConversionError>(m_data).message; }

private:
    std::variant<T, ConversionError> m_data;
};

} // namespace lanshi
