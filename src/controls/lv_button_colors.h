#pragma once
// Colour arithmetic of the owner-drawn button. Colours are VB colours:
// 0x00BBGGRR, or a system colour with the top bit set.
#include <QtGlobal>
#include <vector>

namespace granary {

// The RGB value a stored colour draws with: a system colour becomes the
// scheme's colour of its index, any other value comes back unchanged.
qint32 TranslateColor(qint32 color);

// Shifts every channel of an RGB colour by a step. Green and blue are divided
// by 255 rather than 256 before the step, so a channel of 128 counts as
// 128.502 (the painters' colours depend on that rounding). blueProportional
// scales the blue step by blue/192; invert turns each channel c into 255 - c.
// retry: a result of pure black or white negates the step (0 becomes 64),
// writes it back and computes again.
qint32 ShiftColor(qint32 color, int& step, bool blueProportional, bool retry, bool invert);
qint32 ShiftColor(qint32 color, int step, bool blueProportional = false);

// The n stripe colours of a gradient from a to b (n >= 1).
std::vector<qint32> BuildGradientColours(int n, qint32 a, qint32 b);

// The face colours a button style derives from its back and hover colours.
struct LvFaceColors
{
    qint32 Face = 0;
    qint32 DownFace = 0;
    qint32 HoverFace = 0;
    qint32 CheckedFace = 0;
};
LvFaceColors DeriveFaceColors(int buttonStyle, qint32 backColor, qint32 hoverBackColor);

}  // namespace granary
