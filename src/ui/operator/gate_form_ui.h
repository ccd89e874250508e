#pragma once
// The gate pop-up panel on screen: a fixed tool window of seven owner-drawn
// buttons (client area 2550 x 5100 twips) that the main window shows at the
// gate's place when the operator double-clicks a gate.
#include "commands/gate_form.h"

#include <QWidget>
#include <array>
#include <functional>

namespace granary {

class GateOpWindows;
class lvButtons_H;
struct PlantContext;

class frmGateForm : public QWidget
{
    Q_OBJECT
public:
    // `gateWindows` opens the gate operation windows; `protocolGate` is the
    // controllers.ini setting that chooses them.
    frmGateForm(PlantContext& plant, GateOpWindows& gateWindows, int protocolGate, QWidget* owner = nullptr);

    // The double-click on gate `index`: binds the panel to it, places it at
    // the gate, takes its name as caption and shows it modeless; the button
    // colours are taken from the gate only when the panel is (re)loaded.
    void ShowFor(int index);

    GateFormLogic& Logic() { return logic_; }

    // Windows of other subsystems the panel opens: the status history of the
    // gate (its "История") and the gate's property dialog ("Свойства"). The
    // main window sets them.
    std::function<void(int index)> ShowStatusHistory;
    std::function<void(GatePropertyDialog dialog, int index)> ShowGateProperties;

    lvButtons_H* lvGateButtonClose() const { return buttons_[0]; }
    lvButtons_H* lvGateButtonStop() const { return buttons_[1]; }
    lvButtons_H* lvGateButtonOpen() const { return buttons_[2]; }
    lvButtons_H* lvGateButtonRepeir() const { return buttons_[3]; }
    lvButtons_H* lvButtonCloseOpen() const { return buttons_[4]; }
    lvButtons_H* lvGateButtonHistory() const { return buttons_[5]; }
    lvButtons_H* lvGateButtonProperty() const { return buttons_[6]; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Refresh();

    GateFormLogic logic_;
    GateOpWindows& gateWindows_;
    int protocolGate_;
    std::array<lvButtons_H*, 7> buttons_ {};
    bool loaded_ = false;
};

}  // namespace granary
