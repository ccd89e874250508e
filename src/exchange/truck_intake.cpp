/*
 * Turns card readings into request lines for the intake server and matches the server's answers to
 * them. A reading passes IsNewPlatformCode and CheckPlatformCard, a Format function builds the
 * line, and SendIntakeLine sends it and notes its kind, platform and code in TruckIntake.
 * TakeServerAnswer lets RxServerMsg classify an answer and passes it to the answer hook only when
 * it fits that note, so one truck or staff line at a time can await its answer. Wagons go beside
 * this path, with SentWagon and WagonReply.
 */
#include "exchange/truck_intake.h"

#include "model/images.h"

#include <QLoggingCategory>
#include <QStringList>

namespace granary {

Q_LOGGING_CATEGORY(lcIntake, "granary.exchange.intake")

namespace {

const QString CrLf = QStringLiteral("\r\n");

bool IsReader(int reader)
{
    return reader >= 0 && reader < IntakeReaders;
}

// Numbers go out as plain digits, without a sign.
QString Digits(int n)
{
    return QString::number(n < 0 ? -n : n);
}

QString CodeText(const CardCode& code)
{
    QString text;
    for (quint8 c : code)
        text += QChar(c);
    return text;
}

// Field 1 of "запрос;авто 02 0200150000000;силос 15;0" gives the parts авто, 02 and the card code.
// Lines sent and answers received are both cut here, so their parts compare by the same positions.
QStringList SplitField1(const QStringList& fields)
{
    return fields.size() > 1 ? fields[1].split(QLatin1Char(' ')) : QStringList {};
}

}  // namespace

// Indexes count from 0, and digits at odd indexes weigh 3. For 910000000000 the sum is 3 * 1 + 9 =
// 12, so the check digit is 20 - 12 = 8. A sum of 30 gives 10, which stands for 0.
bool CheckEanDigit(const CardCode& code)
{
    auto digit = [&](int k) { return int(code[static_cast<size_t>(k)] & 0x0F); };
    int odd = 0;
    int even = 0;
    for (int k = 0; k < 12; k += 2) {
        even += digit(k);
        odd += digit(k + 1);
    }
    const int sum = 3 * odd + even;
    int check = (sum / 10 + 1) * 10 - sum;
    if (check == 10)
        check = 0;
    return code[12] == quint8('0' + check);
}

// Compares and copies in one pass, without stopping at the first difference, so that the whole
// code is kept. A second call on the same image returns false.
bool IsNewPlatformCode(TruckIntake& intake, const Images& images, int reader)
{
    if (!IsReader(reader))
        return false;
    CardCode& prev = intake.PlatformCodePrev[size_t(reader)];
    bool changed = false;
    for (int k = 0; k < CardDigits; ++k) {
        const quint8 c = images.PlatformCode.At(reader, k);
        if (prev[size_t(k)] != c) {
            prev[size_t(k)] = c;
            changed = true;
        }
    }
    return changed;
}

// Returns the card kind when the card is to be acted on. Otherwise the result is -1, or 0 when the
// platform is marked busy and the code starts or continues like no known card; a wrong check digit
// gives -1 in both cases.
qint16 CheckPlatformCard(TruckIntake& intake, const Images& images, int reader)
{
    if (!IsReader(reader))
        return -1;
    const size_t r = size_t(reader);
    const qint16 ignored = images.PlatformBusy[r] ? 0 : -1;
    CardCode& code = intake.PlatformCode2[r];
    const quint8 first = images.PlatformCode.At(reader, 0);
    if (first >= '1' && first <= '4') {
        // The reader drops the leading 0 of a truck card.
        code[0] = '0';
        // The shift leaves the last image position unread: 100000000007 becomes 0100000000007,
        // whose check digit 7 fits the sum 3.
        for (int k = 0; k < CardDigits - 1; ++k)
            code[size_t(k + 1)] = images.PlatformCode.At(reader, k);
    } else if (first == '9') {
        for (int k = 0; k < CardDigits; ++k)
            code[size_t(k)] = images.PlatformCode.At(reader, k);
    } else {
        // No card starts so; testing the code kept from the card before would
        // take that card again and send its request a second time.
        return ignored;
    }
    if (!CheckEanDigit(code))
        return -1;
    const QString text = CodeText(code);
    if (code[0] == '0') {
        if (intake.TruckOnPlatform[r] == 0) {
            intake.TruckCardCode[r] = text;
            intake.LastCardKind[r] = CardKind::Truck;
            return CardKind::Truck;
        }
        // The caller gets -1 as for a misread card; only LastCardKind tells that a valid truck
        // card met an occupied platform.
        intake.LastCardKind[r] = CardKind::RefusedTruck;
        return -1;
    }
    if (code[0] == '9') {
        if (code[1] == '1') {
            intake.StaffCardCode[r] = text;
            intake.LastCardKind[r] = CardKind::Staff;
            return CardKind::Staff;
        }
        if (code[1] == '2') {
            intake.LastCardKind[r] = CardKind::Cleaning;
            return CardKind::Cleaning;
        }
    }
    return ignored;
}

// The code 0300120000000 names platform 3 here and silo 12 in CardSilo. Text that is too short or
// not a number gives 0.
qint16 CardPlatform(const QString& code)
{
    return code.size() < 2 ? qint16(0) : qint16(code.left(2).toInt());
}

qint16 CardSilo(const QString& code)
{
    return code.size() < 6 ? qint16(0) : qint16(code.mid(2, 4).toInt());
}

// The 0 before the platform is fixed text, so platform 2 goes out as 02. TakeServerAnswer compares
// that text, not the number, with the answer.
QString FormatSiloRequest(int platform, int silo, const QString& truckCode)
{
    return QStringLiteral("запрос;авто 0") + Digits(platform) + QLatin1Char(' ') + truckCode
        + QStringLiteral(";силос ") + Digits(silo) + QStringLiteral(";0") + CrLf;
}

QString FormatConfirmation(int platform, int silo, const QString& truckCode, const QString& staffCode)
{
    // Without a truck card the server is told no truck and no silo.
    const QString code = silo == 0 ? QString() : truckCode;
    const QString siloText = silo == 0 ? QStringLiteral("  ") : Digits(silo);
    // With an empty code the space after the platform stays, so field 1 still splits into three
    // parts and SentCode becomes empty. An answer that names a truck then does not fit.
    return QStringLiteral("подтверждение;авто 0") + Digits(platform) + QLatin1Char(' ') + code
        + QStringLiteral(";силос ") + siloText + QLatin1Char(';') + staffCode + QStringLiteral(";0") + CrLf;
}

// The card code is reset to CardDigits blanks, not to an empty string. SentKind is left alone;
// SendIntakeLine clears it itself.
void ForgetIntake(TruckIntake& intake)
{
    intake.IntakeEquip = 0;
    intake.IntakeCardCode = QString(CardDigits, QLatin1Char(' '));
    intake.IntakeCardPlatform = 0;
    intake.IntakeCardSilo = 0;
}

// The kind is 1 for a silo request and 2 for a confirmation, as TakeServerAnswer tests it. A new
// line replaces the note of the one before, whose answer is then judged against the new line. An
// empty send function counts as a failed send.
bool SendIntakeLine(TruckIntake& intake, qint16 kind, const QString& line, int reader,
    const std::function<bool(const QString&)>& send)
{
    if (send && send(line)) {
        const QStringList parts = SplitField1(line.split(QLatin1Char(';')));
        intake.SentKind = kind;
        intake.SentPlatform = parts.value(1);
        intake.SentCode = parts.value(2);
        return true;
    }
    qCWarning(lcIntake) << "intake server link down; not sent:" << line.trimmed()
                        << "- the card counts again at its next reading";
    ForgetIntake(intake);
    intake.SentKind = 0;
    // No digit character equals a zero byte, so IsNewPlatformCode reports the same card as new.
    if (IsReader(reader))
        intake.PlatformCodePrev[size_t(reader)].fill(0);
    return false;
}

qint16 RxServerMsg(TruckIntake& intake, QString& line)
{
    // The caller's line is changed too. Lower case lets "СРВ" match "срв", and it is why the sent
    // code is lowered before it is compared with an answer.
    line = line.toLower();
    const QStringList f = line.split(QLatin1Char(';'));
    if (f.size() < 5)
        return ServerReply::NotAnAnswer;
    const QString kind = f[1].split(QLatin1Char(' ')).first();
    const bool truck = kind == QStringLiteral("авто");
    const bool wagon = kind == QStringLiteral("срв");
    const QString yes = QStringLiteral("да");
    // A silo request has fields 0 to 3 and a confirmation 0 to 4, so the word "да" is looked for
    // in the field after them, 4 or 5. An accepted truck also needs the server's text in field 5;
    // a refusal does not.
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

void TakeServerAnswer(TruckIntake& intake, QString line)
{
    // RxServerMsg stores the server's text before it is known whether the answer fits, so the old
    // text is kept to be put back.
    const QString shownBefore = intake.LastServerText;
    const qint16 code = RxServerMsg(intake, line);
    if (code == ServerReply::NotAnAnswer)
        return;
    const QStringList fields = line.split(QLatin1Char(';'));
    const QStringList parts = SplitField1(fields);
    const QString number = parts.value(2);
    if (code == ServerReply::WagonAccepted || code == ServerReply::WagonRefused) {
        // An answer without a number is taken for the wagon awaiting one. SentWagon is emptied
        // afterwards, so a repeated answer is ignored, and the result is left in WagonReply
        // without calling the hook.
        if (intake.SentWagon.isEmpty() || (!number.isEmpty() && number != intake.SentWagon)) {
            qCWarning(lcIntake) << "intake server answered a wagon not asked for; ignored:" << line;
            return;
        }
        intake.SentWagon.clear();
        intake.WagonReply = code;
        return;
    }
    // An accepted answer the plant could not act on (too few parts or, for a
    // confirmation, no text field) leaves the request awaiting its answer.
    const bool truckAnswer = code == ServerReply::TruckAccepted || code == ServerReply::TruckRefused;
    const bool complete = code < 0 || (parts.size() >= 3 && (truckAnswer || fields.size() >= 7));
    // The platform must match as text, 02 and not 2, while a missing card number is let through.
    const bool fits = intake.SentKind == (truckAnswer ? 1 : 2) && parts.value(1) == intake.SentPlatform
        && (number.isEmpty() || number == intake.SentCode.toLower());
    if (!complete || !fits) {
        intake.LastServerText = shownBefore;
        qCWarning(lcIntake) << "intake server answer does not fit the line awaiting one; ignored:" << line;
        return;
    }
    // Cleared before the hook runs: the hook may send the next line, whose note would otherwise be
    // wiped, and a repeated answer no longer fits.
    intake.SentKind = 0;
    if (intake.answer)
        intake.answer(code, line);
}

// A mode without a text of its own gives an empty string.
QString IntakeWindowText(const TruckIntake& intake, qint16 mode)
{
    switch (mode) {
    case IntakeWindow::SiloChange:
        return intake.IntakeMessage;
    case IntakeWindow::Refused:
        return QStringLiteral("Перемещение в силос  ") + QString::number(intake.IntakeAskedSilo)
            + QStringLiteral("  запрещено!") + CrLf + QStringLiteral("Обратитесь в ПТЛ для переоформления распоряжения!");
    case IntakeWindow::PlatformBusy:
        return QStringLiteral("Не было подтверждения завершения предыдущей выгрузки! ") + CrLf
            + QStringLiteral("Накладная не принимается!");
    case IntakeWindow::StaffRefused:
        return QStringLiteral("Ошибка в штрих-коде подтверждения!") + CrLf;
    case IntakeWindow::WrongPlatform:
        return QStringLiteral("Накладная не на ту площадку!") + CrLf;
    case IntakeWindow::MoveDone:
        return QStringLiteral("Подтвердите завершение перемещения!") + CrLf;
    default:
        return {};
    }
}

// The first seven digits are summed, those at even indexes doubled and their digits added. For
// 5234567 that is 1 + 6 + 1 + 5 plus 2 + 4 + 6 = 25, so the eighth must be 5. A character that is
// no digit counts as 0, and those past the eighth are not looked at.
bool WagonCheckSumm(const QString& number)
{
    if (number.size() < 8)
        return false;
    auto digit = [&](int k) { return number[k].isDigit() ? number[k].digitValue() : 0; };
    int sum = 0;
    for (int k = 0; k < 7; k += 2) {
        const int doubled = 2 * digit(k);
        sum += doubled / 10 + doubled % 10;
    }
    for (int k = 1; k < 7; k += 2)
        sum += digit(k);
    const int check = sum % 10 == 0 ? 0 : 10 - sum % 10;
    return check == digit(7);
}

// The staff field stays empty but keeps its place, so the answer word is still looked for in field
// 5. SentWagon is not set here; unless it holds the number, TakeServerAnswer ignores the answer.
QString FormWagonRequest(const QString& number, int silo)
{
    return QStringLiteral("подтверждение;СРВ 01 ") + number + QStringLiteral(";силос ") + Digits(silo)
        + QStringLiteral(";;0") + CrLf;
}

}  // namespace granary
