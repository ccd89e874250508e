#pragma once
// The operator's failure line and the short message journal: how the scan,
// the sensors, the routes and the devices report a failure.
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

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

// Where the two sites that share a failure text board tell it that the
// failure line went: the board's own station rewrites the board ("dorv2"),
// the other one passes the text to that station ("dorv3"). A sender not
// given sends nothing.
struct FailureBoardSenders
{
    std::function<void(const QString& text)> board;
    std::function<void(const QString& text)> boardStation;
};

// Takes the failure off the site's text board and forgets it, as the
// operator's click on the failure line does; other sites keep the text.
void ClearFailureBoard(PlantContext& plant, const FailureBoardSenders& send);
// Takes `text` off the failure line, as the operator's click does, when the
// line still shows it: the fault it told of is over. Another text stays. The
// site's text board follows the line where it still shows that failure.
void ClearFailureMsg(PlantContext& plant, const QString& text, const FailureBoardSenders& send);

}  // namespace granary
