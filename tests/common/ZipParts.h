#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <zip.h>

namespace lanshi::test {

/// One part of a zip file (an xlsx or docx) as bytes; empty when the file or the part is missing.
inline QByteArray ZipPart(const QString& file, const char* part)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return {};
    QByteArray bytes;
    zip_stat_t stat;
    if (zip_stat(archive, part, 0, &stat) == 0) {
        if (zip_file_t* entry = zip_fopen(archive, part, 0)) {
            bytes.resize(qsizetype(stat.size));
            if (zip_fread(entry, bytes.data(), stat.size) != zip_int64_t(stat.size))
                bytes.clear();
            zip_fclose(entry);
        }
    }
    zip_close(archive);
    return bytes;
}

} // namespace lanshi::test
