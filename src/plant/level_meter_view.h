#pragma once
// What a level meter display (kind 72, captioned "ЛОТ") keeps in the generic
// fields of its plan record.
#include "model/equip_record.h"

namespace granary {

template <class Record> struct LevelMeterView
{
    explicit LevelMeterView(Record& record)
        : eq(record)
    {
    }
    Record& eq;
    // Height of the silo or bunker, in cm: the level is the height less the measured distance.
    auto& HeightCm() const { return eq.Param600; }
};

// What a silo or bunker with a level or weight measuring system (element
// mode 17) keeps in the generic fields of its plan record.
template <class Record> struct GrainTankView
{
    explicit GrainTankView(Record& record)
        : eq(record)
    {
    }
    Record& eq;
    // The measuring system: 1..5 as its dialog lists them, 0 = none chosen.
    auto& MeasuringSystem() const { return eq.SystemNum; }
};

}  // namespace granary
