#include "engine/processors/pipes.h"

#include "alarms/daily_log.h"
#include "alarms/equip_event_archive.h"
#include "commands/output_write.h"
#include "model/equip_index.h"
#include "plant/cycle_state.h"
#include "plant/plant_context.h"
#include "plant/output_readback.h"
#include "mimic/element_display.h"
#include "mimic/position_display.h"
#include "model/equip_kinds.h"
#include "model/settings.h"
#include "model/tables.h"
#include "util/vb_color.h"

namespace granary {

namespace {

constexpr qint16 OutputsAsFeedback = 8;  // the position is the state of the output of Chan(2)
constexpr qint16 ModbusAscPosition = 64;  // the position comes from the Modbus ASCII link
// A pipe position whose drive output (Chan(0)) is switched off by the station
// once the pipe reports the position; its drive is worked over OPC.
constexpr quint8 OpcDrivenPipePosition = 69;

constexpr qint32 NotAtPosition = VbRgb(192, 192, 192);
constexpr qint32 AtPosition = VbRgb(0, 255, 0);

// The pipe's entry in the group table; nullptr for a pipe number outside 1..24.
TubeGroupRecord* PipeGroup(Tables& t, int pipe)
{
    if (pipe < 1 || pipe > TubeGroupCount)
        return nullptr;
    return &t.TubeGroups[static_cast<size_t>(pipe - 1)];
}

// The log names the element in its full 32-character field.
QString LogName(const EquipRecord& eq)
{
    QString name = eq.Name.leftJustified(32, QLatin1Char(' '), true);
    name.replace(QChar(0), QLatin1Char(' '));
    return name;
}

void PaintTube(PlantContext& plant, int index, qint32 color)
{
    if (ElementDisplayRecord* element = plant.mimic.Element(index))
        element->ShapeColor[0] = color;
}

// Word of a Modbus pipe drive: register Chan(0).Channel of device
// Chan(0).Controller; outside the image it reads 0.
quint16 DriveWord(const PlantContext& plant, const EquipRecord& eq)
{
    return static_cast<quint16>(plant.tables.Images.ModbusRegB.At(eq.Chan[0].Controller - 1, eq.Chan[0].Channel));
}

// The element's own position number among the drive's positions, 0..255.
int PositionNumber(const EquipRecord& eq)
{
    return eq.Chan[0].Flags & 0xFF;
}

void ShowWordPosition(PlantContext& plant, int index, bool valid, int position)
{
    const EquipRecord& eq = plant.tables.Equip[static_cast<size_t>(index)];
    EquipStateRecord& st = plant.tables.EquipState[static_cast<size_t>(index)];
    if (valid && position == PositionNumber(eq)) {
        if (st.ShownState != 2) {
            PaintTube(plant, index, AtPosition);
            st.ShownState = 2;
            st.RunState = 3;
        }
    } else if (valid || st.ShownState == 2) {
        if (st.ShownState != 1) {
            PaintTube(plant, index, NotAtPosition);
            st.ShownState = 1;
            st.RunState = 0;
        }
    }
}

// Status word of a pipe drive: the drive's state in the high byte, the
// position it stands at in the low three bits.
void ProcessTubeStateWord(PlantContext& plant, int index)
{
    if (!plant.settings.WorkMode)
        return;
    const EquipRecord& eq = plant.tables.Equip[static_cast<size_t>(index)];
    EquipStateRecord& st = plant.tables.EquipState[static_cast<size_t>(index)];
    const quint16 w = DriveWord(plant, eq);
    const int state = w >> 8;
    auto show = [&](int shown, qint32 color) {
        if (st.ShownState != shown) {
            st.ShownState = static_cast<qint16>(shown);
            PaintTube(plant, index, color);
        }
    };
    switch (state) {
    case 0:
    case 1:
    case 2:
    case 3:
        // Drive states before it stands at a position.
        if (st.ShownState != state + 1) {
            st.RunState = 0;
            show(state + 1, NotAtPosition);
        }
        break;
    case 4:
        if ((w & 7) == PositionNumber(eq)) {
            st.RunState = 1;
            show(5, AtPosition);
        } else {
            st.RunState = 0;
            show(1, NotAtPosition);
        }
        break;
    case 5:
        st.RunState = 0;
        show(6, NotAtPosition);
        break;
    default:
        break;
    }
}

// Bit 11 says the position number in bits 0..6 is valid.
void ProcessTubePosWord(PlantContext& plant, int index)
{
    if (!plant.settings.WorkMode)
        return;
    const quint16 w = DriveWord(plant, plant.tables.Equip[static_cast<size_t>(index)]);
    ShowWordPosition(plant, index, (w & 0x0800) != 0, w & 0x7F);
}

// Bit 12 says the position is valid; the lowest of bits 0..3 set names it.
void ProcessTubeBitsWord(PlantContext& plant, int index)
{
    if (!plant.settings.WorkMode)
        return;
    const quint16 w = DriveWord(plant, plant.tables.Equip[static_cast<size_t>(index)]);
    int position = 0;
    for (int bit = 0; bit < 4 && position == 0; ++bit)
        if ((w & (1 << bit)) != 0)
            position = bit + 1;
    ShowWordPosition(plant, index, (w & 0x1000) != 0, position);
}

// A three-bit position code on InBits(2..4) against the element's own code.
void ProcessCodedTubePosition(PlantContext& plant, int index)
{
    const EquipRecord& eq = plant.tables.Equip[static_cast<size_t>(index)];
    EquipStateRecord& st = plant.tables.EquipState[static_cast<size_t>(index)];
    const int code = (st.InBits[2] != 0 ? 1 : 0) + (st.InBits[3] != 0 ? 2 : 0) + (st.InBits[4] != 0 ? 4 : 0);
    if (code == eq.PosInputCode) {
        st.RunState = 1;
        if (st.ShownState != 2)
            ShowTubeState(plant, index, 2);
    } else {
        st.RunState = 0;
        if (st.ShownState != 1)
            ShowTubeState(plant, index, 1);
    }
}

// The position signal of an ordinary position element: 1 at position.
int PositionSignal(PlantContext& plant, const EquipRecord& eq, const EquipStateRecord& st)
{
    int s = 0;
    if ((eq.Flags & OutputsAsFeedback) != 0) {
        const int node = eq.Chan[2].Controller & 0xFF;
        const int card = eq.Chan[2].Card & 0xFF;
        const int channel = eq.Chan[2].Channel & 0xFF;
        if (node != 0 && card != 0 && channel != 0) {
            s = plant.tables.Images.OutputImage.At(node - 1, card - 1, channel - 1);
            if (plant.settings.WorkMode)
                RequestOutputReadBack(plant, node);
        }
    } else if ((eq.Flags & ModbusAscPosition) != 0) {
        // Answer bytes of the device: byte 3 = 3 reports a position, byte 4 its number.
        const int device = eq.Chan[0].Controller;
        const int expected = eq.Chan[0].Card;
        if (device != 0 && expected != 0) {
            const auto& bytes = plant.tables.Images.ModbusAscBytes;
            s = bytes.At(device - 1, 3) == 3 && bytes.At(device - 1, 4) == expected ? 1 : 0;
        }
    } else {
        s = st.InBits[2];
    }
    s = s > 0 ? 1 : 0;
    if (eq.Chan[2].Flags > 0)
        s = 1 - s;
    return s;
}

}  // namespace

void ProcessTubePosition(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    if (st.InRepair != 0)
        return;

    if (eq.PictureType == PictureKind::ModbusRotaryPipe && eq.DataSource <= 2) {
        if (eq.DataSource == 0)
            ProcessTubeStateWord(plant, index);
        else if (eq.DataSource == 1)
            ProcessTubePosWord(plant, index);
        else
            ProcessTubeBitsWord(plant, index);
        return;
    }
    if (eq.PictureType == PictureKind::CodedPipePosition) {
        ProcessCodedTubePosition(plant, index);
        return;
    }

    const int s = PositionSignal(plant, eq, st);
    const bool changed = s != st.RunState;
    if (changed)
        st.RunState = static_cast<qint16>(s);
    // The pipe group follows the display on every scan (an element leaving
    // repair repaints with an unchanged signal); arrival and departure are
    // logged and archived only when the signal changed. A pipe number outside
    // 1..24 has no group: such an element is shown but never logged.
    TubeGroupRecord* group = PipeGroup(t, eq.GateSystem);
    const bool report = changed && group != nullptr;
    const QString name = report ? LogName(eq) : QString();

    if (s == 1) {
        if (st.ShownState == 2)
            return;
        if (plant.tables.Controllers.OPC_Enable && !plant.cycle.FirstCycle && eq.PictureType == OpcDrivenPipePosition) {
            const ChanRecord& drive = eq.Chan[0];
            WriteOutput(plant, drive.Controller & 0xFF, drive.Card & 0xFF, drive.Channel & 0xFF, 0, 0);
        }
        ShowTubeState(plant, index, 2);
        if (group)
            group->State = eq.PosCode;
        if (report) {
            WriteLogLine(plant, name + QStringLiteral("ПОЗИЦИЯ УСТАНОВЛЕНА"), 1);
            ArchEquipEvent(plant, index, 0x4000, 0, NoValue, NoValue, 0);
        }
    } else if (st.ShownState != 1) {
        ShowTubeState(plant, index, 1);
        if (group && group->State == eq.PosCode)
            group->State = 0;
        if (report) {
            WriteLogLine(plant, name + QStringLiteral("ПОЗИЦИЯ ОСТАВЛЕНА"), 1);
            ArchEquipEvent(plant, index, 0, 0, NoValue, NoValue, 0);
        }
    }
}

void ProcessGateTubePosition(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    const quint8 a = st.InBits[3];
    const quint8 b = st.InBits[4];
    const qint16 state = a == 1 ? 1 : b == 1 ? 2 : 0;
    const qint16 old = st.RunState;
    if (state != old)
        st.RunState = state;
    // The display follows the state as it stood before this scan.
    int shown = 0;
    switch (old) {
    case 0:
        shown = 1;
        break;
    case 1:
    case 3:
        shown = 2;
        break;
    case 2:
        shown = 3;
        break;
    default:
        return;
    }
    if (st.ShownState != shown)
        ShowTubeGState(plant, index, shown);
}

}  // namespace granary
