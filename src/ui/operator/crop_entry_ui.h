#pragma once
// frmInpCulture "ВВОД КУЛЬТУРЫ В БУНКЕРЕ" on screen; its logic is
// commands/crop_entry.h. CropEntryWindows keeps the one window of the main
// window and registers it for the bunker menu.
#include "commands/crop_entry.h"
#include "exchange/culture_datagram.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace granary {

class WindowRegistry;
struct PlantContext;

class frmInpCulture : public QWidget
{
    Q_OBJECT
public:
    frmInpCulture(PlantContext& plant, int equip, CropEntryLogic::PasswordCheck accepts,
        CultureDatagramSettings datagram, QWidget* parent = nullptr);

    CropEntryLogic& Logic() { return logic_; }
    QLabel* labPassw() const { return labPassw_; }
    QLineEdit* txtPassw() const { return txtPassw_; }
    QPushButton* cmdPassw() const { return cmdPassw_; }
    QComboBox* ComboCult() const { return comboCult_; }
    QPushButton* cmdYES() const { return cmdYes_; }

    // Rebuilds the crop list; false when the window must unload.
    bool Form_Activate();
    // The crop message to the receiver of the plant network.
    bool CreatXmlAndSend(const QString& bunkerName, const QString& cropName)
    {
        return udpPeer_.CreatXmlAndSend(bunkerName, cropName);
    }
    bool UDPSendData(const QString& text) { return udpPeer_.UDPSendData(text); }
    CultureDatagramSender& udpPeer() { return udpPeer_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void cmdPassw_Click();
    void cmdYES_Click();

    CropEntryLogic logic_;
    CultureDatagramSender udpPeer_;
    QLabel* labPassw_;
    QLineEdit* txtPassw_;
    QPushButton* cmdPassw_;
    QComboBox* comboCult_;
    QPushButton* cmdYes_;
};

class CropEntryWindows
{
public:
    CropEntryWindows(PlantContext& plant, CropEntryLogic::PasswordCheck accepts, QWidget* owner = nullptr);

    // frmInpCulture, for the bunker menu.
    void Register(WindowRegistry& windows);
    // The window for `equip`, shown without waiting; nullptr when it unloads
    // at once (crop control off, not a crop-controlled bunker top).
    frmInpCulture* Show(int equip);
    frmInpCulture* Window() const { return window_; }
    // A resize of the main window unloads it with the other dialogs.
    void CloseOnResize();

private:
    PlantContext& plant_;
    CropEntryLogic::PasswordCheck accepts_;
    QWidget* owner_;
    QPointer<frmInpCulture> window_;
};

// The main window's crop entry: registered for the bunker menu, kept as long
// as the returned closer, which a resize of the main window calls.
std::function<void()> RegisterCropEntryWindow(
    WindowRegistry& windows, PlantContext& plant, CropEntryLogic::PasswordCheck accepts, QWidget* owner);

}  // namespace granary
