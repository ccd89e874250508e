#include "ui/main/element_menus.h"

#include "commands/flap3_commands.h"
#include "commands/gate_commands.h"
#include "commands/single_machine.h"
#include "mimic/mimic_selection.h"
#include "model/equip_kinds.h"
#include "model/tables.h"
#include "model/settings.h"
#include "plant/gate_view.h"
#include "plant/plant_context.h"

#include <QKeySequence>

namespace granary {

namespace {

struct ItemDef
{
    const char* name;
    int index;  // element of a control array, -1 for a single item
    const char* caption;
    int marks;
    const char* shortcut;  // shown beside the caption; the keys are the main window's
};

struct MenuDef
{
    const char* name;
    const char* caption;
    std::vector<ItemDef> items;
};

constexpr int Hidden = ElementMenus::Hidden;
constexpr int Disabled = ElementMenus::Disabled;
constexpr int Separator = ElementMenus::Separator;

// Every pop-up parent of the main window, its items in order, as designed.
const std::vector<MenuDef>& MenuTable()
{
    static const std::vector<MenuDef> menus = {
    { "mnuEquip", "УСТРОЙСТВО", {
        { "mnuEquip1", 0, "ВЫКЛЮЧИТЬ", 0, "" },
        { "mnuEquip1", 1, "------------------", Disabled, "" },
        { "mnuEquip1", 2, "ВКЛЮЧИТЬ", 0, "" },
        { "mnuEquip1", 3, "БЛОКИРОВАТЬ", 0, "" },
        { "mnuEquip1", 4, "ДЕБЛОКИРОВАТЬ", 0, "" },
        { "mnuEquip1", 5, "РЕМОНТ", 0, "F7" },
        { "mnuEquip1", 6, "СНЯТЬ С РЕМОНТА", 0, "" },
        { "mnuEquip1", 7, "Отключить Звонок", Hidden|Disabled, "" },
        { "mnuEquip1", 8, "Подключить Звонок", Hidden|Disabled, "" },
        { "mnuEquip1", 9, "СОСТОЯНИЕ ДАТЧИКОВ", 0, "F2" },
        { "mnuEquip1", 10, "СВОЙСТВА", 0, "F3" },
        { "mnuEquip1", 11, "СОСТОЯНИЕ", Hidden|Disabled, "" },
        { "mnuEquip1", 12, "ИСТОРИЯ СОСТОЯНИЙ", 0, "F4" },
        { "mnuEquip1", 13, "АВАРИЯ ПУСКАТЕЛЬ", 0, "" },
        { "mnuEquip1", 14, "НЕИСПРАВНО --", 0, "" },
        { "mnuEquip1", 15, "НЕИСПРАВНО ++", 0, "" },
        { "mnuEquip1", 16, "ИСПРАВНО", 0, "" },
        { "mnuEquip1", 17, "ВКЛЮЧЕНО ВРУЧНУЮ", 0, "" },
        { "mnuEquip1", 18, "ВЫКЛЮЧЕНО ВРУЧНУЮ", 0, "" },
        { "mnuEquip1", 19, "ПОДТВЕРДИТЬ ЗАВЕРШЕНИЕ ПЕРЕМЕЩЕНИЯ В СИЛОС", 0, "" },
        { "mnuEquip1", 20, "Отладка штрих-кода", 0, "" },
        { "mnuEquip1", 21, "Ввод параметров ПИД-регулятора", 0, "" },
        { "mnuEquip1", 22, "СНЯТЬ С РЕМОНТА И СРАЗУ ЖЕ ВКЛЮЧИТЬ", 0, "" },
    } },
    { "mnuChannInput", "Входной канал", {
        { "mnuChanInp_Prop", -1, "СВОЙСТВА", 0, "" },
        { "mnuChanInp_Repair", -1, "РЕМОНТ", 0, "" },
        { "mnuChanInp_RepairNo", -1, "СНЯТЬ С РЕМОНТА", 0, "" },
        { "mnuChanInp_Hist", -1, "ИСТОРИЯ СОСТОЯНИЙ", 0, "" },
    } },
    { "mnuFlap", "ПЕРЕКИДН.КЛАПАНА", {
        { "mnuFlap1", 0, "СТОП", 0, "" },
        { "mnuFlap1", 1, "<--- ^", 0, "" },
        { "mnuFlap1", 2, "---> v", 0, "" },
        { "mnuFlap1", 3, "СВОЙСТВА", 0, "" },
        { "mnuFlap1", 4, "ИСТОРИЯ СОСТОЯНИЙ", 0, "" },
        { "mnuFlap1", 5, "РЕМОНТ", 0, "" },
        { "mnuFlap1", 6, "СНЯТЬ С РЕМОНТА", 0, "" },
    } },
    { "mnuFlap3", "ПЕРЕКИДНОЙ КЛАПАН НА  3 ПОЗИЦИИ", {
        { "mnuFlap3Stop", -1, "СТОП", 0, "" },
        { "mnuFlap3LEFT", -1, "<-- ВЛЕВО ", 0, "" },
        { "mnuFlap3Right", -1, "ВПРАВО -->", 0, "" },
        { "mnuFlap3Down", -1, "ВНИЗ V", 0, "" },
        { "mnuFlap3Repare", -1, "РЕМОНТ", 0, "" },
        { "mnuFlap3NoRepare", -1, "СНЯТЬ С  РЕМОНТА", 0, "" },
        { "mnuFlap3Addr", -1, "СВОЙСТВА", 0, "" },
        { "mnuFlap3Status", -1, "СОСТОЯНИЕ", Hidden|Disabled, "" },
    } },
    { "mnuGate", "ЗАДВИЖКА", {
        { "mnuGateOff", -1, "ЗАКРЫТЬ", 0, "" },
        { "mnuGateStop", -1, "СТОП", 0, "" },
        { "mnuGateOn", -1, "ОТКРЫТЬ", 0, "" },
        { "mnuGateRepare", -1, "РЕМОНТ", 0, "" },
        { "mnuGateNoRepare", -1, "СНЯТЬ С РЕМОНТА", 0, "" },
        { "mnuGateAddr", -1, "СВОЙСТВА", 0, "" },
        { "mnuGateHistory", -1, "ИСТОРИЯ СОСТОЯНИЙ", 0, "" },
        { "mnuAccidGate", -1, "АВАРИЯ", 0, "" },
        { "mnuGateAuto", -1, "АВТОМАТИЧЕСКИЙ РЕЖИМ", Hidden|Disabled, "" },
        { "mnuStartFailure", -1, "НЕ ВКЛЮЧАТЬ ПРИ ПУСКЕ", 0, "" },
        { "mnuGateOp", -1, "ЗАКР/ОТКР ЗАДВИЖКИ", 0, "" },
    } },
    { "mnuTap", "КРАН", {
        { "mnuTapOpen", -1, "открыть", 0, "" },
        { "mnuTapClose", -1, "закрыть", 0, "" },
        { "mnuTapAddr", -1, "СВОЙСТВА", 0, "" },
    } },
    { "mnuCooler", "ОХЛАДИТЕЛЬ", {
        { "mnuCoolerHand", -1, "перевод в ручн режим", 0, "" },
        { "mnuCoolerAuto", -1, "перевод в автомат. режим", 0, "" },
        { "mnuCoolerOn", -1, "включить ", 0, "" },
        { "mnuCoolerOff", -1, "выключить ", 0, "" },
        { "mnuCoolerSeparator", -1, "-", Separator, "" },
        { "mnuCoolerReg", -1, "автомат", Disabled, "" },
    } },
    { "mnuRev", "РЕВЕРС.КОНВЕЙЕР", {
        { "mnuRevLeft", -1, "<--- V", 0, "" },
        { "mnuRevRight", -1, "---> ^", 0, "" },
        { "mnuRevStop", -1, "СТОП", 0, "" },
        { "mnuRevRepair", -1, "РЕМОНТ", 0, "" },
        { "mnuRevNoRepair", -1, "СНЯТЬ С РЕМОНТА", 0, "" },
        { "mnuRevAddr", -1, "СВОЙСТВА", 0, "" },
        { "mnuRevStatus", -1, "СОСТОЯНИЕ", Hidden|Disabled, "" },
        { "mnuHistoryR", -1, "ИСТОРИЯ СОСТОЯНИЙ", 0, "" },
    } },
    { "mnuTube", "ПОВОРОТНАЯ ТРУБА", {
        { "mnuTubeStop", -1, "СТОП", 0, "" },
        { "mnuTubeON", -1, "УСТАНОВИТЬ ПОЗИЦИЮ", 0, "" },
        { "mnuTubeDebugOFF", -1, "СНЯТЬ ПОЗИЦИЮ", 0, "" },
        { "mnuTubeRepair", -1, "РЕМОНТ", 0, "" },
        { "mnuTubeNoRepair", -1, "СНЯТЬ С РЕМОНТА", 0, "" },
        { "mnuTubeAddr", -1, "СВОЙСТВА", 0, "" },
        { "mnuTubHistory", -1, "ИСТОРИЯ СОСТОЯНИЙ", 0, "" },
        { "mnuTubeFloatStatus", -1, "ТЕКУЩЕЕ СОСТОЯНИЕ", 0, "" },
    } },
    { "mnuTubeDebug", "ОТЛАДКА ТРУБ", {
        { "mnuTubeDebugON", -1, "УСТАНОВИТЬ ПОЗ", 0, "" },
        { "mnuTubeAddr1", -1, "СВОЙСТВА", 0, "" },
    } },
    { "mnuAnalog", "АНАЛОГОВЫЙ КАНАЛ", {
        { "mnuAnalogProp", -1, "Свойства", 0, "" },
        { "mnuAnalogCalib", -1, "Калибровка", 0, "" },
        { "mnuViewCalib", -1, "Просмотр/Ввод калибр.точек", 0, "" },
        { "mnuImitAn", -1, "Отладка", Hidden|Disabled, "" },
        { "mnuAnalogCorr", -1, "Коррекция", Hidden|Disabled, "" },
        { "mnuAnalogGraf", -1, "График", 0, "" },
    } },
    { "mnuBunk", "БУНКЕР", {
        { "mnuBunk1", 0, "СВОЙСТВА", 0, "" },
        { "mnuBunk1", 1, "ИСТОРИЯ СОСТОЯНИЙ", 0, "" },
        { "mnuBunk1", 2, "Ремонт", Hidden|Disabled, "" },
        { "mnuBunk1", 3, "Снять с ремонта", Hidden|Disabled, "" },
        { "mnuBunk1", 4, "ВВОД КУЛЬТУРЫ", Hidden|Disabled, "" },
        { "mnuBunk1", 5, "CБРОСИТЬ МАССУ В БУНКЕРЕ", Hidden|Disabled, "" },
    } },
    { "mnuSylSys", "СИСТЕМА СИЛОСОВ", {
        { "mnuTrollStop", -1, "СТОП ТЕЛЕЖКИ", 0, "" },
        { "mnuTrollPos", -1, "УСТАНОВИТЬ ПОЗИЦИЮ ТЕЛЕЖКИ", 0, "" },
        { "mnuTrollLft", -1, "КОРРЕКЦИЯ ПОЗИЦИИ <<--", 0, "" },
        { "mnuTrollRgt", -1, "КОРРЕКЦИЯ ПОЗИЦИИ -->>", 0, "" },
        { "mnuTrollDetPos", -1, "СОСТОЯНИЕ ТЕЛЕЖКИ", Hidden|Disabled, "" },
        { "mnuSylProp", -1, "СВОЙСТВА", 0, "" },
        { "mnuSylHistory", -1, "ИСТОРИЯ СОСТОЯНИЙ", 0, "" },
        { "mnuSylCulture", -1, "ВВОД КУЛЬТУРЫ", 0, "" },
    } },
    { "mnuTubeG", "ПОВОРОТНАЯ ТРУБА ИЗ ЗАДВИЖЕК", {
        { "mnuTubeONG", -1, "УСТАНОВИТЬ ПОЗИЦИЮ", 0, "" },
        { "mnuTubeCloseG", -1, "ЗАКРЫТЬ ВСЕ ЗАДВИЖКИ ПОВ.ТРУБЫ", 0, "" },
        { "mnuTubeAddrG", -1, "СВОЙСТВА", 0, "" },
    } },
    { "mnuText", "ПОЛЕ ВЫВОДА", {
        { "mnuSetMass", -1, "Установить задание", 0, "" },
        { "mnuTextAddr", -1, "Свойства", 0, "" },
        { "mnuTextSet", -1, "Настройки", 0, "" },
    } },
    { "mnuPulse", "Канал импульсный", {
        { "mnuPulseAddr", -1, "СВОЙСТВА", 0, "" },
        { "mnuPulseRepair", -1, "РЕМОНТ", 0, "" },
        { "mnuPulseDeRepair", -1, "СНЯТЬ С РЕМОНТА", 0, "" },
    } },
    { "mnuRegulator", "ПИД-РЕГУЛЯТОР", {
        { "mnuPIDAddr", -1, "СВОЙСТВА", 0, "" },
        { "mnuPIDRepair", -1, "ПЕРЕВЕСТИ В РУЧН.РЕЖИМ", 0, "" },
        { "mnuPIDDerepair", -1, "ПЕРЕВЕСТИ В АВТОМАТИЧЕСКИЙ РЕЖИМ", 0, "" },
        { "mnuPIDParam", -1, "ПАРАМЕТРЫ", 0, "" },
    } },
    { "mnuRegulator1", "РЕГУЛЯТОР+ЧАСТОТН", {
        { "mnuOffRegul1", -1, "ВЫКЛЮЧИТЬ РЕГУЛЯТОР", 0, "" },
        { "mnuPIDAddr1", -1, "СВОЙСТВА", 0, "" },
        { "mnuPIDParam1", -1, "НАСТРОЙКИ", 0, "" },
    } },
    { "mnuInvert", "ИНВЕРТОРЫ", {
        { "mnuInvertorOper", -1, "ОПЕРАЦИИ", 0, "" },
        { "mnuInvertProp", -1, "СВОЙСТВА", 0, "" },
    } },
    { "mnuScale", "ВЕСЫ", {
        { "mnuScaleAddr", -1, "СВОЙСТВА", 0, "" },
        { "mnuScaleSet", -1, "НАСТРОЙКА", 0, "" },
    } },
    { "mnuWagon", "ЖД ПРИЕМ", {
        { "mnuWagonNum", -1, "НОМЕР ВАГОНА", 0, "" },
    } },
    { "mnuShaker", "ВСТРЯХИВАТЕЛЬ", {
        { "mnuShakerSwOff", -1, "ВЫКЛЮЧИТЬ", 0, "" },
        { "mnuShakerSwOn", -1, "ВКЛЮЧИТЬ", 0, "" },
        { "mnuShakerEx", -1, "НАСТРОЙКА", 0, "" },
    } },
    { "mnuLot", "ЛОТ", {
        { "mnuLotOper", -1, "ОКНО УПРАВЛЕНИЯ ЛОТОМ", 0, "" },
    } },
    { "mnuDebug", "ОТЛАДКА", {
        { "mnuDebugTime1", -1, " пуск/останов в реальном масшт ", 0, "" },
        { "mnuDebugTime2", -1, "ускорение пуска/остановки в 2 раза", 0, "" },
        { "mnuDebugTime5", -1, "ускорение пуска/остановки в 5 раз", 0, "" },
        { "mnuDebugTime10", -1, "ускорение пуска/остановки в 10 раз", 0, "" },
        { "mnuRestore", -1, "ВОССТАНОВИТЬ МАРШРУТ", Hidden|Disabled, "" },
        { "mnuResetAllChann", -1, "сбросить все каналы", 0, "" },
        { "mnuSetAllSensors", -1, "установить все датчики в состояние нормы", 0, "" },
    } },
    { "mnuRoute", "Маршруты", {
        { "mnuRouteBlock", -1, "БЛОКИРОВАНО", 0, "" },
        { "mnuRouteDeBlock", -1, "ДЕБЛОКИРОВАНО", 0, "" },
        { "mnuRouteStopAcc", -1, "ПРЕКРАЩАТЬ ПУСК ПРИ АВАРИИ", 0, "" },
        { "mnuRouteNoStopAcc", -1, "НЕ ПРЕКРАЩАТЬ ПУСК ПРИ АВАРИИ", 0, "" },
    } },
    { "mnuResRouteNoWork", "СБРОС НЕЗАПУЩЕННЫХ МАРШРУТОВ", {
        { "mnuResRoute", -1, "отменить незапущенный маршрут", 0, "" },
    } },
    { "mnuPutVal", "ПЕРЕДАЧА ДАННЫХ", {
    } },
    };
    return menus;
}

struct ItemHandler
{
    const char* name;
    void (ElementMenus::*single)();
    void (ElementMenus::*indexed)(int);
};

const std::vector<ItemHandler>& ItemHandlers()
{
    static const std::vector<ItemHandler> slots = {
        { "mnuEquip1", nullptr, &ElementMenus::mnuEquip1_Click },
        { "mnuFlap3Stop", &ElementMenus::mnuFlap3Stop_Click, nullptr },
        { "mnuGateStop", &ElementMenus::mnuGateStop_Click, nullptr },
        { "mnuStartFailure", &ElementMenus::mnuStartFailure_Click, nullptr },
        { "mnuGateOp", &ElementMenus::mnuGateOp_Click, nullptr },
    };
    return slots;
}

}  // namespace

ElementMenus::ElementMenus(PlantContext& plant, MimicSelection& selection, QObject* parent)
    : QObject(parent)
    , plant_(plant)
    , selection_(selection)
{
    std::map<QString, const ItemHandler*> slotByName;
    for (const ItemHandler& s : ItemHandlers())
        slotByName[QString::fromLatin1(s.name)] = &s;
    for (const MenuDef& m : MenuTable()) {
        // Pop-up parents are never part of a menu bar: each is a menu of its own.
        auto* menu = new QMenu();
        const QString menuName = QString::fromLatin1(m.name);
        menu->setObjectName(menuName);
        menu->setTitle(QString::fromUtf8(m.caption));
        menus_.push_back(menu);
        byName_[menuName] = menu;
        captions_[menuName] = QString::fromUtf8(m.caption);
        for (const ItemDef& it : m.items) {
            const QString name = QString::fromLatin1(it.name);
            QAction* action = nullptr;
            if (it.marks & Separator) {
                action = menu->addSeparator();
            } else {
                action = menu->addAction(QString::fromUtf8(it.caption));
            }
            action->setObjectName(it.index >= 0 ? name + QStringLiteral("_%1").arg(it.index) : name);
            action->setVisible(!(it.marks & Hidden));
            action->setEnabled(!(it.marks & Disabled));
            if (it.shortcut[0] != 0) {
                // Shown only: the keys reach the main window's key handler, so
                // the item must not take them as well.
                action->setShortcut(QKeySequence(QString::fromLatin1(it.shortcut)));
                action->setShortcutContext(Qt::WidgetShortcut);
                action->setShortcutVisibleInContextMenu(true);
            }
            items_[{ name, it.index }] = action;
            if (it.marks & Separator)
                continue;
            const auto s = slotByName.find(name);
            const ItemHandler* handler = s == slotByName.end() ? nullptr : s->second;
            const int index = it.index;
            connect(action, &QAction::triggered, this, [this, action, name, handler, index] {
                // The command layer's procedure for the item, where there is one.
                if (command && command(action, name, index))
                    return;
                if (handler == nullptr)
                    return;
                if (handler->indexed)
                    (this->*(handler->indexed))(index);
                else if (handler->single)
                    (this->*(handler->single))();
            });
        }
    }
    // The route-start exemption carries a check mark.
    if (QAction* a = Item(QStringLiteral("mnuStartFailure")))
        a->setCheckable(true);
    for (const char* name : { "mnuRouteBlock", "mnuRouteDeBlock", "mnuRouteStopAcc", "mnuRouteNoStopAcc" }) {
        if (QAction* a = Item(QString::fromLatin1(name)))
            a->setCheckable(true);
    }
}

ElementMenus::~ElementMenus()
{
    for (QMenu* m : menus_)
        delete m;
}

QMenu* ElementMenus::Menu(const QString& name) const
{
    const auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

QAction* ElementMenus::Item(const QString& name, int index) const
{
    const auto it = items_.find({ name, index });
    return it == items_.end() ? nullptr : it->second;
}

QStringList ElementMenus::MenuNames() const
{
    QStringList names;
    for (QMenu* m : menus_)
        names << m->objectName();
    return names;
}

QString ElementMenus::MenuCaption(const QString& name) const
{
    const auto it = captions_.find(name);
    return it == captions_.end() ? QString() : it->second;
}

void ElementMenus::Offer(const QString& name, bool on, int index)
{
    Offer(Item(name, index), on);
}

void ElementMenus::Offer(QAction* item, bool on)
{
    if (!item)
        return;
    item->setVisible(on);
    item->setEnabled(on);
}

void ElementMenus::PrepareEquipMenu(quint8 pictureType, bool repairAndStartMenuOn)
{
    const QString equip = QStringLiteral("mnuEquip1");
    Offer(equip, true, 0);
    Offer(equip, true, 2);
    Offer(equip, pictureType == PictureKind::BarcodeReader, 20);
    if (pictureType == PictureKind::StandaloneRegulator || pictureType == PictureKind::NetworkRegulator) {
        for (int i : { 0, 2, 20, 21 })
            Offer(equip, true, i);
    } else {
        Offer(equip, false, 21);
    }
    Offer(equip, repairAndStartMenuOn, 22);
}

void ElementMenus::PrepareBunkMenu(qint16 flags)
{
    Offer(QStringLiteral("mnuBunk1"), (flags & 0x1000) != 0, 5);
    Offer(QStringLiteral("mnuBunk1"), (flags & 0x800) != 0, 4);
}

void ElementMenus::PrepareGateMenu(bool hideSwitchingItems, bool workMode, double startExemption, qint16 flags)
{
    for (const char* name : { "mnuGateStop", "mnuGateOn", "mnuGateOff", "mnuGateRepare", "mnuGateNoRepare" }) {
        if (QAction* a = Item(QString::fromLatin1(name)))
            a->setVisible(!hideSwitchingItems);
    }
    // In network mode the mark stays as the item itself left it.
    if (!workMode) {
        if (QAction* a = Item(QStringLiteral("mnuStartFailure")))
            a->setChecked(startExemption > 0);
    }
    Offer(QStringLiteral("mnuGateAuto"), (flags & 4) != 0);
}

void ElementMenus::PrepareTubeMenu(bool workMode)
{
    Offer(QStringLiteral("mnuTubeDebugOFF"), !workMode);
}

void ElementMenus::PrepareAnalogMenu(bool workMode)
{
    // Once shown in demonstration the item stays for every later channel.
    if (!workMode)
        Offer(QStringLiteral("mnuImitAn"), true);
}

void ElementMenus::PrepareInvertMenu(qint16 linkedEquip)
{
    Offer(QStringLiteral("mnuInvertorOper"), linkedEquip != 0);
}

void ElementMenus::PrepareRouteMenu(qint16 blocked, qint16 noStopOnFailure)
{
    Item(QStringLiteral("mnuRouteBlock"))->setChecked(blocked < 1);
    Item(QStringLiteral("mnuRouteDeBlock"))->setChecked(blocked >= 1);
    Item(QStringLiteral("mnuRouteStopAcc"))->setChecked(noStopOnFailure < 1);
    Item(QStringLiteral("mnuRouteNoStopAcc"))->setChecked(noStopOnFailure >= 1);
}

void ElementMenus::PrepareMoveConfirmItem(qint16 mode, quint8 pictureType)
{
    Offer(QStringLiteral("mnuEquip1"), mode == 1 && pictureType == PictureKind::BarcodeReader, 19);
}

int ElementMenus::Current() const
{
    return selection_.CurEquipIndex;
}

const EquipRecord* ElementMenus::CurrentRecord() const
{
    const int i = Current();
    if (i <= 0 || i > plant_.tables.EquipCount || static_cast<size_t>(i) >= plant_.tables.Equip.size())
        return nullptr;
    return &plant_.tables.Equip[static_cast<size_t>(i)];
}

// Machines (mnuEquip). Switching off and on: nothing for an element without a
// controller; a bunker is never switched, one in repair is not started, and a
// grain-stream regulator's picture waits for its device commands.
void ElementMenus::Choose(const QString& name, int index)
{
    if (QAction* item = Item(name, index))
        item->trigger();
}

void ElementMenus::mnuEquip1_Click(int index)
{
    const EquipRecord* e = CurrentRecord();
    if (!e || e->Chan[0].Controller == 0)
        return;
    const EquipStateRecord& st = plant_.tables.EquipState[static_cast<size_t>(Current())];
    switch (index) {
    case 0:
        if (e->PictureType != PictureKind::Bunker && e->PictureType != PictureKind::GrainRegulatorView)
            EquipOff(plant_, Current());
        break;
    case 2:
        if (e->PictureType != PictureKind::Bunker && e->PictureType != PictureKind::GrainRegulatorView
            && st.InRepair == 0)
            ExecOnEquip(plant_, Current());
        break;
    default:
        break;
    }
}

// Gates (mnuGate).
void ElementMenus::mnuGateStop_Click()
{
    if (CurrentRecord() && plant_.settings.WorkMode)
        GateStop(plant_, Current(), 1);
}

void ElementMenus::mnuGateOp_Click()
{
    if (CurrentRecord() && windows.gateOperation)
        windows.gateOperation(protocolGate, Current());
}

// The route step opens a gate at a route start only while this is 0.
void ElementMenus::mnuStartFailure_Click()
{
    if (!CurrentRecord())
        return;
    EquipStateRecord& st = plant_.tables.EquipState[static_cast<size_t>(Current())];
    QAction* item = Item(QStringLiteral("mnuStartFailure"));
    if (GateState(st).StartExempt() > 0) {
        GateState(st).StartExempt() = 0;
        item->setChecked(false);
    } else {
        GateState(st).StartExempt() = 1.0;
        item->setChecked(true);
    }
}

// Three-position flaps (mnuFlap3).
void ElementMenus::mnuFlap3Stop_Click()
{
    const EquipRecord* e = CurrentRecord();
    if (e && plant_.settings.WorkMode)
        Flap3CmdStop(plant_, Current(), e->TimeParam);
}

}  // namespace granary
