#pragma once
// The run state a silo-selection element (element mode 71) keeps for the
// routes built through it: the destination silo chosen at a route end, whether
// that silo needs no tripper-position check, and the silo at which its tripper
// car stands; and the bottom silos chosen at a route start, which the element
// keeps in its channel rows 0..7.
#include "model/equip_record.h"
#include "model/equip_state.h"

#include <QtGlobal>

namespace granary {

inline constexpr int SiloSelectionSlots = 8;

template <class Record> struct SiloSelectionState
{
    explicit SiloSelectionState(Record& record)
        : st(record)
    {
    }
    Record& st;
    // Destination silo number, 0 = none chosen.
    auto& TopSilo() const { return st.PosTarget; }
    // Non-zero when the chosen destination silo needs no tripper-position check.
    auto& TopSiloDirect() const { return st.Flag2; }
    // Silo number at which the element's tripper car stands.
    auto& TripperSilo() const { return st.Value; }
};

template <class Record> struct SiloSelectionView
{
    explicit SiloSelectionView(Record& record)
        : eq(record)
    {
    }
    Record& eq;
    // Above 0 when the selection controls a tripper car.
    auto& TripperCar() const { return eq.Param600; }
    // The tripper car's position-check input: controller in the high byte,
    // card in the low byte; 0 = none.
    auto& PosCheckAddr() const { return eq.Param602; }
    // 1: the selection's route keeps running when an item of it fails.
    auto& KeptOnRouteFailure() const { return eq.NoSwitchOff; }
    // A bottom-silo slot (0..7) is chosen when its row's flags are non-zero
    // (-1); the row's card word holds the silo's index in its block and its
    // channel word the equipment index of the gate element the silo's outlet
    // gate is lent to (0 = slot not usable), whose code the route lists take.
    bool BottomSiloChosen(int slot) const
    {
        return slot >= 0 && slot < SiloSelectionSlots && eq.Chan[size_t(slot)].Flags != 0;
    }
    auto& BottomSilo(int slot) const { return eq.Chan[size_t(slot)].Channel; }
};

}  // namespace granary
