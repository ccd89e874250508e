#include "util/sound_service.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>

namespace granary {

namespace {

Q_LOGGING_CATEGORY(lcSound, "granary.sound")

}  // namespace

SystemSoundPlayer::SystemSoundPlayer()
{
    for (const char* name : { "aplay", "paplay" }) {
        program_ = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!program_.isEmpty())
            return;
    }
}

void SystemSoundPlayer::Play(const QString& file)
{
    if (program_.isEmpty()) {
        if (!missingReported_)
            qCWarning(lcSound) << "no sound player (aplay, paplay) on PATH; alarm sounds stay silent";
        missingReported_ = true;
        return;
    }
    // Detached: the alarm repeats every 3 s and must not wait for a player
    // that is slow or hangs on a busy sound device.
    QProcess player;
    player.setProgram(program_);
    player.setArguments({ file });
    player.setStandardOutputFile(QProcess::nullDevice());
    player.setStandardErrorFile(QProcess::nullDevice());
    if (!player.startDetached())
        qCWarning(lcSound) << "sound player did not start:" << program_;
}

}  // namespace granary
