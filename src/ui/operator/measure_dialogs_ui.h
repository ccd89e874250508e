#pragma once
// Property windows of measuring elements: the bunker with a measuring system
// (prop_GrainTank), the weigher channel (prop_ScalesBLM64_CP02), the M2000
// weighing display (prop_ScalesM2000) and the text field with its bell
// (prop_TextBox_BLM64). What they show and change is the plant's
// (commands/measure_dialogs.h); each window is modeless, works on the element
// it opened for and unloads when closed.
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace granary {

struct PlantContext;
class WindowRegistry;

// Walks the window's controls and disables each one; the window's close box
// stays, so a view is closed with it.
void DisableControls(QWidget* window);

class prop_GrainTank : public QWidget
{
    Q_OBJECT
public:
    prop_GrainTank(PlantContext& plant, int index, QWidget* parent = nullptr);
    int Element() const { return index_; }

    void combProtocol_Click();
    // "УСТАНОВИТЬ": stores and closes, or "Ошибочный ввод!" and stays.
    void comSetData_Click();

    QComboBox* combProtocol() const { return combProtocol_; }
    QLineEdit* txtName() const { return txtName_; }
    QLineEdit* txtTechName() const { return txtTechName_; }
    QLineEdit* txtChannNetAddr() const { return txtChannNetAddr_; }
    QLineEdit* txtChannNum() const { return txtChannNum_; }
    QLabel* labChannNetAddr() const { return labChannNetAddr_; }
    QLabel* labChannNum() const { return labChannNum_; }
    QPushButton* comSetData() const { return comSetData_; }

private:
    PlantContext& plant_;
    int index_;
    QComboBox* combProtocol_;
    QLineEdit* txtName_;
    QLineEdit* txtTechName_;
    QLabel* labChannNetAddr_;
    QLineEdit* txtChannNetAddr_;
    QLabel* labChannNum_;
    QLineEdit* txtChannNum_;
    QPushButton* comSetData_;
};

class prop_ScalesBLM64_CP02 : public QWidget
{
    Q_OBJECT
public:
    prop_ScalesBLM64_CP02(PlantContext& plant, int index, QWidget* parent = nullptr);
    int Element() const { return index_; }

    QLineEdit* txtName() const { return txtName_; }
    QLineEdit* txtTechName() const { return txtTechName_; }
    QLineEdit* txtCon() const { return txtCon_; }
    QLineEdit* txtVIT() const { return txtVIT_; }
    QLineEdit* txtCan() const { return txtCan_; }

private:
    int index_;
    QLineEdit* txtName_;
    QLineEdit* txtTechName_;
    QLineEdit* txtCon_;
    QLineEdit* txtVIT_;
    QLineEdit* txtCan_;
};

class prop_ScalesM2000 : public QWidget
{
    Q_OBJECT
public:
    prop_ScalesM2000(PlantContext& plant, int index, QWidget* parent = nullptr);
    int Element() const { return index_; }

    void listFont_Click();

    QLineEdit* txtCommPort() const { return txtCommPort_; }
    QLineEdit* txtMaxMass() const { return txtMaxMass_; }
    QLineEdit* txtMinMass() const { return txtMinMass_; }
    QLineEdit* txtDiscrett() const { return txtDiscrett_; }
    QListWidget* listFont() const { return listFont_; }
    QLineEdit* txtFont() const { return txtFont_; }
    QCheckBox* chkMass() const { return chkMass_; }
    QPushButton* comSetVal() const { return comSetVal_; }

private:
    PlantContext& plant_;
    int index_;
    QLineEdit* txtCommPort_;
    QLineEdit* txtMaxMass_;
    QLineEdit* txtMinMass_;
    QLineEdit* txtDiscrett_;
    QListWidget* listFont_;
    QLineEdit* txtFont_;
    QCheckBox* chkMass_;
    QPushButton* comSetVal_;
};

class prop_TextBox_BLM64 : public QWidget
{
    Q_OBJECT
public:
    prop_TextBox_BLM64(PlantContext& plant, int index, QWidget* parent = nullptr);
    int Element() const { return index_; }

    void Check1_Click();
    void UpDown1_Change();
    // "ЗАПИСАТЬ": bell and minutes into the plan file, then closes.
    void Command1_Click();

    QLineEdit* txtCon() const { return txtCon_; }
    QLineEdit* txtCard() const { return txtCard_; }
    QLineEdit* txtCan() const { return txtCan_; }
    QLineEdit* txtName() const { return txtName_; }
    QLineEdit* txtTechName() const { return txtTechName_; }
    QCheckBox* Check1() const { return check1_; }
    QSpinBox* UpDown1() const { return upDown1_; }
    QPushButton* Command1() const { return command1_; }

private:
    PlantContext& plant_;
    int index_;
    bool isLoading_ = true;
    QLineEdit* txtCon_;
    QLineEdit* txtCard_;
    QLineEdit* txtCan_;
    QLineEdit* txtName_;
    QLineEdit* txtTechName_;
    QCheckBox* check1_;
    QSpinBox* upDown1_;
    QPushButton* command1_;
};

// Registers these windows and the shaker window for the element menus and
// keys; each opening loads its window anew. Returns what the main window runs
// when it is resized: the bunker dialog closes without saving.
std::function<void()> RegisterMeasureWindows(WindowRegistry& windows, PlantContext& plant);

}  // namespace granary
