/*
 * Turns a key press on the picked element into one KeyResult, which names an action for the caller
 * or reports that the key has already acted. Form_KeyDown tests the Ctrl+Alt combinations first,
 * then requires a valid element, then goes through the single keys. F3 passes through
 * PropertyWindowForKey, which picks a window from the element's mode, picture type and data
 * source. No state is kept between calls: what the window knows comes in through KeyContext, and
 * plant changes are left to the repair functions.
 */
#include "commands/key_commands.h"

#include "commands/channel_menus.h"
#include "commands/single_machine.h"
#include "commands/small_menus.h"
#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"

namespace granary {

namespace {

constexpr quint8 ModbusPipeKind = 64;
constexpr quint8 MarkerGateKind = 70;
constexpr int CtrlAlt = KeyShift::Ctrl | KeyShift::Alt;
constexpr qint16 CorrectionAllowed = 8;  // Flags of an analog label: the correction key works

// Wraps a window choice so that None becomes an empty result with KeyAction::None. The caller is
// therefore not asked to show a window that does not exist.
KeyResult Show(MenuWindow window, int element)
{
    if (window == MenuWindow::None)
        return {};
    return { KeyAction::ShowWindow, { window, element } };
}

KeyResult Show(const MenuRequest& request)
{
    if (request.Window == MenuWindow::None)
        return {};
    return { KeyAction::ShowWindow, request };
}

}  // namespace

// The tests run from strongest to weakest: machine and grain tank modes first, then the Modbus
// pipe picture type, then modes with a gate window, then the remaining modes. Reordering them
// changes results, since a machine drawn with picture type 64 must still get a machine window.
MenuRequest PropertyWindowForKey(const PlantContext& plant, int element)
{
    if (!IsEquipIndex(plant.tables, element))
        return {};
    const EquipRecord& eq = plant.tables.Equip[static_cast<size_t>(element)];
    auto show = [element](MenuWindow window) { return MenuRequest { window, element }; };
    switch (eq.Mode) {
    case ElementMode::Machine:
        // A machine on data source 1 gets the same window as from its menu.
        return show(eq.DataSource == 2 || eq.DataSource == 3 ? MenuWindow::prop_BMP_Mdb : MenuWindow::prop_BMP);
    case ElementMode::GrainTank:
        return show(MenuWindow::prop_GrainTank);
    default:
        break;
    }
    if (eq.PictureType == ModbusPipeKind)
        return show(MenuWindow::prop_TubeModb);
    // Within the gate modes the marker picture type wins over the data source, so a marker gate on
    // source 2 still gets frmProperty_GateMarker.
    if (ModeTraits(eq.Mode).gateWindow) {
        if (eq.PictureType == MarkerGateKind)
            return show(MenuWindow::frmProperty_GateMarker);
        return show(eq.DataSource == 2 || eq.DataSource == 3 ? MenuWindow::prop_VentGateModb : MenuWindow::prop_VentGate);
    }
    switch (eq.Mode) {
    case ElementMode::Flap3:
        return show(MenuWindow::prop_Flap3);
    case ElementMode::Text:
        return mnuTextAddr_Click(plant, element);
    case ElementMode::TubeG:
        return show(MenuWindow::prop_TubeGate);
    case ElementMode::Analog:
        return show(MenuWindow::prop_Analog);
    case ElementMode::Pulse:
        // Pulse elements have no fixed window: the picture type names an address menu, and that
        // menu decides. A null name means the type has none, and F3 then does nothing.
        if (const char* menu = KindTraits(eq.PictureType).pulseAddressMenu)
            return ChannelMenuWindow(plant, menu, element);
        return {};
    default:
        return {};
    }
}

KeyResult Form_KeyDown(PlantContext& plant, int element, int keyCode, int shift, const KeyContext& context)
{
    // Both bits must be set, but an extra Shift does not spoil the match: a mask of 7 gives 7 & 6
    // = 6.
    const bool ctrlAlt = (shift & CtrlAlt) == CtrlAlt;
    if (ctrlAlt && keyCode == VirtualKey::H)
        return { KeyAction::ToggleHorizontalScroll };
    if (ctrlAlt && keyCode == VirtualKey::V)
        return { KeyAction::ToggleVerticalScroll };
    const bool picked = IsEquipIndex(plant.tables, element);
    const EquipRecord* eq = picked ? &plant.tables.Equip[static_cast<size_t>(element)] : nullptr;
    // An analog element takes Ctrl+Alt for itself, so Ctrl+Alt+F2 does nothing here. On other
    // elements the switch below ignores the two modifiers, and F2 opens its window.
    if (ctrlAlt && eq && eq->Mode == ElementMode::Analog) {
        if (keyCode == VirtualKey::K && (eq->Flags & CorrectionAllowed) != 0)
            return Show(MenuWindow::frmAnalogActual, element);
        return {};
    }
    // Without a picked element every key below is ignored, Esc included. The two scroll toggles
    // above work regardless.
    if (!eq)
        return {};
    const bool machine = eq->Mode == ElementMode::Machine;
    switch (keyCode) {
    case VirtualKey::F2:
        return Show(eq->DataSource == 2 ? MenuWindow::prop_Sensor_Modb : MenuWindow::prop_Sensor, element);
    case VirtualKey::F4:
        return Show(MenuWindow::frmArchStatus, element);
    case VirtualKey::F3:
        return Show(PropertyWindowForKey(plant, element));
    case VirtualKey::Key1:
        if (context.SelectDown && machine)
            return { KeyAction::RouteViaMark1, { MenuWindow::None, element } };
        return {};
    case VirtualKey::Key2:
        if (context.SelectDown && machine)
            return { KeyAction::RouteViaMark3, { MenuWindow::None, element } };
        return {};
    case VirtualKey::Insert:
        if (machine && context.SelectDown && context.AddBranchDown)
            return { KeyAction::AddRouteMark, { MenuWindow::None, element } };
        return {};
    case VirtualKey::F7:
        // F7 is a toggle, decided by the live state record rather than by the plan record in eq.
        if (plant.tables.EquipState[static_cast<size_t>(element)].InRepair == 0)
            ToRepairSet(plant, element);
        else
            TakeOutOfRepair(plant, element);
        return { KeyAction::Done };
    case VirtualKey::Space:
        if ((shift & KeyShift::Shift) != 0) {
            TakeOutOfRepairAndStart(plant, element);
            return { KeyAction::Done };
        }
        return Show(MenuWindow::frmStatusShow, element);
    case VirtualKey::F1: {
        const bool shifted = (shift & KeyShift::Shift) != 0;
        // Shift swaps the preferred viewer: with RichExpressions set, F1 asks for the rich one and
        // Shift+F1 for the plain one; with it clear, the other way round.
        return { KeyAction::ShowExpressionViewer, { MenuWindow::None, element }, context.RichExpressions != shifted };
    }
    case VirtualKey::Enter:
        // A value-output frame takes Enter before the route check is considered, even when both
        // route points are marked.
        if (eq->Mode == ElementMode::PutValue)
            return { KeyAction::SendPutValue, { MenuWindow::None, element } };
        if (context.RouteCheckStart > 0 && context.RouteCheckEnd > 0)
            return { KeyAction::RouteCheck };
        return {};
    case VirtualKey::Esc:
        return { KeyAction::CloseDialogs };
    default:
        return {};
    }
}

QStringList EscClosesWindows()
{
    static const QStringList names {
        QStringLiteral("frmAnalCalibr"), QStringLiteral("prop_Analog"), QStringLiteral("frmArch"),
        QStringLiteral("frmArchStatus"), QStringLiteral("prop_VentGate"), QStringLiteral("prop_VentGateModb"),
        QStringLiteral("frmEditRoute"), QStringLiteral("prop_Flap3"), QStringLiteral("frmInpCulture"),
        QStringLiteral("frmInputPassw"), QStringLiteral("prop_Mnemo"), QStringLiteral("frmPassw"),
        QStringLiteral("prop_BMP"), QStringLiteral("prop_Regul"), QStringLiteral("frmRouteEmergency"),
        QStringLiteral("frmStartStop"), QStringLiteral("prop_Sensor"), QStringLiteral("prop_TubeGate"),
        QStringLiteral("frmButt_OnOff"), QStringLiteral("prop_GrainTank"), QStringLiteral("frmDCON"),
        QStringLiteral("prop_ScalesM2000"), QStringLiteral("frmScaleSet"), QStringLiteral("prop_TubeModb"),
    };
    return names;
}

}  // namespace granary
