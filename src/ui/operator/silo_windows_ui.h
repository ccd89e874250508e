/*
 * Declares four dialogs that follow one pattern. A constructor builds the controls from the
 * hand-over record, the private Accept() takes the operator's entries, and the done() override
 * reports the outcome before finished is emitted. The accessors hand out the live widgets, which
 * stay owned by their window and go with it. frmSilageProp sits above the gate and sensor windows
 * and opens them one at a time, while frmTrolley stands alone.
 */
#pragma once
// The silo window and the outlet-gate, level-sensor and tripper-car windows
// of the silo panel. Each opens window-modal with open() over its opener,
// reads its record from the hand-over area and writes it back there with its
// accepted flag when it closes; the opener takes it back on finished.
#include "silos/silo_windows.h"

#include <QDialog>
#include <array>

// Only pointers to these widgets appear here, so forward declarations are enough and users of this
// header are spared the Qt widget headers.
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace granary {

class DialogService;
struct Tables;

// The operator can change the repair mark and the travel timeout; the channel addresses and modes
// are for viewing.
class frmSilGateProp : public QDialog
{
public:
    frmSilGateProp(SiloHandOver& handOver, DialogService& dialogs, QWidget* parent);

    QCheckBox* chkRepair() const { return chkRepair_; }
    // For this and the next three accessors i is the channel row, 0 to 3 from top to bottom, and
    // must stay in that range.
    QLineEdit* txtContr(int i) const { return txtContr_[size_t(i)]; }
    QLineEdit* txtCard(int i) const { return txtCard_[size_t(i)]; }
    QLineEdit* txtCanal(int i) const { return txtCanal_[size_t(i)]; }
    QCheckBox* chkNorm(int i) const { return chkNorm_[size_t(i)]; }
    QCheckBox* chkCP06() const { return chkCP06_; }
    QLabel* labCard() const { return labCard_; }
    QLineEdit* txtTimeout() const { return txtTimeout_; }
    QPushButton* cmdOk() const { return cmdOk_; }
    QPushButton* cmdCancel() const { return cmdCancel_; }

    // QDialog routes confirming and cancelling through this virtual, which makes it the one place
    // to set the accepted flag.
    void done(int result) override;

private:
    // Not QDialog::accept(): this checks the entries first and calls accept() only if they pass.
    void Accept();

    // Held by reference and written to on closing, so the hand-over area must outlive the window.
    SiloHandOver& handOver_;
    DialogService& dialogs_;
    // Private copy taken on opening; cancelling therefore leaves the record in the hand-over area
    // unchanged.
    SiloGateRecord copy_;
    // Set by Accept() to whether the record really changed, and still false if the window is
    // cancelled.
    bool result_ = false;
    QCheckBox* chkRepair_;
    std::array<QLineEdit*, 4> txtContr_ {};
    std::array<QLineEdit*, 4> txtCard_ {};
    std::array<QLineEdit*, 4> txtCanal_ {};
    std::array<QCheckBox*, 4> chkNorm_ {};
    QCheckBox* chkLocalContr_;
    QCheckBox* chkArmGate_;
    QCheckBox* chkCP06_;
    QLabel* labCard_;
    QLineEdit* txtTimeout_;
    QLineEdit* txtGateSys_;
    QPushButton* cmdOk_;
    QPushButton* cmdCancel_;
};

// One class serves both level sensors. Repair, norm at 0 and the anti-chatter time can be edited.
class frmSensorProp : public QDialog
{
public:
    frmSensorProp(SiloHandOver& handOver, DialogService& dialogs, QWidget* parent);

    QCheckBox* chkRepair() const { return chkRepair_; }
    QCheckBox* chkNorma0() const { return chkNorma0_; }
    QLineEdit* txtChatter() const { return txtChatter_; }
    QPushButton* cmdOk() const { return cmdOk_; }
    QPushButton* cmdCancel() const { return cmdCancel_; }

    void done(int result) override;

private:
    void Accept();

    SiloHandOver& handOver_;
    DialogService& dialogs_;
    SiloSensorRecord copy_;
    // Needed next to the dialog result, since the operator may confirm without having changed
    // anything.
    bool changed_ = false;
    QCheckBox* chkRepair_;
    QLineEdit* txtContr_;
    QLineEdit* txtCard_;
    QLineEdit* txtCan_;
    QCheckBox* chkNorma0_;
    QLineEdit* txtChatter_;
    QPushButton* cmdOk_;
    QPushButton* cmdCancel_;
};

// Shows eight signals and the position check; the repair mark and the position timeout can be
// edited.
class frmTrolley : public QDialog
{
public:
    frmTrolley(SiloHandOver& handOver, DialogService& dialogs, QWidget* parent);

    QLabel* lblSilSelName() const { return lblSilSelName_; }
    QCheckBox* chkRepair() const { return chkRepair_; }
    // b is the signal number, 0 to 7, here and in chkPhase().
    QCheckBox* chkExist(int b) const { return chkExist_[size_t(b)]; }
    QCheckBox* chkPhase(int b) const { return chkPhase_[size_t(b)]; }
    // i is 3 * signal + part, with part 0 controller, 1 card and 2 channel; 24 and 25 are the two
    // halves of the position-check address.
    QLineEdit* txtAdr1(int i) const { return txtAdr1_[size_t(i)]; }
    QLineEdit* txtTimeOut() const { return txtTimeOut_; }
    QPushButton* cmdOk() const { return cmdOk_; }
    QPushButton* cmdCancel() const { return cmdCancel_; }

    void done(int result) override;

private:
    void Accept();

    SiloHandOver& handOver_;
    DialogService& dialogs_;
    // Changed in place by Accept() once the timeout is valid, then written back whole.
    SiloTrolleyRecord copy_;
    bool result_ = false;
    QLabel* lblSilSelName_;
    QCheckBox* chkRepair_;
    std::array<QCheckBox*, 8> chkExist_ {};
    std::array<QCheckBox*, 8> chkPhase_ {};
    std::array<QLineEdit*, 26> txtAdr1_ {};
    QLineEdit* txtTimeOut_;
    QPushButton* cmdOk_;
    QPushButton* cmdCancel_;
};

// Keeps gate and sensor edits in edit_ until the silo itself is confirmed.
class frmSilageProp : public QDialog
{
public:
    frmSilageProp(SiloHandOver& handOver, DialogService& dialogs, const Tables& tables, QWidget* parent);

    QLineEdit* txtName() const { return txtName_; }
    QGroupBox* fraTop() const { return fraTop_; }
    QGroupBox* fraBottom() const { return fraBottom_; }
    QCheckBox* chkOnlyTop() const { return chkOnlyTop_; }
    QCheckBox* chkOnlyBottom() const { return chkOnlyBottom_; }
    QCheckBox* chkPosRepair() const { return chkPosRepair_; }
    QLineEdit* txtPosCode() const { return txtPosCode_; }
    QCheckBox* chkGateContr() const { return chkGateContr_; }
    QPushButton* cmdGateProp() const { return cmdGateProp_; }
    QCheckBox* chkTopLevel() const { return chkTopLevel_; }
    QPushButton* cmdTopLevel() const { return cmdTopLevel_; }
    QCheckBox* chkBottomLevel() const { return chkBottomLevel_; }
    QPushButton* cmdBottomLevel() const { return cmdBottomLevel_; }
    QCheckBox* chkRepair() const { return chkRepair_; }
    QLabel* lblAspName() const { return lblAspName_; }
    QPushButton* cmdOk() const { return cmdOk_; }
    QPushButton* cmdCancel() const { return cmdCancel_; }
    // The gate or sensor window open over this one, if any.
    QDialog* SubWindow() const { return sub_; }

    void done(int result) override;

private:
    // Names the sub-window to open and, when it finishes, the part of edit_ its record returns to.
    enum class Sub { Gate, BottomSensor, TopSensor };
    void OpenSub(Sub which);
    void Accept();

    SiloHandOver& handOver_;
    DialogService& dialogs_;
    SilageEdit edit_;
    bool result_ = false;
    // Null when no sub-window is open; OpenSub() uses it as its guard and done() to close a window
    // left open.
    QDialog* sub_ = nullptr;
    QLineEdit* txtName_;
    QGroupBox* fraTop_;
    QGroupBox* fraBottom_;
    QCheckBox* chkOnlyTop_;
    QCheckBox* chkOnlyBottom_;
    QCheckBox* chkPosRepair_;
    QLineEdit* txtPosCode_;
    QCheckBox* chkGateContr_;
    QPushButton* cmdGateProp_;
    QCheckBox* chkTopLevel_;
    QPushButton* cmdTopLevel_;
    QCheckBox* chkBottomLevel_;
    QPushButton* cmdBottomLevel_;
    QCheckBox* chkRepair_;
    QLabel* lblAspName_;
    QPushButton* cmdOk_;
    QPushButton* cmdCancel_;
};

}  // namespace granary
