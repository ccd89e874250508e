/*
 * Sends a three-position flap to a target position with one frame. The four named commands only
 * choose the position code; Flap3Command checks the item, builds the frame and sends it. An item
 * that fails a check is dropped without a report, and no state record is written here.
 */
#include "commands/flap3_commands.h"

#include "commands/command_frames.h"
#include "commands/equip_access.h"
#include "model/equip_index.h"
#include "plant/plant_context.h"
#include "link/controller_frame.h"
#include "model/tables.h"
#include "util/text_trim.h"

namespace granary {

using namespace commands_detail;

namespace {

constexpr qint32 AllChannels = 0xFF;  // drives A1-A2, A2-A1, B1-B2, B2-B1, positions A1, A2, B1, B2
constexpr int FlapChannels = 8;
// Counts the bytes after the command code: flap number, position, eight addresses of three bytes
// and the time-out, 1 + 1 + 24 + 1 = 27. A change to the frame's fields must change this too.
constexpr int DataLength = 27;
constexpr int Repeats = 2;

}  // namespace

void Flap3Command(PlantContext& plant, int index, int time, quint8 code)
{
    constexpr const char* command = "Flap3Command";
    const Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    // All eight bits are needed; one missing channel refuses the whole command.
    if ((eq.ChanMask & AllChannels) != AllChannels)
        return;
    const int c = eq.Chan[0].Controller;
    if (c < 1)
        return;
    // The flap's number at its controller is the first character of TechNum,
    // 1..9; a controller takes flaps 1..16.
    const QString tech = TrimPlanText(eq.TechNum);
    if (tech.isEmpty() || tech[0] < QLatin1Char('1') || tech[0] > QLatin1Char('9'))
        return;
    // A TechNum of "3A" gives 3. The range test above makes this subtraction yield 1..9.
    const int number = tech[0].unicode() - '0';
    CommandFrame frame(command, index);
    frame.Byte(c, "Controller", 0)
        .Byte(DataLength, "length")
        .Byte(0, "node")
        .Byte(static_cast<int>(FrameType::Io), "type")
        .Byte(Flap3Move, "command")
        .Byte(number, "flap number")
        .Byte(code, "position");
    for (int row = 0; row < FlapChannels; ++row)
        frame.Address(eq.Chan[static_cast<size_t>(row)], row);
    frame.Byte(time, "time-out");
    frame.Send(plant, Repeats);
}

void Flap3CmdLeft(PlantContext& plant, int index, int time)
{
    Flap3Command(plant, index, time, Flap3Position::Left);
}

void Flap3CmdRight(PlantContext& plant, int index, int time)
{
    Flap3Command(plant, index, time, Flap3Position::Right);
}

void Flap3CmdDown(PlantContext& plant, int index, int time)
{
    Flap3Command(plant, index, time, Flap3Position::Down);
}

void Flap3CmdStop(PlantContext& plant, int index, int time)
{
    Flap3Command(plant, index, time, Flap3Position::Stop);
}

}  // namespace granary
