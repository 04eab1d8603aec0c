// Creates a new receipt database file; refuses to overwrite an existing one.
#include "data/DatabaseSetup.h"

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
    QString error;
    if (!lanshi::CreateDatabase(args.at(1), &error)) {
        err << error << "\n";
        return 1;
    }
    return 0;
}
