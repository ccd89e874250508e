#pragma once
// A generated plant of 1023 slots with every element mode and every equipment
// kind present, in demonstration mode, shared by the benchmarks of the scan
// and of the main tick. Every machine carries one switch-off and one
// switch-on rule unless asked otherwise.
#include "model/link_indicators.h"
#include "model/settings.h"
#include "model/tables.h"
#include "startup/plant_parts.h"
#include "util/clock.h"
#include "util/dialog_service.h"

#include <iterator>

namespace granary::bench {

inline constexpr int Slots = 1023;

struct GeneratedPlant : PlantParts
{
    explicit GeneratedPlant(bool withRules = true)
    {
        tables.EquipCount = Slots;
        tables.EquipCodeBase = 1024;
        tables.EquipCodeDiv = 1024;
        tables.Equip.assign(Slots + 1, EquipRecord {});
        tables.EquipState.assign(Slots + 1, EquipStateRecord {});
        InitBitMasks(settings, false);
        EnableRealTimeDebug(settings);
        settings.WorkMode = false;
        settings.ControllerCount = 31;
        settings.ProjectName = QStringLiteral("elev");
        settings.Site = MatchSiteProfile(settings.ProjectName);
        branch2ControllerCount = 4;
        cycle.CycleTimeMs = 100;
        cycle.PlanLoaded = true;
        cycle.CycleEnabled = true;

        // Every element mode, and within the machines every kind 1..68.
        const qint16 modes[] = { 1, 1, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 71, 130, 131 };
        const int modeCount = static_cast<int>(std::size(modes));
        for (int i = 1; i <= Slots; ++i) {
            EquipRecord& eq = tables.Equip[static_cast<size_t>(i)];
            eq.InUse = 1;
            eq.Mode = modes[i % modeCount];
            eq.PictureType = static_cast<quint8>(1 + i % 68);
            eq.DataSource = static_cast<quint8>(i % 7 == 0 ? 2 : (i % 11 == 0 ? 3 : 0));
            eq.Subnet = static_cast<quint8>(i % 13 == 0 ? 1 : 0);
            eq.StartDelay = 3;
            eq.Name = QStringLiteral("Механизм %1").arg(i).leftJustified(32);
            for (int row = 0; row < 8; ++row)
                eq.Chan[static_cast<size_t>(row)] = { 0, static_cast<qint16>(1 + i % 31),
                    static_cast<qint16>(1 + (i + row) % 8), static_cast<qint16>(1 + row) };
            // A few start warnings running at any time.
            if (i % 97 == 0) {
                tables.EquipState[static_cast<size_t>(i)].BellTimerOn = -1;
                tables.EquipState[static_cast<size_t>(i)].BellTimer = 1 << 30;
            }
        }
        // Stop a machine when the one it feeds stops; start it when the one
        // it feeds runs and its controller reports ready.
        for (int i = 1; withRules && i <= Slots; ++i) {
            if (tables.Equip[static_cast<size_t>(i)].Mode != 1)
                continue;
            const int fed = i % Slots + 1;
            const QString n = QString::number(i);
            rules.SwitchOffRules << n << QString() << QStringLiteral("eqp(%1) !").arg(fed) << QStringLiteral("5");
            rules.SwitchOnRules << n << QString()
                                << QStringLiteral("eqp(%1) cob(%2,1,1) &").arg(fed).arg(1 + i % 31)
                                << QStringLiteral("10");
        }
        for (int c = 0; c < 31; ++c)
            for (int d = 0; d < 8; ++d)
                tables.Images.InputWords(c, d) = (c * 131 + d * 17) & 0xFF;
    }

    PlantContext Context()
    {
        return MakePlantContext(tables, settings, *this, PlantLinkParts { rxWatchdog, linkIndicators, {}, {}, nullptr },
            dialogs, clock, QString());
    }

    Tables tables;
    Settings settings;
    qint16 rxWatchdog = 0;
    LinkIndicators linkIndicators;
    HeadlessDialogService dialogs;
    SystemClock clock;
};

}  // namespace granary::bench
