#include "support/demo_main_window.h"

#include "startup/input_password.h"
#include "startup/project_description.h"
#include "startup/project_writer.h"
#include "support/demo_description.h"
#include "support/test_app.h"

#include <QTest>

namespace granary::test {

void DemoMainWindowTest::OpenDemoMainWindow(const QString& description)
{
    TestApp();
    const QString text = description.isEmpty() ? DemoDescription() : description;
    ASSERT_FALSE(text.isEmpty()) << "demo/elevator.txt not found";
    StationProject project;
    QString error;
    ASSERT_TRUE(ReadProjectDescription(text, project, &error)) << qPrintable(error);
    ASSERT_TRUE(WriteStationFolder(folder.Path(), project, &error)) << qPrintable(error);
    station = std::make_unique<Station>(folder.Path(), dialogs, clock, programEnd);
    StartupWindows windows;
    windows.loadMainWindow = [this] {
        window = std::make_unique<frmGeneral1>(station->runtime.elements, programEnd);
        window->AttachStation(*station);
    };
    windows.showMainWindow = [this] {
        window->ShowStation(station->settings.MainWindowCaption);
        window->show();
    };
    frmInputPassw login(*station, std::move(windows));
    ASSERT_TRUE(login.Form_Load());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

}  // namespace granary::test
