/*
 * Carries out the menu items of channels, coolers, regulators and flaps. ChannelMenuWindow only
 * names the dialog to open and changes nothing, while the click handlers act at once, and
 * mnuFlap1_Click does either, depending on the item. Commands to a controller are built as frames
 * by the shared helpers Cooler and RegulatorMode; repair items instead change the element's state,
 * its picture and the stored repair mark. Handlers that take an element do nothing when Valid
 * refuses it.
 */
#include "commands/channel_menus.h"

#include "commands/command_frames.h"
#include "commands/equip_access.h"
#include "commands/gate_commands.h"
#include "commands/gate_menu.h"
#include "commands/operator_traces.h"
#include "plant/io_address.h"
#include "exchange/news_file.h"
#include "interlocks/start_permission.h"
#include "link/controller_frame.h"
#include "mimic/element_display.h"
#include "mimic/level_picture.h"
#include "alarms/equip_event_archive.h"
#include "model/equip_index.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "util/vb_color.h"

#include <cstring>

namespace granary {

using commands_detail::CommandFrame;
using commands_detail::Record;
using commands_detail::State;
using commands_detail::Valid;

namespace {

constexpr int CoolerMode = 76;
constexpr int CoolerSwitch = 77;
constexpr int RegAuto = 0;
constexpr int RegManual = 2;
constexpr quint8 SamplerKind = 36;
constexpr quint8 CoilSource = 3;
constexpr qint16 NormalLevelOne = 0x4000;  // Chan(1).Flags: the input's normal level is 1
constexpr int MaxController = 31;

// The length byte counts only the data after the command code: 3 for a mode command, 1 for a
// switch. A controller number outside 1..31 ends the call silently, with no frame built.
void Cooler(PlantContext& plant, int element, const char* command, int code, std::initializer_list<int> data)
{
    if (!Valid(plant, element))
        return;
    const int c = Record(plant, element).Chan[0].Controller;
    if (c < 1 || c > MaxController)
        return;
    CommandFrame frame(command, element);
    frame.Byte(c, "Chan.Controller", 0)
        .Byte(static_cast<int>(data.size()), "length")
        .Byte(0, "source")
        .Byte(static_cast<int>(FrameType::Io), "type")
        .Byte(code, "command");
    for (int value : data)
        frame.Byte(value, "data");
    frame.Send(plant, 2);
}

void CoolerModeFrame(PlantContext& plant, int element, const char* command, int mode)
{
    // The element index follows the mode as two bytes, low byte first: element 300 in mode 0 gives
    // the data 0, 44, 1.
    Cooler(plant, element, command, CoolerMode, { mode, element & 0xFF, (element >> 8) & 0xFF });
}

// Addresses the regulator by card and channel, which are the two data bytes the length stands for.
// An address that CheckIoAddress answers with a negative value sends nothing.
void RegulatorMode(PlantContext& plant, int element, const char* command, int mode)
{
    if (!Valid(plant, element))
        return;
    const ChanRecord& chan = Record(plant, element).Chan[0];
    if (CheckIoAddress(plant, chan.Controller, chan.Card, chan.Channel, 0) < 0)
        return;
    CommandFrame frame(command, element);
    frame.Byte(chan.Controller, "Chan.Controller", 0)
        .Byte(2, "length")
        .Byte(0, "source")
        .Byte(static_cast<int>(FrameType::Regulator), "type")
        .Byte(mode, "command")
        .Byte(chan.Card, "Chan.Card", 0)
        .Byte(chan.Channel, "Chan.Channel", 0);
    frame.Send(plant, 3);
}

// Compares the text, not the pointer, so item must point to a terminated string and must not be
// null.
bool Is(const char* item, const char* name)
{
    return std::strcmp(item, name) == 0;
}

}  // namespace

// An unknown item name gives an empty request, and so does an item that needs an element when none
// is picked. Items under "always" open regardless and then pass element 0, so their dialogs must
// cope with that index.
MenuRequest ChannelMenuWindow(const PlantContext& plant, const char* item, int element)
{
    const bool picked = Valid(plant, element);
    auto needs = [&](MenuWindow window) { return picked ? MenuRequest { window, element } : MenuRequest {}; };
    // Items that open their dialog even with nothing picked.
    auto always = [&](MenuWindow window) { return MenuRequest { window, picked ? element : 0 }; };
    if (Is(item, "mnuAnalogProp"))
        return needs(MenuWindow::prop_Analog);
    if (Is(item, "mnuAnalogCalib"))
        return needs(MenuWindow::frmAnalCalibr);
    if (Is(item, "mnuImitAn"))
        return needs(MenuWindow::frmAnalogImit);
    if (Is(item, "mnuAnalogCorr"))
        return always(MenuWindow::frmAnalogActual);
    if (Is(item, "mnuAnalogGraf"))
        return needs(MenuWindow::frmGraf);
    if (Is(item, "mnuViewCalib"))
        return needs(MenuWindow::frmAnalogCalibView);
    if (Is(item, "mnuLotOper"))
        return always(MenuWindow::frmLotRT);
    if (Is(item, "mnuChanInp_Prop"))
        return always(MenuWindow::prop_BMP);
    if (Is(item, "mnuChanInp_Hist") || Is(item, "mnuGateHistory"))
        return needs(MenuWindow::frmArchStatus);
    if (Is(item, "mnuInvertorOper"))
        return always(MenuWindow::frmInvertorOper);
    if (Is(item, "mnuInvertProp") || Is(item, "mnuPIDAddr1"))
        return always(MenuWindow::prop_Regul);
    // The window is chosen before needs() looks at picked, so picked has to be tested here as
    // well; otherwise Record would be read with an invalid index.
    if (Is(item, "mnuPIDAddr") || Is(item, "mnuPulseAddr"))
        return needs(
            picked && Record(plant, element).PictureType == SamplerKind ? MenuWindow::prop_GrainTrier : MenuWindow::prop_Regul);
    if (Is(item, "mnuPIDParam"))
        return always(MenuWindow::prop_PID_Param);
    if (Is(item, "mnuPIDParam1"))
        return always(MenuWindow::prop_PID_Param1);
    return {};
}

// Puts the channel under repair: the running countdown is dropped, the element is blocked and
// picture level 2 replaces the measured one. The mark is also stored and the change posted as
// news.
void mnuChanInp_Repair_Click(PlantContext& plant, int element)
{
    if (!Valid(plant, element))
        return;
    EquipStateRecord& st = State(plant, element);
    st.Countdown = 0;
    // Traced before InRepair is set, while mnuChanInp_RepairNo_Click traces after clearing it.
    // Both trace calls thus run with InRepair 0, unless the element was already under repair.
    TraceOperatorCommand(plant, element, CommandText::Repair, OperatorEvent::Machine, OperatorEvent::IntoRepair);
    st.InRepair = 1;
    st.Blocked = 1;
    ShowSiloLevel(plant, element, 2);
    StoreRepairMark(plant, element, true);
    PostNews(plant.settings, NewsKind::Repair, NewsRepair::Into, static_cast<qint16>(element));
}

void mnuChanInp_RepairNo_Click(PlantContext& plant, int element)
{
    if (!Valid(plant, element))
        return;
    EquipStateRecord& st = State(plant, element);
    st.InRepair = 0;
    // Level 1 means that the input is at its normal level. With NormalLevelOne set, input 1 gives
    // 1 and input 0 gives 0; without the flag the normal level is 0, so the result is turned round
    // and input 0 gives 1.
    int level = st.InBits[1] == 1 ? 1 : 0;
    if ((Record(plant, element).Chan[1].Flags & NormalLevelOne) == 0)
        level = 1 - level;
    ShowSiloLevel(plant, element, level);
    StoreRepairMark(plant, element, false);
    TraceOperatorCommand(
        plant, element, CommandText::OutOfRepair, OperatorEvent::Machine, OperatorEvent::OutOfRepair);
    PostNews(plant.settings, NewsKind::Repair, NewsRepair::OutOf, static_cast<qint16>(element));
}

void mnuCoolerAuto_Click(PlantContext& plant, int element)
{
    CoolerModeFrame(plant, element, "mnuCoolerAuto", 0);
}

void mnuCoolerHand_Click(PlantContext& plant, int element)
{
    CoolerModeFrame(plant, element, "mnuCoolerHand", 1);
}

// The switch command carries a single data byte, 1 for on and 2 for off, and unlike the mode
// command no element index.
void mnuCoolerOn_Click(PlantContext& plant, int element)
{
    Cooler(plant, element, "mnuCoolerOn", CoolerSwitch, { 1 });
}

void mnuCoolerOff_Click(PlantContext& plant, int element)
{
    Cooler(plant, element, "mnuCoolerOff", CoolerSwitch, { 2 });
}

// Repair of a regulator is just a change of mode: manual on entering, automatic on leaving.
// InRepair and the stored repair mark are not touched here. The pulse items below send the same
// frames and differ only in the command name given to the frame.
void mnuPIDRepair_Click(PlantContext& plant, int element)
{
    RegulatorMode(plant, element, "mnuPIDRepair", RegManual);
}

void mnuPIDDerepair_Click(PlantContext& plant, int element)
{
    RegulatorMode(plant, element, "mnuPIDDerepair", RegAuto);
}

void mnuPulseRepair_Click(PlantContext& plant, int element)
{
    RegulatorMode(plant, element, "mnuPulseRepair", RegManual);
}

void mnuPulseDeRepair_Click(PlantContext& plant, int element)
{
    RegulatorMode(plant, element, "mnuPulseDeRepair", RegAuto);
}

// Works on this station's data only and sends no frame. An element without a display record still
// has ManualSet cleared.
void mnuOffRegul1_Click(PlantContext& plant, int element)
{
    if (!Valid(plant, element))
        return;
    State(plant, element).ManualSet = 0;
    if (ElementDisplayRecord* frame = plant.mimic.Element(element))
        frame->BackColor = VbRgb(176, 176, 176);
}

// Returns a window request for items 3 and 4 only; the others act directly and return an empty
// request, as does an unknown item.
MenuRequest mnuFlap1_Click(PlantContext& plant, int item, int element)
{
    if (!Valid(plant, element))
        return {};
    switch (item) {
    case 0:
        // Outside WorkMode the stop item has no effect.
        if (plant.settings.WorkMode)
            GateStop(plant, element, 1);
        return {};
    case 1:
    case 2: {
        // The sensors are checked before either movement. When one has tripped, the block is
        // reported, the flap gets no command and nothing is archived.
        if (HasTrippedSensor(plant, element) >= 1) {
            ReportStartBlocked(plant, element);
            return {};
        }
        if (item == 1)
            ExecFlapLeft(plant, element);
        else
            ExecFlapRight(plant, element);
        // The position travels in the element code: index + position x code base.
        const int code = element + item * plant.tables.EquipCodeBase;
        // With code base 1000, element 15 moved to position 2 is archived as 2015; the remainder
        // by the base gives the element back.
        ArchEquipEvent(plant, code, OperatorEvent::Gate, OperatorEvent::On, NoValue, NoValue, 0);
        return {};
    }
    case 3:
        // The data source decides between the two gate dialogs; CoilSource selects
        // prop_VentGateModb.
        return { Record(plant, element).DataSource == CoilSource ? MenuWindow::prop_VentGateModb
                                                                  : MenuWindow::prop_VentGate,
            element };
    case 4:
        return { MenuWindow::frmArchStatus, element };
    case 5:
        // Follows the order of mnuChanInp_Repair_Click, with the trace ahead of the flag, but
        // posts no news and leaves Countdown and Blocked as they are.
        TraceOperatorCommand(plant, element, CommandText::Repair, OperatorEvent::Machine, OperatorEvent::IntoRepair);
        State(plant, element).InRepair = 1;
        ShowEquipState(plant, element, CommandPicture::Repair);
        StoreRepairMark(plant, element, true);
        return {};
    case 6:
        State(plant, element).InRepair = 0;
        ShowEquipState(plant, element, CommandPicture::Norm);
        StoreRepairMark(plant, element, false);
        TraceOperatorCommand(
            plant, element, CommandText::OutOfRepair, OperatorEvent::Machine, OperatorEvent::OutOfRepair);
        return {};
    default:
        return {};
    }
}

// Accepts only the factors 1, 2, 5 and 10; with another value, such as 3 or 0, the current speed
// stays.
void SetDemoSpeed(PlantContext& plant, int factor)
{
    if (factor == 1 || factor == 2 || factor == 5 || factor == 10)
        plant.settings.SpeedFactor = factor;
}

}  // namespace granary
