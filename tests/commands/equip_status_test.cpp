// The status of one equipment item and the tripper trolley's position entry
// and state request.
#include "commands/equip_status.h"
#include "commands/trolley_position.h"
#include "sites/site_tables.h"
#include "interlocks/start_permission.h"
#include "menu_plant.h"
#include "util/vb_color.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Checks the status texts, colours and sensor rows that StatusDet derives for one item, and the
// position entry and state request of a trolley. The tests work on slot 5 of a MenuPlant: they
// write the item, its state record, its sensors and the input image, call the function, and
// compare the returned view, the changed tables or the sent frames. StatusDet is called again
// after each change, since an earlier result is not updated. The work mode decides whether a
// trolley position may be entered by hand.
constexpr int Item = 5;

class EquipStatusTest : public ::testing::Test
{
protected:
    // Fills a sensor slot with a name and three addresses on controller 1, card 1. The channel is
    // slot * 3 + a + 1, so slot 0 takes 1 to 3 and slot 2 takes 7 to 9; no two sensors share an
    // input, and setting one leaves the others alone. The returned reference lets a test change
    // the record in place.
    SensorRecord& Sensor(int slot, quint8 kind)
    {
        SensorRecord& r = *plant.tables.Sensors.At(Item, slot);
        r.Kind = kind;
        r.Name = QStringLiteral("Датчик %1").arg(slot).leftJustified(16);
        for (int a = 0; a < 3; ++a)
            r.Addr[size_t(a)] = { 0, 1, 1, qint16(slot * 3 + a + 1) };
        return r;
    }
    // Addresses in the records count from 1 and the input image from 0, hence the three
    // subtractions. An address part of 0 would give the index -1, so call this before a test
    // spoils an address.
    void SetInput(const SensorRecord& r, int a, quint8 value)
    {
        const ChanRecord& c = r.Addr[size_t(a)];
        plant.tables.Images.InputBits.Set(value, c.Controller - 1, c.Card - 1, c.Channel - 1);
    }

    MenuPlant plant;
};

TEST_F(EquipStatusTest, StateLineShowsTheRepairOverTheRunState)
{
    struct Case
    {
        qint16 mode;
        quint8 kind;
        quint8 inRepair;
        qint16 runState;
        // No text means that StatusDet must return no State at all; the colour of such a row is
        // not compared.
        std::optional<QString> text;
        qint32 color;
    } cases[] = {
        { 1, 15, 0, 3, QStringLiteral("ВКЛЮЧЕНО"), VbRgb(0, 255, 0) },
        { 1, 15, 0, 2, QStringLiteral("АВАРИЯ/ВЫКЛЮЧЕНО"), VbRgb(255, 0, 0) },
        { 5, 15, 0, 1, QStringLiteral("ВКЛЮЧЕНО ПО МЕСТУ"), VbRgb(0, 196, 0) },
        { 1, 15, 0, 7, std::nullopt, 0 },  // unknown code: the line keeps its text
        { 1, 15, 1, 3, QStringLiteral("РЕМОНТ"), VbRgb(0, 0, 255) },  // a machine in repair
        { 4, 0, 1, 0, QStringLiteral("РЕМОНТ"), VbRgb(0, 0, 255) },  // a gate
        { 4, 0, 0, 3, std::nullopt, 0 },
        { 1, 17, 0, 0, QStringLiteral("СРАБОТКА"), VbRgb(255, 0, 0) },  // bunker
    };
    for (const Case& c : cases) {
        // All rows reuse the same slot, so the item and both state fields are written anew before
        // each call; otherwise a row would inherit the repair mark or run state of the one before.
        plant.AddItem(Item, c.mode, c.kind);
        EquipStateRecord& st = plant.tables.EquipState[Item];
        st.InRepair = c.inRepair;
        st.RunState = c.runState;
        const EquipStatus status = StatusDet(plant.ctx, Item);
        const std::string name = "mode " + std::to_string(c.mode) + " state " + std::to_string(c.runState);
        // An ASSERT, because the lines below dereference State whenever a text is expected.
        ASSERT_EQ(status.State.has_value(), c.text.has_value()) << name;
        if (c.text) {
            EXPECT_EQ(status.State->Text, *c.text) << name;
            EXPECT_EQ(status.State->BackColor, c.color) << name;
        }
    }
}

TEST_F(EquipStatusTest, MarksAndTheBunkersSensorRepair)
{
    plant.AddItem(Item, 1, 17);
    EquipStateRecord& st = plant.tables.EquipState[Item];
    st.RunState = 1;
    // A non-zero Blocked gives the text ДЕБЛОКИРОВАНО and 0 gives БЛОКИРОВАНО, the reverse of what
    // the field name suggests.
    st.Blocked = 1;
    st.BellArmed = -1;
    // The item itself is not in repair here; the mark on its sensor 0 is enough to replace the run
    // state's text.
    Sensor(0, 1).Flags[0] = SensorFlag::Repair;
    const EquipStatus status = StatusDet(plant.ctx, Item);
    EXPECT_EQ(status.Bell, QStringLiteral("ЗВОНОК ПОДКЛЮЧЕН"));
    EXPECT_EQ(status.Deblock.Text, QStringLiteral("ДЕБЛОКИРОВАНО"));
    ASSERT_TRUE(status.State);
    EXPECT_EQ(status.State->Text, QStringLiteral("ДАТЧИК В РЕМОНТЕ"));
    // A bunker has no sensor rows and leaves the count alone.
    EXPECT_FALSE(status.Rows[0]);
    EXPECT_FALSE(status.SensorCount);

    st.Blocked = 0;
    st.BellArmed = 0;
    plant.AddItem(Item, 4, 0);
    const EquipStatus gate = StatusDet(plant.ctx, Item);
    EXPECT_EQ(gate.Bell, QStringLiteral("ЗВОНОК ОТКЛЮЧЕН"));
    EXPECT_EQ(gate.Deblock.Text, QStringLiteral("БЛОКИРОВАНО"));
    EXPECT_EQ(gate.Deblock.BackColor, VbRgb(0, 255, 255));
}

TEST_F(EquipStatusTest, SensorRowsShowValuesAndStateTexts)
{
    // The channels used below go up to 3 * 3 + 2 + 1 = 12, within the 32 per slot set here.
    plant.controllers.MaxNumChannInSlot = 32;
    plant.AddItem(Item, 1, 15);
    EXPECT_EQ(StatusDet(plant.ctx, Item).SensorCount, QStringLiteral("ДАТЧИКИ ОТСУТСТВУЮТ"));

    SensorRecord& normal = Sensor(0, 1);
    // Kind 0 marks an unused slot: despite its name and addresses it gets no row and is not
    // counted, so slots 0 and 2 make 2 sensors, and slot 3 later makes 3.
    Sensor(1, 0);
    SensorRecord& combined = Sensor(2, 2);
    combined.Texts[2] = QStringLiteral("ЗАВАЛ   ");
    // In binary, -5 has all bits set but the one worth 4. With this word the inputs 1 and 0 bring
    // up Texts[2] and the row is marked as in repair; once the word is 0, the same inputs read
    // НОРМА.
    combined.Flags[2] = -5;
    SetInput(combined, 0, 1);
    SetInput(combined, 1, 0);
    EXPECT_EQ(StatusDet(plant.ctx, Item).SensorCount, QStringLiteral("ДАТЧИКОВ 2"));
    SensorRecord& inverted = Sensor(3, 4);
    // The inputs of sensors 0 and 3 both stay at 0. The plain sensor shows that in red and this
    // one, whose normal level is low, in green, so the colour follows the deviation from normal
    // and not the raw value.
    inverted.Flags[0] = SensorFlag::NormLow;
    const EquipStatus status = StatusDet(plant.ctx, Item);
    EXPECT_EQ(status.SensorCount, QStringLiteral("ДАТЧИКОВ 3"));
    EXPECT_FALSE(status.Rows[1]);
    ASSERT_TRUE(status.Rows[0] && status.Rows[0]->Value);
    EXPECT_EQ(status.Rows[0]->Name, normal.Name);
    EXPECT_EQ(status.Rows[0]->Value->Text, QStringLiteral("0"));
    EXPECT_EQ(status.Rows[0]->Value->BackColor, VbRgb(255, 128, 128));
    ASSERT_TRUE(status.Rows[3] && status.Rows[3]->Value);
    EXPECT_EQ(status.Rows[3]->Value->BackColor, VbRgb(128, 255, 128));
    ASSERT_TRUE(status.Rows[2] && status.Rows[2]->Value);
    EXPECT_EQ(status.Rows[2]->Value->Text, QStringLiteral("ЗАВАЛ   "));
    EXPECT_TRUE(status.Rows[2]->Repair);

    combined.Flags[2] = 0;
    EXPECT_EQ(StatusDet(plant.ctx, Item).Rows[2]->Value->Text, QStringLiteral("НОРМА"));
    // An address the check refuses leaves the row without a value.
    normal.Addr[0].Card = 0;
    const EquipStatus unaddressed = StatusDet(plant.ctx, Item);
    ASSERT_TRUE(unaddressed.Rows[0]);
    EXPECT_FALSE(unaddressed.Rows[0]->Value);
}

TEST_F(EquipStatusTest, TrolleyPositionOnlyInDemonstrationAndStateRequestOnlyToRealControllers)
{
    EquipRecord& trolley = plant.AddItem(Item, 1, 23);
    trolley.Flags = 1;
    trolley.TubeGateFlag = 2;
    trolley.TrolleyCtrl = 3;
    trolley.Chan[0] = { 0, 4, 6, 1 };
    EXPECT_TRUE(IsTrolleyElement(trolley));
    EXPECT_TRUE(TrolleyPositions(plant.ctx, Item).isEmpty());
    // The list of positions comes from the site tables and is empty until they are loaded for a
    // site that has them, which gives 64 entries.
    InitSiteTables(QStringLiteral("doridazuru"), plant.siteTables);
    const QStringList positions = TrolleyPositions(plant.ctx, Item);
    ASSERT_EQ(positions.size(), 64);

    plant.settings.WorkMode = false;
    // The position number 5 goes to the input word of the trolley's address, controller 4 and card
    // 6, found at the zero-based place (3, 5); the value 42 goes to the item's state.
    ASSERT_TRUE(SetTrolleyPosition(plant.ctx, Item, 5, 42));
    EXPECT_EQ(plant.tables.Images.InputWords.At(3, 5), 5);
    EXPECT_EQ(plant.tables.EquipState[Item].Value, 42);
    plant.settings.WorkMode = true;
    EXPECT_FALSE(SetTrolleyPosition(plant.ctx, Item, 6, 43));
    // The refused entry must leave the earlier 5 in place, not 6.
    EXPECT_EQ(plant.tables.Images.InputWords.At(3, 5), 5);

    plant.ClearSent();
    ASSERT_TRUE(RequestTrolleyState(plant.ctx, Item));
    ASSERT_EQ(plant.Sent().size(), 1);
    // The second byte, 3, counts the bytes after the command code 74; the item number travels
    // among them.
    EXPECT_EQ(plant.Sent()[0], Wire({ 4, 3, 0, 4, 74, 3, Item, 0 }));
    EquipStateRecord& st = plant.tables.EquipState[Item];
    st.Aux[4] = 11;
    st.Aux[7] = 14;
    st.Flag2 = -1;
    // The four positions are read from Aux[4] to Aux[7], and taking them clears Flag2, so the same
    // answer is not reported as new a second time.
    EXPECT_EQ(TakeTrolleyPositions(plant.ctx, Item), (std::array<qint16, 4> { 11, 0, 0, 14 }));
    EXPECT_EQ(st.Flag2, 0);
    // Both ends are refused: 0 means no controller, and 32 is already too high. The count after
    // the loop still holds just the frame sent to controller 4.
    for (qint16 controller : { 0, 32 }) {
        trolley.Chan[0].Controller = controller;
        EXPECT_FALSE(RequestTrolleyState(plant.ctx, Item)) << controller;
    }
    EXPECT_EQ(plant.Sent().size(), 1);
}

}  // namespace
}  // namespace granary::test
