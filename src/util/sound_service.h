#pragma once
// Playing the alarm sound file. The plant asks for it; the station installs the
// system player, tests a recording double.
#include <QString>

namespace granary {

class SoundService
{
public:
    virtual ~SoundService() = default;
    // Starts playing `file` and returns at once; a sound still playing is not
    // waited for. Failures are the player's to report.
    virtual void Play(const QString& file) = 0;
};

// Runs the system player found on PATH (aplay, else paplay) with the file as
// its only argument, never through a shell. Without a player the first call
// writes one log line and every call does nothing.
class SystemSoundPlayer : public SoundService
{
public:
    SystemSoundPlayer();
    void Play(const QString& file) override;
    // The player found at construction; empty when none.
    const QString& Program() const { return program_; }

private:
    QString program_;
    bool missingReported_ = false;
};

}  // namespace granary
