#pragma once
// The hex ASCII frame of the field devices: ":" address function data CRC CR LF,
// every byte as two upper-case hex digits, secured by the plant's CRC-8 over
// the digits (not the LRC of standard Modbus ASCII).
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <optional>

namespace granary {

// Upper-case hex digit of a nibble; any value above 15 gives '0'.
char HexDigit(quint8 value);

// The 2 * count + 9 bytes of a frame carrying data[0] .. data[count - 1].
// Empty when data holds fewer than count bytes or count is outside 0..255.
QByteArray BuildAsciiFrame(quint8 address, quint8 function, int count, QByteArrayView data);

// Accepts frames from a character stream. Characters before ":" are skipped; a
// character other than an upper-case hex digit before CR, a missing LF after
// CR or a wrong CRC drops the frame, and the receiver waits for the next ":".
class HexCrc8FrameReceiver
{
public:
    // Longest digit run collected before the frame is abandoned.
    static constexpr int MaxCollected = 512;
    // Frames with fewer than 2 or more than 256 digits, or an odd number, cannot
    // carry a CRC-8 the devices compute (their counts are bytes) and are dropped.
    static constexpr int MaxDigits = 256;

    // The decoded bytes (address, function, data, CRC) of a frame that `c` completes.
    std::optional<QByteArray> Feed(char c);
    QList<QByteArray> Feed(QByteArrayView bytes);

    void Reset();

private:
    enum class State { WaitColon, Collect, WaitLf };
    std::optional<QByteArray> Finish();

    State state_ = State::WaitColon;
    QByteArray digits_;
};

}  // namespace granary
