#include "interlocks/sensor_reactions.h"

#include "alarms/alarm_bells.h"
#include "alarms/daily_log.h"
#include "alarms/equip_event_archive.h"
#include "commands/equip_commands.h"
#include "commands/gate_commands.h"
#include "interlocks/sensor_input.h"
#include "model/equip_index.h"
#include "plant/plant_context.h"
#include "engine/processors/output_readback.h"
#include "interlocks/start_permission.h"
#include "mimic/machine_display.h"
#include "model/equip_kinds.h"
#include "model/settings.h"
#include "model/tables.h"
#include "routes/sequencing/failure_messages.h"
#include "util/text_trim.h"

#include <optional>

namespace granary {

namespace {

constexpr qint16 SensorTripState = 9;  // the sensor-trip picture of a machine
constexpr int TripAlarmBellMs = 15000;

bool IsBinary(const SensorRecord& sensor)
{
    return sensor.Kind == 1 || sensor.Kind == 4;
}

// The state a running sensor trips in: 0 for a binary sensor at its trip
// level, the input combination of a combined sensor whose state word is a trip
// state; nothing while the sensor is in norm, in repair or unreadable.
std::optional<int> RunTripState(const PlantContext& plant, const EquipRecord& eq, const SensorRecord& sensor)
{
    if (IsBinary(sensor)) {
        if (sensor.Flags[0] < 0)
            return std::nullopt;
        const auto value = ReadSensorInput(plant, eq, sensor, sensor.Addr[0]);
        if (!value)
            return std::nullopt;
        // A period-measuring sensor is judged by the controller: its input is 0 on a fault.
        const int tripLevel = sensor.Kind == 1 && (sensor.Flags[0] & SensorFlag::NormLow) != 0 ? 1 : 0;
        return *value == tripLevel ? std::optional<int>(0) : std::nullopt;
    }
    if (sensor.Kind == 2 || sensor.Kind == 3) {
        int code = 0;
        for (int a = 0; a < sensor.Kind; ++a) {
            const auto value = ReadSensorInput(plant, eq, sensor, sensor.Addr[static_cast<size_t>(a)]);
            if (!value)
                return std::nullopt;
            code = code * 2 + (*value != 0 ? 1 : 0);
        }
        const qint16 word = static_cast<qint16>(sensor.Flags[static_cast<size_t>(code)] & ~SensorFlag::NormLow);
        return word > 0 ? std::optional<int>(code) : std::nullopt;
    }
    return std::nullopt;
}

QString SensorText(const SensorRecord& sensor, int state)
{
    return TrimPlanText(sensor.Texts[static_cast<size_t>(state & 7)]);
}

// The sensor reported in SensorTrip and the state it tripped in.
struct Trip
{
    int slot = -1;
    const SensorRecord* sensor = nullptr;
    int state = 0;
};

Trip ReportedTrip(const PlantContext& plant, int index)
{
    const Tables& t = plant.tables;
    const EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    Trip trip;
    trip.slot = (st.SensorTrip & 0x7F) - 1;
    trip.sensor = t.Sensors.At(index, trip.slot);
    if (trip.sensor && !IsBinary(*trip.sensor))
        trip.state = RunTripState(plant, t.Equip[static_cast<size_t>(index)], *trip.sensor).value_or(0);
    return trip;
}

void ShowSensorTrip(PlantContext& plant, int index)
{
    plant.tables.EquipState[static_cast<size_t>(index)].ShownState = SensorTripState;
    ShowMotorState(plant, index, SensorTripState);
}

}  // namespace

qint16 CheckRunSensors(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return 0;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    int first = -1;
    for (int slot = 0; slot < SensorSlots; ++slot) {
        const SensorRecord* sensor = t.Sensors.At(index, slot);
        if (sensor == nullptr || sensor->Kind == 0 || !RunTripState(plant, eq, *sensor))
            continue;
        // A binary sensor that stops the item is reported at once.
        if (IsBinary(*sensor) && (sensor->Flags[0] & SensorAction::SwitchOff) != 0) {
            first = slot;
            break;
        }
        if (first < 0)
            first = slot;
    }
    if (first < 0) {
        st.SensorTrip = 0;
        return 0;
    }
    st.SensorTrip = static_cast<qint16>(first + 1);
    return 1;
}

qint16 CheckSensorsNorm(PlantContext& plant, int index, int slot)
{
    const Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return 0;
    const SensorRecord* sensor = t.Sensors.At(index, slot);
    if (sensor == nullptr || !IsBinary(*sensor))
        return 0;
    const auto value = ReadSensorInput(plant, t.Equip[static_cast<size_t>(index)], *sensor, sensor->Addr[0]);
    if (!value)
        return 0;
    const int tripLevel = (sensor->Flags[0] & SensorFlag::NormLow) != 0 ? 1 : 0;
    return *value == tripLevel ? 1 : 0;
}

void SensorTripAction(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    st.ScanCount = st.ScanCount + 1 > 32768 ? 1024 : st.ScanCount + 1;
    const bool bunker = eq.PictureType == PictureKind::Bunker;
    bool newlyShown = false;
    if (!bunker) {
        // Each sensor is reported once until the item is switched again.
        if (st.SensorTrip2 == st.SensorTrip)
            return;
        st.SensorTrip2 = st.SensorTrip;
        if (st.ShownState != SensorTripState) {
            ShowSensorTrip(plant, index);
            newlyShown = true;
        }
    }
    const Trip trip = ReportedTrip(plant, index);
    if (trip.sensor == nullptr)
        return;
    const qint16 action = trip.sensor->Flags[static_cast<size_t>(trip.state & 7)];
    // The route side and the site hooks look for a reported trip here.
    st.RouteFlag = -1;
    const bool switchOff = (action & SensorAction::SwitchOff) != 0;
    const int event = trip.slot - 32767;

    // One site keeps quiet about bunkers outside its routes.
    bool suppressed = false;
    if (bunker && plant.settings.Site.MutesBunkersOffRoute()) {
        suppressed = true;
        for (const qint16 mark : st.RouteMarks)
            suppressed = suppressed && mark <= 0;
    }
    if ((action & SensorAction::Message) != 0) {
        const QString text = SensorText(*trip.sensor, trip.state);
        plant.sensorReactions.SensorMsg = text;
        if (st.RouteState < 7 || !switchOff) {
            if (!suppressed) {
                const QString message = TrimPlanText(eq.Name) + QStringLiteral("  (АВАРИЯ:") + text + QLatin1Char(')');
                // A sensor in repair is logged, not shown.
                if (trip.sensor->Flags[0] >= 0) {
                    ShowFailureMsg(plant, message);
                    AddJournalMsg(plant, message);
                }
                WriteLogLine(plant, message, 1);
            }
            if (!switchOff && st.ScanCount > 16)
                ArchEquipEvent(plant, index, event, 0, NoValue, NoValue, trip.state);
        }
    }
    if ((action & SensorAction::Bell) != 0 && !suppressed) {
        if (eq.BellNum == 1)
            StartAlarmBell(plant, TripAlarmBellMs, index);
        else if (eq.BellNum == 2)
            StartAlarmBell2(plant, TripAlarmBellMs, index);
    }
    if (switchOff && !bunker && st.RunState != 0) {
        st.StopFlag = -1;
        MarkRoutesOfEquip(plant, index);
        if (plant.settings.WorkMode)
            SwitchEquip(plant, index, 0, 1);
        else
            WriteEquipCommand(plant, index, 0, 1500);
        if (newlyShown)
            ArchEquipEvent(plant, index, event, 0, NoValue, NoValue, trip.state);
        ShowSensorTrip(plant, index);
    }
}

void ReportDeviceFailure(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    if (st.ShownState != SensorTripState)
        ShowSensorTrip(plant, index);
    const Trip trip = ReportedTrip(plant, index);
    const QString text = trip.sensor ? SensorText(*trip.sensor, trip.state) : QString();
    plant.sensorReactions.SensorMsg = text;
    const QString message = QStringLiteral("АВАРИЯ УСТРОЙСТВА:") + QStringLiteral("  ") + TrimPlanText(eq.Name)
        + QLatin1Char('(') + text + QStringLiteral(")!");
    if (trip.slot >= 0)
        ArchEquipEvent(plant, index, trip.slot - 32767, 0, NoValue, NoValue, trip.state);
    ShowFailureMsg(plant, message);
    AddJournalMsg(plant, message);
    WriteLogLine(plant, message, 1);
    ShowSensorTrip(plant, index);
}

void CloseOnSensor(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    if (st.SensorTrip2 == st.SensorTrip)
        return;
    st.SensorTrip2 = st.SensorTrip;
    const Trip trip = ReportedTrip(plant, index);
    if (trip.sensor == nullptr
        || (trip.sensor->Flags[static_cast<size_t>(trip.state & 7)] & SensorAction::SwitchOff) == 0)
        return;
    if (plant.settings.WorkMode)
        GateClose(plant, index, t.Equip[static_cast<size_t>(index)].TimeParam * 10, GateMoveCode::Move);
    else
        StopEquipOutputs(plant, index);
}

}  // namespace granary
