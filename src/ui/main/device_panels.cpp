/*
 * Connects process devices with the mimic canvas and with their task windows. When the canvas asks
 * for the panel of an index, Install attaches a View to the device there and PanelOf turns the
 * device's display data into something to paint. From then on the device reports changes to its
 * View, which repaints the element, refreshes an open task window, or opens and closes that window
 * to match the display's TaskOpen flag. The views live in a map by index and are detached from the
 * devices before they are destroyed.
 */
#include "ui/main/device_panels.h"

#include "devices/device_collection.h"
#include "devices/humidifier.h"
#include "devices/urz_device.h"
#include "ui/main/humidifier_task_window.h"
#include "ui/main/urz_task_window.h"

#include <QPointer>

namespace granary {

namespace {

// The labels stand 60 twips from the frame's left, the first 200 from its
// top, one under the other with 60 twips between them.
DevicePanelPaint Panel(
    const PanelDevice& device, const DevicePanelDisplay& d, std::initializer_list<const DeviceLabel*> labels)
{
    DevicePanelPaint panel;
    panel.Frame = device.PanelFrame();
    panel.Caption = d.FrameCaption;
    panel.FrameBackColor = d.FrameBackColor;
    // Sizes are rounded once, before the loop, so the spacing stays even. With a height of 240 the
    // tops come to 200, 500 and 800.
    const int w = qRound(d.LabelWidth);
    const int h = qRound(d.LabelHeight);
    int top = 200;
    for (const DeviceLabel* label : labels) {
        panel.Labels.push_back({ QRect(60, top, w, h), label->Caption, label->BackColor });
        top += h + 60;
    }
    return panel;
}

}  // namespace

// Receives one device's notifications. Install sets either regulator or humidifier, never both,
// and that choice decides which of the two task windows can exist. The services are held by
// reference to the DevicePanels member, so the owner must outlive the view.
struct DevicePanels::View : RegulatorView
{
    View(MimicCanvas& canvas, int index, const TaskWindowServices& windows)
        : canvas(canvas)
        , index(index)
        , windows(windows)
    {
    }
    ~View() override
    {
        // A window that is already gone reads as null in its QPointer, so this deletes just what
        // is still open.
        delete window.data();
        delete humidifierWindow.data();
    }
    void UpdateFrameColor() override { canvas.RepaintElement(index); }
    void ShowRepairState() override { canvas.RepaintElement(index); }
    void SetName() override { canvas.RepaintElement(index); }
    void LabelsChanged() override
    {
        canvas.RepaintElement(index);
        RefreshWindow();
    }
    void RefreshWindow()
    {
        if (window)
            window->Refresh();
        if (humidifierWindow)
            humidifierWindow->Refresh();
    }
    void FillCommandList() override
    {
        if (window)
            window->FillCommands();
        if (humidifierWindow)
            humidifierWindow->FillCommands();
    }
    // The slot number is not used: a change to any slot refreshes the whole window.
    void LockSlotControls(int) override { RefreshWindow(); }
    void UnlockSlotControls(int) override { RefreshWindow(); }
    void EnableControlsChanged() override { RefreshWindow(); }
    // The devices open and close their windows through here.
    void TaskWindowChanged() override
    {
        if (humidifier) {
            if (humidifier->Display().TaskOpen) {
                // A window that is already open is kept, and without a password prompt none is
                // made.
                if (!humidifierWindow && windows.prompt) {
                    // The password is read when the window opens, not when the view is made,
                    // because it may be loaded in between. The window gets the value as it stands
                    // now.
                    const QString chief = windows.chiefPassword ? *windows.chiefPassword : QString();
                    humidifierWindow = new frmHumidifierTask(
                        *humidifier, *windows.prompt, chief, windows.parent, windows.dialogs, windows.projectName);
                    // Qt::Window makes a widget with a parent stand as a window of its own.
                    // Changing the flag hides the widget, so it has to come before show().
                    humidifierWindow->setWindowFlag(Qt::Window);
                    humidifierWindow->show();
                }
                return;
            }
            // The member is cleared before close(), so a notification that arrives during closing
            // finds no window to refresh or close again. IsClosing() covers the other direction,
            // where the window's own closing brought the control here.
            QPointer<frmHumidifierTask> closing = humidifierWindow;
            humidifierWindow = nullptr;
            if (closing && !closing->IsClosing())
                closing->close();
            return;
        }
        if (!regulator)
            return;
        if (regulator->Display().TaskOpen) {
            if (window || !windows.prompt)
                return;
            const QString chief = windows.chiefPassword ? *windows.chiefPassword : QString();
            window = new frmURZTask(
                *regulator, *windows.prompt, chief, windows.parent, windows.dialogs, windows.projectName);
            window->setWindowFlag(Qt::Window);
            window->show();
            return;
        }
        // Same order as for the humidifier: forget the window first, then close it unless it is
        // closing already.
        QPointer<frmURZTask> closing = window;
        window = nullptr;
        if (closing && !closing->IsClosing())
            closing->close();
    }
    void RaiseTaskWindow() override
    {
        for (QWidget* w : { static_cast<QWidget*>(window.data()), static_cast<QWidget*>(humidifierWindow.data()) }) {
            if (w) {
                w->raise();
                w->activateWindow();
            }
        }
    }

    MimicCanvas& canvas;
    const int index;
    const TaskWindowServices& windows;
    URZDevice* regulator = nullptr;
    Humidifier* humidifier = nullptr;
    QPointer<frmURZTask> window;
    QPointer<frmHumidifierTask> humidifierWindow;
};

DevicePanels::DevicePanels(DeviceCollection& devices, MimicCanvas& canvas, TaskWindowServices windows)
    : devices_(devices)
    , canvas_(canvas)
    , windows_(std::move(windows))
{
    // The callback captures this, so the destructor has to clear it. Installing on each request
    // lets a device that appears later get its view at the next paint.
    canvas_.devicePanel = [this](int index) {
        Install(index);
        return PanelOf(index);
    };
}

DevicePanels::~DevicePanels()
{
    canvas_.devicePanel = nullptr;
    // Devices still loaded stop painting through views that go now.
    for (const auto& [index, view] : views_) {
        // Devices are looked up anew because one may have been removed since its view was made;
        // Find's null then fails both casts and the entry is skipped.
        ProcessDevice* device = devices_.Find(index);
        if (auto* urz = dynamic_cast<URZDevice*>(device))
            urz->SetView(nullptr);
        else if (auto* humidifier = dynamic_cast<Humidifier*>(device))
            humidifier->SetView(nullptr);
    }
}

void DevicePanels::Install(int index)
{
    // One view per index. When there is no device of a known kind, nothing is stored, so a later
    // request tries again.
    if (views_.count(index))
        return;
    ProcessDevice* device = devices_.Find(index);
    auto view = std::make_unique<View>(canvas_, index, windows_);
    if (auto* urz = dynamic_cast<URZDevice*>(device)) {
        urz->SetView(view.get());
        view->regulator = urz;
    } else if (auto* humidifier = dynamic_cast<Humidifier*>(device)) {
        humidifier->SetView(view.get());
        view->humidifier = humidifier;
    } else
        return;
    views_.emplace(index, std::move(view));
}

std::optional<DevicePanelPaint> DevicePanels::PanelOf(int index) const
{
    const ProcessDevice* device = devices_.Find(index);
    if (const auto* urz = dynamic_cast<const URZDevice*>(device)) {
        const RegulatorDisplay& d = urz->Display();
        return Panel(*urz, d, { &d.lab1, &d.lab2 });
    }
    if (const auto* humidifier = dynamic_cast<const Humidifier*>(device)) {
        const HumidifierDisplay& d = humidifier->Display();
        // The list order is the order on the panel, top to bottom; the humidifier shows four
        // labels where the regulator shows two.
        return Panel(*humidifier, d, { &d.lab1, &d.lab2, &d.labCalcWaterStream, &d.lab3 });
    }
    return std::nullopt;
}

}  // namespace granary
