#pragma once
// The trend recording switch and folder, DATA/<ProjectName>_graf.ini under
// the program folder, section "General": "GrafEnabled" and "PathToData"
// (a folder relative to the program folder, default "\ARJ\GRAFDATA\").
#include <QString>

namespace granary {

struct TrendSettings
{
    bool TrendEnabled = false;
    QString TrendDataPath;  // absolute, ending with '/'; empty while recording is off
};

// Creates the default trend folder ARJ/GRAFDATA when ARJ exists; without ARJ
// it ends there and recording stays off. A missing settings file is created
// empty (recording off); missing keys are written back with their defaults.
void LoadTrendSettings(const QString& programFolder, const QString& projectName, TrendSettings& trends);

}  // namespace granary
