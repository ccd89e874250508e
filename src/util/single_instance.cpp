#include "util/single_instance.h"

namespace granary {

QString SingleInstance::LockPath(const QString& folder)
{
    return folder + QStringLiteral("/granary.lock");
}

bool SingleInstance::Acquire(const QString& folder)
{
    auto lock = std::make_unique<QLockFile>(LockPath(folder));
    // A station runs for months: its lock is stale only when the program that
    // holds it has gone, never by its age.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    lock_ = std::move(lock);
    return true;
}

}  // namespace granary
