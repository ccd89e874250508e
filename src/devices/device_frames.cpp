/*
 * Converts between numbers or text and the little-endian bytes of the device link and the command
 * port. Only DeviceAnswerReader keeps state: the unfinished end of the received bytes.
 */
#include "devices/device_frames.h"

namespace granary {

namespace {

constexpr qsizetype AnswerHeader = 10;

quint16 Word(const QByteArray& bytes, qsizetype at)
{
    // The caller makes sure that both bytes exist.
    return static_cast<quint16>(static_cast<quint8>(bytes[at]) | (static_cast<quint8>(bytes[at + 1]) << 8));
}

}  // namespace

QByteArray PayloadBytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(static_cast<quint8>(v & 0xFF)));
    return out;
}

quint32 PayloadUInt32(const QByteArray& data)
{
    quint32 v = 0;
    for (int k = 0; k < 4; ++k)
        v |= static_cast<quint32>(static_cast<quint8>(data[k])) << (8 * k);
    return v;
}

std::vector<DeviceAnswer> DeviceAnswerReader::Feed(const QByteArray& bytes)
{
    tail_ += bytes;
    std::vector<DeviceAnswer> answers;
    qsizetype p = 0;
    while (tail_.size() - p >= AnswerHeader) {
        const quint16 length = Word(tail_, p + 3);
        // The length counts the payload alone. With 25 bytes waiting and a length of 4, one answer
        // of 14 bytes is cut and 11 remain; if their length is 4 too, they wait for 3 more.
        if (tail_.size() - p < AnswerHeader + length)
            break;
        DeviceAnswer answer;
        answer.Packet = Word(tail_, p);
        answer.Status = static_cast<qint32>(Word(tail_, p + 6) | (static_cast<quint32>(Word(tail_, p + 8)) << 16));
        answer.Payload = tail_.mid(p + AnswerHeader, length);
        answers.push_back(std::move(answer));
        p += AnswerHeader + length;
    }
    // Removed once after the loop, since p is an offset into tail_.
    tail_.remove(0, p);
    return answers;
}

QByteArray MakeCommandPortMessage(quint8 firstByte, const QString& text)
{
    if (firstByte != 1)
        return {};
    QByteArray message(1, '\1');
    for (const QChar c : text) {
        message += static_cast<char>(c.unicode() & 0xFF);
        message += static_cast<char>(c.unicode() >> 8);
    }
    return message;
}

}  // namespace granary
