/*
 * Builds and receives the hex ASCII frames of the field devices. The builder writes the digits and
 * takes the CRC over them. The receiver is a state machine fed one character at a time: it waits
 * for a colon, collects digits up to CR, and on LF lets Finish check length and CRC and decode.
 * State and digits survive between Feed calls, so a frame may arrive in pieces; Reset discards a
 * partial one.
 */
#include "link/hex_ascii_frame.h"

#include "link/checksums.h"

namespace granary {

namespace {

bool IsUpperHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

quint8 HexValue(char c)
{
    return static_cast<quint8>(c <= '9' ? c - '0' : c - 'A' + 10);
}

}  // namespace

char HexDigit(quint8 value)
{
    if (value >= 1 && value <= 9)
        return static_cast<char>('0' + value);
    if (value >= 10 && value <= 15)
        return static_cast<char>('A' + value - 10);
    return '0';
}

QByteArray BuildAsciiFrame(quint8 address, quint8 function, int count, QByteArrayView data)
{
    if (count < 0 || count > 255 || count > data.size())
        return {};
    QByteArray frame;
    // Colon 1, address and function 4, CRC 2 and CR LF 2 make the 9 beyond the data digits.
    frame.reserve(2 * count + 9);
    frame.append(':');
    auto appendByte = [&frame](quint8 b) {
        frame.append(HexDigit(b / 16));
        frame.append(HexDigit(b & 0x0F));
    };
    appendByte(address);
    appendByte(function);
    for (int i = 0; i < count; ++i)
        appendByte(static_cast<quint8>(data[i]));
    quint8 crc = 0;
    // Starts after the colon and ends before the CRC's own digits are appended, the same span
    // Finish checks.
    for (qsizetype j = 1; j < frame.size(); ++j)
        crc = FrameCrcLookup(static_cast<quint8>(crc ^ static_cast<quint8>(frame[j])));
    appendByte(crc);
    frame.append('\r');
    frame.append('\n');
    return frame;
}

void HexCrc8FrameReceiver::Reset()
{
    state_ = State::WaitColon;
    digits_.clear();
}

std::optional<QByteArray> HexCrc8FrameReceiver::Feed(char c)
{
    switch (state_) {
    case State::WaitColon:
        if (c == ':') {
            digits_.clear();
            state_ = State::Collect;
        }
        return std::nullopt;
    case State::Collect:
        if (c == '\r') {
            state_ = State::WaitLf;
        } else if (IsUpperHex(c) && digits_.size() < MaxCollected) {
            digits_.append(c);
        } else {
            Reset();
        }
        return std::nullopt;
    case State::WaitLf:
        if (c == '\n')
            return Finish();
        Reset();
        return std::nullopt;
    }
    return std::nullopt;
}

QList<QByteArray> HexCrc8FrameReceiver::Feed(QByteArrayView bytes)
{
    QList<QByteArray> frames;
    for (char c : bytes) {
        if (auto frame = Feed(c))
            frames.append(std::move(*frame));
    }
    return frames;
}

std::optional<QByteArray> HexCrc8FrameReceiver::Finish()
{
    // Copied first, because Reset empties digits_; the receiver is then ready for the next frame
    // whatever the checks below decide.
    const QByteArray digits = digits_;
    Reset();
    const qsizetype m = digits.size();
    if (m < 2 || m > MaxDigits || m % 2 != 0)
        return std::nullopt;
    // Covers the digit characters, not the decoded bytes, and leaves out the two CRC digits. At
    // 256 digits that is 254, within Crc8's limit of 255.
    const quint8 crc = Crc8(digits, static_cast<int>(m - 2));
    QByteArray bytes(m / 2, '\0');
    for (qsizetype i = 0; i < m / 2; ++i)
        bytes[i] = static_cast<char>(HexValue(digits[2 * i]) * 16 + HexValue(digits[2 * i + 1]));
    if (static_cast<quint8>(bytes.back()) != crc)
        return std::nullopt;
    return bytes;
}

}  // namespace granary
