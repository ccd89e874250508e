/*
 * Turns addresses from the item and sensor tables into bit changes in the plant's images.
 * SetOutputBit takes a channel number and works on controller words or board bytes, while the
 * register setters hand a ready bit mask to ChangeMask. The two start-up passes walk the items
 * from 1 and use these same setters, choosing by data source; where both write the same input, the
 * later one wins.
 */
#include "commands/demo_inputs.h"

#include "commands/command_layer.h"
#include "model/equip_index.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"
#include "exchange/debug_channel_status.h"
#include "fieldbus/modbus_options.h"
#include "interlocks/start_permission.h"
#include "model/controller_record.h"
#include "model/equip_kinds.h"
#include "model/images.h"
#include "model/settings.h"
#include "model/tables.h"

namespace granary {

namespace {

constexpr int MaxController = 31;
constexpr int WordChannels = 32;  // channels of a card's 32-bit input word
constexpr int BoardChannels = 8;  // channels of a byte-wide board card

const EquipRecord* Item(const PlantContext& plant, int index)
{
    return IsEquipIndex(plant.tables, index) ? &plant.tables.Equip[static_cast<size_t>(index)] : nullptr;
}

const ChanRecord* Row(const PlantContext& plant, int index, int row)
{
    const EquipRecord* eq = Item(plant, index);
    if (eq == nullptr || row < 0 || row >= static_cast<int>(eq->Chan.size()))
        return nullptr;
    return &eq->Chan[static_cast<size_t>(row)];
}

// Registers beyond the image (a device or register number of the plan, plus
// the configured offset) are not written.
template <typename Image> void ChangeMask(Image& image, int device, int reg, int mask, bool on)
{
    // Devices count from 1 and the image from 0, while the register number is used as it stands.
    if (!image.Contains(device - 1, reg))
        return;
    qint16& word = image(device - 1, reg);
    const auto bits = static_cast<qint16>(mask);
    // Only the masked bits change: 0x0005 with mask 0x0004 becomes 0x0001 when cleared. The
    // arithmetic runs in int, so the result is cast back to 16 bits.
    word = static_cast<qint16>(on ? (word | bits) : (word & ~bits));
}

}  // namespace

void SetOutputBit(PlantContext& plant, int controller, int card, int channel, int value, int subnet)
{
    const ControllerTable& ct = plant.tables.Controllers;
    if (controller < 1 || controller > MaxController || card < 1 || card > ct.MaxNumSlots || channel < 1
        || channel > ct.MaxNumChannInSlot)
        return;
    Images& img = plant.tables.Images;
    const int c = controller - 1;
    const int d = card - 1;
    const bool on = value != 0;
    if (subnet == 0) {
        // Channel 33 is refused even where more channels are configured, because it has no bit in
        // the 32-bit word.
        if (channel > WordChannels || !img.InputWords.Contains(c, d))
            return;
        const qint32 mask = plant.settings.BitMasks[static_cast<size_t>(channel - 1)];
        qint32& word = img.InputWords(c, d);
        word = on ? (word | mask) : (word & ~mask);
    } else {
        // The boards of the second branch number their eight channels from the
        // high bit down, whatever order the controllers' words use; that is how
        // the scan unpacks them.
        if (channel > BoardChannels || !img.InputBytes2.Contains(c, d))
            return;
        // Channel 1 gives 0x80, channel 3 gives 0x20 and channel 8 gives 0x01.
        const auto mask = static_cast<quint8>(0x80 >> (channel - 1));
        quint8& byte = img.InputBytes2(c, d);
        byte = static_cast<quint8>(on ? (byte | mask) : (byte & ~mask));
    }
    CommandLayer& layer = plant.commands;
    // The request is served once, after the change, so the image passed on already holds the new
    // bit. A refused address returns earlier and leaves the request standing for the next accepted
    // write.
    if (layer.SaveDebugChannels) {
        SaveDebugChannelStatus(plant.settings.CommutPath, img, c, d);
        layer.SaveDebugChannels = false;
    }
}

void SetEquipMainRegBit(PlantContext& plant, int index, int on)
{
    const EquipRecord* eq = Item(plant, index);
    if (eq == nullptr)
        return;
    const ChanRecord& coil = eq->Chan[0];
    const ChanRecord& input = eq->Chan[1];
    // Channel holds a bit mask here, not a channel number: 4 means bit 2. The two rows go to
    // different images, each with its own register offset.
    ChangeMask(plant.tables.Images.ModbusRegA, coil.Controller, coil.Card + plant.modbus.CoilRegShift, coil.Channel, on != 0);
    ChangeMask(plant.tables.Images.ModbusRegC, input.Controller, input.Card + plant.modbus.InpRegShift, input.Channel, on != 0);
}

void SetEquipRegBit(PlantContext& plant, int index, int channel, int on)
{
    if (const ChanRecord* row = Row(plant, index, channel))
        ChangeMask(plant.tables.Images.ModbusRegC, row->Controller, row->Card + plant.modbus.InpRegShift, row->Channel, on != 0);
}

void SetRegisterBits(PlantContext& plant, int device, int reg, int mask, int on)
{
    // A negative `on` clears here, while the item setters take any non-zero value, -1 included, as
    // set.
    ChangeMask(plant.tables.Images.ModbusRegC, device, reg + plant.modbus.InpRegShift, mask, on >= 1);
}

void SetEquipMainRegBitWide(PlantContext& plant, int index, int on)
{
    const EquipRecord* eq = Item(plant, index);
    if (eq == nullptr)
        return;
    // This only raises the request; ChangeMask does not serve it, the next accepted SetOutputBit
    // does.
    plant.commands.SaveDebugChannels = true;
    for (int row = 0; row < 2; ++row) {
        const ChanRecord& chan = eq->Chan[static_cast<size_t>(row)];
        ChangeMask(plant.tables.Images.ModbusRegB, chan.Controller, chan.Card, chan.Channel, on != 0);
    }
}

void SetEquipRegBitWide(PlantContext& plant, int index, int channel, int on)
{
    if (const ChanRecord* row = Row(plant, index, channel))
        ChangeMask(plant.tables.Images.ModbusRegB, row->Controller, row->Card, row->Channel, on != 0);
}

void SetRegisterBitsWide(PlantContext& plant, int device, int reg, int mask, int on)
{
    ChangeMask(plant.tables.Images.ModbusRegB, device, reg, mask, on >= 1);
}

bool SetOutputState(PlantContext& plant, int controller, int card, int channel, quint8 value)
{
    // A zero part would become -1 in the image's 0-based indices; the remaining bounds are left to
    // Set.
    if (controller == 0 || card == 0 || channel == 0)
        return false;
    return plant.tables.Images.OutputImage.Set(value, controller - 1, card - 1, channel - 1);
}

void InitSensorInputs(PlantContext& plant, int equip, int slot)
{
    const EquipRecord* eq = Item(plant, equip);
    const SensorRecord* sensor = plant.tables.Sensors.At(equip, slot);
    if (eq == nullptr || sensor == nullptr || sensor->Kind == 0 || sensor->Kind > 3)
        return;
    const int source = sensor->Source;
    // Source 3 goes to the discrete inputs and 2 to the holding registers, with addr.Channel as a
    // bit mask. Any other source takes it as a channel number, and the item's Subnet picks words
    // or board bytes.
    auto write = [&](const ChanRecord& addr, int level) {
        if (source == 3)
            SetRegisterBits(plant, addr.Controller, addr.Card, addr.Channel, level);
        else if (source == 2)
            SetRegisterBitsWide(plant, addr.Controller, addr.Card, addr.Channel, level);
        else
            SetOutputBit(plant, addr.Controller, addr.Card, addr.Channel, level, eq->Subnet);
    };

    if (sensor->Kind == 2 || sensor->Kind == 3) {
        // The normal combination is the first state whose action word is 0; a
        // sensor without one starts from combination 0. Its bits go to the
        // inputs most significant first.
        const int inputs = sensor->Kind;
        int normal = 0;
        for (int k = 0; k < (1 << inputs); ++k) {
            if (sensor->Flags[static_cast<size_t>(k)] == 0) {
                normal = k;
                break;
            }
        }
        // With three inputs and normal = 5 (binary 101), addresses 0, 1 and 2 receive 1, 0 and 1.
        for (int a = 0; a < inputs; ++a)
            write(sensor->Addr[static_cast<size_t>(a)], (normal >> (inputs - 1 - a)) & 1);
        return;
    }

    // Binary sensor: a sensor in repair keeps whatever its input holds.
    if (sensor->Flags[0] < 0)
        return;
    const ChanRecord& addr = sensor->Addr[0];
    // Only the two register sources are checked here; for the others SetOutputBit applies its own
    // controller, card and channel limits.
    if ((source == 2 || source == 3)
        && CheckSensorAddr(plant.tables.Controllers, addr.Controller, addr.Card, addr.Channel, source) < 0)
        return;
    write(addr, (sensor->Flags[0] & SensorFlag::NormLow) != 0 ? 0 : 1);
}

void InitEquipRegOutputs(PlantContext& plant)
{
    // Items start at 1, so the last index is the smaller of the count and size - 1: a count of 500
    // with 301 records stops at 300, and an empty table gives -1 and no pass.
    const int last = std::min<int>(plant.tables.EquipCount, static_cast<int>(plant.tables.Equip.size()) - 1);
    for (int i = 1; i <= last; ++i) {
        for (int slot = 0; slot < SensorSlots; ++slot)
            InitSensorInputs(plant, i, slot);
    }
}

void InitEquipOutputs(PlantContext& plant)
{
    const int last = std::min<int>(plant.tables.EquipCount, static_cast<int>(plant.tables.Equip.size()) - 1);
    for (int i = 1; i <= last; ++i) {
        const EquipRecord& eq = plant.tables.Equip[static_cast<size_t>(i)];
        // Only direct inputs (0) and discrete-input registers (3) are prepared; other items keep
        // what their inputs already hold.
        if (eq.InUse == 0 || (eq.DataSource != 0 && eq.DataSource != 3))
            continue;
        auto set = [&](int row, bool on) {
            const ChanRecord& chan = eq.Chan[static_cast<size_t>(row)];
            // Direct inputs are written with subnet 0 whatever the item's Subnet says, so they
            // land in InputWords.
            if (eq.DataSource == 0)
                SetOutputBit(plant, chan.Controller, chan.Card, chan.Channel, on ? 255 : 0, 0);
            else
                SetRegisterBits(plant, chan.Controller, chan.Card, chan.Channel, on ? 1 : 0);
        };
        // Bit 0 of row 3's flags picks the gate pattern: when set, row 3 goes high and row 2 is
        // left alone; when clear, row 3 goes low and row 2 high.
        if (eq.Mode == ElementMode::Gate) {
            // The inputs a closed gate reports, as the close command leaves them.
            if ((eq.Chan[3].Flags & 1) != 0) {
                set(3, true);
            } else {
                set(3, false);
                set(2, true);
            }
        } else if (eq.Mode == ElementMode::Machine && eq.PictureType == PictureKind::MonitorChannel
            && (eq.Flags & 1) != 0) {
            set(1, true);
        }
    }
}

}  // namespace granary
