/*
 * Provides two password-guarded dialogs for entering silo values and one that only displays a lamp
 * record. The guarded ones share a base that starts with the password controls alone; derived
 * constructors add their rows hidden, and a matching password swaps the two sets. Save, supplied
 * by each derived window, then passes the new value to the hand-over record together with the
 * value found at opening. The display dialog needs no password and changes nothing.
 */
#include "ui/operator/silo_value_windows_ui.h"

#include "controls/window_helpers.h"
#include "util/clock.h"
#include "util/dialog_service.h"
#include "util/form_helpers.h"
#include "util/input_parsers.h"
#include "util/ole_date.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace granary {

SiloValueWindow::SiloValueWindow(const QString& title, DialogService& dialogs, const QString& chiefPassword,
    const QString& projectName, QWidget* parent)
    : QDialog(parent)
    , dialogs_(dialogs)
    , chief_(chiefPassword)
    , projectName_(projectName)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    auto* v = new QVBoxLayout(this);
    labPassw_ = new QLabel(QStringLiteral("ВВЕДИТЕ ПАРОЛЬ!"), this);
    txtPassw_ = new QLineEdit(this);
    txtPassw_->setEchoMode(QLineEdit::Password);
    cmdPassw_ = new QPushButton(QStringLiteral("ПОДТВЕРЖДЕНИЕ ПАРОЛЯ"), this);
    cmdPassw_->setDefault(true);
    v->addWidget(labPassw_);
    v->addWidget(txtPassw_);
    v->addWidget(cmdPassw_);
    // Left empty here to reserve the place between the password controls and the buttons. Derived
    // constructors run later, yet their rows still come out above the buttons.
    valueBox_ = new QVBoxLayout;
    v->addLayout(valueBox_);
    auto* row = new QHBoxLayout;
    cmdYES_ = new QPushButton(QStringLiteral("Сохранить"), this);
    cmdCancel_ = new QPushButton(QStringLiteral("Отмена"), this);
    row->addWidget(cmdYES_);
    row->addWidget(cmdCancel_);
    v->addLayout(row);
    cmdYES_->hide();
    cmdCancel_->hide();
    connect(cmdPassw_, &QPushButton::clicked, this, [this] { cmdPassw_Click(); });
    // Reaches the derived window's Save. It can't run before the password stage is over, because
    // the button stays hidden until then.
    connect(cmdYES_, &QPushButton::clicked, this, [this] { Save(); });
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
    txtPassw_->setFocus();
}

// The stage isn't stored but read from the Save button. isVisibleTo gives the right answer even
// before the dialog is shown, when isVisible would be false for every child.
bool SiloValueWindow::PasswordStage() const
{
    return !cmdYES_->isVisibleTo(this);
}

// A row is a single widget, so a caption with its box must be wrapped in one container. Adding it
// through here matters: a widget placed in the layout directly would be visible during the
// password stage.
void SiloValueWindow::AddValueRow(QWidget* w)
{
    valueBox_->addWidget(w);
    w->hide();
    values_.push_back(w);
}

void SiloValueWindow::cmdPassw_Click()
{
    if (chief_.isEmpty()) {
        // Without a configured password nobody could be told apart; refuse.
        ShowMessage(dialogs_, SiloWindowText::NoChiefPassword(projectName_), SiloWindowText::Attention);
        txtPassw_->clear();
        return;
    }
    // A wrong password gives no message: the field is emptied and the dialog stays in the password
    // stage.
    if (!ChiefPasswordMatches(txtPassw_->text(), chief_)) {
        txtPassw_->clear();
        txtPassw_->setFocus();
        return;
    }
    txtPassw_->clear();
    labPassw_->hide();
    txtPassw_->hide();
    cmdPassw_->hide();
    // The default role moves to the Save button, so Enter now saves instead of pressing the hidden
    // password button.
    cmdPassw_->setDefault(false);
    for (QWidget* w : values_)
        w->show();
    cmdYES_->show();
    cmdYES_->setDefault(true);
    cmdCancel_->show();
}

frmCerealCrop::frmCerealCrop(SiloHandOver& handOver, DialogService& dialogs, const CropTable& crops,
    const QString& chiefPassword, const QString& projectName, QWidget* parent)
    : SiloValueWindow(QStringLiteral("ВВОД КУЛЬТУРЫ В БУНКЕРЕ"), dialogs, chiefPassword, projectName, parent)
    , handOver_(handOver)
    , initial_(handOver.CerealCropIdx)
    , cropCount_(std::clamp<int>(crops.CropCount, 0, CropTableSize))
{
    // The count was clamped in the initialiser list, which keeps this loop inside CropNames: a
    // stored count of -1 gives an empty list, and one above CropTableSize is cut to that size.
    comboCult_ = new QComboBox(this);
    for (int i = 0; i < cropCount_; ++i)
        comboCult_->addItem(crops.CropNames[size_t(i)]);
    // A crop outside the list selects nothing.
    comboCult_->setCurrentIndex(initial_ >= 0 && initial_ < cropCount_ ? initial_ : -1);
    AddValueRow(comboCult_);
}

// Passes on the crop found at opening as well as the chosen one. The chosen index is -1 when
// nothing is selected.
void frmCerealCrop::Save()
{
    SaveCerealCrop(handOver_, initial_, comboCult_->currentIndex(), cropCount_);
    accept();
}

frmActualizeWeight::frmActualizeWeight(SiloHandOver& handOver, DialogService& dialogs, const Clock& clock,
    const QString& chiefPassword, const QString& projectName, QWidget* parent)
    : SiloValueWindow(QStringLiteral("Актуализация веса в силосе"), dialogs, chiefPassword, projectName, parent)
    , handOver_(handOver)
    , clock_(clock)
    , shownKg_(handOver.ActualWeightKg)
{
    // Caption and box sit in one container so that they are hidden and revealed together. shownKg_
    // keeps the kilograms from which the box text is made, for Save to hand over beside the typed
    // tonnes.
    auto* weightRow = new QWidget(this);
    auto* w = new QHBoxLayout(weightRow);
    w->addWidget(new QLabel(QStringLiteral("Вес, т:"), weightRow));
    txtWeight_ = new QLineEdit(ActualWeightText(shownKg_), weightRow);
    w->addWidget(txtWeight_);
    AddValueRow(weightRow);
    auto* dateRow = new QWidget(this);
    auto* d = new QHBoxLayout(dateRow);
    d->addWidget(new QLabel(QStringLiteral("Время предыдущей актуализации:"), dateRow));
    // A stored time that gives no valid date leaves the label empty.
    const QDateTime at = FromOleDate(handOver.ActualWeightTime);
    labActualizeDate_
        = new QLabel(at.isValid() ? at.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString(), dateRow);
    d->addWidget(labActualizeDate_);
    AddValueRow(dateRow);
}

// An empty or blank box counts as 0, so clearing it and saving enters a zero weight. Text that
// fails to parse keeps the dialog open with the focus back in the box, and nothing is stored.
void frmActualizeWeight::Save()
{
    QString text = txtWeight_->text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("0");
    double tonnes = 0;
    if (!ParseNonNegativeDouble(dialogs_, text, tonnes)) {
        txtWeight_->setFocus();
        return;
    }
    // The time is taken at the moment of saving, not when the dialog was opened.
    SaveActualWeight(handOver_, shownKg_, tonnes, ToOleDate(clock_.Now()));
    accept();
}

// Reads the record only while constructing, so the caller needn't keep it alive afterwards, and
// later changes to it aren't shown.
prop_SiloMnemo::prop_SiloMnemo(const MnemoLampRecord& record, const QString& selName, QWidget* parent)
    : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Мнемосхема"));
    SetFormTopmost(this);
    auto* v = new QVBoxLayout(this);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Название выборки силосов:"), this));
    nameRow->addWidget(new QLabel(selName.trimmed(), this));
    v->addLayout(nameRow);
    // Any nonzero flag value counts as existing. With zero flags the five boxes stay empty,
    // whatever the other bytes hold.
    const bool exists = record.Lamp[0].Flags != 0;
    chkExists_ = new QCheckBox(QStringLiteral("Существует"), this);
    chkExists_->setChecked(exists);
    chkExists_->setEnabled(false);
    v->addWidget(chkExists_);
    // Bytes 1, 2, 3, 5 and 6 of the record, shown as stored.
    const std::array<quint8, 5> bytes { record.Lamp[0].Controller, record.Lamp[0].Card, record.Lamp[0].Channel,
        record.Lamp[1].Controller, record.Lamp[1].Card };
    static const std::array<const char*, 5> labels { "КОНТРОЛЛЕР", "ПЛАТА", "КАНАЛ", "ПОЗИЦИЯ СТ. РАЗРЯД",
        "ПОЗИЦИЯ МЛ.РАЗРЯД" };
    auto* g = new QGridLayout;
    for (int i = 0; i < 5; ++i) {
        auto* label = new QLabel(QString::fromUtf8(labels[size_t(i)]), this);
        label->setEnabled(false);
        boxes_[size_t(i)] = new QLineEdit(exists ? QString::number(bytes[size_t(i)]) : QString(), this);
        boxes_[size_t(i)]->setReadOnly(true);
        g->addWidget(label, 0, i);
        g->addWidget(boxes_[size_t(i)], 1, i);
    }
    v->addLayout(g);
    // "Принять" is hidden; the one button left is "Ok", centred and default.
    auto* row = new QHBoxLayout;
    cmdCancel_ = new QPushButton(QStringLiteral("Ok"), this);
    cmdCancel_->setDefault(true);
    cmdCancel_->setAutoDefault(true);
    row->addStretch();
    row->addWidget(cmdCancel_);
    row->addStretch();
    v->addLayout(row);
    // There is nothing to accept here, so Ok ends the dialog with the rejected result.
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Undoes the SetFormTopmost call from the start of the constructor. The finished signal comes
    // after Ok, Escape and the title bar's close button alike, so one connection covers them.
    connect(this, &QDialog::finished, this, [this] { ClearFormTopmost(this); });
}

}  // namespace granary
