#pragma once
// The equipment search window SearchEquipNew ("Поиск устройств"): by index,
// by a word of the name, or by a controller address. A found index is shown
// on the mimic at once; the other searches list the indices, and a click on
// a line shows that element.
#include <QWidget>
#include <functional>

class QFormLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace granary {

struct PlantContext;

class SearchEquipNew : public QWidget
{
    Q_OBJECT
public:
    explicit SearchEquipNew(PlantContext& plant, QWidget* parent = nullptr);

    // Puts the search frame around an element of the mimic (PictureFine).
    std::function<void(int index)> PictureFine;
    // Closes the route variant editor when it is open.
    std::function<void()> CloseRouteEditor;

    void SearchButton_Click();
    void ListBoxEquip_Click();

    QRadioButton* IndexOn() const { return indexOn_; }
    QRadioButton* WordOn() const { return wordOn_; }
    QRadioButton* AdressOn() const { return adressOn_; }
    QLineEdit* txtTextIndex() const { return txtTextIndex_; }
    QLineEdit* txtTextWord() const { return txtTextWord_; }
    QLineEdit* txtTextCont() const { return txtTextCont_; }
    QLineEdit* txtTextPlata() const { return txtTextPlata_; }
    QLineEdit* txtTextChanal() const { return txtTextChanal_; }
    QPushButton* SearchButton() const { return searchButton_; }
    QListWidget* ListBoxEquip() const { return listBoxEquip_; }

protected:
    bool event(QEvent* event) override;

private:
    void IndexOn_Click();
    void WordOn_Click();
    void AdressOn_Click();
    void ShowField(QLineEdit* field, bool shown, bool keepText);
    void Message(const QString& text);

    PlantContext& plant_;
    QRadioButton* indexOn_;
    QRadioButton* wordOn_;
    QRadioButton* adressOn_;
    QLineEdit* txtTextIndex_;
    QLineEdit* txtTextWord_;
    QLineEdit* txtTextCont_;
    QLineEdit* txtTextPlata_;
    QLineEdit* txtTextChanal_;
    QPushButton* searchButton_;
    QListWidget* listBoxEquip_;
    QFormLayout* fields_ = nullptr;
};

}  // namespace granary
