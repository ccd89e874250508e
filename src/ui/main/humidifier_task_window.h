#pragma once
// The humidifier's control window: its setting fields (enabled by the mode),
// the adjusting-humidity spinner coupled to its box, the grain and water
// passed, the current mode, the commands the mode allows and the state of
// the last one. It shows the humidifier's display data; what its buttons do
// belongs to the humidifier's window actions. "Ok" closes it, and so does
// turning to another window, unless the window is guarded (isNotAllowUnload)
// while it shows a dialog of its own.
#include "util/form_helpers.h"
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace granary {

class DialogService;
class Humidifier;

class frmHumidifierTask : public QDialog, public GuardedWindow
{
    Q_OBJECT
public:
    frmHumidifierTask(Humidifier& device, PasswordPrompt& prompt, QString chiefPassword, QWidget* parent = nullptr,
        DialogService* dialogs = nullptr, QString projectName = QString());
    void SetTopmost(bool on) override;
    void PostActivate() override;

    // Texts, colours, enabled fields, the command list and the locks from
    // the display data.
    void Refresh();
    void FillCommands();
    bool IsClosing() const { return closing_; }

    QLineEdit* tasktxt2() const { return tasktxt2_; }
    QSpinBox* taskupd2() const { return taskupd2_; }
    QComboBox* cboCommand() const { return cboCommand_; }
    QPushButton* cmdOk() const { return cmdOk_; }

protected:
    bool event(QEvent* event) override;
    // Esc closes the window as "Ok" does, so the device lets go of it.
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void tasktxt2_Change();
    void taskupd2_Change();
    void ApplyBox(int slot, const char* box);
    void ResetAmount(int slot);

    PasswordPrompt& prompt_;
    const QString chiefPassword_;
    DialogService* dialogs_;
    const QString projectName_;

    Humidifier& device_;
    QComboBox* cboCommand_;
    QLineEdit* tasktxt2_;
    QSpinBox* taskupd2_;
    QPushButton* taskbtn2_ = nullptr;
    QPushButton* cmdOk_ = nullptr;
    bool filling_ = false;
    // The humidifier's own values are being written into the boxes.
    bool refreshing_ = false;
    bool closing_ = false;
    // Each direction of the spinner coupling writes under its own guard.
    bool textWriting_ = false;
    bool spinWriting_ = false;
};

}  // namespace granary
