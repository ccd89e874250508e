// Loading and saving a full plan: 1023 slots of 636 bytes behind the header.
#include "model/plan_file.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace granary {
namespace {

// Times the plan format in memory (packing and unpacking) and on disk (whole write, whole read,
// slot-by-slot save), all on the same generated plan. Slots are numbered from 1: element 0 of the
// table stays at its defaults, and in the file the header takes that place, so slot i starts at i
// * PlanRecordSize. The disk benchmarks share one path in a temporary folder; those that read or
// save first write the file themselves, so each can run alone.
constexpr int Slots = 1023;

PlanHeaderRecord FullHeader()
{
    PlanHeaderRecord h;
    h.PlanPresent = 1;
    h.LineCount = 512;
    h.CapacityCode = Slots;
    return h;
}

std::vector<EquipRecord> FullTable()
{
    std::vector<EquipRecord> equip(Slots + 1);
    for (int i = 1; i <= Slots; ++i) {
        EquipRecord& e = equip[size_t(i)];
        e.Name = QStringLiteral("Конвейер %1").arg(i);
        e.TechNum = QStringLiteral("К-%1").arg(i);
        e.PictureFile = QStringLiteral("conv%1.bmp").arg(i % 7);
        e.CaptionFont = QStringLiteral("Arial");
        e.InUse = 1;
        e.Mode = 1;
        e.PictureType = 15;
        e.PosTop = i * 15;
        e.PosLeft = i * 30;
        // All twelve channels are filled with varying values: slot 40 gets 10, k + 1 and 9 after
        // the constant.
        for (int k = 0; k < 12; ++k)
            e.Chan[size_t(k)] = { 0x4000, qint16(1 + i % 31), qint16(1 + k), qint16(1 + i % 32) };
        // The links form a ring: slot 1 points to 2, and slot 1023 gives 1023 % 1023 + 1 = 1.
        e.NextLinks[0] = qint16(i % Slots + 1);
        e.StartDelay = 3;
    }
    return equip;
}

QTemporaryDir& Folder()
{
    // Static, so the folder outlasts every benchmark and is removed at program exit.
    static QTemporaryDir dir;
    return dir;
}

QString PlanPath()
{
    return Folder().filePath(QStringLiteral("bench.pln11"));
}

void BM_PackAllSlots(benchmark::State& state)
{
    const std::vector<EquipRecord> equip = FullTable();
    for (auto _ : state) {
        QByteArray bytes;
        // Room for the header and all slots at once, so the appends do not reallocate inside the
        // measured loop.
        bytes.reserve(qsizetype(Slots + 1) * PlanRecordSize);
        bytes.append(PackPlanHeader(FullHeader()));
        for (int i = 1; i <= Slots; ++i)
            bytes.append(PackEquipRecord(equip[size_t(i)]));
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * qint64(Slots + 1) * PlanRecordSize);
}
BENCHMARK(BM_PackAllSlots)->Unit(benchmark::kMicrosecond);

void BM_UnpackAllSlots(benchmark::State& state)
{
    const std::vector<EquipRecord> equip = FullTable();
    QByteArray bytes = PackPlanHeader(FullHeader());
    for (int i = 1; i <= Slots; ++i)
        bytes.append(PackEquipRecord(equip[size_t(i)]));
    for (auto _ : state) {
        std::vector<EquipRecord> out(Slots + 1);
        // The view runs from slot i to the end of the buffer, not just over one record; no bytes
        // are copied to make it.
        for (int i = 1; i <= Slots; ++i)
            out[size_t(i)] = *UnpackEquipRecord(QByteArrayView(bytes).sliced(qsizetype(i) * PlanRecordSize));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * qint64(Slots + 1) * PlanRecordSize);
}
BENCHMARK(BM_UnpackAllSlots)->Unit(benchmark::kMicrosecond);

// Pack and write the whole file (replaced once complete).
void BM_WritePlanFile(benchmark::State& state)
{
    const std::vector<EquipRecord> equip = FullTable();
    for (auto _ : state) {
        if (!WritePlanFile(PlanPath(), FullHeader(), equip))
            state.SkipWithError("plan not written");
    }
}
BENCHMARK(BM_WritePlanFile)->Unit(benchmark::kMillisecond);

// Read and unpack the whole file as the start-up does.
void BM_ReadPlanFile(benchmark::State& state)
{
    // Written once outside the timed loop, so only reading is measured.
    if (!WritePlanFile(PlanPath(), FullHeader(), FullTable())) {
        state.SkipWithError("plan not written");
        return;
    }
    for (auto _ : state) {
        PlanFileContents plan;
        // The expected size is 1024: the 1023 slots plus the unused element 0.
        if (!ReadPlanFile(PlanPath(), plan) || plan.Equip.size() != size_t(Slots) + 1)
            state.SkipWithError("plan not read");
        benchmark::DoNotOptimize(plan.Equip.data());
    }
}
BENCHMARK(BM_ReadPlanFile)->Unit(benchmark::kMillisecond);

// Every slot stored the way the dialogs store one: open, seek, write, close.
void BM_SaveEverySlotInPlace(benchmark::State& state)
{
    const std::vector<EquipRecord> equip = FullTable();
    // The full file is there before timing starts, so every save goes into a plan of full size.
    if (!WritePlanFile(PlanPath(), FullHeader(), equip)) {
        state.SkipWithError("plan not written");
        return;
    }
    for (auto _ : state) {
        for (int i = 1; i <= Slots; ++i) {
            if (!SaveEquipRecord(equip, PlanPath(), i))
                state.SkipWithError("slot not saved");
        }
    }
}
BENCHMARK(BM_SaveEverySlotInPlace)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace granary
