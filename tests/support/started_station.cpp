/*
 * Writes the built station folder, makes a Station on it with the test's dialogs, clock and
 * program end, and runs the start-up load.
 */
#include "support/started_station.h"

#include "startup/proc_polling.h"
#include "support/test_app.h"

#include <gtest/gtest.h>

namespace granary::test {

StartedStation::StartedStation()
{
    TestApp();
}

bool StartedStation::Start()
{
    EXPECT_TRUE(builder.Write(dir.Path())) << qPrintable(builder.Error());
    station = std::make_unique<Station>(dir.Path(), dialogs, clock, end);
    frmProcPolling polling(*station);
    return polling.Form_Load();
}

}  // namespace granary::test
