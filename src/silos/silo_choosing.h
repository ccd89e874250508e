#pragma once
// What the operator's choices on the silo-selection panel do to the plant:
// the top silo a route ending at the selection fills, the bottom silos a
// route starting at it empties (each lent to a gate element of the mimic
// through one of the selection's eight slot rows), and the repair marks of
// silo gates and tripper positions. The tables change here; what the mimic
// must show afterwards comes back as data for the window to apply.
#include "silos/bin_blocks.h"

#include <QString>
#include <vector>

namespace granary {

class CSilagesSelection;
struct Settings;
struct Tables;

namespace SiloChoiceText {
inline const QString Title = QStringLiteral("Внимание!");
inline const QString RouteActive = QStringLiteral("Силос не может быть выбран или отменен!\r\n"
                                                  "Для этого следует остановить запущенный маршрут"
                                                  " или отменить подготовленный!");
inline const QString CropMismatch = QStringLiteral("Силос не может быть выбран!\r\n"
                                                   "Несовпадение культур с ранее выбранными силосами!");
inline const QString NoSlot = QStringLiteral("Силос не может быть выбран -\r\n"
                                             "превышение допустимого числа одновременно"
                                             " выбранных силосов !");
}  // namespace SiloChoiceText

bool HasGates(const SilageRecord& s);

// The slot row holding `silo` (true), or the first usable free row (false;
// -1 for none). A row is usable when its gate element is an item of the
// table; a row naming anything else is skipped, so it never writes elsewhere.
bool FindBottomSlot(const Tables& tables, int equipIdx, qint32 silo, qint16& slot);

// What the mimic must show after a choice.
struct SiloMimicChange
{
    int Index = 0;  // equipment index of the element
    int Visible = -1;  // 1 show, 0 hide, -1 as it is
    bool Caption = false;  // redraw its caption from TechNum
    int State = -1;  // picture state to show, -1 = none
};

struct SiloChoiceResult
{
    bool Changed = false;
    QString Refusal;  // the message text, titled SiloChoiceText::Title
    std::vector<SiloMimicChange> Mimic;
};

// The operator's select (1), release (0) or toggle (-1) of silo `silo` of
// block `block` (the block the panel shows).
struct SiloChoice
{
    Tables& tables;
    const Settings& settings;
    BinBlockLinks& links;
    CSilagesSelection& selection;
    int equipIdx = 0;
    qint32 block = -1;
};
SiloChoiceResult ToggleSilageSelection(const SiloChoice& c, qint32 silo, int select = -1);

enum class SiloRepair { GateRepair, GateUnrepair, TrolleyPosRepair, TrolleyPosUnrepair };
// Sets or clears the mark; false when it was already so (nothing changes).
// A tripper position of the selection's top silo also updates TopSiloDirect.
bool ApplySiloRepair(const SiloChoice& c, qint32 silo, SiloRepair what);

// Bin blocks marked dirty and saved; what the panel changed in its copy of
// the selection's record is not kept here (tripper settings: CommitTrolley).
void CommitPanelChanges(BinBlockLinks& links);

struct SiloTrolleyRecord;
// The tripper settings accepted in the tripper window go into the live record
// of the selection (repair mark, rows 0..7, position check, time-out) and that
// record into the plan file; the rest of the record, changed by others since
// the panel opened, stays as it is. False when the item is no selection or the
// plan file refused the record (logged).
bool CommitTrolley(Tables& tables, const Settings& settings, int equipIdx, const SiloTrolleyRecord& trolley);

}  // namespace granary
