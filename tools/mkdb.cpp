// Creates a new receipt database file; refuses to overwrite an existing one.
#include "core/auth/NewDatabase.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "usage: lanshi-mkdb <database file>\n";
        return 2;
    }
    if (const lanshi::Status created = lanshi::CreateNewDatabase(args.at(1)); !created) {
        err << created.error() << "\n";
        return 1;
    }
    return 0;
}
