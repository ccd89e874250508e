#pragma once
// The truck and wagon intake against the intake server: what each unloading
// platform's barcode reader last read and how its card was classified, the
// one intake in progress for the whole station, the server's last answers,
// and the pure steps on them (card tests, request lines, answer lines,
// wagon numbers). The plant acts on the answers; this file only keeps the
// state and speaks the server's text.
#include <QString>
#include <QtGlobal>
#include <array>
#include <functional>

namespace granary {

struct Images;

inline constexpr int IntakeReaders = 32;  // reader nodes 1..32, tables by node - 1
inline constexpr int CardDigits = 13;
using CardCode = std::array<quint8, CardDigits>;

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

// Kinds of a classified card (LastCardKind, CheckPlatformCard).
namespace CardKind {
inline constexpr qint16 RefusedTruck = 0;
inline constexpr qint16 Truck = 1;
inline constexpr qint16 Staff = 2;
inline constexpr qint16 Cleaning = 3;
}  // namespace CardKind

// Modes of the question window the intake opens (frmSend).
namespace IntakeWindow {
inline constexpr qint16 SiloChange = 2;
inline constexpr qint16 Refused = 3;
inline constexpr qint16 PlatformBusy = 4;
inline constexpr qint16 StaffRefused = 5;
inline constexpr qint16 WrongPlatform = 6;
inline constexpr qint16 MoveDone = 7;
}  // namespace IntakeWindow

struct TruckIntake
{
    // Per reader (node - 1).
    std::array<CardCode, IntakeReaders> PlatformCodePrev {};  // raw code processed last
    std::array<CardCode, IntakeReaders> PlatformCode2 {};  // normalised code tested last
    std::array<qint16, IntakeReaders> LastCardKind {};
    std::array<QString, IntakeReaders> TruckCardCode;
    std::array<QString, IntakeReaders> StaffCardCode;
    // 1 from the server's acceptance of a truck until its staff confirmation.
    std::array<qint16, IntakeReaders> TruckOnPlatform {};
    // Unloader picture: 1 show, -1 hide, 0 nothing pending.
    std::array<qint16, IntakeReaders> PlatformTipState {};

    // The intake in progress: the last card that led to a request.
    qint16 IntakeEquip = 0;  // reader element; 0 none
    QString IntakeCardCode;
    qint16 IntakeCardPlatform = 0;
    qint16 IntakeCardSilo = 0;
    qint16 IntakePlatformNo = 0;  // platform of the reader being processed
    qint16 IntakeAskedSilo = 0;  // the silo the refusal names
    QString IntakeMessage;  // the silo-change question
    // Text about the last accepted truck: the unloader picture's tool tip.
    QString LastServerText;

    // What the line awaiting its answer was sent with; an answer for another
    // platform or card is not this one's.
    qint16 SentKind = 0;  // 0 nothing awaited, 1 request, 2 confirmation
    QString SentPlatform;  // platform text of field 1 ("01")
    QString SentCode;  // truck card code of field 1, empty when none went

    // The wagon window's request: the number sent, empty when none is awaited.
    QString SentWagon;
    // The answer to it: 0 while waiting, 3 movement allowed, -3 wagon not found.
    qint16 WagonReply = 0;

    // The plant's handling of an accepted or refused truck or staff answer
    // (codes 1, -1, 2, -2); the station installs it.
    std::function<void(qint16 code, const QString& line)> answer;
    // Shows the question window in the given mode; the main window installs
    // it. Without it the plant reports the window's text as a message.
    std::function<void(qint16 mode)> showSend;
};

// EAN-13: digit 12 (ASCII) is the check digit of digits 0..11, each taken as
// the low four bits of its character, weighted 1 and 3 from digit 0.
bool CheckEanDigit(const CardCode& code);

// True when the reader's reported code differs from the one processed last;
// the processed copy takes the reported digits.
bool IsNewPlatformCode(TruckIntake& intake, const Images& images, int reader);
// Normalises, tests and classifies the reader's reported code: CardKind 1..3,
// or 0 / -1 for a card to acknowledge and ignore.
qint16 CheckPlatformCard(TruckIntake& intake, const Images& images, int reader);
// Platform digits 0..1 and silo digits 2..5 of a truck card code; 0 for an
// empty or short code.
qint16 CardPlatform(const QString& code);
qint16 CardSilo(const QString& code);

// The request and confirmation lines, CR LF included.
QString FormatSiloRequest(int platform, int silo, const QString& truckCode);
QString FormatConfirmation(int platform, int silo, const QString& truckCode, const QString& staffCode);

// Sends a request (kind 1) or confirmation (kind 2) line of the intake in
// progress through `send`. A line the link could not take leaves no intake
// pending: the intake is forgotten and the reader's last code too, so the
// same card counts again at its next reading. `reader` is the intake's reader
// index (-1 none).
bool SendIntakeLine(TruckIntake& intake, qint16 kind, const QString& line, int reader,
    const std::function<bool(const QString&)>& send);
// Forgets the intake in progress (a refusal, or a line not sent).
void ForgetIntake(TruckIntake& intake);

// Classifies one answer line (without its line end); the line is turned to
// lower case. An accepted truck answer sets LastServerText.
qint16 RxServerMsg(TruckIntake& intake, QString& line);
// One received answer line: classified, checked against the line it answers
// and handed on (truck and staff answers to `answer`, wagon answers into
// WagonReply). An answer that does not fit what was sent changes nothing.
void TakeServerAnswer(TruckIntake& intake, QString line);

// The text the question window shows in an intake mode (2..7).
QString IntakeWindowText(const TruckIntake& intake, qint16 mode);

// Railway wagon numbers: eight digits, the last the check digit of the first seven.
bool WagonCheckSumm(const QString& number);
QString FormWagonRequest(const QString& number, int silo);

}  // namespace granary
