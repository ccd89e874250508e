#pragma once
// What the silo-selection panel shows, computed without a widget: which bin
// blocks a selection may show, where each silo box of a block stands and how
// large the window must be for them, and how each box is painted from its
// silo's repair marks, its outlet gate's feedback, the tripper position, the
// weight and the crop. The panel widget only lays out and paints these.
#include "model/crop_table.h"
#include "model/equip_record.h"
#include "model/equip_state.h"
#include "model/images.h"
#include "silos/bin_blocks.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace granary {

struct Settings;
struct Tables;

// Every silo box is as large as the design box; the shape only changes its
// outline and clipping.
inline constexpr int SilageBoxTwips = 825;
inline constexpr int LayoutMarginTwips = 120;
// The design boxes 0..2 are never shown; boxes made for silos start above.
inline constexpr int DesignShapeMax = 2;

// "Выбор силосов '<name>' - Свойства"; without the quoted part for no name.
QString PanelCaption(const QString& name);
// The selection's name as the panel shows it: the first 32 characters, trimmed.
QString SelectionName(const EquipRecord& eq);

// The blocks listing the selection, in table order: (block index, name trimmed).
std::vector<std::pair<qint32, QString>> PanelBinBlocks(const BinBlockLinks& links, int equipIndex);
// The other selections a block lists, in its order: (equipment index, name).
std::vector<std::pair<qint32, QString>> AdjacentSelections(
    const BinBlockRecord& block, const Tables& tables, int equipIndex);

struct SilageBoxPlace
{
    qint32 Silo = 0;  // index in the block's Silages
    qint32 Box = 0;  // picSilage index
    qint16 Kind = 0;
    qint32 LeftTwips = 0;  // on picLayout
    qint32 TopTwips = 0;
};

struct BlockLayout
{
    // Position = silo index, value = its box, -1 for a silo without one.
    std::vector<qint32> ShapeSlots;
    std::vector<SilageBoxPlace> Boxes;
    qint32 LastSilageIdx = -1;
    qint32 RightTwips = 0;  // the furthest box edges, 0 without boxes
    qint32 BottomTwips = 0;

    // The silo shown by box n; -1 when no silo has it.
    qint32 SiloOfBox(qint32 box) const;
};

// The boxes of one block: every silo at its PosX/PosY plus the margin, except
// the silos of the part the selection does not work (top mode skips the
// bottom-only silos, bottom mode the top-only ones). `margin` is 0 outside
// the control panel.
BlockLayout LayOutBinBlock(const BinBlockRecord& block, bool topMode, qint32 margin = LayoutMarginTwips);

// Sizes on the control panel, in twips, that the design gives the layout.
struct PanelMetrics
{
    qint32 LayoutTop = 0;  // picLayout's top: below the control frame
    qint32 CancelWidth = 0;
    qint32 CancelHeight = 0;
    qint32 MinLayoutWidth = 0;
    qint32 LayoutBorder = 0;  // picLayout's outer minus inner size

    qint32 MinLayoutHeight() const { return LayoutTop + 120 + 120 + CancelHeight + 120; }
};

struct PanelRects
{
    qint32 LayoutWidth = 0;
    qint32 LayoutHeight = 0;
    qint32 CancelLeft = 0;
    qint32 CancelTop = 0;
};

// The client size that shows every box of `layout`, or the least size.
std::pair<qint32, qint32> PanelClientSize(const PanelMetrics& m, const BlockLayout& layout);
// Where picLayout and "Ok" go for a client area of w × h twips; below the
// least height the layout keeps 120 twips.
PanelRects ArrangePanel(const PanelMetrics& m, qint32 w, qint32 h);

// The tripper car of a selection as its windows show it: the selection's own
// record read through the panel (70 bytes when stored).
struct SiloTrolleyRecord
{
    qint16 InRepair = 0;  // -1 in repair
    // Rows: run command, run feedback, end position (start towards end),
    // the same end towards start, power supervision, stop button. Flag word
    // bit 0 = present, bit 1 = phase.
    std::array<ChanRecord, 8> Signals {};
    qint16 PosCheckAddr = 0;  // controller in the high byte, card in the low byte
    qint16 PosTimeout = 0;  // seconds
    friend bool operator==(const SiloTrolleyRecord&, const SiloTrolleyRecord&) = default;
};

SiloTrolleyRecord TrolleyOf(const EquipRecord& eq);
void StoreTrolley(const SiloTrolleyRecord& trolley, EquipRecord& eq);

bool IsTopBlocked(const SilageRecord& s);
// False for a silo without a gate, even in repair.
bool IsBottomBlocked(const SilageRecord& s);

namespace SiloColours {
inline const QColor White { 255, 255, 255 };
inline const QColor Blue { 0, 0, 255 };
inline const QColor Green { 0, 255, 0 };
inline const QColor Yellow { 255, 255, 0 };
inline const QColor Red { 255, 0, 0 };
inline const QColor Grey { 112, 112, 112 };
}  // namespace SiloColours

// The texts of a box: the lines drawn in it and its tool tip.
struct SilageTexts
{
    QStringList Lines;  // name, weight, crop code; those present
    bool AllLines = false;  // false: only the name, centred on one line
    QString ToolTip;
};

// "12,3 т" from 10000 kg on, "950 кг" below, empty for 0.
QString SilageWeightText(double kilograms);
SilageTexts DrawSilageText(const SilageRecord& s, const CropTable& crops, bool cropControl);

// One box painted.
struct SilageBoxView
{
    qint16 Kind = 0;
    QColor Back = SiloColours::White;
    QColor Outline = SiloColours::Grey;
    int PenWidth = 1;
    std::optional<QColor> CentreMark;
    SilageTexts Texts;
};

// What the repaint of a silo reads of the plant.
struct SilagePlantState
{
    bool TopMode = false;
    bool TripperControl = false;  // the selection controls its tripper car
    qint32 TripperSilo = 0;  // position code the tripper car stands at
    const granary::Images* Outputs = nullptr;  // OutputImage as the scan left it
    const CropTable* Crops = nullptr;
    bool CropControl = false;
};

SilageBoxView RedrawSilage(const SilageRecord& s, const SilagePlantState& plant);

// The panel of one selection for one opening: the control panel, which
// shows one linked block at a time, or the properties face, which shows
// none.
class SiloPanelModel
{
public:
    SiloPanelModel(
        const Tables& tables, const Settings& settings, BinBlockLinks& links, int equipIdx, bool controlPanel);

    bool IsControlPanel() const { return control_; }
    int EquipIdx() const { return equipIdx_; }
    bool TopMode() const { return topMode_; }
    const QString& SelName() const { return selName_; }
    QString Caption() const { return PanelCaption(selName_); }
    // The working copy of the selection's record, taken at the opening.
    const EquipRecord& WorkEquipRec() const { return work_; }
    bool TripperControl() const;
    // Properties face only: the copy of the tripper car.
    const SiloTrolleyRecord& WorkTrolley() const { return trolley_; }

    // Control panel only; empty in the properties face.
    const std::vector<std::pair<qint32, QString>>& BinBlocks() const { return blocks_; }
    qint32 CurBlockIdx() const { return curBlock_; }
    // Shows block `index` (one listed); false when it is none of them.
    bool ShowBinBlock(qint32 index);
    void ClearSilageShapes();
    const BlockLayout& Layout() const { return layout_; }
    const std::vector<std::pair<qint32, QString>>& Adjacent() const { return adjacent_; }

    // The box of silo i of the block shown; nothing for a silo without one.
    std::optional<SilageBoxView> BoxView(qint32 silo) const;
    const SilageRecord* Silage(qint32 silo) const;
    // An accepted silo window: the silo takes the record and the file is
    // rewritten. False when the silo is not in the block shown.
    bool StoreSilage(qint32 silo, const SilageRecord& record);

private:
    const Tables& tables_;
    const Settings& settings_;
    BinBlockLinks& links_;
    int equipIdx_ = -1;
    bool control_ = false;
    bool topMode_ = false;
    QString selName_;
    EquipRecord work_;
    SiloTrolleyRecord trolley_;
    std::vector<std::pair<qint32, QString>> blocks_;
    std::vector<std::pair<qint32, QString>> adjacent_;
    qint32 curBlock_ = -1;
    BlockLayout layout_;
};

}  // namespace granary
