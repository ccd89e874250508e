/*
 * Records operator messages in two separate places: AddJournalMsg puts a dated line at the front
 * of a bounded list, while ShowFailureMsg overwrites the single failure line and raises its
 * display flags.
 */
#include "routes/sequencing/failure_messages.h"

#include "plant/plant_context.h"
#include "model/settings.h"
#include "model/tables.h"
#include "model/main_window_display.h"
#include "util/clock.h"
#include "util/ole_date.h"

namespace granary {

void AddJournalMsg(PlantContext& form, const QString& text)
{
    QStringList& journal = form.journal.RecentAlarms;
    // A limit below 1 still keeps the newest line.
    const int limit = std::max<int>(form.settings.ShortLogFile_Num, 1);
    // Trimming to one below the limit makes room for the new line: with limit 3 and five lines,
    // three go and two stay.
    while (journal.size() >= limit)
        journal.removeLast();
    // One clock reading keeps date and time consistent across midnight.
    const QDateTime now = form.clock.Now();
    journal.prepend(
        FormatDate(now.date()) + QStringLiteral("  ") + FormatTime(now.time()) + QStringLiteral("   ") + text);
}

void ShowFailureMsg(PlantContext& form, const QString& text)
{
    MainWindowDisplay& window = form.mainWindow;
    window.FailureMsg = text + QLatin1Char('[') + FormatTime(form.clock.Now().time()) + QLatin1Char(']');
    window.FailureMsgShown = 1;
    // Two sites copy the failure line to their text board.
    if (form.settings.Site.SharesFailureBoard())
        window.DisplayMsgPending = true;
    form.journal.FailureFlash = true;
}

}  // namespace granary
