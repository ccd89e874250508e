#pragma once
// What the positions of rotating distribution pipes keep in their plan
// record beyond their channel rows: a position of a pipe built of gates
// (element mode 10) and a position driven by a device on a Modbus link
// (picture type 64).
#include "model/equip_record.h"

namespace granary {

template <class Record> struct GatePipeView
{
    explicit GatePipeView(Record& record)
        : eq(record)
    {
    }
    Record& eq;
    // The rotating pipe the position belongs to, 1..16. The byte is a
    // tripper's track table in another kind's record.
    auto& TubeNumber() const { return eq.TubeGateFlag; }
    // The position's number on its pipe, 1..24: the byte in which a coded
    // pipe position keeps its code.
    auto& PositionNumber() const { return eq.PosInputCode; }
};

// Channel row 0 of a Modbus pipe position is its whole addressing.
template <class Record> struct ModbusPipeView
{
    explicit ModbusPipeView(Record& record)
        : eq(record)
    {
    }
    Record& eq;
    // Address of the device on the link.
    auto& DeviceAddress() const { return eq.Chan[0].Controller; }
    // Holding register that takes the commands.
    auto& CommandRegister() const { return eq.Chan[0].Card; }
    // Holding register that reports the state.
    auto& StateRegister() const { return eq.Chan[0].Channel; }
    // The position's number on its pipe.
    auto& PositionNumber() const { return eq.Chan[0].Flags; }
    // The device's type: 0 TK controller, 1 STRONGCO, 2 KVDVS controller.
    auto& DeviceType() const { return eq.DataSource; }
};

}  // namespace granary
