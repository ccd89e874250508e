/*
 * Turns one answer line into a ServerReply code. The first field tells a request from a
 * confirmation, the first word of the second tells truck from wagon, and a later field holds the
 * yes or no.
 */
#include "exchange/intake_replies.h"

#include <QStringList>

namespace granary {

qint16 RxServerMsg(IntakeReplies& intake, QString& line)
{
    line = line.toLower();
    const QStringList f = line.split(QLatin1Char(';'));
    if (f.size() < 5)
        return ServerReply::NotAnAnswer;
    const QString kind = f[1].split(QLatin1Char(' ')).first();
    const bool truck = kind == QStringLiteral("авто");
    const bool wagon = kind == QStringLiteral("срв");
    const QString yes = QStringLiteral("да");
    // "запрос;авто 12;x;y;да;Text" returns TruckAccepted and stores "text", in lower case because
    // the whole line was lowered first. A refusal needs just five fields, an acceptance needs the
    // sixth for its text.
    if (f[0] == QStringLiteral("запрос")) {
        if (truck) {
            if (f[4] != yes)
                return ServerReply::TruckRefused;
            if (f.size() < 6)
                return ServerReply::NotAnAnswer;
            intake.LastServerText = f[5];
            return ServerReply::TruckAccepted;
        }
        if (wagon)
            return f[4] == yes ? ServerReply::WagonAccepted : ServerReply::WagonRefused;
        return ServerReply::NotAnAnswer;
    }
    if (f[0] == QStringLiteral("подтверждение")) {
        // The answer of a confirmation stands in field 5.
        if (f.size() < 6 || !(truck || wagon))
            return ServerReply::NotAnAnswer;
        const bool accepted = f[5] == yes;
        if (truck)
            return accepted ? ServerReply::StaffAccepted : ServerReply::StaffRefused;
        return accepted ? ServerReply::WagonAccepted : ServerReply::WagonRefused;
    }
    return ServerReply::NotAnAnswer;
}

void PlatformEvent(IntakeReplies&, qint16&, const QString&)
{
}

void AskSiloChange(IntakeReplies&, qint16&)
{
}

}  // namespace granary
