#include "DirectLogin.h"

#include "data/Database.h"

#include <QRegularExpression>

namespace lanshi {

namespace {
const QString kDirectLoginItem = QStringLiteral("DirectLogin");
} // namespace

Result<bool> TextToBool(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString trimmed = text.trimmed();
    if (number.match(trimmed).hasMatch()) {
        bool ok = false;
        const double value = trimmed.toDouble(&ok);
        if (ok)
            return value != 0;
    }
    if (trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return ConversionError{QStringLiteral("'%1' is not a valid boolean value").arg(text)};
}

Result<bool> GetDirectLogin(const Database& db)
{
    const QueryResult rows =
        db.GetQuery(QStringLiteral("select Content from tb_Setting where Item = ?"), {kDirectLoginItem});
    if (!rows.isOpen())
        return ConversionError{};
    if (rows.rowCount() == 0)
        return false;
    QString content = rows.text(0, QStringLiteral("Content")).trimmed();
    if (content.isEmpty())
        content = QStringLiteral("0");
    return TextToBool(content);
}

bool SetDirectLogin(const Database& db, bool value)
{
    return db.ExecUpdate(QStringLiteral("update tb_Setting set Content = ? where Item = ?"),
                         {value ? QStringLiteral("-1") : QStringLiteral("0"), kDirectLoginItem});
}

} // namespace lanshi
