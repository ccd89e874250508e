#pragma once
// The process images: what the controllers, the field buses and the
// demonstration commands report about the plant, indexed by controller - 1,
// card - 1 and channel - 1 as the frames and the plan give them. Every index
// into these tables comes from a frame or a project file, so the tables check
// it: reads outside give 0, writes outside change nothing.
#include <QVariant>
#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace granary {

template <typename T, int... Dims> class ImageTable
{
    static_assert(sizeof...(Dims) >= 1 && ((Dims > 0) && ...));

public:
    static constexpr int Rank = sizeof...(Dims);
    static constexpr std::array<int, Rank> Extents { Dims... };
    static constexpr std::size_t Size = (std::size_t(Dims) * ...);

    ImageTable()
        : data_(Size)
    {
    }

    template <typename... I>
    requires(sizeof...(I) == Rank) static constexpr bool Contains(I... index)
    {
        std::size_t k = 0;
        bool ok = true;
        ((ok = ok && static_cast<long long>(index) >= 0 && static_cast<long long>(index) < Extents[k++]), ...);
        return ok;
    }

    template <typename... I>
    requires(sizeof...(I) == Rank) T At(I... index)
    const { return Contains(index...) ? data_[Offset(index...)] : T {}; }

    template <typename... I>
    requires(sizeof...(I) == Rank) bool Set(const T& value, I... index)
    {
        if (!Contains(index...))
            return false;
        data_[Offset(index...)] = value;
        return true;
    }

    // Unchecked access for loops that have tested Contains() or run within Extents.
    template <typename... I>
    requires(sizeof...(I) == Rank) T& operator()(I... index) { return data_[Offset(index...)]; }
    template <typename... I>
    requires(sizeof...(I) == Rank) const T& operator()(I... index) const { return data_[Offset(index...)]; }

    void Fill(const T& value) { std::fill(data_.begin(), data_.end(), value); }

private:
    template <typename... I> static std::size_t Offset(I... index)
    {
        std::size_t offset = 0;
        std::size_t k = 0;
        ((offset = offset * static_cast<std::size_t>(Extents[k++]) + static_cast<std::size_t>(index)), ...);
        return offset;
    }

    std::vector<T> data_;
};

// A counter reported by a controller block frame; Node 0 marks a free record.
struct ScaleStatusRecord
{
    quint8 Node = 0;
    quint8 Card = 0;
    quint8 Channel = 0;
    quint8 Zero = 0;
    qint32 Value = 0;
};

// A pulse output state reported by a controller; Node 0 marks a free record.
struct BlockStatusRecord
{
    quint8 Node = 0;
    quint8 Card = 0;
    quint8 Channel = 0;
    quint8 Value = 0;
    std::array<quint8, 4> Zero {};
};

inline constexpr int ImageControllers = 32;  // controllers 1..31 of one network (and index 31 spare)
inline constexpr int BranchBoards = 64;  // boards of the second controller branch
inline constexpr int ModbusRegisters = 769;  // register addresses 0..768
inline constexpr int StatusRecordCount = 32;  // ScaleStatus and BlockStatus2
inline constexpr int PlatformDigits = 13;  // digits of a barcode card number

struct Images
{
    // Input word per (controller - 1, card - 1); each poll answer puts one
    // input byte of a card into its word.
    ImageTable<qint32, ImageControllers, 64> InputWords;
    // One byte per input (controller - 1, card - 1, channel - 1): 1 on, 0 off.
    ImageTable<quint8, 64, 64, 64> InputBits;
    // Input bytes of the byte-wide boards of the second branch (board, card).
    ImageTable<quint8, BranchBoards, 16> InputBytes2;
    ImageTable<quint8, 64, 64, 64> InputBits2;
    // Output states as the controllers report them (node - 1, card - 1, channel - 1).
    ImageTable<quint8, ImageControllers, 64, 32> OutputImage;
    // Raw analog codes (controller - 1, card - 1, channel - 1).
    ImageTable<qint16, 64, 64, 64> AnalogInputs;
    // Calibrated analog values (controller - 1, card - 1, channel - 1), before the
    // negative clamp and the scale factor; written by the analog channels.
    ImageTable<double, 32, 64, 32> AnalogValues;

    // Modbus RTU master: coils (A) and discrete inputs (C) of devices 1..25,
    // holding registers (B) of devices 1..52, by (device - 1, register).
    ImageTable<qint16, 25, ModbusRegisters> ModbusRegA;
    ImageTable<qint16, 52, ModbusRegisters> ModbusRegB;
    ImageTable<qint16, 25, ModbusRegisters> ModbusRegC;
    // Bytes of the last Modbus ASCII answer per device - 1.
    ImageTable<quint8, 32, 9> ModbusAscBytes;

    // Value tables of the controllers' answers.
    ImageTable<qint32, ImageControllers, 8, 6> AnalogLongs;  // (node - 1, group, item)
    // Weigher and controller values (node - 1, index, item): empty until a value
    // arrives, then a float or a 32-bit integer as the answer carries it.
    ImageTable<QVariant, ImageControllers, 32, 6> ScaleData;
    // Inverter values (slot 0..1, node - 1, item 0..16).
    ImageTable<float, 2, ImageControllers, 17> InverterValues;
    std::array<ScaleStatusRecord, StatusRecordCount> ScaleStatus {};
    std::array<BlockStatusRecord, StatusRecordCount> BlockStatus2 {};
    // Barcode digits per reader (node - 1); PlatformBusy is set when new ones arrive.
    ImageTable<quint8, ImageControllers, PlatformDigits> PlatformCode;
    std::array<bool, ImageControllers> PlatformBusy {};
};

}  // namespace granary
