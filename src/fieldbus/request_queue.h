#pragma once
// Request queues of the field-bus masters and the device command port. Each
// master drains its own queue on its timer; a queue whose link is not running
// keeps only the newest requests, so a station without that link does not
// grow for the whole run.
#include <QList>
#include <QtGlobal>

namespace granary {

inline constexpr qsizetype RequestQueueLimit = 1000;

// One log line for `count` requests dropped from the queue `name`.
void ReportDroppedRequests(const char* name, qsizetype count);

// Appends `item`; a full queue first loses its older half.
template <typename T> void QueueRequest(QList<T>& queue, T item, const char* name)
{
    if (queue.size() >= RequestQueueLimit) {
        const qsizetype dropped = queue.size() - RequestQueueLimit / 2;
        queue.remove(0, dropped);
        ReportDroppedRequests(name, dropped);
    }
    queue.append(std::move(item));
}

}  // namespace granary
