/*
 * Computes the contents of the silo-selection panel: captions, box positions, window sizes,
 * colours and texts. SiloPanelModel copies the selection's record at opening, and on the control
 * panel it lists the linked blocks and lays out the first. BoxView later combines that layout with
 * the current silo record and plant state and passes them to RedrawSilage. The layout is therefore
 * fixed when a block is shown, while colours and texts are worked out afresh on each call. Silos
 * are addressed from 0 throughout, whatever lower bound the block's array has.
 */
#include "silos/silo_panel.h"

#include "model/settings.h"
#include "model/tables.h"
#include "silos/silo_selection_state.h"
#include "util/ole_date.h"
#include "util/vb.h"

#include <algorithm>
#include <cmath>

namespace granary {

QString PanelCaption(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("Выбор силосов") + QStringLiteral(" - Свойства");
    return QStringLiteral("Выбор силосов") + QStringLiteral(" '") + name + QStringLiteral("'")
        + QStringLiteral(" - Свойства");
}

QString SelectionName(const EquipRecord& eq)
{
    // The cut comes before the trim, so leading blanks count towards the 32 characters.
    return eq.Name.left(32).trimmed();
}

std::vector<std::pair<qint32, QString>> PanelBinBlocks(const BinBlockLinks& links, int equipIndex)
{
    std::vector<std::pair<qint32, QString>> out;
    // BinBlockMax is the last index, not a count, and is capped by the entries present. The signed
    // 64-bit type lets an empty vector give -1, so the loop doesn't run.
    const qint64 last = std::min<qint64>(links.BinBlockMax, qint64(links.BinBlocks.size()) - 1);
    for (qint64 i = 0; i <= last; ++i) {
        const BinBlockRecord& b = links.BinBlocks[size_t(i)];
        if (BinBlockContains(b, equipIndex))
            out.emplace_back(qint32(i), b.Name.trimmed());
    }
    return out;
}

std::vector<std::pair<qint32, QString>> AdjacentSelections(
    const BinBlockRecord& block, const Tables& tables, int equipIndex)
{
    std::vector<std::pair<qint32, QString>> out;
    if (!block.Users.Dimensioned)
        return out;
    for (qint16 u : block.Users.Items) {
        if (u == equipIndex)
            continue;
        // A user the plan does not have is listed without a name rather than read past the table.
        const QString name
            = u >= 0 && size_t(u) < tables.Equip.size() ? SelectionName(tables.Equip[size_t(u)]) : QString();
        out.emplace_back(u, name);
    }
    return out;
}

qint32 BlockLayout::SiloOfBox(qint32 box) const
{
    for (const SilageBoxPlace& p : Boxes)
        if (p.Box == box)
            return p.Silo;
    return -1;
}

BlockLayout LayOutBinBlock(const BinBlockRecord& block, bool topMode, qint32 margin)
{
    BlockLayout l;
    if (!block.Silages.Dimensioned)
        return l;
    // With lower bound 1 and 5 silos this is 5, whereas the positions in ShapeSlots run 0..4.
    l.LastSilageIdx = block.Silages.LowerBound + qint32(block.Silages.Items.size()) - 1;
    qint32 next = DesignShapeMax + 1;
    for (const SilageRecord& s : block.Silages.Items) {
        // BottomOnly matters just when OnePartOnly is set; a silo with both parts appears in
        // either mode.
        const bool bottomOnly = s.OnePartOnly != 0 && s.BottomOnly != 0;
        const bool topOnly = s.OnePartOnly != 0 && s.BottomOnly == 0;
        if ((topMode && bottomOnly) || (!topMode && topOnly)) {
            // The placeholder keeps positions in ShapeSlots equal to silo indexes. Three silos
            // with the middle one skipped give {3, -1, 4}; without it the third would be taken for
            // the second.
            l.ShapeSlots.push_back(-1);
            continue;
        }
        SilageBoxPlace p;
        p.Silo = qint32(l.ShapeSlots.size());
        p.Box = next++;
        p.Kind = s.Shape;
        // Positions beyond the twip range of a window are not real layouts; they are held at its edge.
        p.LeftTwips = qint32(std::clamp<double>(std::isfinite(s.PosX) ? margin + s.PosX : 0, -1e6, 1e6));
        // A non-finite position is replaced by 0 before the clamp, since NaN would pass through it
        // and can't be converted to an integer.
        p.TopTwips = qint32(std::clamp<double>(std::isfinite(s.PosY) ? s.PosY + margin : 0, -1e6, 1e6));
        // With margin 120, a silo at PosX 1000 starts at 1120 and ends at 1945.
        l.RightTwips = std::max(l.RightTwips, p.LeftTwips + SilageBoxTwips);
        l.BottomTwips = std::max(l.BottomTwips, p.TopTwips + SilageBoxTwips);
        l.ShapeSlots.push_back(p.Box);
        l.Boxes.push_back(p);
    }
    return l;
}

std::pair<qint32, qint32> PanelClientSize(const PanelMetrics& m, const BlockLayout& layout)
{
    const qint32 needW = layout.RightTwips + 120 + m.LayoutBorder;
    const qint32 w = std::max(needW, m.MinLayoutWidth);
    const qint32 needH = layout.BottomTwips + 120 + m.LayoutBorder;
    // This must equal the height ArrangePanel subtracts, or the layout would not get back the
    // height computed here. With LayoutTop 600, CancelHeight 400, border 60 and boxes ending at
    // 1945, the layout needs 2125, below is 1240 and the client height is 3365; ArrangePanel turns
    // 3365 back into 2125.
    const qint32 below = m.LayoutTop + m.CancelHeight + 240;
    const qint32 layoutH = needH + below > m.MinLayoutHeight() ? needH : 120;
    return { w, layoutH + below };
}

PanelRects ArrangePanel(const PanelMetrics& m, qint32 w, qint32 h)
{
    PanelRects r;
    const qint32 t = m.LayoutTop;
    // Both branches meet at the least height: for LayoutTop 600 and CancelHeight 400 that is 1360,
    // and 1360 - 1240 is also 120.
    r.LayoutHeight = h > m.MinLayoutHeight() ? h - (t + 120 + m.CancelHeight + 120) : 120;
    r.LayoutWidth = w;
    r.CancelTop = t + r.LayoutHeight + 120;
    // The button is centred, and held at the left edge when the window is no wider than it is. For
    // width 5000 and a button of 1200, left is 1900.
    r.CancelLeft = w > m.CancelWidth ? w / 2 - m.CancelWidth / 2 : 0;
    return r;
}

SiloTrolleyRecord TrolleyOf(const EquipRecord& eq)
{
    SiloTrolleyRecord t;
    t.InRepair = eq.RepairMark == -1 ? -1 : 0;
    // The first eight channel rows are the tripper's signals; StoreTrolley writes the same eight
    // back and leaves later rows alone.
    std::copy_n(eq.Chan.begin(), t.Signals.size(), t.Signals.begin());
    t.PosCheckAddr = SiloSelectionView(eq).PosCheckAddr();
    t.PosTimeout = eq.TimeParam;
    return t;
}

void StoreTrolley(const SiloTrolleyRecord& trolley, EquipRecord& eq)
{
    eq.RepairMark = trolley.InRepair != 0 ? -1 : 0;
    std::copy(trolley.Signals.begin(), trolley.Signals.end(), eq.Chan.begin());
    // PosCheckAddr returns a reference into eq, so this assignment changes the record itself.
    SiloSelectionView(eq).PosCheckAddr() = trolley.PosCheckAddr;
    eq.TimeParam = trolley.PosTimeout;
}

bool IsTopBlocked(const SilageRecord& s)
{
    return s.InRepair != 0 || s.TrolleyPosRepair != 0;
}

bool IsBottomBlocked(const SilageRecord& s)
{
    // The gate test comes first because RedrawSilage dereferences gate 0 whenever this returns
    // true.
    const SiloGateRecord* gate = s.Gates.At(0);
    return gate && (s.InRepair != 0 || gate->InRepair != 0);
}

QString SilageWeightText(double kilograms)
{
    if (kilograms == 0 || !std::isfinite(kilograms))
        return {};
    const QString v = QString::number(qint64(RoundHalfEven(kilograms)));
    // The unit follows the length of the rounded number, so 9999.6 becomes 10000, has five digits
    // and is shown in tonnes. 9999 stays in kilograms.
    if (v.size() < 5)
        return v + QStringLiteral(" ") + QStringLiteral("кг");
    return FormatNumber(RoundHalfEven(kilograms / 1000, 1)) + QStringLiteral(" ") + QStringLiteral("т");
}

SilageTexts DrawSilageText(const SilageRecord& s, const CropTable& crops, bool cropControl)
{
    SilageTexts t;
    t.ToolTip = QStringLiteral("Силос '") + s.Name + QStringLiteral("'");
    if (!s.Name.isEmpty())
        t.Lines << s.Name;
    const QString weight = SilageWeightText(s.Weight);
    QString date;
    // The date belongs to the weight and is dropped when there is no weight text.
    if (!weight.isEmpty() && s.WeightDate != 0) {
        const QDateTime when = FromOleDate(s.WeightDate);
        if (when.isValid()) {
            date = QStringLiteral(", ") + FormatDate(when.date());
            // A time of exactly midnight is taken as a date without a time.
            if (when.time() != QTime(0, 0))
                date += QStringLiteral(" ") + FormatTime(when.time());
        }
    }
    QString cropName;
    QString cropCode;
    // The crop list has 64 entries and only CropCount of them were read: any
    // other index names no crop.
    if (cropControl && s.CropIdx > 0 && s.CropIdx < CropTableSize && s.CropIdx < crops.CropCount) {
        cropName = crops.CropNames[size_t(s.CropIdx)].trimmed();
        cropCode = crops.CropCodes[size_t(s.CropIdx)].trimmed();
    }
    if (!cropName.isEmpty())
        t.ToolTip += QStringLiteral(": ") + cropName;
    if (!weight.isEmpty()) {
        // The first detail after the name follows a colon and later ones a comma, so the separator
        // depends on whether a crop name was added.
        t.ToolTip += (cropName.isEmpty() ? QStringLiteral(": ") : QStringLiteral(", ")) + weight + date;
        t.Lines << weight;
    }
    if (!cropCode.isEmpty())
        t.Lines << cropCode;
    // Shapes 0 and 1 can show several lines; other shapes are cut down to the name, and weight and
    // crop name remain in the tool tip.
    t.AllLines = (s.Shape == 0 || s.Shape == 1) && t.Lines.size() > 1;
    if (!t.AllLines && !t.Lines.isEmpty())
        t.Lines = QStringList { s.Name };
    return t;
}

namespace {

// The output byte of a feedback row; nullopt for an address outside the image.
std::optional<quint8> FeedbackOf(const ChanRecord& row, const Images& images)
{
    // Addresses count from 1 and the image from 0: controller 1, card 2, channel 3 reads At(0, 1,
    // 2). A zero in any part means no address and is rejected here too.
    if (row.Controller < 1 || row.Controller > 32 || row.Card < 1 || row.Card > 64 || row.Channel < 1
        || row.Channel > 32)
        return std::nullopt;
    return images.OutputImage.At(row.Controller - 1, row.Card - 1, row.Channel - 1);
}

bool AllAddressed(const ChanRecord& row)
{
    return row.Controller != 0 && row.Card != 0 && row.Channel != 0;
}

}  // namespace

SilageBoxView RedrawSilage(const SilageRecord& s, const SilagePlantState& plant)
{
    SilageBoxView v;
    v.Kind = s.Shape;
    // Stays empty until some condition picks an outline colour, so that grey can be applied last
    // as the fallback.
    std::optional<QColor> c;
    if (s.InRepair != 0) {
        v.Back = SiloColours::Blue;
        c = SiloColours::Blue;
    }
    if (plant.TopMode) {
        if (plant.TripperControl) {
            // Repair outranks the tripper's position. A TrolleyPosCode of 0 is excluded because
            // TripperSilo is 0 by default, and silos without a code would otherwise all be marked
            // green.
            if (IsTopBlocked(s))
                v.CentreMark = SiloColours::Blue;
            else if (s.TrolleyPosCode != 0 && s.TrolleyPosCode == plant.TripperSilo)
                v.CentreMark = SiloColours::Green;
        }
    } else if (IsBottomBlocked(s)) {
        // A blocked gate is painted blue without reading its feedback. The width still tells
        // whether both feedback rows are addressed.
        const SiloGateRecord& g = *s.Gates.At(0);
        c = SiloColours::Blue;
        v.PenWidth = AllAddressed(g.Channels[2]) && AllAddressed(g.Channels[3]) ? 6 : 1;
    } else if (const SiloGateRecord* g = s.Gates.At(0); g && plant.Outputs) {
        const auto closed = FeedbackOf(g->Channels[2], *plant.Outputs);
        const auto open = closed ? FeedbackOf(g->Channels[3], *plant.Outputs) : std::nullopt;
        // A row outside the image is drawn as a silo without a gate: the
        // colour reached so far, width 1.
        if (closed && open) {
            v.PenWidth = 6;
            // Row 2 is the closed feedback and row 3 the open one. Neither set gives yellow, open
            // alone green, closed alone grey, and both at once, which contradict each other, red.
            if (*closed == 0)
                c = *open == 0 ? SiloColours::Yellow : SiloColours::Green;
            else
                c = *open == 0 ? SiloColours::Grey : SiloColours::Red;
        }
    }
    // A silo in repair that has no gate arrives here still blue from the first test; one with no
    // colour chosen becomes grey.
    v.Outline = c.value_or(SiloColours::Grey);
    static const CropTable noCrops;
    v.Texts = DrawSilageText(s, plant.Crops ? *plant.Crops : noCrops, plant.CropControl);
    return v;
}

SiloPanelModel::SiloPanelModel(
    const Tables& tables, const Settings& settings, BinBlockLinks& links, int equipIdx, bool controlPanel)
    : tables_(tables)
    , settings_(settings)
    , links_(links)
    , equipIdx_(equipIdx)
    , control_(controlPanel)
{
    // An index outside the table leaves work_ at its defaults. The name, the mode and the tripper
    // copy below are all read from work_, so it has to be filled first.
    if (equipIdx >= 0 && size_t(equipIdx) < tables.Equip.size())
        work_ = tables.Equip[size_t(equipIdx)];
    selName_ = SelectionName(work_);
    topMode_ = work_.PointRole != 1;
    // Just the properties face of a top-mode selection with a tripper car takes this copy;
    // otherwise trolley_ keeps its defaults.
    if (!control_ && topMode_ && TripperControl())
        trolley_ = TrolleyOf(work_);
    if (control_) {
        blocks_ = PanelBinBlocks(links_, equipIdx_);
        if (!blocks_.empty())
            ShowBinBlock(blocks_.front().first);
    }
}

bool SiloPanelModel::TripperControl() const
{
    return SiloSelectionView(work_).TripperCar() != 0;
}

bool SiloPanelModel::ShowBinBlock(qint32 index)
{
    const auto listed
        = std::find_if(blocks_.begin(), blocks_.end(), [index](const auto& b) { return b.first == index; });
    const BinBlockRecord* block = links_.Block(index);
    // Both checks come before anything is cleared, so a refused index leaves the block on display
    // as it was.
    if (listed == blocks_.end() || !block)
        return false;
    ClearSilageShapes();
    curBlock_ = index;
    adjacent_ = AdjacentSelections(*block, tables_, equipIdx_);
    layout_ = LayOutBinBlock(*block, topMode_);
    return true;
}

void SiloPanelModel::ClearSilageShapes()
{
    // CurBlock and the neighbours stay. With ShapeSlots empty BoxView returns nothing, though
    // Silage can still reach the block's records.
    layout_ = BlockLayout {};
}

const SilageRecord* SiloPanelModel::Silage(qint32 silo) const
{
    const BinBlockRecord* block = links_.Block(curBlock_);
    // The panel's index is shifted by the array's lower bound: with bound 1, silo 0 is read at 1.
    // The sum is made in 64 bits so that it can't overflow.
    return block && silo >= 0 ? block->Silages.At(block->Silages.LowerBound + qint64(silo)) : nullptr;
}

bool SiloPanelModel::StoreSilage(qint32 silo, const SilageRecord& record)
{
    BinBlockRecord* block = links_.Block(curBlock_);
    SilageRecord* s = block && silo >= 0 ? block->Silages.At(block->Silages.LowerBound + qint64(silo)) : nullptr;
    if (!s)
        return false;
    *s = record;
    // layout_ isn't rebuilt here, so a changed position takes effect at the next ShowBinBlock,
    // while BoxView picks up new texts and marks at once.
    links_.BinBlocksDirty = true;
    SaveBinBlocksIfDirty(links_);
    return true;
}

std::optional<SilageBoxView> SiloPanelModel::BoxView(qint32 silo) const
{
    const BinBlockRecord* block = links_.Block(curBlock_);
    // A negative slot is a silo left out for the current mode, which has no box to paint.
    if (!block || silo < 0 || size_t(silo) >= layout_.ShapeSlots.size() || layout_.ShapeSlots[size_t(silo)] < 0)
        return std::nullopt;
    const SilageRecord* s = Silage(silo);
    if (!s)
        return std::nullopt;
    SilagePlantState p;
    p.TopMode = topMode_;
    p.TripperControl = SiloSelectionView(work_).TripperCar() == 1;
    // The tripper position comes from the live state table rather than from work_, which is frozen
    // at opening, so that repaints follow the car. An index outside the table leaves 0, which
    // matches no silo.
    if (equipIdx_ >= 0 && size_t(equipIdx_) < tables_.EquipState.size())
        p.TripperSilo = SiloSelectionState(tables_.EquipState[size_t(equipIdx_)]).TripperSilo();
    p.Outputs = &tables_.Images;
    p.Crops = &tables_.Crops;
    p.CropControl = settings_.CropControlEnabled;
    return RedrawSilage(*s, p);
}

}  // namespace granary
