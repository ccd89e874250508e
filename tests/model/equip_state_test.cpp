/*
 * Checks how the state slot of an item is packed into 376 bytes and read back, with random bytes,
 * fixed offsets, short input and distinct values. Some bytes around the sensor entries belong to
 * no member and are packed as zero, so the tests that touch them share one helper for their
 * offsets. Bytes missing at the end read as zeros.
 */
#include "model/equip_state.h"

#include "distinct_values.h"

#include <QtEndian>
#include <gtest/gtest.h>

#include <random>

namespace granary {
namespace {

// Offsets in the packed slot of the bytes that only pad the sensor block.
std::vector<int> SensorGapOffsets()
{
    const int sensors = 262;
    // The block opens with a one-byte flag, so the first gap is byte 263.
    std::vector<int> gaps { sensors + 1 };
    // An entry takes six bytes: a one-byte state, the gap, and two values of two bytes. These gaps
    // run from 265 to 331 in steps of 6.
    for (int k = 0; k < 12; ++k)
        gaps.push_back(sensors + 2 + k * 6 + 1);
    // The last gap, byte 367, brings the block to an even 106 bytes.
    gaps.push_back(sensors + 105);
    return gaps;
}

TEST(EquipState, PackedSlotIs376BytesAndEveryMemberSurvives)
{
    std::mt19937 gen(11);
    QByteArray bytes(EquipStatePackedSize, '\0');
    for (char& b : bytes)
        b = static_cast<char>(gen() & 0xFF);
    // Random values here would come back as zero and fail the comparison below.
    for (const int gap : SensorGapOffsets())
        bytes[gap] = 0;

    const EquipStateRecord state = UnpackEquipStateRecord(bytes);
    EXPECT_EQ(PackEquipStateRecord(state), bytes);
}

TEST(EquipState, MembersTheHistoryReadsSitAtTheirOffsets)
{
    EquipStateRecord s;
    s.RouteMarks[23] = 7;
    s.InBits[0] = 255;
    s.RunState = 3;
    s.FailText = QStringLiteral("пускат.");
    s.DValue = 1234.5;  // bunker quantity, restored from the history
    s.Sensors.Flag = 9;
    s.Sensors.Entries[11].Value2 = -2;
    s.Sensors.Marks2[11] = 4;
    // One past the largest signed 16-bit value, so the count needs its wider member.
    s.ScanCount = 32768;
    const QByteArray bytes = PackEquipStateRecord(s);
    ASSERT_EQ(bytes.size(), 376);

    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    EXPECT_EQ(qFromLittleEndian<qint16>(p + 56), 7);
    EXPECT_EQ(p[58], 255);
    EXPECT_EQ(qFromLittleEndian<qint16>(p + 68), 3);
    EXPECT_EQ(bytes.mid(170, 8), QByteArray("\xEF\xF3\xF1\xEA\xE0\xF2. "));
    // Offset 182 is not a multiple of eight; qFromLittleEndian has no alignment demand, unlike a
    // read through a double pointer.
    EXPECT_EQ(qFromLittleEndian<double>(p + 182), 1234.5);
    EXPECT_EQ(p[262], 9);
    // Value2 of the last entry is at 262 + 2 + 66 + 4 = 334.
    EXPECT_EQ(qFromLittleEndian<qint16>(p + 262 + 2 + 11 * 6 + 4), -2);
    EXPECT_EQ(p[262 + 86 + 11], 4);
    EXPECT_EQ(qFromLittleEndian<qint32>(p + 372), 32768);
}

TEST(EquipState, AFreshSlotIsZeroAndAShortHistoryReadsAsZeros)
{
    EXPECT_EQ(PackEquipStateRecord(EquipStateRecord {}), QByteArray(376, '\0'));

    EquipStateRecord s;
    s.RunState = 3;
    s.DValue = 5.0;
    // The cut keeps RunState at 68 and loses DValue at 182, so one value survives and the other
    // reads as zero.
    const QByteArray cut = PackEquipStateRecord(s).left(100);
    const EquipStateRecord back = UnpackEquipStateRecord(cut);
    EXPECT_EQ(back.RunState, 3);
    EXPECT_EQ(back.DValue, 0.0);
    EXPECT_EQ(PackEquipStateRecord(UnpackEquipStateRecord(QByteArray())), QByteArray(376, '\0'));
}

TEST(EquipState, EveryMemberComesBackFromItsPackedForm)
{
    EquipStateRecord s;
    s.FailText = QStringLiteral("ВЫКЛЮЧ.1");  // full width: a shorter one comes back blank padded
    DistinctValues d;
    d(s.ManualSet, s.Flag2, s.Spare4, s.RouteState, s.OwnerRoute, s.RouteMarks, s.InBits, s.InRepair, s.Blocked,
        s.RunState, s.PrevRunState, s.ShownState, s.CmdState, s.Countdown, s.PulseCountdown, s.CmdFlag,
        s.LogicOffActive, s.LogicOffTimer, s.LogicOffDone, s.LogicOnTimer, s.LogicOnDone, s.FailReported,
        s.SensorTrip, s.SensorTrip2, s.SensorWarn, s.SensorWarn2, s.StopFlag, s.Reserved1, s.Value, s.Value2,
        s.RouteWait, s.Aux, s.FailKind, s.StartCommanded, s.DValue, s.DValue2, s.Reserved2, s.RouteFlag,
        s.Reserved3, s.StartAsk, s.AuxSingle1, s.AuxSingle2, s.Reserved4, s.AnalogLast, s.Total, s.Total2,
        s.PulseCount, s.PulseActive, s.BellArmed, s.OffOnAlarm, s.BellTimerOn, s.PreBell, s.PreBell2, s.BellTimer,
        s.Position, s.PosTarget, s.PosTimer, s.Sensors.Flag, s.Sensors.Entries, s.Sensors.TripMarks,
        s.Sensors.Marks2, s.Sensors.Reserved, s.SensorFlag, s.Reserved5, s.ScanCount);

    const QByteArray bytes = PackEquipStateRecord(s);
    ASSERT_EQ(bytes.size(), EquipStatePackedSize);
    // Comparing the records could not show stray values in these bytes, so they are checked in the
    // packed form.
    for (const int gap : SensorGapOffsets())
        EXPECT_EQ(bytes[gap], '\0') << "alignment byte at " << gap;
    const EquipStateRecord back = UnpackEquipStateRecord(bytes);
    EXPECT_TRUE(back == s);
    EXPECT_EQ(back.FailText, s.FailText);
    EXPECT_EQ(back.DValue2, s.DValue2);
    EXPECT_EQ(back.AnalogLast, s.AnalogLast);
    EXPECT_EQ(back.Sensors.Entries[11].Value2, s.Sensors.Entries[11].Value2);
    EXPECT_EQ(back.ScanCount, s.ScanCount);
}

}  // namespace
}  // namespace granary
