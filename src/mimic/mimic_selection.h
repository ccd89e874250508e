#pragma once
// The element the operator picked last on the mimic; the pop-up menus and the
// property dialogs work on it.
#include <QtGlobal>

namespace granary {

struct MimicSelection
{
    qint16 CurEquipIndex = 0;
};

}  // namespace granary
