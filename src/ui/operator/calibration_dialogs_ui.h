#pragma once
// The calibration windows of an analog channel: the measuring wizard
// (frmAnalCalibr), the view and entry of the two points (frmAnalogCalibView),
// the one-point correction (frmAnalogActual) and the simulated raw code of the
// demonstration mode (frmAnalogImit). Each works on the element picked when it
// opened; the data work is in commands/analog_calibration.
#include "commands/analog_calibration.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

namespace granary {

struct PlantContext;

class frmAnalCalibr : public QWidget
{
    Q_OBJECT
public:
    frmAnalCalibr(PlantContext& plant, int index, QWidget* parent = nullptr);

    // False when the channel's address is invalid: the failure line says so
    // and the window closes.
    bool Form_Load();
    void cmdYes_Click();
    void Timer1_Timer();

    int Step() const { return step_; }
    QLabel* Label2() const { return Label2_; }
    QLineEdit* txtPasw() const { return txtPasw_; }
    QLineEdit* txtCurr() const { return txtCurr_; }
    QPushButton* cmdYes() const { return cmdYes_; }
    QProgressBar* ProgressBar1() const { return ProgressBar1_; }
    QTimer* Timer1() const { return Timer1_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void StartMeasurement();

    AnalogCalibrationWizard wizard_;
    PlantContext& plant_;
    int index_;
    int step_ = 0;
    QLabel* Label2_;
    QLineEdit* txtPasw_;
    QLineEdit* txtCurr_;
    QPushButton* cmdYes_;
    QProgressBar* ProgressBar1_;
    QTimer* Timer1_;
};

class frmAnalogCalibView : public QWidget
{
    Q_OBJECT
public:
    frmAnalogCalibView(PlantContext& plant, int index, QWidget* parent = nullptr);

    // The code step, then the storing step (the button and Enter in the code box).
    void ExecInput();
    void timSample_Timer();

    int Step() const { return step_; }
    QLineEdit* txtPasw() const { return txtPasw_; }
    QLabel* labInf() const { return labInf_; }
    QPushButton* comExec() const { return comExec_; }
    QLineEdit* Text1(int i) const { return Text1_[size_t(i)]; }
    QLabel* labCode() const { return labCode_; }
    QLabel* labCalibText() const { return labCalibText_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    PlantContext& plant_;
    int index_;
    int step_ = 0;
    QLineEdit* txtPasw_;
    QLabel* labInf_;
    QPushButton* comExec_;
    std::array<QLineEdit*, 4> Text1_ {};
    std::array<QLabel*, 4> Label1_ {};
    QLabel* labCode_;
    QLabel* labCalibText_;
    QTimer* timSample_;
};

class frmAnalogActual : public QWidget
{
    Q_OBJECT
public:
    frmAnalogActual(PlantContext& plant, int index, QWidget* parent = nullptr);

    void comCorr_Click();
    void comRestore_Click();

    QLabel* labCorrText() const { return labCorrText_; }
    QLineEdit* txtActual() const { return txtActual_; }
    QLabel* labInform() const { return labInform_; }

private:
    PlantContext& plant_;
    int index_;
    QLabel* labCorrText_;
    QLineEdit* txtActual_;
    QLabel* labInform_;
};

class frmAnalogImit : public QWidget
{
    Q_OBJECT
public:
    frmAnalogImit(PlantContext& plant, int index, QWidget* parent = nullptr);
    // The simulation ends with the window.
    ~frmAnalogImit() override;

    void cmdSet_Click();
    void cmdSetDelta_Click();

    QLineEdit* txtCode() const { return txtCode_; }
    QLineEdit* txtDelt() const { return txtDelt_; }

private:
    void StepCode(int delta);

    PlantContext& plant_;
    int index_;
    QLineEdit* txtCode_;
    QLineEdit* txtDelt_;
};

}  // namespace granary
