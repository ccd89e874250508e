#pragma once
// Small service windows of the operator: the counter correction behind the
// service access code (frmTextCorr), the input debug window of the
// demonstration mode (frmDebugCan).
#include "commands/counter_correction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace granary {

struct PlantContext;

class frmTextCorr : public QWidget
{
    Q_OBJECT
public:
    // Works on the element picked last (`curEquipIndex`) at each event.
    frmTextCorr(PlantContext& plant, const qint16& curEquipIndex, QWidget* parent = nullptr);

    // Closes the window at once when the element's counter address is
    // invalid while the controller network runs. A tripper trolley in
    // demonstration mode takes its position instead, without the code.
    void Form_Activate();
    void Command1_Click();
    // Demonstration: one counter pulse.
    void cmdImp_Click();
    void cmbNumSyl_Click(int listIndex);

    QLabel* Label2() const { return Label2_; }
    QLineEdit* txtPasw() const { return txtPasw_; }
    QPushButton* Command1() const { return Command1_; }
    QPushButton* cmdImp() const { return cmdImp_; }
    QComboBox* cmbNumSyl() const { return cmbNumSyl_; }
    int CorrStep() const { return step_; }

private:
    PlantContext& plant_;
    const qint16& curEquipIndex_;
    int step_ = 0;
    bool isTrolley_ = false;
    int posIndex_ = 0;
    qint16 posValue_ = 0;
    QLabel* Label2_;
    QLineEdit* txtPasw_;
    QPushButton* Command1_;
    QPushButton* cmdImp_;
    QComboBox* cmbNumSyl_;
};

class frmDebugCan : public QWidget
{
    Q_OBJECT
public:
    // `kept` is the address last used, kept for the whole run.
    frmDebugCan(PlantContext& plant, DebugChannelAddress& kept, QWidget* parent = nullptr);

    void comRead_Click();
    void comSet_Click();

    QLineEdit* txtContr() const { return txt_[0]; }
    QLineEdit* txtCard() const { return txt_[1]; }
    QLineEdit* txtChann() const { return txt_[2]; }
    QCheckBox* chkStat() const { return chkStat_; }

private:
    // The three boxes as bytes; none when one is not a number 0..255.
    std::optional<std::array<int, 3>> TakeAddress();
    void ShowState();

    PlantContext& plant_;
    DebugChannelAddress& kept_;
    std::array<QLineEdit*, 3> txt_ {};
    QCheckBox* chkStat_;
};

}  // namespace granary
