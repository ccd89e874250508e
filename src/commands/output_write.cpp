/*
 * Sends a switching command for one output over the path its item and controller call for.
 * WriteOutput checks the address, lets items with a Subnet leave by the second link and return,
 * and otherwise picks the transport by protocol, adding an OPC bit write when OPC is enabled.
 * Own-protocol frames are sent at once, while Modbus TCP and OPC writes go into queues.
 */
#include "commands/output_write.h"

#include "commands/equip_access.h"
#include "fieldbus/modbus_request.h"
#include "fieldbus/modbus_tcp_requests.h"
#include "fieldbus/request_queue.h"
#include "link/controller_link.h"
#include "model/controller_record.h"
#include "model/equip_index.h"
#include "commands/command_layer.h"


namespace granary {

using namespace commands_detail;

namespace {

constexpr int OpcOutputBitsPerByte = 8;
constexpr int MaxOutputChannel = 32;

void QueueOpcBitWrite(PlantContext& plant, int node, int module, int channel, bool on)
{
    // Only the first 32 controllers have a place in the OPC output block.
    if (node > SlotByteBaseControllers || module >= SlotByteBaseSlots || channel > MaxOutputChannel)
        return;
    // Node and module count from 1 and the table from 0; WriteOutput has already refused anything
    // below 1.
    const int base = plant.tables.Controllers.SlotByteBase[static_cast<size_t>(node - 1)][static_cast<size_t>(module - 1)];
    // Channel 10 lands in byte base + 1, bit 1; channel 8 is still in byte base, as bit 7.
    const int byte = base + (channel - 1) / OpcOutputBitsPerByte;
    const int bit = (channel - 1) % OpcOutputBitsPerByte;
    const QString text = QStringLiteral("%1,%2,%3").arg(byte).arg(bit).arg(on ? 1 : 0);
    QueueRequest(plant.tables.Controllers.OpcBitWrites, text, "OPC bit writes");
}

}  // namespace

QString ModbusTcpCoilRequest(int controllerIndex, int coil, bool on)
{
    const auto request = ModbusWriteCoil(ModbusTcpUnit, coil, on);
    return request ? FrameModbusTcpText(controllerIndex, *request) : QString();
}

void WriteOutput(PlantContext& plant, int node, int module, int channel, int value, int index)
{
    // Controllers, cards and channels are bytes in every frame and table.
    if (node < 1 || node > 255 || module < 1 || module > 255 || channel < 1 || channel > 255 || value < 0
        || value > 255)
        return;
    const Tables& t = plant.tables;
    // Index 0 means no item, so the Subnet test is skipped and the controller's protocol decides.
    if (index != 0) {
        if (!IsEquipIndex(t, index))
            return;
        if (t.Equip[static_cast<size_t>(index)].Subnet > 0) {
            // No switch-on reaches the second branch while the old line runs;
            // switch-offs still go out.
            if (value != 0 && plant.commands.OldLineRunning)
                return;
            if (plant.link != nullptr) {
                for (int k = 0; k < 2; ++k)
                    plant.link->SendFrame3({ node, 3, 0, 4, 13, module, channel, value });
            }
            // Returns even when there is no second link, so the command never falls through to a
            // controller with the same number on the main line.
            return;
        }
    }

    if (const ControllerRecord* controller = plant.tables.Controllers.Controller(node)) {
        if (controller->Protocol == 0) {
            for (int k = 0; k < 2; ++k)
                plant.SendFrame({ node, 3, 0, 4, 13, module, channel, value });
        } else if (controller->Protocol == ProtocolModbusTcp && module <= SlotTableSize) {
            // With a slot base of 100, channel 3 is coil 102.
            const int coil = controller->Slots[static_cast<size_t>(module - 1)].Base + channel - 1;
            QueueModbusTcp(plant.commands.ModbusTcp, node - 1, ModbusWriteCoil(ModbusTcpUnit, coil, value != 0));
        }
    }
    // Independent of the protocol branch above: it also runs when the node has no controller
    // record.
    if (plant.tables.Controllers.OPC_Enable)
        QueueOpcBitWrite(plant, node, module, channel, value != 0);
}

void SendGroupCommand(PlantContext& plant, int address)
{
    plant.SendFrame({ 224, 1, 0, 6, 2, address });
}

void SendTwice(PlantContext& plant, const QByteArray& frame)
{
    if (!plant.sendFrame || frame.size() < 2)
        return;
    std::vector<int> bytes;
    bytes.reserve(static_cast<size_t>(frame.size()));
    // Going through quint8 keeps bytes above 127 positive; a plain signed char 0xE0 would become
    // -32 instead of 224.
    for (const char b : frame)
        bytes.push_back(static_cast<quint8>(b));
    plant.sendFrame(bytes);
    plant.sendFrame(bytes);
}

}  // namespace granary
