#pragma once
// The operator the station's records name. The login, a shift start and the
// shift file at start-up set him, a shift end clears him, and a route start
// with nobody on duty names "НЕЗАРЕГИСТРИРОВАННЫЙ ОПЕРАТОР"; every archive
// writer reads him here when it writes, so the next record carries whoever
// is on duty then.
#include <QString>

namespace granary {

struct ShiftOperator
{
    QString Name;  // field 0 of the operator's password-list entry
    QString Code;  // field 1: set by a shift start and by the shift file only
};

}  // namespace granary
