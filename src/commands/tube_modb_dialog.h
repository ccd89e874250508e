#pragma once
// prop_TubeModb: a position of a rotating pipe driven by a device on a
// Modbus link (picture type 64). The addressing and the device type are only
// shown; the operator changes the time-out for reaching the position, which
// the save stores in the element and its plan record.
#include <QString>
#include <QStringList>

namespace granary {

struct PlantContext;

inline const QString TubeModbInputErrorText = QStringLiteral("Ошибка ввода!");

struct TubeModbDialogView
{
    QString txtContr;  // device address
    QString txtHoldCommand;  // holding register of the commands
    QString txtHoldStatus;  // holding register of the state
    QString txtPosNum;
    // Index into TubeModbDeviceTypes(); -1 for a stored type the list does
    // not hold, which the box shows empty.
    int cmbType = -1;
    QString txtTimeOut;
    QString txtName;
    QString txtTechNum;
};

// The device types in list order; the list index is the stored type. The
// first letter of the first and third entries is a Latin C.
const QStringList& TubeModbDeviceTypes();

class TubeModbDialogLogic
{
public:
    TubeModbDialogLogic(PlantContext& plant, int index);

    int Index() const { return index_; }
    void Form_Load();
    const TubeModbDialogView& View() const { return view_; }
    // "СОХРАНИТЬ": the time-out in the system's number format, rounded
    // halves to even, no range test. True when it was stored and the dialog
    // closes; a text that is not a 16-bit number shows "Ошибка ввода!", a
    // plan that cannot be written says so; both leave the element as it was.
    bool comSave_Click(const QString& timeOutText);

private:
    PlantContext& plant_;
    int index_;
    TubeModbDialogView view_;
};

}  // namespace granary
