#pragma once
// A binary file of interlock rules, one record per equipment item, edited with
// commit and back-off: a new record is written with status 1 beside the one
// it supersedes (status -1) until Commit keeps the new one or Backoff the old.
// The committed rules can be exported as a rule text file.
//
// Record on disk: 2 bytes status, 2 bytes item index (little-endian), then
// five strings, each a 2-byte length and that many cp1251 characters: item
// name, expression, source text, Polish form, and "/" delay "/" internal
// Polish form.
#include <QString>
#include <QtGlobal>
#include <vector>

namespace granary {

struct Tables;

class CExprFile
{
public:
    // `tables` gives the items' current names (bOldRecord).
    explicit CExprFile(const Tables& tables);

    QString File() const { return file_; }
    void SetFile(const QString& path) { file_ = path; }
    QString OutFile() const { return outFile_; }
    void SetOutFile(const QString& path) { outFile_ = path; }
    // The last search met a record of the item written under another name.
    bool bOldRecord() const { return oldRecord_; }

    // The first record of item `iScan` (0: of any item), deleted ones only
    // when asked; its fields are loaded. False on any failure.
    bool ReadExpr(qint16 iScan, bool bIncludingDeleted);
    // The next record not deleted, of any item; false at the end, and the
    // next call starts again from the first record.
    bool ReadNextExpr();
    // A new record (status 1) for the item; an active one is superseded and an
    // earlier uncommitted one removed. The texts are stored trimmed.
    bool WriteExpr(qint16 parDependIndex, const QString& parDependName, const QString& parExpr,
        const QString& parIExpr, const QString& parPolish, const QString& parIPolish, qint32 parActTime);
    // Deletes the item's record: an uncommitted one goes at once, an active one
    // waits for Commit. False when the item has none.
    bool DeleteRec(qint16 iEquip);
    bool Backoff();
    bool Commit();
    // Removes the item's first record that is not deleted, at once.
    bool DeleteRecIndefinite(qint16 iEquip);
    // Writes OutFile in the rule text format from every record not deleted.
    bool CreateOutFile();

    // Fields of the record read last.
    qint16 iStatus = 0;
    qint16 iDependIndex = 0;
    QString strDependName;
    QString strExpr;
    QString strInternalExpr;
    QString strPolish;
    qint32 lActivationTime = 0;
    QString strInternalPolish;

private:
    struct Record
    {
        qint16 status = 0;
        qint16 index = 0;
        QString texts[5];
        qint32 delay = 0;
        QString internalPolish;
    };
    bool Load(std::vector<Record>& records) const;
    bool Save(const std::vector<Record>& records) const;
    void Take(const Record& record);
    // Position of the first record of `item` (0: any) from `from`; marks bOldRecord.
    int Find(const std::vector<Record>& records, int from, qint16 item, bool includingDeleted);

    const Tables& tables_;
    QString file_;
    QString outFile_;
    bool oldRecord_ = false;
    int nextRecord_ = 0;  // where ReadNextExpr goes on
};

}  // namespace granary
