/*
 * Divides a grain stream between two lines and their four regulators, and keeps the texts, colours
 * and status message that show the result. An edit or a button press first sets focus_, then
 * parses the box texts again, recalculates shares and streams and ends with a range check. The box
 * texts are therefore input as well as output, and a new value must be in its box before a check
 * reads it back. focus_ also decides which line leads and which box keeps the operator's text.
 * While the error flag is set, JobStreams yields nothing, so no job reaches the regulators.
 */
#include "devices/milling_blend.h"

#include "devices/device_collection.h"
#include "devices/device_settings.h"
#include "devices/devices_ini.h"
#include "devices/urz_device.h"
#include "model/equip_index.h"
#include "model/tables.h"
#include "util/input_parsers.h"
#include "util/text_trim.h"
#include "util/vb.h"

#include <cmath>
#include <limits>

namespace granary {

namespace {

// Held in 64 bits so that sums beyond the 32-bit range can be compared with it without wrapping.
constexpr qint64 Int32Max = std::numeric_limits<qint32>::max();

BlendControl StreamBox(int line)
{
    return line == 0 ? BlendControl::txtLine1Stream : BlendControl::txtLine2Stream;
}

BlendControl ShareBox(int line)
{
    return line == 0 ? BlendControl::txtLine1StreamRel : BlendControl::txtLine2StreamRel;
}

BlendControl RegulatorShareBox(int line, int k)
{
    static constexpr BlendControl boxes[2][2] = {
        { BlendControl::txtLine1Stream1Rel, BlendControl::txtLine1Stream2Rel },
        { BlendControl::txtLine2Stream1Rel, BlendControl::txtLine2Stream2Rel },
    };
    return boxes[line][k];
}

// Relies on the nine text boxes standing next to each other in BlendControl, in the order of
// boxes_: txtLineMaxStream gives 0 and txtLine2Stream2Rel gives 8. None gives -1 by subtraction,
// and cmd50x50 would give 9 and is turned into -1. A new box has to extend both the enum run and
// the bound.
int BoxSlot(BlendControl box)
{
    const int slot = static_cast<int>(box) - static_cast<int>(BlendControl::txtLineMaxStream);
    return slot >= 0 && slot < 9 ? slot : -1;
}

QString LineText(int line)
{
    return QString::number(line + 1);
}

// Streams are whole numbers: the product of a share and a stream is rounded,
// halves to even, and kept in 64 bits so that no product can wrap.
qint64 RoundStream(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double r = RoundHalfEven(value);
    // The bound lies just under 2^63 (about 9.22e18), because casting a double outside the 64-bit
    // range is undefined.
    if (r >= 9.0e18)
        return std::numeric_limits<qint64>::max();
    if (r <= -9.0e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(r);
}

// A stream box in the station's number format (comma or point); a fraction
// is rounded, halves to even; a text beyond 32 bits is no number.
std::optional<qint32> ParseStream(const QString& text)
{
    const std::optional<double> number = ParseNumber(text);
    if (!number)
        return std::nullopt;
    return CLng(*number);
}

// A share box: the last point is taken as the decimal comma, so "12.5" and
// "12,5" are the same share.
std::optional<float> ParseShareText(const QString& text)
{
    const std::optional<double> number = ParseNumber(NormalizeDecimalSeparator(text));
    // The size is tested before the cast, since narrowing a double beyond float's range is
    // undefined.
    if (!number || std::fabs(*number) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(*number);
}

// A part of a whole in percent, in single precision as the shares are kept:
// 2000 of 3000 is 66.66667.
float Percent(qint64 part, qint64 whole)
{
    // Callers test `whole` for 0 first, as this divides without a check.
    return static_cast<float>(part) / static_cast<float>(whole) * 100.0f;
}

// The loading's shares of a total: the first rounded to one decimal place,
// the second as computed; both 50 when they add up to 0 (a total of 0).
std::array<float, 2> LoadedShares(qint64 first, qint64 second)
{
    std::array<float, 2> rel { 0.0f, 0.0f };
    const qint64 total = first + second;
    // A negative total is treated like 0: both shares stay 0 here and become 50 below.
    if (total >= 1) {
        rel[0] = Percent(first, total);
        rel[1] = Percent(second, total);
    }
    if (rel[0] + rel[1] == 0.0f)
        return { 50.0f, 50.0f };
    // Streams 2000 and 1000 give 66.7 and 33.33333: the first share is rounded after both were
    // computed, and the second is not adjusted to it.
    rel[0] = static_cast<float>(RoundHalfEven(static_cast<double>(rel[0]), 1));
    return rel;
}

}  // namespace

QString MillingBlend::ShareText(float share)
{
    // Negative zero compares equal to 0 as well, so a share of -0 shows no minus sign.
    if (share == 0.0f)
        return QStringLiteral("0");
    // Seven digits hide the noise of single precision: 66.7 held as a float is about 66.699997 and
    // still shows as 66.7.
    return QString::number(static_cast<double>(share), 'g', 7);
}

const BlendBox& MillingBlend::Box(BlendControl box) const
{
    const int slot = BoxSlot(box);
    return slot < 0 ? none_ : boxes_[static_cast<size_t>(slot)];
}

// A control without a slot gets the shared none_, so the reference is valid for buttons too.
// Callers that write pass text boxes, which keeps none_ empty for Box().
BlendBox& MillingBlend::BoxOf(BlendControl box)
{
    const int slot = BoxSlot(box);
    return slot < 0 ? none_ : boxes_[static_cast<size_t>(slot)];
}

void MillingBlend::Write(BlendControl box, const QString& text)
{
    BoxOf(box).Text = text;
}

void MillingBlend::Colour(BlendControl box, qint32 color)
{
    BoxOf(box).BackColor = color;
}

qint64 MillingBlend::RegulatorStream(int regulator) const
{
    // The flat number splits into line and position: regulator 2 is line index 1, position 0, that
    // is 2.1. A number outside 0..3 makes at() throw.
    return regStream_.at(static_cast<size_t>(regulator / 2)).at(static_cast<size_t>(regulator % 2));
}

float MillingBlend::RegulatorStreamRel(int regulator) const
{
    return regRel_.at(static_cast<size_t>(regulator / 2)).at(static_cast<size_t>(regulator % 2));
}

// Replaces a message already shown. Checks that want the first message to stay test
// inputErrorShown_ before they call this.
void MillingBlend::ShowInputError(const QString& text)
{
    inputErrorShown_ = true;
    msgBar_ = Trim(text);
}

void MillingBlend::ClearInputError()
{
    inputErrorShown_ = false;
    msgBar_.clear();
}

// --- loading ---

void MillingBlend::Load(const std::array<BlendRegulator, 4>& regulators, qint32 lineMaxStream)
{
    regulators_ = regulators;
    // Reset before SetLineMaxStream, which leaves a focused box alone; on a repeated load that box
    // would otherwise keep its old colour.
    focus_ = BlendControl::None;
    generalStreamFixed_ = false;
    ClearInputError();
    const QString& unit11 = regulators[0].Unit;
    captions_.lblLineMaxStream = QStringLiteral("Максимальная производительность одной линии, ") + unit11;
    captions_.lblGeneralStreamLabel = QStringLiteral("Общая производительность обеих линий, ") + unit11;
    captions_.lblLine1Weight = QStringLiteral("Линия 1, ") + unit11;
    captions_.lblLine2Weight = QStringLiteral("Линия 2, ") + regulators[2].Unit;
    for (size_t r = 0; r < 4; ++r) {
        captions_.lblURZWeight[r] = regulators[r].Name + QStringLiteral(", ") + regulators[r].Unit;
        captions_.lblURZPercent[r] = regulators[r].Name + QStringLiteral(", %");
    }
    SetLineMaxStream(lineMaxStream);
    for (size_t line = 0; line < 2; ++line) {
        regStream_[line] = { regulators[line * 2].Stream, regulators[line * 2 + 1].Stream };
        // Added as 64-bit values, so two large 32-bit readings cannot overflow.
        lineStream_[line] = regStream_[line][0] + regStream_[line][1];
        regRel_[line] = LoadedShares(regStream_[line][0], regStream_[line][1]);
    }
    generalStream_ = lineStream_[0] + lineStream_[1];
    lineRel_ = LoadedShares(lineStream_[0], lineStream_[1]);
    // The boxes are filled directly and not through SetLineStream, which would derive the
    // regulator streams from the rounded shares. Readings of 2000 and 1000 would then turn into
    // 2001 and 999, as 66.7% of 3000 is 2001.
    ShowBlendValues();
    CheckStreamRanges();
}

void MillingBlend::ShowBlendValues()
{
    lblGeneralStream_ = QString::number(generalStream_);
    Write(BlendControl::txtLineMaxStream, QString::number(lineMaxStream_));
    for (int line = 0; line < 2; ++line)
        Write(ShareBox(line), ShareText(lineRel_[line]));
    for (int line = 0; line < 2; ++line)
        Write(StreamBox(line), QString::number(lineStream_[line]));
    for (int line = 0; line < 2; ++line) {
        for (int k = 0; k < 2; ++k) {
            Write(RegulatorShareBox(line, k), ShareText(regRel_[line][k]));
            lblStream_[static_cast<size_t>(line * 2 + k)] = QString::number(regStream_[line][k]);
        }
    }
}

// --- setters ---

void MillingBlend::SetLineMaxStream(qint32 v)
{
    lineMaxStream_ = v;
    // A focused box keeps the operator's text and colour; ValidateLineMaxStream colours it after
    // its own tests.
    if (!Has(BlendControl::txtLineMaxStream)) {
        Colour(BlendControl::txtLineMaxStream, VbWhite);
        Write(BlendControl::txtLineMaxStream, QString::number(v));
    }
}

void MillingBlend::SetGeneralStream(qint64 v)
{
    generalStream_ = v;
    lblGeneralStream_ = QString::number(v);
}

void MillingBlend::SetLineStream(int line, qint64 v)
{
    lineStream_[static_cast<size_t>(line)] = v;
    if (!Has(StreamBox(line)))
        Write(StreamBox(line), QString::number(v));
    // A new line stream is passed on to the line's two regulators at once, so callers need no
    // separate step for them.
    RecalcUrzStreams(line);
    // White comes last and wipes an earlier error colour. A limit check for this line therefore
    // has to run after this setter.
    Colour(StreamBox(line), VbWhite);
}

void MillingBlend::SetRegulatorStream(int line, int k, qint64 v)
{
    regStream_[static_cast<size_t>(line)][static_cast<size_t>(k)] = v;
    lblStream_[static_cast<size_t>(line * 2 + k)] = QString::number(v);
}

void MillingBlend::SetLineRel(int line, float v)
{
    lineRel_[static_cast<size_t>(line)] = v;
    // Line 1 also follows the "50% x 50%" button of the line shares.
    const bool edited = Has(ShareBox(line)) || (line == 0 && Has(BlendControl::cmd50x50));
    if (edited) {
        // The other line takes the rest, so 60 here gives 40 there. The nested call finds its own
        // share box unfocused and only stores and writes, so the recursion ends after one step.
        SetLineRel(1 - line, 100.0f - v);
        ShowLineShares();
    } else {
        Write(ShareBox(line), ShareText(v));
    }
}

void MillingBlend::ShowLineShares()
{
    for (int line = 0; line < 2; ++line)
        if (!Has(ShareBox(line)))
            Write(ShareBox(line), ShareText(lineRel_[static_cast<size_t>(line)]));
}

void MillingBlend::SetRegulatorRel(int line, int k, float v)
{
    regRel_[static_cast<size_t>(line)][static_cast<size_t>(k)] = v;
    // The pair is stored together, so the two shares of a line complement each other to 100
    // whichever one was set.
    regRel_[static_cast<size_t>(line)][static_cast<size_t>(1 - k)] = 100.0f - v;
    ShowRegulatorShares(line);
}

void MillingBlend::ShowRegulatorShares(int line)
{
    for (int k = 0; k < 2; ++k)
        if (!Has(RegulatorShareBox(line, k)))
            Write(RegulatorShareBox(line, k), ShareText(regRel_[static_cast<size_t>(line)][static_cast<size_t>(k)]));
}

// --- checks ---

bool MillingBlend::ParseShare(BlendControl box, float& target, const QString& outside, const QString& unparsable)
{
    const std::optional<float> v = ParseShareText(Box(box).Text);
    if (!v) {
        Colour(box, ErrorColor);
        // Unreadable text reports itself if no error is shown yet or if the operator is in this
        // box. Otherwise the earlier message and the focus stay, and just the colour marks the
        // box.
        if (!inputErrorShown_ || Has(box)) {
            ShowInputError(unparsable);
            MoveFocus(box);
        }
        return false;
    }
    // Stored ahead of the range test, so a refused 120 remains in the field; callers must stop on
    // false and not use it.
    target = *v;
    if (*v < 0.0f || *v > 100.0f) {
        Colour(box, ErrorColor);
        ShowInputError(outside);
        return false;
    }
    Colour(box, VbWhite);
    // Rewrites an unfocused box in the standard form, so "12,5" becomes "12.5". In the focused box
    // this would disturb the typing.
    if (!Has(box))
        Write(box, ShareText(*v));
    return true;
}

bool MillingBlend::ValidateLineShare(int line)
{
    const QString n = LineText(line);
    return ParseShare(ShareBox(line), lineRel_[static_cast<size_t>(line)],
        QStringLiteral("Процент расхода для линии ") + n + QStringLiteral(" должен находится в пределах 0 .. 100%!"),
        QStringLiteral("Некорректный ввод значения процента расхода") + QStringLiteral(" для линии ") + n
            + QStringLiteral("!"));
}

bool MillingBlend::ValidateUrzShare(int line, int k)
{
    const QString& name = regulators_[static_cast<size_t>(line * 2 + k)].Name;
    return ParseShare(RegulatorShareBox(line, k), regRel_[static_cast<size_t>(line)][static_cast<size_t>(k)],
        QStringLiteral("Процент расхода для ") + name + QStringLiteral(" должен находится в пределах 0 .. 100%!"),
        QStringLiteral("Некорректный ввод значения процента расхода для ") + name + QStringLiteral("!"));
}

bool MillingBlend::ValidateLineStream(int line)
{
    const BlendControl box = StreamBox(line);
    const QString n = LineText(line);
    const std::optional<qint32> v = ParseStream(Box(box).Text);
    if (!v) {
        Colour(box, ErrorColor);
        if (!inputErrorShown_ || Has(box)) {
            ShowInputError(QStringLiteral("Некорректный ввод значения расхода для линии ") + n + QStringLiteral("!"));
            MoveFocus(box);
        }
        return false;
    }
    lineStream_[static_cast<size_t>(line)] = *v;
    if (*v < 0) {
        Colour(box, ErrorColor);
        ShowInputError(QStringLiteral("Значение для линии ") + n + QStringLiteral(" не может быть отритцательным!"));
        return false;
    }
    // With the total held, one line cannot take more than all of it: at a total of 3000, 3000
    // passes and 3001 is refused. Without the hold the total follows the lines, so there is
    // nothing to compare with.
    if (generalStreamFixed_ && *v > generalStream_) {
        Colour(box, ErrorColor);
        ShowInputError(QStringLiteral("Значение расхода для линии ") + n + QStringLiteral(" больше общей величины!"));
        return false;
    }
    Colour(box, VbWhite);
    if (!Has(box))
        Write(box, QString::number(*v));
    return true;
}

bool MillingBlend::ValidateLineMaxStream()
{
    const BlendControl box = BlendControl::txtLineMaxStream;
    const std::optional<qint32> v = ParseStream(Box(box).Text);
    if (!v) {
        // The limit is lifted until a valid number is entered.
        SetLineMaxStream(NoLimit);
        // Coloured after the setter, which paints an unfocused box white.
        Colour(box, ErrorColor);
        ShowInputError(
            QStringLiteral("Некорректный ввод максимального значения") + QStringLiteral(" производительности линии!"));
        MoveFocus(box);
        return false;
    }
    // Stored before the sign is tested; a negative value is replaced by NoLimit just below, so it
    // does not remain as the limit.
    SetLineMaxStream(*v);
    if (*v < 0) {
        SetLineMaxStream(NoLimit);
        Colour(box, ErrorColor);
        ShowInputError(QStringLiteral("Максимальное значение производительности линии")
            + QStringLiteral(" не может быть отритцательным!"));
        return false;
    }
    Colour(box, VbWhite);
    return true;
}

// Marks the line and reports, but returns nothing, so the recalculation goes on with the excessive
// stream and the error flag holds back the job. The limit itself is allowed: with 5000, a stream
// of 5000 passes and 5001 does not.
void MillingBlend::CheckLineStreamLimit(int line, qint64 stream)
{
    const BlendControl box = StreamBox(line);
    if (stream <= lineMaxStream_) {
        Colour(box, VbWhite);
        return;
    }
    Colour(box, ErrorColor);
    if (!inputErrorShown_ || Has(box))
        ShowInputError(
            QStringLiteral("Значение расхода больше максимального для линии ") + LineText(line) + QStringLiteral("!"));
}

// --- recalculation ---

bool MillingBlend::RegulatorShareFocused(int line) const
{
    return Has(RegulatorShareBox(line, 0)) || Has(RegulatorShareBox(line, 1));
}

int MillingBlend::EditedLine() const
{
    return Has(BlendControl::txtLine2Stream) || Has(BlendControl::txtLine2StreamRel) || RegulatorShareFocused(1)
            || Has(BlendControl::cmd50x50_2)
        ? 1
        : 0;
}

void MillingBlend::RecalcUrzStreams(int line)
{
    const size_t l = static_cast<size_t>(line);
    // The second regulator leads only while its own box is edited; in the other cases the first
    // leads and the second gets the rest.
    if (Has(RegulatorShareBox(line, 1))) {
        if (!ValidateUrzShare(line, 1))
            return;
        SetRegulatorRel(line, 1, regRel_[l][1]);
    } else {
        if (!ValidateUrzShare(line, 0))
            return;
        // The second box is read only when neither is being edited. While the first is typed in,
        // the second is about to be overwritten, so its old text must not block the edit.
        if (!Has(RegulatorShareBox(line, 0)) && !ValidateUrzShare(line, 1))
            return;
        SetRegulatorRel(line, 0, regRel_[l][0]);
    }
    if (RegulatorShareFocused(line)) {
        // Reached only with an accepted share, so the message about a refused one is not wiped.
        // The call below then reads the line's stream again and may raise errors of its own.
        ClearInputError();
        if (!ApplyStreamChange())
            return;
    }
    // Shares of 60 and 40 of a line stream of 3001 give 1800.6 and 1200.4, stored as 1801 and
    // 1200. The two are rounded separately, so halves can shift their sum: 50 and 50 of 3001 give
    // 1500 each.
    for (int k = 0; k < 2; ++k)
        SetRegulatorStream(line, k,
            RoundStream(
                static_cast<double>(regRel_[l][static_cast<size_t>(k)]) * static_cast<double>(lineStream_[l]) / 100.0));
}

bool MillingBlend::ApplyStreamChange()
{
    // The result is not tested, because a refused limit has already become NoLimit and the streams
    // can still be worked out. This runs before EditedLine since it may move the focus.
    ValidateLineMaxStream();
    const int a = EditedLine();
    const int b = 1 - a;
    const size_t la = static_cast<size_t>(a);
    const size_t lb = static_cast<size_t>(b);
    if (!ValidateLineStream(a))
        return false;
    CheckLineStreamLimit(a, lineStream_[la]);
    if (!ValidateLineShare(a) || !ValidateLineShare(b))
        return false;
    // RecalcUrzStreams calls this method when a regulator share of the line has the focus. Without
    // this test the two would call each other without end.
    if (!RegulatorShareFocused(a))
        RecalcUrzStreams(a);
    if (Has(StreamBox(a))) {
        if (generalStreamFixed_) {
            // A held total of 0 admits only 0 and gives no share: the shares stay.
            if (generalStream_ != 0) {
                // With 3000 held and 2000 typed, this line gets 66.66667% and the other 33.33333%,
                // which the next step turns into 1000. The shares must be set first because that
                // step multiplies by the other line's share.
                SetLineRel(a, Percent(lineStream_[la], generalStream_));
                SetLineRel(b, 100.0f - lineRel_[la]);
            }
            SetLineStream(
                b, RoundStream(static_cast<double>(lineRel_[lb]) * static_cast<double>(generalStream_) / 100.0));
            CheckLineStreamLimit(b, lineStream_[lb]);
        } else {
            // With a free total the other line keeps its stream, which is read from its box again
            // before it enters the sum.
            if (!ValidateLineStream(b))
                return false;
            CheckLineStreamLimit(b, lineStream_[lb]);
            if (!RegulatorShareFocused(b))
                RecalcUrzStreams(b);
            SetGeneralStream(lineStream_[la] + lineStream_[lb]);
            UpdateLineSharesFromStreams();
        }
    } else {
        // No line stream was typed, so the total and line shares stay. The other line is still
        // compared with the limit, which may be what has just changed.
        CheckLineStreamLimit(b, lineStream_[lb]);
    }
    return true;
}

void MillingBlend::UpdateLineSharesFromStreams()
{
    // Avoids a division by 0 and leaves the last shares in place. Otherwise streams of 1000 and
    // 3000 become 25 and 75.
    if (generalStream_ == 0)
        return;
    SetLineRel(0, Percent(lineStream_[0], generalStream_));
    SetLineRel(1, Percent(lineStream_[1], generalStream_));
}

void MillingBlend::ApplyLineShareChange()
{
    ClearInputError();
    const int a = EditedLine();
    const int b = 1 - a;
    const double general = static_cast<double>(generalStream_);
    if (!ValidateLineShare(a) || !ValidateLineStream(a) || !ValidateLineStream(b))
        return;
    // The check has already stored this share; passing it through the setter is what gives the
    // other line its complement and shows it, ready to be read back below.
    SetLineRel(a, lineRel_[static_cast<size_t>(a)]);
    SetLineStream(a, RoundStream(static_cast<double>(lineRel_[static_cast<size_t>(a)]) * general / 100.0));
    CheckLineStreamLimit(a, lineStream_[static_cast<size_t>(a)]);
    if (!ValidateLineShare(b))
        return;
    SetLineStream(b, RoundStream(static_cast<double>(lineRel_[static_cast<size_t>(b)]) * general / 100.0));
    CheckLineStreamLimit(b, lineStream_[static_cast<size_t>(b)]);
}

void MillingBlend::CalcOptimalStreams()
{
    // The total is about to be computed anew, so the operator's hold on it is released.
    generalStreamFixed_ = false;
    if (!ValidateLineShare(0) || !ValidateLineShare(1))
        return;
    // The line with the larger share (line 1 on a tie) runs at the largest
    // line stream, the other in proportion to its share.
    const int big = lineRel_[0] >= lineRel_[1] ? 0 : 1;
    const int small = 1 - big;
    const double bigRel = static_cast<double>(lineRel_[static_cast<size_t>(big)]);
    // With a limit of 6000 and shares of 60 and 40, the bigger line gets 6000, the other 6000 / 60
    // * 40 = 4000, and the total becomes 10000.
    SetLineStream(big, lineMaxStream_);
    SetLineStream(small,
        bigRel > 0.0 ? RoundStream(static_cast<double>(lineStream_[static_cast<size_t>(big)]) / bigRel
            * static_cast<double>(lineRel_[static_cast<size_t>(small)]))
                     : 0);
    // Follows both line setters, as it adds up the streams they have stored.
    SetGeneralStream(lineStream_[0] + lineStream_[1]);
}

void MillingBlend::CheckStreamRanges()
{
    // An error found earlier in the same action is more specific, so its message is kept.
    if (inputErrorShown_)
        return;
    if (generalStream_ > Int32Max || lineStream_[0] > Int32Max || lineStream_[1] > Int32Max) {
        ShowInputError(QStringLiteral("Общая производительность обеих линий больше ") + QString::number(Int32Max)
            + QStringLiteral("!"));
        return;
    }
    for (int r = 0; r < 4; ++r) {
        const qint64 stream = RegulatorStream(r);
        // Both ends are allowed: 65535 passes and 65536 is reported. The loop stops at the first
        // regulator outside the range.
        if (stream < 0 || stream > RegulatorStreamMax) {
            ShowInputError(QStringLiteral("Значение расхода для ") + regulators_[static_cast<size_t>(r)].Name
                + QStringLiteral(" должно быть в пределах 0 .. ") + QString::number(RegulatorStreamMax)
                + QStringLiteral("!"));
            return;
        }
    }
}

// --- the operator's actions ---

void MillingBlend::Type(BlendControl box, const QString& text)
{
    if (BoxSlot(box) < 0)
        return;
    // Set before the recalculation, which asks the focus which line leads and which text it must
    // not overwrite.
    focus_ = box;
    Write(box, text);
    switch (box) {
    case BlendControl::txtLineMaxStream:
    case BlendControl::txtLine1Stream:
    case BlendControl::txtLine2Stream:
        ClearInputError();
        ApplyStreamChange();
        break;
    case BlendControl::txtLine1StreamRel:
    case BlendControl::txtLine2StreamRel:
        ApplyLineShareChange();
        break;
    case BlendControl::txtLine1Stream1Rel:
    case BlendControl::txtLine1Stream2Rel:
        // No error is cleared here: RecalcUrzStreams does that itself once the typed share is
        // accepted.
        RecalcUrzStreams(0);
        break;
    default:
        RecalcUrzStreams(1);
        break;
    }
    CheckStreamRanges();
}

void MillingBlend::SetFocus(BlendControl control)
{
    const BlendControl left = focus_;
    focus_ = control;
    // Leaving a control other than a line stream box, or staying in the same one, needs no
    // recalculation.
    if (left == control || (left != BlendControl::txtLine1Stream && left != BlendControl::txtLine2Stream))
        return;
    if (!Trim(Box(left).Text).isEmpty())
        return;
    // An emptied line stream is 0: it is taken as the operator's own 0, so
    // the value used is the one the box shows.
    Write(left, QStringLiteral("0"));
    // The focus goes back for the recalculation, so that the emptied box counts as the edited one
    // and its line leads.
    focus_ = left;
    ClearInputError();
    ApplyStreamChange();
    CheckStreamRanges();
    // Moves on only if no check has sent the focus to a box with unreadable text; that box keeps
    // it.
    if (focus_ == left)
        focus_ = control;
}

void MillingBlend::Click(BlendControl button)
{
    focus_ = button;
    switch (button) {
    case BlendControl::cmd50x50:
        // The shares are written to their boxes first, because ApplyLineShareChange takes them
        // from there.
        SetLineRel(0, 50.0f);
        SetLineRel(1, 50.0f);
        ClearInputError();
        ApplyLineShareChange();
        break;
    case BlendControl::cmd50x50_1:
        // Sets the second regulator's share to 50 as well, as the setter stores the complement.
        SetRegulatorRel(0, 0, 50.0f);
        ClearInputError();
        ApplyStreamChange();
        break;
    case BlendControl::cmd50x50_2:
        SetRegulatorRel(1, 0, 50.0f);
        ClearInputError();
        ApplyStreamChange();
        break;
    case BlendControl::cmdCalcOptimalStreams:
        CalcOptimalStreams();
        break;
    default:
        return;
    }
    CheckStreamRanges();
}

// Recalculates nothing; the hold takes effect when a line stream is next edited.
void MillingBlend::SetNotChange(bool ticked)
{
    focus_ = BlendControl::chkNotChange;
    generalStreamFixed_ = ticked;
}

std::optional<std::array<qint32, 4>> MillingBlend::JobStreams() const
{
    if (inputErrorShown_)
        return std::nullopt;
    std::array<qint32, 4> streams {};
    for (int r = 0; r < 4; ++r) {
        const qint64 stream = RegulatorStream(r);
        // Tested again so that the cast to 32 bits below cannot lose digits. One stream outside
        // the range withholds the whole set.
        if (stream < 0 || stream > RegulatorStreamMax)
            return std::nullopt;
        streams[static_cast<size_t>(r)] = static_cast<qint32>(stream);
    }
    return streams;
}

// --- the regulators ---

std::optional<std::array<BlendRegulator, 4>> ReadBlendRegulators(
    const DeviceCollection& devices, const Tables& tables, const std::array<int, 4>& equip, QString& error)
{
    std::array<BlendRegulator, 4> regulators;
    for (size_t r = 0; r < 4; ++r) {
        const int index = equip[r];
        const auto* urz = dynamic_cast<const URZDevice*>(devices.Find(index));
        // A null pointer stays null through the cast, so one test covers both no device and a
        // device of another type. The index is also checked before it is used on tables.Equip
        // below.
        if (!urz || !IsEquipIndex(tables, index)) {
            error = QStringLiteral("Элемент ") + QString::number(index)
                + QStringLiteral(" из MillingBlendEquip не является регулятором расхода зерна!");
            return std::nullopt;
        }
        const EquipRecord& eq = tables.Equip[static_cast<size_t>(index)];
        BlendRegulator& b = regulators[r];
        b.EqIndex = index;
        b.Name = Trim(eq.Name);
        b.Unit = Trim(eq.TechNum);
        // A regulator without a fresh reading counts as 0.
        b.Stream = urz->IsFreshGrainStream() ? urz->GivenGrainStream() : 0;
    }
    return regulators;
}

bool SetMillingBlendJob(
    const MillingBlend& blend, DeviceCollection& devices, DeviceSettings& settings, DevicesINIFile& ini)
{
    // Taken before anything is set, so a refusal leaves regulators, settings and file as they
    // were.
    const std::optional<std::array<qint32, 4>> streams = blend.JobStreams();
    if (!streams)
        return false;
    for (size_t r = 0; r < 4; ++r) {
        // An index that no longer leads to a regulator is skipped, and the others still get their
        // streams.
        if (auto* urz = dynamic_cast<URZDevice*>(devices.Find(blend.Regulators()[r].EqIndex)))
            urz->SetGivenGrainStream((*streams)[r]);
    }
    settings.MillingBlendLineMaxStream = blend.LineMaxStream();
    SaveMillingBlendMaxStream(ini, blend.LineMaxStream());
    return true;
}

}  // namespace granary
