#pragma once
// Starting outside programs (the dryers' remote viewer) and the work-time log
// line. A program is started with an argument list, never through a shell,
// and the station never waits for it on its own thread: the caller hears of
// the end through a callback while polling, routes and bells go on.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace granary {

// The exit code a finished program reports to its caller: its own code when
// it fits a 16-bit value, else -1 (a crash, or a code no 16-bit caller can hold).
qint16 ReportedExitCode(bool crashed, int exitCode);

// Starts `program` with `arguments` and calls `finished` with the reported
// exit code once it has ended. False (and no call of `finished`) when the
// program cannot be started. `owner` keeps the running process: destroying
// it kills a program still running and drops its callback.
bool RunAndWait(const QString& program, const QStringList& arguments, std::function<void(qint16 exitCode)> finished,
    QObject* owner = nullptr);

// The program that shows a text file: `TextEditor` of [PROGRAMS] in
// programs.ini under the program folder, else xdg-open. It is started with
// the file as its one argument.
QString TextEditorProgram(const QString& programFolder);

// The line of the work-time log: the trimmed name, ";", the date and time as
// text, ";", the value, ";" and the two characters "\n". The log itself is
// only prepared: TimeWork.txt is created empty in `folder` when missing and
// left as it is otherwise; nothing is written into it. Returns the line.
QString LogWorkTime(const QString& folder, const QString& name, const QString& value, const QString& nowText);

}  // namespace granary
