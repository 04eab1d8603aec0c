#include "LoginHelpers.h"

#include "auth/UserLogin.h"
#include "common/ComboHelpers.h"

namespace lanshi {

void BindActiveUserNames(QComboBox* box, const Database& db)
{
    BindComboBox1(box, ActiveUserNames(db));
}

} // namespace lanshi
