#pragma once
// Project "Daderivavu_" runs two filter stations in place of conveying
// routes. The operator moves each filter through its stages with the main
// window's filter menus; a selection switches one list of machines on and
// another off, recolours their lines and restarts the stage clock shown in
// the route status label of the filter. The lists come from the project's
// power-factor list file, where each entry's name fixes its slot.
#include "sites/cosine_phi_list.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <functional>

namespace granary {

struct PlantContext;
class SiteProfile;
struct Tables;

class FiltrationSite
{
public:
    static constexpr int FilterCount = 2;
    static constexpr int StageCount = 6;  // ОЖИДАНИЕ .. СУШКА
    static constexpr int ListStageCount = 7;  // the list file also knows "сброс"
    static constexpr int SlotsPerFilter = 14;
    // A selection switches at most this many items of each list.
    static constexpr int MaxSwitchedItems = 64;

    struct FilterRecord
    {
        bool Active = false;
        int PrevStage = 0;
        int Stage = 0;
        int NextStage = 1;
        QDateTime StartTime;
        QString StageText;
    };
    struct FilterStageRecord
    {
        bool Update = false;  // once set, RefreshFilterMenus keeps the entry in step
        bool Next = false;  // ОЖИДАНИЕ or the filter's next stage
        bool Allowed = true;  // compatible with the other filter's stage
    };
    // What a stage entry of the menus shows.
    struct MenuEntry
    {
        bool Checked = false;
        bool Enabled = true;
    };

    // The start-up's part for this plant: the stage tables.
    void InitFilterStageNames();
    // <program folder>/DATA/Daderivavu__CosinePhi.lst, entries by name into
    // their fixed slots. Does nothing for any other project.
    void LoadCosinePhiList(const SiteProfile& profile, const QString& programFolder, const Tables& tables);
    // The loader on the file's lines (the file's name only for the log).
    void LoadCosinePhiLines(const QStringList& lines, const QString& fileName);

    // May filter `k` (0 or 1) go to `stage` now? Sets the other filter's
    // Allowed marks for that stage when it may.
    bool GetFilterStage(int k, int stage);
    // Carries out the selection of `stage` for filter `f` (1 or 2).
    void FilterMenuAction(PlantContext& plant, int f, int stage);
    void ColorStageLines(PlantContext& plant, int slot, int onOffset, int offOffset);
    // A click on a stage entry of filter `f`: the selection and its marks.
    void FilterMenuClick(PlantContext& plant, int f, int stage);
    // Every blink tick: the stage clocks and the menu marks.
    void TickFilterCycle(PlantContext& plant);
    void RefreshFilterMenus();

    // Caption of a stage clock after `seconds`.
    static QString StageClockText(const QString& stageText, qint64 seconds);
    // Slot of a list entry's name, or -1 when the name has no stage keyword.
    static int SlotOfName(const QString& name);

    const FilterRecord& FilterStation(int k) const { return stations_[size_t(k)]; }
    const FilterStageRecord& FilterStageTime(int k, int stage) const { return stageTimes_[size_t(k)][size_t(stage)]; }
    const MenuEntry& StageEntry(int k, int stage) const { return menu_[size_t(k)][size_t(stage)]; }
    const QString& LastOpCaption(int k) const { return lastOp_[size_t(k)]; }
    const CosinePhiEntry& Entry(int slot) const { return list_[size_t(slot)]; }
    int CosinePhiCount() const { return count_; }
    static bool StageCompat(int a, int b);
    static QString StageName(int stage);

    // The main window mirrors the menu marks when they change.
    std::function<void()> onMenusChanged;

private:
    void SwitchList(PlantContext& plant, const CosinePhiEntry& entry, bool on);
    void ColorEntryLines(PlantContext& plant, const CosinePhiEntry& entry, int offset);
    void MenusChanged();

    std::array<FilterRecord, FilterCount> stations_ {};
    std::array<std::array<FilterStageRecord, ListStageCount>, FilterCount> stageTimes_ {};
    std::array<std::array<MenuEntry, StageCount>, FilterCount> menu_ {};
    std::array<QString, FilterCount> lastOp_ { QStringLiteral("предп.операция"), QStringLiteral("последн.операц") };
    std::array<CosinePhiEntry, CosinePhiMaxEntries> list_ {};
    int count_ = 0;
};

}  // namespace granary
