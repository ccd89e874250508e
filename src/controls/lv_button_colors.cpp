/*
 * Works out the button's face and stripe colours by arithmetic on 0x00BBGGRR values and keeps no
 * state between calls. DeriveFaceColors first turns the back and hover colours into RGB with
 * TranslateColor, then lightens or darkens them, or a fixed grey or white, through ShiftColor.
 * BuildGradientColours reads the channels of its arguments directly, so a system colour has to be
 * translated before it is passed in.
 */
#include "controls/lv_button_colors.h"

#include "util/vb.h"
#include "util/vb_color.h"

#include <algorithm>
#include <cmath>

namespace granary {

namespace {

int Clamp255(double v)
{
    return static_cast<int>(std::clamp(v, 0.0, 255.0));
}

}  // namespace

qint32 TranslateColor(qint32 color)
{
    if (color < 0)
        return FromQColor(ToQColor(color));
    return color;
}

qint32 ShiftColor(qint32 color, int& step, bool blueProportional, bool retry, bool invert)
{
    const quint32 c = static_cast<quint32>(color);
    // A white or black result can flip the step twice at most; the bound
    // only guards against a loop on a colour no step moves.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const double s = step;
        int red = Clamp255(static_cast<double>(c & 0xFFu) + s);
        // Grey 128 with a step of 31 gives 128.502 + 31 = 159.502, so green becomes 160 while red
        // stays at 159.
        int green = Clamp255(RoundHalfEven(static_cast<double>(c & 0xFF00u) / 255.0 + s));
        int blue = 0;
        if (blueProportional) {
            // Blue is rounded before it is scaled, and the integer division truncates: 128 becomes
            // 129, and a step of 48 adds 48 * 129 / 192 = 32, giving 161. A blue of 0 does not
            // move.
            const int b = static_cast<int>(RoundHalfEven(static_cast<double>(c & 0xFF0000u) / 65280.0));
            blue = Clamp255(b + (step * b) / 192);
        } else {
            blue = Clamp255(RoundHalfEven(static_cast<double>(c & 0xFF0000u) / 65280.0 + s));
        }
        if (invert) {
            red = 255 - red;
            green = 255 - green;
            blue = 255 - blue;
        }
        const qint32 result = green * 256 + red + blue * 65536;
        if (!retry || (result != 0 && result != 0xFFFFFF))
            return result;
        // White with a step of 16 clamps back to white; the step turns to -16 and the second pass
        // gives 0xF0F0EF. The caller's variable then holds -16.
        step = step == 0 ? 64 : -step;
    }
    return 0xFFFFFF;
}

qint32 ShiftColor(qint32 color, int step, bool blueProportional)
{
    return ShiftColor(color, step, blueProportional, false, false);
}

std::vector<qint32> BuildGradientColours(int n, qint32 a, qint32 b)
{
    std::vector<qint32> colours(static_cast<size_t>(std::max(n, 0)));
    if (colours.empty())
        return colours;
    colours[0] = a;
    // Returning here also keeps n - 1 from being zero in the divisions below.
    if (n == 1)
        return colours;
    const quint32 ua = static_cast<quint32>(a);
    const quint32 ub = static_cast<quint32>(b);
    double red = ua & 0xFFu;
    double green = static_cast<double>(ua & 0xFF00u) / 255.0;
    double blue = static_cast<double>(ua & 0xFF0000u) / 65280.0;
    const double endRed = ub & 0xFFu;
    const double endGreen = RoundHalfEven(static_cast<double>(ub & 0xFF00u) / 255.0);
    const double endBlue = RoundHalfEven(static_cast<double>(ub & 0xFF0000u) / 65280.0);
    const double stepRed = (endRed - red) / (n - 1);
    const double stepGreen = (endGreen - green) / (n - 1);
    const double stepBlue = (endBlue - blue) / (n - 1);
    // The channels keep their fractions between stripes and lose them only in the stored colour:
    // red from 0 to 255 in three stripes gives 0, 127, 255.
    for (int k = 1; k < n; ++k) {
        red = std::clamp(red + stepRed, 0.0, 255.0);
        green = std::clamp(green + stepGreen, 0.0, 255.0);
        blue = std::clamp(blue + stepBlue, 0.0, 255.0);
        colours[static_cast<size_t>(k)] = static_cast<qint32>(std::floor(green)) * 256
            + static_cast<qint32>(std::floor(red)) + static_cast<qint32>(std::floor(blue)) * 65536;
    }
    return colours;
}

LvFaceColors DeriveFaceColors(int buttonStyle, qint32 backColor, qint32 hoverBackColor)
{
    constexpr qint32 Grey = 0x808080;
    constexpr qint32 White = 0xFFFFFF;
    LvFaceColors c;
    c.Face = c.DownFace = TranslateColor(backColor);
    c.HoverFace = TranslateColor(hoverBackColor);
    switch (buttonStyle) {
    case 7:
        c.Face = ShiftColor(c.Face, 31);
        c.DownFace = ShiftColor(Grey, -16);
        c.HoverFace = ShiftColor(c.HoverFace, 31);
        c.CheckedFace = ShiftColor(Grey, 16, true);
        break;
    case 2:
        c.Face = ShiftColor(c.Face, 48, true);
        // Darkens the Face already lightened on the line before, so the two lines cannot change
        // places.
        c.DownFace = ShiftColor(c.Face, -32, true);
        c.HoverFace = ShiftColor(c.HoverFace, 48, true);
        c.CheckedFace = ShiftColor(White, -32, true);
        break;
    case 3:
        c.DownFace = ShiftColor(Grey, 12);
        c.CheckedFace = ShiftColor(c.DownFace, 31);
        break;
    default:
        c.CheckedFace = ShiftColor(White, -32);
        break;
    }
    return c;
}

}  // namespace granary
