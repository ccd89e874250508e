/*
 * Builds a search window whose three radio buttons choose the visible input fields, and runs the
 * search on whichever fields hold text. Each mode switch hides and empties the fields of the other
 * modes, so the search can go by field content without asking the radio buttons. An index that is
 * found goes straight to the PictureFine callback. Word and address hits are listed as numbers,
 * and a click on a line turns its number back into an index for the same callback. Both callbacks
 * may be left unset and are tested before each call.
 */
#include "ui/operator/equip_search_ui.h"

#include "commands/equip_search.h"
#include "plant/plant_context.h"
#include "util/dialog_service.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace granary {

SearchEquipNew::SearchEquipNew(PlantContext& plant, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , plant_(plant)
    , indexOn_(new QRadioButton(QStringLiteral("Индекс"), this))
    , wordOn_(new QRadioButton(QStringLiteral("Название"), this))
    , adressOn_(new QRadioButton(QStringLiteral("Адрес"), this))
    , txtTextIndex_(new QLineEdit(this))
    , txtTextWord_(new QLineEdit(this))
    , txtTextCont_(new QLineEdit(this))
    , txtTextPlata_(new QLineEdit(this))
    , txtTextChanal_(new QLineEdit(this))
    , searchButton_(new QPushButton(QStringLiteral("Поиск"), this))
    , listBoxEquip_(new QListWidget(this))
{
    setObjectName(QStringLiteral("SearchEquipNew"));
    setWindowTitle(QStringLiteral("Поиск устройств"));
    indexOn_->setObjectName(QStringLiteral("IndexOn"));
    wordOn_->setObjectName(QStringLiteral("WordOn"));
    adressOn_->setObjectName(QStringLiteral("AdressOn"));
    txtTextIndex_->setObjectName(QStringLiteral("txtTextIndex"));
    txtTextWord_->setObjectName(QStringLiteral("txtTextWord"));
    txtTextCont_->setObjectName(QStringLiteral("txtTextCont"));
    txtTextPlata_->setObjectName(QStringLiteral("txtTextPlata"));
    txtTextChanal_->setObjectName(QStringLiteral("txtTextChanal"));
    searchButton_->setObjectName(QStringLiteral("SearchButton"));
    listBoxEquip_->setObjectName(QStringLiteral("ListBoxEquip"));

    auto* options = new QHBoxLayout;
    options->addWidget(indexOn_);
    options->addWidget(wordOn_);
    options->addWidget(adressOn_);
    // Kept in fields_ as well, because ShowField needs the form layout to find the label that
    // belongs to a field.
    auto* fields = fields_ = new QFormLayout;
    fields->addRow(QStringLiteral("Индекс устройства"), txtTextIndex_);
    fields->addRow(QStringLiteral("Название устройства"), txtTextWord_);
    fields->addRow(QStringLiteral("Контролер"), txtTextCont_);
    fields->addRow(QStringLiteral("Плата"), txtTextPlata_);
    fields->addRow(QStringLiteral("Канал"), txtTextChanal_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addLayout(fields);
    layout->addWidget(searchButton_);
    layout->addWidget(listBoxEquip_);

    // Only a button that becomes selected lays the window out again.
    connect(indexOn_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            IndexOn_Click();
    });
    connect(wordOn_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            WordOn_Click();
    });
    connect(adressOn_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            AdressOn_Click();
    });
    connect(searchButton_, &QPushButton::clicked, this, &SearchEquipNew::SearchButton_Click);
    connect(listBoxEquip_, &QListWidget::itemClicked, this, [this] { ListBoxEquip_Click(); });
    // Must come after the connects: the toggled signal it raises runs IndexOn_Click, which hides
    // the four fields of the other modes.
    indexOn_->setChecked(true);
}

bool SearchEquipNew::event(QEvent* event)
{
    // In index mode each activation lays the window out again, which empties the list but keeps
    // the typed index. The word and address modes keep their hits, so the operator can come back
    // from another window and click the next line.
    if (event->type() == QEvent::WindowActivate) {
        if (CloseRouteEditor)
            CloseRouteEditor();
        if (indexOn_->isChecked())
            IndexOn_Click();
    }
    return QWidget::event(event);
}

// Shows or hides a field together with its form label. keepText matters only when hiding: a field
// that is shown keeps its text in any case.
void SearchEquipNew::ShowField(QLineEdit* field, bool shown, bool keepText)
{
    field->setVisible(shown);
    if (QWidget* label = fields_->labelForField(field))
        label->setVisible(shown);
    // Text left in a hidden field would still start its search, since SearchButton_Click only
    // looks at which fields are filled.
    if (!shown && !keepText)
        field->clear();
}

void SearchEquipNew::IndexOn_Click()
{
    ShowField(txtTextIndex_, true, true);
    for (QLineEdit* f : { txtTextWord_, txtTextCont_, txtTextPlata_, txtTextChanal_ })
        ShowField(f, false, false);
    listBoxEquip_->clear();
}

void SearchEquipNew::WordOn_Click()
{
    ShowField(txtTextWord_, true, true);
    for (QLineEdit* f : { txtTextIndex_, txtTextCont_, txtTextPlata_, txtTextChanal_ })
        ShowField(f, false, false);
    listBoxEquip_->clear();
}

void SearchEquipNew::AdressOn_Click()
{
    ShowField(txtTextIndex_, false, false);
    ShowField(txtTextWord_, false, false);
    for (QLineEdit* f : { txtTextCont_, txtTextPlata_, txtTextChanal_ })
        ShowField(f, true, true);
    listBoxEquip_->clear();
}

void SearchEquipNew::Message(const QString& text)
{
    plant_.dialogs.MsgBox(text, DialogButtons::Ok, DialogIcon::Information);
}

// The three searches are tested one after another, not as alternatives; it is the emptying in
// ShowField that leaves one of them to run. An address counts only when all three parts are
// filled: with controller 1 and board 2 but no channel, the click just clears the list.
void SearchEquipNew::SearchButton_Click()
{
    listBoxEquip_->clear();
    const bool index = !txtTextIndex_->text().isEmpty();
    const bool word = !txtTextWord_->text().isEmpty();
    const bool address
        = !txtTextCont_->text().isEmpty() && !txtTextPlata_->text().isEmpty() && !txtTextChanal_->text().isEmpty();
    if (index) {
        const std::optional<qint16> i = SearchNumber(txtTextIndex_->text());
        const IndexSearch result = SearchIndexEquip(plant_.tables, i);
        if (result == IndexSearch::Found) {
            // Dereferencing i relies on Found being returned only when the text gave a number.
            if (PictureFine)
                PictureFine(*i);
        } else {
            Message(IndexSearchMessage(result));
        }
    }
    // A word without hits leaves the list empty and shows no message, unlike the index and address
    // searches.
    if (word) {
        for (int j : SearchNameEquip(plant_.tables, txtTextWord_->text()))
            listBoxEquip_->addItem(QString::number(j));
    }
    if (address) {
        const std::optional<qint16> c = SearchNumber(txtTextCont_->text());
        const std::optional<qint16> p = SearchNumber(txtTextPlata_->text());
        const std::optional<qint16> k = SearchNumber(txtTextChanal_->text());
        // All three parts must convert before the tables are searched; otherwise the list stays
        // empty and the message below is shown.
        if (c && p && k) {
            for (int i : SearchAdressEquip(plant_.tables, *c, *p, *k))
                listBoxEquip_->addItem(QString::number(i));
        }
        // An address that is not a number is used by no element either.
        if (listBoxEquip_->count() == 0)
            Message(EquipSearchText::NoSuchAddress);
    }
}

// The text of a line is the element's index itself, so a line reading 57 is parsed and passed on
// as 57. The method is public and can be called with no line selected, hence the test for a null
// item.
void SearchEquipNew::ListBoxEquip_Click()
{
    const QListWidgetItem* item = listBoxEquip_->currentItem();
    if (!item)
        return;
    const std::optional<qint16> index = SearchNumber(item->text());
    if (index && PictureFine)
        PictureFine(*index);
}

}  // namespace granary
