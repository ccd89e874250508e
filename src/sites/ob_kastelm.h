#pragma once
// Project "KASTELMOR_1": its bells and a few pulse outputs sit on two DCON
// digital output modules, 0A and 0B. The main window's control and bell
// buttons and a bunker's sensor trip set bits of a module's output word; a
// pulse timer per module clears them again. Commands go to the DCON link's
// queue through `addAsincData`, which the station installs (the link is a
// window of the station, above the hooks).
#include <QByteArray>
#include <QtGlobal>

#include <functional>

namespace granary {

struct PlantContext;

class KastelmSite
{
public:
    // The main window's button cmdControl(index): 135/136 start a manual
    // pulse on 0A/0B, 137/138 clear all but the further outputs.
    void SiteControlCommand(PlantContext& plant, int index);
    // The bell buttons: the bell bit of both modules on / off.
    void ManualBellOn(PlantContext& plant);
    void ManualBellOff(PlantContext& plant);
    // A new trip of a bunker's sensor: its linked items' bits, and their pulse.
    void SiteStartOutputs(PlantContext& plant, int index);
    // Every scan, after the machines and before the interlock rules.
    void SitePulseTick(PlantContext& plant);
    // The bell module switches no output of its own on this site.
    void SiteBellStart(PlantContext&) { }
    void SiteBellStop(PlantContext&) { }

    bool PulseActive(int module) const { return Pulse(module).Active; }
    qint32 PulseTime(int module) const { return Pulse(module).TimeMs; }

    // "@", the module address and the output value as two hexadecimal digits
    // each, CR.
    static QByteArray Command(int module, int value);

    std::function<void(const QByteArray& command)> addAsincData;

private:
    struct PulseTimer
    {
        bool Active = false;
        qint32 TimeMs = 0;
    };
    PulseTimer& Pulse(int module) { return module == ModuleA ? pulseA_ : pulseB_; }
    const PulseTimer& Pulse(int module) const { return module == ModuleA ? pulseA_ : pulseB_; }
    void Queue(int module, int value);

public:
    static constexpr int ModuleA = 10;
    static constexpr int ModuleB = 11;

private:
    PulseTimer pulseA_;
    PulseTimer pulseB_;
};

}  // namespace granary
