#pragma once
// The run state of every equipment slot, parallel to the equipment table. It
// starts empty at each start-up; the status history stores it packed, 376 bytes
// per slot, and gives part of it back at the next start.
#include "model/equip_record.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>

namespace granary {

inline constexpr int EquipStatePackedSize = 376;
inline constexpr int SensorStatePackedSize = 106;
inline constexpr int RouteMarkCount = 24;  // one mark per route; a project has at most 24 routes

struct SensorStateEntry
{
    quint8 State = 0;
    qint16 Value1 = 0;
    qint16 Value2 = 0;
    friend bool operator==(const SensorStateEntry&, const SensorStateEntry&) = default;
};

// Sensor working data of one element. The status history keeps this block as it
// lies in memory, with its alignment bytes (one after `Flag`, one after each
// entry's `State`, one at the end): 106 bytes, which makes the 376 of a slot.
struct SensorStateRecord
{
    quint8 Flag = 0;
    std::array<SensorStateEntry, 12> Entries {};
    std::array<quint8, 12> TripMarks {};  // marks of tripped sensors
    std::array<quint8, 12> Marks2 {};
    std::array<quint8, 7> Reserved {};
    friend bool operator==(const SensorStateRecord&, const SensorStateRecord&) = default;
};

// Members in the order of the status history. Booleans are 16-bit, True = -1;
// countdowns are milliseconds, decreased by the cycle time.
struct EquipStateRecord
{
    qint16 ManualSet = 0;  // per kind; a flap or gate moved by hand: 1 once set for a route, until its preparation
    qint16 Flag2 = 0;
    qint16 Spare4 = 0;
    qint16 RouteState = 0;  // 0 free, 1 being selected, 2 selected, 3 preparing, 4/5 starting, 6/16 working, 7 stopping
    qint16 OwnerRoute = 0;  // owning route number + 1, 0 = none
    std::array<qint16, RouteMarkCount> RouteMarks {};
    std::array<quint8, 8> InBits {};  // 1 on, 0 off, 255 channel not configured
    quint8 InRepair = 0;
    quint8 Blocked = 0;
    qint16 RunState = 0;  // machines: InBits(0) * 2 + InBits(1)
    qint16 PrevRunState = 0;
    qint16 ShownState = 0;
    qint16 CmdState = 0;
    qint32 Countdown = 0;
    qint32 PulseCountdown = 0;
    qint16 CmdFlag = 0;
    qint16 LogicOffActive = 0;
    qint32 LogicOffTimer = 0;
    qint16 LogicOffDone = 0;
    qint32 LogicOnTimer = 0;
    qint16 LogicOnDone = 0;
    qint16 FailReported = 0;
    qint16 SensorTrip = 0;
    qint16 SensorTrip2 = 0;
    qint16 SensorWarn = 0;  // machines: kind 1..7 of the last alarm; diverter flaps: position a second route wants
    qint16 SensorWarn2 = 0;  // diverter flaps: position of the route holding the flap (hand-over swaps the two)
    qint16 StopFlag = 0;
    std::array<qint16, 5> Reserved1 {};
    qint16 Value = 0;
    qint16 Value2 = 0;
    qint16 RouteWait = 0;  // flaps, pipe positions: 1 while another route holds the item elsewhere
    std::array<qint16, 21> Aux {};
    QString FailText = ZeroText(8);  // "пускат.", "ВЫКЛЮЧ."
    qint16 FailKind = 0;
    qint16 StartCommanded = 0;
    double DValue = 0.0;  // bunkers: stored quantity, kept across restarts
    double DValue2 = 0.0;
    qint16 Reserved2 = 0;
    qint16 RouteFlag = 0;
    qint16 Reserved3 = 0;
    qint16 StartAsk = 0;
    float AuxSingle1 = 0.0f;
    float AuxSingle2 = 0.0f;
    std::array<quint8, 8> Reserved4 {};
    float AnalogLast = 0.0f;
    qint32 Total = 0;
    qint32 Total2 = 0;
    qint32 PulseCount = 0;
    qint16 PulseActive = 0;
    qint16 BellArmed = 0;
    qint16 OffOnAlarm = 0;
    qint16 BellTimerOn = 0;
    qint16 PreBell = 0;
    qint16 PreBell2 = 0;
    qint32 BellTimer = 0;
    qint16 Position = 0;
    qint16 PosTarget = 0;
    qint32 PosTimer = 0;
    SensorStateRecord Sensors;
    qint16 SensorFlag = 0;
    qint16 Reserved5 = 0;
    qint32 ScanCount = 0;
    friend bool operator==(const EquipStateRecord&, const EquipStateRecord&) = default;
};

// Exactly EquipStatePackedSize bytes.
QByteArray PackEquipStateRecord(const EquipStateRecord& state);
// Bytes missing at the end (a history written for fewer slots) read as zeros.
EquipStateRecord UnpackEquipStateRecord(QByteArrayView bytes);

}  // namespace granary
