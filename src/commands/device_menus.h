#pragma once
// The pop-up menus of the process devices (grain-stream regulators, element
// mode 130; humidifiers, 131) and of the silo selections (71): which menu an
// element opens and what the items that are not handed to the main window's
// own menu commands do. The menus themselves are ui/main/device_menus.h.
#include "commands/menu_windows.h"

#include <QString>

namespace granary {

struct PlantContext;

enum class DeviceMenuKind { None, URZ, Humidifier, SilSel };

// The menu of element `index` by its mode.
DeviceMenuKind DeviceMenuFor(const PlantContext& plant, int index);
// A silo selection that is a route start point offers no tripper items.
bool SilSelTripperItemsShown(const PlantContext& plant, int index);

// "УПРАВЛЕНИЕ": the device opens its control window; false when no device
// object stands behind the element.
bool DeviceSetTaskShow(PlantContext& plant, int index);
// "Изменение входной влажности": the humidity-watch window, or the repair
// notice while the device is in repair; None without a humidifier object.
MenuRequest mnuInHumChange_Click(PlantContext& plant, int index);
// "Ремонт" / "Снять с ремонта": the element goes into or out of repair when
// it is not already there (a device going in drops its working values); the
// element's record is stored either way.
void DeviceSetRepair(PlantContext& plant, int index, bool inRepair);

// "Выбор силосов": the operator's silo window for a selection with bin
// blocks, else the message.
struct SiloControlChoice
{
    bool OpenWindow = false;
    QString Text;  // the message when there is nothing to control
    QString Caption;
};
SiloControlChoice mnuSilSelControl_Click(const PlantContext& plant, int index, int binBlockCount);

namespace DeviceMenuText {
inline const QString NoSilos = QStringLiteral("Силосов для управления нет!");
}  // namespace DeviceMenuText

}  // namespace granary
