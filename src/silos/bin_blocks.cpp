/*
 * Converts the bin-block table to and from its binary form, loads and saves it, and answers
 * questions about which selection elements use a block. Packing runs through Writer and the Put
 * functions, unpacking through Reader and the matching Get functions; the bytes carry no field
 * names, so both sides must handle the same fields in the same order and width. InitBinBlocksPath
 * has to come first, since loading and saving do nothing without a file name. BinBlockMax then
 * decides how much of the table counts as loaded.
 */
#include "silos/bin_blocks.h"

#include "silos/silo_selection_state.h"
#include "util/atomic_file.h"
#include "util/cp1251.h"
#include "util/file_lookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QtEndian>

#include <algorithm>
#include <limits>

namespace granary {

namespace {

Q_LOGGING_CATEGORY(lcBinBlocks, "granary.silos")

constexpr int SensorBytes = 16;
// Four 2-byte fields, four channels of 8 bytes and two more 2-byte fields: 8 + 32 + 4 = 44. This
// must change together with PutGate and GetGate, because the count check in Reader relies on it.
constexpr int GateBytes = 44;
// The fixed part of a silo with every array undimensioned and an empty name:
// no count can promise more silos than the bytes left hold at this size.
constexpr int SilageMinBytes = 4 + 4 + 2 + 2 + 2 + 2 + 2 + 2 + 2 + 1 + 2 + 2 + 2 + 4 + 8 + 2;

// Appends values one by one in little-endian order without padding, so neither the machine's byte
// order nor the layout of the structs reaches the stored bytes. It holds a reference: the byte
// array must outlive it.
class Writer
{
public:
    explicit Writer(QByteArray& out)
        : out_(out)
    {
    }
    template <class T> void Put(T v)
    {
        char b[sizeof(T)];
        qToLittleEndian(v, b);
        out_.append(b, sizeof(T));
    }
    void Text(const QString& text)
    {
        QByteArray bytes = ToCp1251(text);
        // The length is stored in 16 bits. Cutting the text to 65535 bytes keeps the stored length
        // and the bytes after it in agreement.
        if (bytes.size() > 0xFFFF)
            bytes.truncate(0xFFFF);
        Put<quint16>(quint16(bytes.size()));
        out_.append(bytes);
    }
    template <class T, class F> void Array(const StoredArray<T>& a, F element)
    {
        // An array that was never dimensioned takes 2 bytes. One that is dimensioned but empty
        // takes 10, with its count of 0 and its lower bound, so the two stay distinct after
        // reading back.
        if (!a.Dimensioned) {
            Put<qint16>(0);
            return;
        }
        Put<qint16>(1);
        Put<qint32>(qint32(a.Items.size()));
        Put<qint32>(a.LowerBound);
        for (const T& item : a.Items)
            element(item);
    }

private:
    QByteArray& out_;
};

// Reads what Writer produced and keeps its first failure. After that each Get returns a zero value
// and moves no further, so the record functions can read field after field without checks, and the
// caller asks Failed once at the end. It only views the bytes, which must stay alive while it
// reads.
class Reader
{
public:
    explicit Reader(QByteArrayView bytes)
        : data_(bytes)
    {
    }
    bool Failed() const { return failed_; }
    qint64 FailOffset() const { return failAt_; }
    bool AtEnd() const { return pos_ >= data_.size(); }
    qint64 Left() const { return data_.size() - pos_; }

    template <class T> T Get()
    {
        if (!Need(sizeof(T)))
            return T {};
        T v = qFromLittleEndian<T>(data_.data() + pos_);
        pos_ += sizeof(T);
        return v;
    }
    QString Text()
    {
        const qint64 at = pos_;
        const quint16 length = Get<quint16>();
        if (failed_)
            return {};
        // The failure is reported at the length field, not behind it, so the offset points to the
        // start of the damaged text.
        if (length > Left())
            return Fail(at), QString();
        const QString text = FromCp1251(data_.data() + pos_, length);
        pos_ += length;
        return text;
    }
    // `minBytes`: the least an element occupies, so that a count the bytes
    // left cannot hold is refused before any element is read.
    template <class T, class F> void Array(StoredArray<T>& a, qint64 minBytes, F element)
    {
        const qint64 at = pos_;
        const qint16 dims = Get<qint16>();
        if (failed_)
            return;
        a = {};
        if (dims == 0)
            return;
        if (dims != 1)
            return Fail(at);
        const qint32 count = Get<qint32>();
        const qint32 lower = Get<qint32>();
        if (failed_)
            return;
        // The product is formed in 64 bits and so cannot overflow. With 100 bytes left, a count of
        // 3 silos at 43 bytes or more each needs 129 and is refused before resize reserves memory
        // for it. The last test makes sure the highest index, lower bound + count - 1, still fits
        // in 32 bits.
        if (count < 0 || qint64(count) * minBytes > Left()
            || qint64(lower) + count - 1 > std::numeric_limits<qint32>::max())
            return Fail(at);
        a.Dimensioned = true;
        a.LowerBound = lower;
        a.Items.resize(size_t(count));
        for (T& item : a.Items) {
            element(item);
            // Stopping here leaves the array partly filled; UnpackBinBlocks throws the whole block
            // away in that case.
            if (failed_)
                return;
        }
    }

private:
    bool Need(qint64 n)
    {
        if (failed_)
            return false;
        if (n > Left()) {
            Fail(pos_);
            return false;
        }
        return true;
    }
    void Fail(qint64 at)
    {
        // Only the first failure sets the offset, so a later one cannot hide where the damage
        // began.
        if (!failed_) {
            failed_ = true;
            failAt_ = at;
        }
    }

    QByteArrayView data_;
    qint64 pos_ = 0;
    bool failed_ = false;
    qint64 failAt_ = 0;
};

void PutChan(Writer& w, const ChanRecord& c)
{
    w.Put<qint16>(c.Flags);
    w.Put<qint16>(c.Controller);
    w.Put<qint16>(c.Card);
    w.Put<qint16>(c.Channel);
}

void PutSensor(Writer& w, const SiloSensorRecord& s)
{
    w.Put<qint16>(s.InRepair);
    w.Put<qint16>(s.Reserved2);
    w.Put<qint16>(s.Controller);
    w.Put<qint16>(s.Card);
    w.Put<qint16>(s.Channel);
    w.Put<qint16>(s.NormAt0);
    w.Put<qint32>(s.AntiChatterMs);
}

void PutGate(Writer& w, const SiloGateRecord& g)
{
    w.Put<qint16>(g.InRepair);
    w.Put<qint16>(g.LocalControl);
    w.Put<qint16>(g.ManualOpen);
    w.Put<qint16>(g.CP06);
    for (const ChanRecord& c : g.Channels)
        PutChan(w, c);
    w.Put<qint16>(g.TravelTime);
    w.Put<qint16>(g.GateSystem);
}

// The order of these calls is the stored format of a silo. A field added, moved or widened here
// needs the same change in GetSilage and in SilageMinBytes.
void PutSilage(Writer& w, const SilageRecord& s)
{
    w.Put<float>(s.PosX);
    w.Put<float>(s.PosY);
    w.Put<qint16>(s.Shape);
    w.Text(s.Name);
    w.Put<qint16>(s.OnePartOnly);
    w.Put<qint16>(s.BottomOnly);
    w.Put<qint16>(s.InRepair);
    w.Array(s.BottomLevelSensor, [&w](const SiloSensorRecord& r) { PutSensor(w, r); });
    w.Array(s.TopLevelSensor, [&w](const SiloSensorRecord& r) { PutSensor(w, r); });
    w.Put<quint8>(s.TrolleyPosCode);
    w.Put<qint16>(s.TrolleyPosRepair);
    w.Put<qint16>(s.AspEquip);
    w.Put<qint16>(s.CropIdx);
    w.Put<float>(s.Weight);
    w.Put<double>(s.WeightDate);
    w.Array(s.Gates, [&w](const SiloGateRecord& r) { PutGate(w, r); });
}

void GetChan(Reader& r, ChanRecord& c)
{
    c.Flags = r.Get<qint16>();
    c.Controller = r.Get<qint16>();
    c.Card = r.Get<qint16>();
    c.Channel = r.Get<qint16>();
}

void GetSensor(Reader& r, SiloSensorRecord& s)
{
    s.InRepair = r.Get<qint16>();
    s.Reserved2 = r.Get<qint16>();
    s.Controller = r.Get<qint16>();
    s.Card = r.Get<qint16>();
    s.Channel = r.Get<qint16>();
    s.NormAt0 = r.Get<qint16>();
    s.AntiChatterMs = r.Get<qint32>();
}

void GetGate(Reader& r, SiloGateRecord& g)
{
    g.InRepair = r.Get<qint16>();
    g.LocalControl = r.Get<qint16>();
    g.ManualOpen = r.Get<qint16>();
    g.CP06 = r.Get<qint16>();
    for (ChanRecord& c : g.Channels)
        GetChan(r, c);
    g.TravelTime = r.Get<qint16>();
    g.GateSystem = r.Get<qint16>();
}

// Mirrors PutSilage field by field. A failure midway leaves the remaining fields at zero or empty,
// and the caller has to drop the record.
void GetSilage(Reader& r, SilageRecord& s)
{
    s.PosX = r.Get<float>();
    s.PosY = r.Get<float>();
    s.Shape = r.Get<qint16>();
    s.Name = r.Text();
    s.OnePartOnly = r.Get<qint16>();
    s.BottomOnly = r.Get<qint16>();
    s.InRepair = r.Get<qint16>();
    r.Array(s.BottomLevelSensor, SensorBytes, [&r](SiloSensorRecord& x) { GetSensor(r, x); });
    r.Array(s.TopLevelSensor, SensorBytes, [&r](SiloSensorRecord& x) { GetSensor(r, x); });
    s.TrolleyPosCode = r.Get<quint8>();
    s.TrolleyPosRepair = r.Get<qint16>();
    s.AspEquip = r.Get<qint16>();
    s.CropIdx = r.Get<qint16>();
    s.Weight = r.Get<float>();
    s.WeightDate = r.Get<double>();
    r.Array(s.Gates, GateBytes, [&r](SiloGateRecord& x) { GetGate(r, x); });
}

}  // namespace

QByteArray PackBinBlocks(const std::vector<BinBlockRecord>& blocks)
{
    QByteArray out;
    Writer w(out);
    for (const BinBlockRecord& b : blocks) {
        w.Text(b.Name);
        w.Array(b.Users, [&w](qint16 u) { w.Put<qint16>(u); });
        // A block without silos keeps its place (D = 0): dropping it would
        // move every later block down one index, and the selections' saved
        // block numbers would then name the wrong block.
        w.Array(b.Silages, [&w](const SilageRecord& s) { PutSilage(w, s); });
    }
    return out;
}

// The blocks have no count in front, so reading goes on until the bytes run out exactly at the end
// of a block; a single byte left over makes everything fail. Empty input is valid and gives no
// blocks. On success `failOffset` is not written.
bool UnpackBinBlocks(QByteArrayView bytes, std::vector<BinBlockRecord>& blocks, qint64* failOffset)
{
    blocks.clear();
    Reader r(bytes);
    while (!r.AtEnd() && !r.Failed()) {
        BinBlockRecord b;
        b.Name = r.Text();
        r.Array(b.Users, 2, [&r](qint16& u) { u = r.Get<qint16>(); });
        r.Array(b.Silages, SilageMinBytes, [&r](SilageRecord& s) { GetSilage(r, s); });
        // Only a block read completely is kept.
        if (!r.Failed())
            blocks.push_back(std::move(b));
    }
    if (r.Failed()) {
        if (failOffset)
            *failOffset = r.FailOffset();
        blocks.clear();
        return false;
    }
    return true;
}

void InitBinBlocksPath(const QString& dataPath, const QString& projectBase, BinBlockLinks& links)
{
    // With -1 here, SaveBinBlocks refuses to write until a load has been taken over, so an empty
    // table cannot replace the stored one.
    links.BinBlockMax = -1;
    links.BinBlocks.clear();
    links.BinBlocksDirty = false;
    links.BinBlocksDir = dataPath;
    links.BinBlocksFile = projectBase + QStringLiteral("_BinBlocks.bin");
}

// Fills BinBlocks but leaves BinBlockMax alone: the caller has to store the returned value there,
// -1 included. Until then Block and IsBinBlockUser go by the old limit.
qint32 LoadBinBlocks(BinBlockLinks& links)
{
    links.BinBlocks.clear();
    if (links.BinBlocksFile.isEmpty())
        return -1;
    const QString path = FindFileCaseInsensitive(links.BinBlocksFile);
    // A missing file ends quietly with -1; the two failures below log a warning first.
    if (!QFileInfo(path).isFile())
        return -1;
    QFile file(path);
    if (!OpenPlainFile(file)) {
        qCWarning(lcBinBlocks).noquote() << QStringLiteral("%1: not readable, no bin block linked").arg(path);
        return -1;
    }
    const QByteArray bytes = file.readAll();
    qint64 offset = 0;
    if (!UnpackBinBlocks(bytes, links.BinBlocks, &offset)) {
        qCWarning(lcBinBlocks).noquote()
            << QStringLiteral("%1: damaged at byte %2, no bin block linked").arg(path).arg(offset);
        return -1;
    }
    // Three blocks give 2. An empty file unpacks without error and gives -1, the same as no file.
    return qint32(links.BinBlocks.size()) - 1;
}

bool SaveBinBlocks(BinBlockLinks& links)
{
    if (links.BinBlockMax < 0 || links.BinBlocksFile.isEmpty())
        return false;
    // Writes blocks 0 to BinBlockMax and no more than really exist: a limit of 4 with three blocks
    // stored takes min(5, 3) = 3.
    const std::vector<BinBlockRecord> blocks(links.BinBlocks.begin(),
        links.BinBlocks.begin() + std::min<qsizetype>(links.BinBlockMax + 1, qsizetype(links.BinBlocks.size())));
    const QByteArray bytes = PackBinBlocks(blocks);
    // The name is looked up the same way as in LoadBinBlocks, so a save replaces the file that a
    // load would read.
    const QString target = FindFileCaseInsensitive(links.BinBlocksFile);
    // Stations and outside programs read this file: it is replaced whole by a
    // rename, never deleted first, so a crash leaves the old file or the new.
    return ReplaceFileAtomically(target, bytes, links.BinBlocksDir);
}

// This is where the dirty flag is cleared; a direct call of SaveBinBlocks leaves it set, and the
// next call here writes again.
void SaveBinBlocksIfDirty(BinBlockLinks& links)
{
    if (!links.BinBlocksDirty)
        return;
    SaveBinBlocks(links);
    links.BinBlocksDirty = false;
}

bool BinBlockContains(const BinBlockRecord& block, int equipIndex)
{
    if (!block.Users.Dimensioned)
        return false;
    for (qint16 u : block.Users.Items) {
        if (u == equipIndex)
            return true;
    }
    return false;
}

bool IsBinBlockUser(const BinBlockLinks& links, int equipIndex)
{
    for (qint32 j = 0; j <= links.BinBlockMax && j < qint32(links.BinBlocks.size()); ++j) {
        const BinBlockRecord& b = links.BinBlocks[size_t(j)];
        // This ends the whole search, not just this block: if block 1 has undimensioned Users, a
        // user listed only in block 2 is not found. A dimensioned but empty list lets the search
        // go on.
        if (!b.Users.Dimensioned)
            return false;
        if (BinBlockContains(b, equipIndex))
            return true;
    }
    return false;
}

bool HasSilages(const BinBlockRecord& block)
{
    // A dimensioned array with no elements counts as having silos, so callers still have to expect
    // an empty list.
    return block.Silages.Dimensioned;
}

bool HasSiloControl(const EquipRecord& eq)
{
    return SiloSelectionView(eq).TripperCar() != 0;
}

float CenterOffset(float base, float outer, float inner)
{
    // Base 100, outer 60 and inner 20 give 100 + 30 - 10 = 120, which leaves 20 on both sides. An
    // inner size larger than the outer one starts before the base: 100, 20 and 60 give 80.
    return base + outer / 2 - inner / 2;
}

}  // namespace granary
