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

void SaveTrendRecord(PlantContext& form, int channel, float value)
{
    Keep(form.processLog.TrendSamples, TrendSample { qint16(channel), form.clock.Now(), value });
}

void WriteSuspensionsLog(PlantContext& form, float value, int index)
{
    Keep(form.processLog.LogDbRows, LogDbRow { form.clock.Now(), qint16(index), 1, value });
}

bool LogShiftValue(PlantContext& form, const QString& name, double value, quint8 tag)
{
    if (form.settings.ScaleBasePath.trimmed().isEmpty())
        return false;
    Keep(form.processLog.ShiftValues, ShiftValue { name, value, tag, form.clock.Now() });
    return true;
}

}  // namespace granary
