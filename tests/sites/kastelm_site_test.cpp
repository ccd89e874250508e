// The DCON outputs of KASTELMOR_1: the control and bell buttons of the main
// window, a bunker's trip and the pulse that ends it, each as the commands
// that go to the DCON link's queue.
#include "commands/command_buttons.h"
#include "routes/sequencing/bell_buttons.h"
#include "sites/ob_kastelm.h"
#include "sites/site_hooks.h"
#include "sites/site_start_outputs.h"
#include "sites/site_station.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

using test::SiteStation;

// The mill's plan under the site's name; the bunkers 133/134 and their
// linked items are set up by each test.
struct Kastelmor : SiteStation
{
    QList<QByteArray> sent;

    bool Start()
    {
        if (!SiteStation::Start(QStringLiteral("dorv2"), QStringLiteral("KASTELMOR_1")))
            return false;
        if (!Hook().addAsincData) {
            ADD_FAILURE() << "the station did not hand the site its DCON queue";
            return false;
        }
        Hook().addAsincData = [this](const QByteArray& command) { sent << command; };
        return true;
    }
    KastelmSite& Hook() { return plant->sites.ob_Kastelm; }
    void Word(int module, qint16 value) { s->tables.Images.ModbusRegA(module - 1, 0) = value; }
    // Item `item` drives `mask` on `module` for `seconds`, linked from `bunker`.
    void Link(int bunker, int slot, int item, int module, int mask, int seconds)
    {
        s->tables.Equip[size_t(bunker)].NextLinks[size_t(slot)] = qint16(item);
        EquipRecord& r = s->tables.Equip[size_t(item)];
        r.Chan[0].Controller = qint16(module);
        r.Chan[0].Channel = qint16(mask);
        r.StartDelay = qint16(seconds);
    }
    void Scan() { Hook().SitePulseTick(*plant); }
};

TEST(KastelmSite, CommandText)
{
    const std::pair<std::pair<int, int>, const char*> cases[] = {
        { { 10, 7 }, "@0A07\r" },
        { { 11, 28 }, "@0B1C\r" },
        { { 10, 255 }, "@0AFF\r" },
        { { 25, 0 }, "@1900\r" },
        { { 10, 0x1FD }, "@0AFD\r" },  // only the low byte travels
        { { 10, -3 }, "@0AFD\r" },
    };
    for (const auto& [in, text] : cases)
        EXPECT_EQ(KastelmSite::Command(in.first, in.second), QByteArray(text)) << text;
}

TEST(KastelmSite, BellAndControlButtons)
{
    Kastelmor st;
    ASSERT_TRUE(st.Start());
    st.Word(10, 5);
    st.Word(11, 255);
    comStartBell_Click(*st.plant);
    EXPECT_EQ(st.sent, (QList<QByteArray> { "@0A07\r", "@0BFF\r" }));
    EXPECT_FALSE(st.plant->bellSignals.Bell1Warning) << "no ordinary bell on this site";

    st.sent.clear();
    comStopBell_Click(*st.plant);
    EXPECT_EQ(st.sent, (QList<QByteArray> { "@0A05\r", "@0BFD\r" }));

    const std::pair<int, QByteArray> buttons[] = {
        { 135, "@0A05\r" },  // bell bit cleared, pulse bit set
        { 136, "@0BFD\r" },
        { 137, "@0A04\r" },  // bits 2..4 kept
        { 138, "@0B1C\r" },
    };
    for (const auto& [button, command] : buttons) {
        st.sent.clear();
        cmdControl_Click(*st.plant, button);
        EXPECT_EQ(st.sent, (QList<QByteArray> { command, command })) << button;
    }
    st.sent.clear();
    cmdControl_Click(*st.plant, 139);
    EXPECT_TRUE(st.sent.isEmpty());
}

TEST(KastelmSite, ABunkerTripSetsItsOutputsAndThePulseEndsThem)
{
    Kastelmor st;
    ASSERT_TRUE(st.Start());
    st.plant->cycle.CycleTimeMs = 200;
    st.Word(10, 0x10);

    // Without linked items only the bunker's own command.
    SiteStartOutputs(*st.plant, 133);
    EXPECT_EQ(st.sent, (QList<QByteArray> { "@0A01\r" }));
    EXPECT_FALSE(st.Hook().PulseActive(10));

    // Two items on 0A: the second builds on what the first sent.
    st.Link(134, 0, 21, 10, 1, 1);
    st.Link(134, 2, 20, 10, 4, 2);
    st.sent.clear();
    SiteStartOutputs(*st.plant, 134);
    EXPECT_EQ(st.sent, (QList<QByteArray> { "@0A11\r", "@0A15\r", "@0B01\r" }));
    ASSERT_TRUE(st.Hook().PulseActive(10));
    EXPECT_EQ(st.Hook().PulseTime(10), 2000) << "the later item's length";

    st.sent.clear();
    st.Word(10, 0x17);
    for (int k = 0; k < 9; ++k)
        st.Scan();
    EXPECT_TRUE(st.sent.isEmpty());
    st.Scan();
    EXPECT_EQ(st.sent, (QList<QByteArray> { "@0A14\r" })) << "pulse and bell bits cleared";
    EXPECT_FALSE(st.Hook().PulseActive(10));
    st.sent.clear();
    st.Scan();
    EXPECT_TRUE(st.sent.isEmpty());

    // A button of the module cancels the pulse: no end command follows.
    SiteStartOutputs(*st.plant, 134);
    cmdControl_Click(*st.plant, 135);
    st.sent.clear();
    for (int k = 0; k < 20; ++k)
        st.Scan();
    EXPECT_TRUE(st.sent.isEmpty());

    // A pulse of 0 s ends in the same scan.
    st.Link(133, 0, 99, 11, 2, 0);
    SiteStartOutputs(*st.plant, 133);
    st.sent.clear();
    st.Scan();
    EXPECT_EQ(st.sent.size(), 1);
    EXPECT_FALSE(st.Hook().PulseActive(11));
}

TEST(KastelmSite, ModulesOutsideTheImageAndOtherProjectsAreLeftAlone)
{
    Kastelmor st;
    ASSERT_TRUE(st.Start());
    st.Link(133, 0, 21, 26, 1, 1);
    st.Link(133, 1, 20, 0, 1, 1);
    test::LogCapture log("granary.sites.kastelm");
    SiteStartOutputs(*st.plant, 133);
    EXPECT_EQ(st.sent, (QList<QByteArray> { "@0A01\r" }));
    EXPECT_EQ(log.Lines().size(), 2);

    SiteStation other;
    ASSERT_TRUE(other.Start(QStringLiteral("dorv2")));
    QList<QByteArray> sent;
    other.plant->sites.ob_Kastelm.addAsincData = [&sent](const QByteArray& c) { sent << c; };
    SiteStartOutputs(*other.plant, 133);
    comStartBell_Click(*other.plant);
    EXPECT_TRUE(sent.isEmpty());
}

}  // namespace
}  // namespace granary
