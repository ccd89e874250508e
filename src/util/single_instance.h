#pragma once
// One running station per station folder: a second copy started on the same
// folder finds the lock file beside the station's data and ends silently.
#include <QLockFile>
#include <QString>
#include <memory>

namespace granary {

class SingleInstance
{
public:
    // Takes the lock of `folder`; false when another running program holds
    // it. A lock left by a program that died is taken over.
    bool Acquire(const QString& folder);

    static QString LockPath(const QString& folder);

private:
    std::unique_ptr<QLockFile> lock_;
};

}  // namespace granary
