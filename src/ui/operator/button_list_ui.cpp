/*
 * Edits the device list of one control button through a ButtonListEditor that lives only while the
 * window is open. ShowFor creates the editor and fills the controls from it; the three buttons
 * work on the editor first and then bring the list widget into line. Closing drops the editor, and
 * every handler checks for it before acting. Rows of the widget stand in the same order as the
 * editor's lines, since a row number is what tells the editor which line was picked.
 */
#include "ui/operator/button_list_ui.h"

#include "controls/window_helpers.h"
#include "plant/plant_context.h"
#include "util/dialog_service.h"

#include <QCloseEvent>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace granary {

frmButt_OnOff::frmButt_OnOff(PlantContext& plant, std::function<int()> currentElement, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
    , plant_(plant)
    , currentElement_(std::move(currentElement))
    , lstOfEquip_(new QListWidget(this))
    , txtName_(new QLineEdit(QStringLiteral("Кнопки управления"), this))
    , txtPauseOn_(new QLineEdit(this))
    , txtPauseOff_(new QLineEdit(this))
    , comAdd_(new QPushButton(QStringLiteral("ДОБАВИТЬ  В СПИСОК"), this))
    , comDel_(new QPushButton(QStringLiteral("УДАЛИТЬ ИЗ СПИСКА"), this))
    , comSave_(new QPushButton(QStringLiteral("СОХРАНИТЬ"), this))
{
    setObjectName(QStringLiteral("frmButt_OnOff"));
    setWindowTitle(QStringLiteral("СПИСОК ВКЛ/ВЫКЛ ОБОРУДОВАНИЯ "));
    lstOfEquip_->setObjectName(QStringLiteral("lstOfEquip"));
    txtName_->setObjectName(QStringLiteral("txtName"));
    txtPauseOn_->setObjectName(QStringLiteral("txtPauseOn"));
    txtPauseOff_->setObjectName(QStringLiteral("txtPauseOff"));
    comAdd_->setObjectName(QStringLiteral("comAdd"));
    comDel_->setObjectName(QStringLiteral("comDel"));
    comSave_->setObjectName(QStringLiteral("comSave"));
    // The names are shown as stored, 32 characters each.
    lstOfEquip_->setFont(QFont(QStringLiteral("Monospace")));

    auto* label1 = new QLabel(QStringLiteral("СПИСОК УПРАВЛЯЕМОГО ОБОРУДОВАНИЯ"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    auto* pauses = new QFormLayout;
    pauses->addRow(QStringLiteral("интервал между пусками , с"), txtPauseOn_);
    pauses->addRow(QStringLiteral("интервал между остановками , с"), txtPauseOff_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(comAdd_);
    buttons->addWidget(comDel_);
    buttons->addWidget(comSave_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label1);
    layout->addWidget(lstOfEquip_);
    layout->addWidget(txtName_);
    layout->addLayout(pauses);
    layout->addLayout(buttons);

    connect(comAdd_, &QPushButton::clicked, this, &frmButt_OnOff::comAdd_Click);
    connect(comDel_, &QPushButton::clicked, this, &frmButt_OnOff::comDel_Click);
    connect(comSave_, &QPushButton::clicked, this, &frmButt_OnOff::comSave_Click);
    // Qt reports row -1 when no line is current; that is no pick and is not passed on.
    connect(lstOfEquip_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (editor_ && row >= 0)
            editor_->lstOfEquip_Click(row);
    });
}

void frmButt_OnOff::ShowFor(int buttonIndex)
{
    // An existing editor marks the window as open: with button 7 on screen, a call for 12 only
    // brings the window forward and 7 stays loaded.
    if (!editor_)
        Form_Load(buttonIndex);
    ShowWindow(this);
}

void frmButt_OnOff::Form_Load(int buttonIndex)
{
    // The editor comes first, because FillList and the three texts below read from it.
    editor_ = std::make_unique<ButtonListEditor>(plant_, buttonIndex);
    FillList();
    txtPauseOn_->setText(editor_->PauseOnText());
    txtPauseOff_->setText(editor_->PauseOffText());
    txtName_->setText(editor_->NameText());
    // Every control the editing needs takes input: the list, the name, the
    // pauses and the three buttons.
}

void frmButt_OnOff::FillList()
{
    // Clearing and refilling can move the current row; unblocked, the editor would be told of
    // picks the operator never made.
    const QSignalBlocker block(lstOfEquip_);
    lstOfEquip_->clear();
    lstOfEquip_->addItems(editor_->Lines());
    lstOfEquip_->setCurrentRow(-1);
}

void frmButt_OnOff::comAdd_Click()
{
    if (!editor_)
        return;
    // Without a callback the element number is 0, and the editor decides what that means.
    const int current = currentElement_ ? currentElement_() : 0;
    switch (editor_->comAdd_Click(current)) {
    case ButtonListEditor::AddResult::Added:
        // Only the new last line is appended, so the operator's current row survives, which a full
        // refill would clear.
        lstOfEquip_->addItem(editor_->Lines().constLast());
        break;
    case ButtonListEditor::AddResult::TooMany:
        plant_.dialogs.MsgBox(ButtonListText::TooMany, DialogButtons::Ok);
        break;
    case ButtonListEditor::AddResult::Unchanged:
        break;
    }
}

void frmButt_OnOff::comDel_Click()
{
    if (!editor_)
        return;
    // The size tells whether a line was removed: 5 to 4 refills the list, while 5 to 5 leaves it
    // and its current row untouched.
    const int before = static_cast<int>(editor_->Entries().size());
    editor_->comDel_Click();
    if (static_cast<int>(editor_->Entries().size()) != before)
        FillList();
}

void frmButt_OnOff::comSave_Click()
{
    if (!editor_)
        return;
    // Saving must precede close, because closeEvent destroys the editor.
    editor_->comSave_Click(txtPauseOn_->text(), txtPauseOff_->text(), txtName_->text());
    close();
}

// The window is not set to delete itself, so closing hides it and the same object serves the next
// ShowFor.
void frmButt_OnOff::closeEvent(QCloseEvent* event)
{
    // The next opening loads the list of the element it is opened for.
    editor_.reset();
    QWidget::closeEvent(event);
}

}  // namespace granary
