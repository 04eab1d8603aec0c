/*
 * Fills combo boxes from a name table or from a folder's file names, with the template folder's
 * listing as a case that also picks its first entry.
 */
#include "gui/common/PickLists.h"

#include "gui/common/ComboHelpers.h"
#include "core/data/AppPaths.h"
#include "core/refdata/NameLists.h"
#include "core/report/TemplateFiles.h"

#include <QComboBox>

namespace lanshi {

void BindNameComboBox(QComboBox* box, const Database& db, const QString& table)
{
    BindComboBox1(box, ReadNameList(db, table));
}

void ListFilesToComboBox(const QString& folder, QComboBox* box, bool cutExtension, const QString& extension)
{
    box->clear();
    box->addItems(ListFiles(folder, cutExtension, extension));
    box->setCurrentIndex(-1);
}

void ListTemplatesToComboBox(QComboBox* box, const AppPaths& paths)
{
    // Only .fr3 files are asked for, with cutExtension set.
    ListFilesToComboBox(paths.templateDir(), box, true, QStringLiteral(".fr3"));
    if (box->count() > 0)
        box->setCurrentIndex(0);
}

} // namespace lanshi
