// Intake server answer lines on arbitrary bytes: split at their line ends,
// classified, checked against the request awaiting an answer and acted on by
// the plant. Nothing may crash or write outside its table; an answer that
// does not fit the request leaves the intake in progress as it was.
#include "engine/processors/platforms.h"
#include "exchange/truck_intake.h"
#include "model/equip_kinds.h"
#include "model/link_indicators.h"
#include "model/settings.h"
#include "model/tables.h"
#include "startup/plant_parts.h"
#include "util/clock.h"
#include "util/cp1251.h"
#include "util/dialog_service.h"

#include <cstdlib>

using namespace granary;

namespace {

struct IntakePlant : PlantParts
{
    IntakePlant()
    {
        tables.EquipCount = 8;
        tables.Equip.assign(9, EquipRecord {});
        tables.EquipState.assign(9, EquipStateRecord {});
        for (int e : { 1, 2 }) {
            EquipRecord& eq = tables.Equip[size_t(e)];
            eq.InUse = 1;
            eq.Mode = 1;
            eq.PictureType = PictureKind::BarcodeReader;
            eq.Chan[2] = { 0, qint16(e), qint16(e), 0 };
        }
        // Readers whose nodes lie outside the tables.
        tables.Equip[3].Chan[2] = { 0, 0, 1, 0 };
        tables.Equip[4].Chan[2] = { 0, 40, 1, 0 };
        settings.WorkMode = false;
        settings.ArchivePath = QStringLiteral("/nonexistent/");
        settings.LogPath = QStringLiteral("/nonexistent/");
    }

    Tables tables;
    Settings settings;
    qint16 rxWatchdog = 0;
    LinkIndicators linkIndicators;
    HeadlessDialogService dialogs;
    SystemClock clock;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static IntakePlant parts;
    static PlantContext plant = MakePlantContext(parts.tables, parts.settings, parts,
        PlantLinkParts { parts.rxWatchdog, parts.linkIndicators, {}, [](const QString&) { return true; }, nullptr },
        parts.dialogs, parts.clock, QString());
    static const bool installed = [] {
        InstallIntakeAnswers(plant);
        return true;
    }();
    (void)installed;

    // The first byte picks the intake awaiting an answer.
    TruckIntake& in = plant.intake;
    in.IntakeEquip = qint16(data[0] % 5);
    in.IntakeCardSilo = qint16(data[0] & 0x80 ? 312 : 0);
    in.IntakeCardPlatform = qint16(data[0] & 0x40 ? 1 : 0);
    in.SentKind = qint16(data[0] % 3);
    in.SentPlatform = QStringLiteral("01");
    in.SentCode = data[0] & 0x20 ? QStringLiteral("0103120110359") : QString();
    in.SentWagon = data[0] & 0x10 ? QStringLiteral("12345674") : QString();

    const QString text = FromCp1251(reinterpret_cast<const char*>(data + 1), qsizetype(size) - 1);
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        const TruckIntake before = in;
        QString copy = line;
        const qint16 code = RxServerMsg(in, copy);
        in.LastServerText = before.LastServerText;
        TakeServerAnswer(in, line);
        if (code == ServerReply::NotAnAnswer
            && (in.IntakeEquip != before.IntakeEquip || in.WagonReply != before.WagonReply))
            std::abort();
        for (qint16 tip : in.PlatformTipState)
            if (tip < -1 || tip > 1)
                std::abort();
        // Plant-side on whatever the line holds, as an unchecked answer would be.
        PlatformEvent(plant, code, line);
        AskSiloChange(plant, code);
    }
    return 0;
}
