#pragma once
// Bells and the start signal wired to controller outputs, with the frames
// prepared at start-up that switch all listed outputs at once.
#include "model/equip_record.h"

#include <QByteArray>
#include <array>

namespace granary {

inline constexpr int BellTableSize = 24;

struct BellTables
{
    // Extra outputs switched with the bells; Flags non-zero = in use.
    std::array<ByteAddrRecord, BellTableSize> BellExtra {};

    // Bell k + 1 in entry k; Flags 0x80 marks an entry a list line set.
    std::array<ByteAddrRecord, BellTableSize> BellCollTable {};
    qint32 BellCount = 0;  // listed bells, each number counted once
    bool MultiBell = false;  // the bells are driven through the frames below
    // Controller frames without their two check bytes; empty until built.
    QByteArray BellFrameOn;
    QByteArray BellFrameOff;
    QByteArray BellFrame3;

    // Start-signal output k + 1 in entry k, marked as above.
    std::array<ByteAddrRecord, BellTableSize> StartSignalTable {};
    qint32 StartSignalCount = 0;
    bool StartSignalSerial = false;  // start-signal outputs are defined
    QByteArray StartSignalFrameOn;
    QByteArray StartSignalFrameOff;

    // Types of bells 1 and 2 from the universal bell records (3 = Modbus RTU
    // coil). Those records are never read, so both stay 0.
    qint16 BellType = 0;
    qint16 Bell2Type = 0;
};

}  // namespace granary
