#pragma once
// The crop entry of a bunker top (frmInpCulture "ВВОД КУЛЬТУРЫ В БУНКЕРЕ"):
// after the settings password, the chosen crop goes to the bunker and to the
// elements linked to it, to their mimic tool tips and captions, and to the
// plan file. The window is in ui/operator/crop_entry_ui.h.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace granary {

struct PlantContext;

class CropEntryLogic
{
public:
    // Whether a typed text is the settings password (read anew each time).
    using PasswordCheck = std::function<bool(const QString& typed)>;

    CropEntryLogic(PlantContext& plant, int equip, PasswordCheck accepts);

    int Equip() const { return equip_; }
    // The window is asked again for another element.
    void SetEquip(int equip) { equip_ = equip; }

    // Each activation: false when the window unloads itself (crop control is
    // off, or the element is not a crop-controlled bunker top). Otherwise the
    // list holds every crop once and none is chosen.
    bool Form_Activate();
    // Choosing in the list: the list index.
    void ComboCult_Click(int index) { SelectedCrop = index; }
    // "ПОДТВЕРЖДЕНИЕ ПАРОЛЯ": true when the password is right; a wrong one is
    // told in "Неверный пароль" ("Ошибка").
    bool cmdPassw_Click(const QString& typed);
    // "ВВОД  КУЛЬТУРЫ В  БУНКЕРЕ": true when the crop was entered and the
    // window unloads; false when there is nothing to enter (no crop chosen,
    // a crop or bunker no longer in the tables).
    bool cmdYES_Click();

    QStringList CropList;
    int SelectedCrop = -1;  // index into CropNames; -1 none chosen
    bool PasswordConfirmed = false;
    // The records the last entry wrote to the plan file, in order.
    std::vector<int> Written;

private:
    void SetCrop(int index, int crop);
    void ShowCropCaption(int index, int crop);

    PlantContext& plant_;
    int equip_;
    PasswordCheck accepts_;
};

}  // namespace granary
