#include "StartOptions.h"

#include <QCommandLineParser>

namespace lanshi {

StartOptions ReadStartOptions(const QStringList& arguments, Qt::KeyboardModifiers held)
{
    QCommandLineParser parser;
    const QCommandLineOption login(QStringLiteral("login"), QStringLiteral("启动时显示登录窗口。"));
    parser.addOption(login);
    // An unknown argument is no reason to refuse the start.
    parser.parse(arguments);
    return {parser.isSet(login) || held.testFlag(Qt::ShiftModifier)};
}

} // namespace lanshi
