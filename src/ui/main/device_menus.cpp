#include "ui/main/device_menus.h"

#include "commands/device_menus.h"
#include "plant/plant_context.h"
#include "util/form_helpers.h"

#include <QAction>
#include <QMenu>

namespace granary {

frmForMenu::frmForMenu(PlantContext& plant, QObject* parent)
    : QObject(parent)
    , plant_(plant)
{
    Build();
}

frmForMenu::~frmForMenu()
{
    for (auto& [name, menu] : menus_)
        delete menu;
}

QMenu* frmForMenu::AddMenu(const QString& name, const QString& caption)
{
    auto* menu = new QMenu(caption);
    menu->setObjectName(name);
    menus_[name] = menu;
    return menu;
}

void frmForMenu::AddItem(QMenu* menu, const QString& name, const QString& caption, bool hidden, bool disabled)
{
    QAction* item = name.isEmpty() || caption.isEmpty() ? menu->addSeparator() : menu->addAction(caption);
    if (!name.isEmpty()) {
        item->setObjectName(name);
        items_[name] = item;
    }
    item->setVisible(!hidden);
    item->setEnabled(!disabled);
    if (!caption.isEmpty() && !name.isEmpty())
        connect(item, &QAction::triggered, this, [this, name] { Run(name); });
}

void frmForMenu::Build()
{
    const QString sep;
    QMenu* urz = AddMenu(QStringLiteral("mnuURZ"), QStringLiteral("УРЗ"));
    AddItem(urz, QStringLiteral("mnuURZOn"), QStringLiteral("Включить"));
    AddItem(urz, QStringLiteral("mnuURZOff"), QStringLiteral("Выключить"));
    AddItem(urz, sep, sep);
    AddItem(urz, QStringLiteral("mnuURZControl"), QStringLiteral("УПРАВЛЕНИЕ"));
    AddItem(urz, sep, sep);
    AddItem(urz, QStringLiteral("mnuURZProp"), QStringLiteral("Свойства"));
    AddItem(urz, QStringLiteral("mnuURZStateHistory"), QStringLiteral("История состояний"));
    AddItem(urz, QStringLiteral("mnuURZTool"), QStringLiteral("Дополнительные свойства"), false, true);
    AddItem(urz, sep, sep);
    AddItem(urz, QStringLiteral("mnuURZRepair"), QStringLiteral("Ремонт"));
    AddItem(urz, QStringLiteral("mnuURZUnrepair"), QStringLiteral("Снять с ремонта"));

    QMenu* hum = AddMenu(QStringLiteral("mnuHumidifier"), QStringLiteral("Увлажнение"));
    AddItem(hum, QStringLiteral("mnuHumidifierOn"), QStringLiteral("Включить"));
    AddItem(hum, QStringLiteral("mnuHumidifierOff"), QStringLiteral("Выключить"));
    AddItem(hum, sep, sep);
    AddItem(hum, QStringLiteral("mnuHumidifierControl"), QStringLiteral("УПРАВЛЕНИЕ"));
    AddItem(hum, QStringLiteral("mnuInHumChange"), QStringLiteral("Изменение входной влажности"));
    AddItem(hum, sep, sep);
    AddItem(hum, QStringLiteral("mnuHumidifierProp"), QStringLiteral("Свойства"));
    AddItem(hum, QStringLiteral("mnuHumStateHistory"), QStringLiteral("История состояний"));
    AddItem(hum, QStringLiteral("mnuHumidifierTool"), QStringLiteral("Дополнительные свойства"));
    AddItem(hum, sep, sep);
    AddItem(hum, QStringLiteral("mnuHumidifierRepair"), QStringLiteral("Ремонт"));
    AddItem(hum, QStringLiteral("mnuHumidifierUnrepair"), QStringLiteral("Снять с ремонта"));

    QMenu* sil = AddMenu(QStringLiteral("mnuSilSel"), QStringLiteral("Выбор силосов"));
    AddItem(sil, QStringLiteral("mnuSilSelControl"), QStringLiteral("Выбор силосов"));
    AddItem(sil, sep, sep);
    AddItem(sil, QStringLiteral("mnuSilSelTrollStop"), QStringLiteral("СТОП ТЕЛЕЖКИ"));
    AddItem(sil, QStringLiteral("mnuSilSelTrollPos"), QStringLiteral("УСТАНОВИТЬ ПОЗИЦИЮ ТЕЛЕЖКИ"));
    AddItem(sil, QStringLiteral("mnuSilSelTrollLft"), QStringLiteral("КОРРЕКЦИЯ ПОЗИЦИИ <<--"));
    AddItem(sil, QStringLiteral("mnuSilSelTrollRgt"), QStringLiteral("КОРРЕКЦИЯ ПОЗИЦИИ -->>"));
    AddItem(sil, QStringLiteral("mnuSilSelTrollDetPos"), QStringLiteral("СОСТОЯНИЕ ТЕЛЕЖКИ"), true, true);
    AddItem(sil, QStringLiteral("mnuSilSelTrollSeparator"), sep, true);
    AddItem(sil, QStringLiteral("mnuSilSelProp"), QStringLiteral("Свойства"));
    AddItem(sil, QStringLiteral("mnuSilSellHistory"), QStringLiteral("История состояний"));
}

QMenu* frmForMenu::Menu(const QString& name) const
{
    const auto it = menus_.find(name);
    return it == menus_.end() ? nullptr : it->second;
}

QAction* frmForMenu::Item(const QString& name) const
{
    const auto it = items_.find(name);
    return it == items_.end() ? nullptr : it->second;
}

QMenu* frmForMenu::Prepare(int index)
{
    element_ = index;
    switch (DeviceMenuFor(plant_, index)) {
    case DeviceMenuKind::URZ:
        return Menu(QStringLiteral("mnuURZ"));
    case DeviceMenuKind::Humidifier:
        return Menu(QStringLiteral("mnuHumidifier"));
    case DeviceMenuKind::SilSel: {
        const bool shown = SilSelTripperItemsShown(plant_, index);
        for (const char* name : { "mnuSilSelTrollStop", "mnuSilSelTrollPos", "mnuSilSelTrollLft", "mnuSilSelTrollRgt" }) {
            QAction* item = Item(QString::fromLatin1(name));
            item->setEnabled(shown);
            item->setVisible(shown);
        }
        Item(QStringLiteral("mnuSilSelTrollSeparator"))->setVisible(shown);
        return Menu(QStringLiteral("mnuSilSel"));
    }
    case DeviceMenuKind::None:
        break;
    }
    return nullptr;
}

void frmForMenu::ElementMouseDown(int index, int curDeviceEquip, QPoint globalPos)
{
    if (index != curDeviceEquip)
        return;
    QMenu* menu = Prepare(index);
    if (!menu)
        return;
    if (popup)
        popup(menu, globalPos);
    else
        menu->popup(globalPos);
}

void frmForMenu::Run(const QString& name)
{
    const int index = element_;
    auto main = [this](const char* item, int arrayIndex = -1) {
        if (runMainItem)
            runMainItem(QString::fromLatin1(item), arrayIndex);
    };
    auto window = [this, index](MenuWindow w) {
        if (showWindow && w != MenuWindow::None)
            showWindow(MenuRequest { w, index });
    };
    if (name == QStringLiteral("mnuURZOn") || name == QStringLiteral("mnuHumidifierOn"))
        main("mnuEquip1", 2);
    else if (name == QStringLiteral("mnuURZOff") || name == QStringLiteral("mnuHumidifierOff"))
        main("mnuEquip1", 0);
    else if (name == QStringLiteral("mnuURZStateHistory") || name == QStringLiteral("mnuHumStateHistory")
        || name == QStringLiteral("mnuSilSellHistory")) {
        if (showHistory)
            showHistory();
    } else if (name == QStringLiteral("mnuSilSelTrollStop"))
        main("mnuTrollStop");
    else if (name == QStringLiteral("mnuSilSelTrollPos"))
        main("mnuTrollPos");
    else if (name == QStringLiteral("mnuSilSelTrollLft"))
        main("mnuTrollLft");
    else if (name == QStringLiteral("mnuSilSelTrollRgt"))
        main("mnuTrollRgt");
    else if (name == QStringLiteral("mnuURZControl") || name == QStringLiteral("mnuHumidifierControl"))
        DeviceSetTaskShow(plant_, index);
    else if (name == QStringLiteral("mnuInHumChange")) {
        const MenuRequest request = mnuInHumChange_Click(plant_, index);
        if (showWindow && request.Window != MenuWindow::None)
            showWindow(request);
    } else if (name == QStringLiteral("mnuURZRepair") || name == QStringLiteral("mnuHumidifierRepair"))
        DeviceSetRepair(plant_, index, true);
    else if (name == QStringLiteral("mnuURZUnrepair") || name == QStringLiteral("mnuHumidifierUnrepair"))
        DeviceSetRepair(plant_, index, false);
    else if (name == QStringLiteral("mnuURZProp"))
        window(MenuWindow::frmURZ);
    else if (name == QStringLiteral("mnuHumidifierProp"))
        window(MenuWindow::prop_Humidifier);
    else if (name == QStringLiteral("mnuHumidifierTool"))
        window(MenuWindow::frmHumidifierTool);
    else if (name == QStringLiteral("mnuSilSelProp"))
        window(MenuWindow::frmSilagesSelProp);
    else if (name == QStringLiteral("mnuSilSelControl")) {
        const SiloControlChoice choice = mnuSilSelControl_Click(plant_, index, binBlockCount ? binBlockCount(index) : 0);
        // Value 1: the selection window opens in its operator mode; each
        // choice opens one more.
        if (choice.OpenWindow && showWindow)
            showWindow(MenuRequest { MenuWindow::frmSilagesSelProp, index, 1 });
        else if (!choice.OpenWindow)
            ShowMessageWhileActive(plant_.dialogs, choice.Text, choice.Caption);
    }
}

}  // namespace granary
