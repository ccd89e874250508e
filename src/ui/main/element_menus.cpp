/*
 * Builds the pop-up menus of the main window from one static table and carries out the item the
 * operator picks. The constructor turns rows into actions and records them by name and index. A
 * click goes to Choose, which finds the row, packs the plant, this object and the current element
 * into a choice and calls the row's function; the window request that comes back goes through Open
 * to a hook. The same menus serve different elements, so the Prepare methods are to be called for
 * the element at hand before its menu is shown.
 */
#include "ui/main/element_menus.h"

#include "commands/channel_menus.h"
#include "commands/gate_menu.h"
#include "commands/machine_menu.h"
#include "commands/reversible_menu.h"
#include "commands/small_menus.h"
#include "commands/tube_menu.h"
#include "mimic/mimic_selection.h"
#include "model/equip_kinds.h"
#include "model/settings.h"
#include "plant/machine_holders.h"
#include "plant/plant_context.h"
#include "routes/building/route_commands.h"
#include "routes/sequencing/route_silos.h"
#include "sites/site_hooks.h"

#include <QKeySequence>
#include <QLoggingCategory>

namespace granary {

// An item being chosen: what its command works on.
struct ElementMenuChoice
{
    PlantContext& plant;
    // Lets a command reach the hooks and refresh the check marks after it has changed the plant.
    ElementMenus& menus;
    // The row's own name, which lets one function such as ChannelWindow serve many items.
    const char* name;
    int element;  // CurEquipIndex when the item is chosen
    int index;  // the item's index in an item array, -1 for a single item
};

// One item of a pop-up menu.
struct ElementMenuRow
{
    // Together with index it forms the key of the item, so the pair must be unique over the whole
    // table, not just within one menu. Items of an array share the name and differ in the index.
    const char* name;
    int index;  // element of a control array, -1 for a single item
    const char* caption;
    // Bits of Hidden, Disabled, Separator and Checkable joined with |, giving the state at
    // construction; 0 is a plain item that is shown and enabled.
    int marks;
    // What the item does; nullptr for an item that carries no command.
    MenuRequest (*command)(const ElementMenuChoice& choice);
    const char* shortcut = "";  // shown beside the caption; the keys are the main window's
};

namespace {

Q_LOGGING_CATEGORY(lcMenus, "granary.menus")

struct MenuDef
{
    const char* name;
    const char* caption;
    // The order here is the order on screen, since the constructor adds the actions one after
    // another.
    std::vector<ElementMenuRow> items;
};

// Short names for the marks, so that the rows of the table stay on one line each.
constexpr int Hidden = ElementMenus::Hidden;
constexpr int Disabled = ElementMenus::Disabled;
constexpr int Separator = ElementMenus::Separator;
constexpr int Checkable = ElementMenus::Checkable;
// A typed null for rows without a command; HasCommand, Choose and the constructor test for it.
constexpr MenuRequest (*NoCommand)(const ElementMenuChoice&) = nullptr;

// The shapes of the commands behind the items.
template <auto F> MenuRequest Does(const ElementMenuChoice& c)
{
    // The cast lets F return a value as well as nothing: whatever comes back is dropped and no
    // window is asked for. A function whose request has to be shown belongs in Asks.
    static_cast<void>(F(c.plant, c.element));
    return {};
}

// For commands that concern the plant as a whole; the element in the choice is ignored. As in the
// other templates here, the function is a template argument, so nothing has to be captured and the
// result fits the plain function pointer of a row.
template <auto F> MenuRequest DoesOnPlant(const ElementMenuChoice& c)
{
    F(c.plant);
    return {};
}

template <auto F> MenuRequest Asks(const ElementMenuChoice& c)
{
    // The request goes back as F made it, and Choose passes it to Open.
    return F(c.plant, c.element);
}

template <MenuWindow W> MenuRequest Opens(const ElementMenuChoice& c)
{
    // Leaves the plant alone and just pairs the window with the element of the choice.
    return { W, c.element };
}

// A stage entry of a filter menu ("Daderivavu_"): the filtration site runs
// the selection; its menu marks come back through ShowFilterMenus.
template <int Filter> MenuRequest FilterStage(const ElementMenuChoice& c)
{
    // Filter counts from 1, as in the item names mnuFiltr1 and mnuFiltr2, and the index is the
    // stage, 0 to 5 in the table.
    c.plant.sites.ob_TavelunkaF.FilterMenuClick(c.plant, Filter, c.index);
    // Must follow the click handling: Qt has flipped the mark of the clicked item by itself, and
    // this puts back what the site holds for the stages.
    c.menus.ShowFilterMenus();
    return {};
}

// The analog, input-channel, regulator, pulse, inverter and lot windows: the
// window depends on the item and the element's kind.
MenuRequest ChannelWindow(const ElementMenuChoice& c)
{
    // Passes the item's name along, since that is what tells these commands apart; a renamed row
    // would have to stay in step with ChannelMenuWindow.
    return ChannelMenuWindow(c.plant, c.name, c.element);
}

// Serves the whole mnuEquip1 array, the index telling the items apart. For the Off item the
// release is ended first and the ordinary command follows, so that command already finds the
// machine without it.
MenuRequest MachineItem(const ElementMenuChoice& c)
{
    // Switched off by the operator, a machine a route had let go is his: he
    // may switch it on again before it is seen off.
    if (c.index == MachineMenuItem::Off)
        EndReleaseByHand(c.plant, c.element);
    // The index goes before the element here, the reverse of the usual order; both are int, so a
    // swap would compile.
    return mnuEquip1_Click(c.plant, c.index, c.element);
}

// Run one way or the other from its reverse menu, a machine a route had let
// go is his once the run is: a turn, or a start from standing.
template <void (*Run)(PlantContext&, int)>
MenuRequest ReversibleRun(const ElementMenuChoice& c)
{
    // Has to be read before Run, which may change the holder. The release is ended only if the
    // machine was released before and is the operator's afterwards; if Run leaves the holder as it
    // was, the release stands.
    const bool released = c.plant.holders.Is(c.element, Holder::Released);
    Run(c.plant, c.element);
    if (released && c.plant.holders.Is(c.element, Holder::Operator))
        EndReleaseByHand(c.plant, c.element);
    return {};
}

// Unlike a run, a stop ends the release without looking at the holder, and does so before the stop
// command is given.
MenuRequest ReversibleStop(const ElementMenuChoice& c)
{
    EndReleaseByHand(c.plant, c.element);
    mnuRevStop_Click(c.plant, c.element);
    return {};
}

// One function for the seven items of mnuFlap1; the index selects the action and goes before the
// element.
MenuRequest FlapItem(const ElementMenuChoice& c)
{
    return mnuFlap1_Click(c.plant, c.index, c.element);
}

// Same shape as FlapItem, for the mnuBunk1 array.
MenuRequest BunkerItem(const ElementMenuChoice& c)
{
    return mnuBunk1_Click(c.plant, c.index, c.element);
}

// The route step opens a gate at a route start only while the exemption is 0;
// the item's check mark shows it.
MenuRequest StartExemption(const ElementMenuChoice& c)
{
    // The command comes first and the mark is then read back from the plant. Qt flips a checkable
    // item on the click, so without this the mark could differ from the stored exemption.
    mnuStartFailure_Click(c.plant, c.element);
    if (QAction* item = c.menus.Item(QString::fromLatin1(c.name)))
        item->setChecked(GateStartExempt(c.plant, c.element));
    return {};
}

MenuRequest GateOperation(const ElementMenuChoice& c)
{
    // The protocol setting is read from the menus at the moment of the choice, so a value set
    // after construction still counts.
    return mnuGateOp_Click(c.plant, c.element, c.menus.protocolGate);
}

template <int Factor> MenuRequest Speed(const ElementMenuChoice& c)
{
    SetDemoSpeed(c.plant, Factor);
    // MarkSpeed reads the factor from the settings, so it has to come after SetDemoSpeed.
    c.menus.MarkSpeed();
    return {};
}

// The route menu acts on the route it opened on, not on the element.
template <int Deblocked> MenuRequest RouteBlock(const ElementMenuChoice& c)
{
    // Without the hook there is no route to act on, so neither the marks nor the plant are changed
    // here.
    if (!c.menus.hooks.menuRoute)
        return {};
    const QString block = QStringLiteral("mnuRouteBlock");
    const QString deblock = QStringLiteral("mnuRouteDeBlock");
    // The two items form an exclusive pair kept by hand. RouteBlock<1> checks mnuRouteDeBlock and
    // clears mnuRouteBlock; RouteBlock<0> does the reverse. Choosing the item that is already
    // checked leaves it checked, although Qt cleared it on the click.
    c.menus.MarkOption(Deblocked ? deblock : block, Deblocked ? block : deblock);
    SetRouteMenuBlock(c.plant, c.menus.hooks.menuRoute(), Deblocked);
    return {};
}

// Built like RouteBlock: GoOn 1 checks mnuRouteNoStopAcc and clears mnuRouteStopAcc, 0 the
// reverse, and the same number is stored for the route.
template <int GoOn> MenuRequest RouteStopOnFailure(const ElementMenuChoice& c)
{
    if (!c.menus.hooks.menuRoute)
        return {};
    const QString stop = QStringLiteral("mnuRouteStopAcc");
    const QString goOn = QStringLiteral("mnuRouteNoStopAcc");
    c.menus.MarkOption(GoOn ? goOn : stop, GoOn ? stop : goOn);
    SetRouteMenuStopOnFailure(c.plant, c.menus.hooks.menuRoute(), GoOn);
    return {};
}

// The work is the main window's, reached through a hook; when the hook is not set, the item does
// nothing. The current element plays no part.
MenuRequest CancelUnstartedRoute(const ElementMenuChoice& c)
{
    if (c.menus.hooks.cancelUnstartedRoute)
        c.menus.hooks.cancelUnstartedRoute();
    return {};
}

// Every pop-up parent of the main window, its items in order, as designed,
// each with its command.
const std::vector<MenuDef>& MenuTable()
{
    // Built at the first call and kept until the program ends. ElementMenus stores pointers to the
    // rows, so the table has to stay const and in place; a vector that grew or was rebuilt would
    // leave those pointers dangling.
    static const std::vector<MenuDef> menus = {
    { "mnuEquip", "УСТРОЙСТВО", {
        { "mnuEquip1", 0, "ВЫКЛЮЧИТЬ", 0, MachineItem },
        { "mnuEquip1", 1, "------------------", Disabled, MachineItem },
        { "mnuEquip1", 2, "ВКЛЮЧИТЬ", 0, MachineItem },
        { "mnuEquip1", 3, "БЛОКИРОВАТЬ", 0, MachineItem },
        { "mnuEquip1", 4, "ДЕБЛОКИРОВАТЬ", 0, MachineItem },
        { "mnuEquip1", 5, "РЕМОНТ", 0, MachineItem, "F7" },
        { "mnuEquip1", 6, "СНЯТЬ С РЕМОНТА", 0, MachineItem },
        { "mnuEquip1", 7, "Отключить Звонок", Hidden|Disabled, MachineItem },
        { "mnuEquip1", 8, "Подключить Звонок", Hidden|Disabled, MachineItem },
        { "mnuEquip1", 9, "СОСТОЯНИЕ ДАТЧИКОВ", 0, MachineItem, "F2" },
        { "mnuEquip1", 10, "СВОЙСТВА", 0, MachineItem, "F3" },
        { "mnuEquip1", 11, "СОСТОЯНИЕ", Hidden|Disabled, MachineItem },
        { "mnuEquip1", 12, "ИСТОРИЯ СОСТОЯНИЙ", 0, MachineItem, "F4" },
        { "mnuEquip1", 13, "АВАРИЯ ПУСКАТЕЛЬ", 0, MachineItem },
        { "mnuEquip1", 14, "НЕИСПРАВНО --", 0, MachineItem },
        { "mnuEquip1", 15, "НЕИСПРАВНО ++", 0, MachineItem },
        { "mnuEquip1", 16, "ИСПРАВНО", 0, MachineItem },
        { "mnuEquip1", 17, "ВКЛЮЧЕНО ВРУЧНУЮ", 0, MachineItem },
        { "mnuEquip1", 18, "ВЫКЛЮЧЕНО ВРУЧНУЮ", 0, MachineItem },
        { "mnuEquip1", 19, "ПОДТВЕРДИТЬ ЗАВЕРШЕНИЕ ПЕРЕМЕЩЕНИЯ В СИЛОС", 0, MachineItem },
        { "mnuEquip1", 20, "Отладка штрих-кода", 0, MachineItem },
        { "mnuEquip1", 21, "Ввод параметров ПИД-регулятора", 0, MachineItem },
        { "mnuEquip1", 22, "СНЯТЬ С РЕМОНТА И СРАЗУ ЖЕ ВКЛЮЧИТЬ", 0, MachineItem },
    } },
    { "mnuChannInput", "Входной канал", {
        { "mnuChanInp_Prop", -1, "СВОЙСТВА", 0, ChannelWindow },
        { "mnuChanInp_Repair", -1, "РЕМОНТ", 0, Does<mnuChanInp_Repair_Click> },
        { "mnuChanInp_RepairNo", -1, "СНЯТЬ С РЕМОНТА", 0, Does<mnuChanInp_RepairNo_Click> },
        { "mnuChanInp_Hist", -1, "ИСТОРИЯ СОСТОЯНИЙ", 0, ChannelWindow },
    } },
    { "mnuFlap", "ПЕРЕКИДН.КЛАПАНА", {
        { "mnuFlap1", 0, "СТОП", 0, FlapItem },
        { "mnuFlap1", 1, "<--- ^", 0, FlapItem },
        { "mnuFlap1", 2, "---> v", 0, FlapItem },
        { "mnuFlap1", 3, "СВОЙСТВА", 0, FlapItem },
        { "mnuFlap1", 4, "ИСТОРИЯ СОСТОЯНИЙ", 0, FlapItem },
        { "mnuFlap1", 5, "РЕМОНТ", 0, FlapItem },
        { "mnuFlap1", 6, "СНЯТЬ С РЕМОНТА", 0, FlapItem },
    } },
    { "mnuFlap3", "ПЕРЕКИДНОЙ КЛАПАН НА  3 ПОЗИЦИИ", {
        { "mnuFlap3Stop", -1, "СТОП", 0, Does<mnuFlap3Stop_Click> },
        { "mnuFlap3LEFT", -1, "<-- ВЛЕВО ", 0, Does<mnuFlap3LEFT_Click> },
        { "mnuFlap3Right", -1, "ВПРАВО -->", 0, Does<mnuFlap3Right_Click> },
        { "mnuFlap3Down", -1, "ВНИЗ V", 0, Does<mnuFlap3Down_Click> },
        { "mnuFlap3Repare", -1, "РЕМОНТ", 0, Does<mnuFlap3Repare_Click> },
        { "mnuFlap3NoRepare", -1, "СНЯТЬ С  РЕМОНТА", 0, Does<mnuFlap3NoRepare_Click> },
        { "mnuFlap3Addr", -1, "СВОЙСТВА", 0, Asks<mnuFlap3Addr_Click> },
        { "mnuFlap3Status", -1, "СОСТОЯНИЕ", Hidden|Disabled, NoCommand },
    } },
    { "mnuGate", "ЗАДВИЖКА", {
        { "mnuGateOff", -1, "ЗАКРЫТЬ", 0, Does<mnuGateOff_Click> },
        { "mnuGateStop", -1, "СТОП", 0, Does<mnuGateStop_Click> },
        { "mnuGateOn", -1, "ОТКРЫТЬ", 0, Does<mnuGateOn_Click> },
        { "mnuGateRepare", -1, "РЕМОНТ", 0, Does<mnuGateRepare_Click> },
        { "mnuGateNoRepare", -1, "СНЯТЬ С РЕМОНТА", 0, Does<mnuGateNoRepare_Click> },
        { "mnuGateAddr", -1, "СВОЙСТВА", 0, Asks<mnuGateAddr_Click> },
        { "mnuGateHistory", -1, "ИСТОРИЯ СОСТОЯНИЙ", 0, Asks<mnuGateHistory_Click> },
        { "mnuAccidGate", -1, "АВАРИЯ", 0, Does<mnuAccidGate_Click> },
        { "mnuGateAuto", -1, "АВТОМАТИЧЕСКИЙ РЕЖИМ", Hidden|Disabled, Asks<mnuGateAuto_Click> },
        { "mnuStartFailure", -1, "НЕ ВКЛЮЧАТЬ ПРИ ПУСКЕ", Checkable, StartExemption },
        { "mnuGateOp", -1, "ЗАКР/ОТКР ЗАДВИЖКИ", 0, GateOperation },
    } },
    { "mnuTap", "КРАН", {
        { "mnuTapOpen", -1, "открыть", 0, Does<TapOpen> },
        { "mnuTapClose", -1, "закрыть", 0, Does<mnuTapClose_Click> },
        { "mnuTapAddr", -1, "СВОЙСТВА", 0, Asks<mnuTapAddr_Click> },
    } },
    { "mnuCooler", "ОХЛАДИТЕЛЬ", {
        { "mnuCoolerHand", -1, "перевод в ручн режим", 0, Does<mnuCoolerHand_Click> },
        { "mnuCoolerAuto", -1, "перевод в автомат. режим", 0, Does<mnuCoolerAuto_Click> },
        { "mnuCoolerOn", -1, "включить ", 0, Does<mnuCoolerOn_Click> },
        { "mnuCoolerOff", -1, "выключить ", 0, Does<mnuCoolerOff_Click> },
        { "mnuCoolerSeparator", -1, "-", Separator, NoCommand },
        { "mnuCoolerReg", -1, "автомат", Disabled, NoCommand },
    } },
    { "mnuRev", "РЕВЕРС.КОНВЕЙЕР", {
        { "mnuRevLeft", -1, "<--- V", 0, ReversibleRun<mnuRevLeft_Click> },
        { "mnuRevRight", -1, "---> ^", 0, ReversibleRun<mnuRevRight_Click> },
        { "mnuRevStop", -1, "СТОП", 0, ReversibleStop },
        { "mnuRevRepair", -1, "РЕМОНТ", 0, Does<mnuRevRepair_Click> },
        { "mnuRevNoRepair", -1, "СНЯТЬ С РЕМОНТА", 0, Does<mnuRevNoRepair_Click> },
        { "mnuRevAddr", -1, "СВОЙСТВА", 0, Asks<mnuRevAddr_Click> },
        { "mnuRevStatus", -1, "СОСТОЯНИЕ", Hidden|Disabled, NoCommand },
        { "mnuHistoryR", -1, "ИСТОРИЯ СОСТОЯНИЙ", 0, Asks<mnuHistoryR_Click> },
    } },
    { "mnuTube", "ПОВОРОТНАЯ ТРУБА", {
        { "mnuTubeStop", -1, "СТОП", 0, Does<mnuTubeStop_Click> },
        { "mnuTubeON", -1, "УСТАНОВИТЬ ПОЗИЦИЮ", 0, Does<mnuTubeON_Click> },
        { "mnuTubeDebugOFF", -1, "СНЯТЬ ПОЗИЦИЮ", 0, Does<mnuTubeDebugOFF_Click> },
        { "mnuTubeRepair", -1, "РЕМОНТ", 0, Does<mnuTubeRepair_Click> },
        { "mnuTubeNoRepair", -1, "СНЯТЬ С РЕМОНТА", 0, Does<mnuTubeNoRepair_Click> },
        { "mnuTubeAddr", -1, "СВОЙСТВА", 0, Asks<mnuTubeAddr_Click> },
        { "mnuTubHistory", -1, "ИСТОРИЯ СОСТОЯНИЙ", 0, Asks<mnuTubHistory_Click> },
        { "mnuTubeFloatStatus", -1, "ТЕКУЩЕЕ СОСТОЯНИЕ", 0, Asks<mnuTubeFloatStatus_Click> },
    } },
    { "mnuTubeDebug", "ОТЛАДКА ТРУБ", {
        { "mnuTubeDebugON", -1, "УСТАНОВИТЬ ПОЗ", 0, NoCommand },
        { "mnuTubeAddr1", -1, "СВОЙСТВА", 0, NoCommand },
    } },
    { "mnuAnalog", "АНАЛОГОВЫЙ КАНАЛ", {
        { "mnuAnalogProp", -1, "Свойства", 0, ChannelWindow },
        { "mnuAnalogCalib", -1, "Калибровка", 0, ChannelWindow },
        { "mnuViewCalib", -1, "Просмотр/Ввод калибр.точек", 0, ChannelWindow },
        { "mnuImitAn", -1, "Отладка", Hidden|Disabled, ChannelWindow },
        { "mnuAnalogCorr", -1, "Коррекция", Hidden|Disabled, ChannelWindow },
        { "mnuAnalogGraf", -1, "График", 0, ChannelWindow },
    } },
    { "mnuBunk", "БУНКЕР", {
        { "mnuBunk1", 0, "СВОЙСТВА", 0, BunkerItem },
        { "mnuBunk1", 1, "ИСТОРИЯ СОСТОЯНИЙ", 0, BunkerItem },
        { "mnuBunk1", 2, "Ремонт", Hidden|Disabled, BunkerItem },
        { "mnuBunk1", 3, "Снять с ремонта", Hidden|Disabled, BunkerItem },
        { "mnuBunk1", 4, "ВВОД КУЛЬТУРЫ", Hidden|Disabled, BunkerItem },
        { "mnuBunk1", 5, "CБРОСИТЬ МАССУ В БУНКЕРЕ", Hidden|Disabled, BunkerItem },
    } },
    { "mnuSylSys", "СИСТЕМА СИЛОСОВ", {
        { "mnuTrollStop", -1, "СТОП ТЕЛЕЖКИ", 0, Does<mnuTrollStop_Click> },
        { "mnuTrollPos", -1, "УСТАНОВИТЬ ПОЗИЦИЮ ТЕЛЕЖКИ", 0, Does<mnuTrollPos_Click> },
        { "mnuTrollLft", -1, "КОРРЕКЦИЯ ПОЗИЦИИ <<--", 0, Does<mnuTrollLft_Click> },
        { "mnuTrollRgt", -1, "КОРРЕКЦИЯ ПОЗИЦИИ -->>", 0, Does<mnuTrollRgt_Click> },
        { "mnuTrollDetPos", -1, "СОСТОЯНИЕ ТЕЛЕЖКИ", Hidden|Disabled, Asks<mnuTrollDetPos_Click> },
        { "mnuSylProp", -1, "СВОЙСТВА", 0, Asks<mnuSylProp_Click> },
        { "mnuSylHistory", -1, "ИСТОРИЯ СОСТОЯНИЙ", 0, Asks<mnuSylHistory_Click> },
        { "mnuSylCulture", -1, "ВВОД КУЛЬТУРЫ", 0, NoCommand },
    } },
    { "mnuTubeG", "ПОВОРОТНАЯ ТРУБА ИЗ ЗАДВИЖЕК", {
        { "mnuTubeONG", -1, "УСТАНОВИТЬ ПОЗИЦИЮ", 0, Does<mnuTubeONG_Click> },
        { "mnuTubeCloseG", -1, "ЗАКРЫТЬ ВСЕ ЗАДВИЖКИ ПОВ.ТРУБЫ", 0, Does<mnuTubeCloseG_Click> },
        { "mnuTubeAddrG", -1, "СВОЙСТВА", 0, Asks<mnuTubeAddrG_Click> },
    } },
    { "mnuText", "ПОЛЕ ВЫВОДА", {
        { "mnuSetMass", -1, "Установить задание", 0, Asks<mnuSetMass_Click> },
        { "mnuTextAddr", -1, "Свойства", 0, Asks<mnuTextAddr_Click> },
        { "mnuTextSet", -1, "Настройки", 0, Opens<MenuWindow::frmTextCorr> },
    } },
    { "mnuPulse", "Канал импульсный", {
        { "mnuPulseAddr", -1, "СВОЙСТВА", 0, ChannelWindow },
        { "mnuPulseRepair", -1, "РЕМОНТ", 0, Does<mnuPulseRepair_Click> },
        { "mnuPulseDeRepair", -1, "СНЯТЬ С РЕМОНТА", 0, Does<mnuPulseDeRepair_Click> },
    } },
    { "mnuRegulator", "ПИД-РЕГУЛЯТОР", {
        { "mnuPIDAddr", -1, "СВОЙСТВА", 0, ChannelWindow },
        { "mnuPIDRepair", -1, "ПЕРЕВЕСТИ В РУЧН.РЕЖИМ", 0, Does<mnuPIDRepair_Click> },
        { "mnuPIDDerepair", -1, "ПЕРЕВЕСТИ В АВТОМАТИЧЕСКИЙ РЕЖИМ", 0, Does<mnuPIDDerepair_Click> },
        { "mnuPIDParam", -1, "ПАРАМЕТРЫ", 0, ChannelWindow },
    } },
    { "mnuRegulator1", "РЕГУЛЯТОР+ЧАСТОТН", {
        { "mnuOffRegul1", -1, "ВЫКЛЮЧИТЬ РЕГУЛЯТОР", 0, Does<mnuOffRegul1_Click> },
        { "mnuPIDAddr1", -1, "СВОЙСТВА", 0, ChannelWindow },
        { "mnuPIDParam1", -1, "НАСТРОЙКИ", 0, ChannelWindow },
    } },
    { "mnuInvert", "ИНВЕРТОРЫ", {
        { "mnuInvertorOper", -1, "ОПЕРАЦИИ", 0, ChannelWindow },
        { "mnuInvertProp", -1, "СВОЙСТВА", 0, ChannelWindow },
    } },
    { "mnuScale", "ВЕСЫ", {
        { "mnuScaleAddr", -1, "СВОЙСТВА", 0, Opens<MenuWindow::prop_ScalesBLM64_CP02> },
        { "mnuScaleSet", -1, "НАСТРОЙКА", 0, NoCommand },
    } },
    { "mnuWagon", "ЖД ПРИЕМ", {
        { "mnuWagonNum", -1, "НОМЕР ВАГОНА", 0, Asks<mnuWagonNum_Click> },
    } },
    { "mnuShaker", "ВСТРЯХИВАТЕЛЬ", {
        { "mnuShakerSwOff", -1, "ВЫКЛЮЧИТЬ", 0, DoesOnPlant<mnuShakerSwOff_Click> },
        { "mnuShakerSwOn", -1, "ВКЛЮЧИТЬ", 0, DoesOnPlant<mnuShakerSwOn_Click> },
        { "mnuShakerEx", -1, "НАСТРОЙКА", 0, Opens<MenuWindow::prop_Shaker> },
    } },
    { "mnuLot", "ЛОТ", {
        { "mnuLotOper", -1, "ОКНО УПРАВЛЕНИЯ ЛОТОМ", 0, ChannelWindow },
    } },
    { "mnuDebug", "ОТЛАДКА", {
        { "mnuDebugTime1", -1, " пуск/останов в реальном масшт ", Checkable, Speed<1> },
        { "mnuDebugTime2", -1, "ускорение пуска/остановки в 2 раза", Checkable, Speed<2> },
        { "mnuDebugTime5", -1, "ускорение пуска/остановки в 5 раз", Checkable, Speed<5> },
        { "mnuDebugTime10", -1, "ускорение пуска/остановки в 10 раз", Checkable, Speed<10> },
        { "mnuRestore", -1, "ВОССТАНОВИТЬ МАРШРУТ", Hidden|Disabled, NoCommand },
        { "mnuResetAllChann", -1, "сбросить все каналы", 0, DoesOnPlant<mnuResetAllChann_Click> },
        { "mnuSetAllSensors", -1, "установить все датчики в состояние нормы", 0, DoesOnPlant<mnuSetAllSensors_Click> },
    } },
    { "mnuRoute", "Маршруты", {
        { "mnuRouteBlock", -1, "БЛОКИРОВАНО", Checkable, RouteBlock<0> },
        { "mnuRouteDeBlock", -1, "ДЕБЛОКИРОВАНО", Checkable, RouteBlock<1> },
        { "mnuRouteStopAcc", -1, "ПРЕКРАЩАТЬ ПУСК ПРИ АВАРИИ", Checkable, RouteStopOnFailure<0> },
        { "mnuRouteNoStopAcc", -1, "НЕ ПРЕКРАЩАТЬ ПУСК ПРИ АВАРИИ", Checkable, RouteStopOnFailure<1> },
    } },
    { "mnuResRouteNoWork", "СБРОС НЕЗАПУЩЕННЫХ МАРШРУТОВ", {
        { "mnuResRoute", -1, "отменить незапущенный маршрут", 0, CancelUnstartedRoute },
    } },
    { "mnuFiltr01", "ФИЛЬТР1", {
        { "mnuFiltr1", 0, "ОЖИДАНИЕ", Checkable, FilterStage<1> },
        { "mnuFiltr1", 1, "ЗАПОЛНЕНИЕ", Checkable, FilterStage<1> },
        { "mnuFiltr1", 2, "НАМЫВ", Checkable, FilterStage<1> },
        { "mnuFiltr1", 3, "ФИЛЬТРАЦИЯ", Checkable, FilterStage<1> },
        { "mnuFiltr1", 4, "СЛИВ", Checkable, FilterStage<1> },
        { "mnuFiltr1", 5, "СУШКА", Checkable, FilterStage<1> },
        { "mnuFiltr1Sep", -1, "-", Separator, NoCommand },
        { "mnuLastOp1", -1, "предп.операция", 0, NoCommand },
    } },
    { "mnuFiltr02", "ФИЛЬТР2", {
        { "mnuFiltr2", 0, "ОЖИДАНИЕ", Checkable, FilterStage<2> },
        { "mnuFiltr2", 1, "ЗАПОЛНЕНИЕ", Checkable, FilterStage<2> },
        { "mnuFiltr2", 2, "НАМЫВ", Checkable, FilterStage<2> },
        { "mnuFiltr2", 3, "ФИЛЬТРАЦИЯ", Checkable, FilterStage<2> },
        { "mnuFiltr2", 4, "СЛИВ", Checkable, FilterStage<2> },
        { "mnuFiltr2", 5, "СУШКА", Checkable, FilterStage<2> },
        { "mnuFiltr2Sep", -1, "-", Separator, NoCommand },
        { "mnuLastOp2", -1, "последн.операц", 0, NoCommand },
    } },
    { "mnu00", "", {
    } },
    { "mnu11", "", {
    } },
    { "mnuPutVal", "ПЕРЕДАЧА ДАННЫХ", {
    } },
    };
    return menus;
}

}  // namespace

// The selection is kept by reference and read at each choice, so it and the plant must outlive
// this object.
ElementMenus::ElementMenus(PlantContext& plant, MimicSelection& selection, QObject* parent)
    : QObject(parent)
    , plant_(plant)
    , selection_(selection)
{
    for (const MenuDef& m : MenuTable()) {
        // Pop-up parents are never part of a menu bar: each is a menu of its own.
        auto* menu = new QMenu();
        const QString menuName = QString::fromLatin1(m.name);
        menu->setObjectName(menuName);
        menu->setTitle(QString::fromUtf8(m.caption));
        // Keeps the menus in table order and is the list the destructor deletes from; byName_
        // points to the same menus for lookup.
        menus_.push_back(menu);
        byName_[menuName] = menu;
        captions_[menuName] = QString::fromUtf8(m.caption);
        for (const ElementMenuRow& it : m.items) {
            const QString name = QString::fromLatin1(it.name);
            QAction* action = nullptr;
            // The marks are bits, so each one is tested with &. A separator's caption is not used.
            if (it.marks & Separator) {
                action = menu->addSeparator();
            } else {
                action = menu->addAction(QString::fromUtf8(it.caption));
            }
            // An array item gets its index in the object name: mnuEquip1 with index 5 becomes
            // mnuEquip1_5, while mnuGateOn with -1 keeps its name. This is the name seen from
            // outside; lookups here use the pair of plain name and index.
            action->setObjectName(it.index >= 0 ? name + QStringLiteral("_%1").arg(it.index) : name);
            action->setVisible(!(it.marks & Hidden));
            action->setEnabled(!(it.marks & Disabled));
            action->setCheckable((it.marks & Checkable) != 0);
            // Rows that give no shortcut have an empty string, whose first character is 0.
            if (it.shortcut[0] != 0) {
                // Shown only: the keys reach the main window's key handler, so
                // the item must not take them as well.
                action->setShortcut(QKeySequence(QString::fromLatin1(it.shortcut)));
                action->setShortcutContext(Qt::WidgetShortcut);
                action->setShortcutVisibleInContextMenu(true);
            }
            // Recorded before the command is looked at, so that items without one can still be
            // found, such as mnuLastOp1, whose text ShowFilterMenus sets. The row pointer leads
            // into the static table.
            items_[{ name, it.index }] = { action, &it };
            if (it.command == nullptr)
                continue;
            const int index = it.index;
            // Name and index are copied into the lambda because the local name ends with this pass
            // of the loop; Choose finds the row again when the click comes. The signal is
            // triggered, not toggled, so marks set from code do not run a command.
            connect(action, &QAction::triggered, this, [this, name, index] { Choose(name, index); });
        }
    }
    // Has to wait until the loop is done, as it looks the speed items up in items_.
    MarkSpeed();
}

ElementMenus::~ElementMenus()
{
    // The menus were created without a parent, so nothing else deletes them through Qt ownership.
    // Their actions belong to them and go along.
    for (QMenu* m : menus_)
        delete m;
}

// An unknown name gives nullptr, which the caller has to test.
QMenu* ElementMenus::Menu(const QString& name) const
{
    const auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

// Takes the plain table name and the index, not the object name: the item mnuEquip1_5 is found as
// mnuEquip1 with 5. An unknown pair gives nullptr.
QAction* ElementMenus::Item(const QString& name, int index) const
{
    const auto it = items_.find({ name, index });
    return it == items_.end() ? nullptr : it->second.action;
}

// False both for an unknown item and for a known one whose row carries no command.
bool ElementMenus::HasCommand(const QString& name, int index) const
{
    const auto it = items_.find({ name, index });
    return it != items_.end() && it->second.row->command != nullptr;
}

// Used by the clicks and open to calls from code. Visibility and enabling are not looked at here:
// Qt withholds clicks on disabled items, but a direct call runs the command regardless. False
// means that nothing ran.
bool ElementMenus::Choose(const QString& name, int index)
{
    const auto it = items_.find({ name, index });
    if (it == items_.end() || it->second.row->command == nullptr)
        return false;
    const ElementMenuRow& row = *it->second.row;
    // The element is taken from the selection now, not when the menu was built or opened. The
    // command finishes first, then Open deals with the window it asked for.
    Open(row.command({ plant_, *this, row.name, selection_.CurEquipIndex, index }));
    return true;
}

void ElementMenus::Open(const MenuRequest& request)
{
    if (request.Window == MenuWindow::None)
        return;
    // The main window's window registry shows it, or logs that it cannot.
    if (hooks.showWindow) {
        // Whatever the hook reports back is not used; once it is set, the handling of the window
        // is left to it.
        hooks.showWindow(request);
        return;
    }
    const QString name = MenuWindowName(request.Window);
    // Without a hook the request is just logged, once per window name, so repeated choices do not
    // fill the log.
    if (!unshown_.contains(name)) {
        unshown_ << name;
        qCInfo(lcMenus).noquote() << QStringLiteral("%1: no window to show it yet").arg(name);
    }
}

// Copies the state the site holds into the two filter menus, in that direction only. It changes
// nothing in the site, so it can be called again at any time to bring the menus up to date.
void ElementMenus::ShowFilterMenus()
{
    const FiltrationSite& site = plant_.sites.ob_TavelunkaF;
    for (int k = 0; k < FiltrationSite::FilterCount; ++k) {
        // Filters count from 0 in the site and from 1 in the names: k = 0 is mnuFiltr1 and k = 1
        // is mnuFiltr2. The stage number s is the array index unchanged.
        const QString name = QStringLiteral("mnuFiltr%1").arg(k + 1);
        for (int s = 0; s < FiltrationSite::StageCount; ++s) {
            // A stage or filter that has no row in the table is passed over.
            if (QAction* a = Item(name, s)) {
                a->setChecked(site.StageEntry(k, s).Checked);
                a->setEnabled(site.StageEntry(k, s).Enabled);
            }
        }
        if (QAction* a = Item(QStringLiteral("mnuLastOp%1").arg(k + 1)))
            a->setText(site.LastOpCaption(k));
    }
}

// Sets both items outright, so the result does not depend on what was checked before. setChecked
// does not emit triggered, so no command runs again. A name without an item is ignored.
void ElementMenus::MarkOption(const QString& on, const QString& off)
{
    if (QAction* a = Item(on))
        a->setChecked(true);
    if (QAction* a = Item(off))
        a->setChecked(false);
}

void ElementMenus::MarkSpeed()
{
    // The factors repeat the mnuDebugTime rows of the table; a new speed needs a row there and its
    // number here. With SpeedFactor 2 the second item is checked and the rest are cleared.
    for (int factor : { 1, 2, 5, 10 }) {
        if (QAction* a = Item(QStringLiteral("mnuDebugTime%1").arg(factor)))
            a->setChecked(plant_.settings.SpeedFactor == factor);
    }
}

// In the order of the table, since it walks menus_ and not the sorted map.
QStringList ElementMenus::MenuNames() const
{
    QStringList names;
    for (QMenu* m : menus_)
        names << m->objectName();
    return names;
}

// An unknown name gives an empty string rather than an error.
QString ElementMenus::MenuCaption(const QString& name) const
{
    const auto it = captions_.find(name);
    return it == captions_.end() ? QString() : it->second;
}

void ElementMenus::Offer(const QString& name, bool on, int index)
{
    // An item that is not found arrives as nullptr and is ignored by the overload below.
    Offer(Item(name, index), on);
}

void ElementMenus::Offer(QAction* item, bool on)
{
    if (!item)
        return;
    // Both properties are set together because the table starts many items as Hidden|Disabled:
    // made visible alone, such an item would appear greyed out and could not be chosen.
    item->setVisible(on);
    item->setEnabled(on);
}

// One menu serves the different machines, so the items handled here are set both ways on each
// call; otherwise one left over from the previous machine would remain. Items not named here keep
// their state.
void ElementMenus::PrepareEquipMenu(quint8 pictureType, bool repairAndStartMenuOn)
{
    const QString equip = QStringLiteral("mnuEquip1");
    Offer(equip, true, 0);
    Offer(equip, true, 2);
    Offer(equip, pictureType == PictureKind::BarcodeReader, 20);
    // Comes after the bar-code test on purpose: for a regulator that test has just hidden item 20,
    // and the loop offers it again along with 21. A bar-code reader thus gets 20 without 21, a
    // regulator both, and other kinds neither.
    if (pictureType == PictureKind::StandaloneRegulator || pictureType == PictureKind::NetworkRegulator) {
        for (int i : { 0, 2, 20, 21 })
            Offer(equip, true, i);
    } else {
        Offer(equip, false, 21);
    }
    Offer(equip, repairAndStartMenuOn, 22);
}

// Two separate bits of flags decide: 0x1000 offers item 5 and 0x800 item 4. With 0x1800 both are
// shown; with 0x800 item 4 is shown and 5 hidden.
void ElementMenus::PrepareBunkMenu(qint16 flags)
{
    Offer(QStringLiteral("mnuBunk1"), (flags & 0x1000) != 0, 5);
    Offer(QStringLiteral("mnuBunk1"), (flags & 0x800) != 0, 4);
}

void ElementMenus::PrepareGateMenu(bool hideSwitchingItems, bool workMode, double startExemption, qint16 flags)
{
    // These items are enabled in the table, so showing and hiding is enough; their enabled state
    // is left alone.
    for (const char* name : { "mnuGateStop", "mnuGateOn", "mnuGateOff", "mnuGateRepare", "mnuGateNoRepare" }) {
        if (QAction* a = Item(QString::fromLatin1(name)))
            a->setVisible(!hideSwitchingItems);
    }
    // In network mode the mark stays as the item itself left it.
    if (!workMode) {
        if (QAction* a = Item(QStringLiteral("mnuStartFailure")))
            a->setChecked(startExemption > 0);
    }
    // Tests the bit of value 4 alone: flags 6 (4 + 2) offers the item, flags 3 (2 + 1) hides it.
    Offer(QStringLiteral("mnuGateAuto"), (flags & 4) != 0);
}

void ElementMenus::PrepareTubeMenu(bool workMode)
{
    // Set both ways, so a change of mode takes effect the next time the menu is prepared.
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
    // Any number other than 0 counts as a linked machine, a negative one included.
    Offer(QStringLiteral("mnuInvertorOper"), linkedEquip != 0);
}

// Marks the two pairs from the route's stored numbers. The sense of blocked runs against its name:
// 0 checks mnuRouteBlock and 1 checks mnuRouteDeBlock, in line with RouteBlock, which passes 1 for
// the deblocked choice. In the same way noStopOnFailure 0 checks mnuRouteStopAcc. The four names
// are expected in the table, so a renamed row needs the same change here.
void ElementMenus::PrepareRouteMenu(qint16 blocked, qint16 noStopOnFailure)
{
    Item(QStringLiteral("mnuRouteBlock"))->setChecked(blocked < 1);
    Item(QStringLiteral("mnuRouteDeBlock"))->setChecked(blocked >= 1);
    Item(QStringLiteral("mnuRouteStopAcc"))->setChecked(noStopOnFailure < 1);
    Item(QStringLiteral("mnuRouteNoStopAcc"))->setChecked(noStopOnFailure >= 1);
}

// Item 19 needs both conditions: mode exactly 1 and a bar-code reader; mode 2, or another picture
// type, hides it. PrepareEquipMenu does not touch this item, so the machine menu needs this call
// as well.
void ElementMenus::PrepareMoveConfirmItem(qint16 mode, quint8 pictureType)
{
    Offer(QStringLiteral("mnuEquip1"), mode == 1 && pictureType == PictureKind::BarcodeReader, 19);
}

}  // namespace granary
