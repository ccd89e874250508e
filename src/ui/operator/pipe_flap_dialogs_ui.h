#pragma once
// The property dialogs of three-position flaps (prop_Flap3), positions of
// pipes built of gates (prop_TubeGate) and of Modbus-driven pipes
// (prop_TubeModb), and of samplers (prop_GrainTrier) on screen. Each is one
// modeless window without an owner that every opening loads again; the logic
// lives in commands/address_row_dialogs.h, tube_modb_dialog.h and
// sampler_dialog.h.
#include "commands/address_row_dialogs.h"
#include "commands/menu_windows.h"
#include "commands/tube_modb_dialog.h"
#include "ui/operator/window_registry.h"

#include <QPointer>
#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace granary {

struct PlantContext;

// The three boxes of a channel row.
struct AddressRowBoxes
{
    QLineEdit* txtCon = nullptr;
    QLineEdit* txtCard = nullptr;
    QLineEdit* txtCan = nullptr;
};

class prop_Flap3 : public QWidget
{
    Q_OBJECT
public:
    prop_Flap3(PlantContext& plant, int index, QWidget* parent = nullptr);

    Flap3DialogLogic& Logic() { return logic_; }
    QLineEdit* txtName() const { return txtName_; }
    QLineEdit* txtTechName() const { return txtTechName_; }
    const AddressRowBoxes& Row(int i) const { return rows_[size_t(i)]; }
    QLineEdit* txtTimeOut() const { return txtTimeOut_; }
    QPushButton* cmdYES() const { return cmdYES_; }
    QPushButton* Command1() const { return command1_; }

private:
    Flap3DialogLogic logic_;
    QLineEdit* txtName_;
    QLineEdit* txtTechName_;
    std::array<AddressRowBoxes, Flap3Rows> rows_;
    QLineEdit* txtTimeOut_;
    QPushButton* cmdYES_;
    QPushButton* command1_;
};

class prop_TubeGate : public QWidget
{
    Q_OBJECT
public:
    prop_TubeGate(PlantContext& plant, int index, QWidget* parent = nullptr);

    TubeGateDialogLogic& Logic() { return logic_; }
    QLabel* labIndex() const { return labIndex_; }
    QLineEdit* txtName() const { return txtName_; }
    QLineEdit* txtTechName() const { return txtTechName_; }
    const AddressRowBoxes& Row(int i) const { return rows_[size_t(i)]; }
    QLineEdit* txtTimeOut() const { return txtTimeOut_; }
    QSpinBox* UpDown1() const { return upDown1_; }
    QSpinBox* UpDown2() const { return upDown2_; }
    QPushButton* cmdYES() const { return cmdYES_; }
    QPushButton* Command2() const { return command2_; }

private:
    void cmdYES_Click();

    TubeGateDialogLogic logic_;
    QLabel* labIndex_;
    QLineEdit* txtName_;
    QLineEdit* txtTechName_;
    std::array<AddressRowBoxes, TubeGateRows> rows_;
    QLineEdit* txtTimeOut_;
    QSpinBox* upDown1_;
    QSpinBox* upDown2_;
    QPushButton* cmdYES_;
    QPushButton* command2_;
};

class prop_TubeModb : public QWidget
{
    Q_OBJECT
public:
    prop_TubeModb(PlantContext& plant, int index, QWidget* parent = nullptr);

    TubeModbDialogLogic& Logic() { return logic_; }
    QLineEdit* txtContr() const { return txtContr_; }
    QLineEdit* txtHoldCommand() const { return txtHoldCommand_; }
    QLineEdit* txtHoldStatus() const { return txtHoldStatus_; }
    QLineEdit* txtPosNum() const { return txtPosNum_; }
    QComboBox* cmbType() const { return cmbType_; }
    QLineEdit* txtTimeOut() const { return txtTimeOut_; }
    QLineEdit* txtName() const { return txtName_; }
    QLineEdit* txtTechNum() const { return txtTechNum_; }
    QPushButton* comSave() const { return comSave_; }

private:
    TubeModbDialogLogic logic_;
    QLineEdit* txtContr_;
    QLineEdit* txtHoldCommand_;
    QLineEdit* txtHoldStatus_;
    QLineEdit* txtPosNum_;
    QComboBox* cmbType_;
    QLineEdit* txtTimeOut_;
    QLineEdit* txtName_;
    QLineEdit* txtTechNum_;
    QPushButton* comSave_;
};

class prop_GrainTrier : public QWidget
{
    Q_OBJECT
public:
    prop_GrainTrier(PlantContext& plant, int index, QWidget* parent = nullptr);

    int Index() const { return index_; }
    QLineEdit* txtName() const { return txtName_; }
    QLineEdit* txtTechName() const { return txtTechName_; }
    const AddressRowBoxes& Row(int i) const { return rows_[size_t(i)]; }
    QCheckBox* chkControl() const { return chkControl_; }
    QLineEdit* txtPeriod() const { return txtPeriod_; }
    QLineEdit* txtTimeOnState() const { return txtTimeOnState_; }
    QPushButton* cmdYES() const { return cmdYES_; }
    QPushButton* Command1() const { return command1_; }

protected:
    // Another window of the station becoming active closes the dialog;
    // switching to another program does not.
    void changeEvent(QEvent* event) override;

private:
    int index_;
    QLineEdit* txtName_;
    QLineEdit* txtTechName_;
    std::array<AddressRowBoxes, 2> rows_;
    QCheckBox* chkControl_;
    QLineEdit* txtPeriod_;
    QLineEdit* txtTimeOnState_;
    QPushButton* cmdYES_;
    QPushButton* command1_;
    bool wasActive_ = false;
};

// The one instance of each of the four dialogs, for the window registry.
class PipeFlapDialogs
{
public:
    explicit PipeFlapDialogs(PlantContext& plant);
    ~PipeFlapDialogs();
    PipeFlapDialogs(const PipeFlapDialogs&) = delete;
    PipeFlapDialogs& operator=(const PipeFlapDialogs&) = delete;

    static bool Holds(MenuWindow window);
    // Shows the request's dialog loaded for its element (an open one is
    // loaded again); false for a window this set does not hold.
    bool Show(const MenuRequest& request);
    // The main window's resize closes the flap and pipe dialogs; the
    // sampler's closes by itself as soon as the main window is active.
    void CloseOnResize();

    prop_Flap3* Flap3() const { return flap3_; }
    prop_TubeGate* TubeGate() const { return tubeGate_; }
    prop_TubeModb* TubeModb() const { return tubeModb_; }
    prop_GrainTrier* GrainTrier() const { return grainTrier_; }

private:
    template <typename Window> void Reload(QPointer<Window>& slot, int element);

    PlantContext& plant_;
    QPointer<prop_Flap3> flap3_;
    QPointer<prop_TubeGate> tubeGate_;
    QPointer<prop_TubeModb> tubeModb_;
    QPointer<prop_GrainTrier> grainTrier_;
    ItemWindows items_;
};

}  // namespace granary
