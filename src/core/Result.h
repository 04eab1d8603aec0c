#pragma once

#include <QString>

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace lanshi {

/// Why a core call did not give its value. Windows turn it into the hint or box the clerk sees.
struct Failure {
    enum class Kind {
        Conversion, ///< a number, date or truth value typed or stored did not parse
        Refused,    ///< the action is not allowed as asked (zero total, line without amount, …)
        Database,   ///< a statement failed; the data layer has already shown its error report
        File,       ///< a file could not be read or written
        Report      ///< a statement failed where no box could open; the message is its error report
    };
    Kind kind;
    QString message;

    /// Every failure names its kind: there is no default one.
    Failure(Kind kind, QString message) : kind(kind), message(std::move(message)) {}

    static Failure conversion(QString message) { return {Kind::Conversion, std::move(message)}; }
    static Failure refused(QString message) { return {Kind::Refused, std::move(message)}; }
    /// The data layer has reported the error already; the message is what the caller may add.
    static Failure database(QString message = {}) { return {Kind::Database, std::move(message)}; }
    static Failure file(QString message) { return {Kind::File, std::move(message)}; }
    /// A database failure kept quiet (on a worker's thread): the error report still to be shown.
    static Failure report(QString errorReport) { return {Kind::Report, std::move(errorReport)}; }

    /// True when the clerk has already been told (a database error report was shown).
    bool reported() const { return kind == Kind::Database; }
};

/// Either a value or the failure that prevented it.
///
/// A Result<bool> has no truth conversion: `if (ReceiptExists(db, n))` would be true whenever the
/// call worked, whatever the answer. Ask `ok()` and read the answer with `*` or `value()`.
template <typename T> class [[nodiscard]] Result final {
public:
    Result(T value) : m_data(std::move(value)) {}
    Result(Failure failure) : m_data(std::move(failure)) {}

    bool ok() const { return std::holds_alternative<T>(m_data); }
    explicit operator bool() const
        requires(!std::is_same_v<T, bool>)
    {
        return ok();
    }
    const T& value() const& { return std::get<T>(m_data); }
    T&& value() && { return std::get<T>(std::move(m_data)); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }
    /// The value, or the fallback when the call failed (its failure already shown or not wanted).
    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }
    const Failure& failure() const { return std::get<Failure>(m_data); }
    /// The failure's message; empty when the result holds a value.
    QString error() const { return ok() ? QString() : failure().message; }

private:
    std::variant<T, Failure> m_data;
};

/// The outcome of a call that gives no value.
template <> class [[nodiscard]] Result<void> final {
public:
    Result() = default;
    Result(Failure failure) : m_failure(std::move(failure)) {}

    bool ok() const { return !m_failure; }
    explicit operator bool() const { return ok(); }
    const Failure& failure() const { return *m_failure; }
    QString error() const { return ok() ? QString() : m_failure->message; }

private:
    std::optional<Failure> m_failure;
};

using Status = Result<void>;

} // namespace lanshi
