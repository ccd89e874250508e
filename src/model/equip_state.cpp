/*
 * Converts one slot's run state between EquipStateRecord and its packed bytes. Packing and
 * unpacking run the same field list, once with a writing and once with a reading archive, so the
 * order of calls in that list is the storage format. Moving or resizing a field there shifts every
 * later offset, and histories already stored would then read wrongly.
 */
#include "model/equip_state.h"

#include "util/packed.h"

#include <algorithm>

namespace granary {

namespace {

// The sensor block as it lies in memory, alignment bytes included (see the header).
template <class Archive, class Sensors> void SensorStateFields(Archive& a, Sensors& s)
{
    a.U8(s.Flag);
    a.Pad(1);
    // Six bytes per entry make 72 for the twelve; with 2 before them and 12 + 12 + 7 + 1 after,
    // the block comes to 106.
    for (auto& e : s.Entries) {
        a.U8(e.State);
        a.Pad(1);
        a.I16(e.Value1);
        a.I16(e.Value2);
    }
    a.Bytes(s.TripMarks);
    a.Bytes(s.Marks2);
    a.Bytes(s.Reserved);
    a.Pad(1);
}

// State is deduced, so packing passes a const record and unpacking a mutable one. No padding is
// written at this level: LogicOnTimer lies at offset 94, straight after a 16-bit field.
template <class Archive, class State> void EquipStateFields(Archive& a, State& s)
{
    a.I16(s.ManualSet);
    a.I16(s.Flag2);
    a.I16(s.Spare4);
    a.I16(s.RouteState);
    a.I16(s.OwnerRoute);
    a.Words(s.RouteMarks);
    a.Bytes(s.InBits);
    a.U8(s.InRepair);
    a.U8(s.Blocked);
    a.I16(s.RunState);
    a.I16(s.PrevRunState);
    a.I16(s.ShownState);
    a.I16(s.CmdState);
    a.I32(s.Countdown);
    a.I32(s.PulseCountdown);
    a.I16(s.CmdFlag);
    a.I16(s.LogicOffActive);
    a.I32(s.LogicOffTimer);
    a.I16(s.LogicOffDone);
    a.I32(s.LogicOnTimer);
    a.I16(s.LogicOnDone);
    a.I16(s.FailReported);
    a.I16(s.SensorTrip);
    a.I16(s.SensorTrip2);
    a.I16(s.SensorWarn);
    a.I16(s.SensorWarn2);
    a.I16(s.StopFlag);
    a.Words(s.Reserved1);
    a.I16(s.Value);
    a.I16(s.Value2);
    a.I16(s.RouteWait);
    a.Words(s.Aux);
    a.Text(s.FailText, 8);
    a.I16(s.FailKind);
    a.I16(s.StartCommanded);
    a.F64(s.DValue);
    a.F64(s.DValue2);
    a.I16(s.Reserved2);
    a.I16(s.RouteFlag);
    a.I16(s.Reserved3);
    a.I16(s.StartAsk);
    a.F32(s.AuxSingle1);
    a.F32(s.AuxSingle2);
    a.Bytes(s.Reserved4);
    a.F32(s.AnalogLast);
    a.I32(s.Total);
    a.I32(s.Total2);
    a.I32(s.PulseCount);
    a.I16(s.PulseActive);
    a.I16(s.BellArmed);
    a.I16(s.OffOnAlarm);
    a.I16(s.BellTimerOn);
    a.I16(s.PreBell);
    a.I16(s.PreBell2);
    a.I32(s.BellTimer);
    a.I16(s.Position);
    a.I16(s.PosTarget);
    a.I32(s.PosTimer);
    // Occupies offsets 262 to 367; the 8 bytes that follow complete the 376.
    SensorStateFields(a, s.Sensors);
    a.I16(s.SensorFlag);
    a.I16(s.Reserved5);
    a.I32(s.ScanCount);
}

}  // namespace

QByteArray PackEquipStateRecord(const EquipStateRecord& s)
{
    QByteArray out;
    out.reserve(EquipStatePackedSize);
    PackArchive a(out);
    EquipStateFields(a, s);
    Q_ASSERT(out.size() == EquipStatePackedSize);
    return out;
}

EquipStateRecord UnpackEquipStateRecord(QByteArrayView bytes)
{
    QByteArray record(EquipStatePackedSize, '\0');
    // The clamped count leaves the zero fill wherever input is missing and drops any excess: 300
    // given bytes leave the last 76 zero.
    std::copy_n(bytes.data(), std::clamp<qsizetype>(bytes.size(), 0, EquipStatePackedSize), record.data());

    UnpackArchive a(record);
    EquipStateRecord s;
    EquipStateFields(a, s);
    Q_ASSERT(a.Ok() && a.Pos() == EquipStatePackedSize);
    return s;
}

}  // namespace granary
