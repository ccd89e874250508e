#pragma once
// The bin blocks of the silo-selection elements, <ProjectBase>_BinBlocks.bin:
// named groups of silos with their layout on the selection panel, repair
// flags, crop, weight, level sensors and outlet gate, and the selection
// elements that may use each block. The station never adds, renames or
// removes a block; it changes the silos inside them and writes the file back.
#include "model/equip_record.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <array>
#include <vector>

namespace granary {

// A dynamic array as the file keeps it: never dimensioned (nothing stored),
// or one dimension with its lower bound. Element i of the stored order has
// the index LowerBound + i.
template <class T> struct StoredArray
{
    bool Dimensioned = false;
    qint32 LowerBound = 0;
    std::vector<T> Items;

    // The element under its stored index; nullptr outside the bounds.
    T* At(qint64 index)
    {
        const qint64 i = index - LowerBound;
        return Dimensioned && i >= 0 && i < qint64(Items.size()) ? &Items[size_t(i)] : nullptr;
    }
    const T* At(qint64 index) const { return const_cast<StoredArray*>(this)->At(index); }
    friend bool operator==(const StoredArray&, const StoredArray&) = default;
};

// A level sensor of a silo (16 bytes in the file).
struct SiloSensorRecord
{
    qint16 InRepair = 0;  // -1 in repair
    qint16 Reserved2 = 0;  // carried along unchanged
    qint16 Controller = 0;
    qint16 Card = 0;
    qint16 Channel = 0;
    qint16 NormAt0 = 0;  // the sensor's normal state is 0
    qint32 AntiChatterMs = 0;
    friend bool operator==(const SiloSensorRecord&, const SiloSensorRecord&) = default;
};

// The outlet gate of a silo (44 bytes in the file).
struct SiloGateRecord
{
    qint16 InRepair = 0;  // -1 in repair
    qint16 LocalControl = 0;
    qint16 ManualOpen = 0;
    qint16 CP06 = 0;  // the gate's signals are on a CP06 board
    // 0 close command, 1 open command, 2 closed feedback, 3 open feedback.
    std::array<ChanRecord, 4> Channels {};
    qint16 TravelTime = 0;  // seconds
    qint16 GateSystem = 0;
    friend bool operator==(const SiloGateRecord&, const SiloGateRecord&) = default;
};

// One silo of a block; its position in the block's Silages is the silo index
// every other table uses.
struct SilageRecord
{
    float PosX = 0;  // twips on the panel's layout
    float PosY = 0;
    qint16 Shape = 0;  // 0 rectangle, 1 ellipse, 2 curved star, 3 pointed star
    QString Name;
    qint16 OnePartOnly = 0;  // used by one part only...
    qint16 BottomOnly = 0;  // ...the bottom (set) or the top (clear)
    qint16 InRepair = 0;  // -1 in repair
    StoredArray<SiloSensorRecord> BottomLevelSensor;
    StoredArray<SiloSensorRecord> TopLevelSensor;
    quint8 TrolleyPosCode = 0;  // tripper-car position of the silo, 0 = none
    qint16 TrolleyPosRepair = 0;  // -1: the tripper position at this silo in repair
    qint16 AspEquip = 0;  // equipment index of the silo's aspiration, 0 = none
    qint16 CropIdx = 0;
    float Weight = 0;  // kilograms
    double WeightDate = 0;  // OLE date the weight was last set by hand
    StoredArray<SiloGateRecord> Gates;
    friend bool operator==(const SilageRecord&, const SilageRecord&) = default;
};

struct BinBlockRecord
{
    QString Name;
    StoredArray<qint16> Users;  // equipment indices of the selections using the block
    StoredArray<SilageRecord> Silages;
    friend bool operator==(const BinBlockRecord&, const BinBlockRecord&) = default;
};

// The file's bytes: the blocks one after the other, no header, no count.
QByteArray PackBinBlocks(const std::vector<BinBlockRecord>& blocks);
// Reads blocks until the end. A length, count or array header that runs past
// the end (or cannot be real) makes the whole file unreadable: false, with
// the offset of the item that failed in `failOffset`.
bool UnpackBinBlocks(QByteArrayView bytes, std::vector<BinBlockRecord>& blocks, qint64* failOffset = nullptr);

// The bin-block table of the station, from the plan load to the end.
struct BinBlockLinks
{
    std::vector<BinBlockRecord> BinBlocks;
    qint32 BinBlockMax = -1;  // highest block index, -1 = none loaded
    bool BinBlocksDirty = false;  // a silo changed since the last save
    QString BinBlocksFile;  // <ProjectBase>_BinBlocks.bin
    QString BinBlocksDir;  // the data folder; the temporary file of a save lies there

    BinBlockRecord* Block(qint64 index)
    {
        return index >= 0 && index <= BinBlockMax && index < qint64(BinBlocks.size()) ? &BinBlocks[size_t(index)]
                                                                                      : nullptr;
    }
    SilageRecord* Silage(qint64 block, qint64 silage)
    {
        BinBlockRecord* b = Block(block);
        return b ? b->Silages.At(silage) : nullptr;
    }
};

// Names the file; no block is loaded.
void InitBinBlocksPath(const QString& dataPath, const QString& projectBase, BinBlockLinks& links);
// Reads the file into BinBlocks: the highest index read, -1 when the file is
// missing, empty or damaged (then nothing is kept and one line is logged).
qint32 LoadBinBlocks(BinBlockLinks& links);
// Rewrites the file through a temporary file in BinBlocksDir renamed over it.
// An unloaded table is never written. False (logged) when the write failed;
// the old file then stays as it was.
bool SaveBinBlocks(BinBlockLinks& links);
void SaveBinBlocksIfDirty(BinBlockLinks& links);

bool BinBlockContains(const BinBlockRecord& block, int equipIndex);
// Blocks are searched in order; a block without Users ends the search.
bool IsBinBlockUser(const BinBlockLinks& links, int equipIndex);
bool HasSilages(const BinBlockRecord& block);
// The selection controls a tripper car.
bool HasSiloControl(const EquipRecord& eq);
// Where a control of `inner` size starts to stand centred in `outer`.
float CenterOffset(float base, float outer, float inner);

}  // namespace granary
