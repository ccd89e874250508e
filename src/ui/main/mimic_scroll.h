#pragma once
// Moving the mimic: the four scroll buttons shift every element and every
// connecting line by 500 twips at a time (the scroll bars move the whole
// mimic host instead). The shift is kept for the life of the program, without
// bounds, and applied to the elements' stored positions, so pressing a button
// back restores the picture exactly.
#include <QPoint>

namespace granary {

struct MimicElements;
struct MimicLineTable;
struct Tables;

inline constexpr int ScrollButtonStepTwips = 500;

struct MimicScroll
{
    float MimicScrollX = 0;  // twips
    float MimicScrollY = 0;
};

// Puts each element that has a widget of its family at its stored position
// plus the shift; elements of other families (silo selections, control
// buttons, bunker pictures) stay where they are.
void ScrollMimic(const Tables& tables, MimicElements& elements, const MimicScroll& scroll);
// Redraws every line shifted by (dx, dy) twips from its stored points.
void ReMoveAllLineDt(const MimicLineTable& lines, MimicElements& elements, float dx, float dy);
// The same for line `line` (0-based) only.
void RedrawOneLine(const MimicLineTable& lines, MimicElements& elements, int line, float dx, float dy);

// The scroll buttons: the shift after the press.
void comRightScr_Click(MimicScroll& scroll);
void comLeftScr_Click(MimicScroll& scroll);
void comUpScr_Click(MimicScroll& scroll);
void comDownScr_Click(MimicScroll& scroll);

// Where a scroll bar puts the mimic host (twips) when its value changes:
// the top left corner when the bar is hidden, else minus the value in
// pixels on its own axis, the other axis kept.
QPoint PicClientPosition(QPoint current, int bar, bool barVisible, int value, int twipsPerPixel);

}  // namespace granary

namespace granary {

// One scroll bar's range after a resize: the mimic's pixels beyond the
// visible client area. `skip` when the client area has no extent in that
// direction (a minimized window): the bar is left as it is.
struct ScrollBarRange
{
    bool skip = false;
    bool visible = false;
    int max = 0;
    int largeChange = 0;
};

// Bars for a mimic of `mimicPixels` in a client area of `clientPixels`: up
// to 20 pixels beyond it need no bar; otherwise the maximum is the excess d
// and the page d div (d div client + 1).
ScrollBarRange BarRangeFor(int mimicPixels, int clientPixels);

}  // namespace granary
