/*
 * Runs two small service windows over the plant data. frmTextCorr is a two-step form: step_ 0
 * waits for the service code, step_ 1 for a counter value or a trolley position, and the same box
 * and button serve both steps. Form_Activate() decides whether the window may stay open and
 * whether the code step is skipped. frmDebugCan reads a channel address from three boxes,
 * remembers it in the caller's DebugChannelAddress, and shows or forces that channel's state. Both
 * windows hold references to the caller's objects, which must outlive them, and both delete
 * themselves on closing.
 */
#include "ui/operator/service_dialogs_ui.h"

#include "commands/trolley_position.h"
#include "plant/io_address.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "util/vb.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace granary {

// Builds the window for the code step. The pulse button and the position list are created hidden,
// because only Form_Activate() knows whether the element and the mode call for them.
frmTextCorr::frmTextCorr(PlantContext& plant, const qint16& curEquipIndex, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , plant_(plant)
    , curEquipIndex_(curEquipIndex)
    , Label2_(new QLabel(QStringLiteral("ВВЕДИТЕ ПАРОЛЬ!"), this))
    , txtPasw_(new QLineEdit(this))
    , Command1_(new QPushButton(QStringLiteral("ПОДТВЕРЖДЕНИЕ ПАРОЛЯ"), this))
    , cmdImp_(new QPushButton(QStringLiteral("импульс"), this))
    , cmbNumSyl_(new QComboBox(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("КОРРЕКЦИЯ СЧЕТЧИКА"));
    txtPasw_->setEchoMode(QLineEdit::Password);
    cmdImp_->hide();
    cmbNumSyl_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label2_);
    layout->addWidget(txtPasw_);
    layout->addWidget(cmbNumSyl_);
    layout->addWidget(Command1_);
    layout->addWidget(cmdImp_);
    connect(Command1_, &QPushButton::clicked, this, [this] { Command1_Click(); });
    // Enter in the box does the same as the button, in both steps.
    connect(txtPasw_, &QLineEdit::returnPressed, this, [this] { Command1_Click(); });
    connect(cmdImp_, &QPushButton::clicked, this, [this] { cmdImp_Click(); });
    // activated fires only when the operator picks an entry, not when code sets the index, so
    // Form_Activate() has to set posIndex_ itself.
    connect(cmbNumSyl_, &QComboBox::activated, this, [this](int listIndex) { cmbNumSyl_Click(listIndex); });
}

void frmTextCorr::Form_Activate()
{
    const std::vector<EquipRecord>& equip = plant_.tables.Equip;
    // Index 0 is not an element: with 50 records the valid indexes are 1 to 49. Testing for less
    // than 1 first keeps a negative index from becoming a huge size_t.
    if (curEquipIndex_ < 1 || size_t(curEquipIndex_) >= equip.size()) {
        close();
        return;
    }
    const bool demonstration = !plant_.settings.WorkMode;
    if (demonstration)
        cmdImp_->show();
    const EquipRecord& eq = equip[size_t(curEquipIndex_)];
    isTrolley_ = IsTrolleyElement(eq);
    const ChanRecord& chan = eq.Chan[0];
    // The address is checked only outside demonstration mode, so a demonstration can open the
    // window for an element without a valid one.
    if (!demonstration && CheckIoAddress(plant_, chan.Controller, chan.Card, chan.Channel, 0) < 1) {
        close();
        return;
    }
    // In all other cases the window stays at the code step as the constructor left it.
    if (!isTrolley_ || !demonstration)
        return;
    txtPasw_->clear();
    txtPasw_->setEchoMode(QLineEdit::Normal);
    txtPasw_->setFocus();
    Label2_->setText(QStringLiteral("ВВЕДИТЕ ПОЗИЦИЮ ТЕЛЕЖКИ!"));
    Command1_->setText(QStringLiteral("ПОДТВЕРЖДЕНИЕ ПОЗИЦИИ"));
    // Hides the pulse button again, which the demonstration branch above has just shown.
    cmdImp_->hide();
    cmbNumSyl_->show();
    // Starting at step 1 makes the next press of the button go straight to the trolley branch of
    // Command1_Click().
    step_ = 1;
    // Emptied first, so that a second activation does not list the positions twice.
    cmbNumSyl_->clear();
    cmbNumSyl_->addItems(TrolleyPositions(plant_, curEquipIndex_));
    posIndex_ = 0;
    cmbNumSyl_->setCurrentIndex(cmbNumSyl_->count() > 0 ? 0 : -1);
}

// Keeps both the place in the list and the number read from its text, since SetTrolleyPosition()
// takes the two. Entry "12" gives 12; an entry that is not a number, or that CInt cannot convert,
// gives 0.
void frmTextCorr::cmbNumSyl_Click(int listIndex)
{
    posIndex_ = listIndex;
    const QString entry = cmbNumSyl_->itemText(listIndex);
    const std::optional<double> value = IsNumeric(entry) ? ParseNumber(entry) : std::nullopt;
    const std::optional<qint16> silo = value ? CInt(*value) : std::nullopt;
    posValue_ = silo.value_or(0);
}

void frmTextCorr::cmdImp_Click()
{
    SimulateCounterPulse(plant_, curEquipIndex_);
}

void frmTextCorr::Command1_Click()
{
    if (step_ == 0) {
        const bool accepted = ServiceCodeAccepted(plant_.settings.serviceCodes, txtPasw_->text(), false);
        // Cleared after a right code as well as a wrong one, because the same box takes the
        // counter value next.
        txtPasw_->clear();
        txtPasw_->setFocus();
        if (!accepted) {
            Label2_->setText(QStringLiteral("ПАРОЛЬ ВВЕДЕН НЕВЕРНО!ПОВТОРИТЕ ВВОД!!"));
            return;
        }
        Label2_->setText(QStringLiteral("ВВЕДИТЕ НАЧАЛЬН. ЗНАЧЕН. СЧЕТЧИКА!"));
        Command1_->setText(QStringLiteral("ПОДТВЕРЖДЕНИЕ НАЧ.ЗНАЧЕНИЯ"));
        txtPasw_->setEchoMode(QLineEdit::Normal);
        // The value is taken at the next press; this one only moves the form on to step 1.
        step_ = 1;
        return;
    }
    // A trolley confirmed while the controller network runs closes without action.
    if (isTrolley_) {
        SetTrolleyPosition(plant_, curEquipIndex_, posIndex_, posValue_);
        close();
        return;
    }
    // A refused value closes the window too: a new try needs the code again.
    CorrectCounter(plant_, curEquipIndex_, txtPasw_->text());
    close();
}

frmDebugCan::frmDebugCan(PlantContext& plant, DebugChannelAddress& kept, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , plant_(plant)
    , kept_(kept)
    , chkStat_(new QCheckBox(QStringLiteral("СОСТОЯНИЕ"), this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("имитация сост. канала"));
    auto* layout = new QGridLayout(this);
    const QString captions[] = { QStringLiteral("контроллер"), QStringLiteral("плата"), QStringLiteral("канал") };
    for (int k = 0; k < 3; ++k) {
        txt_[size_t(k)] = new QLineEdit(this);
        layout->addWidget(new QLabel(captions[k], this), 0, k);
        layout->addWidget(txt_[size_t(k)], 1, k);
    }
    auto* comRead = new QPushButton(QStringLiteral("ПРОЧИТАТЬ"), this);
    auto* comSet = new QPushButton(QStringLiteral("УСТАНОВИТЬ"), this);
    layout->addWidget(chkStat_, 2, 0);
    layout->addWidget(comRead, 2, 1);
    layout->addWidget(comSet, 2, 2);
    connect(comRead, &QPushButton::clicked, this, [this] { comRead_Click(); });
    connect(comSet, &QPushButton::clicked, this, [this] { comSet_Click(); });
    // Before the first use the address is 1, 1, 1.
    kept_.set = true;
    for (int k = 0; k < 3; ++k)
        txt_[size_t(k)]->setText(QString::number(kept_.address[size_t(k)]));
    ShowState();
}

// Converts the boxes from left to right and stops at the first bad one. With 2, 300 and 5 typed, 2
// is kept as the controller, 300 is refused and the 5 is not looked at. The range is tested after
// the conversion to a whole number.
std::optional<std::array<int, 3>> frmDebugCan::TakeAddress()
{
    std::array<int, 3> address = kept_.address;
    for (int k = 0; k < 3; ++k) {
        const QString text = txt_[size_t(k)]->text();
        const std::optional<double> value = IsNumeric(text) ? ParseNumber(text) : std::nullopt;
        const std::optional<qint32> whole = value ? CLng(*value) : std::nullopt;
        if (!whole || *whole < 0 || *whole > 255)
            return std::nullopt;
        address[size_t(k)] = *whole;
        // The parts taken before a bad box stay taken.
        kept_.address[size_t(k)] = *whole;
    }
    return address;
}

// When the channel gives no state, the check box keeps what it showed before.
void frmDebugCan::ShowState()
{
    if (const std::optional<bool> state = ReadDebugChannel(plant_, kept_.address))
        chkStat_->setChecked(*state);
}

void frmDebugCan::comRead_Click()
{
    if (TakeAddress())
        ShowState();
}

// With a bad box nothing is forced. Otherwise the check box supplies the state to force.
void frmDebugCan::comSet_Click()
{
    if (const std::optional<std::array<int, 3>> address = TakeAddress())
        ForceDebugChannel(plant_, kept_, *address, chkStat_->isChecked());
}

}  // namespace granary
