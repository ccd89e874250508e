#include "interlocks/start_permission.h"

#include "alarms/daily_log.h"
#include "plant/plant_context.h"
#include "fieldbus/modbus_options.h"
#include "interlocks/sensor_reactions.h"
#include "mimic/machine_display.h"
#include "model/controller_record.h"
#include "model/images.h"
#include "model/tables.h"
#include "routes/sequencing/failure_messages.h"

#include <optional>

namespace granary {

namespace {

constexpr qint16 SensorTripState = 9;  // the sensor-trip picture of an item
constexpr qint16 NormLowIgnored = ~SensorFlag::NormLow;

// One input in terms of the zero-based address the evaluation passes: own
// channels from the unpacked image, register sources from the Modbus images,
// where the configured channel is the bit mask. Outside the images it reads 0.
int ReadSensorBit(const PlantContext& form, int c, int k, int n, int source)
{
    const Images& img = form.tables.Images;
    switch (source) {
    case 0:
        return img.InputBits.At(c, k, n);
    case 2:
        return (img.ModbusRegB.At(c, k + 1) & (n + 1)) != 0 ? 1 : 0;
    case 3:
        return (img.ModbusRegA.At(c, k + 1 + form.modbus.InpRegShift) & (n + 1)) != 0 ? 1 : 0;
    case 4:
        return (img.ModbusRegB.At(c, k) & n) != 0 ? 1 : 0;
    case 6:
        return (img.ModbusRegC.At(c, k) & n) != 0 ? 1 : 0;
    case 7:
        return (img.ModbusRegA.At(c, k) & n) != 0 ? 1 : 0;
    default:
        return 0;
    }
}

// The value of one sensor input, or nothing when its address is invalid. Items
// on the second branch read their boards whatever the source says.
std::optional<int> ReadSensorInput(
    const PlantContext& form, const EquipRecord& equip, const SensorRecord& sensor, const ChanRecord& addr)
{
    if (CheckSensorAddr(form.tables.Controllers, addr.Controller, addr.Card, addr.Channel, sensor.Source) < 0)
        return std::nullopt;
    const int c = addr.Controller - 1;
    const int k = addr.Card - 1;
    const int n = addr.Channel - 1;
    if (equip.Subnet != 0)
        return form.tables.Images.InputBits2.At(c, k, n);
    return ReadSensorBit(form, c, k, n, sensor.Source);
}

// The state of a tripped sensor (0 for binary sensors, the input combination of
// combined ones), or nothing while the sensor is at rest or cannot be read.
std::optional<int> StartTripState(const PlantContext& form, const EquipRecord& equip, const SensorRecord& sensor)
{
    switch (sensor.Kind) {
    case 1:
    case 4: {
        if (sensor.Flags[0] < 0)
            return std::nullopt;
        const auto value = ReadSensorInput(form, equip, sensor, sensor.Addr[0]);
        if (!value)
            return std::nullopt;
        const int tripLevel = (sensor.Flags[0] & SensorFlag::NormLow) != 0 ? 1 : 0;
        return *value == tripLevel ? std::optional<int>(0) : std::nullopt;
    }
    case 2:
    case 3: {
        const int inputs = sensor.Kind;
        int code = 0;
        for (int a = 0; a < inputs; ++a) {
            const auto value = ReadSensorInput(form, equip, sensor, sensor.Addr[static_cast<size_t>(a)]);
            if (!value)
                return std::nullopt;
            code = code * 2 + (*value != 0 ? 1 : 0);
        }
        const qint16 w = static_cast<qint16>(sensor.Flags[static_cast<size_t>(code)] & NormLowIgnored);
        return w > 0 ? std::optional<int>(code) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

QString TrimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto blank = [](QChar ch) { return ch == QLatin1Char(' ') || ch == QChar(0); };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

}  // namespace

qint16 CheckSensorAddr(const ControllerTable& controllers, int controller, int card, int channel, int source)
{
    switch (source) {
    case 0:
        return controller >= 1 && controller <= 31 && card >= 1 && card <= controllers.MaxNumSlots && channel >= 1
                && channel <= controllers.MaxNumChannInSlot
            ? 1
            : -1;
    case 2:
    case 3:
        return controller >= 1 && controller <= 31 && channel != 0 ? 1 : -1;
    default:
        return 0;
    }
}

qint16 HasTrippedSensor(PlantContext& form, int equip)
{
    Tables& t = form.tables;
    if (!t.IsEquipIndex(equip) || static_cast<size_t>(equip) >= t.EquipState.size())
        return 0;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(equip)];
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(equip)];
    for (int slot = 0; slot < SensorSlots; ++slot) {
        SensorRecord* sensor = t.Sensors.At(equip, slot);
        if (sensor == nullptr || sensor->Kind == 0)
            continue;
        // A start check releases the running trip latch of a binary sensor.
        if (sensor->Kind == 1 || sensor->Kind == 4)
            sensor->Flags[1] = static_cast<qint16>(sensor->Flags[1] & ~1);
        const auto state = StartTripState(form, eq, *sensor);
        if (!state) {
            st.SensorTrip = 0;
            continue;
        }
        if ((sensor->Flags[static_cast<size_t>(*state)] & SensorFlag::IgnoreAtStart) == 0) {
            st.SensorTrip = static_cast<qint16>(slot + 1);
            return 1;
        }
    }
    return 0;
}

void ReportStartBlocked(PlantContext& form, int equip)
{
    Tables& t = form.tables;
    if (!t.IsEquipIndex(equip) || static_cast<size_t>(equip) >= t.EquipState.size())
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(equip)];
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(equip)];
    if (st.ShownState != SensorTripState)
        ShowMotorState(form, equip, SensorTripState);

    QString sensorText;
    if (const SensorRecord* sensor = t.Sensors.At(equip, st.SensorTrip - 1)) {
        const int state = sensor->Kind == 2 || sensor->Kind == 3 ? StartTripState(form, eq, *sensor).value_or(0) : 0;
        sensorText = TrimBlanks(sensor->Texts[static_cast<size_t>(state)]);
    }
    form.sensorReactions.SensorMsg = sensorText;
    const QString text = QStringLiteral("ВКЛЮЧЕНИЕ НЕВОЗМОЖНО:") + QStringLiteral("  ") + TrimBlanks(eq.Name)
        + QLatin1Char('(') + sensorText + QStringLiteral(")!");
    ShowFailureMsg(form, text);
    WriteLogLine(form, text, 1);
    ShowMotorState(form, equip, SensorTripState);
}

}  // namespace granary
