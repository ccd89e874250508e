#pragma once
// The regulator's control window: the set stream with its set button, the
// grain passed with its reset (behind the chief password), the current mode,
// the commands the mode allows and the state of the last one. It shows the
// regulator's display data and hands the operator's input to the regulator.
// "Ok" closes it, and so does turning to another window, unless the window
// is guarded (isNotAllowUnload) while it shows a dialog of its own.
#include "util/form_helpers.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace granary {

class URZDevice;
class DialogService;

class frmURZTask : public QDialog, public GuardedWindow
{
    Q_OBJECT
public:
    frmURZTask(URZDevice& device, PasswordPrompt& prompt, QString chiefPassword, QWidget* parent = nullptr,
        DialogService* dialogs = nullptr, QString projectName = QString());

    // Texts, colours, the command list and the locks from the display data.
    void Refresh();
    void FillCommands();
    void ApplyLocks();

    // The window is closing: its device lets go of it already.
    bool IsClosing() const { return closing_; }

    void SetTopmost(bool on) override;
    void PostActivate() override;

    QLineEdit* tasktxt1() const { return tasktxt1_; }
    QPushButton* taskbtn1() const { return taskbtn1_; }
    QPushButton* taskbtn2() const { return taskbtn2_; }
    QLabel* tasklab3() const { return tasklab3_; }
    QLabel* lblCurrentMode() const { return lblCurrentMode_; }
    QComboBox* cboCommand() const { return cboCommand_; }
    QPushButton* cmdExecute() const { return cmdExecute_; }
    QLabel* lblExecuteState() const { return lblExecuteState_; }
    QPushButton* cmdOk() const { return cmdOk_; }

protected:
    bool event(QEvent* event) override;
    // Esc closes the window as "Ok" does, so the device lets go of it.
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void taskbtn1_Click();
    void taskbtn2_Click();
    void cmdExecute_Click();

    URZDevice& device_;
    PasswordPrompt& prompt_;
    const QString chiefPassword_;
    DialogService* dialogs_;
    const QString projectName_;
    QLabel* tasklab1_;
    QLineEdit* tasktxt1_;
    QPushButton* taskbtn1_;
    QLabel* tasklab3_;
    QPushButton* taskbtn2_;
    QLabel* lblCurrentMode_;
    QComboBox* cboCommand_;
    QPushButton* cmdExecute_;
    QLabel* lblExecuteState_;
    QPushButton* cmdOk_;
    bool filling_ = false;
    bool closing_ = false;
    QString shownStream_;
};

}  // namespace granary
