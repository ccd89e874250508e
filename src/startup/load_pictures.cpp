/*
 * Builds the plant model and its mimic from a plan file. The header is checked first and sizes the
 * tables, then the slots are read, and then elements are created and captioned in two passes over
 * the slots in use. A refused header or an empty plan ends the load early, and the flags in the
 * result tell how far it came. PlanBuild does the work for one slot: it picks the creator by mode
 * and reports slots it cannot show.
 */
#include "startup/load_pictures.h"

#include "exchange/name_equip_xml.h"
#include "mimic/element_creators.h"
#include "mimic/element_templates.h"
#include "model/equip_kinds.h"
#include "model/plan_file.h"
#include "model/settings.h"
#include "model/tables.h"
#include "util/dialog_service.h"
#include "util/text_trim.h"

#include <QFileInfo>

namespace granary {

namespace {

// Element modes (`Mode` of a slot): the mimic element family.
namespace Mode {
// These numbers are compared with the mode stored in plan slots, so changing one would break
// existing plans. GrainRegulator and Humidifier are also passed to the device creator as the
// device kind.
constexpr qint16 Picture = 1;
constexpr qint16 Flap1 = 2;
constexpr qint16 Flap = 3;
constexpr qint16 Gate = 4;
constexpr qint16 Vent = 5;
constexpr qint16 Tube = 6;
constexpr qint16 Silo = 7;
constexpr qint16 Flap3 = 8;
constexpr qint16 Analog = 9;
constexpr qint16 TubeG = 10;
constexpr qint16 Text = 11;
constexpr qint16 Pulse = 12;
constexpr qint16 Scale = 13;
constexpr qint16 PutValue = 14;
constexpr qint16 OnOff = 15;
constexpr qint16 ReadOnlyValue = 16;
constexpr qint16 GrainTank = 17;
constexpr qint16 Control = 18;
constexpr qint16 SiloSelection = 71;
constexpr qint16 GrainRegulator = 130;
constexpr qint16 Humidifier = 131;
}  // namespace Mode

constexpr qint16 LoggedAnalogFlag = 0x10;  // analog value goes to the process-data log
constexpr qint16 BunkerCropFlag = 0x800;  // bunker tool tip names the crop it holds

// Holds references only, including those to the log sink and the device creator, so an instance
// must not outlive the LoadPictures call that makes it.
class PlanBuild
{
public:
    PlanBuild(Tables& tables, const Settings& settings, MimicElements& mimic, const LogSink& log,
        const DeviceCreator& createDevice)
        : tables_(tables)
        , settings_(settings)
        , mimic_(mimic)
        , log_(log)
        , createDevice_(createDevice)
    {
    }

    // Creates the element of slot i; false when the slot gets none.
    bool CreateElement(int i);
    void DrawCaptions(int i);

private:
    void Log(const QString& text) const
    {
        // The sink may be empty; messages are then dropped.
        if (log_)
            log_(text);
    }
    void Skip(int i, const QString& why) const
    {
        // The name and the reason go in through one two-argument arg call, so a "%3" inside a slot
        // name is not taken for a place marker.
        Log(QStringLiteral("ПЛАН: ЭЛЕМЕНТ %1 \"%2\" НЕ СОЗДАН: %3")
                .arg(i)
                .arg(TrimPlanText(tables_.Equip[size_t(i)].Name), why));
    }
    // Tool tip and stacking the plan load gives an element after its creator.
    void Finish(int i, bool toolTip, bool stacking) const
    {
        const EquipRecord& slot = tables_.Equip[size_t(i)];
        MimicElementRecord* e = mimic_.Element(i);
        if (!e)
            return;
        if (toolTip)
            e->ToolTip = TrimPlanText(slot.Name);
        // The plan's order is reduced to two levels: ZOrder 0 stays 0, and another value such as 3
        // becomes 1.
        if (stacking)
            e->Stacking = slot.ZOrder == 0 ? 0 : 1;
    }
    bool CreatePicture(int i);
    QString BunkerToolTip(const EquipRecord& slot) const;

    Tables& tables_;
    const Settings& settings_;
    MimicElements& mimic_;
    const LogSink& log_;
    const DeviceCreator& createDevice_;
};

// With the crop check on, the bunker flag set and crop index 2, a bunker "Бункер 5" under the
// default crop list gets "Бункер 5;Пшеница 3 класс". The crop table must be loaded before the
// plan, since the text is put together here once. The index comes from the plan file, so both ends
// are checked before it is used.
QString PlanBuild::BunkerToolTip(const EquipRecord& slot) const
{
    QString tip = TrimPlanText(slot.Name);
    if (settings_.CropControlEnabled && (slot.Flags & BunkerCropFlag) != 0 && slot.CropIdx >= 0
        && slot.CropIdx < CropTableSize)
        tip += QLatin1Char(';') + tables_.Crops.CropNames[size_t(slot.CropIdx)];
    return tip;
}

bool PlanBuild::CreatePicture(int i)
{
    const EquipRecord& slot = tables_.Equip[size_t(i)];
    // A measured bunker gets a picture box without an image file, so the file checks below do not
    // apply. It also returns before Finish, so this function sets no tool tip or stacking for it.
    if (slot.PictureType == PictureKind::MeasuredBunker) {
        PlacePictureBox(mimic_, slot, i, slot.PosLeft, slot.PosTop);
        return true;
    }
    // The main window puts its clock where the clock element stands, whether
    // or not its picture can be shown; a later clock element wins.
    if (slot.PictureType == PictureKind::MimicClock) {
        mimic_.ClockTop = slot.PosTop;
        mimic_.ClockLeft = slot.PosLeft;
    }
    const QString name = TrimPlanText(slot.PictureFile);
    // Two faults are told apart in the log: a name that PictureFilePath refuses, and an accepted
    // name whose file is not there. Either way the slot counts as skipped and the load goes on.
    const std::optional<QString> path = PictureFilePath(settings_.BmpPath, slot.PictureFile);
    if (!path) {
        Skip(i, QStringLiteral("НЕДОПУСТИМОЕ ИМЯ РИСУНКА \"%1\"").arg(name));
        return false;
    }
    if (!QFileInfo(*path).isFile()) {
        Skip(i, QStringLiteral("НЕТ ФАЙЛА РИСУНКА %1").arg(*path));
        return false;
    }
    PlacePictureImage(mimic_, slot, i, slot.PosLeft, slot.PosTop, *path);
    if (slot.PictureType == PictureKind::Bunker)
        mimic_.Element(i)->ToolTip = BunkerToolTip(slot);
    // A bunker has its tool tip already, possibly with the crop name; Finish must not overwrite it
    // with the bare name, but still sets the stacking.
    Finish(i, slot.PictureType != PictureKind::Bunker, true);
    return true;
}

bool PlanBuild::CreateElement(int i)
{
    EquipRecord& slot = tables_.Equip[size_t(i)];
    const qint32 left = slot.PosLeft;
    const qint32 top = slot.PosTop;
    // Cases that break go on to Finish below and get the tool tip and stacking. Cases that return
    // true have a finished element and bypass that step, so a new mode must choose its exit
    // deliberately.
    switch (slot.Mode) {
    case Mode::Picture:
        return CreatePicture(i);
    case Mode::Flap1:
        CreateFlap1Widget(mimic_, slot, i, left, top);
        break;
    case Mode::Flap:
        CreateFlapWidget(mimic_, slot, i, left, top);
        break;
    case Mode::Gate:
        CreateGateWidget(mimic_, slot, i, left, top);
        break;
    case Mode::Vent:
        CreateVentWidget(mimic_, slot, i, left, top);
        break;
    case Mode::Tube:
        CreateTubeWidget(mimic_, slot, i, left, top);
        break;
    case Mode::Silo:
        PlaceSiloWidget(mimic_, slot, i, left, top, slot.Flags);
        break;
    case Mode::Flap3:
        CreateFlap3Widget(mimic_, slot, i, left, top);
        break;
    case Mode::Analog:
        CreateAnalogWidget(mimic_, slot, i, left, top);
        if (slot.PictureType == PictureKind::LevelMeterDisplay)
            mimic_.Element(i)->Caption = QStringLiteral("ЛОТ");
        // Analog labels keep their place in the stacking order.
        Finish(i, true, false);
        return true;
    case Mode::TubeG:
        CreateTubeGWidget(mimic_, slot, i, left, top);
        break;
    case Mode::Text:
        CreateTextWidget(mimic_, slot, i, left, top);
        break;
    case Mode::Pulse:
        // One mode covers three widgets, chosen by the picture type. A type outside these groups
        // has no pulse element and is logged as skipped.
        if (slot.PictureType == PictureKind::Sampler)
            CreatePulseWidget(mimic_, slot, i, left, top);
        else if (slot.PictureType == PictureKind::NetworkRegulator
            || slot.PictureType == PictureKind::StandaloneRegulator)
            CreatePulseFreqWidget(mimic_, slot, i, left, top);
        else if (slot.PictureType == PictureKind::FrequencyInverter)
            CreatePulseAutoWidget(mimic_, slot, i, left, top);
        else {
            Skip(i, QStringLiteral("ВИД %1 НЕ ИМЕЕТ ИМПУЛЬСНОГО ЭЛЕМЕНТА").arg(slot.PictureType));
            return false;
        }
        break;
    case Mode::Scale:
        CreateScaleWidget(mimic_, slot, i, left, top);
        break;
    case Mode::PutValue:
        CreatePutValueWidget(mimic_, slot, i, left, top);
        break;
    case Mode::OnOff:
        CreateOnOffWidget(mimic_, slot, i, left, top);
        break;
    case Mode::ReadOnlyValue:
        // The same widget as PutValue, but disabled so that it shows the value without taking
        // input.
        CreatePutValueWidget(mimic_, slot, i, left, top);
        mimic_.Element(i)->Enabled = false;
        break;
    case Mode::GrainTank:
        CreateGrainTankWidget(mimic_, slot, i, left, top);
        break;
    case Mode::Control:
        CreateControlWidget(mimic_, slot, i, left, top);
        return true;
    case Mode::SiloSelection:
        // The selection's picture takes the name as its tool tip and its
        // place in the stacking order.
        PlaceObjectWidget(mimic_, MimicElementKind::SiloSelection, slot, i, left, top);
        break;
    case Mode::GrainRegulator:
        PlaceObjectWidget(mimic_, MimicElementKind::GrainRegulator, slot, i, left, top);
        // The element is placed before its device is made. Without a creator the element still
        // appears and counts as created.
        if (createDevice_)
            createDevice_(Mode::GrainRegulator, i, left, top);
        return true;
    case Mode::Humidifier:
        PlaceObjectWidget(mimic_, MimicElementKind::Humidifier, slot, i, left, top);
        if (createDevice_)
            createDevice_(Mode::Humidifier, i, left, top);
        return true;
    default:
        Skip(i, QStringLiteral("НЕИЗВЕСТНЫЙ ТИП ЭЛЕМЕНТА %1").arg(slot.Mode));
        return false;
    }
    Finish(i, true, true);
    return true;
}

void PlanBuild::DrawCaptions(int i)
{
    const EquipRecord& slot = tables_.Equip[size_t(i)];
    MimicElementRecord* e = mimic_.Element(i);
    // Slots that were in use but skipped have no existing element, so they are passed over here.
    if (!e || !e->Exists())
        return;
    switch (slot.Mode) {
    case Mode::Picture:
        DrawEquipCaptionFont(mimic_, slot, i);
        break;
    case Mode::GrainTank:
        DrawGrainTankText(mimic_, slot, i);
        break;
    case Mode::Vent:
        e->Caption = TrimPlanText(slot.TechNum);  // the fan's text box
        break;
    default:
        break;
    }
}

// Names the slots past the end of a short plan file in one line: a..b, c..d.
QString SlotRanges(const std::vector<int>& slots)
{
    QStringList ranges;
    for (size_t k = 0; k < slots.size();) {
        // Stretches end as far as the numbers follow each other: 3, 4, 5, 9 gives "3..5, 9". This
        // relies on ascending numbers, which the slot loop in LoadPictures delivers.
        size_t end = k;
        while (end + 1 < slots.size() && slots[end + 1] == slots[end] + 1)
            ++end;
        ranges << (end == k ? QString::number(slots[k]) : QStringLiteral("%1..%2").arg(slots[k]).arg(slots[end]));
        k = end + 1;
    }
    return ranges.join(QStringLiteral(", "));
}

}  // namespace

// HeaderAccepted, SlotsRead and Completed are set in that order as the load advances, so a caller
// can tell a refused header from an empty plan and from a full load. Problems with single slots
// are logged and do not stop the load.
PlantModelLoad LoadPictures(const QString& fileName, Tables& tables, const Settings& settings,
    const QString& programFolder, MimicElements& mimic, DialogService& dialogs, const LogSink& log,
    const DeviceCreator& createDevice, const std::function<void()>& beforeRecords)
{
    PlantModelLoad result;
    auto writeLog = [&log](const QString& text) {
        if (log)
            log(text);
    };

    // A missing plan reads as an empty one: all-zero header, nothing present.
    PlanFileReader reader;
    QString openError;
    if (!reader.Open(fileName, &openError))
        writeLog(openError);
    const PlanHeaderRecord header = reader.Header();

    const PlanCheck<qint16> lines = MimicLineCountFrom(header.LineCount);
    // This return comes before the tables are sized, so they keep the state they had.
    if (!lines.Value) {
        writeLog(lines.Refusal);
        dialogs.Notify(lines.Refusal);
        return result;
    }
    tables.MimicLineCount = *lines.Value;
    tables.MimicLines.Size(*lines.Value);

    const PlanCheck<PlanCapacity> capacity = CapacityFromCode(header.CapacityCode);
    if (!capacity.Value) {
        // A capacity the station does not know: the tables get one empty slot
        // and code base 0, so no loop over the equipment runs.
        SizeEquipTables(tables, PlanLayout { *lines.Value, PlanCapacity {} });
        tables.Sensors.Resize(0);
        mimic.Size(0);
        writeLog(capacity.Refusal);
        dialogs.Notify(capacity.Refusal);
        return result;
    }
    SizeEquipTables(tables, PlanLayout { *lines.Value, *capacity.Value });
    tables.Sensors.Resize(tables.EquipCount);
    mimic.Size(tables.EquipCount);
    // Set before the test for an empty plan: such a plan has a valid header and sized tables, but
    // SlotsRead stays false.
    result.HeaderAccepted = true;
    if (header.PlanPresent == 0) {
        // An empty plan file starts a station that shows and controls
        // nothing: the operator hears of it once, and the log keeps it.
        const QString text
            = QStringLiteral("В ФАЙЛЕ ПЛАНА %1 НЕТ ОБОРУДОВАНИЯ! МНЕМОСХЕМА ПУСТА").arg(QFileInfo(fileName).fileName());
        writeLog(text);
        dialogs.Notify(text, DialogIcon::Warning);
        return result;
    }
    // The hook runs when the tables have their sizes but no slot has been read, and not at all for
    // a refused or empty plan.
    if (beforeRecords)
        beforeRecords();

    std::vector<int> missing;
    for (int i = 1; i <= tables.EquipCount; ++i) {
        // Slots are numbered from 1 and stored under the same index, so entry 0 is not filled
        // here. A slot the file does not reach keeps its entry from the sizing and is collected
        // for one common log line.
        if (std::optional<EquipRecord> slot = reader.Slot(i))
            tables.Equip[size_t(i)] = std::move(*slot);
        else
            missing.push_back(i);
    }
    result.SlotsRead = true;
    if (!missing.empty()) {
        writeLog(QStringLiteral("ФАЙЛ ПЛАНА %1 КОРОЧЕ ЗАГОЛОВКА: ЭЛЕМЕНТЫ %2 ПУСТЫ")
                     .arg(QFileInfo(fileName).fileName(), SlotRanges(missing)));
    }

    // The names come from the slots just read, so this cannot move above the loop. The export
    // depends on a controller setting, which must be loaded before the plan; a failed write is
    // logged and the load continues.
    if (tables.Controllers.Time_Read_Moto > 0 && !WriteNameEquipXml(programFolder, settings.ProjectName, tables.Equip))
        writeLog(QStringLiteral("НЕ УДАЛОСЬ ЗАПИСАТЬ ФАЙЛ NameEquip.xml"));

    // The templates are arranged before the first element is created.
    ArrangeWidgetTemplates(mimic.Templates);
    PlanBuild build(tables, settings, mimic, log, createDevice);
    for (int i = 1; i <= tables.EquipCount; ++i) {
        // An unused slot counts neither as created nor as skipped.
        if (tables.Equip[size_t(i)].InUse == 0)
            continue;
        if (build.CreateElement(i))
            ++result.ElementsCreated;
        else
            ++result.ElementsSkipped;
    }
    // Captions follow in a second pass, after the creation pass has gone through the whole plan.
    for (int i = 1; i <= tables.EquipCount; ++i) {
        if (tables.Equip[size_t(i)].InUse != 0)
            build.DrawCaptions(i);
    }
    result.Completed = true;
    return result;
}

}  // namespace granary
