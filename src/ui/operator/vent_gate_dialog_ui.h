#pragma once
// The gate, fan and pipe dialog on screen, in both twins (prop_VentGate and
// prop_VentGateModb, caption "ВВОД ПАРАМЕТРОВ ОБОРУДОВАНИЯ"); the logic is
// commands/vent_gate_dialog.h. VentGateWindows keeps one window of each twin
// for the main window and registers them for the menus, the keys and the
// gate panel.
#include "commands/menu_windows.h"
#include "commands/vent_gate_dialog.h"
#include "controls/window_helpers.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>

namespace granary {

class frmGateForm;
class WindowRegistry;
struct PlantContext;

class prop_VentGate : public QWidget
{
    Q_OBJECT
public:
    prop_VentGate(PlantContext& plant, VentGateVariant variant, QWidget* parent = nullptr);

    VentGateDialogLogic& Logic() { return logic_; }
    // Loads the dialog for element `index`; false when it is not to be shown.
    bool Form_Load(int index);

    // The widget that shows control `control` (Vg::Control); nullptr for the timer.
    QWidget* Control(int control) const { return widgets_[size_t(control)]; }
    template <typename W> W* As(int control) const { return qobject_cast<W*>(Control(control)); }
    QTimer& timStat() { return timStat_; }

    // Asked when the dialog unloads: the mimic-panel view goes with it.
    std::function<void()> unloaded;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Build();
    void Mirror();

    VentGateDialogLogic logic_;
    COnTop onTop_;
    std::array<QWidget*, Vg::Count> widgets_ {};
    QTimer timStat_;
};

class VentGateWindows : public QObject
{
    Q_OBJECT
public:
    // The dialogs belong to `owner`, the main window, and open over it.
    VentGateWindows(PlantContext& plant, WindowRegistry& windows, QWidget* owner = nullptr);
    ~VentGateWindows() override;

    // prop_VentGate and prop_VentGateModb for the menus and the keys.
    void Register();
    // Loads and shows the twin for `index`; nullptr when nothing is shown.
    prop_VentGate* Show(VentGateVariant variant, int index);
    // "Свойства" of the gate panel opens whatever property window the gate's
    // kind asks for, through the same registry as the menus.
    void InstallGateProperties(frmGateForm& panel);
    // A pick of another element and every resize of the main window close
    // the dialog.
    void CloseAll();

    prop_VentGate* Open(VentGateVariant variant) const;

    // The main window's views the buttons open: the sensor dialog goes through
    // the registry; the mimic-panel view is made by the main window.
    std::function<QWidget*(int index)> makeMnemo;

private:
    // A new window loaded for the item; nullptr without one.
    prop_VentGate* Load(VentGateVariant variant, int index);

    QWidget* owner_;
    PlantContext& plant_;
    WindowRegistry& windows_;
    QPointer<prop_VentGate> plain_;
    QPointer<prop_VentGate> modbus_;
    QPointer<QWidget> mnemo_;
};

}  // namespace granary
