#pragma once
// Colours of the mimic lines: a line's own colour, the colour of a route's
// drawing mode, the press highlight of a route, the brightened own colour of
// the machines of a start sequence, and the lines linked from a line.
#include <QtGlobal>
#include <span>

namespace granary {

struct PlantContext;

// Colours every segment of line `line` (0-based) and brings them in front of
// the other lines. Lines outside the table are passed over.
void ColorLine(PlantContext& plant, int line, int red, int green, int blue);
void ColorLineValue(PlantContext& plant, int line, qint32 color);
// Colours the lines linked from line number `lineNumber` (index + 1),
// recursively; `linkedCount` counts the lines coloured and stops the descent
// once it passes 16, so lines linked in a circle end.
void ColorLinkedLines(PlantContext& plant, int lineNumber, int red, int green, int blue, int& linkedCount);
// A component of a line's own colour brightened for a start sequence: 0
// stays, 1..194 gain 60, 195 and above stay.
int BrightenComponent(int component);
// Colours the lines of the machines `sequence` (equipment indices of a
// route's start/stop sequence) in their own colours brightened.
void ColorSequenceLines(PlantContext& plant, std::span<const qint16> sequence);
// Colours every line of route `route`'s line list (0-based route).
void ColorRouteLines(PlantContext& plant, int route, qint32 color);
// The same in the colour of drawing mode `mode` (1..7; any other black).
void ColorRouteLinesByState(PlantContext& plant, int route, int mode);
// Colour value of a route drawing mode; 0 (black) outside 1..7.
qint32 LineModeColor(int mode);

}  // namespace granary
