#pragma once
// frmButt_OnOff: the device list of a control-button element, kept above the
// other windows. The operator picks a device on the mimic and adds it, picks
// a line and removes it, edits the pauses and the name, and saves.
#include "commands/button_list.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace granary {

struct PlantContext;

class frmButt_OnOff : public QWidget
{
    Q_OBJECT
public:
    // `currentElement` reads the mimic's current element (CurEquipIndex) when
    // the add button is pressed.
    frmButt_OnOff(PlantContext& plant, std::function<int()> currentElement, QWidget* parent = nullptr);

    // Shows the list of control-button element `buttonIndex`; a window
    // already open comes forward and keeps the element it was opened for.
    void ShowFor(int buttonIndex);
    // The element whose list is shown; 0 while the window is not loaded.
    int ButtonIndex() const { return editor_ ? editor_->ButtonIndex() : 0; }

    void comAdd_Click();
    void comDel_Click();
    void comSave_Click();

    QListWidget* lstOfEquip() const { return lstOfEquip_; }
    QLineEdit* txtName() const { return txtName_; }
    QLineEdit* txtPauseOn() const { return txtPauseOn_; }
    QLineEdit* txtPauseOff() const { return txtPauseOff_; }
    QPushButton* comAdd() const { return comAdd_; }
    QPushButton* comDel() const { return comDel_; }
    QPushButton* comSave() const { return comSave_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load(int buttonIndex);
    void FillList();

    PlantContext& plant_;
    std::function<int()> currentElement_;
    std::unique_ptr<ButtonListEditor> editor_;
    QListWidget* lstOfEquip_;
    QLineEdit* txtName_;
    QLineEdit* txtPauseOn_;
    QLineEdit* txtPauseOff_;
    QPushButton* comAdd_;
    QPushButton* comDel_;
    QPushButton* comSave_;
};

}  // namespace granary
