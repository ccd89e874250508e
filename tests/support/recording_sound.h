#pragma once
// A sound service that only records what it was asked to play.
#include "util/sound_service.h"

#include <QStringList>

namespace granary::test {

class RecordingSound : public SoundService
{
public:
    void Play(const QString& file) override { played.append(file); }
    QStringList played;
};

}  // namespace granary::test
