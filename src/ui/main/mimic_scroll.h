#pragma once
// Moving the mimic: the four scroll buttons shift every element, every
// connecting line and every mark by 500 twips at a time (the scroll bars move
// the whole mimic host instead). The shift is kept for the life of the
// program, without bounds, and applied to the elements' stored positions, so
// pressing a button back restores the picture exactly.
#include <QPoint>

namespace granary {

struct MimicElements;
struct MimicLineTable;
struct PlantContext;

inline constexpr int ScrollButtonStepTwips = 500;

struct MimicScroll
{
    float MimicScrollX = 0;  // twips
    float MimicScrollY = 0;
    // The shift the mimic was last placed at (whole twips): the marks move on
    // from there.
    QPoint Placed;
};

// Puts every element in use at its stored position plus the shift, whatever
// its family, with the panel of a process device; moves the selection and
// search frames, the route point and keyboard marks, the repair frames and
// the clock label's place by as much as the elements moved. The lines follow
// with ReMoveAllLineDt.
void ScrollMimic(PlantContext& plant, MimicScroll& scroll);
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
