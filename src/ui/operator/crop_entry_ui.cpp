/*
 * Runs the window where an operator enters the crop held in a bin, behind a password step.
 * CropEntryWindows creates the window or points the existing one at another equipment index, and
 * Form_Activate asks the logic whether entry is allowed before it is shown. An accepted password
 * swaps the password controls for the crop list and the entry button. When the logic accepts the
 * entry, the window closes and deletes itself.
 */
#include "ui/operator/crop_entry_ui.h"

#include "commands/menu_windows.h"
#include "controls/window_helpers.h"
#include "model/equip_index.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "ui/operator/window_registry.h"
#include "util/file_lookup.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace granary {

frmInpCulture::frmInpCulture(PlantContext& plant, int equip, CropEntryLogic::PasswordCheck accepts,
    CultureDatagramSettings datagram, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
    , logic_(plant, equip, std::move(accepts))
    , udpPeer_(std::move(datagram))
    , labPassw_(new QLabel(QStringLiteral("ВВЕДИТЕ ПАРОЛЬ!"), this))
    , txtPassw_(new QLineEdit(this))
    , cmdPassw_(new QPushButton(QStringLiteral("ПОДТВЕРЖДЕНИЕ ПАРОЛЯ"), this))
    , comboCult_(new QComboBox(this))
    , cmdYes_(new QPushButton(QStringLiteral("ВВОД  КУЛЬТУРЫ В  БУНКЕРЕ"), this))
{
    setObjectName(QStringLiteral("frmInpCulture"));
    setWindowTitle(QStringLiteral("ВВОД КУЛЬТУРЫ В БУНКЕРЕ"));
    setAttribute(Qt::WA_DeleteOnClose);
    labPassw_->setObjectName(QStringLiteral("labPassw"));
    labPassw_->setAlignment(Qt::AlignCenter);
    QFont bold = labPassw_->font();
    bold.setBold(true);
    labPassw_->setFont(bold);
    txtPassw_->setObjectName(QStringLiteral("txtPassw"));
    txtPassw_->setEchoMode(QLineEdit::Password);
    txtPassw_->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // '*'
    cmdPassw_->setObjectName(QStringLiteral("cmdPassw"));
    comboCult_->setObjectName(QStringLiteral("ComboCult"));
    comboCult_->setMinimumContentsLength(24);
    cmdYes_->setObjectName(QStringLiteral("cmdYES"));
    comboCult_->hide();
    cmdYes_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(labPassw_);
    layout->addWidget(txtPassw_);
    layout->addWidget(cmdPassw_);
    layout->addWidget(comboCult_);
    layout->addWidget(cmdYes_);
    connect(cmdPassw_, &QPushButton::clicked, this, &frmInpCulture::cmdPassw_Click);
    connect(txtPassw_, &QLineEdit::returnPressed, this, &frmInpCulture::cmdPassw_Click);
    connect(comboCult_, &QComboBox::activated, this, [this](int index) { logic_.ComboCult_Click(index); });
    connect(cmdYes_, &QPushButton::clicked, this, &frmInpCulture::cmdYES_Click);
}

// On refusal the list is left as it was and the caller must close the window. On success the list
// is refilled with nothing selected, so an earlier selection does not stay on display.
bool frmInpCulture::Form_Activate()
{
    if (!logic_.Form_Activate())
        return false;
    comboCult_->clear();
    comboCult_->addItems(logic_.CropList);
    comboCult_->setCurrentIndex(-1);
    return true;
}

// ActivationChange arrives on both gaining and losing activation; isActiveWindow lets only the
// gain through.
void frmInpCulture::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Each activation checks the switches again (crop control may have been
    // turned off, the plan reloaded); the window goes once the event is done.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !Form_Activate())
        QTimer::singleShot(0, this, &QWidget::close);
}

// A refused password is cleared and the focus returns for another try. After an accepted one
// nothing in this class brings the password controls back.
void frmInpCulture::cmdPassw_Click()
{
    if (!logic_.cmdPassw_Click(txtPassw_->text())) {
        txtPassw_->clear();
        txtPassw_->setFocus();
        return;
    }
    labPassw_->hide();
    txtPassw_->hide();
    cmdPassw_->hide();
    comboCult_->show();
    cmdYes_->show();
    comboCult_->setFocus();
}

void frmInpCulture::cmdYES_Click()
{
    if (logic_.cmdYES_Click())
        close();
}

CropEntryWindows::CropEntryWindows(PlantContext& plant, CropEntryLogic::PasswordCheck accepts, QWidget* owner)
    : plant_(plant)
    , accepts_(std::move(accepts))
    , owner_(owner)
{
}

// An index that is not valid equipment is refused before any window is made. For a valid one the
// answer is true even when Show returns null.
void CropEntryWindows::Register(WindowRegistry& windows)
{
    windows.Register(MenuWindow::frmInpCulture, [this](const MenuRequest& request) {
        if (!IsEquipIndex(plant_.tables, request.Element))
            return false;
        Show(request.Element);
        return true;
    });
}

// The ini file is read only when a window is created; an existing window keeps its datagram
// settings and just changes equipment. Returns null when the logic refuses activation.
frmInpCulture* CropEntryWindows::Show(int equip)
{
    if (!window_) {
        const QString ini = FindFileCaseInsensitive(plant_.settings.DataPath + QStringLiteral("controllers.ini"));
        window_ = new frmInpCulture(plant_, equip, accepts_, ReadCultureDatagramSettings(ini), owner_);
    } else {
        window_->Logic().SetEquip(equip);
    }
    if (!window_->Form_Activate()) {
        window_->close();
        // window_ is a guarded pointer, so this test covers the case where close has already
        // destroyed the window.
        if (window_)
            window_->deleteLater();  // never shown: no close event deletes it
        return nullptr;
    }
    return ShowWindow(window_.data());
}

void CropEntryWindows::CloseOnResize()
{
    if (window_)
        window_->close();
}

// The registered handler holds a raw pointer to the entry, and the returned function is what keeps
// the entry alive. The caller must hold that function for as long as the registry can run the
// handler.
std::function<void()> RegisterCropEntryWindow(
    WindowRegistry& windows, PlantContext& plant, CropEntryLogic::PasswordCheck accepts, QWidget* owner)
{
    auto entry = std::make_shared<CropEntryWindows>(plant, std::move(accepts), owner);
    entry->Register(windows);
    return [entry] { entry->CloseOnResize(); };
}

}  // namespace granary
