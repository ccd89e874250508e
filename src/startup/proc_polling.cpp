#include "startup/proc_polling.h"

#include "alarms/daily_log.h"
#include "alarms/route_archive.h"
#include "alarms/status_history_load.h"
#include "alarms/status_history_save.h"
#include "model/trend_settings.h"
#include "devices/devices_ini.h"
#include "devices/start_devices.h"
#include "sites/site_tables.h"
#include "engine/run_hours.h"
#include "model/commut_records.h"
#include "exchange/debug_barcodes.h"
#include "exchange/silo_file.h"
#include "interlocks/logic_rules_load.h"
#include "interlocks/sensor_files.h"
#include "startup/station_links.h"
#include "mimic/line_links.h"
#include "model/mnemo_map.h"
#include "routes/sequencing/mill_sequences.h"
#include "routes/sequencing/route_tables.h"
#include "silos/silo_selections.h"
#include "sites/site_startup.h"
#include "startup/bells.h"
#include "startup/control_ini.h"
#include "startup/controllers_ini.h"
#include "startup/crops.h"
#include "startup/device_host_load.h"
#include "startup/field_bus_tcp_links.h"
#include "startup/serial_instruments.h"
#include "startup/hardware_config.h"
#include "startup/load_pictures.h"
#include "startup/mimic_lines.h"
#include "startup/node_lists.h"
#include "startup/path_ini.h"
#include "startup/start_conditions.h"
#include "startup/station.h"
#include "startup/station_options.h"
#include "util/text_lines.h"
#include "model/route_toolbar.h"
#include "model/blast_time.h"
#include "util/clock.h"
#include "util/dialog_service.h"
#include "util/file_lookup.h"
#include "util/program_end.h"
#include "util/vb.h"
#include "util/vb_color.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <algorithm>
#include <memory>

namespace granary {

Q_LOGGING_CATEGORY(lcStartup, "granary.startup")

namespace {

const QString ControllerListAdvice = QStringLiteral("     ЗАДАЙТЕ В РЕДАКТОРЕ СОСТАВ КОНТРОЛЛЕРНОЙ СЕТИ!!");

bool IsFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(FindFileCaseInsensitive(path)).isFile();
}

// A station folder's own file: the folder's name joined with `name`; empty
// when the folder is not set.
QString DataFile(const QString& dataPath, const QString& name)
{
    return dataPath.isEmpty() ? QString() : JoinPath(dataPath, name);
}

// The plan load's objects of the silo-selection elements it made, in
// ascending index order.
void CreateSiloSelections(Tables& tables, const Settings& settings, MimicElements& elements, SiloSelections& silos)
{
    for (int i = 1; i <= tables.EquipCount; ++i) {
        const MimicElementRecord* e = elements.Element(i);
        if (e && e->Kind == MimicElementKind::SiloSelection)
            CreateEquipObject(silos, tables, settings, tables.Equip[size_t(i)].Mode, i);
    }
}

}  // namespace

frmProcPolling::frmProcPolling(Station& station)
    : station_(station)
{
}

void frmProcPolling::Log(const QString& text)
{
    WriteLogLine(station_.runtime.engine.Context(), text, 1);
}

QString frmProcPolling::ControllerListPath() const
{
    return station_.settings.ProjectBase + QStringLiteral("_contr.txt");
}

bool frmProcPolling::Form_Load()
{
    Station& s = station_;
    Settings& set = s.settings;
    StationRuntime& rt = s.runtime;

    ResetTables();
    rt.engine.StopTimers();  // no tick does route-cycle work while the project loads
    rt.cycle.PlanLoaded = false;
    ReadPathIni(s.ProgramFolder(), set);

    // A faulty controllers.ini ends only its own reading: its fault text is
    // shown, and the station runs with what was read.
    LoadControllersIni(s.ProgramFolder(), s.tables.Controllers, s.dialogs);
    InitBitMasks(set, s.tables.Controllers.LitlEndian);
    if (s.tables.Controllers.OPC_Enable)
        LoadOpcClientWindow(s);
    else if (s.tables.Controllers.ModbusTcpWanted)
        LoadModbusTcpWindow(s);

    if (!ReadControlIni(s))
        return false;
    ReadPreFile(s);
    LoadHardwareConfig(set.ProjectBase, rt.startPhases);  // a missing file only leaves the start phases out
    ReadControlMIni(s);
    ReadDebugSettings(s);
    ReadTimeOfBlast(s.ProgramFolder(), set.blast);
    if (set.Site.SharesFailureBoard())
        InitDisplayCharTable(rt.siteStartup);
    ReadBells(set.ProjectBase, s.tables.Bells);
    ReadBellIni();
    if (!CheckControllerListExists())
        return false;
    LoadProjectLists();
    if (!ShowSplashAndCheckProject())
        return false;
    // The device settings are read with the plan and the device host's
    // links with the host: the keys they give their defaults go into the
    // file in one replacement, once the host is loaded.
    CollectedDevicesIniWrites deviceDefaults(rt.startDevices.DevicesIni);
    if (!LoadPlant())
        return false;
    ReadShift();
    LoadRoutesAndMaps();
    OpenControllerPort();
    ArchProgramEnterExit(set, s.clock, s.tables.Operator.Name, 0);
    // An end from outside (a stop signal taken while a message of the rest of
    // the start-up waits for its answer) leaves the exit entry beside this one
    // as a normal end does, also before the exit closers below are in; a fatal
    // end of the start-up leaves none.
    auto exitClosersIn = std::make_shared<bool>(false);
    s.programEnd.AddCloser([&s, exitClosersIn] {
        if (!*exitClosersIn && s.programEnd.EndingCode() == 0)
            ArchProgramEnterExit(s.settings, s.clock, s.tables.Operator.Name, 1);
    });
    // The list is read only now, after the entry line: a bad line ends the
    // program with the entry already in the archive.
    if (!ReadControllerList())
        return false;
    SiteLinks();
    LoadDeviceHost(s);
    deviceDefaults.Save();
    LinkBinBlocks(rt.siloSelections);
    // The first scan initialises outputs and shown states; nothing of the
    // saved run state but the bunkers' quantities comes back.
    rt.cycle.FirstCycle = true;
    rt.cycle.RestoringState = true;
    LoadStatusHistory(set.DataPath, s.tables);
    rt.cycle.RestoringState = false;
    StartTimers();
    // The link windows the project files and the site steps asked for: the
    // TCP channels, the second port, the site links and the exchange with the
    // other stations.
    LoadLinkWindows(s);
    AddExitClosers(s);
    *exitClosersIn = true;
    return true;
}

void AddExitClosers(Station& s)
{
    // Every normal end (the main window closed, a timed run over) saves the
    // run state of that moment, closes the links, and then leaves the exit
    // entry beside the entry of this run. The timers stop first: the event
    // loop may still hand out a tick that fell due with the end, and a scan
    // run after the exit entry would log and archive past it.
    s.programEnd.AddCloser([&s] {
        s.runtime.engine.StopTimers();
        SaveStatusHistory(s.runtime.engine.Context());
        UnloadDeviceHost(s);
        UnloadLinkWindows(s);
        UnloadSerialInstruments(s);
        s.fieldBus.modBusRTU.Unload();
        s.fieldBus.m2000.Unload();
        s.fieldBus.aswik.Unload();
        ArchProgramEnterExit(s.settings, s.clock, s.tables.Operator.Name, 1);
    });
}

void frmProcPolling::ResetTables()
{
    // The checksum tables of the links are constants of the program; nothing
    // is built here. The demonstration speed goes back to real time.
    EnableRealTimeDebug(station_.settings);
    station_.runtime.mainControls.mnuDebugTime1Checked = true;
    InitCommutRecords(station_.tables.Commut);
}

void frmProcPolling::ReadBellIni()
{
    AlarmBells& st = station_.runtime.bellSignals;
    st.Bell1Contr = st.Bell1Card = st.Bell1Chan = 0;
    st.Bell2Contr = st.Bell2Card = st.Bell2Chan = 0;
    const QString path = DataFile(station_.settings.DataPath, QStringLiteral("bell.ini"));
    if (!IsFile(path)) {
        station_.dialogs.Notify(QStringLiteral("ОТСУТСТВУЕТ ФАЙЛ bell.ini,СОДЕРЖАЩИЙ ДАННЫЕ ПО ЗВОНКУ!"));
        return;
    }
    ReadDataBell(station_.settings.ProjectBase, station_.tables.Bells);
    ReadDataStartChann(station_.settings.ProjectBase, station_.tables.Bells);
    std::optional<TextLines> lines = TextLines::Open(FindFileCaseInsensitive(path));
    if (!lines)
        return;
    quint8* bytes[] = { &st.Bell1Contr, &st.Bell1Card, &st.Bell1Chan, &st.Bell2Contr, &st.Bell2Card, &st.Bell2Chan };
    for (quint8* byte : bytes) {
        if (lines->AtEnd())
            return;
        // A value beyond a byte is as faulty as a text: either would leave
        // the bell on another output than the file names.
        const QString line = lines->Read();
        const std::optional<double> value = IsNumeric(line) ? ParseNumber(line.trimmed()) : std::nullopt;
        const std::optional<quint8> b = value ? CByte(*value) : std::nullopt;
        if (!b) {
            station_.dialogs.Notify(QStringLiteral("ОШИБКИ В ФАЙЛЕ bell.ini(ДАННЫЕ ПО ЗВОНКУ)!"));
            return;
        }
        *byte = *b;
    }
}

bool frmProcPolling::CheckControllerListExists()
{
    const QString path = ControllerListPath();
    if (station_.settings.ProjectBase.isEmpty() || !IsFile(path)) {
        station_.dialogs.MsgBox(QStringLiteral("ОТСУТСТВУЕТ ФАЙЛ    ") + path + ControllerListAdvice);
        station_.programEnd.End(1);
        return false;
    }
    return true;
}

void frmProcPolling::LoadProjectLists()
{
    Settings& set = station_.settings;
    ::granary::Tables& t = station_.tables;
    LoadCrops(set, t.Crops);
    LoadCounterList(set, t.Nodes);
    LoadPulseList(set, t.Nodes);
    LoadScalesList(set, t.Nodes);
    if (!set.WorkMode) {
        if (set.Site.SuppressesSensorsInDemo()) {
            station_.runtime.sensorReactions.SensorsSuppressed = true;
            station_.runtime.mainControls.labSensBackColor = VbRgb(255, 0, 0);
            station_.runtime.mainControls.labSensToolTip = QStringLiteral("ДАТЧИКИ ОТКЛЮЧЕНЫ");
        }
        InitDebugBarcodes(set.WorkMode, t.Images);
    }
    LoadStrokeList(set, t.Nodes);
}

bool frmProcPolling::ShowSplashAndCheckProject()
{
    station_.runtime.cycle.PlanLoaded = false;
    if (splash.show)
        splash.show();
    // A project file that names no project would make every project
    // file a bare suffix in the data folder; it is the same fault as no name.
    if (station_.settings.ProjectBase.isEmpty() || station_.settings.ProjectName.isEmpty()) {
        station_.dialogs.MsgBox(QStringLiteral("КРИТИЧЕСКАЯ ОШИБКА ФАЙЛА ПРОЕКТА!ПРОВЕРЬТЕ ФАЙЛ control.ini"));
        station_.programEnd.End(1);
        return false;
    }
    // The questions come while the splash is up and before the plant is
    // built, as its timer would have asked them.
    const bool go = splash.ask ? splash.ask()
                               : AskStartConditions(station_.ProgramFolder(), station_.dialogs, station_.programEnd);
    return go && !station_.programEnd.Ended();
}

bool frmProcPolling::LoadPlant()
{
    Station& s = station_;
    Settings& set = s.settings;
    StationRuntime& rt = s.runtime;
    InitBinBlocksPath(set.DataPath, set.ProjectBase, rt.siloSelections.Blocks);
    // The route editor's crop check switch lives in the plan header.
    ReadCropControl(set.ProjectBase + QStringLiteral(".pln11"), set);
    const PlantModelLoad plan = LoadPictures(set.ProjectBase + QStringLiteral(".pln11"), s.tables, set,
        s.ProgramFolder(), rt.elements, s.dialogs, [this](const QString& line) { Log(line); },
        [&s](int kind, int index, qint32 left, qint32 top) { CreateStationDevice(s, kind, index, left, top); },
        // The device objects the plan makes read their settings' defaults.
        [&s] { LoadDeviceSettings(s); });
    if (plan.Completed && splash.unload)
        splash.unload();
    CreateSiloSelections(s.tables, set, rt.elements, rt.siloSelections);
    LoadMimicLines(set.ProjectBase, s.tables.MimicLineCount, s.tables.MimicLines);
    CreateAllLineLinks(rt.elements, s.tables.MimicLines);
    LoadSiloFile(set.ProjectBase, s.tables.SiloGroups);
    if (set.Site.IsFiltrationPlant()) {
        InitFilterMenus(rt.mainControls.filterMenus);
        rt.sites.ob_TavelunkaF.InitFilterStageNames();
    } else {
        if (!LoadToolbar(set.ProjectBase, set.Site, s.tables.RouteCount, set.NumButtonInLine, s.tables.Toolbars,
                s.dialogs, s.programEnd))
            return false;
        DisableFilterMenus(rt.mainControls.filterMenus);
    }
    LoadSensors();
    BuildEquipGroups(s.tables, s.tables.TubeGroups);
    LoadLogicRules(set.ProjectBase, s.runtime.rules);
    ReadTimeOfWork(s.tables, s.runtime.runHoursInfo, set.ProjectBase, s.ProgramFolder(), s.clock.Now());
    rt.cycle.PlanLoaded = true;
    return true;
}

void frmProcPolling::LoadSensors()
{
    Station& s = station_;
    const SensorLoadReport report = LoadSensorTables(s.settings.ProjectBase, s.tables.EquipCount, s.tables.Sensors);
    for (const QString& line : report.Lines)
        Log(line);
    // Sensors that did not load cannot stop anything: the operator is told
    // at once, not only in the log.
    if (report.SensorsLost())
        s.dialogs.Notify(QStringLiteral("ОШИБКИ В ФАЙЛАХ ДАТЧИКОВ! ЧАСТЬ ДАТЧИКОВ НЕ ЗАГРУЖЕНА, СМ. ЖУРНАЛ"), DialogIcon::Warning);
    Station* station = &s;
    s.tables.Sensors.Saver = MakeSensorSaver(
        s.settings.ProjectBase,
        [station](const QString& line) { WriteLogLine(station->runtime.engine.Context(), line, 1); },
        [station](int equip) { station->links.Sharing.PostNews(1, 0, qint16(equip)); });
}

void frmProcPolling::ReadShift()
{
    const QString path = DataFile(station_.settings.DataPath, QStringLiteral("shift.txt"));
    if (!IsFile(path))
        return;
    station_.runtime.mainControls.cmdRegistrBackColor = VbRgb(0, 255, 0);
    std::optional<TextLines> lines = TextLines::Open(FindFileCaseInsensitive(path));
    if (!lines)
        return;
    ShiftOperator& op = station_.tables.Operator;
    if (!lines->AtEnd())
        op.Name = lines->Read();
    if (!lines->AtEnd())
        op.Code = lines->Read();
}

void frmProcPolling::LoadRoutesAndMaps()
{
    Station& s = station_;
    LoadRouteTable(s.tables, s.settings);
    InitRouteKinds(s.tables, s.tables.Toolbars, s.runtime.routeCycle);
    InitRouteLabelCaptions(s.tables, s.tables.Toolbars, s.runtime.mainWindow);
    LoadStartStopLists(s.tables, s.settings, s.runtime.routeCycle);
    s.runtime.sites.ob_TavelunkaF.LoadCosinePhiList(s.settings.Site, s.ProgramFolder(), s.tables);
    LoadMnemoMap(s.settings.ProjectBase, s.tables.EquipCount, s.tables.MnemoMap);
    LoadTrendSettings(s.ProgramFolder(), s.settings.ProjectName, s.settings.trends);
}

void frmProcPolling::OpenControllerPort()
{
    const Settings& set = station_.settings;
    // Demonstration with a negative work-mode value keeps the port open too.
    if (set.ControllerComPort > 0 && (set.WorkMode || set.WorkModeValue < 0)) {
        if (!station_.link.OpenPort(set.ControllerComPort))
            qCWarning(lcStartup) << "controller port COM" << set.ControllerComPort << "did not open";
    }
}

bool frmProcPolling::ReadControllerList()
{
    const QString path = ControllerListPath();
    std::optional<TextLines> lines = TextLines::Open(FindFileCaseInsensitive(path));
    if (!lines)
        return true;  // vanished since the check: this step only
    std::array<qint16, 32>& list = station_.settings.ControllerList;
    int k = 0;
    while (!lines->AtEnd()) {
        const QString line = lines->Read();
        const std::optional<double> value = IsNumeric(line) ? ParseNumber(line.trimmed()) : std::nullopt;
        const std::optional<qint16> number = value ? CInt(*value) : std::nullopt;
        if (!number || *number < 1 || *number > 31) {
            station_.dialogs.MsgBox(QStringLiteral("ОШИБКА В ФАЙЛЕ   ") + path + ControllerListAdvice);
            station_.programEnd.End(1);
            return false;
        }
        // Lines past the 32nd are still checked, not stored.
        if (k < int(list.size()))
            list[size_t(k)] = *number;
        ++k;
    }
    return true;
}

void frmProcPolling::SiteLinks()
{
    Station& s = station_;
    const SiteProfile& site = s.settings.Site;
    s.runtime.sites.ob_dorv2.LoadCosinePhiList(site, s.ProgramFolder(), s.tables);
    if (site.HasWeightServerLink() && !s.settings.TcpHostName.isEmpty())
        TCP_Connect();
    if (site.HasScaleTerminalPort())
        OpenScalePort(site, s.runtime.siteStartup);
    if (site.HasTripperCars())
        InitSiteTables(site, s.runtime.siteTables);
    if (site.HasIntakeServerLink())
        TCP_Connect();
}

void frmProcPolling::TCP_Connect()
{
    station_.runtime.startup.SideLinkRequested = true;
}

void frmProcPolling::StartTimers()
{
    Station& s = station_;
    s.runtime.engine.Start();
    s.links.Remote.PlantLoaded();
    s.link.SetTxTimeout(150);
    if (s.settings.Site.HasCommutTimer())
        s.tables.Commut.TimerCommutEnabled = true;
}

}  // namespace granary
