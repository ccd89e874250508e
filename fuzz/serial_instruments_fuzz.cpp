// The answers of the serial instruments from arbitrary bytes, each after its
// link sent a request: the DCON decoder (digital, status and analog
// requests), the Modbus ASCII receiver and decoder, and the inverter reply.
// Nothing may crash, the counters stay within their ranges and every stored
// DCON reading is a number.
#include "fieldbus/dcon_master.h"
#include "fieldbus/field_bus_images.h"
#include "fieldbus/field_bus_state.h"
#include "fieldbus/inverter_telegram.h"
#include "fieldbus/modbus_ascii_master.h"
#include "fieldbus/modbus_options.h"
#include "link/byte_link.h"
#include "model/images.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>

using namespace granary;

namespace {

// Aborting is how a broken expectation reaches the fuzzer: it ends the process, so the input at
// hand is kept as a crash.
void Require(bool ok)
{
    if (!ok)
        std::abort();
}

// A link that is open at once and never has output waiting, so the masters can send their requests
// without a port. ReadAll stays empty because the input bytes are handed straight to each master's
// receive method instead.
class SinkLink : public ByteLink
{
public:
    bool IsOpen() const override { return true; }
    qint64 BytesToWrite() const override { return 0; }
    bool Write(const QByteArray&) override { return true; }
    QByteArray ReadAll() override { return {}; }
};

// The links' settings, written once: three DCON requests, three Modbus ASCII
// nodes of device 3 (functions 4, 2 and 7) and the inverter link.
struct Setup
{
    Setup()
    {
        // Opening a file for writing does not create its directory, so DATA has to exist before
        // the settings file is opened.
        Require(dir.isValid() && QDir(dir.path()).mkpath(QStringLiteral("DATA")));
        QFile ini(dir.path() + QStringLiteral("/DATA/zizazoz_e.ini"));
        Require(ini.open(QIODevice::WriteOnly));
        ini.write("[DCON]\r\nEnabled=True\r\nCommPort=1\r\nSettings=9600,n,8,1\r\nreq1=@0A\r\nreq2=$016\r\nreq3=#02\r\n"
                  "[ModbusASCII]\r\nEnabled=True\r\nTypeCommunication=CommPort\r\nCommPort=2\r\nCommSets=9600,n,8,1\r\n"
                  "SSNumNodes=3\r\nSSRequestNode=3,4,2,0,1;3,2,0;3,7,0\r\nSSPeriodicity=0;0;0\r\n"
                  "[DANFUSS]\r\nCommPort=3\r\nSettings=9600,n,8,1\r\n");
    }
    int argc = 1;
    // QCoreApplication keeps references to argc and argv for its whole life, so these members must
    // stay declared before app, which is built after them and destroyed before them.
    char name[6] = "fuzz";
    char* argv[2] = { name, nullptr };
    QCoreApplication app { argc, argv };
    QTemporaryDir dir;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Static because a process may hold only one QCoreApplication; the settings file is also
    // written just once and reused by every input.
    static Setup setup;
    if (size < 1)
        return 0;
    // The first byte chooses both the link and the number of ticks. For example 38 gives 38 % 5 =
    // 3, the Modbus ASCII branch, and 38 / 5 % 4 + 1 = 4 ticks.
    const int choice = data[0] % 5;
    const int ticks = data[0] / 5 % 4 + 1;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size) - 1);
    Images images;
    FieldBusImages bus;
    FieldBusState state;
    ModbusLinkOptions options;
    SinkLink link;
    const auto always = [] { return true; };

    if (choice < 3) {
        frmDCON dcon;
        dcon.Bind(DconWiring { setup.dir.path(), always, &images, &bus, &state });
        dcon.UseLink(&link);
        dcon.Load();
        Require(dcon.Loaded());
        // Choices 0, 1 and 2 tick one, two and three times, one count for each of the three
        // requests in the settings.
        for (int k = 0; k <= choice; ++k)
            dcon.TransmitTick();
        dcon.ReceiveDataDCON(bytes);
        for (int m = 0; m < DconModules; ++m) {
            for (int c = 0; c < DconModules; ++c) {
                const QVariant v = bus.DconValues(m, c);
                // An invalid QVariant means no reading was stored, which is allowed; a stored one
                // must not be infinite or NaN.
                Require(!v.isValid() || std::isfinite(v.toDouble()));
            }
        }
    } else if (choice == 3) {
        frmModbusAsc asc;
        asc.Bind(ModbusAsciiWiring { setup.dir.path(), always, SiteProfile(), &bus, &images, &state, &options });
        asc.UseLink(&link);
        asc.Load();
        Require(asc.Loaded());
        for (int k = 0; k < ticks; ++k)
            asc.Tick();
        asc.ComPortRecieve(bytes);
        for (int d = 0; d < ModbusAscDevices; ++d)
            Require(bus.MbAscNoReply(d) >= 0 && bus.MbAscNoReply(d) <= frmModbusAsc::NoAnswerLimit);
        asc.Unload();
    } else {
        InverterTelegramRequests queue;
        frmDanfuss danfuss;
        danfuss.Bind(InverterTelegramWiring { setup.dir.path(), always, &queue, &images });
        danfuss.UseLink(&link);
        danfuss.Load();
        Require(danfuss.Loaded());
        danfuss.ReceiveDanfossBytes(bytes);
        // The reply is closed explicitly, since no timer or event loop runs here to notice that
        // the bytes have ended.
        danfuss.EndOfReply();
    }
    for (const qint16 count : state.BusReplyCount)
        Require(count >= 0 && count <= frmDCON::ReplyCountLimit);
    return 0;
}
