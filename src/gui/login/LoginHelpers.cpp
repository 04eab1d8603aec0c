#include "LoginHelpers.h"

#include "auth/UserLogin.h"

#include <QComboBox>

namespace lanshi {

void BindActiveUserNames(QComboBox* box, const Database& db)
{
    const QStringList names = ActiveUserNames(db);
    box->clear();
    box->clearEditText();
    box->addItems(names);
    box->setCurrentIndex(names.isEmpty() ? -1 : 0);
}

} // namespace lanshi
