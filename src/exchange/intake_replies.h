#pragma once
// Answers of the intake server: one text line per answer, fields separated by
// ";", interpreted in lower case.
#include <QString>

namespace granary {

// Result codes of RxServerMsg.
namespace ServerReply {
inline constexpr qint16 TruckAccepted = 1;
inline constexpr qint16 TruckRefused = -1;
inline constexpr qint16 StaffAccepted = 2;
inline constexpr qint16 StaffRefused = -2;
inline constexpr qint16 WagonAccepted = 3;
inline constexpr qint16 WagonRefused = -3;
inline constexpr qint16 NotAnAnswer = -11;
}  // namespace ServerReply

struct IntakeReplies
{
    // The answer to the last wagon request: 0 while waiting (the wagon window
    // sets it before it asks), 3 movement allowed, -3 wagon not found.
    qint16 WagonReplyState = 0;
    // Text about the truck of the last accepted request.
    QString LastServerText;
};

// Classifies one line (without its line end); the line is turned to lower case.
qint16 RxServerMsg(IntakeReplies& intake, QString& line);
// An accepted truck or staff answer, and a refusal. The platform states,
// archive lines and the operator's window they drive belong to the truck
// intake; until it takes them over they change nothing.
void PlatformEvent(IntakeReplies& intake, qint16& code, const QString& line);
void AskSiloChange(IntakeReplies& intake, qint16& code);

}  // namespace granary
