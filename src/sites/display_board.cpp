/*
 * Prepares a message for the text board: one function maps the text byte by byte into the board's
 * characters, the other puts the header before bytes already mapped.
 */
#include "sites/display_board.h"

namespace granary {

QByteArray TranslateDisplayText(const std::array<quint8, 256>& table, const QByteArray& bytes)
{
    QByteArray out(bytes.size(), '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = char(table[quint8(bytes[i])]);
    return out;
}

QByteArray BuildDisplayPacket(quint16 number, quint8 kind, const QByteArray& boardText)
{
    const auto n = quint16(boardText.size());
    // Low byte first: a text of 300 bytes gives 44, 1.
    const char header[DisplayHeaderBytes] = { char(number & 0xFF), char(number >> 8), 0, char(n & 0xFF), char(n >> 8),
        0, 10, 1, 0, char(kind), char(255), 0, 0, 0 };
    return QByteArray(header, DisplayHeaderBytes) + boardText;
}

}  // namespace granary
