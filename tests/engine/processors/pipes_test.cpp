// Positions of distribution pipes: the pipe group table, the arrival and
// departure lines of the daily log and the archive, and the position sources
// (own input, output image, Modbus ASCII answer, Modbus words, coded inputs).
#include "engine/processors/pipes.h"

#include "mimic/element_display.h"
#include "position_plant.h"
#include "util/vb_color.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

class Pipes : public ::testing::Test, public PositionPlant
{
protected:
    // Position element `position` of pipe `pipe` in slot `index`.
    EquipRecord& AddPosition(int index, int pipe, int position)
    {
        EquipRecord& eq = AddItem(index, 6, 10);
        eq.Name = QStringLiteral("Труба %1.%2").arg(pipe).arg(position).leftJustified(32);
        eq.GateSystem = static_cast<qint16>(pipe);
        eq.PosCode = static_cast<qint16>(position);
        return eq;
    }
    EquipStateRecord& St(int index) { return tables.EquipState[static_cast<size_t>(index)]; }
    void Scan(int index, int signal = -1)
    {
        if (signal >= 0)
            St(index).InBits[2] = static_cast<quint8>(signal);
        ProcessTubePosition(ctx, index);
    }
    qint16 PipeState(int pipe) const { return tables.TubeGroups[static_cast<size_t>(pipe - 1)].State; }
    static QString Line(const QString& name, const char* text)
    {
        return name.leftJustified(32) + QString::fromUtf8(text);
    }
};

TEST_F(Pipes, TurningPipeMovesItsGroupStateAndLogsBothEnds)
{
    AddPosition(3, 7, 3);
    AddPosition(5, 7, 5);
    Scan(3, 1);
    Scan(5, 0);
    EXPECT_EQ(PipeState(7), 3);
    EXPECT_EQ(St(3).ShownState, 2);
    EXPECT_EQ(St(5).ShownState, 1);

    // Position 3 is left before position 5 reports.
    Scan(3, 0);
    EXPECT_EQ(PipeState(7), 0);
    Scan(5, 1);
    EXPECT_EQ(PipeState(7), 5);
    EXPECT_EQ(records.LogLines(),
        (QStringList { Line(QStringLiteral("Труба 7.3"), "ПОЗИЦИЯ УСТАНОВЛЕНА"),
            Line(QStringLiteral("Труба 7.3"), "ПОЗИЦИЯ ОСТАВЛЕНА"),
            Line(QStringLiteral("Труба 7.5"), "ПОЗИЦИЯ УСТАНОВЛЕНА") }));
    EXPECT_EQ(records.EventCodes(3), (std::vector<int> { 16384, 0 }));
    EXPECT_EQ(records.EventCodes(5), std::vector<int> { 16384 });
    EXPECT_EQ(mimic.Element(5)->ShapeColor[0], VbRgb(0, 255, 0));

    // The other way round: 5 arrives at 3 first, so 3 finds 5 and leaves it.
    Scan(3, 1);
    Scan(5, 0);
    EXPECT_EQ(PipeState(7), 3);
    Scan(5, 1);
    Scan(3, 0);
    EXPECT_EQ(PipeState(7), 5);
}

TEST_F(Pipes, InvertedInputAndPipeNumberOutsideTheTable)
{
    AddPosition(3, 7, 3).Chan[2].Flags = 0x4000;
    Scan(3, 0);
    EXPECT_EQ(St(3).RunState, 1);
    EXPECT_EQ(PipeState(7), 3);

    // Pipe 0 and pipe 25 have no group: shown, never logged or archived.
    AddPosition(4, 0, 2);
    AddPosition(6, 25, 2);
    Scan(4, 1);
    Scan(6, 1);
    EXPECT_EQ(St(4).ShownState, 2);
    EXPECT_EQ(St(6).ShownState, 2);
    EXPECT_EQ(records.LogLines().size(), 1);
    EXPECT_TRUE(records.EventCodes(4).empty());
    EXPECT_TRUE(records.EventCodes(6).empty());
}

TEST_F(Pipes, LeavingRepairWithAnUnchangedSignalSetsTheGroupWithoutALogLine)
{
    AddPosition(3, 7, 3);
    Scan(3, 1);
    St(3).InRepair = 1;
    St(3).ShownState = 4;  // repair display
    tables.TubeGroups[6].State = 0;  // the pipe was reset meanwhile
    Scan(3);
    EXPECT_EQ(St(3).ShownState, 4);
    St(3).InRepair = 0;
    Scan(3);
    EXPECT_EQ(St(3).ShownState, 2);
    EXPECT_EQ(PipeState(7), 3);
    EXPECT_EQ(records.LogLines().size(), 1);
    EXPECT_EQ(records.EventCodes(3), std::vector<int> { 16384 });
}

TEST_F(Pipes, ModbusAsciiAnswerSelectsThePositionAndLogsLeavingThenReaching)
{
    // Elements for positions 5 and 3 of pipe 2 on Modbus ASCII device 6.
    for (auto [index, position] : { std::pair { 3, 5 }, std::pair { 4, 3 } }) {
        EquipRecord& eq = AddPosition(index, 2, position);
        eq.Flags = 64;
        eq.Chan[0] = { 0, 6, static_cast<qint16>(position), 0 };
    }
    auto answer = [&](int kind, int position) {
        images.ModbusAscBytes.Set(static_cast<quint8>(kind), 5, 3);
        images.ModbusAscBytes.Set(static_cast<quint8>(position), 5, 4);
        Scan(3);
        Scan(4);
    };
    answer(3, 5);
    EXPECT_EQ(PipeState(2), 5);
    answer(3, 3);
    EXPECT_EQ(PipeState(2), 3);
    answer(2, 3);  // byte 3 other than 3: no position reported
    EXPECT_EQ(PipeState(2), 0);
    const QStringList lines = records.LogLines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[1], Line(QStringLiteral("Труба 2.5"), "ПОЗИЦИЯ ОСТАВЛЕНА"));
    EXPECT_EQ(lines[2], Line(QStringLiteral("Труба 2.3"), "ПОЗИЦИЯ УСТАНОВЛЕНА"));
}

TEST_F(Pipes, OutputImageAsPositionAsksForReadBackInWorkMode)
{
    EquipRecord& eq = AddPosition(3, 1, 1);
    eq.Flags = 8;
    eq.Chan[2] = { 0, 9, 2, 3 };
    settings.WorkMode = true;
    images.OutputImage.Set(255, 8, 1, 2);
    Scan(3);
    EXPECT_EQ(St(3).RunState, 1);
    EXPECT_TRUE(outputReadBack.Pending[8]);
}

TEST_F(Pipes, ModbusWordsSelectTheElementWithTheirPositionNumber)
{
    settings.WorkMode = true;
    // Device 3, register 10; elements numbered 1..4 in Chan(0).Flags.
    auto add = [&](int source) {
        for (int n = 1; n <= 4; ++n) {
            EquipRecord& eq = AddItem(n, 6, 64);
            eq.DataSource = static_cast<quint8>(source);
            eq.Chan[0] = { static_cast<qint16>(n), 3, 0, 10 };
            St(n) = EquipStateRecord {};
        }
    };
    auto scanWord = [&](int word) {
        images.ModbusRegB.Set(static_cast<qint16>(word), 2, 10);
        for (int n = 1; n <= 4; ++n)
            Scan(n);
    };
    struct Case
    {
        int source, word;
        int atPosition, runState, shown;
    } cases[] = {
        { 0, 0x0403, 3, 1, 5 },  // drive state 4, position 3
        { 1, 0x0802, 2, 3, 2 },  // position word: bit 11 valid, position 2
        { 2, 0x100A, 2, 3, 2 },  // bit word: bit 12 valid, lowest of bits 1 and 3
    };
    for (const Case& c : cases) {
        add(c.source);
        scanWord(c.word);
        for (int n = 1; n <= 4; ++n) {
            const bool at = n == c.atPosition;
            EXPECT_EQ(St(n).RunState, at ? c.runState : 0) << "source " << c.source << " element " << n;
            EXPECT_EQ(St(n).ShownState, at ? c.shown : 1) << "source " << c.source << " element " << n;
            EXPECT_EQ(mimic.Element(n)->ShapeColor[0], at ? VbRgb(0, 255, 0) : VbRgb(192, 192, 192));
        }
    }
    // The position word no longer valid: the element shown at position turns grey.
    scanWord(0x000A);
    EXPECT_EQ(St(2).ShownState, 1);
    EXPECT_EQ(St(2).RunState, 0);
    // Drive states before it stands somewhere show as 1..4, state 5 as 6.
    add(0);
    scanWord(0x0203);
    EXPECT_EQ(St(3).ShownState, 3);
    scanWord(0x0503);
    EXPECT_EQ(St(3).ShownState, 6);
    EXPECT_TRUE(records.LogLines().isEmpty());
    EXPECT_EQ(PipeState(1), 0);
}

TEST_F(Pipes, DemonstrationLeavesModbusWordsAloneAndFollowsCodedInputs)
{
    EquipRecord& word = AddItem(1, 6, 64);
    word.Chan[0] = { 3, 3, 0, 10 };
    images.ModbusRegB.Set(static_cast<qint16>(0x0403), 2, 10);
    Scan(1);
    EXPECT_EQ(St(1).ShownState, 0);

    EquipRecord& coded = AddItem(2, 6, 7);
    coded.PosInputCode = 5;
    St(2).InBits = { 0, 0, 1, 0, 255, 0, 0, 0 };  // any non-zero input counts
    Scan(2);
    EXPECT_EQ(St(2).RunState, 1);
    EXPECT_EQ(St(2).ShownState, 2);
    St(2).InBits[4] = 0;
    Scan(2);
    EXPECT_EQ(St(2).RunState, 0);
    EXPECT_EQ(St(2).ShownState, 1);
    EXPECT_TRUE(records.LogLines().isEmpty());
}

TEST_F(Pipes, GateSystemPositionShowsTheStateOfThePreviousScan)
{
    AddItem(2, 10, 10);
    struct Step
    {
        int a, b;
        int state, shown;
    } steps[] = { { 0, 0, 0, 1 }, { 1, 0, 1, 1 }, { 1, 0, 1, 2 }, { 0, 1, 2, 2 }, { 0, 1, 2, 3 }, { 0, 5, 0, 3 } };
    int n = 0;
    for (const Step& s : steps) {
        St(2).InBits[3] = static_cast<quint8>(s.a);
        St(2).InBits[4] = static_cast<quint8>(s.b);
        ProcessGateTubePosition(ctx, 2);
        EXPECT_EQ(St(2).RunState, s.state) << "step " << n;
        EXPECT_EQ(St(2).ShownState, s.shown) << "step " << n;
        ++n;
    }
}

}  // namespace
}  // namespace granary::test
