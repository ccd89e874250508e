#pragma once
// Paths of the station folder. Project files name paths the Windows way; file
// names match case-insensitively when the exact name is missing.
#include <QString>

namespace granary {

// The existing file or folder whose path equals `path` ignoring case, component
// by component; `path` itself when it exists or when nothing matches. When only
// the leading components match, those take the spelling found on disk and the
// rest keep the given spelling (so a new file lands in the existing folder).
// A relative path is looked up from the current folder.
QString FindFileCaseInsensitive(const QString& path);

// A path read from a project file, made absolute: '\' becomes '/', a drive
// prefix ("C:\BASE") is taken relative to the program folder, a relative path
// is taken relative to `baseFolder` (the program folder when that is empty).
// A rooted path ("\BASE") and a share ("\\server\share\dir") are taken
// relative to the program folder as well. Surrounding blanks are dropped, the
// result is cleaned ("a/./b", "a/../b") and matched case-insensitively on disk.
QString ProjectPath(const QString& programFolder, const QString& baseFolder, const QString& raw);

// Joins a folder and a file name; the name may not leave the folder. Returns an
// EMPTY QString when IsSafeFileName(name) is false (the caller treats it as a
// file that cannot be opened). An existing entry whose name differs only in
// letter case is used when the exact name is missing.
QString JoinPath(const QString& folder, const QString& name);

// A name taken from project data that becomes part of a path: false when it
// holds '/', '\', "..", or control characters, and for "" and ".".
bool IsSafeFileName(const QString& name);
// Replaces those characters by '_' (and ".." by "__"); "" and "." become "_".
QString SafeFileName(const QString& name);

}  // namespace granary
