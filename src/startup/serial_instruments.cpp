/*
 * Hands each serial link the program folder, the work mode and the station's shared tables and
 * queues, and later unloads the same four links.
 */
#include "startup/serial_instruments.h"

#include "commands/command_layer.h"
#include "fieldbus/link_windows.h"
#include "sites/site_hooks.h"
#include "startup/station.h"

namespace granary {

void BindSerialInstruments(Station& station)
{
    StationRuntime& rt = station.runtime;
    FieldBusWindows& windows = station.fieldBus;
    Settings& settings = station.settings;
    const QString folder = station.ProgramFolder();
    // The mode is read at each call, so the links see later changes. The function keeps a
    // reference to the settings, which must outlive the links.
    const auto workMode = [&settings] { return settings.WorkMode; };
    windows.modbusAsc.Bind(ModbusAsciiWiring { folder, workMode, settings.Site, &rt.busImages, &station.tables.Images,
        &rt.fieldBus, &rt.modbus });
    windows.danfuss.Bind(InverterTelegramWiring { folder, workMode, &rt.commands.Danfuss, &station.tables.Images });
    windows.dcon.Bind(DconWiring { folder, workMode, &station.tables.Images, &rt.busImages, &rt.fieldBus });
    windows.icpCon.Bind(IcpConWiring { folder, workMode });
    rt.commands.IcpCon = &windows.icpCon;
    // A site's output modules take their commands through the link's queue.
    rt.sites.ob_Kastelm.addAsincData = [&dcon = windows.dcon](const QByteArray& command) {
        // The callback holds a reference to the DCON link inside the station, so it must not be
        // called after that link is gone.
        dcon.AddAsincData(command);
    };
}

void UnloadSerialInstruments(Station& station)
{
    FieldBusWindows& windows = station.fieldBus;
    windows.modbusAsc.Unload();
    windows.danfuss.Unload();
    windows.dcon.Unload();
    windows.icpCon.Unload();
}

}  // namespace granary
