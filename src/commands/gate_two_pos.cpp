/*
 * Turns button presses into view state: the valve picture, the button colours and the arrow
 * images. Left, right and stop overwrite the picture, stop colour and arrows whatever was shown
 * before, while repair is a toggle that remembers its own state.
 */
#include "commands/gate_two_pos.h"

#include "util/vb_color.h"
#include "util/file_lookup.h"
#include "util/vb_color.h"

namespace granary {

Gate2PosView::Gate2PosView()
    : StopColor(VbButtonFace)
    , RepairColor(VbButtonFace)
{
}

void Gate2PosLogic::lvButtons_Left_Click()
{
    view_.ValvePicture = QString::fromUtf8(Gate2PosPictures::Left);
    view_.StopColor = VbButtonFace;
    view_.LeftImage = 0;
    view_.RightImage = 0;
}

void Gate2PosLogic::lvButtons_Right_Click()
{
    view_.ValvePicture = QString::fromUtf8(Gate2PosPictures::Right);
    view_.StopColor = VbButtonFace;
    view_.RightImage = 1;
    view_.LeftImage = 1;
}

void Gate2PosLogic::lvButtons_Stop_Click()
{
    view_.ValvePicture = QString::fromUtf8(Gate2PosPictures::Stop);
    view_.StopColor = VbRed;
    view_.LeftImage = 1;
    view_.RightImage = 0;
}

void Gate2PosLogic::lvButtons_Repeir_Click()
{
    // Only this handler changes repairShown_, so a left, right or stop press replaces the repair
    // picture but leaves the repair colour on.
    if (!repairShown_) {
        view_.ValvePicture = QString::fromUtf8(Gate2PosPictures::Repair);
        view_.RepairColor = VbHighlight;
        repairShown_ = true;
    } else {
        view_.ValvePicture = QString::fromUtf8(Gate2PosPictures::RepairOff);
        view_.RepairColor = VbButtonFace;
        repairShown_ = false;
    }
}

QString Gate2PosPicturePath(const QString& programFolder, const QString& file)
{
    // Only the folder is looked up regardless of letter case; the file name is joined as given.
    const QString folder
        = FindFileCaseInsensitive(programFolder + QLatin1Char('/') + QString::fromUtf8(Gate2PosPictures::Folder));
    return JoinPath(folder, file);
}

}  // namespace granary
