#pragma once
// Element modes (`Mode` of an equipment slot): the mimic element family the
// plan loader created for the slot, which picks its processor in the scan.
#include <QtGlobal>
#include <array>

namespace granary::ElementMode {

inline constexpr qint16 Machine = 1;  // picture element: machines and pictures
inline constexpr qint16 Flap1 = 2;  // two-position flap
inline constexpr qint16 Flap = 3;  // two-position flap, second widget
inline constexpr qint16 Gate = 4;
inline constexpr qint16 Fan = 5;
inline constexpr qint16 Tube = 6;  // rotary pipe position
inline constexpr qint16 Silo = 7;
inline constexpr qint16 Flap3 = 8;  // three-position flap
inline constexpr qint16 Analog = 9;
inline constexpr qint16 TubeG = 10;  // gate-system pipe position
inline constexpr qint16 Text = 11;
inline constexpr qint16 Pulse = 12;  // pulse, regulator and inverter elements
inline constexpr qint16 ScaleTotal = 13;
inline constexpr qint16 PutValue = 14;  // value output
inline constexpr qint16 OnOff = 15;  // group switch with pre-start bell
inline constexpr qint16 DosingSum = 16;
inline constexpr qint16 GrainTank = 17;
inline constexpr qint16 Control = 18;  // control button
inline constexpr qint16 SiloSelection = 71;
inline constexpr qint16 GrainRegulator = 130;
inline constexpr qint16 Humidifier = 131;

}  // namespace granary::ElementMode

namespace granary {

// What the plant does with an element family beyond picking its processor
// (the scan's dispatch): one row per family, so that a new family is
// described in one place.
struct ElementModeTraits
{
    // Switched on and off with run feedback (machines and fans).
    bool switchedMachine = false;
    // A two-position flap (either widget).
    bool twoPositionFlap = false;
    // A flap of any kind: it positions the flow and feeds no links of its own.
    bool flap = false;
    // Its properties are those of the gate and fan window (or the marker gate's).
    bool gateWindow = false;
    // Standard Modbus items: the channel rows (bit k = row k) that are coils,
    // the commanded outputs read back, rather than discrete inputs.
    quint8 coilRows = 0;
};

namespace element_modes_detail {
struct ModeRow
{
    qint16 mode;
    ElementModeTraits traits;
};
// Families not listed have none of the traits. Columns: switched machine,
// two-position flap, flap, gate window, coil rows.
inline constexpr ModeRow ModeRows[] = {
    { ElementMode::Machine, { true, false, false, false, 0b101 } },
    { ElementMode::Flap1, { false, true, true, true, 0b011 } },
    { ElementMode::Flap, { false, true, true, true, 0b011 } },
    { ElementMode::Gate, { false, false, false, true, 0b011 } },
    { ElementMode::Fan, { true, false, false, true, 0b101 } },
    { ElementMode::Tube, { false, false, false, true, 0 } },
    { ElementMode::Flap3, { false, false, true, false, 0 } },
};
// Indexed by the family code, so the scan's lookups cost one load.
inline constexpr int ModeTableSize = 256;
inline constexpr std::array<ElementModeTraits, ModeTableSize> TraitsByMode = [] {
    std::array<ElementModeTraits, ModeTableSize> table {};
    for (const ModeRow& row : ModeRows)
        table[size_t(row.mode)] = row.traits;
    return table;
}();
}  // namespace element_modes_detail

constexpr ElementModeTraits ModeTraits(qint16 mode)
{
    using namespace element_modes_detail;
    return mode >= 0 && mode < ModeTableSize ? TraitsByMode[size_t(mode)] : ElementModeTraits {};
}

}  // namespace granary
