#pragma once
// A temporary station folder: files written in cp1251 (as the project files
// are) or as raw bytes, and read back. Removed with the object.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace granary::test {

class TempStation
{
public:
    TempStation();

    bool IsValid() const { return dir_.isValid(); }
    // The folder, absolute, without a trailing '/'.
    QString Path() const { return dir_.path(); }
    // Absolute path of a file under the folder ('/' separated relPath).
    QString FilePath(const QString& relPath) const;

    // Write a file (parent folders are created); false on failure.
    bool WriteText(const QString& relPath, const QString& text);  // cp1251
    bool WriteLines(const QString& relPath, const QStringList& lines);  // cp1251, each ends "\r\n"
    bool WriteBytes(const QString& relPath, const QByteArray& bytes);
    bool MakeDir(const QString& relPath);

    QByteArray ReadBytes(const QString& relPath) const;  // empty when missing
    QString ReadText(const QString& relPath) const;  // from cp1251
    bool Exists(const QString& relPath) const;

private:
    QTemporaryDir dir_;
};

}  // namespace granary::test
