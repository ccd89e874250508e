#pragma once
// The workplace toolbar of the main window: one workplace per route (at most
// 24), configured in <ProjectBase>.tol, 24 records of 196 bytes written by the
// project's configuration tools. Kept as data; the window paints it.
#include "model/site_profile.h"

#include <QString>
#include <array>

namespace granary {

class DialogService;
class ProgramEnd;

inline constexpr int ToolbarRecordSize = 196;
inline constexpr int ToolbarRecords = 24;

struct ToolbarRecord
{
    QString Name;  // 64 characters: tool tip of the workplace's start button
    QString Label;  // 4 characters: caption of the route status label
    qint16 RouteKind = 0;  // 1 = mill route
    quint8 Blocked = 0;  // initial block mark of the route
    quint8 NoStopOnFailure = 0;  // initial "keep starting on a failure" mark
    quint8 SkipRepairCheck = 0;  // no refusal of a start while a device of the route is in repair
    quint8 MillOption = 0;
    qint16 LabelWidth = 0;  // twips; below 500 counts as 500
    quint8 ExtraFlag = 0;  // set when ExtraText is filled
    QString ExtraText;  // 15 characters
    qint16 Picture = 0;  // image of the start button; 0 or less: the workplace number
    quint8 AltPictures = 0;  // the start button shows Picture + 25
    quint8 AddBranchOn = 0;  // record 1 only: the route toolbar offers "add branch"
};

// Record `k` (0-based) of a toolbar file; bytes past the end read as zeros.
ToolbarRecord ReadToolbarRecord(const QByteArray& file, int k);

// What the workplace buttons of one route show.
struct WorkplaceButtonState
{
    bool Visible = false;
    bool Enabled = false;
    qint16 Picture = 0;
    QString StartToolTip;
    QString StopToolTip;  // "НЕМЕДЛЕННЫЙ СТОП: " and the name
};

struct RouteToolbars
{
    std::array<ToolbarRecord, ToolbarRecords> Toolbars {};
    std::array<WorkplaceButtonState, ToolbarRecords> Workplaces {};
    // Per route: starting is not refused while a device of the route is in repair.
    std::array<bool, ToolbarRecords> NoRepairCheck {};
    // Option of the route toolbar taken from record 1.
    bool AddBranchEnabled = false;
    // Button widths the workplace toolbar grew by (one per button of its first row).
    int Toolbar2Widenings = 0;
};

// Reads <projectBase>.tol and sets up the workplaces of routes 1 .. routeCount
// (at most 24). A missing file shows "ОТСУТСТВУЕТ ФАЙЛ!<path>РАБОТА
// НЕВОЗМОЖНА!", ends the program and returns false.
bool LoadToolbar(const QString& projectBase, const SiteProfile& site, int routeCount, qint16 numButtonInLine,
    RouteToolbars& toolbars, DialogService& dialogs, ProgramEnd& programEnd);
// The same for the site that `projectName` names.
bool LoadToolbar(const QString& projectBase, const QString& projectName, int routeCount, qint16 numButtonInLine,
    RouteToolbars& toolbars, DialogService& dialogs, ProgramEnd& programEnd);

}  // namespace granary
