/*
 * Binds the Modbus TCP and OPC client windows to the station's tables and callbacks, then loads
 * them. Each window is bound before its load, and a successful load registers an unload with the
 * program end.
 */
#include "startup/field_bus_tcp_links.h"

#include "commands/output_write.h"
#include "mimic/element_display.h"
#include "plant/plant_context.h"
#include "startup/station.h"
#include "util/program_end.h"

namespace granary {

void LoadModbusTcpWindow(Station& s)
{
    frmModbusTCP& window = s.fieldBus.modbusTCP;
    // A second call must not bind again or register a second closer.
    if (window.Loaded())
        return;
    PlantContext& plant = s.runtime.engine.Context();
    ModbusTcpWiring w;
    w.controllers = &s.tables.Controllers;
    w.requests = &plant.commands.ModbusTcp;
    w.images = &s.tables.Images;
    w.linkLost = &s.fieldBus.plcLinkLost;
    // The work mode is read through a callback, so a later change of the setting is seen without a
    // new Bind.
    w.workMode = [&s] { return s.settings.WorkMode; };
    w.writeOutput = [&plant](int node, int card, int channel, int value) {
        WriteOutput(plant, node, card, channel, value, 0);
    };
    w.frequencyCount = [&plant] { return int(plant.valueLinks.FrequencyValues.size()); };
    w.showFrequency = [&plant](int inverter, int value) {
        // The map leads from the inverter number to its mimic element. An inverter without an
        // entry, or with no element behind it, is passed over.
        const auto it = plant.valueLinks.FrequencyValues.find(inverter);
        if (it == plant.valueLinks.FrequencyValues.end())
            return;
        if (ElementDisplayRecord* d = plant.mimic.Element(it->second)) {
            d->FreqText = QString::number(value) + QStringLiteral(" Гц");
            // The serial advances with each read-back, even when the text is the same as before.
            ++d->FreqTextSerial;
        }
    };
    window.Bind(std::move(w));
    window.Load();
    if (window.Loaded())
        s.programEnd.AddCloser([&window] { window.Unload(); });
}

void LoadOpcClientWindow(Station& s)
{
    frmOPCClientInside& window = s.fieldBus.opcClientInside;
    if (window.Loaded())
        return;
    PlantContext& plant = s.runtime.engine.Context();
    OpcClientWiring w;
    w.controllers = &s.tables.Controllers;
    w.images = &s.tables.Images;
    w.server = &s.fieldBus.opcServer;
    w.linkLost = &s.fieldBus.plcLinkLost;
    w.workMode = [&s] { return s.settings.WorkMode; };
    w.firstScanCycle = [&plant] { return plant.cycle.FirstCycle; };
    window.Bind(std::move(w));
    window.Load();
    // The end of the program disconnects from the server in work mode.
    if (window.Loaded())
        s.programEnd.AddCloser([&window] { window.Unload(); });
}

}  // namespace granary
