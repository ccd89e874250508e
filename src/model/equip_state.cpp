#include "model/equip_state.h"

#include "util/packed.h"

#include <algorithm>

namespace granary {

namespace {

void PutSensors(PackedWriter& w, const SensorStateRecord& s)
{
    w.U8(s.Flag);
    w.U8(0);  // alignment byte
    for (const SensorStateEntry& e : s.Entries) {
        w.U8(e.State);
        w.U8(0);  // alignment byte
        w.I16(e.Value1);
        w.I16(e.Value2);
    }
    PutBytes(w, s.TripMarks);
    PutBytes(w, s.Marks2);
    PutBytes(w, s.Reserved);
    w.U8(0);  // alignment byte
}

void GetSensors(PackedReader& r, SensorStateRecord& s)
{
    s.Flag = r.U8();
    r.Skip(1);
    for (SensorStateEntry& e : s.Entries) {
        e.State = r.U8();
        r.Skip(1);
        e.Value1 = r.I16();
        e.Value2 = r.I16();
    }
    GetBytes(r, s.TripMarks);
    GetBytes(r, s.Marks2);
    GetBytes(r, s.Reserved);
    r.Skip(1);
}

}  // namespace

QByteArray PackEquipStateRecord(const EquipStateRecord& s)
{
    QByteArray out;
    out.reserve(EquipStatePackedSize);
    PackedWriter w(out);
    w.I16(s.ManualSet);
    w.I16(s.Flag2);
    w.I16(s.Spare4);
    w.I16(s.RouteState);
    w.I16(s.OwnerRoute);
    PutWords(w, s.RouteMarks);
    PutBytes(w, s.InBits);
    w.U8(s.InRepair);
    w.U8(s.Blocked);
    w.I16(s.RunState);
    w.I16(s.PrevRunState);
    w.I16(s.ShownState);
    w.I16(s.CmdState);
    w.I32(s.Countdown);
    w.I32(s.PulseCountdown);
    w.I16(s.CmdFlag);
    w.I16(s.LogicOffActive);
    w.I32(s.LogicOffTimer);
    w.I16(s.LogicOffDone);
    w.I32(s.LogicOnTimer);
    w.I16(s.LogicOnDone);
    w.I16(s.FailReported);
    w.I16(s.SensorTrip);
    w.I16(s.SensorTrip2);
    w.I16(s.SensorWarn);
    w.I16(s.SensorWarn2);
    w.I16(s.StopFlag);
    PutWords(w, s.Reserved1);
    w.I16(s.Value);
    w.I16(s.Value2);
    w.I16(s.RouteWait);
    PutWords(w, s.Aux);
    w.Text(s.FailText, 8);
    w.I16(s.FailKind);
    w.I16(s.StartCommanded);
    w.F64(s.DValue);
    w.F64(s.DValue2);
    w.I16(s.Reserved2);
    w.I16(s.RouteFlag);
    w.I16(s.Reserved3);
    w.I16(s.StartAsk);
    w.F32(s.AuxSingle1);
    w.F32(s.AuxSingle2);
    PutBytes(w, s.Reserved4);
    w.F32(s.AnalogLast);
    w.I32(s.Total);
    w.I32(s.Total2);
    w.I32(s.PulseCount);
    w.I16(s.PulseActive);
    w.I16(s.BellArmed);
    w.I16(s.OffOnAlarm);
    w.I16(s.BellTimerOn);
    w.I16(s.PreBell);
    w.I16(s.PreBell2);
    w.I32(s.BellTimer);
    w.I16(s.Position);
    w.I16(s.PosTarget);
    w.I32(s.PosTimer);
    PutSensors(w, s.Sensors);
    w.I16(s.SensorFlag);
    w.I16(s.Reserved5);
    w.I32(s.ScanCount);
    Q_ASSERT(out.size() == EquipStatePackedSize);
    return out;
}

EquipStateRecord UnpackEquipStateRecord(QByteArrayView bytes)
{
    QByteArray record(EquipStatePackedSize, '\0');
    std::copy_n(bytes.data(), std::clamp<qsizetype>(bytes.size(), 0, EquipStatePackedSize), record.data());

    PackedReader r(record);
    EquipStateRecord s;
    s.ManualSet = r.I16();
    s.Flag2 = r.I16();
    s.Spare4 = r.I16();
    s.RouteState = r.I16();
    s.OwnerRoute = r.I16();
    GetWords(r, s.RouteMarks);
    GetBytes(r, s.InBits);
    s.InRepair = r.U8();
    s.Blocked = r.U8();
    s.RunState = r.I16();
    s.PrevRunState = r.I16();
    s.ShownState = r.I16();
    s.CmdState = r.I16();
    s.Countdown = r.I32();
    s.PulseCountdown = r.I32();
    s.CmdFlag = r.I16();
    s.LogicOffActive = r.I16();
    s.LogicOffTimer = r.I32();
    s.LogicOffDone = r.I16();
    s.LogicOnTimer = r.I32();
    s.LogicOnDone = r.I16();
    s.FailReported = r.I16();
    s.SensorTrip = r.I16();
    s.SensorTrip2 = r.I16();
    s.SensorWarn = r.I16();
    s.SensorWarn2 = r.I16();
    s.StopFlag = r.I16();
    GetWords(r, s.Reserved1);
    s.Value = r.I16();
    s.Value2 = r.I16();
    s.RouteWait = r.I16();
    GetWords(r, s.Aux);
    s.FailText = r.Text(8);
    s.FailKind = r.I16();
    s.StartCommanded = r.I16();
    s.DValue = r.F64();
    s.DValue2 = r.F64();
    s.Reserved2 = r.I16();
    s.RouteFlag = r.I16();
    s.Reserved3 = r.I16();
    s.StartAsk = r.I16();
    s.AuxSingle1 = r.F32();
    s.AuxSingle2 = r.F32();
    GetBytes(r, s.Reserved4);
    s.AnalogLast = r.F32();
    s.Total = r.I32();
    s.Total2 = r.I32();
    s.PulseCount = r.I32();
    s.PulseActive = r.I16();
    s.BellArmed = r.I16();
    s.OffOnAlarm = r.I16();
    s.BellTimerOn = r.I16();
    s.PreBell = r.I16();
    s.PreBell2 = r.I16();
    s.BellTimer = r.I32();
    s.Position = r.I16();
    s.PosTarget = r.I16();
    s.PosTimer = r.I32();
    GetSensors(r, s.Sensors);
    s.SensorFlag = r.I16();
    s.Reserved5 = r.I16();
    s.ScanCount = r.I32();
    Q_ASSERT(r.Ok() && r.Pos() == EquipStatePackedSize);
    return s;
}

}  // namespace granary
