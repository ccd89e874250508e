#include "util/process_start.h"

#include "util/atomic_file.h"
#include "util/file_lookup.h"
#include "util/ini_file.h"

#include <QFile>
#include <QProcess>
#include <limits>

namespace granary {

qint16 ReportedExitCode(bool crashed, int exitCode)
{
    if (crashed || exitCode < std::numeric_limits<qint16>::min() || exitCode > std::numeric_limits<qint16>::max())
        return -1;
    return static_cast<qint16>(exitCode);
}

bool RunAndWait(
    const QString& program, const QStringList& arguments, std::function<void(qint16)> finished, QObject* owner)
{
    auto* process = new QProcess(owner);
    process->setProgram(program);
    process->setArguments(arguments);
    // The viewer's own output is of no use to the station.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
        [process, finished](int exitCode, QProcess::ExitStatus status) {
            if (finished)
                finished(ReportedExitCode(status == QProcess::CrashExit, exitCode));
            process->deleteLater();
        });
    process->start();
    if (!process->waitForStarted(-1)) {
        // waitForStarted returns at once when the start failed; a started
        // program is not waited for.
        process->disconnect();
        process->deleteLater();
        return false;
    }
    return true;
}

QString LogWorkTime(const QString& folder, const QString& name, const QString& value, const QString& nowText)
{
    const QString line
        = name.trimmed() + QLatin1Char(';') + nowText + QLatin1Char(';') + value + QStringLiteral(";\\n");
    // Nothing appended: a missing file is made, an existing one stays as it is.
    AppendToFile(folder + QStringLiteral("/TimeWork.txt"), QByteArray());
    return line;
}

QString TextEditorProgram(const QString& programFolder)
{
    const QString ini = FindFileCaseInsensitive(JoinPath(programFolder, QStringLiteral("programs.ini")));
    const QString program
        = CIniFile().GetIniString(ini, QStringLiteral("PROGRAMS"), QStringLiteral("TextEditor")).trimmed();
    return program.isEmpty() ? QStringLiteral("xdg-open") : program;
}

}  // namespace granary
