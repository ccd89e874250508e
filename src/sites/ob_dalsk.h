#pragma once
// Project "DALSK": a weighing terminal on the second serial port (its line
// reader lives with the port in the exchange) and the day's scale report
// file, which outside programs look for in the scale folder each time a route
// enters its working state.
#include <QDate>
#include <QString>

namespace granary {

struct PlantContext;

class DalskSite
{
public:
    // "01_" + two-digit year + month + day, month and day without leading
    // zeros: 11 January and 1 November share one name, as the outside
    // programs expect.
    static QString ScaleReportName(const QDate& day);
    // The folder the report files lie in, below the program folder.
    static QString ScaleReportFolder(const QString& programFolder);
    // Creates the day's file empty when it is missing; an existing file keeps
    // its content. A folder or file that cannot be made writes one log line;
    // the route enters its working state all the same.
    void WriteScaleReport(PlantContext& plant);
};

}  // namespace granary
