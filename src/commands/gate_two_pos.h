#pragma once
// The two-position valve panel (frmGate2Pos): its buttons only change the
// valve's picture and the buttons' colours and arrow pictures; it sends
// nothing to the plant.
#include <QString>
#include <QtGlobal>

namespace granary {

// Valve pictures, in "LIBBMP/клапан" of the program folder.
namespace Gate2PosPictures {
inline constexpr const char* Folder = "LIBBMP/клапан";
inline constexpr const char* Left = "norma2.jpg";
inline constexpr const char* Right = "norma3.jpg";
inline constexpr const char* Stop = "norma4.jpg";
inline constexpr const char* Repair = "norma5.jpg";
inline constexpr const char* RepairOff = "norma10.jpg";
}  // namespace Gate2PosPictures

struct Gate2PosView
{
    QString ValvePicture;  // file name in the valve folder; "" until a button was pressed
    qint32 StopColor;  // lvButtons_Stop
    int LeftImage = 0;  // ImageLeft entry on lvButtons_Left (0 or 1)
    int RightImage = 0;  // ImageRight entry on lvButtons_Right
    qint32 RepairColor;  // lvButtons_Repeir
    Gate2PosView();
};

class Gate2PosLogic
{
public:
    void lvButtons_Left_Click();
    void lvButtons_Right_Click();
    void lvButtons_Stop_Click();
    void lvButtons_Repeir_Click();

    const Gate2PosView& View() const { return view_; }
    bool RepairShown() const { return repairShown_; }

private:
    Gate2PosView view_;
    bool repairShown_ = false;
};

// The absolute path of a valve picture.
QString Gate2PosPicturePath(const QString& programFolder, const QString& file);

}  // namespace granary
