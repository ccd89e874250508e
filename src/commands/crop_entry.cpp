/*
 * Takes one bunker top through a crop change: activation checks the element and fills the list,
 * and the confirming click carries the choice out. That click first resolves the bunker, its links
 * and up to two followers to valid indices, then updates tables and mimic in memory, and saves the
 * records last. Activation resets SelectedCrop to -1, so a crop has to be chosen after it.
 */
#include "commands/crop_entry.h"

#include "commands/element_record_save.h"
#include "mimic/display_record.h"
#include "mimic/element_display.h"
#include "mimic/level_picture.h"
#include "model/crop_table.h"
#include "model/equip_index.h"
#include "model/settings.h"
#include "model/silo_view.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "util/dialog_service.h"
#include "util/text_trim.h"

#include <QLoggingCategory>

namespace granary {

namespace {

Q_LOGGING_CATEGORY(lcCropEntry, "granary.commands.crop")

constexpr qint16 BunkerTop = 0x400;  // "верх бункера"
constexpr qint16 CropControl = 0x800;  // "контроль культуры"
constexpr qint16 CropCaption = 0x2000;  // "вывод названия культуры"
constexpr int TechNumWidth = 16;

// Every bit of `bits` has to be set: asked for 0x400 | 0x800 = 0xC00, flags of 0x400 alone give
// false.
bool Has(qint16 flags, qint16 bits)
{
    return (flags & bits) == bits;
}

}  // namespace

CropEntryLogic::CropEntryLogic(PlantContext& plant, int equip, PasswordCheck accepts)
    : plant_(plant)
    , equip_(equip)
    , accepts_(std::move(accepts))
{
}

bool CropEntryLogic::Form_Activate()
{
    if (!plant_.settings.CropControlEnabled || !IsEquipIndex(plant_.tables, equip_))
        return false;
    if (!Has(plant_.tables.Equip[size_t(equip_)].Flags, BunkerTop | CropControl))
        return false;
    const CropTable& crops = plant_.tables.Crops;
    CropList.clear();
    // The list position serves as the index into CropNames and CropCodes, so entries are neither
    // sorted nor skipped. The second limit keeps a count above the fixed table size from reading
    // past it.
    for (int k = 0; k < crops.CropCount && k < CropTableSize; ++k)
        CropList << crops.CropNames[size_t(k)];
    SelectedCrop = -1;
    return true;
}

bool CropEntryLogic::cmdPassw_Click(const QString& typed)
{
    // Calling an empty std::function throws, so a missing check is tested first and counts as a
    // wrong password.
    if (accepts_ && accepts_(typed)) {
        PasswordConfirmed = true;
        return true;
    }
    plant_.dialogs.MsgBox(
        QStringLiteral("Неверный пароль"), DialogButtons::Ok, DialogIcon::Critical, QStringLiteral("Ошибка"));
    return false;
}

// Neither index nor crop is checked here or in ShowCropCaption; cmdYES_Click passes only values it
// has verified.
void CropEntryLogic::SetCrop(int index, int crop)
{
    EquipRecord& eq = plant_.tables.Equip[size_t(index)];
    eq.CropIdx = static_cast<qint16>(crop);
    if (plant_.mimic.Layout) {
        if (MimicElementRecord* e = plant_.mimic.Layout->Element(index)) {
            e->ToolTip = TrimPlanText(eq.Name) + QLatin1Char(';') + plant_.tables.Crops.CropNames[size_t(crop)];
            plant_.mimic.MarkChanged(index);
        }
    }
}

void CropEntryLogic::ShowCropCaption(int index, int crop)
{
    EquipRecord& eq = plant_.tables.Equip[size_t(index)];
    // The code is cut or padded to exactly 16 characters, so a three-letter code gets 13 trailing
    // spaces.
    eq.TechNum
        = plant_.tables.Crops.CropCodes[size_t(crop)].left(TechNumWidth).leftJustified(TechNumWidth, QLatin1Char(' '));
    // The level picture is drawn again at the level it shows, which the
    // level display would skip as unchanged.
    EquipStateRecord& st = plant_.tables.EquipState[size_t(index)];
    const qint16 shown = st.ShownState;
    st.ShownState = -1;
    ShowSiloLevel(plant_, index, shown);
    st.ShownState = shown;
    if (plant_.mimic.Layout) {
        if (MimicElementRecord* e = plant_.mimic.Layout->Element(index); e && e->Exists()) {
            e->Caption = TrimPlanText(eq.TechNum);
            plant_.mimic.MarkChanged(index);
        }
    }
}

bool CropEntryLogic::cmdYES_Click()
{
    Written.clear();
    const int b = equip_;
    const int c = SelectedCrop;
    if (c < 0)
        return false;
    Tables& t = plant_.tables;
    // The crop and every element of the chain are checked before anything
    // changes: a stale list or a plan link past the table would otherwise
    // write outside it.
    if (!IsEquipIndex(t, b) || c >= t.Crops.CropCount || c >= CropTableSize) {
        qCWarning(lcCropEntry).noquote()
            << QStringLiteral("crop %1 of item %2 not entered: no such crop or item").arg(c).arg(b);
        return false;
    }
    const EquipRecord& bunker = t.Equip[size_t(b)];
    std::vector<int> links;
    // Zero or negative entries and a link back to the bunker are passed over silently; a positive
    // index outside the table is logged and dropped, and the entry goes on.
    for (qint16 l : bunker.CropLinks) {
        if (l > 0 && l != b) {
            if (IsEquipIndex(t, l))
                links.push_back(l);
            else
                qCWarning(lcCropEntry).noquote()
                    << QStringLiteral("crop link %1 of item %2 skipped: no such item").arg(l).arg(b);
        }
    }
    // The chain is followed for two steps at most, bunker to p to q, so a ring of followers cannot
    // loop. Zero means no follower, and a p that names itself gives q = 0.
    int p = SiloView(bunker).CropFollower();
    int q = 0;
    if (p > 0 && !IsEquipIndex(t, p)) {
        qCWarning(lcCropEntry).noquote()
            << QStringLiteral("crop follower %1 of item %2 skipped: no such item").arg(p).arg(b);
        p = 0;
    }
    if (p > 0) {
        q = SiloView(t.Equip[size_t(p)]).CropFollower();
        if (q == p)
            q = 0;
        if (q != 0 && !IsEquipIndex(t, q)) {
            qCWarning(lcCropEntry).noquote()
                << QStringLiteral("crop follower %1 of item %2 skipped: no such item").arg(q).arg(p);
            q = 0;
        }
    }

    SetCrop(b, c);
    for (int l : links)
        SetCrop(l, c);
    if (p > 0)
        SetCrop(p, c);
    if (q > 0)
        SetCrop(q, c);
    // The bunker needs CropCaption as well, a linked element only BunkerTop. Followers reached
    // through p and q get the crop but no caption from this step.
    if (Has(bunker.Flags, BunkerTop | CropCaption))
        ShowCropCaption(b, c);
    for (int l : links) {
        if (Has(t.Equip[size_t(l)].Flags, BunkerTop))
            ShowCropCaption(l, c);
    }
    Written.push_back(b);
    Written.insert(Written.end(), links.begin(), links.end());
    if (p > 0)
        Written.push_back(p);
    if (q > 0)
        Written.push_back(q);
    // Saving waits until the crop indices and TechNum texts are all in place, so no record is
    // saved half changed.
    for (int index : Written)
        SaveElementRecord(plant_, index);
    return true;
}

}  // namespace granary
