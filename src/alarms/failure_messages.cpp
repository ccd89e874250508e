#include "alarms/failure_messages.h"

#include "plant/plant_context.h"
#include "model/settings.h"
#include "model/tables.h"
#include "model/main_window_display.h"
#include "util/clock.h"
#include "util/ole_date.h"

namespace granary {

void AddJournalMsg(PlantContext& plant, const QString& text)
{
    QStringList& journal = plant.journal.RecentAlarms;
    // A limit below 1 still keeps the newest line.
    const int limit = std::max<int>(plant.settings.ShortLogFile_Num, 1);
    while (journal.size() >= limit)
        journal.removeLast();
    const QDateTime now = plant.clock.Now();
    journal.prepend(
        FormatDate(now.date()) + QStringLiteral("  ") + FormatTime(now.time()) + QStringLiteral("   ") + text);
}

void ShowFailureMsg(PlantContext& plant, const QString& text)
{
    MainWindowDisplay& window = plant.mainWindow;
    window.FailureMsg = text + QLatin1Char('[') + FormatTime(plant.clock.Now().time()) + QLatin1Char(']');
    window.ShowFailureLine(text);
    window.FailureMsgShown = 1;
    // Two sites copy the failure line to their text board.
    if (plant.settings.Site.SharesFailureBoard())
        window.DisplayMsgPending = true;
    plant.journal.FailureFlash = true;
}

void ClearFailureBoard(PlantContext& plant, const FailureBoardSenders& send)
{
    MainWindowDisplay& window = plant.mainWindow;
    const SiteProfile& site = plant.settings.Site;
    if (site.DrivesFailureBoard()) {
        window.FailureMsgShown = 0;
        window.FailureMsg.clear();
        if (send.board)
            send.board(window.FailureMsg);
    } else if (site.SendsFailureTextToBoardStation()) {
        window.FailureMsgShown = 0;
        // One blank clears the board's station's line.
        window.FailureMsg = QStringLiteral(" ");
        if (send.boardStation)
            send.boardStation(window.FailureMsg);
        window.FailureMsg.clear();
    }
}

void ClearFailureMsg(PlantContext& plant, const QString& text, const FailureBoardSenders& send)
{
    MainWindowDisplay& window = plant.mainWindow;
    if (window.FailureCaption != text || !window.FailureLineVisible)
        return;
    // The board keeps the text with its time, unless the board's station
    // has put the other station's text there since.
    const bool boardShowsIt = window.FailureMsgShown > 0 && window.FailureMsg.startsWith(text + QLatin1Char('['));
    window.HideFailureLine();
    plant.journal.FailureFlash = false;
    if (boardShowsIt)
        ClearFailureBoard(plant, send);
}

}  // namespace granary
