#pragma once
// The operator's failure line and the short message journal: how the scan,
// the sensors, the routes and the devices report a failure.
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace granary {

struct PlantContext;

struct MessageJournal
{
    // Newest line first; never longer than ShortLogFile_Num lines (at least one).
    QStringList RecentAlarms;
    // Set with every failure text: the main window blinks the failure line
    // until the operator clicks it.
    bool FailureFlash = false;
};

// Adds "<date>  <time>   <text>" at the head of the journal.
void AddJournalMsg(PlantContext& plant, const QString& text);
// Shows `text` in the failure line and keeps it with its time in FailureMsg.
void ShowFailureMsg(PlantContext& plant, const QString& text);
// Takes `text` off the failure line, as the operator's click does, when the
// line still shows it: the fault it told of is over. Another text stays.
void ClearFailureMsg(PlantContext& plant, const QString& text);

}  // namespace granary
