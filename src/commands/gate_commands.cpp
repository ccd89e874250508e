#include "commands/gate_commands.h"

#include "commands/command_frames.h"
#include "commands/demo_positions.h"
#include "commands/equip_access.h"
#include "commands/output_write.h"
#include "model/equip_index.h"
#include "plant/gate_view.h"
#include "plant/plant_context.h"
#include "fieldbus/modbus_coil_channel.h"
#include "fieldbus/modbus_gate_pipe_requests.h"
#include "fieldbus/request_queue.h"
#include "interlocks/start_permission.h"
#include "link/controller_frame.h"
#include "link/hex_ascii_frame.h"
#include "model/equip_kinds.h"
#include "model/settings.h"
#include "model/tables.h"
#include "fieldbus/field_bus_state.h"
#include "commands/command_layer.h"

namespace granary {

using namespace commands_detail;

namespace {

// Flags of a gate's equipment record.
constexpr qint16 GatewayModule = 0x08;  // moved by a module behind the controller's ASCII gateway
constexpr qint16 GatewayVariant = 0x10;  // the module takes the full move request
constexpr qint16 DirectOutputs = 0x80;  // two plain drive outputs, held on by the scan

constexpr qint32 RowsUsed = 0x0F;  // channel rows 0..3: two drives, two end switches
constexpr int AsciiSiteController = 4;  // the Modbus ASCII gate of two plants
constexpr int GateStopCommand = 28;
constexpr int MoveDataLength = 16;
constexpr int StopDataLength = 15;
constexpr int MoveRepeats = 3;
constexpr int StopRepeats = 2;
constexpr int GatewayRepeats = 2;

// The scan's direct-output drive: the pause before a drive output goes on,
// so that the motor is never fed both directions at once.
constexpr qint32 ChangeoverMs = 2000;
constexpr qint16 ArmClosing = 1;
constexpr qint16 ArmOpening = 3;

// Modbus RTU gate controller commands.
constexpr quint8 RegisterClose = 0;
constexpr quint8 RegisterOpen = 1;
constexpr quint8 RegisterStop = 2;

// Gateway module functions.
constexpr quint8 GatewayMove = 2;
constexpr quint8 GatewayOpen = 3;
constexpr quint8 GatewayHalt = 5;

// A move as seen from its direction: GateOpen is GateClose with drive rows
// 0 and 1 and end-switch rows 2 and 3 exchanged.
struct Direction
{
    const char* command;
    bool open;
    int driveRow;  // output of this direction
    int otherDriveRow;
    int limitRow;  // end switch of this direction
    int otherLimitRow;
};

constexpr Direction Closing { "GateClose", false, 0, 1, 2, 3 };
constexpr Direction Opening { "GateOpen", true, 1, 0, 3, 2 };

bool IsAsciiSite(const PlantContext& plant, const EquipRecord& eq)
{
    return plant.settings.Site.HasModbusAscPlantIo() && eq.Chan[0].Controller == AsciiSiteController;
}

// Marker byte and value of an OPC marker gate's row, for the OPC client.
void QueueMarkerWrite(PlantContext& plant, const char* command, int index, const ChanRecord& row)
{
    if (row.Card < 0 || row.Card > 0xFF || row.Channel < 0 || row.Channel > 0xFF) {
        LogRefused(command, index, QStringLiteral("marker %1,%2 does not fit 0..255").arg(row.Card).arg(row.Channel));
        return;
    }
    QueueRequest(plant.tables.Controllers.OpcMarkerWrites, QStringLiteral("%1,%2").arg(row.Card).arg(row.Channel),
        "OPC marker writes");
}

// The Modbus ASCII master sends Req1 and then Req2 from state 3: Req1 names the
// drive output of the direction, Req2 the other one.
void QueueAsciiSiteRequest(PlantContext& plant, int index, const EquipRecord& eq, const Direction& d)
{
    const ChanRecord& first = eq.Chan[static_cast<size_t>(d.driveRow)];
    const ChanRecord& second = eq.Chan[static_cast<size_t>(d.otherDriveRow)];
    for (const ChanRecord* row : { &first, &second }) {
        if (row->Card < 0 || row->Card > 0xFF || row->Channel < 0 || row->Channel > 0xFF) {
            LogRefused(d.command, index,
                QStringLiteral("Modbus ASCII output %1,%2 does not fit 0..255").arg(row->Card).arg(row->Channel));
            return;
        }
    }
    ModbusAscGateRequest& request = plant.fieldBus.MbAscGate;
    request.Req1 = { 1, quint8(first.Card), quint8(first.Channel), 0 };
    request.Req2 = { 1, quint8(second.Card), quint8(second.Channel), 1 };
    request.State = 3;
}

bool TimeWordFits(const char* command, int index, int timeWord)
{
    if (timeWord >= 0 && timeWord <= 0xFFFF)
        return true;
    LogRefused(command, index, QStringLiteral("travel time %1 x 100 ms does not fit 16 bits").arg(timeWord));
    return false;
}

// The request travels as the characters of a hex ASCII frame inside a
// controller frame of the gateway type.
bool SendGatewayRequest(
    PlantContext& plant, const char* command, int index, const EquipRecord& eq, quint8 function, CommandFrame& data)
{
    CommandFrame address(command, index);
    address.Byte(eq.Chan[0].Card, "Chan.Card", 0);
    if (!data.Ok() || !address.Ok())
        return false;
    const QByteArray dataBytes = data.Bytes();
    const QByteArray chars = BuildAsciiFrame(
        static_cast<quint8>(address.Values()[0]), function, static_cast<int>(dataBytes.size()), dataBytes);
    CommandFrame carrier(command, index);
    carrier.Byte(eq.Chan[0].Controller, "Chan.Controller", 0)
        .Byte(static_cast<int>(chars.size()), "length")
        .Byte(0, "node")
        .Byte(static_cast<int>(FrameType::Ext), "type")
        .Byte(ExtCommand::AsciiGateway, "command")
        .Raw(chars);
    return carrier.Send(plant, GatewayRepeats);
}

// The module's number for the gate: 1..4 from the code word.
bool GatewayPosition(const char* command, int index, const EquipRecord& eq, int& p)
{
    if (eq.PosCode < 0) {
        LogRefused(command, index, QStringLiteral("PosCode %1 is negative").arg(eq.PosCode));
        return false;
    }
    p = eq.PosCode % 4 + 1;
    return true;
}

int Channel(const EquipRecord& eq, int row)
{
    return eq.Chan[static_cast<size_t>(row)].Channel;
}

bool GatewayMoveRequest(PlantContext& plant, int index, const EquipRecord& eq, const Direction& d, int timeWord)
{
    int p = 0;
    if (!GatewayPosition(d.command, index, eq, p))
        return false;
    CommandFrame data(d.command, index);
    data.Byte(p, "PosCode");
    if ((eq.Flags & GatewayVariant) != 0) {
        // The variant module takes both drives and both end switches, the
        // direction (1 close, 0 open) and the travel time.
        data.Byte(d.open ? 0 : 1, "direction")
            .Byte(Channel(eq, 1), "Chan.Channel", 1)
            .Byte(Channel(eq, 0), "Chan.Channel", 0)
            .Byte(Channel(eq, 3), "Chan.Channel", 3)
            .Byte(Channel(eq, 2), "Chan.Channel", 2)
            .Word(timeWord, "time word")
            .Byte(0, "end");
        return SendGatewayRequest(plant, d.command, index, eq, GatewayMove, data);
    }
    if (!d.open) {
        // The plain module has no close request of its own: a close goes out
        // as the module's stop request, as GateStop sends it.
        data.Byte(Channel(eq, 0), "Chan.Channel", 0).Byte(Channel(eq, 0), "Chan.Channel", 0);
        return SendGatewayRequest(plant, d.command, index, eq, GatewayHalt, data);
    }
    data.Byte(Channel(eq, 0), "Chan.Channel", 0)
        .Byte(Channel(eq, 3), "Chan.Channel", 3)
        .Byte(Channel(eq, 2), "Chan.Channel", 2)
        .Word(timeWord, "time word")
        .Byte(0, "end");
    return SendGatewayRequest(plant, d.command, index, eq, GatewayOpen, data);
}

// Bits 0 and 1: the end switch of this direction and of the other one are in use.
int LimitByte(const EquipRecord& eq, const Direction& d)
{
    int limits = 0;
    if (eq.Chan[static_cast<size_t>(d.limitRow)].Flags > 0)
        limits |= 1;
    if (eq.Chan[static_cast<size_t>(d.otherLimitRow)].Flags > 0)
        limits |= 2;
    return limits;
}

// The end switch of the direction as it stands now: the controller's input
// (of the second branch for a subnet item), or the coil image the scan
// unpacked for a gate on Modbus coils. A non-zero flag word of the row inverts
// it, as for the scan's drive.
bool AtEndSwitch(const PlantContext& plant, const EquipRecord& eq, const EquipStateRecord& st, int row)
{
    const ChanRecord& chan = eq.Chan[static_cast<size_t>(row)];
    quint8 bit = 0;
    if (eq.DataSource == 0) {
        const auto& image = eq.Subnet != 0 ? plant.tables.Images.InputBits2 : plant.tables.Images.InputBits;
        bit = image.At(chan.Controller - 1, chan.Card - 1, chan.Channel - 1);
    } else if (eq.DataSource == 3) {
        bit = st.InBits[static_cast<size_t>(row)];
    }
    return EndSwitchMade(bit, chan.Flags != 0);
}

// A gate on two plain drive outputs: the command switches the other
// direction's output off and arms the scan's drive, which switches this
// direction's output on after the changeover pause and holds it until the end
// switch is made or the travel time has run out.
void ArmDirectOutputs(PlantContext& plant, int index, const EquipRecord& eq, const Direction& d)
{
    EquipStateRecord& st = plant.tables.EquipState[static_cast<size_t>(index)];
    if (AtEndSwitch(plant, eq, st, d.limitRow))
        return;
    if (d.open && eq.DataSource == 0 && HasTrippedSensor(plant, index) > 0) {
        ReportStartBlocked(plant, index);
        return;
    }
    st.Countdown = ChangeoverMs;
    GateState(st).DriveStep() = d.open ? ArmOpening : ArmClosing;
    if (eq.DataSource == 3) {
        quint8 off = 0;
        MotorCOIL_ON_OFF_Chann(plant.commands.ModbusRtu, eq, d.otherDriveRow, off);
    } else if (eq.DataSource == 0) {
        const ChanRecord& other = eq.Chan[static_cast<size_t>(d.otherDriveRow)];
        WriteOutput(plant, other.Controller, other.Card, other.Channel, 0, 0);
    }
}

void GateMove(PlantContext& plant, int index, int timeWord, quint8 code, const Direction& d)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    if (eq.PictureType == PictureKind::MarkerGate) {
        QueueMarkerWrite(plant, d.command, index, eq.Chan[static_cast<size_t>(d.open ? 1 : 0)]);
        return;
    }
    if (IsAsciiSite(plant, eq)) {
        QueueAsciiSiteRequest(plant, index, eq, d);
        return;
    }
    if (eq.LocalControl != 0) {
        d.open ? FlapRight(plant, index) : FlapLeft(plant, index);
        return;
    }
    if ((eq.ChanMask & RowsUsed) != RowsUsed)
        return;
    if (!TimeWordFits(d.command, index, timeWord))
        return;
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    // An opening gives the scan the travel time to see the gate open; it is
    // armed only once the command goes out.
    auto armOpening = [&] {
        if (d.open)
            st.Countdown = timeWord * 100;
    };

    if ((eq.Flags & GatewayModule) != 0) {
        if (GatewayMoveRequest(plant, index, eq, d, timeWord))
            armOpening();
        return;
    }
    if ((eq.Flags & DirectOutputs) != 0) {
        ArmDirectOutputs(plant, index, eq, d);
        return;
    }
    if (eq.DataSource == 2) {
        armOpening();
        MBGate_OpenCloseStop(plant.commands.ModbusRtu, eq, d.open ? RegisterOpen : RegisterClose);
        return;
    }
    if (eq.Chan[0].Controller < 1)
        return;
    const ChanRecord& drive = eq.Chan[static_cast<size_t>(d.driveRow)];
    const ChanRecord& otherDrive = eq.Chan[static_cast<size_t>(d.otherDriveRow)];
    const ChanRecord& limit = eq.Chan[static_cast<size_t>(d.limitRow)];
    const ChanRecord& otherLimit = eq.Chan[static_cast<size_t>(d.otherLimitRow)];
    CommandFrame frame(d.command, index);
    frame.Byte(eq.Chan[0].Controller, "Chan.Controller", 0)
        .Byte(MoveDataLength, "length")
        .Byte(0, "node")
        .Byte(static_cast<int>(FrameType::Io), "type")
        .Byte(code, "code")
        .Byte(eq.PosCode, "PosCode")
        .Address(drive, d.driveRow)
        .Address(otherDrive, d.otherDriveRow)
        .Address(limit, d.limitRow)
        .Address(otherLimit, d.otherLimitRow)
        .Word(timeWord, "time word")
        .Byte(LimitByte(eq, d), "limits");
    if (frame.Send(plant, MoveRepeats))
        armOpening();
}

}  // namespace

void GateClose(PlantContext& plant, int index, int timeWord, quint8 code)
{
    GateMove(plant, index, timeWord, code, Closing);
}

void GateOpen(PlantContext& plant, int index, int timeWord, quint8 code)
{
    GateMove(plant, index, timeWord, code, Opening);
}

void GateStop(PlantContext& plant, int index, int timeWord)
{
    constexpr const char* command = "GateStop";
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    if (eq.PictureType == PictureKind::MarkerGate) {
        QueueMarkerWrite(plant, command, index, eq.Chan[6]);
        return;
    }
    if ((eq.ChanMask & RowsUsed) != RowsUsed)
        return;
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    const bool direct = (eq.Flags & DirectOutputs) != 0;
    if (direct) {
        // A stop ends an armed or running drive sequence; otherwise the scan
        // would switch the drive output (back) on after the stop.
        GateState(st).DriveStep() = 0;
        st.Countdown = 0;
    }
    const ChanRecord& row0 = eq.Chan[0];
    const ChanRecord& row1 = eq.Chan[1];
    if (t.Controllers.OPC_Enable && (eq.PictureType == PictureKind::Flap || eq.PictureType == PictureKind::Gate)) {
        WriteOutput(plant, row0.Controller, row0.Card, row0.Channel, 0, 0);
        WriteOutput(plant, row1.Controller, row1.Card, row1.Channel, 0, 0);
        return;
    }
    if ((eq.Flags & GatewayModule) != 0) {
        int p = 0;
        if (!GatewayPosition(command, index, eq, p))
            return;
        // The variant module is given both drive channels, the plain one channel 0 twice.
        const int second = (eq.Flags & GatewayVariant) != 0 ? 1 : 0;
        CommandFrame data(command, index);
        data.Byte(p, "PosCode").Byte(row0.Channel, "Chan.Channel", 0).Byte(Channel(eq, second), "Chan.Channel", second);
        SendGatewayRequest(plant, command, index, eq, GatewayHalt, data);
        return;
    }
    if (eq.DataSource == 3) {
        // Both drive coils off, twice over.
        for (int row : { 1, 0, 1, 0 }) {
            quint8 off = 0;
            MotorCOIL_ON_OFF_Chann(plant.commands.ModbusRtu, eq, row, off);
        }
        return;
    }
    if (eq.DataSource == 2) {
        MBGate_OpenCloseStop(plant.commands.ModbusRtu, eq, RegisterStop);
        return;
    }
    if (eq.DataSource == 0) {
        WriteOutput(plant, row0.Controller, row0.Card, row0.Channel, 0, 0);
        if (direct)
            WriteOutput(plant, row1.Controller, row1.Card, row1.Channel, 0, 0);
    }
    if (row0.Controller < 1)
        return;
    if (!TimeWordFits(command, index, timeWord))
        return;
    CommandFrame frame(command, index);
    frame.Byte(row0.Controller, "Chan.Controller", 0)
        .Byte(StopDataLength, "length")
        .Byte(0, "node")
        .Byte(static_cast<int>(FrameType::Io), "type")
        .Byte(GateStopCommand, "command")
        .Byte(eq.PosCode, "PosCode")
        .Address(row0, 0)
        .Address(row1, 1)
        .Address(eq.Chan[2], 2)
        .Address(eq.Chan[3], 3)
        .Word(timeWord, "time word");
    frame.Send(plant, StopRepeats);
}

bool EndSwitchMade(quint8 bit, bool invert)
{
    if (bit > 1)
        return false;
    return (bit == 1) != invert;
}

}  // namespace granary
