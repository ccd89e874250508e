// The counter correction behind the service code and the input debug window
// of the demonstration mode.
#include "alarms/route_archive.h"
#include "mimic/element_display.h"
#include "support/plant_fixture.h"
#include "ui/operator/service_dialogs_ui.h"
#include "util/cp1251.h"
#include "support/test_app.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Drives the counter correction window and the input debug window by calling their click handlers
// directly, then checks what reached the archive file, the captured controller frames and the
// input images. The fixture sets up one counter item with a known address and caption, and the
// tests run the windows or the functions beneath them on that plant. Work mode is on by default
// because a correction is expected to send a frame; the debug window test turns it off, since
// forcing an input works only there.
constexpr int Counter = 7;

struct ServiceDialogsFixture : ::testing::Test
{
    ServiceDialogsFixture()
    {
        // The application object has to exist before a test builds its first widget.
        TestApp();
        plant.settings.ArchivePath = dir.path() + QStringLiteral("/ARCH/");
        plant.settings.WorkMode = true;
        plant.controllers.MaxNumSlots = 8;
        plant.controllers.MaxNumChannInSlot = 32;
        EquipRecord& eq = plant.AddItem(Counter, 11, 40);
        eq.Name = QStringLiteral("Счетчик 7").leftJustified(32);
        eq.Chan[0].Controller = 2;
        eq.Chan[0].Card = 3;
        eq.Chan[0].Channel = 4;
        plant.mimic.Elements.resize(size_t(plant.tables.EquipCount) + 1);
        // This caption is the only source of the old value 1500 that the archive line is expected
        // to quote.
        plant.mimic.Elements[Counter].Caption = QStringLiteral("1500");
        curEquipIndex = Counter;
    }

    // Gives an empty string when the file cannot be opened, so a missing archive fails the
    // caller's text check instead of stopping the test.
    QString CountersFile() const
    {
        QFile file(plant.settings.ArchivePath + QStringLiteral("счетчики.txt"));
        return file.open(QIODevice::ReadOnly) ? FromCp1251(file.readAll()) : QString();
    }

    // The same box takes the code and then the new value; which one the text counts as depends on
    // CorrStep at the time of the click.
    void Enter(frmTextCorr& window, const QString& text)
    {
        window.txtPasw()->setText(text);
        window.Command1_Click();
    }

    QTemporaryDir dir;
    PlantFixture plant;
    // Built from plant, so it must stay declared below it.
    PlantContext ctx = plant.Context();
    qint16 curEquipIndex = 0;
};

TEST_F(ServiceDialogsFixture, CounterCorrectionAsksTheCodeThenArchivesAndSends)
{
    // The pointer turns null if the window deletes itself, so the check after activation shows
    // that it stayed open, and the final delete does nothing if it has gone.
    QPointer<frmTextCorr> window = new frmTextCorr(ctx, curEquipIndex);
    window->Form_Activate();
    ASSERT_TRUE(window);
    Enter(*window, QStringLiteral("946"));  // the short code is the calibration windows' only
    EXPECT_EQ(window->Label2()->text(), QStringLiteral("ПАРОЛЬ ВВЕДЕН НЕВЕРНО!ПОВТОРИТЕ ВВОД!!"));
    EXPECT_EQ(window->CorrStep(), 0);
    Enter(*window, QStringLiteral("862720"));
    EXPECT_EQ(window->CorrStep(), 1);
    EXPECT_EQ(window->Label2()->text(), QStringLiteral("ВВЕДИТЕ НАЧАЛЬН. ЗНАЧЕН. СЧЕТЧИКА!"));
    Enter(*window, QStringLiteral("0"));
    EXPECT_TRUE(CountersFile().contains(QStringLiteral("   Счетчик 7  старое значение:1500; новое значение:0;")));
    ASSERT_EQ(plant.frames.size(), 1u);
    // Controller 2 comes first, card 3 and channel 4 stand before the value, and the last four
    // numbers are the new value 0.
    EXPECT_EQ(plant.frames[0], (std::vector<int> { 2, 6, 0, 2, 128, 3, 4, 0, 0, 0, 0 }));
    delete window.data();
}

TEST_F(ServiceDialogsFixture, CounterValuesOutsideTheRangeAreRefused)
{
    // 999999 is the largest value accepted and 1000000 the first refused; a negative number, text
    // and an empty entry are refused too.
    struct Case
    {
        const char* text;
        bool accepted;
    } cases[] = { { "999999", true }, { "1000000", false }, { "-1", false }, { "abc", false }, { "", false } };
    std::vector<int> acceptedFrame;
    for (const Case& c : cases) {
        // Cleared on each pass, so the size check counts only the frames of this case.
        plant.frames.clear();
        EXPECT_EQ(CorrectCounter(ctx, Counter, QString::fromUtf8(c.text)), c.accepted) << c.text;
        EXPECT_EQ(plant.frames.size(), c.accepted ? 1u : 0u) << c.text;
        if (c.accepted && !plant.frames.empty())
            acceptedFrame = plant.frames.back();
    }
    // 999999 is 0x0F423F, sent low byte first: 3F, 42, 0F, 00.
    EXPECT_EQ(acceptedFrame, (std::vector<int> { 2, 6, 0, 2, 128, 3, 4, 0x3F, 0x42, 0x0F, 0 }));
}

TEST_F(ServiceDialogsFixture, DebugWindowStartsAtTheFirstChannelAndForcesOnlyInDemonstration)
{
    DebugChannelAddress kept;
    plant.settings.WorkMode = false;
    // Set before the window is built, because the constructor already shows the state of the first
    // channel.
    plant.tables.Images.InputBits.Set(1, 0, 0, 0);
    auto* window = new frmDebugCan(ctx, kept);
    EXPECT_EQ(window->txtContr()->text(), QStringLiteral("1"));
    EXPECT_EQ(window->txtCard()->text(), QStringLiteral("1"));
    EXPECT_EQ(window->txtChann()->text(), QStringLiteral("1"));
    EXPECT_TRUE(window->chkStat()->isChecked());

    window->txtCard()->setText(QStringLiteral("2"));
    window->txtChann()->setText(QStringLiteral("5"));
    window->chkStat()->setChecked(true);
    window->comSet_Click();
    // The window counts from 1 and the tables from 0, so controller 1, card 2 is At(0, 1).
    EXPECT_NE(plant.tables.Images.InputWords.At(0, 1), 0);
    // The unpacked image follows only at the next scan.
    window->comRead_Click();
    EXPECT_FALSE(window->chkStat()->isChecked());
    EXPECT_EQ(kept.address, (std::array<int, 3> { 1, 2, 5 }));

    // A card beyond the configured ones changes nothing.
    const qint32 before = plant.tables.Images.InputWords.At(0, 1);
    // The fixture configures 8 cards, so 9 is the first number out of range.
    window->txtCard()->setText(QStringLiteral("9"));
    window->comSet_Click();
    EXPECT_EQ(plant.tables.Images.InputWords.At(0, 1), before);
    delete window;

    // With the controller network running nothing is forced.
    plant.settings.WorkMode = true;
    // Card 2 and channel 6 are within the configured limits and controller 1 was accepted above,
    // so the refusal comes from the mode alone.
    EXPECT_FALSE(ForceDebugChannel(ctx, kept, { 1, 2, 6 }, true));
}

}  // namespace
}  // namespace granary::test
