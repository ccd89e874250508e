// "dorv3": power-factor compensation steps of the dorv2 module.
#include "sites/ob_dorv2.h"

#include "model/equip_index.h"
#include "model/settings.h"
#include "model/site_profile.h"
#include "model/tables.h"
#include "plant/command_slots.h"
#include "plant/io_address.h"
#include "plant/plant_context.h"
#include "sites/site_convention.h"
#include "util/file_lookup.h"
#include "util/text_lines.h"

#include <QFileInfo>

#include <algorithm>
#include <array>

namespace granary {

namespace {

// Running motors each of the first four entries needs to switch its step.
constexpr std::array<int, 4> StepThresholds = { 20, 2, 3, 4 };
constexpr int CheckEveryCycles = 12;
constexpr int OutputOn = 255;

}  // namespace

void Dorv2Site::LoadCosinePhiList(const SiteProfile& profile, const QString& programFolder, const Tables& tables)
{
    if (!profile.WatchesCosinePhi())
        return;
    // Cleared before the file is read, so a load that fails leaves an empty list and not the
    // entries of an earlier one.
    cosinePhi_.clear();
    const QString path = FindFileCaseInsensitive(programFolder + QStringLiteral("/DATA/dorv3_CosinePhi.lst"));
    const std::optional<QStringList> lines = TextLines::ReadAll(path);
    if (!lines)
        return;
    // On nullopt the reader has already logged the damaged block, so nothing more is reported
    // here.
    if (std::optional<std::vector<CosinePhiEntry>> entries
        = ReadCosinePhiEntries(*lines, tables, QFileInfo(path).fileName()))
        cosinePhi_ = std::move(*entries);
}

void Dorv2Site::CheckCosinePhi(PlantContext& plant)
{
    if (!plant.settings.Site.WatchesCosinePhi())
        return;
    // The counter moves on before the test, so the first check comes on the 12th call, and Running
    // keeps its last count in between.
    if (++cosinePhiTick_ < CheckEveryCycles)
        return;
    cosinePhiTick_ = 0;
    if (cosinePhi_.empty())
        return;
    const Tables& t = plant.tables;
    for (CosinePhiEntry& e : cosinePhi_) {
        // Counted afresh at each check; a motor listed twice in an entry counts twice.
        qint16 running = 0;
        for (qint16 motor : e.Motors) {
            // The plan is the one the list was checked against at load.
            if (IsEquipIndex(t, motor) && RunningStrict(t.EquipState[size_t(motor)].RunState))
                ++running;
        }
        e.Running = running;
    }
    SwitchCosinePhiOutputs(plant);
}

// Works from the Running counts, so it has to follow the counting loop. The threshold goes by
// position in the loaded list: the first entry needs 20 motors, the second 2.
void Dorv2Site::SwitchCosinePhiOutputs(PlantContext& plant)
{
    // Steps past the loaded entries have no address to switch.
    const size_t steps = std::min(cosinePhi_.size(), StepThresholds.size());
    for (size_t i = 0; i < steps; ++i) {
        const CosinePhiEntry& e = cosinePhi_[i];
        if (CheckIoAddress(plant, e.Node, e.Card, e.Channel, IoAddressKind::ControllerIo) != 1)
            continue;
        const auto& image = plant.tables.Images.InputBits;
        // Addresses count from 1 and the image from 0, hence the - 1 here; the output calls below
        // take the address unshifted.
        if (!image.Contains(e.Node - 1, e.Card - 1, e.Channel - 1))
            continue;
        const quint8 present = image(e.Node - 1, e.Card - 1, e.Channel - 1);
        // -1 means no command. For the first entry, 20 running with the image at 0 gives 255, 19
        // running with the image above 0 gives 0, and 20 running with the image already above 0
        // sends nothing. Comparing with the image keeps a step that is already right from being
        // commanded at every check.
        int value = -1;
        if (e.Running >= StepThresholds[i] && present == 0)
            value = OutputOn;
        else if (e.Running < StepThresholds[i] && present > 0)
            value = 0;
        if (value < 0)
            continue;
        if (plant.settings.WorkMode)
            plant.commandSlots.WriteOutput(plant, e.Node, e.Card, e.Channel, value, 0);
        else
            plant.commandSlots.SetOutputBit(plant, e.Node, e.Card, e.Channel, value, 0);
    }
}

}  // namespace granary
