/*
 * Keeps the set of failed controller links and turns it into one window state: a label, an open
 * flag and a 5-second timer. A failure report opens the window through the show hook, and the
 * timer then polls either the OPC check or the controllers' HeartbeatSeen flags until the window
 * may close. Closing goes through Shut, which also forgets the failures, so a link can be reported
 * afresh.
 */
#include "fieldbus/plc_link_lost.h"

#include "model/controller_record.h"

#include <QLoggingCategory>

namespace granary {

Q_LOGGING_CATEGORY(lcPlcLinkLost, "granary.fieldbus.plclink")

PlcLinkLost::PlcLinkLost(QObject* parent)
    : QObject(parent)
{
    timer1_.setInterval(CheckIntervalMs);
    connect(&timer1_, &QTimer::timeout, this, &PlcLinkLost::Timer1_Timer);
}

QString PlcLinkLost::SingleLabel(int index)
{
    return QStringLiteral("Утеряна связь с PLC_") + QString::number(index + 1);
}

QString PlcLinkLost::SeveralLabel()
{
    return QStringLiteral("Утеряна связь с PLC_1 і PLC_2");
}

QString PlcLinkLost::OpcLabel()
{
    return QStringLiteral("Утеряна связь с PLC");
}

void PlcLinkLost::ReportControllerLost(ControllerTable& controllers, int index)
{
    // A controller already counted stays one failure; only another one makes several.
    if (!failed_.insert(index).second)
        return;
    // Index 0 alone gives 0 and the label for PLC_1; when index 1 follows, the set holds two and
    // the value becomes 255.
    failedPlc_ = failed_.size() == 1 ? qint16(index) : SeveralFailed;
    qCWarning(lcPlcLinkLost).noquote() << "link to controller" << index + 1 << "lost";
    Open(controllers);
}

void PlcLinkLost::ReportOpcLost()
{
    if (open_)
        return;
    opc_ = true;
    if (opcLost)
        opcLost();
    label_ = OpcLabel();
    open_ = true;
    timer1_.start();
    qCWarning(lcPlcLinkLost).noquote() << "OPC heartbeat lost";
    if (show)
        show(label_);
}

void PlcLinkLost::Open(ControllerTable& controllers)
{
    controllers_ = &controllers;
    // The window's load clears the restored flags it waits for: of every
    // controller for several links, else of the failed one.
    if (failedPlc_ == SeveralFailed) {
        for (ControllerRecord& c : controllers.Entries) {
            // A flag left true from before the failure would let the next check close the window
            // at once.
            c.HeartbeatSeen = false;
            c.WatchdogMs = 0;
        }
        label_ = SeveralLabel();
    } else {
        controllers.Entries[size_t(failedPlc_)].HeartbeatSeen = false;
        label_ = SingleLabel(failedPlc_);
    }
    const bool wasOpen = open_;
    open_ = true;
    // A further failure leaves the running timer alone, so the next check is not pushed back.
    if (!wasOpen)
        timer1_.start();
    if (show)
        show(label_);
}

void PlcLinkLost::Timer1_Timer()
{
    if (!open_)
        return;
    if (opc_) {
        if (opcCheck && opcCheck()) {
            if (opcRestored)
                opcRestored();
            Shut();
        }
        return;
    }
    if (!controllers_)
        return;
    // The window closes once every failed link has shown a heartbeat again.
    for (int index : failed_) {
        if (index < 0 || index >= ControllerTableSize || !controllers_->Entries[size_t(index)].HeartbeatSeen)
            return;
    }
    Shut();
}

void PlcLinkLost::Shut()
{
    // The state is cleared before the close hook runs, so the hook already finds IsOpen false and
    // FailedPlc at -1.
    failed_.clear();
    failedPlc_ = NoneFailed;
    open_ = false;
    opc_ = false;
    timer1_.stop();
    if (close)
        close();
}

void PlcLinkLost::Reset()
{
    if (open_)
        Shut();
    failed_.clear();
    failedPlc_ = NoneFailed;
}

}  // namespace granary
