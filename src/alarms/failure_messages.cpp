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

void ClearFailureMsg(PlantContext& plant, const QString& text)
{
    MainWindowDisplay& window = plant.mainWindow;
    if (window.FailureCaption != text || !window.FailureLineVisible)
        return;
    window.HideFailureLine();
    plant.journal.FailureFlash = false;
}

}  // namespace granary
