#pragma once
// Values the field-bus links leave for the scan: the level meters' distance
// registers, the DCON modules' readings, the Modbus ASCII devices' values and
// the weighing terminals' weights, each with the flags and counters that tell
// the scan whether something new came or the device stays silent.
#include "model/images.h"

#include <QString>
#include <QVariant>

namespace granary {

inline constexpr int ModbusRtuDevices = 25;  // devices 1..25 of the Modbus RTU master
inline constexpr int LotLevelDevices = 52;  // device addresses 1..52
inline constexpr int DconModules = 16;  // module addresses 1..16, channels 1..16
inline constexpr int ModbusAscDevices = 32;  // devices 1..32, channels 1..4
inline constexpr int ModbusAscChannels = 4;
inline constexpr int WeighingTerminals = 32;  // terminals 1..32

struct FieldBusImages
{
    // Register image of the Modbus RTU devices (device - 1, register); a level
    // meter keeps its distance to the grain in register 0, in cm.
    ImageTable<qint16, ModbusRtuDevices, ModbusRegisters> ModbusRegD;
    // Set to 1 by the Modbus RTU link on each answer of a device (device - 1);
    // the level display clears it.
    ImageTable<qint16, LotLevelDevices> LotLevels;
    // Last value read from a DCON module (address - 1, channel - 1): empty
    // until an answer comes, then a float.
    ImageTable<QVariant, DconModules, DconModules> DconValues;

    // Modbus ASCII devices (device - 1[, channel - 1]): requests sent without an
    // answer (0..1000), the long and float values of the last answers with the
    // float's text, and two flags both raised when the float value changes.
    ImageTable<qint16, ModbusAscDevices> MbAscNoReply;
    ImageTable<qint32, ModbusAscDevices, ModbusAscChannels> MbAscValueLong;
    ImageTable<double, ModbusAscDevices, ModbusAscChannels> ModbusAscValues;
    ImageTable<QString, ModbusAscDevices, ModbusAscChannels> MbAscText;
    ImageTable<bool, ModbusAscDevices, ModbusAscChannels> MbAscFlags;
    ImageTable<bool, ModbusAscDevices, ModbusAscChannels> MbAscFlags2;
    // The 32-bit value of the last function-5 reply, and the inverted input
    // bytes of a function-2 reply of seven bytes.
    ImageTable<qint32, ModbusAscDevices> MbAscFn5Value;
    ImageTable<quint8, ModbusAscDevices, 4> MbAscInputs;

    // Weighing terminals (terminal - 1): requests without an answer, the
    // new-weight flag, the weight's text and the weight.
    ImageTable<qint16, WeighingTerminals> AswikNoReply;
    ImageTable<bool, WeighingTerminals> AswikState;
    ImageTable<QString, WeighingTerminals> AswikText;
    ImageTable<double, WeighingTerminals> AswikWeight;
};

}  // namespace granary
