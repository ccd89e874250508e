#pragma once
// Selection and search marks on the mimic: the frame around the element the
// operator picked (which becomes the current element), the search frame
// around a found element, the route point frames and the keyboard marks.
// The frames are display records the mimic paints; the dialogs and the route
// building are reached through hooks the main window installs.
#include <QPoint>
#include <QRect>
#include <QtGlobal>
#include <functional>

namespace granary {

struct MimicSelection;
struct PlantContext;

struct SelectionHooks
{
    // Closes the dialogs that show an element; `propertyDialogsToo` also the
    // machine and gate property dialogs (a different element was picked).
    std::function<void(bool propertyDialogsToo)> unloadDialogs;
    // True while a route is being composed with the route toolbar's select
    // button pressed; each selection then goes to route building.
    std::function<bool()> composingRoute;
    std::function<void(int index)> createRoute;
    // Shows and enables, or hides and disables, the percentage entry of the
    // element menu.
    std::function<void(bool shown)> percentMenu;
};

// Frames (twips) around a control: the selection and search frames grow by
// 110 high and 120 wide from 50 above and left; the single and keyboard
// marks by 80 from 40 above and left.
QRect SelectionFrame(const QRect& control);
QRect MarkFrame(const QRect& control);

// Makes `index` the current element: closes the dialogs, releases the
// previous element's inputs, frames the new one (with its route point
// frames in point-route mode), enables its own inputs, and hands it to the
// route building while a route is being composed. (The picking keeps the
// process devices' own current element.)
void SelectEquipment(PlantContext& plant, MimicSelection& selection, int index, const SelectionHooks& hooks);
// Shows the search frame around a found element; the current element stays.
void ShowFoundEquipment(PlantContext& plant, MimicSelection& selection, int index, const SelectionHooks& hooks);
// Hides the search frame (a click on a picture element).
void HideSearchMarker(PlantContext& plant);
// Places a single mark (1..4) or keyboard mark k (1..) around element `index`.
void PlaceSquare(PlantContext& plant, int mark, int index);
void PlaceSquare5(PlantContext& plant, MimicSelection& selection, int mark, int index);
// Marks element `index` with the first single mark and records it there;
// nothing happens for an element without a control on the mimic.
void GetEquipMimicControl(PlantContext& plant, int index);
// Takes the first single mark away, provided it still marks element `index`.
void HideSquare1(PlantContext& plant, int index);
// Removes every keyboard mark.
void ClearRouteMarks(PlantContext& plant);
// Moves the marks by `by` twips with the elements they frame (the scroll
// buttons shifted the mimic): the selection and search frames and the route
// point and keyboard marks, shown or not, and the repair frames shown.
void MoveMarks(PlantContext& plant, QPoint by);

}  // namespace granary
