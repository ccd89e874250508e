#pragma once
// The failure-message text board of "dorv2": a 14-byte header and the text in
// the board's own character set.
#include <QByteArray>
#include <QtGlobal>

#include <array>

namespace granary {

inline constexpr int DisplayHeaderBytes = 14;

// Every byte through the board's character table.
QByteArray TranslateDisplayText(const std::array<quint8, 256>& table, const QByteArray& bytes);

// Header (number and length little-endian) followed by the board's bytes.
QByteArray BuildDisplayPacket(quint16 number, quint8 kind, const QByteArray& boardText);

}  // namespace granary
