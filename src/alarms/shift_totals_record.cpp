/*
 * Packs a shift total without gaps, 1 + 1 + 32 + 8 + 8 = 50 bytes, an invalid time stored as 0.
 */
#include "alarms/shift_totals_record.h"

#include "util/ole_date.h"
#include "util/packed.h"

namespace granary {

QByteArray PackShiftTotalsRecord(const ShiftTotalsRecord& record)
{
    QByteArray out;
    PackedWriter w(out);
    w.U8(record.First);
    w.U8(record.Second);
    w.Text(record.Name, 32);
    w.F64(record.When.isValid() ? ToOleDate(record.When) : 0.0);
    w.F64(record.Value);
    return out;
}

}  // namespace granary
