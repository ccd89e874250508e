#pragma once
// What silo, bunker and tripper-car elements keep in the generic fields of
// their plan record and run state. The controller link fills the tripper's
// words, so the view sits with the tables.
#include "model/equip_record.h"
#include "model/equip_state.h"

namespace granary {

// Plan record of a silo (element mode 7) or a bunker.
template <class Record> struct SiloView
{
    explicit SiloView(Record& record)
        : eq(record)
    {
    }
    Record& eq;
    // Above 0 when a tripper car serves the silo (its position is checked at a route start).
    auto& TripperCar() const { return eq.Param600; }
    // Silo group 1..36 whose sections name the silo's places; 0 = none.
    auto& SiloGroup() const { return eq.SystemNum; }
    // Controller number of the tripper car times 256 (the frames' node word);
    // the low byte is the card of its position input.
    auto& TripperControllerWord() const { return eq.Param602; }
    // A bunker's crop entry: one more element that takes over the crop (its
    // own field names the next one); 0 = none.
    auto& CropFollower() const { return eq.Param600; }
    // Silo corps 0..2 (bits 1, 2, 4) the silo-system window has shown with a
    // corps number; bits are only ever set.
    auto& SiloCorpsMask() const { return eq.SiloCorr; }
    // 1 once the silo-system window has been activated for the element.
    auto& PropertiesShown() const { return eq.NoSwitchOff; }
};

// Run state of a silo, a bunker or their tripper car.
template <class Record> struct SiloState
{
    explicit SiloState(Record& record)
        : st(record)
    {
    }
    Record& st;
    // Position code 1..255 the tripper car is sent to; 0 = none.
    auto& TripperTarget() const { return st.Position; }
    // The tripper's answer: bytes 0..7 (positions in 4..7), words 8 and 9.
    auto& TrolleyWords() const { return st.Aux; }
    // True (-1) once a tripper word changed; the tripper window clears it.
    auto& TrolleyChanged() const { return st.Flag2; }
    // Stored quantity of a bunker, kept across restarts by the status history.
    auto& BunkerQuantity() const { return st.DValue; }
};

// Run state of a cooler.
template <class Record> struct CoolerState
{
    explicit CoolerState(Record& record)
        : st(record)
    {
    }
    Record& st;
    // Regulator mode the controller reports: 0 automatic, else by hand.
    auto& RegulatorMode() const { return st.DValue; }
};

}  // namespace granary
