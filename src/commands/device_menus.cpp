/*
 * Decides which menu a process device or silo selection opens and carries out the menu items that
 * need the device object. An item's index leads both to its plan record and, through DevicePart,
 * to a device object that may be absent. Going into or out of repair changes that state first,
 * then runs the main window's repair command and stores the record.
 */
#include "commands/device_menus.h"

#include "commands/element_record_save.h"
#include "commands/machine_menu.h"
#include "devices/device_collection.h"
#include "devices/device_menu_services.h"
#include "model/equip_index.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"
#include "util/text_trim.h"

#include <QLoggingCategory>

namespace granary {

namespace {

Q_LOGGING_CATEGORY(lcDeviceMenus, "granary.menus")

constexpr quint32 RepairBit = 0x80000000u;  // RepairMark: stored in repair
constexpr quint8 RouteStartPoint = 1;

// Gives null both when the index has no device object and when the object does not implement Part,
// so callers need only one test.
template <typename Part> Part* DevicePart(PlantContext& plant, int index)
{
    const auto it = plant.devices.Items.find(index);
    if (it == plant.devices.Items.end())
        return nullptr;
    return dynamic_cast<Part*>(it->second.get());
}

}  // namespace

DeviceMenuKind DeviceMenuFor(const PlantContext& plant, int index)
{
    if (!IsEquipIndex(plant.tables, index))
        return DeviceMenuKind::None;
    switch (plant.tables.Equip[static_cast<size_t>(index)].Mode) {
    case ElementMode::GrainRegulator: return DeviceMenuKind::URZ;
    case ElementMode::Humidifier: return DeviceMenuKind::Humidifier;
    case ElementMode::SiloSelection: return DeviceMenuKind::SilSel;
    default: return DeviceMenuKind::None;
    }
}

bool SilSelTripperItemsShown(const PlantContext& plant, int index)
{
    // An index outside the tables counts as no start point, so the tripper items are shown for it.
    return !IsEquipIndex(plant.tables, index) || plant.tables.Equip[static_cast<size_t>(index)].PointRole != RouteStartPoint;
}

bool DeviceSetTaskShow(PlantContext& plant, int index)
{
    if (auto* windows = DevicePart<DeviceTaskWindows>(plant, index)) {
        windows->SetTaskShow();
        return true;
    }
    qCInfo(lcDeviceMenus).noquote() << QStringLiteral("item %1: no device object for its control window").arg(index);
    return false;
}

MenuRequest mnuInHumChange_Click(PlantContext& plant, int index)
{
    if (!IsEquipIndex(plant.tables, index) || !DevicePart<HumidityWatch>(plant, index))
        return {};
    // The repair notice comes after the device check, so an item without a humidity watch gets the
    // empty request even while in repair.
    if (plant.tables.EquipState[static_cast<size_t>(index)].InRepair != 0)
        return { MenuWindow::frmRepair, index };
    return { MenuWindow::frmInHumChange, index };
}

void DeviceSetRepair(PlantContext& plant, int index, bool inRepair)
{
    if (!IsEquipIndex(plant.tables, index))
        return;
    // The device acts on its own item whatever element the mimic has
    // current; once its repair state changed, the main window's repair
    // command ("РЕМОНТ" or "СНЯТЬ С РЕМОНТА") runs on that item.
    bool changed = false;
    if (auto* device = DevicePart<DeviceRepairState>(plant, index)) {
        changed = device->SetRepair(inRepair);
    } else {
        EquipRecord& eq = plant.tables.Equip[static_cast<size_t>(index)];
        EquipStateRecord& st = plant.tables.EquipState[static_cast<size_t>(index)];
        // Without a device object the state is kept here. Asking for the state the item already
        // has changes nothing and runs no repair command.
        changed = (st.InRepair != 0) != inRepair;
        if (changed) {
            st.InRepair = inRepair ? 1 : 0;
            // Unsigned arithmetic lets the top bit change while the lower 31 stay: a mark of 5
            // becomes 0x80000005, which reads as negative, and leaving repair gives 5 again.
            const quint32 mark = static_cast<quint32>(eq.RepairMark);
            eq.RepairMark = static_cast<qint32>(inRepair ? (mark | RepairBit) : (mark & ~RepairBit));
        }
    }
    if (changed)
        mnuEquip1_Click(plant, inRepair ? MachineMenuItem::Repair : MachineMenuItem::NoRepair, index);
    SaveElementRecord(plant, index);
}

SiloControlChoice mnuSilSelControl_Click(const PlantContext& plant, int index, int binBlockCount)
{
    SiloControlChoice choice;
    if (binBlockCount != 0) {
        choice.OpenWindow = true;
        return choice;
    }
    // An invalid index still gets the message, with an empty name between the quotes of the
    // caption.
    const QString name = IsEquipIndex(plant.tables, index) ? TrimPlanText(plant.tables.Equip[static_cast<size_t>(index)].Name) : QString();
    choice.Text = DeviceMenuText::NoSilos;
    choice.Caption = QStringLiteral("Выбор силосов '") + name + QStringLiteral("' - Управление");
    return choice;
}

}  // namespace granary
