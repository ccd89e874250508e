#include "mimic/selection_marks.h"

#include "mimic/display_record.h"
#include "mimic/element_display.h"
#include "mimic/mimic_selection.h"
#include "model/equip_index.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"
#include "util/text_trim.h"

#include <optional>

namespace granary {

namespace {

constexpr quint8 PercentKind = 37;  // "%": the element menu offers a percentage entry

// Where the control that stands for element `index` on the mimic is (a
// process device's panel for a device); nothing when it has none (modes 15
// and 18 get no frame).
std::optional<QRect> Control(const PlantContext& plant, int index)
{
    if (plant.mimic.Layout == nullptr)
        return std::nullopt;
    const MimicElementRecord* e = plant.mimic.Layout->Element(index);
    if (e == nullptr || !e->Exists())
        return std::nullopt;
    const qint16 mode = plant.tables.Equip[static_cast<size_t>(index)].Mode;
    if (mode == ElementMode::OnOff || mode == ElementMode::Control)
        return std::nullopt;
    return ControlTwips(plant.mimic, *e, index);
}

void Place(PlantContext& plant, SelectionMark& mark, const QRect& frame)
{
    mark.Twips = frame;
    mark.Visible = true;
    plant.mimic.MarkLinesChanged();
}

// Releases or takes the element's own inputs: a pulse element's spinner and
// button, a set-value box.
void Inputs(PlantContext& plant, int index, bool enabled)
{
    if (!IsEquipIndex(plant.tables, index))
        return;
    const qint16 mode = plant.tables.Equip[static_cast<size_t>(index)].Mode;
    if (mode != ElementMode::Pulse && mode != ElementMode::PutValue && mode != ElementMode::DosingSum)
        return;
    // A read-only value box (16) is released like the others but never taken.
    if (enabled && mode == ElementMode::DosingSum)
        return;
    if (ElementDisplayRecord* d = plant.mimic.Element(index))
        d->InputsEnabled = enabled;
}

// The frame and, in point-route mode, the start or end point frame. The
// point recorded is the element framed.
void Frame(PlantContext& plant, MimicSelection& selection, SelectionMark& frame, int index, const QRect& control)
{
    Place(plant, frame, SelectionFrame(control));
    if (!selection.PointRouteMode)
        return;
    const quint8 role = plant.tables.Equip[static_cast<size_t>(index)].PointRole;
    if (role == 1) {
        Place(plant, plant.mimic.Marks.Single[0], MarkFrame(control));
        plant.mimic.Marks.Square1Equip = qint16(index);
        selection.RouteStartPoint = qint16(index);
    }
    if (role == 2) {
        Place(plant, plant.mimic.Marks.Single[1], MarkFrame(control));
        selection.RouteEndPoint = qint16(index);
    }
}

}  // namespace

QRect SelectionFrame(const QRect& c)
{
    return QRect(c.left() - 50, c.top() - 50, c.width() + 120, c.height() + 110);
}

QRect MarkFrame(const QRect& c)
{
    return QRect(c.left() - 40, c.top() - 40, c.width() + 80, c.height() + 80);
}

void SelectEquipment(PlantContext& plant, MimicSelection& selection, int index, const SelectionHooks& hooks)
{
    if (!IsEquipIndex(plant.tables, index))
        return;
    const int previous = selection.CurEquipIndex;
    if (hooks.unloadDialogs)
        hooks.unloadDialogs(index != previous);
    SelectionMarks& marks = plant.mimic.Marks;
    marks.Search.Visible = false;
    Inputs(plant, previous, false);
    marks.Selection.Visible = true;
    plant.mimic.MarkLinesChanged();
    selection.CurEquipIndex = qint16(index);
    if (hooks.percentMenu)
        hooks.percentMenu(false);

    const EquipRecord& eq = plant.tables.Equip[static_cast<size_t>(index)];
    if (const std::optional<QRect> control = Control(plant, index)) {
        Frame(plant, selection, marks.Selection, index, *control);
        Inputs(plant, index, true);
        if (eq.Mode == ElementMode::Machine && eq.PictureType == PercentKind && hooks.percentMenu)
            hooks.percentMenu(true);
        if (eq.Mode == ElementMode::Silo && plant.mimic.Layout)
            plant.mimic.Layout->Element(index)->ToolTip = TrimPlanText(eq.Name);
    }
    if (hooks.composingRoute && hooks.composingRoute() && hooks.createRoute)
        hooks.createRoute(index);
}

void ShowFoundEquipment(PlantContext& plant, MimicSelection& selection, int index, const SelectionHooks& hooks)
{
    if (!IsEquipIndex(plant.tables, index))
        return;
    SelectionMarks& marks = plant.mimic.Marks;
    marks.Search.Visible = true;
    plant.mimic.MarkLinesChanged();
    const EquipRecord& eq = plant.tables.Equip[static_cast<size_t>(index)];
    const std::optional<QRect> control = Control(plant, index);
    if (!control)
        return;
    // Every kind is framed at its own control.
    Frame(plant, selection, marks.Search, index, *control);
    Inputs(plant, index, true);
    if (eq.Mode == ElementMode::Machine && eq.PictureType == PercentKind && hooks.percentMenu)
        hooks.percentMenu(true);
}

void HideSearchMarker(PlantContext& plant)
{
    SelectionMarks& marks = plant.mimic.Marks;
    if (!marks.Search.Visible)
        return;
    marks.Search.Visible = false;
    plant.mimic.MarkLinesChanged();
}

void PlaceSquare(PlantContext& plant, int mark, int index)
{
    if (mark < 1 || mark > 4)
        return;
    if (const std::optional<QRect> control = Control(plant, index)) {
        Place(plant, plant.mimic.Marks.Single[size_t(mark - 1)], MarkFrame(*control));
        if (mark == 1)
            plant.mimic.Marks.Square1Equip = qint16(index);
    }
}

void GetEquipMimicControl(PlantContext& plant, int index)
{
    if (IsEquipIndex(plant.tables, index))
        PlaceSquare(plant, 1, index);
}

void HideSquare1(PlantContext& plant, int index)
{
    SelectionMarks& marks = plant.mimic.Marks;
    if (marks.Square1Equip == 0 || marks.Square1Equip != index)
        return;
    marks.Single[0].Visible = false;
    marks.Square1Equip = 0;
    plant.mimic.MarkLinesChanged();
}

void PlaceSquare5(PlantContext& plant, MimicSelection& selection, int mark, int index)
{
    const std::optional<QRect> control = Control(plant, index);
    if (mark < 1 || !control)
        return;
    SelectionMarks& marks = plant.mimic.Marks;
    if (marks.Keyboard.size() < size_t(mark))
        marks.Keyboard.resize(size_t(mark));
    Place(plant, marks.Keyboard[size_t(mark - 1)], MarkFrame(*control));
    marks.Selection.Visible = false;
    selection.CurEquipIndex = 0;
}

void ClearRouteMarks(PlantContext& plant)
{
    // Without a keyboard mark there is nothing to take away, the points
    // included; otherwise the marked points go with their marks and the list
    // keeps its single entry 0.
    SelectionMarks& marks = plant.mimic.Marks;
    if (marks.Keyboard.empty())
        return;
    marks.Keyboard.clear();
    plant.tables.RouteMarks.assign(1, 0);
    plant.mimic.MarkLinesChanged();
}

void MoveMarks(PlantContext& plant, QPoint by)
{
    if (by.isNull())
        return;
    SelectionMarks& marks = plant.mimic.Marks;
    marks.Selection.Twips.translate(by);
    marks.Search.Twips.translate(by);
    for (SelectionMark& mark : marks.Single)
        mark.Twips.translate(by);
    for (SelectionMark& mark : marks.Keyboard)
        mark.Twips.translate(by);
    plant.mimic.MarkLinesChanged();
    // A hidden repair frame is placed anew when it is shown.
    for (size_t i = 0; i < plant.mimic.Elements.size(); ++i) {
        if (plant.mimic.Elements[i].RepairMarker.Visible)
            plant.mimic.Element(static_cast<int>(i))->RepairMarker.Twips.translate(by);
    }
}

}  // namespace granary
