#pragma once
// The request frame of the plant-data server: a 14-byte header and the
// payload, every number little-endian. The process devices and the Modbus
// ASCII master's server mode both send it.
#include <QByteArray>
#include <QtGlobal>

namespace granary {

// Bytes 0-1 the packet number (its low 16 bits), 2 zero, 3-4 the payload
// length (0 without payload), 5 `b`, 6 the device address, 7-8 the command
// code, 9 one, 10 the time-out, 11-13 zero, then the payload. A command
// outside 0..65535 or a payload longer than 65535 bytes cannot be framed:
// no frame (empty), one log line.
QByteArray BuildDeviceFrame(qint32 packetNo, quint8 b, quint8 address, qint64 command, quint8 timeout,
    bool hasPayload, const QByteArray& payload = {});

}  // namespace granary
