/*
 * Logs dropped requests from one compiled place, so the queue template needs no logging category
 * of its own.
 */
#include "fieldbus/request_queue.h"

#include <QLoggingCategory>

namespace granary {

Q_LOGGING_CATEGORY(lcRequests, "granary.fieldbus.requests")

void ReportDroppedRequests(const char* name, qsizetype count)
{
    qCWarning(lcRequests) << name << "not drained, dropped the" << count << "oldest requests";
}

}  // namespace granary
