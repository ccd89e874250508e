#pragma once
// The silo-system window prop_Silo and its tripper-car window
// prop_TrippingCar on screen; the logic is commands/silo_system_dialog.h.
// SiloSystemWindows keeps one of each for the main window, registers
// prop_Silo for the menus and keeps the window's state between openings.
#include "commands/silo_system_dialog.h"
#include "controls/window_helpers.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace granary {

class UpDown;
class WindowRegistry;
struct PlantContext;

class prop_Silo : public QWidget
{
    Q_OBJECT
public:
    prop_Silo(SiloSystemDialog& logic, QWidget* parent = nullptr);

    // Loads the window for element `index`; false when it is no item.
    bool Form_Load(int index);
    SiloSystemDialog& Logic() { return logic_; }

    // The corps and silo options: buttons that stay pressed, one of a set.
    QPushButton* optSylcor(int s) const { return optSylcor_[size_t(s)]; }
    QPushButton* optSyl(int j) const { return optSyl_[size_t(j)]; }
    QCheckBox* chkRep() const { return chkRep_; }
    QPushButton* comTroll() const { return comTroll_; }
    UpDown* UpDown3() const { return upDown3_; }
    // Display controls by their names (txtSylCorp, txtNumSyl, labEq...).
    template <typename Control> Control* Find(const QString& name) const { return findChild<Control*>(name); }

    // "ТЕЛЕЖКА": the tripper-car window of the element.
    std::function<void(int element)> showTripperCar;
    // Unloading the window unloads the tripper-car window too.
    std::function<void()> unloaded;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Build();
    void Mirror();

    SiloSystemDialog& logic_;
    COnTop onTop_;
    bool activationArmed_ = false;
    std::array<QPushButton*, 3> optSylcor_ {};
    std::array<QPushButton*, SiloPlaces> optSyl_ {};
    QCheckBox* chkRep_ = nullptr;
    QCheckBox* chkAsterisk_ = nullptr;
    QCheckBox* chkPos_ = nullptr;
    QPushButton* comTroll_ = nullptr;
    QPushButton* cmdConfirm_ = nullptr;
    QPushButton* cmdDelete_ = nullptr;
    QLabel* lblCodePos_ = nullptr;
    QLineEdit* txtCodePos_ = nullptr;
    UpDown* upDown3_ = nullptr;
    QRadioButton* optStart_ = nullptr;
    QRadioButton* optEnd_ = nullptr;
    QLineEdit* txtSylName_ = nullptr;
    QLineEdit* txtSylCorp_ = nullptr;
    QLineEdit* txtNumSyl_ = nullptr;
    QLineEdit* txtNumLine_ = nullptr;
    QLineEdit* txtAsp_ = nullptr;
    QLabel* labEq_ = nullptr;
    QLabel* labSy_ = nullptr;
};

// The tripper car's signal addresses; every control is display only.
class prop_TrippingCar : public QWidget
{
    Q_OBJECT
public:
    prop_TrippingCar(PlantContext& plant, QWidget* parent = nullptr);

    // Loads the window for element `index`; false when it is no item.
    bool Form_Load(int index);

    QCheckBox* chkExist(int i) const { return chkExist_[size_t(i)]; }
    QCheckBox* chkPhase(int i) const { return chkPhase_[size_t(i)]; }
    // Boxes 0..23 are the rows' controller, card and channel; 24 and 25 the
    // position input's controller and card.
    QLineEdit* txtAdr1(int k) const { return txtAdr1_[size_t(k)]; }
    QLineEdit* txtTimeOut() const { return txtTimeOut_; }

private:
    PlantContext& plant_;
    COnTop onTop_;
    std::array<QCheckBox*, 8> chkExist_ {};
    std::array<QCheckBox*, 8> chkPhase_ {};
    std::array<QLineEdit*, 26> txtAdr1_ {};
    QLineEdit* txtTimeOut_ = nullptr;
};

class SiloSystemWindows : public QObject
{
    Q_OBJECT
public:
    // The windows belong to `owner`, as this set does.
    SiloSystemWindows(PlantContext& plant, QWidget* owner);
    ~SiloSystemWindows() override;

    // prop_Silo for "СВОЙСТВА" of a silo system and the equipment menu.
    void Register(WindowRegistry& windows);
    // Loads prop_Silo anew for `index`; nullptr when it is no item.
    prop_Silo* Show(int index);
    prop_TrippingCar* ShowTripperCar(int index);
    // Another element picked and every resize of the main window unload it.
    void CloseAll();

    prop_Silo* Window() const { return silo_; }
    prop_TrippingCar* TripperWindow() const { return tripper_; }
    SiloSystemDialog& Logic() { return logic_; }

private:
    PlantContext& plant_;
    QWidget* owner_;
    SiloSystemDialog logic_;
    QPointer<prop_Silo> silo_;
    QPointer<prop_TrippingCar> tripper_;
};

}  // namespace granary
