/*
 * Sizes the three Modbus maps to one per controller and turns controller numbers into entries: 1
 * gives entry 0, 64 gives entry 63, while 0 and 65 give nullptr.
 */
#include "model/controller_record.h"

namespace granary {

ControllerTable::ControllerTable()
    : ModbusDiMap(ControllerTableSize)
    , ModbusDoMap(ControllerTableSize)
    , ModbusAiMap(ControllerTableSize)
{
}

ControllerRecord* ControllerTable::Controller(int number)
{
    if (number < 1 || number > ControllerTableSize)
        return nullptr;
    return &Entries[static_cast<size_t>(number - 1)];
}

const ControllerRecord* ControllerTable::Controller(int number) const
{
    if (number < 1 || number > ControllerTableSize)
        return nullptr;
    return &Entries[static_cast<size_t>(number - 1)];
}

}  // namespace granary
