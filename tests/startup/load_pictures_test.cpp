/*
 * Runs the loading of a station's plan file and checks what it leaves behind: mimic elements,
 * equipment tables, log lines, dialogs and an exported equipment list. A test first describes the
 * plant through the station builder, then Load() writes the station folder and loads it, and the
 * results are read from the fixture's members. LoadAgain() loads whatever is on the disk, which
 * lets a test shorten or delete the plan between writing and loading. Log lines and dialog texts
 * accumulate in the fixture over several loads until a test clears them.
 */
#include "startup/load_pictures.h"

#include "mimic/display_record.h"
#include "model/equip_kinds.h"
#include "model/plan_capacity.h"
#include "model/settings.h"
#include "model/tables.h"
#include "support/scripted_dialogs.h"
#include "support/station_builder.h"
#include "support/temp_station.h"
#include "util/vb_color.h"

#include <QDomDocument>
#include <QFile>
#include <gtest/gtest.h>

#include <set>

namespace granary {
namespace {

using Kind = MimicElementKind;

class LoadPicturesTest : public ::testing::Test
{
protected:
    // Writes the builder's station to disk before loading, so slots changed after this call have
    // no effect until the next Load(). It would also undo damage a test has done to the plan file;
    // such tests call LoadAgain().
    PlantModelLoad Load()
    {
        EXPECT_TRUE(builder.Write(station.Path())) << qPrintable(builder.Error());
        return LoadAgain();
    }
    // Sets the picture path, project name and site profile afresh from the builder on every call,
    // then loads into the same tables and mimic as before. A second call therefore also shows that
    // results of the first one are replaced.
    PlantModelLoad LoadAgain()
    {
        settings.BmpPath = station.Path() + QStringLiteral("/BMP/");  // as path.ini gives it
        settings.ProjectName = builder.ProjectName();
        settings.Site = MatchSiteProfile(settings.ProjectName);
        return LoadPictures(station.FilePath(builder.PlanFile()), tables, settings, station.Path(), mimic, dialogs,
            [this](const QString& line) { log << line; });
    }
    // Dereferences without a check, so the index must lie within the table the last load sized.
    const MimicElementRecord& Element(int index) const { return *mimic.Element(index); }
    // Takes the project name from the builder, the same source LoadAgain() uses for the settings,
    // so the expected text follows the name the loader was given.
    QString EmptyPlanText() const
    {
        return QStringLiteral("В ФАЙЛЕ ПЛАНА ") + builder.ProjectName()
            + QStringLiteral(".pln11 НЕТ ОБОРУДОВАНИЯ! МНЕМОСХЕМА ПУСТА");
    }

    test::TempStation station;
    test::StationBuilder builder;
    Tables tables;
    Settings settings;
    MimicElements mimic;
    test::ScriptedDialogService dialogs;
    QStringList log;
};

// The mode chooses the element, and within modes 1 and 12 the equipment kind decides further: in
// mode 12 a sampler becomes Pulse, both regulators PulseFreq and the inverter PulseAuto. The same
// flap kind gives Flap1 in mode 2 and Flap in mode 3.
TEST_F(LoadPicturesTest, EveryModeGetsItsElementToolTipAndStacking)
{
    struct Case
    {
        qint16 mode;
        quint8 kind;
        Kind element;
        bool toolTip;
        // Every slot asks for the back, so 1 means the request was followed, 0 that the element
        // keeps its place and -1 that the loader overrides it, as for modes 130 and 131.
        qint8 stacking;  // with the slot asking for the back (ZOrder 1)
    };
    const Case cases[] = {
        { 1, PictureKind::Conveyor, Kind::PictureImage, true, 1 },
        { 1, PictureKind::MeasuredBunker, Kind::PictureBox, false, 1 },
        { 2, PictureKind::Flap, Kind::Flap1, true, 1 },
        { 3, PictureKind::Flap, Kind::Flap, true, 1 },
        { 4, PictureKind::Gate, Kind::Gate, true, 1 },
        { 5, PictureKind::AspirationFan, Kind::Vent, true, 1 },
        { 6, PictureKind::PipePosition, Kind::Tube, true, 1 },
        { 7, PictureKind::Silo, Kind::Silo, true, 1 },
        { 8, PictureKind::ThreeWayFlap, Kind::Flap3, true, 1 },
        { 9, PictureKind::AnalogChannel, Kind::Analog, true, 0 },  // analog labels keep their place
        { 10, PictureKind::PipePosition, Kind::TubeG, true, 1 },
        { 11, PictureKind::TextField, Kind::Text, true, 1 },
        { 12, PictureKind::Sampler, Kind::Pulse, true, 1 },
        { 12, PictureKind::StandaloneRegulator, Kind::PulseFreq, true, 1 },
        { 12, PictureKind::NetworkRegulator, Kind::PulseFreq, true, 1 },
        { 12, PictureKind::FrequencyInverter, Kind::PulseAuto, true, 1 },
        { 13, PictureKind::Scale, Kind::Scale, true, 1 },
        { 14, PictureKind::InternalVariable, Kind::PutValue, true, 1 },
        { 15, PictureKind::Decoration, Kind::OnOff, true, 1 },
        { 16, PictureKind::InternalVariable, Kind::PutValue, true, 1 },
        { 17, PictureKind::StorageBunker, Kind::GrainTank, true, 1 },
        { 18, PictureKind::Decoration, Kind::Control, false, 0 },
        { 71, PictureKind::SiloSelection, Kind::SiloSelection, true, 1 },
        { 130, PictureKind::GrainStreamRegulator, Kind::GrainRegulator, false, -1 },
        { 131, PictureKind::Humidifier, Kind::Humidifier, false, -1 },
    };
    // Equipment slots count from 1, so case k of the array sits in slot k + 1 and is read back
    // below as cases[i - 1].
    int index = 1;
    for (const Case& c : cases) {
        // Mode 1 elements show a picture and need a file in the picture folder; the measured
        // bunker is the exception, a plain box, and gets an ordinary slot.
        EquipRecord& slot = c.mode == 1 && c.kind != PictureKind::MeasuredBunker
            ? builder.AddPictureSlot(index, c.kind, QStringLiteral("рисунок.bmp"), 150 * index, 300)
            : builder.AddSlot(index, c.mode, c.kind, 150 * index, 300);
        slot.ZOrder = 1;
        ++index;
    }
    // After the loop the index is one past the last case, here 26. This slot must count neither as
    // created nor as skipped, which the two totals below check.
    builder.AddSlot(index, 4, PictureKind::Gate).InUse = 0;  // not in use: read, no element

    const PlantModelLoad result = Load();
    EXPECT_TRUE(result.Completed);
    EXPECT_EQ(result.ElementsCreated, int(std::size(cases)));
    EXPECT_EQ(result.ElementsSkipped, 0);
    EXPECT_TRUE(log.isEmpty()) << qPrintable(log.join('\n'));
    EXPECT_TRUE(dialogs.Texts().isEmpty());
    for (int i = 1; i <= int(std::size(cases)); ++i) {
        const Case& c = cases[i - 1];
        SCOPED_TRACE(QStringLiteral("mode %1 kind %2").arg(c.mode).arg(c.kind).toStdString());
        const MimicElementRecord& e = Element(i);
        EXPECT_EQ(e.Kind, c.element);
        EXPECT_TRUE(e.Visible);
        // The slot's position is taken over in twips unchanged: slot 3 stands at 450, 300.
        EXPECT_EQ(e.Twips.topLeft(), QPoint(150 * i, 300));
        EXPECT_EQ(e.ToolTip, c.toolTip ? QStringLiteral("ЭЛЕМЕНТ %1").arg(i) : QString());
        EXPECT_EQ(e.Stacking, c.stacking);
        EXPECT_EQ(e.Enabled, c.mode != 16);  // the read-only value box takes no input
    }
    EXPECT_FALSE(Element(index).Exists());
    EXPECT_EQ(mimic.Created(), int(std::size(cases)));
}

TEST_F(LoadPicturesTest, SizesComeFromTheSlotOrTheTemplate)
{
    struct Case
    {
        qint16 mode;
        quint8 kind;
        qint16 width, height;  // slot
        QSize expected;  // twips
    };
    // A zero in the slot means the template's size, decided for width and height separately: an
    // analog label of 1200 by 0 becomes 1200 by 435, a storage bunker of 0 by 800 becomes 525 by
    // 800. The fan takes only its width from the slot: 1200 by 900 still ends as 1200 by 495.
    const Case cases[] = {
        { 4, PictureKind::Gate, 999, 999, { 220, 210 } },  // frames keep their template
        { 9, PictureKind::AnalogChannel, 0, 0, { 915, 435 } },
        { 9, PictureKind::AnalogChannel, 1200, 0, { 1200, 435 } },
        { 5, PictureKind::AspirationFan, 0, 0, { 510, 495 } },
        { 5, PictureKind::AspirationFan, 1200, 900, { 1200, 495 } },
        { 7, PictureKind::Silo, 0, 0, { 768, 255 } },
        { 17, PictureKind::StorageBunker, 0, 800, { 525, 800 } },
        { 18, PictureKind::Decoration, 0, 0, { 0, 0 } },  // the button takes the slot's size as it is
        { 1, PictureKind::MeasuredBunker, 600, 300, { 600, 300 } },
    };
    for (int i = 1; i <= int(std::size(cases)); ++i) {
        // All slots share one position, which is 100, 200 in pixels. The last case, 600 by 300
        // twips, gives the 40 by 20 pixels checked at the end.
        EquipRecord& slot = builder.AddSlot(i, cases[i - 1].mode, cases[i - 1].kind, 1500, 3000);
        slot.PicWidth = cases[i - 1].width;
        slot.PicHeight = cases[i - 1].height;
    }
    Load();
    for (int i = 1; i <= int(std::size(cases)); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Element(i).Twips.size(), cases[i - 1].expected);
    }
    // 15 twips to a pixel.
    EXPECT_EQ(Element(9).Pixels(), QRect(100, 200, 40, 20));
}

TEST_F(LoadPicturesTest, CaptionsAndTheClockPosition)
{
    // The spaces around the number must not reach the caption. This slot sets no style, so it also
    // shows the defaults: size 7, bold, and -1 for a colour not given.
    builder.AddPictureSlot(1, PictureKind::Conveyor, QStringLiteral("к.bmp")).TechNum = QStringLiteral("  К1  ");
    // Counterpart of slot 1 with every caption property set, so each one has to come from the slot
    // and not from the defaults.
    EquipRecord& styled = builder.AddPictureSlot(2, PictureKind::Separator, QStringLiteral("к.bmp"));
    styled.CaptionFontSize = 12;
    styled.CaptionBold = 0;
    styled.CaptionFont = QStringLiteral("Arial");
    styled.CaptionColor = VbRgb(255, 0, 0);
    builder.AddSlot(3, 1, PictureKind::MeasuredBunker).TechNum = QStringLiteral("Б3");
    builder.AddSlot(4, 17, PictureKind::StorageBunker).TechNum = QStringLiteral("БН");
    builder.AddSlot(5, 5, PictureKind::AspirationFan).TechNum = QStringLiteral(" В1 ");
    // The test gives this slot no caption text; ЛОТ comes from the loader for this kind.
    builder.AddSlot(6, 9, PictureKind::LevelMeterDisplay);
    // A button is captioned from the slot's name, not from its technical number, and is trimmed as
    // well.
    builder.AddSlot(7, 18, PictureKind::Decoration).Name = QStringLiteral("ПУСК ");
    // Two clock positions: the later slot wins, and neither is shown.
    builder.AddPictureSlot(8, PictureKind::MimicClock, QStringLiteral("ч.bmp"), 100, 200);
    // Both clocks are picture slots and do become elements, but hidden ones; only their position
    // matters, and 3000, 4000 replaces the 100, 200 of slot 8.
    builder.AddPictureSlot(9, PictureKind::MimicClock, QStringLiteral("ч.bmp"), 3000, 4000);
    Load();

    EXPECT_EQ(Element(1).Caption, QStringLiteral("К1"));
    EXPECT_EQ(Element(1).FontSize, 7);
    EXPECT_TRUE(Element(1).Bold);
    EXPECT_EQ(Element(1).ForeColor, -1);
    EXPECT_EQ(Element(2).FontSize, 12);
    EXPECT_FALSE(Element(2).Bold);
    EXPECT_EQ(Element(2).FontName, QStringLiteral("Arial"));
    EXPECT_EQ(Element(2).ForeColor, VbRgb(255, 0, 0));
    EXPECT_TRUE(Element(3).Caption.isEmpty());  // the grey box has no caption
    EXPECT_EQ(Element(4).Caption, QStringLiteral("БН"));
    // The storage bunker has its own default size, 10, where picture elements use 7.
    EXPECT_EQ(Element(4).FontSize, 10);
    EXPECT_EQ(Element(5).Caption, QStringLiteral("В1"));
    EXPECT_EQ(Element(6).Caption, QStringLiteral("ЛОТ"));
    EXPECT_EQ(Element(7).Caption, QStringLiteral("ПУСК"));
    EXPECT_FALSE(Element(8).Visible);
    EXPECT_FALSE(Element(9).Visible);
    EXPECT_EQ(mimic.ClockLeft, 3000);
    EXPECT_EQ(mimic.ClockTop, 4000);
    EXPECT_EQ(Element(1).PictureName, QStringLiteral("к.bmp"));
    EXPECT_EQ(Element(1).PicturePath, station.FilePath(QStringLiteral("BMP/к.bmp")));
}

// Bad slots take the odd numbers 1 to 17, gates the even ones 2 to 18, and slot 19 holds a picture
// in a subfolder. That makes 9 skipped and 10 created, and shows that a bad slot does not disturb
// the one after it.
TEST_F(LoadPicturesTest, ABadSlotIsSkippedWithALogLineAndTheRestLoads)
{
    struct Case
    {
        qint16 mode;
        quint8 kind;
        // The empty string is a case of its own, a picture slot with no name, and must not be
        // confused with nullptr.
        const char* picture;  // nullptr: no picture element
        const char* logged;
    };
    const Case cases[] = {
        { 19, PictureKind::Conveyor, nullptr, "НЕИЗВЕСТНЫЙ ТИП ЭЛЕМЕНТА 19" },
        { 0, PictureKind::Conveyor, nullptr, "НЕИЗВЕСТНЫЙ ТИП ЭЛЕМЕНТА 0" },
        { 12, PictureKind::Conveyor, nullptr, "НЕ ИМЕЕТ ИМПУЛЬСНОГО ЭЛЕМЕНТА" },
        { 1, PictureKind::Conveyor, "нет.bmp", "НЕТ ФАЙЛА РИСУНКА" },
        { 1, PictureKind::Conveyor, "", "НЕДОПУСТИМОЕ ИМЯ РИСУНКА" },
        { 1, PictureKind::Conveyor, "..\\..\\secret.bmp", "НЕДОПУСТИМОЕ ИМЯ РИСУНКА" },
        { 1, PictureKind::Conveyor, "C:\\BMP\\к.bmp", "НЕДОПУСТИМОЕ ИМЯ РИСУНКА" },
        { 1, PictureKind::Conveyor, "ok\x01.bmp", "НЕДОПУСТИМОЕ ИМЯ РИСУНКА" },
        // A rooted name stays inside the picture folder.
        { 1, PictureKind::Conveyor, "/etc/hostname", "НЕТ ФАЙЛА РИСУНКА" },
    };
    // The file the unsafe name aims at, beside the picture folder.
    ASSERT_TRUE(station.WriteText(QStringLiteral("secret.bmp"), QStringLiteral("x")));
    int index = 1;
    for (const Case& c : cases) {
        if (c.picture) {
            // The slot is added under a good name and only the stored name is changed afterwards,
            // so the builder still prepares a valid picture and the loader alone meets the bad
            // name.
            builder.AddPictureSlot(index, c.kind, QStringLiteral("к.bmp"));
            builder.Slot(index).PictureFile = QString::fromUtf8(c.picture);
        } else {
            builder.AddSlot(index, c.mode, c.kind);
        }
        index += 2;  // a good neighbour after each bad slot
    }
    for (int good = 2; good < index; good += 2)
        builder.AddSlot(good, 4, PictureKind::Gate);
    // Folders in the stored name are taken case-insensitively inside the picture folder.
    builder.AddPictureSlot(index, PictureKind::Conveyor, QStringLiteral("sub/рис.bmp"));
    // The file is created as sub/рис.bmp but stored with a leading backslash and capitals; the
    // loader must drop the first, turn the separators and find the folder's real spelling, as the
    // path check at the end shows.
    builder.Slot(index).PictureFile = QStringLiteral("\\SUB\\рис.bmp");

    const PlantModelLoad result = Load();
    EXPECT_TRUE(result.Completed);
    EXPECT_EQ(result.ElementsSkipped, int(std::size(cases)));
    EXPECT_EQ(result.ElementsCreated, int(std::size(cases)) + 1);
    // Exactly one line for each bad slot, asserted because the loop below indexes the log; the
    // lines come in slot order, so log[k] belongs to cases[k].
    ASSERT_EQ(log.size(), qsizetype(std::size(cases)));
    for (int k = 0; k < int(std::size(cases)); ++k) {
        // Case k went into slot 1 + 2k: the fourth case, k = 3, is slot 7 with its good neighbour
        // in slot 8.
        const int i = 1 + 2 * k;
        SCOPED_TRACE(i);
        EXPECT_FALSE(Element(i).Exists());
        EXPECT_TRUE(Element(i + 1).Exists());
        // The space after the number is part of the pattern; without it the text for slot 1 would
        // also match slot 11.
        EXPECT_TRUE(log[k].contains(QStringLiteral("ЭЛЕМЕНТ %1 ").arg(i))) << qPrintable(log[k]);
        EXPECT_TRUE(log[k].contains(QString::fromUtf8(cases[k].logged))) << qPrintable(log[k]);
    }
    EXPECT_EQ(Element(index).PicturePath, station.FilePath(QStringLiteral("BMP/sub/рис.bmp")));
    EXPECT_TRUE(dialogs.Texts().isEmpty());
}

TEST_F(LoadPicturesTest, AShortPlanLeavesTheSlotsPastItsEndEmpty)
{
    // Slot 5 is filled although the cut removes it, so finding it empty proves that the loader
    // stopped at the end of the file.
    for (int i : { 1, 2, 3, 5 })
        builder.AddSlot(i, 4, PictureKind::Gate);
    ASSERT_TRUE(builder.Write(station.Path()));
    // Header and slots 1..3 complete, slot 4 cut in the middle.
    QFile plan(station.FilePath(builder.PlanFile()));
    // Record 0 is the header, so four records cover the header and slots 1 to 3; the further 100
    // bytes are the start of slot 4, which must not be used.
    ASSERT_TRUE(plan.resize(qint64(PlanRecordSize) * 4 + 100));

    // LoadAgain() and not Load(), which would write the full plan back over the shortened one.
    const PlantModelLoad result = LoadAgain();
    EXPECT_TRUE(result.Completed);
    // The table keeps the size the header asks for, 511, whatever the file really holds; a short
    // file is logged but still completes the load.
    EXPECT_EQ(tables.EquipCount, 511);
    EXPECT_EQ(result.ElementsCreated, 3);
    for (int i : { 1, 2, 3 })
        EXPECT_TRUE(Element(i).Exists()) << i;
    EXPECT_EQ(tables.Equip[5].InUse, 0);
    EXPECT_FALSE(Element(5).Exists());
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QStringLiteral("ЭЛЕМЕНТЫ 4..511 ПУСТЫ"))) << qPrintable(log[0]);
}

TEST_F(LoadPicturesTest, AnUnknownCapacityIsRefusedAndShown)
{
    // The other tests load plans for 511, 767 and 1023 slots; 600 matches none of them and is
    // refused rather than rounded.
    builder.Project().PlanHeader.CapacityCode = 600;
    // A count the refused header must not pass on: the line table ends at 256, not 100.
    builder.Project().PlanHeader.LineCount = 100;
    builder.AddSlot(1, 4, PictureKind::Gate);

    const PlantModelLoad result = Load();
    const QString refusal = CapacityFromCode(600).Refusal;
    // Guards the comparisons that follow: with an empty refusal they would no longer show that the
    // operator was told anything.
    ASSERT_FALSE(refusal.isEmpty());
    EXPECT_EQ(dialogs.Texts(), QStringList { refusal });
    EXPECT_TRUE(log.contains(refusal));
    EXPECT_FALSE(result.HeaderAccepted);
    EXPECT_FALSE(result.Completed);
    // One empty slot and no code base: no loop over the equipment runs.
    EXPECT_EQ(tables.EquipCount, 0);
    EXPECT_EQ(tables.EquipCodeBase, 0);
    // Slot 0 remains even after a refusal, so the table is never without a first element.
    EXPECT_EQ(tables.Equip.size(), 1u);
    EXPECT_EQ(tables.MimicLineCount, 256);
    EXPECT_EQ(mimic.Created(), 0);
}

TEST_F(LoadPicturesTest, APlanWithoutEquipmentOrWithoutAFileOnlySizesTheTables)
{
    const QString empty = EmptyPlanText();
    // The header says there is no plan although the file does hold a gate in slot 1. The capacity
    // is still honoured and sizes the tables, but the slot must stay unread.
    builder.Project().PlanHeader.PlanPresent = 0;
    builder.Project().PlanHeader.CapacityCode = 767;
    builder.AddSlot(1, 4, PictureKind::Gate);
    PlantModelLoad result = Load();
    EXPECT_EQ(dialogs.Texts(), QStringList { empty }) << "said once, as a warning";
    EXPECT_FALSE(dialogs.Messages().at(0).modal);
    EXPECT_EQ(log, QStringList { empty });
    // The three flags part ways here: the header was good, the slots were not read and the load
    // did not complete. A refused capacity differs in that the header itself is not accepted.
    EXPECT_TRUE(result.HeaderAccepted);
    EXPECT_FALSE(result.SlotsRead);
    EXPECT_FALSE(result.Completed);  // the splash window stays for others to close
    EXPECT_EQ(tables.EquipCount, 767);
    // One more than the capacity, because slot 0 exists beside slots 1 to 767; the sensor table
    // has the same number of rows.
    EXPECT_EQ(tables.Equip.size(), 768u);
    EXPECT_EQ(tables.Sensors.Rows(), 768);
    EXPECT_EQ(tables.Equip[1].InUse, 0);
    EXPECT_EQ(mimic.Created(), 0);

    // An empty file and no plan file read as an all-zero header.
    for (const bool exists : { true, false }) {
        SCOPED_TRACE(exists ? "empty file" : "no file");
        QFile plan(station.FilePath(builder.PlanFile()));
        if (exists)
            ASSERT_TRUE(plan.resize(0));
        else
            ASSERT_TRUE(plan.remove());
        // Both collectors still hold the previous load's messages, and the checks below expect
        // only those of the next one.
        log.clear();
        dialogs.Clear();
        result = LoadAgain();
        EXPECT_TRUE(result.HeaderAccepted);
        EXPECT_FALSE(result.SlotsRead);
        // A capacity code of 0 stands for 511. The previous load left 767, so this also shows the
        // tables shrinking to the new plan.
        EXPECT_EQ(tables.EquipCount, 511);
        EXPECT_EQ(tables.MimicLineCount, 256);
        EXPECT_EQ(dialogs.Texts(), QStringList { empty });
        EXPECT_EQ(log.size(), exists ? 1 : 2);  // a missing file also logs that it did not open
        EXPECT_EQ(log.last(), empty);
    }
}

TEST_F(LoadPicturesTest, AGeneratedFullPlantCreatesEveryElementKind)
{
    // The largest plant these tests load, large enough for the generator to use every element
    // kind.
    builder.GeneratePlant(1023);
    const PlantModelLoad result = Load();
    EXPECT_TRUE(result.Completed);
    EXPECT_EQ(tables.EquipCount, 1023);
    EXPECT_EQ(result.ElementsCreated, 1023);
    EXPECT_EQ(result.ElementsSkipped, 0);
    std::set<Kind> kinds;
    // Goes over the whole table including slot 0, which holds no element and adds None to the set.
    for (const MimicElementRecord& e : mimic.Elements)
        kinds.insert(e.Kind);
    // Humidifier is the last kind and None the first with value 0, so its value plus one is the
    // number of kinds. A kind added after it would need this bound moved.
    EXPECT_EQ(kinds.size(), size_t(Kind::Humidifier) + 1);  // every kind, None for slot 0
}

// Only slots 1 and 4 are exported. The gate is left out by its kind; slot 3 is a flap like slot 4,
// so its name, which begins with датчики, is what excludes it; slot 5 is a conveyor whose name the
// test leaves alone.
TEST_F(LoadPicturesTest, TheRunTimeExportGetsTheReportedNames)
{
    builder.AddSlot(1, 1, PictureKind::BucketElevatorG).Name = QStringLiteral("Нория 1");
    builder.AddSlot(2, 4, PictureKind::Gate).Name = QStringLiteral("Задвижка");
    builder.AddSlot(3, 3, PictureKind::Flap).Name = QStringLiteral("датчики клапана");
    builder.AddSlot(4, 3, PictureKind::Flap).Name = QStringLiteral("Клапан 4");
    builder.AddSlot(5, 1, PictureKind::Conveyor);
    // Both slots are mode 1 and were added without a picture. They need a name and an entry among
    // the builder's pictures, or the loader would skip them for want of a file.
    for (EquipRecord* slot : { &builder.Slot(1), &builder.Slot(5) }) {
        slot->PictureFile = QStringLiteral("к.bmp");
        builder.Project().Pictures[QStringLiteral("к.bmp")] = PictureLook {};
    }
    // The export is written during the load, so this has to be in the tables beforehand.
    tables.Controllers.Time_Read_Moto = 5;
    Load();
    QFile file(station.FilePath(QStringLiteral("NameEquip.xml")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(&file));
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.tagName(), QStringLiteral("Project"));
    EXPECT_EQ(root.attribute(QStringLiteral("Name")), builder.ProjectName());
    QStringList devices;
    for (QDomElement d = root.firstChildElement(QStringLiteral("Device")); !d.isNull();
         d = d.nextSiblingElement(QStringLiteral("Device")))
        devices << d.firstChildElement(QStringLiteral("DeviceId")).text() + QLatin1Char(':')
                + d.firstChildElement(QStringLiteral("EquipName")).text();
    // Number and name are joined to one text, so a right name under a wrong number fails too; the
    // order is that of the slots.
    EXPECT_EQ(devices, (QStringList { QStringLiteral("1:Нория 1"), QStringLiteral("4:Клапан 4") }));
}

}  // namespace
}  // namespace granary
