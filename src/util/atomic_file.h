#pragma once
// Files that other stations or outside programs read are replaced whole: the
// bytes go to a temporary file beside the target, which is then renamed over
// it, so a reader sees the old file or the new one, never a cut one.
#include <QByteArray>
#include <QString>

namespace granary {

// False when the temporary file cannot be made, written or renamed; the old
// file is then left as it was.
bool ReplaceFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace granary
