/*
 * Opens and closes an operator's shift by password. The open shift stands in the station's
 * operator record and is mirrored in shift.txt. After a restart Form_Load has to run first: it
 * copies the file into the record, and RegisterShift compares a shift end with that record, not
 * with the file. A refusal starts the blinking, which Timer1_Timer carries on tick by tick until
 * its time is used up.
 */
#include "startup/shift_registration.h"

#include "startup/station.h"
#include "util/atomic_file.h"
#include "util/cp1251.h"
#include "util/file_lookup.h"
#include "util/text_lines.h"
#include "util/vb_color.h"

#include <QFile>
#include <QFileInfo>

namespace granary {

namespace {

const QString WrongPassword = QStringLiteral("Неверно набран пароль!");
const QString NoShiftStart = QStringLiteral("Не было регистрации начала смены!");

}  // namespace

ShiftRegistration::ShiftRegistration(Station& station, FindUserPassword findUserPassword)
    : station_(station)
    , findUserPassword_(std::move(findUserPassword))
{
}

QString ShiftRegistration::ShiftFile() const
{
    const QString& data = station_.settings.DataPath;
    return data.isEmpty() ? QString() : FindFileCaseInsensitive(JoinPath(data, QStringLiteral("shift.txt")));
}

bool ShiftRegistration::Form_Load()
{
    const QString path = ShiftFile();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    ShiftOperator& op = station_.tables.Operator;
    if (std::optional<TextLines> lines = TextLines::Open(path)) {
        op.Name = lines->AtEnd() ? QString() : lines->Read();
        op.Code = lines->AtEnd() ? QString() : lines->Read();
    }
    return true;
}

ShiftRegistration::Result ShiftRegistration::RegisterShift(const QString& typed, bool shiftStart)
{
    const QString entry = findUserPassword_ ? findUserPassword_(typed) : QString();
    QString refusal;
    if (entry.trimmed().isEmpty()) {
        refusal = WrongPassword;
    } else {
        // At most four fields; the fourth keeps any further commas.
        const QStringList parts = entry.split(QLatin1Char(','));
        // The entry "A,17,x" gives the name "A" and the code "17"; a missing field reads as empty
        // instead of failing.
        const QString name = parts.value(0);
        const QString code = parts.value(1);
        ShiftOperator& op = station_.tables.Operator;
        const QString path = ShiftFile();
        if (shiftStart) {
            op.Name = name;
            op.Code = code;
            const QByteArray bytes = ToCp1251(name + QStringLiteral("\r\n") + code + QStringLiteral("\r\n"));
            // Without a data folder the shift is open in memory only and does not survive a
            // restart.
            if (!path.isEmpty())
                ReplaceFileAtomically(path, bytes);
            station_.runtime.mainControls.cmdRegistrBackColor = VbRgb(0, 255, 0);
            return Result::Started;
        }
        // Both name and code must match the open shift's, so another operator's valid password
        // falls through to the refusal.
        if (code == op.Code && name == op.Name) {
            op.Name.clear();
            op.Code.clear();
            if (!path.isEmpty())
                QFile::remove(path);
            station_.runtime.mainControls.cmdRegistrBackColor = VbRgb(192, 192, 192);
            return Result::Ended;
        }
        refusal = NoShiftStart;
    }
    message_ = refusal;
    // 6000 ms at 500 ms a tick make 12 ticks: from hidden, the first 11 toggle the text and the
    // twelfth hides it. A new refusal while blinking restarts the full time.
    remainingMs_ = BlinkTimeMs;
    blinking_ = true;
    return Result::Refused;
}

bool ShiftRegistration::Timer1_Timer()
{
    if (!blinking_)
        return false;
    remainingMs_ -= BlinkIntervalMs;
    if (remainingMs_ > 0) {
        visible_ = !visible_;
        return true;
    }
    blinking_ = false;
    const bool changed = visible_;
    visible_ = false;
    return changed;
}

}  // namespace granary
