#pragma once
// The intake's small windows on screen: frmWagNum "ВВОД НОМЕРА ВАГОНА" and
// frmStatusEquip "ПРОСМОТР ШТРИХКОДА"; their logic is commands/intake_dialogs.h.
// IntakeWindows keeps one of each for the main window and registers them for
// the element menus.
#include "commands/intake_dialogs.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace granary {

class WindowRegistry;
struct MenuRequest;
struct PlantContext;

class frmWagNum : public QWidget
{
    Q_OBJECT
public:
    frmWagNum(PlantContext& plant, int equip, int route, QWidget* parent = nullptr);

    WagonNumberLogic& Logic() { return logic_; }
    QLineEdit* Text1() const { return text1_; }
    QPushButton* cmdYES() const { return cmdYes_; }
    QLabel* Label1() const { return label1_; }
    QTimer& Timer1() { return timer1_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void cmdYES_Click();
    void Timer1_Timer();

    WagonNumberLogic logic_;
    QLineEdit* text1_;
    QPushButton* cmdYes_;
    QLabel* label1_;
    QTimer timer1_;
};

class frmStatusEquip : public QWidget
{
    Q_OBJECT
public:
    frmStatusEquip(PlantContext& plant, int equip, QWidget* parent = nullptr);

    BarcodeTestLogic& Logic() { return logic_; }
    QLineEdit* txtStroke() const { return txtStroke_; }
    QPushButton* cmdClear() const { return cmdClear_; }
    // Command1..Command9.
    QPushButton* Command(int button) const { return commands_[size_t(button - 1)]; }
    QWidget* ButtonPanel() const { return buttonPanel_; }
    QTimer& TimerDisp() { return timerDisp_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void TimerDisp_Timer();

    BarcodeTestLogic logic_;
    QLabel* label1_;
    QLineEdit* txtStroke_;
    QFrame* shape1_;
    QPushButton* cmdClear_;
    std::array<QPushButton*, BarcodeTestLogic::Buttons> commands_ {};
    QWidget* buttonPanel_;
    QTimer timerDisp_;
};

class IntakeWindows
{
public:
    IntakeWindows(PlantContext& plant, QWidget* owner = nullptr);
    ~IntakeWindows();

    // frmWagNum and frmStatusEquip, for the element menus.
    void Register(WindowRegistry& windows);

    // Nullptr when the element cannot have the window (it unloads at once).
    frmWagNum* ShowWagonNumber(int equip, int route);
    frmStatusEquip* ShowBarcodeTest(int equip);

    frmWagNum* WagonWindow() const { return wagon_; }
    frmStatusEquip* BarcodeWindow() const { return barcode_; }

private:
    PlantContext& plant_;
    QWidget* owner_;
    QPointer<frmWagNum> wagon_;
    QPointer<frmStatusEquip> barcode_;
};

}  // namespace granary
