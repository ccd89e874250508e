/*
 * Packs a colour into one 32-bit value with red in the low byte, and declares the conversions to
 * and from Qt's QColor.
 */
#pragma once
// Colours stored as 0x00BBGGRR.
#include <QColor>
#include <cstdint>

namespace granary {

// Masking keeps each channel in its own byte, so 256 becomes 0; VbRgb(255, 255, 0) gives 0x00FFFF,
// yellow.
constexpr qint32 VbRgb(int r, int g, int b) { return (b & 0xFF) << 16 | (g & 0xFF) << 8 | (r & 0xFF); }
QColor ToQColor(qint32 vbColor);
qint32 FromQColor(const QColor& color);

inline constexpr qint32 VbBlack = 0x000000;
inline constexpr qint32 VbRed = 0x0000FF;
inline constexpr qint32 VbGreen = 0x00FF00;
inline constexpr qint32 VbYellow = 0x00FFFF;
inline constexpr qint32 VbBlue = 0xFF0000;
inline constexpr qint32 VbMagenta = 0xFF00FF;
inline constexpr qint32 VbCyan = 0xFFFF00;
inline constexpr qint32 VbWhite = 0xFFFFFF;

// VB system colours (0x80000000 | index) the windows colour buttons with.
inline constexpr qint32 VbActiveBorder = static_cast<qint32>(0x8000000Au);
// Negative as a qint32, so never equal to a VbRgb result.
inline constexpr qint32 VbHighlight = static_cast<qint32>(0x8000000Du);
inline constexpr qint32 VbButtonFace = static_cast<qint32>(0x8000000Fu);

}  // namespace granary
