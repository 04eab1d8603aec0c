#pragma once

#include "core/data/AppPaths.h"

#include <QTemporaryDir>

namespace lanshi::test {

/// A fresh program folder in a temporary directory: Data/Config.ini and the templates copied
/// from the shipped data, and a new database. Removed with the object.
class TestFolder final {
public:
    /// withDatabase false leaves Data/Data.db missing. The folder is made in parentFolder (a
    /// folder on a disk of the test's own) or else in the system's temporary folder.
    explicit TestFolder(bool withDatabase = true, const QString& parentFolder = {});

    bool isValid() const { return m_valid; }
    const AppPaths& paths() const { return m_paths; }
    QString config() const { return m_paths.configFile(); }

private:
    QTemporaryDir m_dir;
    AppPaths m_paths;
    bool m_valid = false;
};

} // namespace lanshi::test
