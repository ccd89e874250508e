/*
 * Edits a list of interlock records kept in one binary file. No record stays in memory between
 * calls: each operation loads the whole list, picks a record with Find, changes the list and
 * writes all of it back through Save. Status 0 is an active record, 1 an uncommitted one and -1
 * one that waits to be removed; Commit and Backoff settle the last two in opposite ways. The
 * reading calls copy the found record into the public fields. Calls share only those fields, the
 * paths, the walk position and the old-name mark.
 */
#include "interlocks/expr_file.h"

#include "model/tables.h"
#include "util/cp1251.h"
#include "util/vb.h"
#include "util/atomic_file.h"

#include <QFile>

namespace granary {

namespace {

// The bytes pass through quint8 because a plain char may be signed and would smear its sign over
// the high byte. FE FF gives 0xFFFE, which is -2. The caller must have checked that two bytes
// remain.
qint16 Get16(const QByteArray& data, qsizetype pos)
{
    return qint16(quint16(quint8(data[pos])) | quint16(quint8(data[pos + 1])) << 8);
}

// Takes a wide value so that a status of -1 (written FF FF) and a length of up to 65535 both fit.
// 300 is written 2C 01.
void Put16(QByteArray& data, qint64 value)
{
    data += char(value & 0xFF);
    data += char((value >> 8) & 0xFF);
}

}  // namespace

CExprFile::CExprFile(const Tables& tables)
    : tables_(tables)
{
}

// A file that ends inside a record gives false with the records before it still in the list, so
// callers use the list only after true.
bool CExprFile::Load(std::vector<Record>& records) const
{
    records.clear();
    QFile file(file_);
    if (!OpenPlainFile(file))
        return false;
    const QByteArray data = file.readAll();
    qsizetype pos = 0;
    while (pos < data.size()) {
        if (pos + 4 > data.size())
            return false;
        Record r;
        r.status = Get16(data, pos);
        r.index = Get16(data, pos + 2);
        pos += 4;
        for (QString& text : r.texts) {
            if (pos + 2 > data.size())
                return false;
            // Lengths are unsigned on disk: without the cast a text of 40000 bytes would read as
            // -25536.
            const qsizetype length = quint16(Get16(data, pos));
            pos += 2;
            if (pos + length > data.size())
                return false;
            text = FromCp1251(data.mid(pos, length)).trimmed();
            pos += length;
        }
        // "/" delay "/" internal Polish form.
        const QString& tail = r.texts[4];
        // "/15/AB" has its slashes at 0 and 3, which gives a delay of 15 and the Polish form "AB".
        // With a single slash the rest is taken as the delay and the form stays empty; with none
        // the delay stays 0.
        const qsizetype first = tail.indexOf(QLatin1Char('/'));
        const qsizetype second = first < 0 ? -1 : tail.indexOf(QLatin1Char('/'), first + 1);
        if (first >= 0) {
            const QString delay = second < 0 ? tail.mid(first + 1) : tail.mid(first + 1, second - first - 1);
            r.delay = CLng(Val(delay)).value_or(0);
        }
        if (second >= 0)
            r.internalPolish = tail.mid(second + 1).trimmed();
        records.push_back(r);
    }
    return true;
}

// Only the five texts are written. The parsed delay and internal Polish form live in texts[4], so
// changing those two fields of a Record alone would not reach the file.
bool CExprFile::Save(const std::vector<Record>& records) const
{
    QByteArray data;
    for (const Record& r : records) {
        Put16(data, r.status);
        Put16(data, r.index);
        for (const QString& text : r.texts) {
            // The cut keeps the size within the 2-byte length field; a longer text would store a
            // wrapped length and shift every record after it.
            const QByteArray bytes = ToCp1251(text).left(65535);
            Put16(data, bytes.size());
            data += bytes;
        }
    }
    // Replaced whole, so a reader never meets half a record.
    return ReplaceFileAtomically(file_, data);
}

void CExprFile::Take(const Record& r)
{
    iStatus = r.status;
    iDependIndex = r.index;
    strDependName = r.texts[0];
    strExpr = r.texts[1];
    strInternalExpr = r.texts[2];
    strPolish = r.texts[3];
    lActivationTime = r.delay;
    strInternalPolish = r.internalPolish;
}

// The name is compared before the status is tested, so a deleted record passed over on the way can
// also set the mark. The mark is only ever set here; callers clear it before they search.
int CExprFile::Find(const std::vector<Record>& records, int from, qint16 item, bool includingDeleted)
{
    for (int k = from; k < int(records.size()); ++k) {
        const Record& r = records[size_t(k)];
        if (item != 0 && r.index != item)
            continue;
        if (r.index >= 0 && size_t(r.index) < tables_.Equip.size()
            && r.texts[0] != tables_.Equip[size_t(r.index)].Name.trimmed())
            oldRecord_ = true;
        if (includingDeleted || r.status != -1)
            return k;
    }
    return -1;
}

// Leaves nextRecord_ alone, so a lookup does not disturb a walk with ReadNextExpr. On false the
// public fields keep their earlier values.
bool CExprFile::ReadExpr(qint16 iScan, bool bIncludingDeleted)
{
    oldRecord_ = false;
    std::vector<Record> records;
    if (!Load(records))
        return false;
    const int k = Find(records, 0, iScan, bIncludingDeleted);
    if (k < 0)
        return false;
    Take(records[size_t(k)]);
    return true;
}

// The position counts records in the file, which is loaded anew on each call, so a walk relies on
// the list not changing between calls. With statuses 0, -1, 1 it returns the first and the third
// record, then false.
bool CExprFile::ReadNextExpr()
{
    oldRecord_ = false;
    std::vector<Record> records;
    const int k = Load(records) ? Find(records, nextRecord_, 0, false) : -1;
    if (k < 0) {
        nextRecord_ = 0;
        return false;
    }
    Take(records[size_t(k)]);
    nextRecord_ = k + 1;
    return true;
}

bool CExprFile::WriteExpr(qint16 parDependIndex, const QString& parDependName, const QString& parExpr,
    const QString& parIExpr, const QString& parPolish, const QString& parIPolish, qint32 parActTime)
{
    std::vector<Record> records;
    // A file that does not exist counts as an empty list, but one that fails to load stops the
    // call, since saving would replace its contents.
    if (QFile::exists(file_) && !Load(records))
        return false;
    oldRecord_ = false;
    // The active record must be marked before the second search; otherwise that search would find
    // it and erase it, and Backoff would have nothing to restore. Statuses 0 become -1, 1 after
    // one write; a second write leaves the -1, erases the 1 and appends a new 1.
    const int active = Find(records, 0, parDependIndex, true);
    if (active >= 0 && records[size_t(active)].status == 0)
        records[size_t(active)].status = -1;
    const int pending = Find(records, 0, parDependIndex, false);
    if (pending >= 0) {
        records.erase(records.begin() + pending);
        oldRecord_ = false;
    }
    Record r;
    r.status = 1;
    r.index = parDependIndex;
    r.texts[0] = parDependName.trimmed();
    r.texts[1] = parExpr.trimmed();
    r.texts[2] = parIExpr.trimmed();
    r.texts[3] = parPolish.trimmed();
    // Load takes this text apart again, so r.delay and r.internalPolish need not be set here.
    r.texts[4] = QStringLiteral("/%1/").arg(parActTime) + parIPolish.trimmed();
    records.push_back(r);
    return Save(records);
}

bool CExprFile::DeleteRec(qint16 iEquip)
{
    std::vector<Record> records;
    if (!Load(records))
        return false;
    oldRecord_ = false;
    const int k = Find(records, 0, iEquip, false);
    if (k < 0)
        return false;
    // If the item had an active record that was superseded, erasing the new one leaves the old at
    // -1: Commit then removes the item's rule and Backoff brings the old one back.
    if (records[size_t(k)].status == 1)
        records.erase(records.begin() + k);
    else
        records[size_t(k)].status = -1;
    return Save(records);
}

bool CExprFile::DeleteRecIndefinite(qint16 iEquip)
{
    std::vector<Record> records;
    if (!Load(records))
        return false;
    oldRecord_ = false;
    const int k = Find(records, 0, iEquip, false);
    if (k < 0)
        return false;
    // Erased whatever its status, so Backoff cannot return this record.
    records.erase(records.begin() + k);
    return Save(records);
}

bool CExprFile::Commit()
{
    std::vector<Record> records;
    if (!Load(records))
        return false;
    // Statuses -1, 1, 0 become 0, 0: the superseded record goes, the new one takes its place and
    // untouched ones stay.
    std::erase_if(records, [](const Record& r) { return r.status == -1; });
    for (Record& r : records)
        if (r.status == 1)
            r.status = 0;
    return Save(records);
}

bool CExprFile::Backoff()
{
    std::vector<Record> records;
    if (!Load(records))
        return false;
    // The mirror of Commit: statuses -1, 1, 0 also become 0, 0, but here the old record is the one
    // that survives.
    std::erase_if(records, [](const Record& r) { return r.status == 1; });
    for (Record& r : records)
        if (r.status == -1)
            r.status = 0;
    return Save(records);
}

bool CExprFile::CreateOutFile()
{
    std::vector<Record> records;
    if (!Load(records))
        return false;
    QByteArray data;
    for (const Record& r : records) {
        // Uncommitted records (status 1) are exported too, so Commit has to come first when only
        // settled rules are wanted.
        if (r.status == -1)
            continue;
        const QString lines[] = { QStringLiteral("n:%1").arg(r.index), QStringLiteral("s:") + r.texts[2],
            QStringLiteral("c:") + r.internalPolish, QStringLiteral("t:%1").arg(r.delay) };
        for (const QString& line : lines)
            data += ToCp1251(line) + "\r\n";
    }
    return ReplaceFileAtomically(outFile_, data);
}

}  // namespace granary
