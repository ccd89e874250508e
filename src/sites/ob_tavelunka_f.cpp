/*
 * Runs a small stage machine for two filters whose stages may exclude one another. The loader
 * fills a table of slots in which each stage of a filter has a pair of machine lists, one to
 * switch on and the next one to switch off. A menu click first tests the wanted stage against the
 * other filter, then switches both lists, recolours their lines, restarts the clock and marks
 * which stage may follow. The marks are only flags at that point; the periodic tick turns them
 * into enabled menu entries and redraws the clocks. InitFilterStageNames has to run before the
 * first click, because it opens the first stages.
 */
#include "sites/ob_tavelunka_f.h"

#include "mimic/line_colours.h"
#include "model/equip_index.h"
#include "model/main_window_display.h"
#include "model/settings.h"
#include "model/site_profile.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "sites/site_convention.h"
#include "util/clock.h"
#include "util/vb_color.h"
#include "util/file_lookup.h"
#include "util/text_lines.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>

namespace granary {

namespace {

Q_LOGGING_CATEGORY(lcFilter, "granary.sites.filter")

// Rows: the stage one filter goes to; columns: the other filter's stage.
constexpr bool Compat[6][6] = {
    { true, true, true, true, true, true },
    { true, false, false, true, false, true },
    { true, false, false, true, false, true },
    { true, true, true, false, true, true },
    { true, false, false, true, false, true },
    { true, true, true, true, true, false },
};

const char* const StageNames[6] = { "ОЖИДАНИЕ", "ЗАПОЛНЕНИЕ", "НАМЫВ", "ФИЛЬТРАЦИЯ", "СЛИВ", "СУШКА" };
// The position is the stage number used for slots, so the order must match StageNames. The seventh
// word has slots in the list but is no selectable stage: IsStage rejects 6.
const char* const StageKeywords[7] = { "ожидание", "заполнение", "намыв", "фильтрация", "слив", "сушка", "сброс" };

constexpr qint32 DefaultCommandMs = 3000;
constexpr int StageTextWidth = 10;

int StageOfKeyword(const QString& word)
{
    for (int s = 0; s < 7; ++s)
        if (word == QString::fromUtf8(StageKeywords[s]))
            return s;
    return -1;
}

QString TwoDigits(qint64 v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

bool IsFilterIndex(int k)
{
    return k >= 0 && k < FiltrationSite::FilterCount;
}

bool IsStage(int s)
{
    return s >= 0 && s < FiltrationSite::StageCount;
}

}  // namespace

// The table is symmetric, so callers may pass the two filters' stages in either order. An
// out-of-range stage is compatible with nothing.
bool FiltrationSite::StageCompat(int a, int b)
{
    return IsStage(a) && IsStage(b) && Compat[a][b];
}

QString FiltrationSite::StageName(int stage)
{
    return IsStage(stage) ? QString::fromUtf8(StageNames[stage]) : QString();
}

// Only waiting and stage 1 can be chosen from rest. Update stays false here, so RefreshFilterMenus
// leaves the menu entries alone until a click sets it.
void FiltrationSite::InitFilterStageNames()
{
    for (auto& filter : stageTimes_) {
        for (int s = 0; s < StageCount; ++s) {
            filter[size_t(s)].Next = s == 0 || s == 1;
            filter[size_t(s)].Allowed = true;
        }
    }
    for (FilterRecord& f : stations_)
        f.NextStage = 1;
}

int FiltrationSite::SlotOfName(const QString& name)
{
    const QStringList parts = name.split(QLatin1Char('_'));
    if (parts.size() < 3 || (parts[0] != QStringLiteral("1") && parts[0] != QStringLiteral("2")))
        return -1;
    const int stage = StageOfKeyword(parts[2]);
    if (stage < 0)
        return -1;
    // Each stage takes two slots, the "вкл" list on the even one and its counterpart on the odd
    // one; any second part other than "вкл" counts as the counterpart. "1_вкл_намыв" gives 0 + 0 +
    // 2 * 2 = 4, and "2_выкл_слив" gives 14 + 1 + 2 * 4 = 23.
    const int offset = (parts[0] == QStringLiteral("1") ? 0 : SlotsPerFilter) + (parts[1] == QStringLiteral("вкл") ? 0 : 1);
    return offset + 2 * stage;
}

void FiltrationSite::LoadCosinePhiList(const SiteProfile& profile, const QString& programFolder, const Tables&)
{
    if (!profile.HasProjectCosinePhiList())
        return;
    const QString path = FindFileCaseInsensitive(programFolder + QStringLiteral("/DATA/Daderivavu__CosinePhi.lst"));
    // The table is cleared only inside LoadCosinePhiLines, so when no lines can be read the
    // present list stays as it is.
    if (const std::optional<QStringList> lines = TextLines::ReadAll(path))
        LoadCosinePhiLines(*lines, QFileInfo(path).fileName());
}

// Places each block by its name, with `running` as the slot for a block whose name has no stage
// keyword: it then follows the entry before it. Both `running` and `offset` therefore carry over
// from block to block, and the order of the file matters for such names.
void FiltrationSite::LoadCosinePhiLines(const QStringList& lines, const QString& fileName)
{
    list_ = {};
    count_ = 0;
    int running = 0;
    int offset = 0;
    int blockNo = 0;
    const auto stop = [&](const QString& why) {
        qCWarning(lcFilter).noquote() << QStringLiteral("%1: block %2: %3; the blocks after it are not loaded")
                                              .arg(fileName)
                                              .arg(blockNo)
                                              .arg(why);
        // Entries loaded before the stop stay in use. The count is a slot position and not a
        // number of entries: after slot 23 it is 24, even if slots below were never filled.
        count_ = running;
    };
    for (const QStringList& block : CosinePhiBlocks(lines)) {
        ++blockNo;
        const QStringList parts = block[1].split(QLatin1Char('_'));
        if (parts.size() < 3)
            return stop(QStringLiteral("the name \"%1\" has fewer than three parts").arg(block[1]));
        // A name without the filter prefix keeps the offset of the last block that had one.
        if (parts[0] == QStringLiteral("1") || parts[0] == QStringLiteral("2"))
            offset = (parts[0] == QStringLiteral("1") ? 0 : SlotsPerFilter) + (parts[1] == QStringLiteral("вкл") ? 0 : 1);
        if (const int stage = StageOfKeyword(parts[2]); stage >= 0)
            running = offset + 2 * stage;
        bool outOfRange = false;
        const std::optional<qint16> number = CosinePhiNumber(block[0], outOfRange);
        if (outOfRange)
            return stop(QStringLiteral("a number outside the integer range"));
        // The name has already moved `running`, so a block without a number still decides where a
        // following block without a keyword lands.
        if (!number)
            continue;
        const int slot = running;
        if (slot >= CosinePhiMaxEntries)
            return stop(QStringLiteral("slot %1 is past the last one").arg(slot));
        CosinePhiEntry& e = list_[size_t(slot)];
        e.Number = *number;
        e.Name = block[1].left(32);
        bool addressed = true;
        for (int line = 2; line <= 4 && addressed; ++line) {
            const std::optional<qint16> v = CosinePhiNumber(block[line], outOfRange);
            if (outOfRange)
                return stop(QStringLiteral("a number outside the integer range"));
            if (!v) {
                addressed = false;
                break;
            }
            (line == 2 ? e.Node : line == 3 ? e.Card : e.Channel) = *v;
        }
        // Without a full node, card and channel the entry keeps its number and name, but its
        // machine list and text are not read and `running` stays on its slot.
        if (!addressed)
            continue;
        if (!block[5].isEmpty()) {
            // Collected apart and moved in at the end, so a stop in the middle of the line leaves
            // no half-read list in the entry.
            std::vector<qint16> motors;
            const QStringList tokens = block[5].split(QLatin1Char(' '));
            for (const QString& token : tokens) {
                const std::optional<qint16> v = CosinePhiNumber(token, outOfRange);
                if (outOfRange)
                    return stop(QStringLiteral("a number outside the integer range"));
                if (!v)
                    continue;
                if (int(motors.size()) >= CosinePhiMaxMotors)
                    return stop(QStringLiteral("more than %1 values").arg(CosinePhiMaxMotors));
                motors.push_back(*v);
            }
            e.Motors = std::move(motors);
        }
        // Only a warning: the surplus items stay in Motors. SwitchList ignores them, while
        // ColorEntryLines still colours their lines.
        if (int(e.Motors.size()) > MaxSwitchedItems) {
            QStringList rest;
            for (size_t i = MaxSwitchedItems; i < e.Motors.size(); ++i)
                rest << QString::number(e.Motors[i]);
            qCWarning(lcFilter).noquote() << QStringLiteral("%1: \"%2\" lists more than %3 items; not switched: %4")
                                                  .arg(fileName, e.Name)
                                                  .arg(MaxSwitchedItems)
                                                  .arg(rest.join(QLatin1Char(' ')));
        }
        e.Text = block[6].left(5);
        running = slot + 1;
    }
    count_ = running;
}

bool FiltrationSite::GetFilterStage(int k, int stage)
{
    if (!IsFilterIndex(k) || !IsStage(stage))
        return false;
    const int o = 1 - k;
    if (!StageCompat(stations_[size_t(o)].Stage, stage))
        return false;
    // Marks what the other filter may do once this one is in `stage`. With stage 1 its entries 1,
    // 2 and 4 are barred and 0, 3 and 5 stay allowed. This happens on the query itself, so call it
    // only when the move will follow.
    for (int i = 0; i < StageCount; ++i) {
        FilterStageRecord& r = stageTimes_[size_t(o)][size_t(i)];
        r.Allowed = StageCompat(stage, i);
        r.Update = true;
    }
    return true;
}

void FiltrationSite::SwitchList(PlantContext& plant, const CosinePhiEntry& entry, bool on)
{
    const size_t n = std::min(entry.Motors.size(), size_t(MaxSwitchedItems));
    for (size_t i = 0; i < n; ++i) {
        const int index = entry.Motors[i];
        if (!IsEquipIndex(plant.tables, index))
            continue;
        const qint16 seconds = plant.tables.Equip[size_t(index)].TimeParam;
        // TimeParam is in seconds, and zero selects the default: 5 gives 5000 ms, 0 gives 3000 ms.
        const qint32 ms = seconds == 0 ? DefaultCommandMs : qint32(seconds) * 1000;
        SiteSwitch(plant, index, on, ms, ms, false);
    }
}

void FiltrationSite::FilterMenuAction(PlantContext& plant, int f, int stage)
{
    if (f < 1 || f > FilterCount || !IsStage(stage))
        return;
    const int slot = SlotsPerFilter * (f - 1) + 2 * stage;
    // The on list goes first, so a machine named in both lists gets the off command last.
    SwitchList(plant, list_[size_t(slot)], true);
    SwitchList(plant, list_[size_t(slot + 1)], false);
    FilterRecord& r = stations_[size_t(f - 1)];
    // The caption and PrevStage must be taken before Stage is overwritten; the choice of NextStage
    // below reads PrevStage.
    lastOp_[size_t(f - 1)] = StageName(r.Stage);
    r.PrevStage = r.Stage;
    r.Stage = stage;
    if (stage >= 1 && stage <= 4)
        r.NextStage = stage + 1;
    else if (stage == 5)
        r.NextStage = 0;
    else
        r.NextStage = r.PrevStage == 5 ? 1 : r.PrevStage + 1;
    r.StageText = StageName(stage);
    ColorStageLines(plant, slot, 100, 0);
    RouteLabelState& label = plant.mainWindow.RouteLabel(f);
    label.Caption = r.StageText + QStringLiteral("\n00:00:00");
    label.BackColor = VbRgb(0, 255, 255);
    r.StartTime = plant.clock.Now();
    r.Active = true;
}

void FiltrationSite::ColorEntryLines(PlantContext& plant, const CosinePhiEntry& entry, int offset)
{
    const Tables& t = plant.tables;
    // A zero channel stays zero, so a line brightens without changing its hue: with offset 100,
    // (200, 0, 50) becomes (255, 0, 150). Offset 0 gives back the line's own colour.
    const auto lift = [offset](int c) { return c == 0 ? 0 : std::min(255, c + offset); };
    for (const qint16 index : entry.Motors) {
        if (!IsEquipIndex(t, index))
            continue;
        for (const qint16 n : t.Equip[size_t(index)].Lines) {
            // Line numbers in the plan start at 1 and zero or less means no line, hence n - 1 for
            // the record and for ColorLine, while ColorLinkedLines takes the number itself.
            if (n <= 0 || size_t(n) > t.MimicLines.Lines.size())
                continue;
            const MimicLineRecord& own = t.MimicLines.Lines[size_t(n - 1)];
            const int r = lift(own.ColorR);
            const int g = lift(own.ColorG);
            const int b = lift(own.ColorB);
            ColorLine(plant, n - 1, r, g, b);
            int count = 0;
            ColorLinkedLines(plant, n, r, g, b, count);
        }
    }
}

void FiltrationSite::ColorStageLines(PlantContext& plant, int slot, int onOffset, int offOffset)
{
    if (slot < 0 || slot + 1 >= CosinePhiMaxEntries)
        return;
    // The off list is painted first, so a line shared by both lists ends up in the on list's
    // brighter colour.
    ColorEntryLines(plant, list_[size_t(slot + 1)], offOffset);
    ColorEntryLines(plant, list_[size_t(slot)], onOffset);
}

void FiltrationSite::FilterMenuClick(PlantContext& plant, int f, int stage)
{
    // GetFilterStage tests only the other filter's stage; the order of a filter's own stages is
    // kept through the Next marks and the entries they enable.
    if (f < 1 || f > FilterCount || !GetFilterStage(f - 1, stage))
        return;
    FilterMenuAction(plant, f, stage);
    const size_t k = size_t(f - 1);
    for (int s = 0; s < StageCount; ++s) {
        // Clears Checked and Enabled alike, so nothing in this filter's menu stays selectable
        // except what is set again below.
        menu_[k][size_t(s)] = { false, false };
        stageTimes_[k][size_t(s)].Next = false;
    }
    menu_[k][size_t(stage)].Checked = true;
    // The following stage becomes selectable at the next RefreshFilterMenus, and only if the other
    // filter's stage allows it. After stage 2 that is stage 3, which stays disabled while the
    // other filter is in 3.
    FilterStageRecord& next = stageTimes_[k][size_t(stations_[k].NextStage)];
    next.Next = true;
    next.Update = true;
    // Waiting is compatible with every stage, so it is enabled at once without waiting for the
    // refresh.
    menu_[k][0].Enabled = true;
    stageTimes_[k][0].Next = true;
    MenusChanged();
}

QString FiltrationSite::StageClockText(const QString& stageText, qint64 seconds)
{
    // Padding and cutting to ten characters keeps the first line's width constant. 3725 seconds
    // show as 01ч 02м 05с; from 100 hours on the hours simply take three digits.
    return stageText.leftJustified(StageTextWidth, QLatin1Char(' '), true) + QLatin1Char('\n')
        + TwoDigits(seconds / 3600) + QStringLiteral("ч ") + TwoDigits((seconds / 60) % 60) + QStringLiteral("м ")
        + TwoDigits(seconds % 60) + QStringLiteral("с");
}

void FiltrationSite::TickFilterCycle(PlantContext& plant)
{
    if (!plant.settings.Site.IsFiltrationPlant())
        return;
    const QDateTime now = plant.clock.Now();
    for (int k = 0; k < FilterCount; ++k) {
        const FilterRecord& r = stations_[size_t(k)];
        if (!r.Active)
            continue;
        const qint64 t = r.StartTime.secsTo(now);
        // The caption is rewritten on even seconds only, so the shown clock advances in steps of
        // two.
        if (t % 2 == 0)
            plant.mainWindow.RouteLabel(k + 1).Caption = StageClockText(r.StageText, t);
    }
    RefreshFilterMenus();
}

void FiltrationSite::RefreshFilterMenus()
{
    bool changed = false;
    for (int s = 0; s < StageCount; ++s) {
        for (int k = 0; k < FilterCount; ++k) {
            const FilterStageRecord& r = stageTimes_[size_t(k)][size_t(s)];
            if (!r.Update)
                continue;
            bool& enabled = menu_[size_t(k)][size_t(s)].Enabled;
            const bool want = r.Allowed && r.Next;
            // Differences are gathered over both filters, so the window is told once per refresh
            // and not at all when nothing changed.
            changed = changed || enabled != want;
            enabled = want;
        }
    }
    if (changed)
        MenusChanged();
}

void FiltrationSite::MenusChanged()
{
    if (onMenusChanged)
        onMenusChanged();
}

}  // namespace granary
