#pragma once
// The pop-up menu of a machine element (mnuEquip1, one item array): switching,
// blocking, repair, the demonstration's simulated faults and manual
// switching, and the windows of the element. Every item works on the
// operator's current element; the process-device menus and the machine
// button panel call it with an item of their own.
#include "commands/menu_windows.h"

namespace granary {

struct PlantContext;

// Item indexes of mnuEquip1 (captions as the menu shows them).
namespace MachineMenuItem {
inline constexpr int Off = 0;  // ВЫКЛЮЧИТЬ
inline constexpr int Separator = 1;
inline constexpr int On = 2;  // ВКЛЮЧИТЬ
inline constexpr int Block = 3;  // БЛОКИРОВАТЬ
inline constexpr int Deblock = 4;  // ДЕБЛОКИРОВАТЬ
inline constexpr int Repair = 5;  // РЕМОНТ
inline constexpr int NoRepair = 6;  // СНЯТЬ С РЕМОНТА
inline constexpr int BellOff = 7;  // Отключить Звонок
inline constexpr int BellOn = 8;  // Подключить Звонок
inline constexpr int Sensors = 9;  // СОСТОЯНИЕ ДАТЧИКОВ
inline constexpr int Properties = 10;  // СВОЙСТВА
inline constexpr int Status = 11;  // СОСТОЯНИЕ
inline constexpr int History = 12;  // ИСТОРИЯ СОСТОЯНИЙ
inline constexpr int StarterFault = 13;  // АВАРИЯ ПУСКАТЕЛЬ
inline constexpr int FaultMinus = 14;  // НЕИСПРАВНО --
inline constexpr int FaultPlus = 15;  // НЕИСПРАВНО ++
inline constexpr int Healthy = 16;  // ИСПРАВНО
inline constexpr int ManualOn = 17;  // ВКЛЮЧЕНО ВРУЧНУЮ
inline constexpr int ManualOff = 18;  // ВЫКЛЮЧЕНО ВРУЧНУЮ
inline constexpr int ConfirmMove = 19;  // ПОДТВЕРДИТЬ ЗАВЕРШЕНИЕ ПЕРЕМЕЩЕНИЯ В СИЛОС
inline constexpr int BarcodeDebug = 20;  // Отладка штрих-кода
inline constexpr int PidInput = 21;  // Ввод параметров ПИД-регулятора
inline constexpr int RepairAndStart = 22;  // СНЯТЬ С РЕМОНТА И СРАЗУ ЖЕ ВКЛЮЧИТЬ
inline constexpr int Count = 23;
}  // namespace MachineMenuItem

// "ДЕБЛОКИРОВАТЬ" on `element`, from its menu or its properties window: its
// interlocks released. Refused, with "ДЕБЛОКИРОВКА НЕВОЗМОЖНА! <name> В
// МАРШРУТЕ <n>" on the failure line, for an element that a route starts,
// works, has failed or stops over by plan, so that no route runs on into it
// standing. True when released.
bool DeblockElement(PlantContext& plant, int element);

// One item on `element` (the current element, 0 = none). The demonstration
// items (13 to 18) do nothing in work mode.
MenuRequest mnuEquip1_Click(PlantContext& plant, int item, int element);

}  // namespace granary
