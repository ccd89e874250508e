#include "commands/demo_positions.h"
#include "model/equip_index.h"

#include "commands/demo_switching.h"
#include "commands/equip_access.h"
#include "model/silo_view.h"
#include "plant/element_modes.h"
#include "link/data_transf.h"
#include "mimic/position_display.h"
#include "model/equip_kinds.h"
#include "model/settings.h"
#include "util/text_trim.h"
#include "util/vb.h"
#include "util/vb_color.h"

#include <array>

namespace granary {

using namespace commands_detail;

namespace {

constexpr qint16 PositionFromOutputs = 8;  // Flags: the position is the state of the Chan(2) output
constexpr qint16 PipeAtPosition = 3;  // state of a Modbus pipe standing at this position
constexpr int MaxTubeGroup = 24;

// Flap positions as the run state and the mimic keep them.
constexpr qint16 FlapLeftState = 1;
constexpr qint16 FlapRightState = 2;
constexpr qint16 FlapShownLeft = 2;
constexpr qint16 FlapShownRight = 3;

// Pipe positions on the mimic: free and selected.
constexpr qint16 TubeShownFree = 1;
constexpr qint16 TubeShownSelected = 5;

int NumberPart(const QString& text)
{
    const QString part = TrimPlanText(text);
    if (!IsNumeric(part))
        return 0;
    const auto value = ParseNumber(part);
    const auto number = value ? CInt(*value) : std::nullopt;
    return number.value_or(0);
}

void MoveFlap(PlantContext& plant, int index, bool right)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    if (eq.LocalControl != 0) {
        // A virtual flap or gate has no inputs: it takes the position at once.
        const qint16 state = right ? FlapRightState : FlapLeftState;
        if (st.RunState != state)
            st.RunState = state;
        const qint16 shown = right ? FlapShownRight : FlapShownLeft;
        if (st.ShownState == shown)
            return;
        st.ShownState = shown;
        ShowFlapState(plant, index, shown);
        return;
    }
    if ((eq.ChanMask & 3) != 3)
        return;
    // A non-zero flag word inverts the simulated input.
    const bool inv2 = eq.Chan[2].Flags != 0;
    const bool inv3 = eq.Chan[3].Flags != 0;
    if (eq.DataSource == 3) {
        if (right) {
            SetEquipRegBit(plant, index, 2, inv2);
            SetEquipRegBit(plant, index, 3, !inv3);
        } else {
            SetEquipRegBit(plant, index, 3, inv3);
            SetEquipRegBit(plant, index, 2, !inv2);
        }
        return;
    }
    CountSwitching(plant, index);
    if (right) {
        WriteRow(plant, eq, 2, inv2 ? 255 : 0);
        WriteRow(plant, eq, 3, inv3 ? 0 : 255);
    } else {
        WriteRow(plant, eq, 3, inv3 ? 255 : 0);
        WriteRow(plant, eq, 2, inv2 ? 0 : 255);
    }
}

// Channels 4 to 7 of a three-position flap, written with subnet 0.
void SetFlap3(PlantContext& plant, int index, const std::array<int, 4>& values)
{
    if (!IsEquipIndex(plant.tables, index))
        return;
    const EquipRecord& eq = plant.tables.Equip[static_cast<size_t>(index)];
    for (int k = 0; k < 4; ++k) {
        const ChanRecord& chan = eq.Chan[static_cast<size_t>(4 + k)];
        SetOutputBit(plant, chan.Controller, chan.Card, chan.Channel, values[static_cast<size_t>(k)], 0);
    }
}

// Calls `step` for every item in use of element mode `mode` on pipe `group`.
template <typename F> void ForGroup(PlantContext& plant, qint16 mode, int group, F&& step)
{
    const Tables& t = plant.tables;
    const int last = std::min<int>(t.EquipCount, static_cast<int>(std::min(t.Equip.size(), t.EquipState.size())) - 1);
    for (int i = 1; i <= last; ++i) {
        const EquipRecord& eq = t.Equip[static_cast<size_t>(i)];
        if (eq.InUse != 0 && eq.Mode == mode && TubeGroup(eq.TechNum) == group)
            step(i, eq);
    }
}

void WriteRowSubnet0(PlantContext& plant, const EquipRecord& eq, int row, int value)
{
    const ChanRecord& chan = eq.Chan[static_cast<size_t>(row)];
    SetOutputBit(plant, chan.Controller, chan.Card, chan.Channel, value, 0);
}

}  // namespace

int TubeGroup(const QString& techNum)
{
    const qsizetype dot = techNum.indexOf(QLatin1Char('.'));
    return NumberPart(dot < 0 ? techNum : techNum.left(dot));
}

int TubePosition(const QString& techNum)
{
    const qsizetype dot = techNum.indexOf(QLatin1Char('.'));
    return dot < 0 ? 0 : NumberPart(techNum.mid(dot + 1));
}

void FlapLeft(PlantContext& plant, int index)
{
    MoveFlap(plant, index, false);
}

void FlapRight(PlantContext& plant, int index)
{
    MoveFlap(plant, index, true);
}

void Flap3Left(PlantContext& plant, int index)
{
    SetFlap3(plant, index, { 0, 255, 255, 0 });
}

void Flap3Right(PlantContext& plant, int index)
{
    SetFlap3(plant, index, { 255, 0, 0, 255 });
}

void Flap3Down(PlantContext& plant, int index)
{
    SetFlap3(plant, index, { 255, 0, 255, 0 });
}

void SelectTubePosition(PlantContext& plant, int index, quint8 on)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    if (eq.Mode == ElementMode::TubeG)
        return SelectTubeGatePosition(plant, index, on);
    if (eq.PictureType == PictureKind::CodedPipePosition)
        return SelectCodedTubePosition(plant, index, on);
    if ((eq.Flags & PositionFromOutputs) != 0)
        return SelectTubePositionFeedback(plant, index, on);
    if (eq.PictureType == PictureKind::ModbusRotaryPipe
        && t.EquipState[static_cast<size_t>(index)].RunState != PipeAtPosition)
        return SelectModbusTubePosition(plant, index, on);

    const int group = TubeGroup(eq.TechNum);
    if (group == 0)
        return;
    // The inversion of the commanded position stands for the whole pipe.
    const bool inverted = eq.Chan[2].Flags > 0;
    ForGroup(plant, ElementMode::Tube, group,
        [&](int, const EquipRecord& member) { WriteRowSubnet0(plant, member, 2, inverted ? 255 : 0); });
    WriteRowSubnet0(plant, eq, 2, inverted ? (on != 0 ? 0 : 255) : on);
}

void SelectTubeGatePosition(PlantContext& plant, int index, quint8 on)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    if ((eq.ChanMask & 7) != 7)
        return;
    const int group = TubeGroup(eq.TechNum);
    if (group != 0) {
        // Channel 3 is the open, channel 4 the closed position of a tube gate.
        ForGroup(plant, ElementMode::TubeG, group, [&](int, const EquipRecord& member) {
            WriteRowSubnet0(plant, member, 3, 0);
            WriteRowSubnet0(plant, member, 4, 255);
        });
        WriteRowSubnet0(plant, eq, 3, on);
        WriteRowSubnet0(plant, eq, 4, on == 0 ? 255 : 0);
    }
    if (!plant.settings.Site.HasTripperCars())
        return;
    // That plant's gate systems 2 and 3 start a machine of their own for every
    // outlet but the ones that bypass it.
    const int position = TubePosition(eq.TechNum);
    if (group < 1 || group > MaxTubeGroup || position < 1 || position > MaxTubeGroup)
        return;
    if (group == 2) {
        if (position == 9)
            StopEquipOutputs(plant, 260);
        else
            StartEquipOutputs(plant, 260);
    } else if (group == 3) {
        if (position == 6 || position == 7)
            StopEquipOutputs(plant, 252);
        else
            StartEquipOutputs(plant, 252);
    }
}

void SelectCodedTubePosition(PlantContext& plant, int index, quint8 on)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    // The position code's bits 1, 2 and 4 stand on channels 2, 3 and 4.
    const int code = on != 0 ? eq.PosInputCode : 0;
    WriteRowSubnet0(plant, eq, 2, code & 1);
    WriteRowSubnet0(plant, eq, 3, code & 2);
    WriteRowSubnet0(plant, eq, 4, code & 4);
}

void SelectTubePositionFeedback(PlantContext& plant, int index, quint8 on)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    const int group = TubeGroup(eq.TechNum);
    if (group == 0)
        return;
    const bool inverted = eq.Chan[2].Flags > 0;
    // Positions without a complete channel-2 output address have no entry.
    ForGroup(plant, ElementMode::Tube, group,
        [&](int, const EquipRecord& member) { WriteRowOutputState(plant, member, 2, inverted ? 1 : 0); });
    // A released position leaves its output off, as its direct-input twin does.
    const bool active = on != 0;
    WriteRowOutputState(plant, eq, 2, inverted ? (active ? 0 : 1) : (active ? 1 : 0));
}

void SelectModbusTubePosition(PlantContext& plant, int index, quint8)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const int group = TubeGroup(t.Equip[static_cast<size_t>(index)].TechNum);
    if (group == 0)
        return;
    // The pipe on the bus reports where it stands; until then the chosen
    // position is shown green and the others grey.
    auto show = [&](int member, qint16 state, qint16 shown, qint32 colour) {
        EquipStateRecord& st = t.EquipState[static_cast<size_t>(member)];
        st.RunState = state;
        st.ShownState = shown;
        if (ElementDisplayRecord* element = plant.mimic.Element(member))
            element->ShapeColor[0] = colour;
    };
    ForGroup(plant, ElementMode::Tube, group,
        [&](int member, const EquipRecord&) { show(member, 0, TubeShownFree, VbRgb(192, 192, 192)); });
    show(index, PipeAtPosition, TubeShownSelected, VbRgb(0, 255, 0));
}

void SetTrolleyPosition(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const int carrier = t.Equip[static_cast<size_t>(index)].Chan[2].Channel;
    if (carrier == 0 || !IsEquipIndex(t, carrier))
        return;
    const ChanRecord& input = t.Equip[static_cast<size_t>(carrier)].Chan[0];
    if (input.Controller == 0 || input.Card == 0
        || !plant.tables.Images.InputWords.Contains(input.Controller - 1, input.Card - 1))
        return;
    // The trolley reports its position as one byte, lowest position bit first.
    const auto position
        = static_cast<quint8>(SiloState(t.EquipState[static_cast<size_t>(index)]).TripperTarget() & 0xFF);
    plant.tables.Images.InputWords(input.Controller - 1, input.Card - 1) = CDataTransf::Transform_MSB_LSB(position);
}

}  // namespace granary
