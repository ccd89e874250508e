#include "startup/hardware_config.h"

#include "util/atomic_file.h"
#include "util/file_lookup.h"

#include <QFile>
#include <QFileInfo>

namespace granary {

namespace {

// Byte offsets of the start phase in a card-file record.
constexpr int PhaseTyp = 9;
constexpr int PhaseContr = 10;
constexpr int PhaseCard = 11;
constexpr int PhaseChann = 12;

QString Existing(const QString& path)
{
    const QString found = FindFileCaseInsensitive(path);
    return QFileInfo(found).isFile() ? found : QString();
}

}  // namespace

quint8 LoadHardwareConfig(const QString& projectBase, StartPhaseTable& startPhases)
{
    // The controller file has no reader: only its presence counts.
    if (Existing(projectBase + QStringLiteral("_contr.bin")).isEmpty())
        return HardwareConfigResult::ContrFileMissing;

    const QString cardPath = Existing(projectBase + QStringLiteral("_card.bin"));
    if (cardPath.isEmpty())
        return HardwareConfigResult::CardFileMissing;
    QFile card(cardPath);
    if (!OpenPlainFile(card))
        return HardwareConfigResult::Unreadable;
    const QByteArray bytes = card.read(qint64(StartPhaseControllers) * CardRecordSize);

    startPhases = StartPhaseTable {};
    startPhases.Created = true;
    for (int k = 1; k <= StartPhaseControllers; ++k) {
        const qsizetype at = qsizetype(k - 1) * CardRecordSize;
        // A record the file does not reach leaves its phase not existing.
        if (at + PhaseChann >= bytes.size())
            break;
        const quint8 typ = quint8(bytes[at + PhaseTyp]);
        if (typ == 0)
            continue;
        // Order matters: a bad address clears Exist after it was set.
        CStartPhase& phase = startPhases.Phases[static_cast<size_t>(k - 1)];
        phase.SetExist(true);
        phase.SetTyp(typ);
        phase.SetContr(quint8(bytes[at + PhaseContr]));
        phase.SetCard(quint8(bytes[at + PhaseCard]));
        phase.SetChann(quint8(bytes[at + PhaseChann]));
    }

    // The channel file has no reader either.
    if (Existing(projectBase + QStringLiteral("_chan.bin")).isEmpty())
        return HardwareConfigResult::ChanFileMissing;
    return HardwareConfigResult::Read;
}

}  // namespace granary
