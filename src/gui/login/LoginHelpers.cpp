/*
 * Fills the login name box with ActiveUserNames from the database, through BindComboBox1.
 */
#include "gui/login/LoginHelpers.h"

#include "core/auth/UserLogin.h"
#include "gui/common/ComboHelpers.h"

namespace lanshi {

void BindActiveUserNames(QComboBox* box, const Database& db)
{
    BindComboBox1(box, ActiveUserNames(db));
}

} // namespace lanshi
