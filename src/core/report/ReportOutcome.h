#pragma once

#include <QString>

#include <utility>
#include <variant>

namespace lanshi::report {

/// Why an engine call failed: the sentence the clerk is shown, in Chinese.
struct ReportError {
    QString message;
};

/// Either a value or the error that prevented it. The engine's entry points return it so that
/// no failure of a template file ever travels as an exception or an empty page.
template <typename T> class Outcome final {
public:
    Outcome(T value) : m_data(std::move(value)) {}
    Outcome(ReportError error) : m_data(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(m_data); }
    explicit operator bool() const { return ok(); }
    const T& value() const { return std::get<T>(m_data); }
    T& value() { return std::get<T>(m_data); }
    const T& operator*() const { return value(); }
    const T* operator->() const { return &value(); }
    /// The message; empty when the outcome holds a value.
    QString error() const { return ok() ? QString() : std::get<ReportError>(m_data).message; }

private:
    std::variant<T, ReportError> m_data;
};

/// The outcome of a call that gives nothing back but may fail.
struct Done {
    bool operator==(const Done&) const = default;
};

} // namespace lanshi::report
