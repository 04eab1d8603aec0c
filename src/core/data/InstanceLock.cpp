#include "core/data/InstanceLock.h"

namespace lanshi {

InstanceLock::InstanceLock(const QString& lockFile) : m_lock(lockFile)
{
    // Only a dead owner makes the lock stale, never its age: a program may run for weeks.
    m_lock.setStaleLockTime(0);
}

InstanceLock::Outcome InstanceLock::acquire()
{
    if (m_lock.tryLock(0))
        return Outcome::Acquired;
    return m_lock.error() == QLockFile::LockFailedError ? Outcome::AlreadyRunning : Outcome::Unavailable;
}

} // namespace lanshi
