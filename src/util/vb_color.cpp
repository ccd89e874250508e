#include "util/vb_color.h"

#include <array>

namespace granary {

namespace {

// VB system colours (0x80000000 | index) as a default Windows scheme paints
// them: project files store control colours this way (&H8000000F button face).
constexpr std::array<qint32, 31> kSystemColors = {
    VbRgb(200, 200, 200),  //  0 scroll bars
    VbRgb(0, 0, 0),  //  1 desktop
    VbRgb(153, 180, 209),  //  2 active title bar
    VbRgb(191, 205, 219),  //  3 inactive title bar
    VbRgb(240, 240, 240),  //  4 menu bar
    VbRgb(255, 255, 255),  //  5 window background
    VbRgb(100, 100, 100),  //  6 window frame
    VbRgb(0, 0, 0),  //  7 menu text
    VbRgb(0, 0, 0),  //  8 window text
    VbRgb(0, 0, 0),  //  9 active title bar text
    VbRgb(180, 180, 180),  // 10 active border
    VbRgb(244, 247, 252),  // 11 inactive border
    VbRgb(171, 171, 171),  // 12 application workspace
    VbRgb(51, 153, 255),  // 13 highlight
    VbRgb(255, 255, 255),  // 14 highlight text
    VbRgb(240, 240, 240),  // 15 button face
    VbRgb(160, 160, 160),  // 16 button shadow
    VbRgb(109, 109, 109),  // 17 grey text
    VbRgb(0, 0, 0),  // 18 button text
    VbRgb(67, 78, 84),  // 19 inactive title bar text
    VbRgb(255, 255, 255),  // 20 button highlight
    VbRgb(105, 105, 105),  // 21 3D dark shadow
    VbRgb(227, 227, 227),  // 22 3D light
    VbRgb(0, 0, 0),  // 23 tool tip text
    VbRgb(255, 255, 225),  // 24 tool tip background
    VbRgb(0, 0, 0),  // 25 (unused)
    VbRgb(0, 102, 204),  // 26 hot light
    VbRgb(185, 209, 234),  // 27 gradient active caption
    VbRgb(215, 228, 242),  // 28 gradient inactive caption
    VbRgb(51, 153, 255),  // 29 menu highlight
    VbRgb(240, 240, 240),  // 30 menu bar
};

}  // namespace

QColor ToQColor(qint32 vbColor)
{
    quint32 v = static_cast<quint32>(vbColor);
    if (v & 0x80000000u) {
        // Only the low byte names the system colour; an index the system has
        // no colour for paints black.
        const quint32 index = v & 0xFFu;
        v = index < kSystemColors.size() ? static_cast<quint32>(kSystemColors[index]) : 0u;
    }
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

qint32 FromQColor(const QColor& color)
{
    return VbRgb(color.red(), color.green(), color.blue());
}

}  // namespace granary
