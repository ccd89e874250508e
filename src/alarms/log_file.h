#pragma once
// A plain text log bound once to a folder and a file name: time-stamped
// lines ("[date time] text") in cp1251 with CR LF, and blank separator lines
// that never double up. Every write opens, appends and closes, so the log can
// be read or moved at any time; no write failure reaches the owner.
#include <QString>

namespace granary {

class Clock;

class CLogFile
{
public:
    explicit CLogFile(const Clock& clock) : clock_(clock) {}

    const QString& LogFilePath() const { return path_; }
    // Creates the folder when missing (one level: a missing parent fails) and
    // binds the log to the file in it. False, with nothing changed, when the
    // folder cannot be made or the name is not a plain file name.
    bool Init(const QString& logFileFolder, const QString& logFileName);
    bool isInitialized() const { return initialized_; }
    // A blank line goes before the entry only when the last thing written was
    // not one already.
    void WriteLn(const QString& line, bool isEmptyStringBefore = false, bool isEmptyStringAfter = false);
    // One blank line, unless the last one written was blank and not forced.
    void WriteEmptyLn(bool isForced = false);

private:
    bool Append(const QByteArray& bytes);

    const Clock& clock_;
    QString path_;
    bool initialized_ = false;
    bool lastLineEmpty_ = false;
};

}  // namespace granary
