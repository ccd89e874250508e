// The remote command server's framing and parser on arbitrary client bytes,
// cut into pieces at places the input chooses. What the framer hands on and
// keeps must add up to what arrived (unless it dropped an endless message),
// every text it hands on ends in "!", it never keeps more than its limit, and
// the parser applies whatever it gets to a small command table without
// touching a socket.
#include "exchange/remote_command_server.h"
#include "model/main_window_display.h"
#include "model/tables.h"
#include "util/cp1251.h"

#include <cstdlib>

using namespace granary;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const qsizetype piece = (data[0] & 0x3F) + 1;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const qsizetype total = qsizetype(size) - 1;

    static Tables tables = [] {
        Tables t;
        t.EquipCount = 3;
        t.Equip.assign(4, EquipRecord {});
        t.EquipState.assign(4, EquipStateRecord {});
        t.Equip[2].InUse = 1;
        t.Routes.assign(3, RouteRecord {});
        t.Routes[0].Status = 4;
        return t;
    }();
    RemoteReport remote;
    remote.BarCode = true;
    remote.RouterCommands = { { QStringLiteral("A"), QStringLiteral("0,1") }, { QStringLiteral("Close"), QStringLiteral("x") } };
    remote.Auto = { { QStringLiteral("2"), QStringLiteral("A"), QStringLiteral("0"), QStringLiteral("1") } };
    RegisterRemoteRoute(remote, 0, QStringLiteral("A-->B"));
    MainWindowDisplay display;
    RemoteCommandServer server(tables);
    server.Attach(remote, display);
    remote.Relisten = [] { return false; };

    RemoteCommandFramer framer;
    QByteArray handed;
    bool dropped = false;
    for (qsizetype at = 0; at < total; at += piece) {
        const qsizetype n = std::min(piece, total - at);
        const RemoteCommandFramer::Result r = framer.Feed(QByteArrayView(bytes + at, n));
        if (!r.Text.isEmpty() && !r.Text.endsWith('!'))
            std::abort();
        if (framer.Buffered() > RemoteCommandFramer::MaxRest)
            std::abort();
        dropped = dropped || r.Dropped;
        handed += r.Text;
        server.ParsCommand(FromCp1251(r.Text));
        server.TimerRouterMonitor_Timer();
    }
    const QByteArray rest = framer.TakeRest();
    if (!dropped && handed + rest != QByteArray(bytes, total))
        std::abort();
    server.ParsCommand(FromCp1251(rest));
    return 0;
}
