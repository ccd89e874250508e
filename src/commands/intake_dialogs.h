#pragma once
// The logic of the intake's two small windows: the wagon number window
// frmWagNum "ВВОД НОМЕРА ВАГОНА" (a railway wagon asked of the intake server
// for a running route) and the barcode test window frmStatusEquip
// "ПРОСМОТР ШТРИХКОДА" (a platform reader's last card; sample cards sent to
// the readers or put into the reader tables). The widgets show these and
// call them.
#include <QString>
#include <QtGlobal>

namespace granary {

struct PlantContext;

class WagonNumberLogic
{
public:
    // Opened on `equip` for route index `route` (0-based, WagonRoute).
    WagonNumberLogic(PlantContext& plant, int equip, int route);

    // False when the route's start point is no number: the window unloads at once.
    bool Loaded() const { return loaded_; }

    // "ПОДТВЕРЖДЕНИЕ" with the typed text. True when the input box is to be
    // cleared (a refused number).
    bool cmdYES_Click(const QString& typed);
    // Timer1 (2 s): true when the window is to close (the move was allowed).
    bool Timer1_Timer();
    // The window goes: an answer still to come is not taken for the next wagon.
    void Form_Unload();

    int WagonEquip = 0;
    int WagonRoute = 0;
    qint16 WagonSilo = 0;
    QString WagonNumber;
    QString Label1;

private:
    PlantContext& plant_;
    bool loaded_ = false;
};

class BarcodeTestLogic
{
public:
    static constexpr int Buttons = 9;  // Command1..Command9

    BarcodeTestLogic(PlantContext& plant, int equip);

    // False for an element without a reader node: the window unloads at once.
    bool Loaded() const { return ReaderIdx >= 0; }
    // In network mode only the label and the code box are shown.
    bool NetworkMode() const;
    // Command1..3 and Command9 send to the controllers in network mode; the
    // others, and all of them in demonstration, go into the reader tables.
    static QString Caption(int button);
    bool ButtonVisible(int button) const;

    // TimerDisp (1 s): the code box follows the reader's last classified card.
    void TimerDisp_Timer();
    void Command_Click(int button);
    // "СБРОСИТЬ": acknowledges the reader.
    void cmdClear_Click();

    int ReaderIdx = -1;
    QString ShownCode;

private:
    void Inject(const char* code, int reader);
    void Send(const char* code);

    PlantContext& plant_;
};

}  // namespace granary
