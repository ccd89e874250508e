#pragma once
// The panels of the process devices on the mimic: what a regulator or a
// humidifier keeps as its panel's display data, painted by the mimic canvas,
// which repaints a panel whenever its device says something changed.
#include "ui/main/mimic_canvas.h"

#include <QWidget>

#include <map>
#include <memory>
#include <optional>

namespace granary {

struct DeviceCollection;
class PasswordPrompt;
class DialogService;

// What the regulator's control window needs of the main window.
struct TaskWindowServices
{
    QWidget* parent = nullptr;
    PasswordPrompt* prompt = nullptr;
    // The devices' chief password, read with their settings after the window is made.
    const QString* chiefPassword = nullptr;
    // Where a command refused for want of a chief password says so.
    DialogService* dialogs = nullptr;
    QString projectName;
};

class DevicePanels
{
public:
    // Becomes the canvas's panel source; each device paints through it from
    // the first time its panel is asked for (the devices are made with the
    // plan, after the main window).
    DevicePanels(DeviceCollection& devices, MimicCanvas& canvas, TaskWindowServices windows = {});
    ~DevicePanels();
    DevicePanels(const DevicePanels&) = delete;
    DevicePanels& operator=(const DevicePanels&) = delete;

    // The panel of the device of item `index`, none when it has no device.
    std::optional<DevicePanelPaint> PanelOf(int index) const;

private:
    struct View;
    void Install(int index);

    DeviceCollection& devices_;
    MimicCanvas& canvas_;
    TaskWindowServices windows_;
    std::map<int, std::unique_ptr<View>> views_;
};

}  // namespace granary
