/*
 * Sends Qt's messages through a chain of nested captures that share one static handler. A message
 * goes to the innermost capture of its category, or else to the handler from before the first
 * capture. Captures must end in the reverse order of their making, because each destructor puts
 * back what its constructor found.
 */
#include "support/log_capture.h"

namespace granary::test {

namespace {

// The handler is process-wide; captures nest.
LogCapture* active = nullptr;

}  // namespace

LogCapture::LogCapture(const char* category)
    : category_(QString::fromLatin1(category))
    , outer_(active)
{
    active = this;
    previous_ = qInstallMessageHandler(&LogCapture::Handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previous_);
    active = outer_;
}

void LogCapture::Handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    for (LogCapture* capture = active; capture != nullptr; capture = capture->outer_) {
        if (context.category != nullptr && capture->category_ == QLatin1String(context.category)) {
            capture->lines_.append(message);
            return;
        }
    }
    // Only the outermost capture holds the handler from before the captures.
    LogCapture* outermost = active;
    // An inner capture's previous_ is this same handler, so calling that one would come back here
    // without end.
    while (outermost != nullptr && outermost->outer_ != nullptr)
        outermost = outermost->outer_;
    if (outermost != nullptr && outermost->previous_ != nullptr)
        outermost->previous_(type, context, message);
}

}  // namespace granary::test
