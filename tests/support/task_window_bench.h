#pragma once
// A process device on the loopback plant-data server with its mimic panel
// painted, so the device opens its control window through the panels as the
// main window has it: what the control-window tests of the regulator and the
// humidifier share.
#include "devices/device_bench.h"

#include "devices/device_settings.h"
#include "mimic/display_record.h"
#include "support/test_app.h"
#include "ui/main/device_panels.h"
#include "util/cp1251.h"
#include "util/form_helpers.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace granary::test {

// The chief-password prompt, answered by the test: right when `answer` is set
// and the station asks for "boss".
struct AnsweringPrompt : PasswordPrompt
{
    bool Request(const QString& valid, const QString&) override
    {
        ++asked;
        return answer && valid == QStringLiteral("boss");
    }
    bool answer = false;
    int asked = 0;
};

// Widgets need the application before the bench would make a core one.
struct WidgetApp
{
    WidgetApp() { TestApp(); }
};

class TaskWindowBench : public WidgetApp, public DeviceBench
{
public:
    // Makes the device of element `index` (added to the plan by the caller),
    // connects it to the peer in work mode and paints its panel. The station
    // has `chiefPassword` in [Common].
    template <typename Device> Device* StartDevice(int kind, int index, int left, int top)
    {
        WriteIni(
            ToCp1251(QStringLiteral("[Common]\r\nSocketHostName=127.0.0.1\r\nSocketPort=%1\r\n").arg(peer.Port())));
        LoadDevicesSettings(
            host.DevicesIni, dir.path() + QStringLiteral("/test"), host.Settings, plant.settings.devicesCommon);
        plant.settings.LogPath = dir.path() + QStringLiteral("/log");
        auto* device = static_cast<Device*>(CreateDevice(kind, host, ctx, index, left, top));
        Load(true);
        EXPECT_TRUE(WaitFor([this] { return Connected() && peer.HasClient(); }));
        TaskWindowServices services;
        services.prompt = &prompt;
        services.chiefPassword = &chiefPassword;
        services.dialogs = &plant.dialogs;
        services.projectName = QStringLiteral("elevator");
        panels = std::make_unique<DevicePanels>(plant.devices, canvas, services);
        canvas.devicePanel(index);  // the panel is painted: the device paints through it
        return device;
    }

    // The control windows of that class now shown.
    template <typename Window> static std::vector<Window*> Windows()
    {
        std::vector<Window*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<Window*>(w); t && t->isVisible())
                found.push_back(t);
        return found;
    }

    // Where a window's picture goes: beside the test program.
    static QString PicturePath(const QString& name)
    {
        return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name + QStringLiteral(".png");
    }

    MimicElements elements;
    MimicCanvas canvas { elements };
    AnsweringPrompt prompt;
    QString chiefPassword = QStringLiteral("boss");
    // Last, so it goes first: the panels let go of the canvas and the devices.
    std::unique_ptr<DevicePanels> panels;
};

}  // namespace granary::test
