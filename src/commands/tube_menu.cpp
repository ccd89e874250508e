/*
 * Carries out the operator's menu commands for rotary pipes and for the tripper car of the silos.
 * A handler first makes sure that the element index is valid; after that it hands the pipe to the
 * work-mode functions, changes the demonstration display, or returns a MenuRequest that names a
 * window and the element. Tripper commands build their controller frames here, from the node and
 * target kept in the element's records. The work mode, the repair mark and the target are read
 * from the plant at each click, so nothing is remembered between calls.
 */
#include "commands/tube_menu.h"

#include "commands/command_frames.h"
#include "commands/demo_positions.h"
#include "commands/equip_access.h"
#include "commands/operator_traces.h"
#include "commands/tube_commands.h"
#include "exchange/news_file.h"
#include "link/controller_frame.h"
#include "mimic/element_display.h"
#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/settings.h"
#include "model/silo_view.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "util/vb.h"

namespace granary {

using commands_detail::CommandFrame;
using commands_detail::LogRefused;
using commands_detail::State;
using commands_detail::Valid;

namespace {

constexpr quint8 ModbusPipeKind = 64;  // PictureType: position of a pipe driven over Modbus
constexpr qint16 GatePipeFlag = 2;  // Flags bit 1: position of a pipe built of gates
constexpr int TripperMove = 73;
constexpr int TripperHalt = 72;
// The mode travels as the last byte of the move frame. SetPosition is also the one mode that the
// demonstration plays.
constexpr int SetPosition = 0;
constexpr int CorrectLeft = 1;
constexpr int CorrectRight = 2;
constexpr int MaxNode = 31;

void TubeRepair(PlantContext& plant, int element, bool into)
{
    if (!Valid(plant, element))
        return;
    // The stop goes out in both directions, into repair and out of it, and before any mark
    // changes.
    if (plant.settings.WorkMode)
        TubeStop(plant, element);
    EquipStateRecord& st = State(plant, element);
    st.Countdown = 0;
    if (into) {
        TraceOperatorCommand(plant, element, CommandText::Repair, OperatorEvent::Machine, OperatorEvent::IntoRepair);
        st.InRepair = 1;
        st.Blocked = 1;
        ShowEquipState(plant, element, CommandPicture::Repair);
        StoreRepairMark(plant, element, true);
        PostNews(plant.settings, NewsKind::Repair, NewsRepair::Into, static_cast<qint16>(element));
        return;
    }
    TraceOperatorCommand(
        plant, element, CommandText::OutOfRepair, OperatorEvent::Machine, OperatorEvent::OutOfRepair);
    // The plan holds the cleared mark before the other stations are told to reload it.
    StoreRepairMark(plant, element, false);
    PostNews(plant.settings, NewsKind::Repair, NewsRepair::OutOf, static_cast<qint16>(element));
    // The marks in memory are cleared last, after the plan and the news; on the way into repair
    // they are set before both.
    st.InRepair = 0;
    st.Blocked = 0;
}

// The node of the tripper, or nullopt (logged) when it cannot address one.
std::optional<int> Node(const char* command, int element, const EquipRecord& eq)
{
    const std::optional<int> node = TripperNode(SiloView(eq).TripperControllerWord());
    if (!node) {
        LogRefused(command, element,
            QStringLiteral("controller number %1 is negative").arg(SiloView(eq).TripperControllerWord()));
        return std::nullopt;
    }
    // The rounding decides the edges: word 8063 gives 31.496 and node 31, but 8064 gives exactly
    // 31.5, which rounds to the even 32 and is refused. At the low end 128 gives 0.5, rounded to 0
    // and refused, while 129 gives node 1.
    if (*node < 1 || *node > MaxNode)
        return std::nullopt;
    return node;
}

// The target position; nullopt without one (silently) or when it does not
// fit its byte (logged).
std::optional<int> Target(const char* command, int element, const EquipStateRecord& st)
{
    const int target = SiloState(st).TripperTarget();
    if (target < 0 || target > 0xFF) {
        LogRefused(command, element, QStringLiteral("target position %1 does not fit a byte").arg(target));
        return std::nullopt;
    }
    if (target == 0)
        return std::nullopt;
    return target;
}

// Common path of the three tripper moves. Node and target are settled before the work mode is
// looked at, so the demonstration refuses the same elements as real work does.
void TripperMoveCommand(PlantContext& plant, int element, const char* command, int mode)
{
    if (!Valid(plant, element))
        return;
    const EquipRecord& eq = plant.tables.Equip[static_cast<size_t>(element)];
    const std::optional<int> node = Node(command, element, eq);
    if (!node)
        return;
    const std::optional<int> target = Target(command, element, State(plant, element));
    if (!target)
        return;
    if (!plant.settings.WorkMode) {
        // The demonstration plays the arrival at the target; corrections have nothing to play.
        if (mode == SetPosition)
            SetTrolleyPosition(plant, element);
        return;
    }
    CommandFrame frame(command, element);
    // The length byte counts what follows the command byte: tripper number, target and mode make
    // 3. A new data byte needs a larger length. With node 5, TrolleyCtrl 2, target 17 and a left
    // correction the bytes are 5, 3, 0, the Io type, 73, 2, 17, 1.
    frame.Byte(*node, "node")
        .Byte(3, "length")
        .Byte(0, "source")
        .Byte(static_cast<int>(FrameType::Io), "type")
        .Byte(TripperMove, "command")
        .Byte(eq.TrolleyCtrl, "TripperNo")
        .Byte(*target, "target")
        .Byte(mode, "mode");
    frame.Send(plant, 1);
}

}  // namespace

std::optional<int> TripperNode(qint16 param602)
{
    // The sign has to be tested before the rounding: -100 / 256 is about -0.39 and would round to
    // 0, hiding the negative word from callers that report it.
    if (param602 < 0)
        return std::nullopt;
    return static_cast<int>(RoundHalfEven(param602 / 256.0));
}

// The repair mark is not tested, so a stop is also passed on for an element under repair.
void mnuTubeStop_Click(PlantContext& plant, int element)
{
    if (Valid(plant, element) && plant.settings.WorkMode)
        TubeStop(plant, element);
}

// An element under repair ignores the command and leaves no trace. Otherwise the trace is written
// in both modes and records that the command was given, not that the pipe arrived, since neither
// call returns a result.
void mnuTubeON_Click(PlantContext& plant, int element)
{
    if (!Valid(plant, element) || State(plant, element).InRepair != 0)
        return;
    if (plant.settings.WorkMode)
        TubeSetPosition(plant, element);
    else
        SelectTubePosition(plant, element, 255);
    TraceOperatorCommand(plant, element, CommandText::SetPosition, OperatorEvent::Machine, OperatorEvent::On);
}

void mnuTubeDebugOFF_Click(PlantContext& plant, int element)
{
    if (Valid(plant, element))
        SelectTubePosition(plant, element, 0);
}

void mnuTubeRepair_Click(PlantContext& plant, int element)
{
    TubeRepair(plant, element, true);
}

void mnuTubeNoRepair_Click(PlantContext& plant, int element)
{
    TubeRepair(plant, element, false);
}

// The picture type is tested before the flag, so a Modbus position gets its own window even if the
// gate bit is set. The flag is a mask: Flags 3 has bit 1 and opens the gate window, Flags 5 does
// not and falls through to prop_VentGate.
MenuRequest mnuTubeAddr_Click(PlantContext& plant, int element)
{
    if (!Valid(plant, element))
        return {};
    const EquipRecord& eq = plant.tables.Equip[static_cast<size_t>(element)];
    if (eq.PictureType == ModbusPipeKind)
        return { MenuWindow::prop_TubeModb, element };
    if ((eq.Flags & GatePipeFlag) != 0)
        return { MenuWindow::prop_TubeGate, element };
    return { MenuWindow::prop_VentGate, element };
}

// An invalid index yields a default MenuRequest, as in the other window handlers.
MenuRequest mnuTubHistory_Click(PlantContext& plant, int element)
{
    if (!Valid(plant, element))
        return {};
    return { MenuWindow::frmArchStatus, element };
}

MenuRequest mnuTubeFloatStatus_Click(PlantContext& plant, int element)
{
    if (!Valid(plant, element))
        return {};
    return { MenuWindow::prop_TubeStrongco, element };
}

void mnuTubeONG_Click(PlantContext& plant, int element)
{
    if (Valid(plant, element) && State(plant, element).InRepair == 0)
        TubeGatesSetPosition(plant, element, TubeCommand::TubeGateMove);
}

void mnuTubeCloseG_Click(PlantContext& plant, int element)
{
    if (Valid(plant, element) && State(plant, element).InRepair == 0)
        TubeGatesSetPosition(plant, element, TubeCommand::TubeGatesClose);
}

// Goes straight to the gate window without looking at Flags, unlike mnuTubeAddr_Click.
MenuRequest mnuTubeAddrG_Click(PlantContext& plant, int element)
{
    if (!Valid(plant, element))
        return {};
    return { MenuWindow::prop_TubeGate, element };
}

void mnuTrollPos_Click(PlantContext& plant, int element)
{
    TripperMoveCommand(plant, element, "mnuTrollPos", SetPosition);
}

// A correction frame carries the target too, so with a target of 0 nothing is sent.
void mnuTrollLft_Click(PlantContext& plant, int element)
{
    TripperMoveCommand(plant, element, "mnuTrollLft", CorrectLeft);
}

void mnuTrollRgt_Click(PlantContext& plant, int element)
{
    TripperMoveCommand(plant, element, "mnuTrollRgt", CorrectRight);
}

// A stop needs no target, so it still goes out when a move would be refused for lack of one. Its
// length is 1 because only the tripper number follows the command byte.
void mnuTrollStop_Click(PlantContext& plant, int element)
{
    constexpr const char* command = "mnuTrollStop";
    if (!Valid(plant, element))
        return;
    const EquipRecord& eq = plant.tables.Equip[static_cast<size_t>(element)];
    const std::optional<int> node = Node(command, element, eq);
    if (!node || !plant.settings.WorkMode)
        return;
    CommandFrame frame(command, element);
    frame.Byte(*node, "node")
        .Byte(1, "length")
        .Byte(0, "source")
        .Byte(static_cast<int>(FrameType::Io), "type")
        .Byte(TripperHalt, "command")
        .Byte(eq.TrolleyCtrl, "TripperNo");
    frame.Send(plant, 1);
}

MenuRequest mnuTrollDetPos_Click(PlantContext& plant, int element)
{
    if (!Valid(plant, element))
        return {};
    return { MenuWindow::frmTrolMov, element };
}

MenuRequest mnuSylProp_Click(PlantContext& plant, int element)
{
    if (!Valid(plant, element))
        return {};
    return { MenuWindow::prop_Silo, element };
}

// Requests the same window as mnuTubHistory_Click; only the element differs.
MenuRequest mnuSylHistory_Click(PlantContext& plant, int element)
{
    if (!Valid(plant, element))
        return {};
    return { MenuWindow::frmArchStatus, element };
}

}  // namespace granary
