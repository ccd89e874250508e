#pragma once
// Typed values in the process devices' settings file <ProjectBase>_Devices.ini.
// An empty value (a missing key, section or file, a blank value, or "") gives
// the caller's default, and on request that default is written back, so that
// a file lacking a key gains it with its default on first reading.
#include "util/ini_file.h"
#include "util/vb_error.h"

#include <QString>
#include <optional>

namespace granary {

class DevicesINIFile
{
public:
    // Receives ProjectBase: the file is <strng>_Devices.ini.
    void ProjectName(const QString& strng);
    const QString& name() const { return fileName_; }

    QString GetIniString(const QString& strSection, const QString& strKey, const QString& strDefault,
        bool isWriteIfDefault);
    bool WriteIniString(const QString& strSection, const QString& strKey, const QString& strValue);
    float GetIniSingle(const QString& strSection, const QString& strKey, float sngDefault, bool isWriteIfDefault);
    bool WriteIniSingle(const QString& strSection, const QString& strKey, float sngValue);
    double GetIniDouble(const QString& strSection, const QString& strKey, double dblDefault, bool isWriteIfDefault);
    bool WriteIniDouble(const QString& strSection, const QString& strKey, double dblValue);
    // The default of a Long is a Double, as the callers pass it.
    qint32 GetIniLong(const QString& strSection, const QString& strKey, double dblDefault, bool isWriteIfDefault);
    bool WriteIniLong(const QString& strSection, const QString& strKey, qint32 lValue);
    bool GetIniBool(const QString& strSection, const QString& strKey, bool bDefault, bool isWriteIfDefault);
    bool WriteIniBool(const QString& strSection, const QString& strKey, bool bValue);

    // While collecting, the reads and writes work on one copy of the file,
    // read when it is first needed, and the file is replaced once, by
    // SaveCollected, and only when the copy differs from what was read: a
    // pass that gives many keys their defaults writes the file once, and a
    // pass over a complete file does not write it. A file that exists but
    // cannot be read is not collected: its keys read empty and its writes
    // fail, as without collecting.
    void CollectWrites();
    // Ends the collecting; false when the replacement failed (the file keeps
    // what it held, and the write report has heard why).
    bool SaveCollected();
    bool Collecting() const { return collecting_; }

    // The failure of the last typed read (a number that does not fit a Long,
    // a Boolean text that is neither a word nor a number); that read returned
    // its default. Cleared by the next typed read.
    const VbError& LastError() const { return lastError_; }

private:
    // The copy of the file while collecting; none when not collecting or
    // when the file cannot be read.
    IniText* Collected();

    QString fileName_;
    CIniFile store_;
    VbError lastError_;
    bool collecting_ = false;
    bool collectedRead_ = false;
    std::optional<IniText> collected_;
    QByteArray collectedFrom_;  // the file's bytes when the copy was read
};

// Collects the writes of `ini` while it lives (DevicesINIFile::CollectWrites)
// and saves them at its end. Inside another collection it leaves the saving
// to the outer one, so a reader may collect its own keys whether or not the
// start-up collects the whole file.
class CollectedDevicesIniWrites
{
public:
    explicit CollectedDevicesIniWrites(DevicesINIFile& ini);
    ~CollectedDevicesIniWrites();
    CollectedDevicesIniWrites(const CollectedDevicesIniWrites&) = delete;
    CollectedDevicesIniWrites& operator=(const CollectedDevicesIniWrites&) = delete;
    // Saves now rather than at the end; once.
    void Save();

private:
    DevicesINIFile& ini_;
    bool owner_;
};

// The text forms of the stored numbers: "." as the decimal point, no leading
// zero before the point of a fraction (.5), an exponent beyond the digits kept
// (1E+20, 1E-05); 7 significant digits for a Single, 15 for a Double.
QString IniSingleText(float value);
QString IniDoubleText(double value);

}  // namespace granary
