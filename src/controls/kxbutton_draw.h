#pragma once
// What the multi-style button computes without a widget: its colour
// arithmetic, gradient ramps, band heights and the places of caption and
// picture. Colours are VB colours (0x00BBGGRR; top bit: a system colour).
#include <QImage>
#include <QtGlobal>
#include <vector>

namespace granary {

// A system colour to its RGB value, an RGB value unchanged; -1 for a system
// colour the scheme does not have.
qint32 ResolveColor(qint32 color);
// Lightens (factor > 0) or darkens every channel by factor × 255, rounded
// half to even in single precision.
qint32 ShadeColor(qint32 color, float factor);
// The per-channel mean, rounded half to even.
qint32 BlendColors(qint32 c1, qint32 c2);
// The n + 1 colours of a gradient for a box of w × h in a direction 0..3
// (left to right, top to bottom, the two diagonals); empty for an empty box.
std::vector<qint32> GradientRamp(int w, int h, qint32 c1, qint32 c2, int direction);
// The gradient box as an image of w × h pixels.
QImage GradientImage(int w, int h, qint32 c1, qint32 c2, int direction);

// H / 2 rounded half to even (the band split of styles 4 and 6).
int HalfBand(int height);
// The two gradient bands of style 7: h1 = H / 2.7, h2 = H − H / 2.7.
struct KxBands
{
    int H1 = 0;
    int H2 = 0;
};
KxBands WarmBands(int height);

// A rectangle as left, top, right, bottom; right and bottom excluded.
struct KxRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const KxRect&) const = default;
};

// Places of picture and caption for one paint.
struct KxContentInput
{
    int Width = 0;
    int Height = 0;
    int TextWidth = 0;
    int TextHeight = 0;
    int PictureHeight = 0;  // pixels; 0 without a picture
    int PictureAlign = 1;
    int CaptionAlign = 1;
    bool HasAccessKey = false;
    int ButtonStyle = 0;
    int DrawState = 0;
};
struct KxContentLayout
{
    int P = 0;  // edge of the square picture box
    int Px = 0;
    int Py = 0;
    KxRect TextBox;
    bool SetsFocusRect = false;  // an unpressed paint of a style other than 5
    KxRect CaptionFocusRect;
};
KxContentLayout LayoutContent(const KxContentInput& in);

}  // namespace granary
