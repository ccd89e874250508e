#include "alarms/process_records.h"

#include "plant/plant_context.h"
#include "model/settings.h"
#include "model/tables.h"
#include "util/clock.h"

namespace granary {

namespace {

template <typename T> void Keep(std::deque<T>& list, T entry)
{
    if (list.size() >= ProcessRecords::RecordLimit)
        list.pop_front();
    list.push_back(std::move(entry));
}

}  // namespace

void SaveTrendRecord(PlantContext& plant, int channel, float value)
{
    Keep(plant.processLog.TrendSamples, TrendSample { qint16(channel), plant.clock.Now(), value });
}

void WriteSuspensionsLog(PlantContext& plant, float value, int index)
{
    Keep(plant.processLog.LogDbRows, LogDbRow { plant.clock.Now(), qint16(index), 1, value });
}

bool LogShiftValue(PlantContext& plant, const QString& name, double value, quint8 tag)
{
    if (plant.settings.ScaleBasePath.trimmed().isEmpty())
        return false;
    Keep(plant.processLog.ShiftValues, ShiftValue { name, value, tag, plant.clock.Now() });
    return true;
}

}  // namespace granary
