#pragma once

#include <QString>

#include <functional>

namespace lanshi::test {

/// Who the child of RunInChild runs as.
enum class ChildAccount {
    Same,
    /// The ordinary account "nobody" when the test runs as the superuser, who passes every
    /// permission check that a clerk does not.
    Ordinary,
};

/// Runs the check in a forked child and gives its answer: empty when it passed, else what went
/// wrong (also when the child could not change its account or ended abnormally). Whatever the
/// check does to its own process (limits, a database connection) ends with the child. The check
/// may use the core libraries but no window.
QString RunInChild(const std::function<QString()>& check, ChildAccount account = ChildAccount::Same);

/// The account ChildAccount::Ordinary runs as.
inline constexpr unsigned kOrdinaryAccountId = 65534;

/// Hands the folder and everything below it to the ordinary account and lets that account pass
/// through the folders above it up to the test's temporary folder, so that only the permission
/// bits the test sets decide what a child as ordinary account may do. Nothing happens when the
/// test does not run as the superuser.
bool GiveToOrdinaryAccount(const QString& folder);

} // namespace lanshi::test
