#pragma once
// The silo-selection elements (element mode 71) as run-time objects: which
// bin blocks each may use, the top silo a route ending at it fills, the
// bottom silos a route starting at it empties, and the grain mass booked onto
// them. The registry holds one object per element, keyed by its equipment
// index, and the bin-block table they share.
#include "silos/bin_blocks.h"
#include "silos/silo_windows.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace granary {

class DialogService;
struct Settings;
struct Tables;
class SiloSelections;

class CSilagesSelection
{
public:
    CSilagesSelection(SiloSelections& owner, Tables& tables, const Settings& settings);

    // Takes the element of item `equipIndex` as the plan load placed it.
    void Load(int equipIndex);

    qint16 EquipIndex() const { return equipIndex_; }
    qint16 EquipType() const;  // the item's Mode (71)
    QString name() const;  // the item's name, trimmed
    bool isRepair() const;
    void setRepair(bool inRepair);
    void SetRepair(bool inRepair);  // only when it differs
    bool IsEndPoint() const { return endPoint_; }

    qint32 SelectedBinBlock() const { return selectedBlock_; }
    qint32 SelectedTopSilage() const { return selectedTop_; }
    // Blocks that list this item among their users, ascending.
    const std::vector<qint32>& BinBlocksIdx() const { return binBlocksIdx_; }
    std::vector<qint32>& BinBlocksIdx() { return binBlocksIdx_; }
    // The chosen bottom silos of the selected block, in the order chosen.
    const std::vector<qint32>& BottomSilages() const { return bottoms_; }

    // Books `increase` kilograms onto the selected silos and saves the table;
    // false when nothing was booked (no silo selected, not an increase).
    bool IncreaseWeight(double increase);

    // False (nothing changed, one log line) when the block or silo is not in
    // the table.
    bool SelectTopSilage(qint32 binBlockIndex, qint32 silageIndex, bool isSave = true);
    void DeselectTopSilage();
    void RestoreSelectedTopSilage();
    // False when another block is selected or the silo is already chosen.
    bool SelectBottomSilage(qint32 binBlockIndex, qint32 silageIndex);
    bool DeselectBottomSilage(qint32 binBlockIndex, qint32 silageIndex);

    // The caption drawn over the element's picture; blanks draw none.
    void DrawForeText(const QString& text);
    void ClearForeText();

private:
    EquipRecord& Eq() const;
    void WriteEquipRecord() const;

    SiloSelections& owner_;
    Tables& tables_;
    const Settings& settings_;
    qint16 equipIndex_ = 0;
    bool endPoint_ = false;
    qint32 selectedBlock_ = -1;
    qint32 selectedTop_ = -1;
    std::vector<qint32> bottoms_;
    std::vector<qint32> binBlocksIdx_;
};

class SiloSelections
{
public:
    BinBlockLinks Blocks;
    // Set just before the panel opens as the operator's control panel; the
    // panel reads and clears it.
    bool SilageControlMode = false;
    // What the panel's windows hand back to their openers.
    SiloHandOver HandOver;

    // What the element shows: its caption over the picture (the mimic's
    // display record); installed by the station.
    std::function<void(int index, const QString& text)> drawForeText;
    // The selection panel of item `index`, as the operator's control panel or
    // for editing; installed by the main window.
    std::function<void(int index, bool control)> showPanel;

    CSilagesSelection* Find(int index) const;
    // Ascending equipment index, the order the plan load created them in.
    const std::map<int, std::unique_ptr<CSilagesSelection>>& Items() const { return items_; }
    void Add(int index, std::unique_ptr<CSilagesSelection> selection);
    // Number of blocks linked to item `index`; 0 for no selection.
    int BinBlockCount(int index) const;

private:
    std::map<int, std::unique_ptr<CSilagesSelection>> items_;
};

// The plan load's object of an item: for kind 71 a silo selection, placed
// on the element the plan load made; other kinds make none.
void CreateEquipObject(SiloSelections& silos, Tables& tables, const Settings& settings, qint16 kind, int equipIndex);
void AddSiloSelection(SiloSelections& silos, std::unique_ptr<CSilagesSelection> selection, int equipIndex);

// Late in the start-up: reads the file and links every selection to the
// blocks listing it, then gives back the remembered top silos. Nothing
// happens without a selection or without the file.
void LinkBinBlocks(SiloSelections& silos);

// The control panel of the selection `curDeviceEquip` (double click), or the
// message when no block lists it.
void OpenSilageSelection(SiloSelections& silos, const Tables& tables, DialogService& dialogs, int curDeviceEquip);
// The panel for editing (the pop-up menu's properties item).
void ShowSilageSelForm(SiloSelections& silos, int equipIndex);

namespace SiloSelectionText {
inline const QString NoSilos = QStringLiteral("Силосов для управления нет!");
// The title of the message: "Выбор силосов '<name>' - Управление".
QString ControlTitle(const QString& name);
}  // namespace SiloSelectionText

}  // namespace granary
