#pragma once
// The machine property dialog on screen: prop_BMP "ВВОД ПАРАМЕТРОВ
// ОБОРУДОВАНИЯ" and its register variant prop_BMP_Mdb, one window class with
// the variant as its flag. The logic (commands/machine_dialog.h) decides every
// control; this window shows what it decided and hands the operator's changes
// to it. MachineDialogs keeps one window of each variant for the main window.
#include "commands/machine_dialog.h"
#include "commands/menu_windows.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace granary {

class UpDown;
class WindowRegistry;
struct PlantContext;
struct SettingsPassword;

class prop_BMP : public QWidget
{
    Q_OBJECT
public:
    prop_BMP(PlantContext& plant, MachineVariant variant, int element,
        std::function<SettingsPassword()> readPassword, QWidget* parent = nullptr);

    MachineDialogLogic& Logic() { return logic_; }
    int Element() const { return logic_.Equip(); }

    // Set by the owner: the sensor window, the mimic-panel window, the hand
    // over of a register item, and the unload (which closes the windows the
    // dialog opened).
    std::function<void(MenuWindow window)> showSensor;
    std::function<void()> showMnemo;
    std::function<void()> handOver;
    std::function<void()> unloaded;

    // The window became the active one (also called by the owner after it
    // shows the window, so that the hand-over does not wait for the window
    // manager).
    void Form_Activate();

    QComboBox* Combo1() const { return combo1_; }
    QComboBox* cmbTerminal() const { return cmbTerminal_; }
    QComboBox* cmbSource() const { return cmbSource_; }
    QLineEdit* Text4() const { return text4_; }
    QLineEdit* Text5() const { return text5_; }
    QLineEdit* Text7() const { return text7_; }
    QLineEdit* Text1(int row) const { return text1_[size_t(row)]; }
    QLineEdit* Text2(int row) const { return text2_[size_t(row)]; }
    QLineEdit* Text3(int row) const { return text3_[size_t(row)]; }
    QCheckBox* Check2(int row) const { return check2_[size_t(row)]; }
    QCheckBox* Check1(int row) const { return check1_[size_t(row)]; }
    QLabel* labStat(int row) const { return labStat_[size_t(row)]; }
    QLabel* labUpr() const { return labUpr_; }
    QLabel* labContr() const { return labContr_; }
    QLabel* labRevUpr() const { return labRevUpr_; }
    QLabel* labTimeStop() const { return labTimeStop_; }
    QLabel* labTime() const { return labTime_; }
    QLineEdit* txtTimeOut() const { return txtTimeOut_; }
    QLineEdit* txtTimeStart() const { return txtTimeStart_; }
    QCheckBox* Check(MachineCheck box) const;
    QRadioButton* Option(MachineOption option) const;
    QPushButton* cmdSave() const { return cmdSave_; }
    QPushButton* cmdCancel() const { return cmdCancel_; }
    QPushButton* cmdSensor() const { return cmdSensor_; }
    QPushButton* cmdMnemo() const { return cmdMnemo_; }
    QPushButton* comSt() const { return comSt_; }
    QTimer* timStat() const { return timStat_; }

    // Shows every control as the logic left it.
    void Mirror();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Build();
    bool AskSettingsPassword();
    void Connect(QCheckBox* box, MachineCheck which);
    void Connect(QRadioButton* option, MachineOption which);
    void Connect(QLineEdit* edit, MachineBox which);

    PlantContext& plant_;
    std::function<SettingsPassword()> readPassword_;
    MachineDialogLogic logic_;
    bool handedOver_ = false;

    QLineEdit* txtIndex_;
    QLineEdit* text4_;
    QLineEdit* text5_;
    QLineEdit* text6_;
    QLineEdit* text7_;
    QComboBox* combo1_;
    QLabel* labTypeEquip_;
    std::array<QCheckBox*, 4> check2_ {}, check1_ {}, check3_ {}, check4_ {}, check6_ {};
    std::array<QLineEdit*, 4> text1_ {}, text2_ {}, text3_ {};
    std::array<QLabel*, 4> labStat_ {};
    QLabel* labUpr_;
    QLabel* labContr_;
    QLabel* labRevUpr_;
    QLabel* labRevContr_;
    QLabel* labCard_;
    QLabel* labChannel_;
    QLabel* labNorm_;
    QLineEdit* txtNumBell_;
    QLineEdit* txtNumRoute_;
    QLabel* label9_;
    QLabel* labTimeStop_;
    QLabel* labTimeStart_;
    QLineEdit* txtTimeOut_;
    QLineEdit* txtTimeStart_;
    std::array<QCheckBox*, 13> checks_ {};
    std::array<QRadioButton*, 8> options_ {};
    QWidget* frame2_;
    QLabel* label16_;
    QLineEdit* txtNumWg_;
    UpDown* upDown1_;
    QLabel* labStroke_;
    QLineEdit* txtNumStrokeContr_;
    QComboBox* cmbTerminal_;
    QComboBox* cmbSource_;
    QLineEdit* txtLowLevNet_;
    QLabel* labTAG_;
    QLineEdit* txtTAG_;
    QLabel* lblFile_;
    QPushButton* cmdSave_;
    QPushButton* cmdCancel_;
    QPushButton* cmdSensor_;
    QPushButton* cmdMnemo_;
    QPushButton* comSt_;
    QLabel* labTime_;
    QTimer* timStat_ = nullptr;
};

// One machine dialog of each variant for the main window. A dialog open for
// another item gives way to the one asked for; asked for the item it shows,
// it only comes to the front.
class MachineDialogs
{
public:
    // `readPassword` reads the settings password anew at each try;
    // `makeMnemo` creates the mimic-panel window of an item (the main window
    // installs it; without it "мнемосхема" shows nothing).
    MachineDialogs(PlantContext& plant, std::function<SettingsPassword()> readPassword,
        std::function<QWidget*(int element)> makeMnemo = {});
    ~MachineDialogs();

    // prop_BMP and prop_BMP_Mdb for the menus and the keys; the sensor
    // buttons open their windows through `windows`. The registry's openers
    // keep `dialogs` for as long as the registry lives.
    static void Register(WindowRegistry& windows, const std::shared_ptr<MachineDialogs>& dialogs);
    prop_BMP* Show(MachineVariant variant, int element);
    prop_BMP* Dialog(MachineVariant variant) const;

private:
    void Unloaded();

    PlantContext& plant_;
    std::function<SettingsPassword()> readPassword_;
    std::function<QWidget*(int)> makeMnemo_;
    WindowRegistry* windows_ = nullptr;
    std::array<QPointer<prop_BMP>, 2> dialogs_;
    QPointer<QWidget> mnemo_;
};

}  // namespace granary
