#pragma once
// What the value elements of the scan read from objects the station keeps
// outside the tables, and the inverter list the regulator dispatch fills for
// the main window.
#include <QtGlobal>
#include <map>

namespace granary {

struct DalskScale;
struct ScaleWeightTable;

struct ValueSources
{
    // The weight server's five weighers (weigher n in entry n - 1); the
    // station links them, a test may leave them unset (all weights 0).
    const ScaleWeightTable* Weights = nullptr;
    // The scale terminal on the second serial port of project "DALSK"; the
    // station links it.
    DalskScale* ScalePort = nullptr;

    // Inverter elements named "Частотник <n>": inverter number -> equipment
    // index, read by the main window's frequency read-back; at most
    // FrequencyCount entries (frequency.ini [FREQUENCY] countFrequencys).
    std::map<int, int> FrequencyValues;
    qint16 FrequencyCount = 0;
};

}  // namespace granary
