#pragma once
// Run hours of one equipment slot, as the run-hours file <ProjectBase>.tow
// keeps them (52-byte records). Machines count running minutes; flaps and
// gates (kinds 21 and 22) count switch operations in the same two counters.
#include "model/equip_record.h"

#include <QString>

namespace granary {

struct RunHoursRecord
{
    QString Name = ZeroText(32);  // equipment name when last counted, trimmed and blank-padded
    double SinceDate = 0.0;  // OLE date: when the counters of the slot were started
    qint32 CounterTotal = 0;
    qint32 CounterDay = 0;  // the same count for the current day
    qint32 Spare = 0;
};

}  // namespace granary
