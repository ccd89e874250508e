// The weigher poller on the in-process weigher server: one weigher per tick
// in turn, the failure values of an unreachable weigher, and an error code
// that keeps the poll on its weigher and is told once.
#include "fieldbus/ole_weigher.h"

#include "support/loopback_peer.h"
#include "support/scripted_dialogs.h"
#include "support/temp_station.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

struct OleWeigherFixture : ::testing::Test
{
    OleWeigherFixture() { test::EnsureCoreApp(); }

    test::TempStation dir;
    test::ScriptedDialogService dialogs;
    InProcessWeigherServer server;
    std::array<double, OleWeighers> weights {};
    std::array<qint16, OleWeighers> gates {};
    std::array<qint16, OleWeighers> bottoms {};
    // Declared after the server, dialogs and arrays it is wired to, so it is destroyed before them
    // and its pointers stay valid to the end.
    frmOLE_WGT window;

    // The ini must be on disk before the window loads, because the host comes from it. The arrays
    // are handed over by pointer, so each poll shows up directly in the fixture's members.
    void Load(const QString& host)
    {
        ASSERT_TRUE(dir.WriteLines("DATA/zizazoz_e.ini", { "[OLE_WGT]", "Host=" + host }));
        window.Bind(OleWeigherWiring { dir.Path(), &dialogs, [this] { return server.Create(); }, &weights, &gates,
            &bottoms });
        window.Load();
        ASSERT_TRUE(window.Loaded());
    }

    // Server keys run from 1 and the result arrays from 0. The three values differ in pattern so
    // that a mix-up shows: weigher 5 gets 5002.5, gate 1 and bottom 2, and lands at index 4.
    void FillServer()
    {
        server.host = "weighroom";
        for (qint32 n = 1; n <= OleWeighers; ++n)
            server.weighers[n] = { 1000.5 * n, qint16(n % 2), qint16(n % 3), 0 };
    }
};

TEST_F(OleWeigherFixture, FiveTicksFillTheFiveWeighersThenTheFirstAgain)
{
    FillServer();
    Load("weighroom");
    EXPECT_TRUE(window.TimerActive());
    for (int tick = 1; tick <= OleWeighers; ++tick) {
        EXPECT_EQ(window.NextWeigher(), tick);
        window.Timer1_Timer();
    }
    for (int n = 1; n <= OleWeighers; ++n) {
        EXPECT_EQ(weights[size_t(n - 1)], 1000.5 * n) << n;
        EXPECT_EQ(gates[size_t(n - 1)], n % 2) << n;
        EXPECT_EQ(bottoms[size_t(n - 1)], n % 3) << n;
    }
    server.weighers[1].weight = 7;
    // The sixth tick wraps round to weigher 1. Each tick opens and closes its own connection,
    // hence six of both.
    window.Timer1_Timer();
    EXPECT_EQ(weights[0], 7);
    EXPECT_EQ(window.NextWeigher(), 2);
    EXPECT_EQ(server.connects, 6);
    EXPECT_EQ(server.disconnects, 6);
    EXPECT_TRUE(dialogs.Texts().isEmpty());
}

TEST_F(OleWeigherFixture, UnreachableWeighersShowTheFailureValuesInTurn)
{
    struct Case
    {
        const char* name;
        bool available;
        QString host;
    };
    const Case cases[] = {
        { "no server", false, "weighroom" },
        { "no host set", true, "" },
        { "another host", true, "elsewhere" },
    };
    for (const Case& c : cases) {
        FillServer();
        server.available = c.available;
        // A fresh window per case starts its turn at weigher 1 again; the fixture's own window is
        // never loaded in this test.
        frmOLE_WGT w;
        ASSERT_TRUE(dir.WriteLines("DATA/zizazoz_e.ini", { "[OLE_WGT]", "Host=" + c.host }));
        // The arrays start from values that differ from the failure values 80000 and 2, so
        // weighers 4 and 5, not reached in three ticks, can be told from the polled ones.
        weights.fill(1);
        gates.fill(0);
        bottoms.fill(0);
        w.Bind(OleWeigherWiring { dir.Path(), &dialogs, [this] { return server.Create(); }, &weights, &gates,
            &bottoms });
        w.Load();
        for (int tick = 1; tick <= 3; ++tick)
            w.Timer1_Timer();
        for (int n = 1; n <= OleWeighers; ++n) {
            const bool polled = n <= 3;
            EXPECT_EQ(weights[size_t(n - 1)], polled ? 80000 : 1) << c.name << " " << n;
            EXPECT_EQ(gates[size_t(n - 1)], polled ? 2 : 0) << c.name << " " << n;
            EXPECT_EQ(bottoms[size_t(n - 1)], polled ? 2 : 0) << c.name << " " << n;
        }
        // An unreachable weigher does not hold the turn: three failed polls still move it from 1
        // to 4.
        EXPECT_EQ(w.NextWeigher(), 4) << c.name;
    }
    EXPECT_TRUE(dialogs.Texts().isEmpty());
}

TEST_F(OleWeigherFixture, AnErrorCodeKeepsTheWeigherAndIsToldOnce)
{
    FillServer();
    Load("weighroom");
    // Six ticks poll 1 to 5 and then 1 again, which leaves weigher 2 next with 2001 already
    // stored.
    for (int tick = 0; tick < OleWeighers + 1; ++tick)
        window.Timer1_Timer();
    server.weighers[2].errorCode = 17;
    server.weighers[2].weight = 5;
    // All four ticks poll weigher 2. The new weight 5 is not taken over while the code is set, and
    // only the first tick shows a message.
    for (int tick = 0; tick < 4; ++tick)
        window.Timer1_Timer();
    EXPECT_EQ(window.NextWeigher(), 2);
    EXPECT_EQ(weights[1], 2001);  // the weigher keeps its last weight
    EXPECT_EQ(dialogs.Texts(), QStringList { "ОШИБКА17" });

    // A different code is told at once, without a good poll in between.
    server.weighers[2].errorCode = 18;
    window.Timer1_Timer();
    EXPECT_EQ(dialogs.Texts(), QStringList({ "ОШИБКА17", "ОШИБКА18" }));
    server.weighers[2].errorCode = 0;
    // The first poll without a code stores the held-back weight and lets the turn move on.
    window.Timer1_Timer();
    EXPECT_EQ(weights[1], 5);
    EXPECT_EQ(window.NextWeigher(), 3);
    // After a good poll the same error is news again.
    server.weighers[3].errorCode = 17;
    window.Timer1_Timer();
    window.Timer1_Timer();
    EXPECT_EQ(dialogs.Texts(), QStringList({ "ОШИБКА17", "ОШИБКА18", "ОШИБКА17" }));
    // Polls that end in an error code disconnect too.
    EXPECT_EQ(server.connects, server.disconnects);
}

}  // namespace
}  // namespace granary
