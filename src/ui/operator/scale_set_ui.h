/*
 * Declares the windows that enter bunker mass limits and the blast time. frmScaleSet owns the
 * ScaleSetLogic that holds its state and mirrors it in widgets, while frmBlast keeps a reference
 * to the plant, which must therefore outlive it. The accessors hand out child widgets that Qt
 * deletes with their window, so callers must not delete them or use them after it has closed.
 */
#pragma once
// frmScaleSet ("ВВОД ПАРАМЕТРОВ БУНКЕРОВ") and frmBlast ("ПРОДУВКА") on
// screen; the logic is scale_set.h.
#include "commands/scale_set.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace granary {

struct PlantContext;

class frmScaleSet : public QWidget
{
    Q_OBJECT
public:
    frmScaleSet(PlantContext& plant, int index, QWidget* parent = nullptr);

    ScaleSetLogic& Logic() { return logic_; }

    // txtMinMass(i) and UpDown1(i) for the rows 2 and 3.
    QLineEdit* txtMinMass(int row) const { return row == 3 ? txtMinMass3_ : txtMinMass2_; }
    QSpinBox* UpDown1(int row) const { return row == 3 ? upDown3_ : upDown2_; }
    QCheckBox* chkMass() const { return chkMass_; }
    QLineEdit* txtDebugMass() const { return txtDebugMass_; }
    QPushButton* cmdDebugMass() const { return cmdDebugMass_; }
    QPushButton* commSet() const { return commSet_; }
    QLineEdit* txtDiscrett() const { return txtDiscrett_; }

private:
    void Refresh();
    void commSet_Click();

    ScaleSetLogic logic_;
    QLineEdit* txtMinMass2_;
    QLineEdit* txtMinMass3_;
    QSpinBox* upDown2_;
    QSpinBox* upDown3_;
    QCheckBox* chkMass_;
    QLineEdit* txtDiscrett_;
    QLineEdit* txtDebugMass_;
    QPushButton* cmdDebugMass_;
    QPushButton* commSet_;
    // True while Refresh writes the widgets, so that spinner changes it causes are not copied into
    // the text boxes.
    bool refreshing_ = false;
};

class frmBlast : public QWidget
{
    Q_OBJECT
public:
    explicit frmBlast(PlantContext& plant, QWidget* parent = nullptr);

    QSpinBox* UpDown1() const { return upDown1_; }
    QPushButton* comSet() const { return comSet_; }

    void comSet_Click();

private:
    PlantContext& plant_;
    QSpinBox* upDown1_;
    QPushButton* comSet_;
};

}  // namespace granary
