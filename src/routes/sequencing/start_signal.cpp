/*
 * Switches the route start signal on and off over one of two connections, a Modbus register or
 * prepared serial frames. StartSignalOn and StartSignalOff both go through SwitchStartSignal,
 * which picks the connection from the plant's state; outside work mode either one ends in
 * SetStartSignalOutputs instead of on the line. ConfigureStartSignalModbus decides beforehand
 * whether the Modbus way is open.
 */
#include "routes/sequencing/start_signal.h"

#include "commands/command_layer.h"
#include "commands/demo_inputs.h"
#include "commands/output_write.h"
#include "fieldbus/modbus_rtu_requests.h"
#include "link/checksums.h"
#include "model/bell_tables.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/plant_context.h"

#include <optional>

namespace granary {

namespace {

// Modbus comes first: when it is configured, the serial frames are not used even if they are
// defined. With neither, the call does nothing.
void SwitchStartSignal(PlantContext& plant, int value)
{
    const StartSignalState& signal = plant.startSignal;
    const BellTables& bells = plant.tables.Bells;
    if (signal.StartSignalModbus) {
        if (plant.settings.WorkMode)
            COIL_ON_OFF(plant.commands.ModbusRtu, signal.Device, signal.Register, signal.Mask, value);
        else
            SetStartSignalOutputs(plant, value);
        return;
    }
    if (!bells.StartSignalSerial)
        return;
    if (plant.settings.WorkMode)
        SendTwice(plant, value != 0 ? bells.StartSignalFrameOn : bells.StartSignalFrameOff);
    else
        SetStartSignalOutputs(plant, value);
}

// Blanks around the number are ignored. Empty text, stray characters or a value too large for int
// give no value, which keeps a failure apart from a real 0.
std::optional<int> ParseInt(const QString& text, int base)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, base);
    return ok ? std::optional<int>(v) : std::nullopt;
}

}  // namespace

void StartSignalOn(PlantContext& plant)
{
    SwitchStartSignal(plant, 1);
}

void StartSignalOff(PlantContext& plant)
{
    SwitchStartSignal(plant, 0);
}

void SetStartSignalOutputs(PlantContext& plant, int value)
{
    // Only the entries the start-up read from the list; SetOutputBit passes
    // over a zero node, card or channel.
    for (const ByteAddrRecord& output : plant.tables.Bells.StartSignalTable)
        if ((output.Flags & 0x80) != 0)
            SetOutputBit(plant, output.Controller, output.Card, output.Channel, value, 0);
}

// The device is read as decimal, register and mask as hexadecimal, so register "10" means 16. One
// bad field switches Modbus off as a whole and leaves the stored numbers untouched.
void ConfigureStartSignalModbus(StartSignalState& state, const QString& device, const QString& reg, const QString& mask)
{
    const std::optional<int> d = ParseInt(device, 10);
    const std::optional<int> r = ParseInt(reg, 16);
    const std::optional<int> m = ParseInt(mask, 16);
    if (!d || !r || !m || *d < 1 || *d > 0x7FFF || *r < 0 || *r > 0x7FFF || *m < 0 || *m > 0xFFFF) {
        state.StartSignalModbus = false;
        return;
    }
    state.StartSignalModbus = true;
    state.Device = qint16(*d);
    state.Register = qint16(*r);
    // The mask may use all 16 bits, more than a positive qint16 holds. Going through quint16 keeps
    // the bit pattern: "8000" is stored as -32768.
    state.Mask = qint16(quint16(*m));
}

}  // namespace granary
