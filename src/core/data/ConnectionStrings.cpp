/*
 * Builds connection strings for the program's database kinds from the settings file. GetConnString
 * reads a kind's server, database, user and stored password from the section named by the kind in
 * lower case; the "access" kind takes its password from the Main section instead. DecryptString
 * turns the stored hex text back into the password. A failed decode is reported and leaves the
 * password empty.
 */
#include "core/data/ConnectionStrings.h"

#include "core/data/IniHelper.h"
#include "core/data/Messages.h"

#include <QDir>

namespace lanshi {

namespace {

QString setting(const AppPaths& paths, const char* key, const char* defaultValue)
{
    return ReadIniString(QStringLiteral("Main"), QLatin1String(key), QLatin1String(defaultValue),
                         paths.configFile());
}

/// Lower-cases the letters A-Z only.
QString asciiLower(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        // Other letters, non-ASCII ones included, stay as they are.
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    }
    return out;
}

Failure badPair(const QString& pair)
{
    return Failure::conversion(QStringLiteral("密码中的“%1”不是有效的十六进制数。").arg(pair));
}

Result<int> hexPair(const QString& pair)
{
    // Reads as many hex digits as the text holds, not only two: "ff" gives 255. Any other
    // character, or an empty text, fails with a conversion Failure naming the text. The check
    // below 128 keeps non-ASCII digits out.
    int v = 0;
    for (const QChar c : pair) {
        const int digit = c.isDigit() && c.unicode() < 128                   ? c.unicode() - '0'
                          : (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ? c.unicode() - 'a' + 10
                          : (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ? c.unicode() - 'A' + 10
                                                                             : -1;
        if (digit < 0)
            return badPair(pair);
        v = v * 16 + digit;
    }
    if (pair.isEmpty())
        return badPair(pair);
    return v;
}

} // namespace

Result<QString> DecryptString(const QString& text, const QString& key)
{
    // An empty key falls back to kDefaultDecryptKey.
    const QString usedKey = key.isEmpty() ? QString::fromLatin1(kDefaultDecryptKey) : key;
    if (text.size() < 3)
        return badPair(text.mid(2, 2));
    // The first two characters are the seed, which plays the part of the "previous" value for the
    // first pair.
    const Result<int> seed = hexPair(text.left(2));
    if (!seed)
        return seed.failure();

    QString out;
    int previous = seed.value();
    int keyPos = 0;
    // Character positions count from 1: pairs at 3, 5, 7, ...; the first is always taken,
    // each further one only while its position is less than the length of the text.
    for (int pos = 3; pos == 3 || pos < text.size(); pos += 2) {
        const Result<int> v = hexPair(text.mid(pos - 1, 2));
        if (!v)
            return v.failure();
        // Cycles 1, 2, …, key length, 1, … so each pair is XORed with the next key character in
        // turn.
        keyPos = keyPos < usedKey.size() ? keyPos + 1 : 1;
        const int c = v.value() ^ usedKey.at(keyPos - 1).unicode();
        // Each character is the XORed value's distance from the previous encoded value, wrapping
        // by 255. E.g. previous 16, pair 0x41 (65) and a key character 3 give c = 66 and code 50;
        // had c been 10, code would be 10 + 255 - 16 = 249.
        const int code = c > previous ? c - previous : c + 255 - previous;
        out += QChar(code);
        // The next character is measured from this encoded value, not from the character just
        // decoded.
        previous = v.value();
    }
    return out;
}

QString GetConnString(const AppPaths& paths, const QString& kind)
{
    // "access" must match in lower case exactly; the other kinds are matched after folding A-Z.
    if (kind == QLatin1String("access")) {
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") +
               QDir::toNativeSeparators(paths.databaseFile()) +
               QStringLiteral(";Persist Security Info=False;Jet OLEDB:Database Password=\"") +
               setting(paths, "DatabasePassword", kDefaultDatabasePassword) + QStringLiteral("\";");
    }

    const QString section = asciiLower(kind);
    const QString file = paths.configFile();
    const QString dataSource = ReadIniString(section, QStringLiteral("DataSource"), QString(), file);
    const QString database = ReadIniString(section, QStringLiteral("Database"), QString(), file);
    const QString userId = ReadIniString(section, QStringLiteral("UserID"), QString(), file);
    const QString encoded = ReadIniString(section, QStringLiteral("Password"), QString(), file);

    QString password;
    // A blank stored password skips decoding and leaves the password empty.
    if (!encoded.trimmed().isEmpty()) {
        const Result<QString> decoded =
            DecryptString(encoded, setting(paths, "DecryptKey", kDefaultDecryptKey));
        // A failed decode is shown to the user and the connection string is still built, with an
        // empty password.
        if (decoded)
            password = decoded.value();
        else
            ShowErrorReport(QStringLiteral("DecryptString"), QStringLiteral("ConversionError"),
                            decoded.error());
    }

    if (section == QLatin1String("mssql"))
        return QStringLiteral("Provider= SQLOLEDB.1; PassWord = ") + password +
               QStringLiteral(";Persist Security Info = True; User ID = ") + userId +
               QStringLiteral("; Initial Catalog = ") + database + QStringLiteral("; Data Source = ") +
               dataSource + QStringLiteral(";");
    if (section == QLatin1String("sybase_oledb"))
        return QStringLiteral("Provider=Sybase.ASEOLEDBProvider;Data Source=") + dataSource +
               QStringLiteral(";Password=") + password + QStringLiteral(";User ID=") + userId +
               QStringLiteral(";Connect Timeout=60;");
    if (section == QLatin1String("sybase_odbc"))
        return QStringLiteral("prodiver={Sybase ASE ODBC Driver};dsn=") + dataSource +
               QStringLiteral(";uid=") + userId + QStringLiteral(";pwd=") + password;
    // Any other kind gives an empty string.
    return QString();
}

} // namespace lanshi
