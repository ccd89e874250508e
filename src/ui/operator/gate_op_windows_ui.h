#pragma once
// The gate operation windows on screen: frmGateOpBelm, frmGateOpOPC and
// frmGateOp, laid out as designed (client area 3150 x 3300 twips), and the
// set of them the station keeps, one window per gate. The windows forward
// every click and timer tick to GateOpWindowLogic and show what it says.
#include "commands/gate_op_windows.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <map>
#include <memory>

namespace granary {

class lvButtons_H;
struct PlantContext;

class GateOpWindow : public QWidget
{
    Q_OBJECT
public:
    GateOpWindow(PlantContext& plant, GateOpKind kind, int index, QWidget* parent = nullptr);

    GateOpWindowLogic& Logic() { return logic_; }
    const GateOpWindowLogic& Logic() const { return logic_; }

    // Loads the window when it is not loaded (again after a close) and shows it modeless.
    void ShowWindow();

    lvButtons_H* cmdOpenT() const { return cmdOpenT_; }
    lvButtons_H* cmdCloseT() const { return cmdCloseT_; }
    QPushButton* cmdStop() const { return cmdStop_; }
    QPushButton* cmdClose() const { return cmdClose_; }
    QLabel* lblStatus() const { return lblStatus_; }
    QLabel* lblTimeOpen() const { return lblTimeOpen_; }
    // The spinner's two arrows: one step more, one step less.
    QToolButton* UpDownUp() const { return upDownUp_; }
    QToolButton* UpDownDown() const { return upDownDown_; }
    QTimer& TimerGate() { return timerGate_; }
    QTimer& TimerGateHL() { return timerGateHL_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Runs one event of the logic, then shows its view and sets the timers.
    template <typename Event> void Run(Event event);
    void Refresh();

    GateOpWindowLogic logic_;
    QProgressBar* ProgressBar1_;
    QLabel* Label2_;
    QLabel* lblStatus_;
    QLabel* Label1_;
    QLabel* lblTimeOpen_;
    QWidget* UpDown1_;
    QToolButton* upDownUp_;
    QToolButton* upDownDown_;
    lvButtons_H* cmdOpenT_;
    lvButtons_H* cmdCloseT_;
    QPushButton* cmdStop_;
    QPushButton* cmdClose_;
    QTimer timerGate_;
    QTimer timerGateHL_;
    quint32 coilTimerStarts_ = 0;
};

// ProtocolGate 0: the controllers' own gate commands.
class frmGateOpBelm : public GateOpWindow
{
    Q_OBJECT
public:
    frmGateOpBelm(PlantContext& plant, int index, QWidget* parent = nullptr)
        : GateOpWindow(plant, GateOpKind::Belm, index, parent)
    {
    }
};

// ProtocolGate 6: as frmGateOpBelm, marker gates through the OPC client.
class frmGateOpOPC : public GateOpWindow
{
    Q_OBJECT
public:
    frmGateOpOPC(PlantContext& plant, int index, QWidget* parent = nullptr)
        : GateOpWindow(plant, GateOpKind::Opc, index, parent)
    {
    }
};

// ProtocolGate 4: the time goes into the gate's Modbus TCP registers.
class frmGateOp : public GateOpWindow
{
    Q_OBJECT
public:
    frmGateOp(PlantContext& plant, int index, QWidget* parent = nullptr)
        : GateOpWindow(plant, GateOpKind::ModbusTcp, index, parent)
    {
    }
};

// The gate operation windows of the station: the gate menu's item
// "ЗАКР/ОТКР ЗАДВИЖКИ" and the gate panel open them through here. Each gate
// has its own window, which keeps its countdown and variables when it is
// closed and shown again.
class GateOpWindows
{
public:
    explicit GateOpWindows(PlantContext& plant);
    // Closes the windows that are still loaded, as closing each one would.
    ~GateOpWindows();

    // Shows the window that `protocolGate` selects for gate `index`; nullptr
    // (nothing shown) for other values.
    GateOpWindow* Show(int protocolGate, int index);
    // The window made for gate `index`, if any.
    GateOpWindow* Find(int index) const;
    // Picking an element on the mimic and resizing the main window close the
    // Modbus TCP windows (frmGateOp).
    void UnloadModbusTcpWindows();

private:
    PlantContext& plant_;
    std::map<int, std::unique_ptr<GateOpWindow>> windows_;
};

}  // namespace granary
