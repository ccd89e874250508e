#pragma once
// The frames of the plant-data server link and the messages of the device
// command port. A request is a 14-byte header and its payload, an answer a
// 10-byte header and its payload; every number is little-endian.
#include "fieldbus/plant_data_frame.h"

#include <QByteArray>
#include <QString>
#include <initializer_list>
#include <vector>

namespace granary {

struct DeviceAnswer
{
    quint16 Packet = 0;
    // Bytes 6-9: the server's status of the request. The devices are handed
    // 0 whatever it says; the link logs where a run of failures begins.
    qint32 Status = 0;
    QByteArray Payload;
};

// Splits the received bytes into answers. A frame cut at the end of a
// receive block waits for the rest in the next one, however long the
// block or the frame.
class DeviceAnswerReader
{
public:
    // The complete answers of `bytes` and of what waited before them, in order.
    std::vector<DeviceAnswer> Feed(const QByteArray& bytes);
    // Bytes of an answer not yet complete.
    qsizetype Pending() const { return tail_.size(); }
    void Clear() { tail_.clear(); }

private:
    QByteArray tail_;
};

// A request payload of bytes, each value cut to its low byte.
QByteArray PayloadBytes(std::initializer_list<int> values);
// The little-endian double word that opens an answer of at least four bytes.
quint32 PayloadUInt32(const QByteArray& data);

// A command-port message: the byte 1 and the text as UTF-16LE. Any other
// first byte gives no message.
QByteArray MakeCommandPortMessage(quint8 firstByte, const QString& text);

}  // namespace granary
