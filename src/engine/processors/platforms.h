#pragma once
// Unloading platforms on the mimic: each platform's barcode reader element
// (also the platform's drive) and its automatic unloader's picture, and what
// the intake server's answers do to them. The state they share is the
// plant's TruckIntake (exchange/truck_intake.h).
#include <QString>
#include <QtGlobal>

namespace granary {

struct PlantContext;

// Per-scan handling of an unloading platform's reader (picture type 37):
// the platform sensor and release input, then a card the reader reported.
void ProcessPlatform(PlantContext& plant, int equip);
// Shows or hides an automatic unloader's picture (picture type 38) as its
// platform asks.
void ShowPlatformTip(PlantContext& plant, int equip);

// An accepted truck (1) or staff confirmation (2) answer of the intake server.
void PlatformEvent(PlantContext& plant, qint16 code, const QString& line);
// A refused truck (-1) or staff confirmation (-2).
void AskSiloChange(PlantContext& plant, qint16 code);
// Lets the server's answers reach the two above; the station installs it once
// on the context the answers are to act on.
void InstallIntakeAnswers(PlantContext& plant);

// The question window in an intake mode (2..7): through the window the main
// window installs, else its text as a message.
void ShowIntakeWindow(PlantContext& plant, qint16 mode);
// Switches a platform's drive on or off (the controllers in network mode,
// the simulated plant in demonstration mode).
void SwitchPlatformDrive(PlantContext& plant, int equip, bool on);

}  // namespace granary
