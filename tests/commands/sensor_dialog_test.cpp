// The sensor dialog without its widget: loading and the kind layouts, the
// address display, the edits and what reaches the sensor files, the repair
// marking, the controller frames and their answers, the live inputs and the
// test forcing of the demonstration mode.
#include "alarms/daily_log.h"
#include "alarms/route_archive.h"
#include "commands/command_layer.h"
#include "commands/sensor_dialog.h"
#include "engine/processors/repair_markers.h"
#include "exchange/news_file.h"
#include "fieldbus/modbus_options.h"
#include "interlocks/sensor_files.h"
#include "interlocks/sensor_reactions.h"
#include "interlocks/start_permission.h"
#include "link/checksums.h"
#include "link/controller_frame.h"
#include "link/controller_link.h"
#include "mimic/element_display.h"
#include "support/plant_fixture.h"
#include "support/temp_station.h"
#include "util/cp1251.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Drives the sensor dialog logic through its click, text and timer handlers and checks the view,
// the sensor table, the files and the frames it sends. The fixture ties the parts together: the
// dialog and the controller link share one exchange object, outgoing frames are collected in
// plant.frames, and answers are fed in through link.Dispatch. Table edits made by a test through
// Slot bypass the dialog, so a record has to be in place before Open or Option1_Click loads it.
// Saves go through the table's Saver to real files in a temporary station folder.
constexpr int Conveyor = 1;  // slot 0 of item 1 is record 13 of the sensor files
constexpr int Airlock = 2;

QByteArray Le32(qint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// Builds an answer as Dispatch takes it, without preamble or check bytes. The length has one byte,
// so data must stay below 256 bytes; the 12 data bytes of a parameter answer from node 3 give the
// header 00 0c 03 02 0a.
QByteArray Answer(int node, int type, int cmd, const QByteArray& data)
{
    QByteArray b;
    for (int v : { 0, int(data.size()), node, type, cmd })
        b.append(char(v));
    return b + data;
}

// Frames are collected without their check bytes, so these are added here for comparison with the
// bytes on the line. For 03 02 00 02 0a 02 05 they are 0e, the exclusive or of the bytes, and 18,
// their sum.
QByteArray FramedBytes(const std::vector<int>& frame)
{
    QByteArray b;
    for (int v : frame)
        b.append(char(v));
    return WithChecksums(b);
}

class SensorDialog : public ::testing::Test
{
protected:
    SensorDialog()
    {
        Settings& s = plant.settings;
        s.StationNumber = 5;
        s.ProjectBase = dir.FilePath(QStringLiteral("DATA/demo"));
        s.DataPath = dir.FilePath(QStringLiteral("DATA")) + QLatin1Char('/');
        s.LogPath = dir.FilePath(QStringLiteral("LOG")) + QLatin1Char('/');
        s.ArchivePath = dir.FilePath(QStringLiteral("ARCH")) + QLatin1Char('/');
        s.CommutPath = dir.FilePath(QStringLiteral("COMMUT")) + QLatin1Char('/');
        // The folders must exist before the tables are loaded and saved below them.
        dir.MakeDir(QStringLiteral("DATA"));
        dir.MakeDir(QStringLiteral("COMMUT"));
        plant.controllers.MaxNumSlots = 8;
        plant.controllers.MaxNumChannInSlot = 8;
        // Names are padded to a fixed 32 characters, as the records hold them; the caption and the
        // log are expected to show them trimmed.
        plant.AddItem(Conveyor, 1, 15).Name = QStringLiteral("  Конвейер 1").leftJustified(32);
        plant.AddItem(Airlock, 1, RotaryAirlockPicture).Name = QStringLiteral("Шлюз").leftJustified(32);
        // ProjectBase has to be set by now. Loading also has to leave demo.sen at its full size,
        // because the edit test compares the file's size before and after a save.
        LoadSensorTables(s.ProjectBase, plant.tables.EquipCount, plant.tables.Sensors);
        // Besides writing the files, a save posts a news record with the item's number, which the
        // edit test reads back from COMMUT.
        plant.tables.Sensors.Saver = MakeSensorSaver(
            s.ProjectBase, [](const QString&) {}, [this](int e) { PostNews(plant.settings, 1, 0, qint16(e)); });
        ctx.link = &link;
        // The span is only a view of the caller's frame, so its values are copied to outlast the
        // call.
        ctx.sendFrame = [this](std::span<const int> f) { plant.frames.emplace_back(f.begin(), f.end()); };
    }

    // Gives the live table record, so writing through it changes the table at once but no file.
    SensorRecord& Slot(int equip, int slot) { return *plant.tables.Sensors.At(equip, slot); }
    SensorTimeRecord& Times(int equip, int slot) { return *plant.tables.Sensors.TimeAt(equip, slot); }

    // Makes a one-input sensor at controller c, card k, channel n. Tests that need another kind
    // overwrite Kind and add further addresses afterwards.
    SensorRecord Binary(qint16 c, qint16 k, qint16 n, quint8 source = 0, qint16 flags = 0)
    {
        SensorRecord r = MakeBlankSensor();
        r.Kind = 1;
        r.Source = source;
        r.Name = QStringLiteral("Подпор").leftJustified(16);
        r.Addr[0] = { 0, c, k, n };
        r.Flags[0] = flags;
        return r;
    }

    // Opens the dialog the way an operator reaches a slot: Open starts at slot 0 and another slot
    // is chosen by its option button. The repair marker callback is connected before Open. The
    // exchange belongs to the link, so it carries over from one dialog to the next.
    std::unique_ptr<SensorDialogLogic> Open(int equip, int slot = 0)
    {
        curEquipIndex = qint16(equip);
        auto d = std::make_unique<SensorDialogLogic>(ctx, link.SensorDialog, equip);
        d->ShowRepairMarker = [this](int e) { return granary::ShowRepairMarker(ctx, e); };
        d->Open();
        if (slot != 0)
            d->Option1_Click(slot);
        return d;
    }

    // Reads the file from disk on each call, so it shows what has been saved and not what the
    // table holds.
    QByteArray Sen() const { return dir.ReadBytes(QStringLiteral("DATA/demo.sen")); }
    QByteArray Sti() const { return dir.ReadBytes(QStringLiteral("DATA/demo.sti")); }

    // Members are built in this order, and the link and the context take plant, curEquipIndex and
    // dir in their initializers, so those must stay above them.
    TempStation dir;
    PlantFixture plant;
    qint16 curEquipIndex = 0;
    ControllerLink link { plant.settings, plant.tables, curEquipIndex, plant.clock, dir.Path() };
    PlantContext ctx = plant.Context();
};

TEST_F(SensorDialog, AnItemWithoutSensorsOpensEmpty)
{
    const auto d = Open(Conveyor);
    const SensorDialogView& v = d->View();
    EXPECT_EQ(v.Caption, QStringLiteral("Конвейер 1:ДАТЧИКИ    c D"));
    EXPECT_EQ(v.lblNumSens.Text, QStringLiteral("количество датчиков=0"));
    EXPECT_EQ(v.KindIndex, 0);
    EXPECT_EQ(SensorKindTexts().at(v.KindIndex), QStringLiteral("НЕ УСТАНОВЛЕН"));
    // -1 means that no source is selected.
    EXPECT_EQ(v.SourceIndex, -1);
    for (qint32 colour : v.SlotColor)
        EXPECT_EQ(colour, -1);
    for (const SensorControl* c : { &v.txtSend, &v.txtContr[0], &v.chkOff, &v.chkBell, &v.chkRepair, &v.txtDelay,
             &v.labStat[0], &v.cmdDebug_Put, &v.cmdDebug1, &v.cmdSave })
        EXPECT_FALSE(c->Visible);
    // The delay box is hidden here but still filled, with zero.
    EXPECT_EQ(v.txtDelay.Text, QStringLiteral("0"));
    EXPECT_FALSE(d->Loading());
}

TEST_F(SensorDialog, AddressesShowInTheFormOfTheirKindAndSource)
{
    struct Case
    {
        quint8 kind, source;
        qint16 c, k, n;
        const char *contr, *card, *can, *cardHeading, *canHeading;
    };
    // Kind 1 with source 3 shows the whole address in hexadecimal, 12 as C. Kind 2 keeps the
    // controller decimal and only the other two hexadecimal, and kind 5 shows all three in
    // decimal, so the mask 0x8000 appears as -32768 from its signed 16 bits. A card of 0 is blank
    // for kind 1 but 0 for kind 2.
    const Case cases[] = {
        { 1, 0, 3, 0, 7, "3", "", "7", "плата", "канал" },
        { 1, 3, 12, 0x1A, qint16(0x8000), "C", "1A", "8000", "регистр,hex", "маска,hex" },
        { 2, 3, 12, 0x1A, qint16(0x8000), "12", "1A", "8000", "плата", "канал" },
        { 2, 0, 3, 0, 7, "3", "0", "7", "плата", "канал" },
        { 5, 3, 12, 0x1A, qint16(0x8000), "12", "26", "-32768", "плата", "канал" },
    };
    for (const Case& c : cases) {
        SensorRecord r = Binary(c.c, c.k, c.n, c.source);
        r.Kind = c.kind;
        Slot(Conveyor, 1) = r;
        const auto d = Open(Conveyor, 1);
        const SensorDialogView& v = d->View();
        const QString name = QStringLiteral("kind %1 source %2").arg(c.kind).arg(c.source);
        EXPECT_EQ(v.txtContr[0].Text, QString::fromUtf8(c.contr)) << name.toStdString();
        EXPECT_EQ(v.txtCard[0].Text, QString::fromUtf8(c.card)) << name.toStdString();
        EXPECT_EQ(v.txtCan[0].Text, QString::fromUtf8(c.can)) << name.toStdString();
        EXPECT_EQ(v.lblCard.Text, QString::fromUtf8(c.cardHeading)) << name.toStdString();
        EXPECT_EQ(v.lblCan.Text, QString::fromUtf8(c.canHeading)) << name.toStdString();
    }
}

TEST_F(SensorDialog, LayoutsFollowTheKind)
{
    // The start trip delay belongs to the rotary airlock only.
    for (int item : { Conveyor, Airlock }) {
        // Both items carry the same flag and delay, so a difference in the view can come only from
        // the item.
        SensorRecord r = Binary(1, 1, 1, 0, SensorFlag::IgnoreAtStart);
        r.StartDelay = 7;
        Slot(item, 0) = r;
        const auto d = Open(item);
        EXPECT_TRUE(d->View().chkLatency.Checked);
        EXPECT_EQ(d->View().txtBegDelay.Visible, item == Airlock);
        EXPECT_EQ(d->View().labBegDelay.Visible, item == Airlock);
        if (item == Airlock) {
            EXPECT_EQ(d->View().txtBegDelay.Text, QStringLiteral("7"));
        }
    }

    // A combined sensor of three inputs opens at state 0; the spinner shows each state's own values.
    SensorRecord r = Binary(1, 1, 1);
    // Three inputs make eight states, 0 to 7, each with its own text, delay and flags.
    r.Kind = 3;
    for (int s = 0; s < 8; ++s) {
        r.Texts[size_t(s)] = QStringLiteral("СОСТ %1  ").arg(s);
        Times(Conveyor, 2).Delays[size_t(s)] = qint16(10 + s);
    }
    // Only state 6 gets the two actions, so the check boxes must change when the spinner moves
    // there from state 0.
    r.Flags[6] = SensorAction::SwitchOff | SensorAction::Bell;
    Slot(Conveyor, 2) = r;
    auto d = Open(Conveyor, 2);
    // The reference follows the dialog's view through later calls, but it ends with this dialog:
    // once d is given a new one below, the view has to be fetched again.
    const SensorDialogView& v = d->View();
    EXPECT_EQ(v.StateValue, 0);
    EXPECT_EQ(v.StateMax, 7);
    EXPECT_EQ((QStringList { v.Label4[0].Text, v.Label4[1].Text, v.Label4[2].Text }), QStringList({ "0", "0", "0" }));
    EXPECT_EQ(v.txtSend.Text, QStringLiteral("СОСТ 0  "));
    EXPECT_EQ(v.txtDelay.Text, QStringLiteral("10"));
    EXPECT_FALSE(v.chkOff.Checked);
    EXPECT_TRUE(v.txtContr[2].Visible);
    // State 6 is 110 in binary with input 1 as the highest bit, so the labels read 1, 1, 0 and the
    // delay is 10 + 6 = 16.
    d->UpDown1_Change(6);
    EXPECT_EQ((QStringList { v.Label4[0].Text, v.Label4[1].Text, v.Label4[2].Text }), QStringList({ "1", "1", "0" }));
    EXPECT_EQ(v.txtSend.Text, QStringLiteral("СОСТ 6  "));
    EXPECT_EQ(v.txtDelay.Text, QStringLiteral("16"));
    EXPECT_TRUE(v.chkOff.Checked);
    EXPECT_TRUE(v.chkBell.Checked);
    // Showing a state stores nothing new into it.
    EXPECT_EQ(Slot(Conveyor, 2).Texts[6], QStringLiteral("СОСТ 6  "));
    EXPECT_EQ(Slot(Conveyor, 2).Texts[0], QStringLiteral("СОСТ 0  "));

    // A new kind counts the slot at once, but neither colours its button nor writes a file.
    const QByteArray sen = Sen();
    d = Open(Conveyor, 4);
    // Slots 0 and 2 are filled at this point.
    EXPECT_EQ(d->View().lblNumSens.Text, QStringLiteral("количество датчиков=2"));
    d->cmbType_Click(1);
    EXPECT_EQ(d->View().lblNumSens.Text, QStringLiteral("количество датчиков=3"));
    EXPECT_EQ(Slot(Conveyor, 4).Kind, 1);
    EXPECT_TRUE(d->View().chkOff.Visible);
    d->cmbType_Click(0);
    EXPECT_EQ(d->View().lblNumSens.Text, QStringLiteral("количество датчиков=2"));
    EXPECT_EQ(d->View().SlotColor[4], -1);
    EXPECT_EQ(d->View().SlotColor[2], SensorSlotConfigured);
    EXPECT_EQ(Sen(), sen);
}

TEST_F(SensorDialog, EditsReachTheTableAtOnceAndTheFilesWithTheNextSavingEdit)
{
    Slot(Conveyor, 0) = Binary(1, 4, 2);
    Slot(Conveyor + 1, 0) = Binary(9, 9, 9);  // a neighbour whose records must stay as the file has them
    // The two records above are in the table but not yet in the file. A save of the whole table
    // would therefore change the neighbour's bytes and be noticed.
    const QByteArray before = Sen();
    const auto d = Open(Conveyor);

    d->SetText(SensorBox::Contr, 0, QStringLiteral("12"));
    EXPECT_EQ(Slot(Conveyor, 0).Addr[0].Controller, 12);
    // Text that is no number, or none at all, leaves the last good value in the table.
    for (const char* refused : { "abc", "" }) {
        d->SetText(SensorBox::Contr, 0, QString::fromUtf8(refused));
        EXPECT_EQ(Slot(Conveyor, 0).Addr[0].Controller, 12) << refused;
    }
    // A state text holds eight characters, so the typed 12 is cut off and the space before it
    // stays.
    d->SetText(SensorBox::Send, QStringLiteral("ОСТАНОВ 12"));
    EXPECT_EQ(Slot(Conveyor, 0).Texts[0], QStringLiteral("ОСТАНОВ "));
    d->SetText(SensorBox::Name, QStringLiteral("Подпор ленты"));
    // Text edits of address, state text and name have changed the table but not the file.
    EXPECT_EQ(Sen(), before);

    // A check box is a saving edit: it writes the item's slots together with the text edits made
    // before it.
    d->SetChecked(SensorCheck::Bell, true);
    EXPECT_EQ(Slot(Conveyor, 0).Flags[0], SensorAction::Bell);
    const QByteArray after = Sen();
    ASSERT_EQ(after.size(), before.size());
    // Record numbers start at 1, so record 13 has 12 records of 132 bytes before it, which gives
    // 1584.
    const qint64 first = (SensorRecordNumber(Conveyor, 0) - 1) * SensorFileRecordSize;
    EXPECT_EQ(first, 1584);
    const qint64 end = first + SensorSlots * SensorFileRecordSize;
    EXPECT_EQ(after.left(first), before.left(first));
    EXPECT_EQ(after.mid(end), before.mid(end)) << "the neighbour's records were rewritten";
    for (int s = 0; s < SensorSlots; ++s)
        EXPECT_EQ(
            after.mid(first + s * SensorFileRecordSize, SensorFileRecordSize), PackSensorRecord(Slot(Conveyor, s)));
    // The name starts at the third byte of the record, one byte per character, and is padded with
    // spaces to 16.
    EXPECT_EQ(after.mid(first + 2, 16), ToCp1251(QStringLiteral("Подпор ленты    ")));
    EXPECT_EQ(dir.ReadBytes(QStringLiteral("COMMUT/news.bin")).left(NewsRecordSize), NewsRecord(5, 1, 0, Conveyor));

    // A trip delay saves too, and so does the time file.
    d->SetText(SensorBox::Delay, QStringLiteral("4,5"));
    // The delay is a whole number, so 4,5 is kept as 4.
    EXPECT_EQ(Times(Conveyor, 0).Delays[0], 4);
    EXPECT_EQ(Sti().mid((SensorRecordNumber(Conveyor, 0) - 1) * SensorTimeRecordSize, SensorTimeRecordSize),
        PackSensorTimeRecord(Times(Conveyor, 0)));

    // Registers and masks of a Modbus source are typed in hexadecimal.
    Slot(Conveyor, 1) = Binary(2, 1, 1, 3);
    // The record was put into the table directly, so the slot is chosen again to load it into the
    // dialog.
    d->Option1_Click(1);
    d->SetText(SensorBox::Card, 0, QStringLiteral("1A"));
    EXPECT_EQ(Slot(Conveyor, 1).Addr[0].Card, 26);
    // G is no hexadecimal digit, so the whole entry is refused and 26 stays.
    d->SetText(SensorBox::Card, 0, QStringLiteral("1G"));
    d->SetText(SensorBox::Can, 0, QStringLiteral("ffff"));
    EXPECT_EQ(Slot(Conveyor, 1).Addr[0].Card, 26);
    // ffff fills all 16 bits, which reads as -1 in the signed field.
    EXPECT_EQ(Slot(Conveyor, 1).Addr[0].Channel, -1);

    // A flag of a combined sensor goes to the state on the spinner only; the norm bit to state 0.
    SensorRecord combined = Binary(1, 1, 1);
    combined.Kind = 2;
    Slot(Conveyor, 3) = combined;
    d->Option1_Click(3);
    d->UpDown1_Change(3);
    d->SetChecked(SensorCheck::Bell, true);
    const std::array<qint16, 8> expected { 0, 0, 0, SensorAction::Bell, 0, 0, 0, 0 };
    EXPECT_EQ(Slot(Conveyor, 3).Flags, expected);
}

TEST_F(SensorDialog, RepairMarksTheItemFromTheFirstSensorToTheLast)
{
    Slot(Conveyor, 0) = Binary(1, 4, 2);
    SensorRecord combined = Binary(1, 4, 3);
    combined.Kind = 2;
    combined.Name = QStringLiteral("Схема").leftJustified(16);
    Slot(Conveyor, 1) = combined;
    auto d = Open(Conveyor);
    // Looks the item up anew on each call; an item without a display record counts as unmarked.
    const auto marked = [this] {
        const ElementDisplayRecord* e = ctx.mimic.Find(Conveyor);
        return e && e->RepairMarker.Loaded;
    };

    d->SetChecked(SensorCheck::Repair, true);
    EXPECT_TRUE(marked());
    EXPECT_EQ(Slot(Conveyor, 0).Flags[0], SensorFlag::Repair);
    // The flag is unpacked from the file, which shows that marking repair saves at once.
    EXPECT_EQ(UnpackSensorRecord(
                  Sen().mid((SensorRecordNumber(Conveyor, 0) - 1) * SensorFileRecordSize, SensorFileRecordSize))
                  ->Flags[0],
        SensorFlag::Repair);
    // The log and archive names follow the plant's clock, so the test must take the date from
    // there too.
    const QString log = dir.ReadText(QStringLiteral("LOG/") + DailyLogName(plant.clock.Now().date()));
    EXPECT_TRUE(log.contains(QStringLiteral("Конвейер 1 - ПОСТАВЛЕН В РЕМОНТ ДАТЧИК - \"Подпор\"")))
        << log.toStdString();
    EXPECT_TRUE(dir.ReadText(QStringLiteral("ARCH/") + SensorRepairArchiveName(plant.clock.Now().date()))
                    .contains(QStringLiteral("ДАТЧ. ПОСТАВЛЕН В РЕМОНТ")));

    d->SetChecked(SensorCheck::Repair, false);
    EXPECT_FALSE(marked());
    EXPECT_TRUE(dir.ReadText(QStringLiteral("LOG/") + DailyLogName(plant.clock.Now().date()))
                    .contains(QStringLiteral("Конвейер 1 - СНЯТ С РЕМОНТА ДАТЧИК - \"Подпор\"")));

    // A combined sensor marks repair per state: one state still in repair keeps the marker.
    d->Option1_Click(1);
    d->UpDown1_Change(1);
    d->SetChecked(SensorCheck::Repair, true);
    EXPECT_TRUE(marked());
    // State 2 is marked and cleared while state 1 stays marked. Clearing must look at the other
    // states before it takes the marker away.
    d->UpDown1_Change(2);
    d->SetChecked(SensorCheck::Repair, true);
    d->SetChecked(SensorCheck::Repair, false);
    EXPECT_TRUE(marked()) << "state 1 is still in repair";
    // Going back to state 1 must bring its own repair flag into the check box, or the next click
    // would not clear it.
    d->UpDown1_Change(1);
    EXPECT_TRUE(d->View().chkRepair.Checked);
    d->SetChecked(SensorCheck::Repair, false);
    EXPECT_FALSE(marked());
}

TEST_F(SensorDialog, ParameterReadAndWriteFramesAndTheirAnswers)
{
    // Ctrl+D has an effect only in work mode and for kind 4, so both are set before the dialog
    // opens.
    plant.settings.WorkMode = true;
    SensorRecord r = Binary(3, 2, 5);
    r.Kind = 4;
    r.ChatterTime = 60;
    r.NoOperationTime = 4000;
    Slot(Conveyor, 0) = r;
    auto d = Open(Conveyor);
    // The exchange holds the time boxes and the pending request, which both the dialog and the
    // link's answer handling change.
    SensorDialogExchange& x = link.SensorDialog;
    EXPECT_EQ(x.txtChatter.Text, QStringLiteral("60"));
    EXPECT_FALSE(x.txtChatter.Enabled);

    // Ctrl+D opens the read and the write.
    d->Form_KeyDown('D', false);
    EXPECT_FALSE(d->View().cmdSave.Visible);
    d->Form_KeyDown('D', true);
    EXPECT_TRUE(d->View().cmdSave.Visible);
    EXPECT_TRUE(d->View().cmdSave.Enabled);
    EXPECT_EQ(d->View().cmdSave.Text, QStringLiteral("ПРОЧИТАТЬ ПАРАМЕТРЫ ДАТЧИКА ИЗ КОНТРОЛЛЕРА"));
    EXPECT_TRUE(d->View().cmdDebug_Put.Enabled);
    EXPECT_TRUE(x.txtChatter.Enabled);

    // A refused time sends and arms nothing.
    d->SetChatterText(QStringLiteral("abc"));
    d->cmdSave_Click();
    // The text is checked before anything is sent, so neither a frame nor a pending request is
    // left behind.
    EXPECT_TRUE(plant.frames.empty());
    EXPECT_EQ(x.PendingRequest, SensorRequest::None);

    d->SetChatterText(QStringLiteral("60"));
    d->cmdSave_Click();
    ASSERT_EQ(plant.frames.size(), 1u);
    // Controller 3 is asked with two data bytes, card 2 and channel 5.
    EXPECT_EQ(FramedBytes(plant.frames[0]).toHex(' '), QByteArray("03 02 00 02 0a 02 05 0e 18"));
    EXPECT_EQ(x.txtChatter.BackColor, SensorAwaitingController);
    // The boxes stay closed until an answer arrives, so the times cannot be edited meanwhile.
    EXPECT_FALSE(x.txtNooperation.Enabled);

    // An answer with the same values saves nothing and opens the boxes again.
    const QByteArray sen = Sen();
    // The answer carries OK, two further bytes and then the two times, four bytes each with the
    // low byte first.
    link.Dispatch(Answer(3, 2, 10, QByteArray("OK") + QByteArray(2, '\0') + Le32(60) + Le32(4000)));
    EXPECT_EQ(Sen(), sen);
    EXPECT_TRUE(x.txtChatter.Enabled);
    EXPECT_EQ(x.txtChatter.BackColor, 0xFFFFFF);

    // Other values go to the table, the files and the working copy: a later edit keeps them.
    d->cmdSave_Click();
    link.Dispatch(Answer(3, 2, 10, QByteArray("OK") + QByteArray(2, '\0') + Le32(75) + Le32(5000)));
    EXPECT_EQ(x.txtNooperation.Text, QStringLiteral("5000"));
    EXPECT_NE(Sen(), sen);
    // This edit saves from the working copy. Had the answer reached only the table, the old 60 and
    // 4000 would be written back over 75 and 5000.
    d->SetChecked(SensorCheck::Bell, true);
    EXPECT_EQ(Slot(Conveyor, 0).ChatterTime, 75);
    EXPECT_EQ(Slot(Conveyor, 0).NoOperationTime, 5000);

    // A refusal shows on the next tick.
    d->cmdSave_Click();
    // A refusal is just the two letters NO, with no times behind it.
    link.Dispatch(Answer(3, 2, 10, QByteArray("NO")));
    d->timSensStat_Timer();
    EXPECT_TRUE(d->View().labSend.Visible);
    EXPECT_EQ(d->View().labSend.Text, QStringLiteral("НА КОНТР.№3 НЕ ЗАГРУЖЕНА ТАБЛИЦА ДЛЯ ДАТЧИКА!"));
    // Clicking the message away also opens the time boxes again.
    d->labSend_Click();
    EXPECT_FALSE(d->View().labSend.Visible);
    EXPECT_TRUE(x.txtChatter.Enabled);
}

TEST_F(SensorDialog, ParameterWriteCarriesTheRecordAndRefusesWhatTheFrameCannotHold)
{
    // A separate plant of 300 items is needed because the item number must fill two bytes in the
    // frame. It has its own exchange, and its context collects frames in big.frames.
    PlantFixture big(300);
    big.settings.WorkMode = true;
    big.tables.Sensors.Resize(300);
    int saves = 0;
    big.tables.Sensors.Saver = [&](const SensorTable&, int) { ++saves; };
    SensorRecord r = Binary(3, 2, 5);
    r.Kind = 4;
    *big.tables.Sensors.At(300, 0) = r;
    SensorDialogExchange x;
    PlantContext bigCtx = big.Context();
    SensorDialogLogic d(bigCtx, x, 300);
    d.Open();
    d.Form_KeyDown('D', true);

    // Each pair breaks one limit: 70000 does not fit the two bytes of the chatter time, whose
    // highest value is 65535, and controller 300 does not fit one byte.
    for (const auto& [chatter, c] : { std::pair { "70000", 3 }, std::pair { "4464", 300 } }) {
        d.SetText(SensorBox::Contr, 0, QString::number(c));
        d.SetChatterText(QString::fromUtf8(chatter));
        d.SetNoOperationText(QStringLiteral("5000"));
        d.cmdDebug_Put_Click();
        EXPECT_TRUE(big.frames.empty()) << chatter;
        EXPECT_EQ(x.PendingRequest, SensorRequest::None) << chatter;
    }

    // The loop left controller 300 in the record, so a valid address has to be typed first.
    d.SetText(SensorBox::Contr, 0, QStringLiteral("3"));
    d.SetChatterText(QStringLiteral("4464"));
    d.SetNoOperationText(QStringLiteral("5000"));
    d.cmdDebug_Put_Click();
    ASSERT_EQ(big.frames.size(), 1u);
    // After the five header bytes come 16 data bytes: 2c 01 is item 300, low byte first, 03 02 05
    // the address, 04 the kind, 70 11 the chatter time 4464 and 88 13 00 00 the 5000. The closing
    // 7f and 27 are the exclusive or and the sum.
    EXPECT_EQ(FramedBytes(big.frames[0]).toHex(' '),
        QByteArray("03 10 00 02 08 2c 01 03 02 05 04 01 00 01 70 11 88 13 00 00 b1 7f 27"));
    // The digits 1 to 9 are the customary input for checking a CRC routine.
    EXPECT_EQ(ComputeCrc8(8, QByteArrayView("123456789")), 0xA1);
    EXPECT_EQ(x.PendingRequest, SensorRequest::Write);
    // The typed times wait in the exchange while the write is pending.
    EXPECT_EQ(x.SensorEditChatter, 4464);
    EXPECT_EQ(x.SensorEditNoOp, 5000);
    EXPECT_FALSE(x.txtChatter.Enabled);
    EXPECT_EQ(x.txtChatter.BackColor, SensorAwaitingController);
}

TEST_F(SensorDialog, LiveTickShowsInputsAndAsksForThePeriod)
{
    // The image counts from 0 and addresses count from 1, so indexes 0, 3, 1 belong to address 1,
    // 4, 2.
    plant.images.InputBits(0, 3, 1) = 1;  // controller 1, card 4, channel 2
    for (qint16 flags : { qint16(0), SensorFlag::NormLow }) {
        Slot(Conveyor, 0) = Binary(1, 4, 2, 0, flags);
        auto d = Open(Conveyor);
        ctx.sensorReactions.Item(Conveyor).Countdown[0] = 1500;
        d->timSensStat_Timer();
        EXPECT_EQ(d->View().labStat[0].Text, QStringLiteral("1"));
        // The input reads 1 in both passes; NormLow makes 1 the wrong level, so the colour turns
        // from green to red.
        EXPECT_EQ(d->View().labStat[0].BackColor, flags ? VbRgb(255, 128, 128) : VbRgb(128, 255, 128));
        EXPECT_EQ(d->View().labTimer.Text, QStringLiteral("1500"));
    }

    // Combined sensors show their inputs on grey; a mask outside the second
    // branch's boards is not read there.
    SensorRecord combined = Binary(1, 4, 2, 3);
    combined.Kind = 2;
    combined.Addr[0].Channel = qint16(0x8000);
    Slot(Conveyor, 1) = combined;
    plant.tables.Equip[Conveyor].Subnet = 1;
    auto d = Open(Conveyor, 1);
    d->timSensStat_Timer();
    EXPECT_EQ(d->View().labStat[0].BackColor, VbRgb(208, 208, 208));
    EXPECT_TRUE(d->View().labStat[0].Text.isEmpty());
    // The item goes back to the first branch for the rest of the test.
    plant.tables.Equip[Conveyor].Subnet = 0;

    // A period-measuring sensor asks every tick, also in demonstration.
    SensorRecord period = Binary(3, 2, 5);
    period.Kind = 4;
    Slot(Conveyor, 2) = period;
    d = Open(Conveyor, 2);
    d->timSensStat_Timer();
    ASSERT_EQ(plant.frames.size(), 1u);
    EXPECT_EQ(FramedBytes(plant.frames[0]).toHex(' '), QByteArray("03 02 00 04 41 02 05 43 51"));
    // The answer is one flag byte and a count that is shown times ten, so 37 reads 370. The flag 1
    // brings up labBigPeriod.
    link.Dispatch(Answer(3, 4, 65, QByteArray(1, '\x01') + Le32(37)));
    d->timSensStat_Timer();
    EXPECT_EQ(d->View().txtFlPeriod.Text, QStringLiteral("370"));
    EXPECT_TRUE(d->View().labBigPeriod.Visible);
    // A count of zero is shown as a text instead of a number.
    link.Dispatch(Answer(3, 4, 65, QByteArray(1, '\0') + Le32(0)));
    d->timSensStat_Timer();
    EXPECT_EQ(d->View().txtFlPeriod.Text, QStringLiteral(">нормы"));
    // The largest count times ten needs more than 32 bits, so the product must not be formed in a
    // 32-bit integer.
    link.Dispatch(Answer(3, 4, 65, QByteArray(1, '\0') + Le32(0x7FFFFFFF)));
    d->timSensStat_Timer();
    EXPECT_EQ(d->View().txtFlPeriod.Text, QStringLiteral("21474836470"));
    // Four ticks have run in this dialog, and each has sent its own request.
    EXPECT_EQ(plant.frames.size(), 4u);
}

TEST_F(SensorDialog, ForcingWritesTheInputsOfTheDemonstration)
{
    // Takes address numbers that count from 1 and turns them into the image's indexes and bit
    // mask.
    const auto bit = [this](int c, int k, int n) {
        return (plant.images.InputWords(c - 1, k - 1) & plant.settings.BitMasks[size_t(n - 1)]) != 0;
    };
    Slot(Conveyor, 0) = Binary(1, 4, 2, 0, SensorFlag::NormLow);
    auto d = Open(Conveyor);
    // cmdDebug_Put forces the level opposite to the norm and cmdDebug1 the norm itself. With
    // NormLow that is 1 and then 0; the register sensors below have no such flag and get 0 and
    // then 1.
    d->cmdDebug_Put_Click();
    EXPECT_TRUE(bit(1, 4, 2));
    d->cmdDebug1_Click();
    EXPECT_FALSE(bit(1, 4, 2));

    // Register sources write the register images.
    Slot(Conveyor, 1) = Binary(2, 10, 0x0004, 3);
    Slot(Conveyor, 2) = Binary(2, 10, 0x0004, 2);
    d->Option1_Click(1);
    d->cmdDebug_Put_Click();
    d->Option1_Click(2);
    d->cmdDebug_Put_Click();
    EXPECT_EQ(plant.images.ModbusRegC(1, 10 + ctx.modbus.InpRegShift) & 4, 0);
    d->cmdDebug1_Click();
    EXPECT_EQ(plant.images.ModbusRegB(1, 10) & 4, 4);
    d->Option1_Click(1);
    d->cmdDebug1_Click();
    EXPECT_EQ(plant.images.ModbusRegC(1, 10 + ctx.modbus.InpRegShift) & 4, 4);

    // Combined sensors: the state's bits, input 1 the highest; a state in
    // repair leaves no request to share the next manual write.
    SensorRecord two = Binary(1, 5, 1);
    two.Kind = 2;
    two.Addr[1] = { 0, 1, 5, 2 };
    two.Flags[2] = SensorFlag::Repair;
    Slot(Conveyor, 3) = two;
    d->Option1_Click(3);
    d->UpDown1_Change(2);
    d->cmdDebug_Put_Click();
    // State 2 is 10 in binary, so input 1 is set and input 2 cleared.
    EXPECT_EQ((std::pair { bit(1, 5, 1), bit(1, 5, 2) }), (std::pair { true, false }));
    EXPECT_FALSE(ctx.commands.SaveDebugChannels);
    // Inputs that cannot be written leave no request behind either.
    two.Addr = {};
    Slot(Conveyor, 5) = two;
    d->Option1_Click(5);
    d->UpDown1_Change(2);
    d->cmdDebug_Put_Click();
    EXPECT_FALSE(ctx.commands.SaveDebugChannels);

    SensorRecord three = Binary(1, 6, 1);
    three.Kind = 3;
    three.Addr[1] = { 0, 1, 6, 2 };
    three.Addr[2] = { 0, 1, 6, 3 };
    Slot(Conveyor, 4) = three;
    d->Option1_Click(4);
    d->UpDown1_Change(5);
    d->cmdDebug_Put_Click();
    // State 5 is 101 in binary: inputs 1 and 3 are set and input 2 is cleared.
    EXPECT_EQ((std::array { bit(1, 6, 1), bit(1, 6, 2), bit(1, 6, 3) }), (std::array { true, false, true }));
    EXPECT_FALSE(ctx.commands.SaveDebugChannels);
}

TEST_F(SensorDialog, CtrlDDoesNothingOutsideWorkModeOrKindFour)
{
    SensorRecord r = Binary(3, 2, 5);
    r.Kind = 4;
    Slot(Conveyor, 0) = r;
    Slot(Conveyor, 1) = Binary(3, 2, 5);
    // Each pair fails one condition: slot 0 has kind 4 but no work mode, and slot 1 has work mode
    // but kind 1.
    for (const auto& [work, slot] : { std::pair { false, 0 }, std::pair { true, 1 } }) {
        plant.settings.WorkMode = work;
        const auto d = Open(Conveyor, slot);
        d->Form_KeyDown('D', true);
        EXPECT_FALSE(d->View().cmdSave.Visible);
        EXPECT_FALSE(link.SensorDialog.txtChatter.Enabled);
    }
}

}  // namespace
}  // namespace granary::test
