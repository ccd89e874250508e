/*
 * Turns mouse and key input on the mimic's elements, and on some labels of the main window, into
 * picks, popup menus and calls of hooks. A press stores its button in `state`, in a field shared
 * by a family of elements, and the click or double click after it reads that field, so the press
 * must be delivered first. A left click picks through SelectEquipment; pictures and the plain
 * element families open a menu on a right press only if the element is already the picked one.
 * Menus are prepared before Popup, which decides by their visible items whether to show anything.
 * A hook is tested before it is called, so an unset one leaves its step out or gives way to a
 * fallback here.
 */
#include "ui/main/mimic_picking.h"

#include "mimic/display_record.h"
#include "mimic/mimic_selection.h"
#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/main_window_display.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/gate_view.h"
#include "plant/plant_context.h"
#include "alarms/failure_messages.h"
#include "routes/sequencing/route_cycle.h"
#include "routes/sequencing/route_silos.h"
#include "silos/silo_selections.h"
#include "ui/main/element_menus.h"
#include "util/file_lookup.h"
#include "util/ini_file.h"
#include "util/vb_color.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace granary {

namespace {

// Element families by their widget mode (EquipRecord.Mode).
namespace Mode {
// These numbers are compared with the Mode stored in the element records, so changing one sends
// elements to another handler. A mode without a case in FamilyMouseDown and FamilyClick is ignored
// there.
inline constexpr qint16 Picture = 1;
inline constexpr qint16 Flap1 = 2;
inline constexpr qint16 Flap = 3;
inline constexpr qint16 Gate = 4;
inline constexpr qint16 Vent = 5;
inline constexpr qint16 Tube = 6;
inline constexpr qint16 Silo = 7;
inline constexpr qint16 Flap3 = 8;
inline constexpr qint16 Analog = 9;
inline constexpr qint16 TubeG = 10;
inline constexpr qint16 Text = 11;
inline constexpr qint16 Pulse = 12;
inline constexpr qint16 Scale = 13;
inline constexpr qint16 PutValue = 14;
inline constexpr qint16 PutValueFixed = 16;
inline constexpr qint16 GrainTank = 17;
inline constexpr qint16 OnOff = 15;
inline constexpr qint16 SiloSelection = 71;
inline constexpr qint16 GrainRegulator = 130;
inline constexpr qint16 Humidifier = 131;
}  // namespace Mode

// Not the value of Qt::Key_Shift: a caller that starts from a Qt key event has to translate the
// key before it calls ElementKeyUp.
constexpr int ShiftKeyCode = 16;
// Flags words of elements that only show something and are never picked.
constexpr qint16 NotSelectable1 = 256;
// Both values are compared with the whole flags word, not tested as bits: 256 or 512 blocks the
// pick, while 768 or 257 does not.
constexpr qint16 NotSelectable2 = 512;
// A pulse-channel analog label with exactly this flags word is not picked.
constexpr qint16 AnalogNotPicked = 4;
constexpr int CoolerCommand = 78;

}  // namespace

MimicPicking::MimicPicking(
    PlantContext& plant, MimicSelection& selection, ElementMenus& menus, bool& sensorsSuppressed, QObject* parent)
    : QObject(parent)
    , plant_(plant)
    , selection_(selection)
    , menus_(menus)
    , sensorsSuppressed_(sensorsSuppressed)
{
}

// The index test comes first, so the table is read only for an index that IsEquipIndex accepts. A
// record that is not in use counts as no element, which makes the handlers ignore it.
bool MimicPicking::IsElement(int index) const
{
    return IsEquipIndex(plant_.tables, index) && plant_.tables.Equip[static_cast<size_t>(index)].InUse != 0;
}

// Makes no check of its own, so callers have to pass IsElement first. The result refers to the
// record in the table itself, so a write through it changes the plant's data.
EquipRecord& MimicPicking::Equip(int index)
{
    return plant_.tables.Equip[static_cast<size_t>(index)];
}

// Returns whether a menu was shown. Separators do not count as items, so a menu with nothing but
// separators left visible stays closed. Visibility is read here, so a Prepare call for the same
// menu has to come before this one. Afterwards lastPopup_ is the menu shown, or null.
bool MimicPicking::Popup(const QString& menuName, QPoint globalPos)
{
    QMenu* menu = menus_.Menu(menuName);
    bool anyItem = false;
    if (menu) {
        for (QAction* a : menu->actions())
            anyItem = anyItem || (a->isVisible() && !a->isSeparator());
    }
    // A parent without a visible item (the value outputs' menu has none) shows nothing.
    if (!anyItem) {
        lastPopup_ = nullptr;
        return false;
    }
    lastPopup_ = menu;
    // The hook replaces the Qt call entirely. QMenu::popup returns at once without waiting for a
    // choice, so code after Popup runs while the menu is still open.
    if (hooks.popup)
        hooks.popup(menu, globalPos);
    else
        menu->popup(globalPos);
    return true;
}

// Chooses the handler by the element's mode. lastPopup_ is cleared before the index is checked, so
// a press beside every element does not leave an earlier menu recorded. An OnOff element reacts to
// the right button alone: its other presses end in FamilyMouseDown, which has no case for that
// mode.
void MimicPicking::ElementMouseDown(int index, int button, int shift, double y, QPoint globalPos)
{
    lastPopup_ = nullptr;
    if (!IsElement(index))
        return;
    const qint16 mode = Equip(index).Mode;
    if (mode == Mode::Picture)
        Picture1_MouseDown(index, button, shift, y, globalPos);
    else if (mode == Mode::GrainTank)
        picGrainTank_MouseDown(index, button, shift, y);
    else if (mode == Mode::SiloSelection || mode == Mode::GrainRegulator || mode == Mode::Humidifier)
        DeviceMouseDown(index, button, globalPos);
    else if (mode == Mode::OnOff && button == MouseButton::Right && hooks.showButtonList)
        hooks.showButtonList(index);
    else
        FamilyMouseDown(mode, index, button, shift, globalPos);
}

// The process devices and silo selections are objects of their own: a left
// press picks, a right press on the element picked before opens its menu.
void MimicPicking::DeviceMouseDown(int index, int button, QPoint globalPos)
{
    // Kept apart from GrainTankButton, which pictures and grain tanks use; ElementClick and
    // ElementDblClick read this one for silo selections. Whether `index` is the device picked
    // before is not tested here: the hook gets both numbers to compare.
    state.GrainTankButton2 = static_cast<qint16>(button);
    if (button == MouseButton::Left)
        SelectEquipment(index);
    else if (button == MouseButton::Right && hooks.showDeviceMenu)
        hooks.showDeviceMenu(index, state.CurDeviceEquip, globalPos);
}

// Grain regulators and humidifiers were already picked on the press; their click reaches
// FamilyClick, which returns for their modes. A silo selection is picked on the click too,
// provided its last press was a left one.
void MimicPicking::ElementClick(int index)
{
    if (!IsElement(index))
        return;
    const qint16 mode = Equip(index).Mode;
    if (mode == Mode::Picture)
        Picture1_Click(index);
    else if (mode == Mode::GrainTank)
        picGrainTank_Click(index);
    else if (mode == Mode::SiloSelection) {
        if (state.GrainTankButton2 == MouseButton::Left)
            SelectEquipment(index);
    } else
        FamilyClick(mode, index);
}

void MimicPicking::ElementDblClick(int index)
{
    if (!IsElement(index))
        return;
    // The silo selection dialog is opened for CurDeviceEquip, the element the preceding press
    // picked, and not for `index`. A double click with another button therefore opens nothing.
    if (Equip(index).Mode == Mode::Picture)
        Picture1_DblClick(index);
    else if (Equip(index).Mode == Mode::SiloSelection && state.GrainTankButton2 == MouseButton::Left)
        OpenSilageSelection(plant_.siloSelections, plant_.tables, plant_.dialogs, state.CurDeviceEquip);
    else if (Equip(index).Mode == Mode::Gate && hooks.showGatePanel)
        hooks.showGatePanel(index);
}

void MimicPicking::ElementKeyUp(int index, int keyCode, int shift)
{
    if (IsElement(index) && Equip(index).Mode == Mode::Picture)
        Picture1_KeyUp(index, keyCode, shift);
}

// Stores what Picture1_Click and route building need from the press, then opens the menu if this
// is a right press on the picked element. The button is stored even when no menu follows, since
// the click handler tests it.
void MimicPicking::Picture1_MouseDown(int index, int button, int shift, double y, QPoint globalPos)
{
    if (!IsElement(index))
        return;
    state.MouseDownY = y;
    state.GrainTankButton = static_cast<qint16>(button);
    state.RouteClickMode = 0;
    // RouteClickMode stays 0 unless a route is being composed. Ctrl gives 1 and wins over Shift.
    // With Shift the result is 2 if RouteSelectOn is 1 or the element's PointRole is 1, and 3 for
    // PointRole 2: an element with PointRole 2 thus gives 3 while RouteSelectOn is 0, but 2 once
    // it is 1. Shift on an element with another role leaves 0.
    if (route.tbr1Select) {
        const EquipRecord& e = Equip(index);
        if (shift & ShiftState::Ctrl) {
            state.RouteClickMode = 1;
        } else if (shift & ShiftState::Shift) {
            if (route.RouteSelectOn == 1)
                state.RouteClickMode = 2;
            else if (e.PointRole == 1)
                state.RouteClickMode = 2;
            else if (e.PointRole == 2)
                state.RouteClickMode = 3;
        }
    }
    lastPopup_ = nullptr;
    // The operator picks an element with a left click before its menu opens.
    if (button == MouseButton::Right && index == selection_.CurEquipIndex)
        PictureMenu(index, globalPos);
}

// Kinds with a case of their own are settled in the switch and return, so their Reverse field is
// not looked at. The remaining kinds get the reversing menu if Reverse is set, else the general
// one.
void MimicPicking::PictureMenu(int index, QPoint globalPos)
{
    const EquipRecord& e = Equip(index);
    switch (e.PictureType) {
    case PictureKind::Cooler: {
        const int controller = e.Chan[0].Controller;
        // A controller number outside 1..31 ends the press here: neither the frame is sent nor the
        // menu opened.
        if (controller < 1 || controller > 31)
            return;
        // The element index travels as two bytes, low byte first: index 300 goes out as 44, 1 (1 *
        // 256 + 44). The frame is sent before the menu opens, not on a choice in it.
        plant_.SendFrame({ controller, 2, 0, 4, CoolerCommand, index & 0xFF, (index >> 8) & 0xFF });
        Popup(QStringLiteral("mnuCooler"), globalPos);
        return;
    }
    case PictureKind::RailIntake: {
        const EquipStateRecord& st = plant_.tables.EquipState[static_cast<size_t>(index)];
        // The menu opens only while at least one route mark of the element is positive. Returning
        // at the first such mark keeps the menu from being opened once for each of them.
        for (qint16 mark : st.RouteMarks) {
            if (mark > 0) {
                Popup(QStringLiteral("mnuWagon"), globalPos);
                return;
            }
        }
        return;
    }
    case PictureKind::Scale:
    case PictureKind::Bunker:
    case PictureKind::Sensor:
        menus_.PrepareBunkMenu(e.Flags);
        Popup(QStringLiteral("mnuBunk"), globalPos);
        return;
    case PictureKind::PneumaticGate:
        Popup(QStringLiteral("mnuTap"), globalPos);
        return;
    case PictureKind::FilterShaker:
        Popup(QStringLiteral("mnuShaker"), globalPos);
        return;
    default:
        break;
    }
    if (e.Reverse != 0) {
        Popup(QStringLiteral("mnuRev"), globalPos);
        return;
    }
    // Preparation comes first because Popup judges the menu by the items visible at that moment.
    menus_.PrepareEquipMenu(e.PictureType, plant_.settings.MenuRepairAndOn);
    Popup(e.PictureType == PictureKind::MonitorChannel ? QStringLiteral("mnuChannInput") : QStringLiteral("mnuEquip"),
        globalPos);
}

void MimicPicking::picGrainTank_MouseDown(int index, int button, int, double y)
{
    if (!IsElement(index))
        return;
    state.MouseDownY = y;
    state.GrainTankButton = static_cast<qint16>(button);
    // Clears the mode a picture or silo press may have left, so a tank picked next is not taken
    // with the Ctrl or Shift of an earlier press.
    state.RouteClickMode = 0;
}

// The order of the tests matters: decorations are handled before the button is looked at, so they
// react to any button, while everything below needs a left press. The search marker is hidden even
// if nothing gets picked.
void MimicPicking::Picture1_Click(int index)
{
    if (!IsElement(index))
        return;
    if (hooks.hideSearchMarker)
        hooks.hideSearchMarker();
    const EquipRecord& e = Equip(index);
    if (e.PictureType == PictureKind::Decoration) {
        const QString name = e.Name;
        if (name.left(2) == QStringLiteral("ЧП")) {
            // Takes the text between the first and the second "ЧП" and trims it: "ЧП 12" gives
            // "12". As the name starts with the mark, section 0 is empty and section 1 is the
            // wanted part.
            state.OpcTagSuffix = name.section(QStringLiteral("ЧП"), 1, 1).trimmed();
            if (hooks.showOpcValueWindow)
                hooks.showOpcValueWindow();
        }
        // A click on a decoration drops the current pick, so a right press on the element picked
        // before opens no menu until it is picked again.
        selection_.CurEquipIndex = 0;
        return;
    }
    if (e.Flags == NotSelectable1 || e.Flags == NotSelectable2)
        return;
    if (state.GrainTankButton != MouseButton::Left)
        return;
    if (e.PictureType == PictureKind::SelectionElement) {
        // A selection element stands for the one end point its links lead to.
        if (route.CurRouteNum < 1 || route.CurRouteNum > 3)
            return;
        // Links that lead to an element with PointRole 2 set the candidate; other non-zero codes
        // are counted in `others`, and zero codes that lead to no such element are skipped. One
        // link to end point 40 with the rest zero picks 40; one more code leading to an ordinary
        // element makes `others` 1, and nothing is picked.
        int candidate = 0;
        int others = 0;
        for (qint16 code : e.NextLinks) {
            const qint32 linked = plant_.tables.CodeIndex(code);
            if (IsElement(linked) && Equip(linked).PointRole == 2)
                candidate = linked;
            else if (code != 0)
                ++others;
        }
        if (candidate != 0 && others == 0)
            SelectEquipment(candidate);
        return;
    }
    // The pick comes before the level mark, so the hook that draws the mark already finds the new
    // selection.
    SelectEquipment(index);
    if (e.PictureType == PictureKind::MeasuredBunker && hooks.drawLevelMark)
        hooks.drawLevelMark(index);
}

void MimicPicking::picGrainTank_Click(int index)
{
    if (IsElement(index) && state.GrainTankButton == MouseButton::Left)
        SelectEquipment(index);
}

// The equipment panel goes first. The bunker panel follows only if the kind has no equipment panel
// or its hook is not set.
void MimicPicking::Picture1_DblClick(int index)
{
    if (!IsElement(index))
        return;
    const EquipKindTraits& kind = KindTraits(Equip(index).PictureType);
    if (kind.equipPanel && hooks.showEquipPanel)
        hooks.showEquipPanel(index);
    else if (kind.bunkerPanel && hooks.showBunkerPanel)
        hooks.showBunkerPanel(index);
}

void MimicPicking::Picture1_KeyUp(int index, int keyCode, int)
{
    if (IsElement(index) && keyCode == ShiftKeyCode && hooks.drawEquipCaptionFont)
        hooks.drawEquipCaptionFont(index);
}

// Works in two passes over the mode: the first stores the button for FamilyClick and leaves for
// modes it does not know, the second opens the menu. Several modes share one field, for example
// the flaps, pulse channels and value outputs, so a new mode needs the same field in both methods.
void MimicPicking::FamilyMouseDown(qint16 mode, int index, int button, int shift, QPoint globalPos)
{
    if (!IsElement(index))
        return;
    const auto b = static_cast<qint16>(button);
    switch (mode) {
    case Mode::Flap1:
        state.Flap1Button = b;
        break;
    case Mode::Flap:
    case Mode::Flap3:
    case Mode::Pulse:
    case Mode::PutValue:
    case Mode::PutValueFixed:
        state.FlapButton = b;
        break;
    case Mode::Gate:
        state.GateButton = b;
        break;
    case Mode::Vent:
        state.VentButton = b;
        break;
    case Mode::Tube:
    case Mode::TubeG:
        state.TubeButton = b;
        break;
    case Mode::Silo:
        state.SiloButton = b;
        // Unlike a picture, a silo takes the mode from the keys alone, whether or not a route is
        // being composed: Ctrl gives 1, even together with Shift, and Shift gives 2.
        state.RouteClickMode = (shift & ShiftState::Ctrl) ? 1 : (shift & ShiftState::Shift) ? 2 : 0;
        break;
    case Mode::Analog:
    case Mode::Text:
    case Mode::Scale:
        state.LabelButton = b;
        break;
    default:
        return;
    }
    lastPopup_ = nullptr;
    if (button != MouseButton::Right || index != selection_.CurEquipIndex)
        return;

    const EquipRecord& e = Equip(index);
    const Settings& s = plant_.settings;
    switch (mode) {
    case Mode::Flap1:
    case Mode::Flap:
        Popup(QStringLiteral("mnuFlap"), globalPos);
        break;
    case Mode::Flap3:
        Popup(QStringLiteral("mnuFlap3"), globalPos);
        break;
    case Mode::Gate:
        // The gate menu depends on the site, the work mode, the gate's present state and its
        // flags, so it is prepared anew on every right press.
        menus_.PrepareGateMenu(s.Site.GatesWorkedFromFlapSwitch(), s.WorkMode,
            GateState(plant_.tables.EquipState[static_cast<size_t>(index)]).StartExempt(), e.Flags);
        Popup(QStringLiteral("mnuGate"), globalPos);
        break;
    case Mode::Vent:
        Popup(QStringLiteral("mnuEquip"), globalPos);
        break;
    case Mode::Tube:
        menus_.PrepareTubeMenu(s.WorkMode);
        Popup(QStringLiteral("mnuTube"), globalPos);
        break;
    case Mode::TubeG:
        Popup(s.WorkMode ? QStringLiteral("mnuTubeG") : QStringLiteral("mnuTubeDebug"), globalPos);
        break;
    case Mode::Silo:
        Popup(QStringLiteral("mnuSylSys"), globalPos);
        break;
    case Mode::Analog:
        menus_.PrepareAnalogMenu(s.WorkMode);
        Popup(e.PictureType == PictureKind::LevelMeterDisplay ? QStringLiteral("mnuLot") : QStringLiteral("mnuAnalog"),
            globalPos);
        break;
    case Mode::Scale:
        Popup(QStringLiteral("mnuScale"), globalPos);
        break;
    case Mode::Text:
        if (s.Site.HasTextFieldMenu())
            Popup(QStringLiteral("mnuText"), globalPos);
        break;
    case Mode::Pulse:
        if (e.PictureType == PictureKind::FrequencyInverter)
            menus_.PrepareInvertMenu(e.LinkedEquip);
        // The kind table names the menu; a null name means that this kind of pulse channel has
        // none, and the press ends without a popup.
        if (const char* menu = KindTraits(e.PictureType).pulseMenu)
            Popup(QString::fromLatin1(menu), globalPos);
        break;
    case Mode::PutValue:
    case Mode::PutValueFixed:
        if (s.Site.HasPutValueMenu())
            Popup(QStringLiteral("mnuPutVal"), globalPos);
        break;
    default:
        break;
    }
}

// Reads back the button that FamilyMouseDown stored for the same mode and picks on a left one. The
// field is not cleared afterwards, so a click delivered without its press would act on the
// family's last button.
void MimicPicking::FamilyClick(qint16 mode, int index)
{
    if (!IsElement(index))
        return;
    qint16 button = 0;
    switch (mode) {
    case Mode::Flap1:
        button = state.Flap1Button;
        break;
    case Mode::Flap:
    case Mode::Flap3:
    case Mode::Pulse:
    case Mode::PutValue:
    case Mode::PutValueFixed:
        button = state.FlapButton;
        break;
    case Mode::Gate:
        button = state.GateButton;
        break;
    case Mode::Vent:
        button = state.VentButton;
        break;
    case Mode::Tube:
    case Mode::TubeG:
        button = state.TubeButton;
        break;
    case Mode::Silo:
        button = state.SiloButton;
        break;
    case Mode::Analog:
    case Mode::Text:
    case Mode::Scale:
        button = state.LabelButton;
        break;
    default:
        return;
    }
    if (button != MouseButton::Left)
        return;
    switch (mode) {
    case Mode::Vent:
        menus_.Offer(QStringLiteral("mnuEquip1"), true, 0);
        menus_.Offer(QStringLiteral("mnuEquip1"), true, 2);
        break;
    case Mode::Analog:
        // Returns instead of breaking out, so the earlier pick stays. The whole word is compared:
        // flags of 4 block the pick, flags of 5 do not.
        if (Equip(index).Flags == AnalogNotPicked)
            return;
        break;
    case Mode::Pulse:
        if (hooks.unloadPulseDialogs)
            hooks.unloadPulseDialogs();
        break;
    default:
        break;
    }
    SelectEquipment(index);
}

// The picks made by presses and clicks in this class go through here. With the selectEquipment
// hook set, the hook does the whole job, including the change of CurEquipIndex; the other branch
// does it locally and also feeds the route being composed.
void MimicPicking::SelectEquipment(int index)
{
    if (!IsElement(index))
        return;
    if (hooks.selectEquipment) {
        hooks.selectEquipment(index);
    } else {
        selection_.CurEquipIndex = static_cast<qint16>(index);
        const EquipRecord& e = Equip(index);
        menus_.PrepareMoveConfirmItem(e.Mode, e.PictureType);
        // The picked element becomes part of a route only while a composition is running, which
        // takes the flag, a route number above 0 and tbr1Select together.
        if (route.SelRouteFlag > 0 && route.SelRouteNum > 0 && route.tbr1Select && hooks.createRoute)
            hooks.createRoute(index);
    }
    // Copied from the selection and not from `index`, so it stays in step if the hook leaves the
    // old pick or chooses another element.
    state.CurDeviceEquip = selection_.CurEquipIndex;
}

void MimicPicking::PictureFine(int index)
{
    if (IsElement(index) && hooks.showFoundEquipment)
        hooks.showFoundEquipment(index);
}

// Takes back route `n`, counted from 1; its record sits at n - 1, and ResetSelectRoute and the
// hooks that take a route get that number. The marks and the first two squares are cleared for any
// `n`, so a call with 0 or a number past the table does just that part.
void MimicPicking::UnselectRoute(int n)
{
    route.cmdPlusVisible = false;
    // Leaves one zero entry rather than an empty list.
    plant_.tables.RouteMarks.assign(1, 0);
    if (hooks.clearRouteMarks)
        hooks.clearRouteMarks();
    route.shpSquareVisible[1] = false;
    route.shpSquareVisible[2] = false;
    Tables& t = plant_.tables;
    if (n <= 0 || n > t.RouteCount || static_cast<size_t>(n) > t.Routes.size())
        return;
    RouteRecord& r = t.Routes[static_cast<size_t>(n - 1)];
    // Read before the reset, so the loop further down works on the end points the route had on
    // entry, whatever the reset does to the record.
    const int beg = r.BegSyl;
    const int end = r.EndSyl;
    route.tbr1Select = false;
    route.tbr1Prepare = false;
    route.tbr1AddBranch = false;
    route.RouteSelectOn = 0;
    // A cancelled rebuild gives nothing of the old route up: the next
    // preparation, whatever its points, must not release the old lists.
    const bool rebuildPending = r.Rebuild > 0;
    r.Rebuild = 0;
    route.RouteViaMark1 = 0;
    route.RouteViaMark2 = 0;
    route.shpSquareVisible[3] = false;
    route.RouteViaMark3 = 0;
    route.shpSquareVisible[4] = false;
    ResetSelectRoute(n - 1);
    // The reset marked the composed items free: what the rebuild let go and
    // still runs stays released, for ПРИОСТ. to switch off.
    if (rebuildPending)
        ReleaseRebuiltEquip(plant_, n - 1);
    if (hooks.updateVariantSelector)
        hooks.updateVariantSelector(0);
    if (hooks.unloadRouteEmergency)
        hooks.unloadRouteEmergency();
    route.RouteStartPoint = 0;
    route.RouteEndPoint = 0;
    // Of the two end points only silos with a RouteState of at most 2 get their number emptied;
    // one in a higher state keeps it.
    for (int point : { beg, end }) {
        if (IsElement(point) && Equip(point).Mode == Mode::Silo
            && t.EquipState[static_cast<size_t>(point)].RouteState <= 2 && hooks.emptySiloNumber)
            hooks.emptySiloNumber(point);
    }
    r.BegSyl = 0;
    r.EndSyl = 0;
    // A route commanded from another station keeps that station's record.
    if (r.RemoteSet != 0)
        return;
    // The stored route is blanked and saved in the same step, so the saved record does not bring
    // the cancelled route back. A table too short for this route is left as it is.
    if (static_cast<size_t>(n - 1) < t.Commut.CommutRoutes.size()) {
        t.Commut.CommutRoutes[static_cast<size_t>(n - 1)] = CommutRecord {};
        if (hooks.saveCommutRecord)
            hooks.saveCommutRecord(n - 1);
    }
}

// Takes the route number counted from 0, unlike UnselectRoute. If the hook is set, it has to do
// the whole reset, because the assignments below are then skipped.
void MimicPicking::ResetSelectRoute(int i)
{
    if (hooks.clearRouteSelection) {
        hooks.clearRouteSelection(i);
        return;
    }
    // Until route building takes the route back itself: the composition ends.
    route.SelRouteNum = 0;
    route.SelRouteFlag = 0;
    route.RouteStartPoint = 0;
    route.RouteEndPoint = 0;
}

// The site setting decides first: where it gives the label to the blast window, the list of
// repairs is not shown, even if the hook for that window is not set.
void MimicPicking::shaReg_Click()
{
    if (plant_.settings.Site.RepairLabelOpensBlastWindow()) {
        if (hooks.showBlastWindow)
            hooks.showBlastWindow();
    } else if (plant_.settings.ListOfRepairs && hooks.showListOfRepairs) {
        hooks.showListOfRepairs();
    }
}

void MimicPicking::txtVent_Click(int)
{
    if (hooks.focusMainWindow)
        hooks.focusMainWindow();
}

// Reads the path anew on each call, with a default if the entry is missing or blank. Backslashes
// are turned before the relative test, so a path written in Windows style is joined properly: with
// the program folder /opt/granary, tools\view.exe becomes /opt/granary/tools/view.exe.
QString MimicPicking::DryerViewerProgram() const
{
    const QString ini = FindFileCaseInsensitive(plant_.programFolder + QStringLiteral("/DATA/Dryers.ini"));
    QString viewer = CIniFile().GetIniString(ini, QStringLiteral("DRYERS"), QStringLiteral("viewer")).trimmed();
    if (viewer.isEmpty())
        viewer = QStringLiteral("DATA/UltraVNC_1.0.9.6.bins/vncviewer.exe");
    viewer.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isRelativePath(viewer))
        viewer = plant_.programFolder + QLatin1Char('/') + viewer;
    return QDir::cleanPath(viewer);
}

// Queues the address of each dryer section whose nameUp equals the trimmed name of the picked
// element, then starts the queue. Sections are named by number: a countDryers of 3 reads sections
// 1, 2 and 3. A missing file, no picked element or a count that is not a number ends the call
// without queuing anything.
void MimicPicking::OpenDryerViewer()
{
    const QString ini = FindFileCaseInsensitive(plant_.programFolder + QStringLiteral("/DATA/Dryers.ini"));
    if (!QFileInfo(ini).isFile())
        return;
    const int cur = selection_.CurEquipIndex;
    if (!IsElement(cur))
        return;
    const QString name = Equip(cur).Name.trimmed();
    const CIniFile file;
    bool ok = false;
    const int count
        = file.GetIniString(ini, QStringLiteral("DRYERS"), QStringLiteral("countDryers")).trimmed().toInt(&ok);
    if (!ok)
        return;
    for (int i = 1; i <= count; ++i) {
        const QString section = QString::number(i);
        if (file.GetIniString(ini, section, QStringLiteral("nameUp")) == name)
            pendingDryers_ << file.GetIniString(ini, section, QStringLiteral("ipAdress"));
    }
    // While a viewer is running this call starts nothing; the new addresses wait until it ends.
    StartNextDryerViewer();
}

// Each address leaves the queue before its start, so one that fails is not tried again: the hook
// returns false and the loop goes on to the next. The hook must report the end only after it has
// returned, since its result is stored in dryerViewerRunning_ and would overwrite the callback's
// false. The callback uses this object, which therefore has to live until the viewer ends.
void MimicPicking::StartNextDryerViewer()
{
    // The viewers of several matching panels open one after the other, each
    // when the one before has ended.
    while (!dryerViewerRunning_ && !pendingDryers_.isEmpty()) {
        const QString address = pendingDryers_.takeFirst();
        if (!hooks.runProgram)
            return;
        dryerViewerRunning_ = hooks.runProgram(DryerViewerProgram(), { address }, [this](qint16) {
            dryerViewerRunning_ = false;
            StartNextDryerViewer();
        });
    }
}

void MimicPicking::labSens_Click()
{
    sensorsSuppressed_ = !sensorsSuppressed_;
    ShowSensorSwitch();
}

// Derives colour and tool tip from the flag alone and does not change it, so it can be called at
// any time to bring the label into step.
void MimicPicking::ShowSensorSwitch()
{
    if (sensorsSuppressed_) {
        state.labSensBackColor = VbRgb(255, 0, 0);
        state.labSensToolTip = QStringLiteral("ДАТЧИКИ ОТКЛЮЧЕНЫ");
    } else {
        state.labSensBackColor = VbRgb(0, 255, 0);
        state.labSensToolTip = QStringLiteral("ДАТЧИКИ ПОДКЛЮЧЕНЫ");
    }
}

void MimicPicking::labSens_MouseDown(int button, QPoint globalPos)
{
    lastPopup_ = nullptr;
    // The label is no element: its menu needs no pick first.
    if (button == MouseButton::Right)
        Popup(QStringLiteral("mnuDebug"), globalPos);
}

void MimicPicking::labFailureMsg_Click()
{
    MainWindowDisplay& w = plant_.mainWindow;
    w.HideFailureLine();
    plant_.journal.FailureFlash = false;
    // `board` stays empty when the display hook is not set, and `boardStation` is handed over as
    // it stands, set or not, so ClearFailureBoard receives senders that may be empty.
    FailureBoardSenders send;
    if (hooks.sendDisplayMessage)
        send.board = [this](const QString& text) { hooks.sendDisplayMessage(0, text); };
    send.boardStation = hooks.sendBoardStationText;
    ClearFailureBoard(plant_, send);
}

void MimicPicking::labScal_Click(bool intakeLinkConnected)
{
    // A click while the link is up does nothing, so it cannot disturb a working connection.
    if (!intakeLinkConnected && hooks.reconnectIntakeServer)
        hooks.reconnectIntakeServer();
}

void MimicPicking::lblNet_Click()
{
    if (!plant_.settings.WorkMode && hooks.showDebugCan)
        hooks.showDebugCan();
}

void MimicPicking::lblTime_DblClick()
{
    if (hooks.showAlarmArch)
        hooks.showAlarmArch();
}

// Handles three gestures on the label of route `n`, counted from 1. Ctrl+Shift+left opens the
// debug window if Status is at least 1; any other left press with Shift arms the reset menu for
// lblRouteStat_Click; without Shift, left colours the route's lines red from Status 4 on, and
// right opens the route menu. DebugRouteNum and MenuRoute are stored counted from 0.
void MimicPicking::lblRouteStat_MouseDown(int n, int button, int shift, QPoint globalPos)
{
    Tables& t = plant_.tables;
    if (n < 1 || n > t.RouteCount || static_cast<size_t>(n) > t.Routes.size())
        return;
    const RouteRecord& r = t.Routes[static_cast<size_t>(n - 1)];
    const bool shiftHeld = shift & ShiftState::Shift;
    lastPopup_ = nullptr;
    if (shiftHeld && (shift & ShiftState::Ctrl) && button == MouseButton::Left && r.Status >= 1) {
        state.DebugRouteNum = static_cast<qint16>(n - 1);
        if (hooks.showDebugRoute)
            hooks.showDebugRoute();
        return;
    }
    if (!shiftHeld) {
        if (button == MouseButton::Left && r.Status >= 4) {
            if (hooks.colorRouteLines)
                hooks.colorRouteLines(n - 1, VbRgb(255, 0, 0));
        } else if (button == MouseButton::Right && !plant_.settings.NoRouteLabelMenu) {
            // Stored before the site check, so the route is noted even where the site has no such
            // menu.
            state.MenuRoute = static_cast<qint16>(n - 1);
            if (!plant_.settings.Site.HasRouteLabelMenu())
                return;
            // Mill routes keep their options in their start/stop sequence;
            // other kinds leave the marks as they are.
            if (r.Kind == 0) {
                menus_.PrepareRouteMenu(r.Blocked, r.ContinueOnFailure);
            } else if (r.Kind == 1) {
                const StartStopSeqRecord& seq = plant_.routeCycle.Seq(n - 1);
                menus_.PrepareRouteMenu(seq.Deblocked, seq.NoStopOnFailure);
            }
            Popup(QStringLiteral("mnuRoute"), globalPos);
        }
        return;
    }
    if (button == MouseButton::Left)
        state.ResetMenuArmed = true;
}

void MimicPicking::lblRouteStat_MouseUp(int n, int button, int shift)
{
    Tables& t = plant_.tables;
    if (n < 1 || n > t.RouteCount || static_cast<size_t>(n) > t.Routes.size())
        return;
    const RouteRecord& r = t.Routes[static_cast<size_t>(n - 1)];
    // Status > 3 is the same limit as the >= 4 of the press, so the lines the press coloured red
    // go back to the colours of their state.
    if (button == MouseButton::Left && shift == 0 && r.Status > 3 && hooks.colorRouteLinesByState)
        hooks.colorRouteLinesByState(n - 1);
}

// Acts only after a Shift+left press has armed it, and disarms itself, so one press allows one
// click. ResetRouteNum is counted from 1, unlike MenuRoute and DebugRouteNum. The menu appears for
// status 1 or 2; with another status the click just disarms.
void MimicPicking::lblRouteStat_Click(int n)
{
    Tables& t = plant_.tables;
    if (n < 1 || n > t.RouteCount || static_cast<size_t>(n) > t.Routes.size())
        return;
    if (!state.ResetMenuArmed)
        return;
    state.ResetRouteNum = static_cast<qint16>(n);
    const qint16 status = t.Routes[static_cast<size_t>(n - 1)].Status;
    lastPopup_ = nullptr;
    if (status == 1 || status == 2)
        Popup(QStringLiteral("mnuResRouteNoWork"), {});
    state.ResetMenuArmed = false;
}

}  // namespace granary
