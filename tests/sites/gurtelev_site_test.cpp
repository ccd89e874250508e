// The weight server of gurtelev as the running station reaches it: the main
// tick's query, the server's answer read into the scale slots, the display
// frame, the route binding's base, and the link set up again by hand.
#include "exchange/weight_display.h"
#include "model/plan_capacity.h"
#include "model/tables.h"
#include "routes/sequencing/route_cycle.h"
#include "routes/sequencing/route_scale.h"
#include "sites/site_station.h"
#include "support/loopback_peer.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

using test::SiteStation;

TEST(GurtelevStation, TheServersAnswersFillTheScalesAndTheBindingTakesItsBase)
{
    SiteStation st;
    ASSERT_TRUE(st.Start(QStringLiteral("gurtelev")));
    test::LoopbackPeer server;
    SiteTcpClient& client = st.s->links.SiteClient;
    ScaleWeightTable& scales = st.s->links.Scales;
    client.weightServerPort = server.Port();
    // The start-up's attempt went to the usual port; the first query finds
    // the link down and takes it apart, then the operator's click sets it up.
    st.RunFor(3000);
    EXPECT_TRUE(client.RemoteHost().isEmpty());
    EXPECT_EQ(scales.ScaleWeights[4], ScaleWeightTable::NoDataWeight);
    client.TCP_Connect();
    ASSERT_TRUE(server.WaitForConnections(1));
    ASSERT_TRUE(test::WaitFor([&] { return client.sckTCP.IsConnected(); }));

    st.RunFor(3000);
    ASSERT_TRUE(server.WaitForReceived(6));
    EXPECT_EQ(server.Received(), "query\r");
    const QString stamp = st.clock.Now().toString(QStringLiteral("dd.MM.yyyy_hh:mm:ss"));
    ASSERT_TRUE(server.Send((QStringLiteral("data W1 Time:") + stamp
        + QStringLiteral(" Ves:12345.6 ArhivVes:500.5 G1 B0|")).toLatin1()));
    ASSERT_TRUE(test::WaitFor([&] { return scales.ScaleWeights[4] == 12345.6; }));
    EXPECT_EQ(scales.ScaleArchiveWeights[4], 500.5);
    EXPECT_EQ(scales.ScaleStatusHigh[4], 1);

    // The route through the bunker of weigher 5 binds with that archive weight.
    Tables& t = st.s->tables;
    RouteListRecord& list = t.Routes[0].Equipment;
    list.Count = 3;
    int k = 0;
    for (const int item : { 10, 12, 20 })
        list.Items[size_t(k++)] = qint16(EquipCode(item, 0, t.EquipCodeBase));
    BindRouteScale(*st.plant, 0, 1);
    EXPECT_EQ(st.plant->routeCycle.Scales.ScaleRouteSilo[4], 20);
    EXPECT_EQ(st.plant->routeCycle.Scales.ScaleStartWeights[4], 500.5);
}

}  // namespace
}  // namespace granary
