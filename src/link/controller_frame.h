#pragma once
// The controllers' own frame, the same in both directions and on every transport:
//   [Addr][Len = N][Node][Type][Cmd][N data bytes][Xor][Sum]
// Requests carry the destination in Addr (224 = every controller) and 0 in
// Node; answers carry 0 or 240..255 in Addr and the answering node in Node.
// Multi-byte numbers are little-endian. Xor and Sum cover bytes 0 .. 4 + N.
#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

namespace granary {

namespace ControllerAddress {
inline constexpr quint8 Broadcast = 224;
}

// The serial line puts "str" before every frame; TCP does not.
inline constexpr char FramePreamble[] = "str";
inline constexpr int FramePreambleSize = 3;

inline constexpr int FrameHeaderSize = 5;  // Addr, Len, Node, Type, Cmd
inline constexpr int FrameCheckSize = 2;  // Xor, Sum
inline constexpr int FrameMaxData = 254;  // a length byte of 255 is never valid

enum class FrameType : quint8 {
    NetStatus = 0,
    Sensor = 2,
    Io = 4,
    Net = 6,
    Aux = 7,
    Ext = 11,
    Regulator = 12,
    Ack = 15,
};

namespace NetCommand {
inline constexpr quint8 PollNode = 2;
inline constexpr quint8 PollGroup4 = 3;
inline constexpr quint8 ReadWords = 4;
inline constexpr quint8 ReadCounters = 5;
inline constexpr quint8 ReadPulses = 7;
inline constexpr quint8 PollAll = 16;
}  // namespace NetCommand

namespace IoCommand {
inline constexpr quint8 OutputWrite = 13;
inline constexpr quint8 InputStatus = 15;
inline constexpr quint8 ReadFloatBlock = 33;
inline constexpr quint8 ReadBarcode = 34;
inline constexpr quint8 ReadLongs = 37;
inline constexpr quint8 ReadFloats = 38;
inline constexpr quint8 ReadLongChannels = 39;
inline constexpr quint8 SensorState = 65;
inline constexpr quint8 TrolleyState = 74;
inline constexpr quint8 CoolerMode = 78;
}  // namespace IoCommand

namespace SensorCommand {
inline constexpr quint8 WriteSensorRecord = 8;
inline constexpr quint8 CheckSensor = 10;
// Makes a written sensor record permanent in the controller.
inline constexpr quint8 CommitSensorRecord = 37;
}  // namespace SensorCommand

namespace ExtCommand {
inline constexpr quint8 AsciiGateway = 1;
inline constexpr quint8 ReadChannelStates = 4;
inline constexpr quint8 ReadCardWords = 32;
inline constexpr quint8 ReadValues16 = 33;
inline constexpr quint8 InverterStateShort = 36;
inline constexpr quint8 InverterState = 37;
}  // namespace ExtCommand

namespace RegulatorCommand {
inline constexpr quint8 RegAuto = 0;
inline constexpr quint8 RegOutput = 1;
inline constexpr quint8 RegManual = 2;
inline constexpr quint8 RegSetupRead = 17;
inline constexpr quint8 RegReadParam = 18;
}  // namespace RegulatorCommand

// Writes Xor to bytes[last + 1] and Sum to bytes[last + 2]. False, and nothing
// written, when last is negative or the array does not reach last + 2.
bool AppendChecksums(int last, QByteArray& bytes);
// The same operation, under the name the second branch's sender uses.
inline bool AppendChecksums3(int last, QByteArray& bytes)
{
    return AppendChecksums(last, bytes);
}

// The frame bytes followed by their two check bytes.
QByteArray WithChecksums(QByteArrayView frame);

}  // namespace granary
