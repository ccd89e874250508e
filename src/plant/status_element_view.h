#pragma once
// What status elements (sensor and level pictures, field-bus status pictures)
// and the truck intake keep in the generic fields of their plan record and
// run state.
#include "model/equip_record.h"
#include "model/equip_state.h"

namespace granary {

template <class Record> struct StatusElementView
{
    explicit StatusElementView(Record& record)
        : eq(record)
    {
    }
    Record& eq;
    // Non-zero: the element's input at 0 holds the bells not in order.
    auto& HoldsBells() const { return eq.NoSwitchOff; }
};

template <class Record> struct StatusElementState
{
    explicit StatusElementState(Record& record)
        : st(record)
    {
    }
    Record& st;
    // Field-bus status pictures: the device's reply count seen last scan.
    auto& RepliesSeen() const { return st.Position; }
    // Sensor elements: 1 while a sensor of the element is tripped.
    auto& Tripped() const { return st.StartCommanded; }
};

// Run state of a truck-intake element (the barcode reader of an unloading point).
template <class Record> struct IntakeState
{
    explicit IntakeState(Record& record)
        : st(record)
    {
    }
    Record& st;
    // Silo assigned by the last accepted truck (0 none); cleared when a move
    // into a silo ends.
    auto& UnloadPoint() const { return st.Aux[0]; }
    // 1 while a truck or a cleaning holds the platform.
    auto& Occupied() const { return st.Aux[1]; }
    // 1 once the platform sensor and the release input switched the drive off.
    auto& DriveOffLatch() const { return st.Aux[2]; }
    // 1 once the operator confirmed the end of a move into a silo.
    auto& MoveConfirmed() const { return st.Aux[3]; }
};

}  // namespace granary
