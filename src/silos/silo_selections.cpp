/*
 * Tracks which silos each silo-selection element uses and carries that choice into the equipment
 * tables, the element's caption and the shared bin-block weights. CreateEquipObject registers an
 * object and loads it; LinkBinBlocks has to run after that, because it walks the registered items
 * and restores remembered top silos from the blocks it has just read. A selection holds indices
 * into the registry's Blocks rather than pointers, and IncreaseWeight resolves them again for each
 * booking. Captions and panels are reached through callbacks on the registry, which are tested
 * before use because they may be unset.
 */
#include "silos/silo_selections.h"

#include "model/equip_index.h"
#include "model/plan_file.h"
#include "model/settings.h"
#include "model/tables.h"
#include "silos/silo_selection_state.h"
#include "util/dialog_service.h"
#include "util/file_lookup.h"
#include "util/form_helpers.h"
#include "util/text_trim.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

namespace granary {

namespace {

Q_LOGGING_CATEGORY(lcSiloSelections, "granary.silos")

constexpr qint16 SiloSelectionMode = 71;
constexpr quint8 RouteEndPoint = 2;
constexpr int PictureFileWidth = 64;

}  // namespace

CSilagesSelection::CSilagesSelection(SiloSelections& owner, Tables& tables, const Settings& settings)
    : owner_(owner)
    , tables_(tables)
    , settings_(settings)
{
}

// Nothing here checks equipIndex_, so it must be a valid position in tables_.Equip;
// CreateEquipObject tests the index before it reaches Load.
EquipRecord& CSilagesSelection::Eq() const
{
    return tables_.Equip[size_t(equipIndex_)];
}

void CSilagesSelection::Load(int equipIndex)
{
    equipIndex_ = qint16(equipIndex);
    // The role is read once, so a later change of PointRole in the table has no effect on
    // IncreaseWeight until Load runs again.
    endPoint_ = Eq().PointRole == RouteEndPoint;
}

qint16 CSilagesSelection::EquipType() const
{
    return Eq().Mode;
}

QString CSilagesSelection::name() const
{
    return TrimPlanText(Eq().Name);
}

bool CSilagesSelection::isRepair() const
{
    // Only -1, the value setRepair stores, counts as in repair; any other non-zero mark reads as
    // not in repair.
    return Eq().RepairMark == -1;
}

void CSilagesSelection::setRepair(bool inRepair)
{
    Eq().RepairMark = inRepair ? -1 : 0;
}

void CSilagesSelection::SetRepair(bool inRepair)
{
    if (isRepair() != inRepair)
        setRepair(inRepair);
}

void CSilagesSelection::WriteEquipRecord() const
{
    // Without a project base there is no plan path to build, so the change stays in the in-memory
    // table.
    if (settings_.ProjectBase.isEmpty())
        return;
    const QString plan = FindFileCaseInsensitive(settings_.ProjectBase + QStringLiteral(".pln11"));
    QString error;
    // A failed save is only logged: callers get no result, and the record in memory keeps its new
    // values.
    if (!SaveEquipRecord(tables_.Equip, plan, equipIndex_, &error))
        qCWarning(lcSiloSelections).noquote()
            << QStringLiteral("silo selection %1: record not saved in the plan: %2").arg(equipIndex_).arg(error);
}

bool CSilagesSelection::SelectTopSilage(qint32 binBlockIndex, qint32 silageIndex, bool isSave)
{
    // Looked up before anything is assigned, so an outdated index remembered in the plan leaves
    // the current selection, caption and record as they were.
    const SilageRecord* s = owner_.Blocks.Silage(binBlockIndex, silageIndex);
    if (!s) {
        qCWarning(lcSiloSelections).noquote()
            << QStringLiteral("silo selection %1 \"%2\": block %3, silo %4 not in the bin blocks; no top silo selected")
                   .arg(equipIndex_)
                   .arg(name())
                   .arg(binBlockIndex)
                   .arg(silageIndex);
        return false;
    }
    selectedBlock_ = binBlockIndex;
    selectedTop_ = silageIndex;
    EquipRecord& eq = Eq();
    // The crop follows the silo only under crop control; DeselectTopSilage resets it to 0 under
    // the same condition.
    if (settings_.CropControlEnabled)
        eq.CropIdx = s->CropIdx;
    SiloSelectionState state(tables_.EquipState[size_t(equipIndex_)]);
    // With silo control the state gets the silo's trolley position code, otherwise its one-based
    // number: silageIndex 0 is written as 1, because DeselectTopSilage uses 0 for no silo.
    state.TopSilo() = HasSiloControl(eq) ? qint16(s->TrolleyPosCode) : qint16(silageIndex + 1);
    // The bitwise OR is non-zero when either the trolley position or the silo itself is marked for
    // repair: 0 | -1 gives -1.
    state.TopSiloDirect() = qint16(s->TrolleyPosRepair | s->InRepair);
    // Cut and then padded, so the field is exactly 64 characters long: a name of 5 letters is
    // followed by 59 blanks.
    eq.PictureFile = s->Name.left(PictureFileWidth).leftJustified(PictureFileWidth);
    DrawForeText(s->Name);
    // RestoreSelectedTopSilage passes false for isSave, since its indices come from this very
    // record and need no writing back.
    if (isSave && eq.SaveTopSilage != 0) {
        eq.SavedBinBlock = qint16(selectedBlock_);
        eq.TopSilageSel = qint16(selectedTop_);
        WriteEquipRecord();
    }
    return true;
}

void CSilagesSelection::DeselectTopSilage()
{
    selectedBlock_ = -1;
    selectedTop_ = -1;
    ClearForeText();
    EquipRecord& eq = Eq();
    if (settings_.CropControlEnabled)
        eq.CropIdx = 0;
    SiloSelectionState state(tables_.EquipState[size_t(equipIndex_)]);
    state.TopSilo() = 0;
    state.TopSiloDirect() = 0;
    eq.PictureFile = QString(PictureFileWidth, QLatin1Char(' '));
    if (eq.SaveTopSilage != 0) {
        // Negative values make RestoreSelectedTopSilage skip this element at the next start.
        eq.SavedBinBlock = -1;
        eq.TopSilageSel = -1;
        WriteEquipRecord();
    }
}

void CSilagesSelection::RestoreSelectedTopSilage()
{
    // Needs the bin blocks to be loaded, because SelectTopSilage looks the silo up there;
    // LinkBinBlocks therefore calls it after reading them.
    const EquipRecord& eq = Eq();
    if (eq.SaveTopSilage != 0 && eq.SavedBinBlock >= 0 && eq.TopSilageSel >= 0)
        SelectTopSilage(eq.SavedBinBlock, eq.TopSilageSel, false);
}

bool CSilagesSelection::SelectBottomSilage(qint32 binBlockIndex, qint32 silageIndex)
{
    // The first silo chosen fixes the block. Later ones must share it, because bottoms_ holds bare
    // silo indices that mean nothing without selectedBlock_.
    if (selectedBlock_ == -1)
        selectedBlock_ = binBlockIndex;
    else if (selectedBlock_ != binBlockIndex)
        return false;
    if (std::find(bottoms_.begin(), bottoms_.end(), silageIndex) != bottoms_.end())
        return false;
    bottoms_.push_back(silageIndex);
    return true;
}

bool CSilagesSelection::DeselectBottomSilage(qint32 binBlockIndex, qint32 silageIndex)
{
    if (binBlockIndex != selectedBlock_)
        return false;
    const auto it = std::find(bottoms_.begin(), bottoms_.end(), silageIndex);
    const bool found = it != bottoms_.end();
    if (found)
        bottoms_.erase(it);
    // Once no bottom silo is left the block is released, so the next choice may start in another
    // one.
    if (bottoms_.empty())
        selectedBlock_ = -1;
    return found;
}

bool CSilagesSelection::IncreaseWeight(double increase)
{
    auto notBooked = [this, increase](const char* why) {
        qCWarning(lcSiloSelections).noquote() << QStringLiteral("silo selection %1 \"%2\": %3 kg not booked, %4")
                                                     .arg(equipIndex_)
                                                     .arg(name())
                                                     .arg(increase)
                                                     .arg(QLatin1String(why));
    };
    // NaN would pass the test for a negative value, so the finite check is what keeps it out of
    // the stored weights. Zero is accepted.
    if (!std::isfinite(increase) || increase < 0) {
        notBooked("not a mass increase");
        return false;
    }
    BinBlockLinks& blocks = owner_.Blocks;
    if (endPoint_) {
        SilageRecord* top = blocks.Silage(selectedBlock_, selectedTop_);
        if (!top) {
            notBooked("no top silo selected");
            return false;
        }
        // The sum is formed in double and narrowed to float only for storing.
        top->Weight = float(double(top->Weight) + increase);
        blocks.BinBlocksDirty = true;
    } else {
        std::vector<SilageRecord*> filled;
        for (qint32 i : bottoms_) {
            SilageRecord* s = blocks.Silage(selectedBlock_, i);
            // Indices that are not in the table are passed over in the same way as empty silos.
            if (s && s->Weight > 0)
                filled.push_back(s);
        }
        // Only an empty choice is refused. When silos are chosen but none holds grain, no weight
        // changes and the call still returns true.
        if (bottoms_.empty()) {
            notBooked("no bottom silo selected");
            return false;
        }
        // Empty silos take no share; a silo may go below zero.
        if (!filled.empty()) {
            // Shares are equal whatever each silo holds: 300 kg over three filled silos takes 100
            // kg from each, so one with 40 kg ends at -60 kg and, no longer above zero, takes no
            // share next time.
            const double share = increase / double(filled.size());
            for (SilageRecord* s : filled) {
                s->Weight = float(double(s->Weight) - share);
                blocks.BinBlocksDirty = true;
            }
        }
    }
    SaveBinBlocksIfDirty(blocks);
    return true;
}

void CSilagesSelection::DrawForeText(const QString& text)
{
    // Clearing first means that a blank text also removes the old caption.
    ClearForeText();
    if (text.trimmed().isEmpty())
        return;
    if (owner_.drawForeText)
        owner_.drawForeText(equipIndex_, text);
}

void CSilagesSelection::ClearForeText()
{
    if (owner_.drawForeText)
        owner_.drawForeText(equipIndex_, QString());
}

CSilagesSelection* SiloSelections::Find(int index) const
{
    const auto it = items_.find(index);
    return it == items_.end() ? nullptr : it->second.get();
}

void SiloSelections::Add(int index, std::unique_ptr<CSilagesSelection> selection)
{
    // An object already registered under this index is destroyed here, so pointers obtained from
    // Find must not be kept across a second Add for it.
    items_[index] = std::move(selection);
}

int SiloSelections::BinBlockCount(int index) const
{
    const CSilagesSelection* s = Find(index);
    return s ? int(s->BinBlocksIdx().size()) : 0;
}

void CreateEquipObject(SiloSelections& silos, Tables& tables, const Settings& settings, qint16 kind, int equipIndex)
{
    if (kind != SiloSelectionMode || !IsEquipIndex(tables, equipIndex))
        return;
    AddSiloSelection(silos, std::make_unique<CSilagesSelection>(silos, tables, settings), equipIndex);
}

void AddSiloSelection(SiloSelections& silos, std::unique_ptr<CSilagesSelection> selection, int equipIndex)
{
    // Taken before the move, which leaves the unique_ptr empty; the registry owns the object by
    // the time Load runs.
    CSilagesSelection* s = selection.get();
    silos.Add(equipIndex, std::move(selection));
    s->Load(equipIndex);
}

void LinkBinBlocks(SiloSelections& silos)
{
    if (silos.Items().empty())
        return;
    BinBlockLinks& blocks = silos.Blocks;
    // The result is the highest block index, not a count: 0 means one block, and a negative value
    // ends the linking with all selections unchanged.
    blocks.BinBlockMax = LoadBinBlocks(blocks);
    if (blocks.BinBlockMax < 0)
        return;
    for (const auto& [index, selection] : silos.Items()) {
        if (selection->EquipType() != SiloSelectionMode)
            continue;
        std::vector<qint32>& linked = selection->BinBlocksIdx();
        // Cleared so that a repeated call does not list a block twice; j only rises, which gives
        // the ascending order that BinBlocksIdx promises.
        linked.clear();
        for (qint32 j = 0; j <= blocks.BinBlockMax; ++j) {
            if (BinBlockContains(blocks.BinBlocks[size_t(j)], index))
                linked.push_back(j);
        }
        selection->RestoreSelectedTopSilage();
    }
}

QString SiloSelectionText::ControlTitle(const QString& name)
{
    return QStringLiteral("Выбор силосов '") + name + QStringLiteral("' - Управление");
}

void OpenSilageSelection(SiloSelections& silos, const Tables& tables, DialogService& dialogs, int curDeviceEquip)
{
    if (IsBinBlockUser(silos.Blocks, curDeviceEquip)) {
        if (silos.showPanel)
            silos.showPanel(curDeviceEquip, true);
        return;
    }
    // The title falls back to the equipment table for an element without a selection object, and
    // the name stays empty when the index is not valid either.
    QString name;
    if (const CSilagesSelection* s = silos.Find(curDeviceEquip))
        name = s->name();
    else if (IsEquipIndex(tables, curDeviceEquip))
        name = TrimPlanText(tables.Equip[size_t(curDeviceEquip)].Name);
    // At the mouse pointer: the operator asked from the element's menu there.
    ShowMessageWhileActive(dialogs, SiloSelectionText::NoSilos, SiloSelectionText::ControlTitle(name), true);
}

void ShowSilageSelForm(SiloSelections& silos, int equipIndex)
{
    if (silos.showPanel)
        silos.showPanel(equipIndex, false);
}

}  // namespace granary
