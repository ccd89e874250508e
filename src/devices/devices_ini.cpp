/*
 * Reads and writes typed values of one ini file as text. The typed getters go through GetIniString
 * and the typed writers through WriteIniString; both use the store or, while collecting, a copy of
 * the file in memory. The first access takes that copy, and SaveCollected ends collecting and
 * replaces the file if the bytes changed. CollectedDevicesIniWrites ties this to a scope. A failed
 * conversion stays in lastError_ until the next typed getter clears it.
 */
#include "devices/devices_ini.h"

#include "util/atomic_file.h"
#include "util/file_lookup.h"
#include "util/vb.h"

#include <QFile>
#include <cmath>
#include <limits>

namespace granary {

namespace {

constexpr qint32 VbErrTypeMismatch = 13;
constexpr qint32 VbErrOverflow = 6;

// The run-time's number text: digits with a point, no leading zero of a
// fraction, and a two-digit signed exponent where one is needed.
QString NumberText(double value, int digits)
{
    if (value == 0)
        return QStringLiteral("0");
    QString text = QString::number(value, 'g', digits);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    QString mantissa = e < 0 ? text : text.left(e);
    QString exponent;
    if (e >= 0) {
        // 1e20 prints as "1e+20" and becomes "1E+20"; 0.00001 prints as "1e-05" and becomes
        // "1E-05". The sign is placed separately, so the padding gets the absolute value.
        const int power = text.mid(e + 1).toInt();
        exponent = QStringLiteral("E%1%2").arg(power < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                       .arg(std::abs(power), 2, 10, QLatin1Char('0'));
    }
    // 0.5 becomes ".5" and -0.25 becomes "-.25".
    if (mantissa.startsWith(QLatin1String("0.")))
        mantissa.remove(0, 1);
    else if (mantissa.startsWith(QLatin1String("-0.")))
        mantissa.remove(1, 1);
    return mantissa + exponent;
}

}  // namespace

// Seven digits hide the noise a float shows once widened to double: 0.1f is about
// 0.100000001490116 there, yet prints as ".1".
QString IniSingleText(float value)
{
    return NumberText(value, 7);
}

QString IniDoubleText(double value)
{
    return NumberText(value, 15);
}

void DevicesINIFile::ProjectName(const QString& strng)
{
    // A copy collected for another file goes to that file first.
    if (collecting_ && collectedRead_) {
        // Has to run before fileName_ changes, as it writes to the file of that name. It also ends
        // collecting, which is switched on again for the scope still open.
        SaveCollected();
        collecting_ = true;
    }
    // Found whatever the case of its name, as every project file; no project,
    // no file (never a name relative to the working folder).
    fileName_ = strng.isEmpty() ? QString() : FindFileCaseInsensitive(strng + QStringLiteral("_Devices.ini"));
}

void DevicesINIFile::CollectWrites()
{
    collecting_ = true;
    collectedRead_ = false;
    collected_.reset();
    collectedFrom_.clear();
}

IniText* DevicesINIFile::Collected()
{
    if (!collecting_ || fileName_.isEmpty())
        return nullptr;
    if (!collectedRead_) {
        // Set before the file is opened, so a file that cannot be opened is tried once and later
        // calls go to the store. A missing file gives an empty copy, from which saving creates the
        // file.
        collectedRead_ = true;
        QFile file(fileName_);
        if (file.exists()) {
            if (!OpenPlainFile(file))
                return nullptr;
            collectedFrom_ = file.readAll();
        }
        collected_.emplace(collectedFrom_);
    }
    return collected_ ? &*collected_ : nullptr;
}

// The state is taken over and reset before the write, so collecting is over whatever the outcome.
// True also covers having nothing to write: no access, no copy or unchanged bytes.
bool DevicesINIFile::SaveCollected()
{
    const bool read = collectedRead_;
    collecting_ = false;
    collectedRead_ = false;
    std::optional<IniText> copy;
    copy.swap(collected_);
    const QByteArray from = std::move(collectedFrom_);
    collectedFrom_.clear();
    if (!read || !copy || copy->Bytes() == from)
        return true;
    return ReplaceFileAtomically(fileName_, copy->Bytes());
}

// Only the outermost scope owns the collecting; one opened inside it saves nothing, and its writes
// go out with the outer one.
CollectedDevicesIniWrites::CollectedDevicesIniWrites(DevicesINIFile& ini)
    : ini_(ini)
    , owner_(!ini.Collecting())
{
    if (owner_)
        ini_.CollectWrites();
}

CollectedDevicesIniWrites::~CollectedDevicesIniWrites()
{
    Save();
}

void CollectedDevicesIniWrites::Save()
{
    if (owner_)
        ini_.SaveCollected();
    // Keeps the destructor, after an explicit Save, from ending a collecting begun since by
    // another scope.
    owner_ = false;
}

QString DevicesINIFile::GetIniString(
    const QString& strSection, const QString& strKey, const QString& strDefault, bool isWriteIfDefault)
{
    // The store cuts values at 259 characters and drops one pair of quotes
    // around a value, so "" reads as empty and takes the default.
    IniText* copy = Collected();
    const QString value
        = copy ? copy->GetIniString(strSection, strKey) : store_.GetIniString(fileName_, strSection, strKey);
    if (value.isEmpty() && !strDefault.isEmpty()) {
        if (isWriteIfDefault)
            WriteIniString(strSection, strKey, strDefault);
        return strDefault;
    }
    return value;
}

bool DevicesINIFile::WriteIniString(const QString& strSection, const QString& strKey, const QString& strValue)
{
    if (fileName_.isEmpty())
        return false;
    if (IniText* copy = Collected())
        return copy->WriteIniString(strSection, strKey, strValue);
    return store_.WriteIniString(fileName_, strSection, strKey, strValue);
}

float DevicesINIFile::GetIniSingle(
    const QString& strSection, const QString& strKey, float sngDefault, bool isWriteIfDefault)
{
    lastError_ = {};
    const double value = Val(GetIniString(strSection, strKey, IniSingleText(sngDefault), isWriteIfDefault));
    // Tested before the cast, which is undefined beyond the float range: 1E39 exceeds about 3.4E38
    // and gives the default with an overflow error.
    if (std::fabs(value) > std::numeric_limits<float>::max()) {
        lastError_ = { VbErrOverflow, QStringLiteral("DevicesINIFile"), QStringLiteral("Overflow") };
        return sngDefault;
    }
    return static_cast<float>(value);
}

bool DevicesINIFile::WriteIniSingle(const QString& strSection, const QString& strKey, float sngValue)
{
    return WriteIniString(strSection, strKey, IniSingleText(sngValue));
}

double DevicesINIFile::GetIniDouble(
    const QString& strSection, const QString& strKey, double dblDefault, bool isWriteIfDefault)
{
    lastError_ = {};
    return Val(GetIniString(strSection, strKey, IniDoubleText(dblDefault), isWriteIfDefault));
}

bool DevicesINIFile::WriteIniDouble(const QString& strSection, const QString& strKey, double dblValue)
{
    return WriteIniString(strSection, strKey, IniDoubleText(dblValue));
}

qint32 DevicesINIFile::GetIniLong(
    const QString& strSection, const QString& strKey, double dblDefault, bool isWriteIfDefault)
{
    lastError_ = {};
    const double value = Val(GetIniString(strSection, strKey, IniDoubleText(dblDefault), isWriteIfDefault));
    const std::optional<qint32> whole = CLng(value);
    // Reached when the number does not fit 32 bits, such as 3000000000. The default is converted
    // in its turn, and 0 is returned if that does not fit either.
    if (!whole) {
        lastError_ = { VbErrOverflow, QStringLiteral("DevicesINIFile"), QStringLiteral("Overflow") };
        return CLng(dblDefault).value_or(0);
    }
    return *whole;
}

bool DevicesINIFile::WriteIniLong(const QString& strSection, const QString& strKey, qint32 lValue)
{
    return WriteIniString(strSection, strKey, QString::number(lValue));
}

// A missing key arrives as the word for bDefault and takes the same path as a stored one. "true"
// gives true, "-1" true and "0" false; text that is neither word nor number gives bDefault with a
// type mismatch.
bool DevicesINIFile::GetIniBool(const QString& strSection, const QString& strKey, bool bDefault, bool isWriteIfDefault)
{
    lastError_ = {};
    const QString text
        = GetIniString(strSection, strKey, bDefault ? QStringLiteral("True") : QStringLiteral("False"), isWriteIfDefault)
              .trimmed();
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    if (const std::optional<double> number = ParseNumber(text))
        return *number != 0;
    lastError_ = { VbErrTypeMismatch, QStringLiteral("DevicesINIFile"), QStringLiteral("Type mismatch") };
    return bDefault;
}

// Writes the words GetIniBool tests first, so a stored flag reads back the same.
bool DevicesINIFile::WriteIniBool(const QString& strSection, const QString& strKey, bool bValue)
{
    return WriteIniString(strSection, strKey, bValue ? QStringLiteral("True") : QStringLiteral("False"));
}

}  // namespace granary
