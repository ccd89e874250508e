#pragma once
// frmMillingBlend's calculation: a milling batch is ground on two lines, each
// fed by two grain-stream regulators (line 1 by 1.1 and 1.2, line 2 by 2.1
// and 2.2). The operator plans the largest stream of one line, each line's
// share of the general stream and each regulator's share of its line; the
// blend derives every stream and, on the job, hands the four regulator
// streams to the regulators. The window (src/ui/main/milling_blend_window.h)
// only shows what this keeps and reports the operator's edits and the focus.
//
// Many rules depend on which control holds the keyboard focus ("the box the
// operator edits"): a value is written into its box only when the operator is
// not editing that box, and the edited line is the line whose control has the
// focus.
#include "util/vb_color.h"

#include <QString>
#include <array>
#include <optional>

namespace granary {

struct DeviceCollection;
struct DeviceSettings;
class DevicesINIFile;
struct Tables;

// The controls whose focus the rules ask about.
enum class BlendControl {
    None,  // the focus is outside the window
    txtLineMaxStream,
    txtLine1Stream,
    txtLine2Stream,
    txtLine1StreamRel,
    txtLine2StreamRel,
    txtLine1Stream1Rel,
    txtLine1Stream2Rel,
    txtLine2Stream1Rel,
    txtLine2Stream2Rel,
    cmd50x50,
    cmd50x50_1,
    cmd50x50_2,
    cmdCalcOptimalStreams,
    chkNotChange,
    cmdSetJob,
    cmdCancel,
    cmdQuit,
};

// A text box: its text and its back colour.
struct BlendBox
{
    QString Text;
    qint32 BackColor = VbWhite;
};

// A regulator of the blend as the window reads it once on loading.
struct BlendRegulator
{
    int EqIndex = 0;
    QString Name;  // EquipRecord.Name, trimmed
    QString Unit;  // EquipRecord.TechNum, trimmed
    // Its given stream when its current stream is fresh, otherwise 0.
    qint32 Stream = 0;
};

// The captions the loading sets.
struct BlendCaptions
{
    QString lblLineMaxStream;
    QString lblGeneralStreamLabel;
    QString lblLine1Weight;
    QString lblLine2Weight;
    std::array<QString, 4> lblURZWeight;  // 1.1, 1.2, 2.1, 2.2
    std::array<QString, 4> lblURZPercent;
};

class MillingBlend
{
public:
    // A box whose content failed a check: RGB (230, 192, 114).
    static constexpr qint32 ErrorColor = 0x72C0E6;
    // A regulator takes a given stream from 0 to this.
    static constexpr qint32 RegulatorStreamMax = 65535;
    // The largest line stream after an invalid entry: no limit.
    static constexpr qint32 NoLimit = 2147483647;

    // Regulators 1.1, 1.2, 2.1, 2.2 and the stored largest line stream.
    void Load(const std::array<BlendRegulator, 4>& regulators, qint32 lineMaxStream);

    // The operator's actions. Type: the operator edits `box` (which so has
    // the focus) to `text`. SetFocus: the focus moves to `control`; a line
    // stream box left empty shows 0 and is taken as 0. Click: one of the
    // buttons "50% x 50%" or cmdCalcOptimalStreams. SetNotChange: the check
    // box "зафиксировать величину".
    void Type(BlendControl box, const QString& text);
    void SetFocus(BlendControl control);
    void Click(BlendControl button);
    void SetNotChange(bool ticked);

    BlendControl Focus() const { return focus_; }
    const BlendBox& Box(BlendControl box) const;
    const BlendCaptions& Captions() const { return captions_; }
    // lblGeneralStream and the regulator streams' labels (1.1, 1.2, 2.1, 2.2).
    const QString& lblGeneralStream() const { return lblGeneralStream_; }
    const QString& lblStream(int regulator) const { return lblStream_.at(static_cast<size_t>(regulator)); }
    // The status bar MsgBar.
    const QString& MsgBar() const { return msgBar_; }
    bool InputErrorShown() const { return inputErrorShown_; }
    // cmdSetJob is enabled exactly while no input error is shown.
    bool JobEnabled() const { return !inputErrorShown_; }
    bool NotChange() const { return generalStreamFixed_; }
    const std::array<BlendRegulator, 4>& Regulators() const { return regulators_; }

    qint32 LineMaxStream() const { return lineMaxStream_; }
    qint64 TmpGeneralStream() const { return generalStream_; }
    qint64 LineStream(int line) const { return lineStream_.at(static_cast<size_t>(line)); }
    float LineStreamRel(int line) const { return lineRel_.at(static_cast<size_t>(line)); }
    // Regulator 0..3 (1.1, 1.2, 2.1, 2.2).
    qint64 RegulatorStream(int regulator) const;
    float RegulatorStreamRel(int regulator) const;

    // The four streams the job sets, while no input error is shown.
    std::optional<std::array<qint32, 4>> JobStreams() const;

    // A share as its box shows it: at most seven significant digits, a point.
    static QString ShareText(float share);

private:
    bool Has(BlendControl c) const { return focus_ == c; }
    BlendBox& BoxOf(BlendControl box);
    void Write(BlendControl box, const QString& text);
    void Colour(BlendControl box, qint32 color);
    void MoveFocus(BlendControl box) { focus_ = box; }
    void ShowInputError(const QString& text);
    void ClearInputError();

    // Setters: store the value and show it.
    void SetLineMaxStream(qint32 v);
    void SetGeneralStream(qint64 v);
    void SetLineStream(int line, qint64 v);
    void SetRegulatorStream(int line, int k, qint64 v);
    void SetLineRel(int line, float v);
    void SetRegulatorRel(int line, int k, float v);
    void ShowLineShares();
    void ShowRegulatorShares(int line);
    void ShowBlendValues();

    // Checks: each stores what it parsed before it tests the range.
    bool ValidateLineShare(int line);
    bool ValidateUrzShare(int line, int k);
    bool ValidateLineStream(int line);
    bool ValidateLineMaxStream();
    void CheckLineStreamLimit(int line, qint64 stream);
    bool ParseShare(BlendControl box, float& target, const QString& outside, const QString& unparsable);

    void RecalcUrzStreams(int line);
    bool ApplyStreamChange();
    void UpdateLineSharesFromStreams();
    void ApplyLineShareChange();
    void CalcOptimalStreams();
    int EditedLine() const;
    bool RegulatorShareFocused(int line) const;
    // After every action: a sum beyond 32 bits or a regulator stream the
    // regulator would ignore is an input error.
    void CheckStreamRanges();

    std::array<BlendRegulator, 4> regulators_;
    BlendCaptions captions_;
    std::array<BlendBox, 9> boxes_;
    BlendBox none_;
    QString lblGeneralStream_;
    std::array<QString, 4> lblStream_;
    QString msgBar_;
    BlendControl focus_ = BlendControl::None;
    bool inputErrorShown_ = false;
    bool generalStreamFixed_ = false;

    qint32 lineMaxStream_ = 0;
    qint64 generalStream_ = 0;
    std::array<qint64, 2> lineStream_ {};
    std::array<float, 2> lineRel_ {};
    std::array<std::array<qint64, 2>, 2> regStream_ {};
    std::array<std::array<float, 2>, 2> regRel_ {};
};

// The blend's regulators from Devices, or nullopt with the message that names
// the first index of `equip` that is no grain-stream regulator of the plan.
std::optional<std::array<BlendRegulator, 4>> ReadBlendRegulators(
    const DeviceCollection& devices, const Tables& tables, const std::array<int, 4>& equip, QString& error);

// The job: each regulator (1.1, 1.2, 2.1, 2.2) gets its given stream, then the
// largest line stream becomes the setting and is written into the file.
// False when the blend shows an input error; nothing is set then.
bool SetMillingBlendJob(
    const MillingBlend& blend, DeviceCollection& devices, DeviceSettings& settings, DevicesINIFile& ini);

}  // namespace granary
