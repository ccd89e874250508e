#pragma once
// The plant a project belongs to, matched once from the project name when
// control.ini is read. Code that behaves differently on one plant asks the
// profile what that plant has instead of comparing the project name, so the
// names stay in one place and a misspelt literal cannot switch a site off.
#include <QString>

namespace granary {

// The plants with behaviour of their own. Every other project is `Other`.
enum class SiteId {
    Other,
    Melkatorn,  // "мелькаторн", also issued as "doridazuru" and "волдеринка"
    Dorv2,
    Dorv3,
    Zhuvaleno,  // "жувалено"
    Daderivavu,  // "Daderivavu_"
    Tavelunka,
    Dulrek2,
    Gurtelev,
    Plovk,
    Trusvelan2,
    Tolmarek2,
    GorvendaR,
    GorvendaR1,
    Dalsk,  // "DALSK"
    Kastelmor1,  // "KASTELMOR_1"
    Vezazaravar,
    Qarnev,
    TalvDun1,  // "TalvDun1"
    Dorv2Urz,  // "Dorv2_URZ"
    GorvendaElev,
    Balnirov,  // "BALNIROV"
    Balnirov1,  // "BALNIROV1"
    Kelmadanka,  // "Кельмаданка"
};

class SiteProfile
{
public:
    constexpr SiteProfile() = default;
    constexpr explicit SiteProfile(SiteId id)
        : id_(id)
    {
    }

    constexpr SiteId Id() const { return id_; }

    // Three tripper cars with fixed stops, and gate systems 2 and 3 that
    // drive a gate and a machine of their own per outlet.
    constexpr bool HasTripperCars() const { return id_ == SiteId::Melkatorn; }
    // The truck and wagon intake server on this computer (port 17000).
    constexpr bool HasIntakeServerLink() const { return id_ == SiteId::Melkatorn; }
    // The weight server over TCP (port 2541 of the configured host), queried
    // periodically, and its weight display on the controller link.
    constexpr bool HasWeightServerLink() const { return id_ == SiteId::Gurtelev; }

    // The failure-message text board two stations share: both copy their
    // failure line to it, with the board's own character set.
    constexpr bool SharesFailureBoard() const { return id_ == SiteId::Dorv2 || id_ == SiteId::Dorv3; }
    // The station that drives that board and listens for the other's text.
    constexpr bool DrivesFailureBoard() const { return id_ == SiteId::Dorv2; }
    // The station that passes its failure text to the board's station.
    constexpr bool SendsFailureTextToBoardStation() const { return id_ == SiteId::Dorv3; }
    // Mimic lines coloured from the flap positions.
    constexpr bool ColoursLinesByFlaps() const { return id_ == SiteId::Dorv2; }
    // The site interlock object of the board's station runs every scan.
    constexpr bool RunsBoardStationInterlocks() const { return id_ == SiteId::Dorv2; }
    // Power-factor watch from DATA/dorv3_CosinePhi.lst.
    constexpr bool WatchesCosinePhi() const { return id_ == SiteId::Dorv3; }
    // The route toolbar is read but shows no workplace buttons.
    constexpr bool HidesWorkplaceButtons() const { return id_ == SiteId::Dorv3; }

    // The filtration plant: filter menus and filter cycle in place of the
    // workplace toolbar; free routes keep their label colour.
    constexpr bool IsFiltrationPlant() const { return id_ == SiteId::Daderivavu; }
    // Power-factor list <ProjectBase>_CosinePhi.lst.
    constexpr bool HasProjectCosinePhiList() const { return id_ == SiteId::Daderivavu; }
    // Grain regulators read their input from the scaled analog values.
    constexpr bool RegulatorsReadAnalogValues() const { return id_ == SiteId::Daderivavu; }
    // The inverters answer the two state values in the other order.
    constexpr bool SwapsInverterStateValues() const { return id_ == SiteId::Daderivavu; }

    // Demonstration runs with the sensors switched off.
    constexpr bool SuppressesSensorsInDemo() const { return id_ == SiteId::Zhuvaleno; }
    // The timer of the shared-folder exchange between stations runs.
    constexpr bool HasCommutTimer() const { return id_ == SiteId::Zhuvaleno; }

    // The ICP CON modules are polled in work mode.
    constexpr bool HasIcpConLink() const { return id_ == SiteId::Tavelunka; }

    // Writes the last-data file at the first scan.
    constexpr bool WritesLastDataFile() const { return id_ == SiteId::Dulrek2; }
    // Text fields show the scale totals.
    constexpr bool HasScaleTotalFields() const { return id_ == SiteId::Dulrek2; }
    // Machines are shown as valves.
    constexpr bool ShowsMachinesAsValves() const { return id_ == SiteId::Dulrek2; }

    // Scales are polled with command 39 in place of 37.
    constexpr bool PollsScalesWithCommand39() const { return id_ == SiteId::Plovk; }

    // Controller 4's inputs, gate moves and flap read-back go over the
    // Modbus ASCII link.
    constexpr bool HasModbusAscPlantIo() const { return id_ == SiteId::Trusvelan2 || id_ == SiteId::Tolmarek2; }
    // Text fields not on Modbus ASCII show a weighing terminal.
    constexpr bool HasWeighingTerminalFields() const { return id_ == SiteId::Trusvelan2 || id_ == SiteId::Tolmarek2; }
    // Every text field is read over Modbus ASCII.
    constexpr bool HasModbusAscTextFields() const { return id_ == SiteId::GorvendaR || id_ == SiteId::GorvendaR1; }
    // The site's Modbus ASCII scales report kilograms: no gram conversion,
    // and their value replies are two bytes shorter.
    constexpr bool ModbusAscScalesInKg() const { return id_ == SiteId::Dorv2Urz; }
    // Function-2 replies of the Modbus ASCII link fill only the input bytes.
    constexpr bool ModbusAscInputBytesOnly() const { return id_ == SiteId::Dulrek2; }

    // The scale terminal on the second serial port.
    constexpr bool HasScaleTerminalPort() const { return id_ == SiteId::Dalsk; }
    // Pulse outputs of the site's DCON modules at route start.
    constexpr bool HasDconPulseOutputs() const { return id_ == SiteId::Kastelmor1; }
    // The site controller's values are polled.
    constexpr bool PollsSiteController() const { return id_ == SiteId::Vezazaravar; }
    // Gate 67 opens by itself when a machine of route index 1 stops.
    constexpr bool HasGateInterlock() const { return id_ == SiteId::Vezazaravar; }
    // Item 18 started and stopped after item 84 by a timed interlock.
    constexpr bool HasLeadFollowInterlock() const { return id_ == SiteId::Balnirov; }
    // Two timed pulses on one controller output each morning and evening.
    constexpr bool HasTimedOutputPulses() const
    {
        return id_ == SiteId::Balnirov || id_ == SiteId::Balnirov1;
    }
    // Two groups of machines stopped when a watched machine stops; the head
    // of route index 1 stopped with its failure.
    constexpr bool HasProtectiveStop() const { return id_ == SiteId::Kelmadanka; }
    // Routes start with the milling crop, not chosen by the operator.
    constexpr bool FixesMillingCrop() const { return id_ == SiteId::Dorv2 || id_ == SiteId::Kelmadanka; }

    // Bunker sensors outside every route raise no message.
    constexpr bool MutesBunkersOffRoute() const { return id_ == SiteId::Qarnev; }
    // The bell reset only clears the bell states: the site's own hook drives its bells.
    constexpr bool StopsBellsBySiteHook() const { return id_ == SiteId::Kastelmor1; }
    // The line lamps of panel controller 22 are switched on at the first scan.
    constexpr bool HasLineLampPanel() const { return id_ == SiteId::Qarnev; }
    // The equipment event history shows the two values stored with an event.
    constexpr bool ShowsEventValues() const { return id_ == SiteId::TalvDun1; }

    // Gates are worked from the flap switch window: the gate menu offers no
    // switching or repair items.
    constexpr bool GatesWorkedFromFlapSwitch() const { return id_ == SiteId::TalvDun1; }
    // Text fields and value outputs of these plants open no pop-up menu.
    constexpr bool HasTextFieldMenu() const { return id_ != SiteId::Dulrek2 && id_ != SiteId::Dorv2Urz; }
    constexpr bool HasPutValueMenu() const { return id_ != SiteId::Dulrek2; }
    // The repair label opens the purge-time window instead of the repair list.
    constexpr bool RepairLabelOpensBlastWindow() const
    {
        return id_ == SiteId::Tolmarek2 || id_ == SiteId::Trusvelan2;
    }
    // A right click on a route label opens the route options.
    constexpr bool HasRouteLabelMenu() const { return id_ != SiteId::Daderivavu; }
    // The gate menu's timed opening opens the flap-switch window in place of
    // the gate operation windows.
    constexpr bool OpensFlapSwitchForGates() const { return id_ == SiteId::TalvDun1; }
    // The register machine dialog's sensor button opens the controller sensor
    // window for data source 2 and nothing for data source 3.
    constexpr bool OpensControllerSensorsForRegisters() const { return id_ == SiteId::GorvendaElev; }

    friend constexpr bool operator==(SiteProfile, SiteProfile) = default;

private:
    SiteId id_ = SiteId::Other;
};

// The profile of a project name exactly as control.ini gives it: case,
// blanks and look-alike letters count, so a near miss is `Other`.
SiteProfile MatchSiteProfile(const QString& projectName);

}  // namespace granary
