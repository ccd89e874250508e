#pragma once
// Collects the log lines of one logging category while it lives, so a test
// can check that a refusal was logged. Other messages go on to the handler
// that was installed before.
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace granary::test {

class LogCapture
{
public:
    explicit LogCapture(const char* category);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& Lines() const { return lines_; }
    void Clear() { lines_.clear(); }

private:
    static void Handler(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QString category_;
    QStringList lines_;
    QtMessageHandler previous_ = nullptr;
    LogCapture* outer_ = nullptr;
};

}  // namespace granary::test
