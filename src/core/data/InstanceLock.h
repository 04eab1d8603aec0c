#pragma once

#include <QLockFile>
#include <QString>

namespace lanshi {

/// Keeps a second program from working on the same data folder: a lock file in Data/, held
/// for the whole run. A lock left behind by a program that is no longer running is taken over.
class InstanceLock final {
public:
    enum class Outcome {
        Acquired,       ///< this program holds the lock until the object goes
        AlreadyRunning, ///< another running program holds it
        Unavailable     ///< the lock file cannot be made (folder missing or read-only)
    };

    explicit InstanceLock(const QString& lockFile);

    Outcome acquire();

private:
    QLockFile m_lock;
};

} // namespace lanshi
