#pragma once

#include "core/Result.h"
#include "core/auth/Session.h"

#include <QString>

namespace lanshi {

/// True for the special account: its name, with the letters A-Z lowered, is "admin".
bool IsAdminUserName(const QString& userName);

/// The commands only an administrator may run.
enum class AdminCommand {
    EditReceipt,
    DeleteReceipt,
    DeleteAllReceipts,
    RestoreDatabase,
    VoidReceipt,
    UnvoidReceipt,
    ViewOperationLog,
    CheckNumbers,
};

/// Why the command is not open to the current user ("只有管理员可以删除收据"): the tooltip of the
/// command shown disabled.
QString AdministratorOnly(AdminCommand command);
/// The box shown when a user who is no administrator tries the command anyway: what only an
/// administrator may do, and how to log in as one.
QString AdministratorOnlyTip(AdminCommand command);

/// Refused (AdministratorOnly with a full stop) unless the session is an administrator's: the
/// check at the start of each administrators' command of the core.
Status RequireAdministrator(const Session& session, AdminCommand command);

/// What the current user may do with one account of the user window.
struct AccountRights {
    bool powerAndStatus = false; ///< may change the account's power and status
    bool change = false;         ///< may change it at all (real name, password)
    bool remove = false;         ///< may delete it
};

/// The account rights of a session, decided in this one place:
/// - admin manages every account, but keeps its own power and status and cannot delete itself;
/// - another administrator manages every account but admin, its own included;
/// - a normal user changes the real name and password of the own account only;
/// - nobody logged in changes nothing.
class Permissions final {
public:
    explicit Permissions(Session session) : m_session(std::move(session)) {}

    /// May add accounts.
    bool canAddAccounts() const { return m_session.isAdministrator(); }
    /// The rights on the account with this login name.
    AccountRights forAccount(const QString& userName) const;

private:
    Session m_session;
};

} // namespace lanshi
