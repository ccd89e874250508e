/*
 * Connects the device exchange host to the rest of the station. The device settings are read
 * first, device objects are then made for plan items, and loading the host hands it callbacks for
 * logs, the log database and the milling blend window. The callbacks hold references into the
 * station, which must therefore outlive the host.
 */
#include "startup/device_host_load.h"

#include "alarms/log_file.h"
#include "alarms/process_records.h"
#include "commands/command_layer.h"
#include "devices/humidifier.h"
#include "devices/start_devices.h"
#include "devices/urz_device.h"
#include "startup/station.h"

namespace granary {

namespace {

// Adapts CLogFile to the DeviceLog interface, so the devices can write lines without knowing the
// log class.
class DeviceLogFile : public DeviceLog
{
public:
    explicit DeviceLogFile(const Clock& clock) : log_(clock) {}
    bool Init(const QString& folder, const QString& fileName) { return log_.Init(folder, fileName); }
    void WriteLn(const QString& line, bool before, bool after) override { log_.WriteLn(line, before, after); }

private:
    CLogFile log_;
};

}  // namespace

void LoadDeviceSettings(Station& station)
{
    frmStartDevices& host = station.runtime.startDevices;
    LoadDevicesSettings(
        host.DevicesIni, station.settings.ProjectBase, host.Settings, station.settings.devicesCommon, &host.MainPicture);
}

void CreateStationDevice(Station& station, int kind, int index, qint32 left, qint32 top)
{
    CreateDevice(kind, station.runtime.startDevices, station.runtime.engine.Context(), index, left, top);
}

void LoadDeviceHost(Station& station)
{
    PlantContext& plant = station.runtime.engine.Context();
    const DeviceSettings& settings = station.runtime.startDevices.Settings;
    DeviceHostServices services;
    services.commandPort = &plant.commands.DevicePort;
    services.workMode = &plant.commands.Devices;
    const Clock& clock = station.clock;
    services.openLog = [&clock](const QString& folder, const QString& fileName) -> std::unique_ptr<DeviceLog> {
        auto log = std::make_unique<DeviceLogFile>(clock);
        // A log whose Init fails is dropped and the caller gets null, so the host has to expect a
        // missing log.
        if (!log->Init(folder, fileName))
            return nullptr;
        return log;
    };
    // The settings are captured by reference, so the intervals and the flag are taken as they
    // stand when the database is opened. They are set before OpenLogDBAndStart runs, and its
    // result becomes both LogDBActive and the answer to the host.
    services.openLogDB = [&plant, &settings](const QString& path, const QString& params) {
        ProcessRecords& logs = plant.processLog;
        logs.HumidifiersLogIntervalMs = settings.HumidifiersLogDBWriteInterval;
        logs.SuspensionsLogIntervalMs = settings.SuspensionsLogDBWriteInterval;
        logs.ForDBLogsEnabled = settings.DevicesForLogDBLogFlag;
        logs.LogDBActive = OpenLogDBAndStart(plant, path, params);
        return logs.LogDBActive;
    };
    services.closeLogDB = [&plant] {
        CloseLogDB(plant);
        plant.processLog.LogDBActive = false;
    };
    services.writeEndLogToFile = [&plant] { WriteEndLogToFile(plant); };
    services.openMillingBlend = [&station](const std::array<int, 4>& regulators) {
        // The hook is tested at call time, so it may be set after the host was loaded; until then
        // the request does nothing.
        if (station.runtime.openMillingBlend)
            station.runtime.openMillingBlend(regulators);
    };
    // The log database reads the humidifiers' values from their objects.
    plant.processLog.humidifierValues = [&plant](int equip) { return HumidifierValuesOf(plant.devices, equip); };
    ShowStartDevicesForm(plant, station.runtime.startDevices, std::move(services));
}

void UnloadDeviceHost(Station& station)
{
    UnloadDevices(station.runtime.engine.Context(), station.runtime.startDevices);
}

}  // namespace granary
