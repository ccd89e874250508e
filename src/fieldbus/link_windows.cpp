/*
 * The base window's load step, which only marks it loaded.
 */
#include "fieldbus/link_windows.h"

namespace granary {

void FieldBusWindow::Load()
{
    loaded_ = true;
}

}  // namespace granary
