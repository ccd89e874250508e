/*
 * Creates the six rows of widgets once, at fixed positions in twips, and later fills them from a
 * view that BuildMnemoMapView computes for one item. The constructor must have run before
 * Form_Load, which can then be repeated for other items because it overwrites every row. Row k of
 * the view goes to row k of the widgets. Rows 4 and 5 have no controller box, so their pointer
 * stays null and each loop over the boxes has to test for it.
 */
#include "ui/main/mnemo_window.h"

#include "mimic/mnemo_map_view.h"
#include "util/twips.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace granary {

namespace {

QRect Twips(int left, int top, int width, int height)
{
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

}  // namespace

prop_Mnemo::prop_Mnemo(QWidget* parent)
    : QDialog(parent)
{
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(false);
    // Rows 4 and 5 lie below the designed client height, as designed.
    setFixedSize(TwipsToPixels(4680), TwipsToPixels(1860));
    struct Layout
    {
        int chk[2], lab[2], contr[2], str[2], col[2], sq[2];
    };
    // Each pair is left and top in twips, in the order of the fields above. The { 0, 0 } pairs in
    // the last two rows only keep the columns aligned: no controller box is made for k of 4 or 5,
    // so they are not read.
    static constexpr Layout L[] = {
        { { 24, 312 }, { 384, 312 }, { 2904, 288 }, { 3384, 288 }, { 3840, 288 }, { 4320, 324 } },
        { { 24, 684 }, { 384, 672 }, { 2904, 648 }, { 3384, 624 }, { 3852, 624 }, { 4320, 648 } },
        { { 24, 996 }, { 384, 984 }, { 2904, 960 }, { 3384, 960 }, { 3840, 960 }, { 4320, 984 } },
        { { 24, 1332 }, { 360, 1320 }, { 2904, 1296 }, { 3384, 1296 }, { 3840, 1296 }, { 4320, 1320 } },
        { { 144, 2652 }, { 504, 2616 }, { 0, 0 }, { 1944, 2616 }, { 2556, 2616 }, { 3168, 2652 } },
        { { 144, 3012 }, { 504, 2976 }, { 0, 0 }, { 1944, 2976 }, { 2556, 2976 }, { 3168, 3012 } },
    };
    auto box = [this](const int* at) {
        auto* edit = new QLineEdit(this);
        edit->setGeometry(Twips(at[0], at[1], 420, 300));
        return edit;
    };
    for (size_t k = 0; k < rows_.size(); ++k) {
        Row& r = rows_[k];
        r.chkContr = new QCheckBox(this);
        r.chkContr->setGeometry(Twips(L[k].chk[0], L[k].chk[1], 336, 228));
        r.labContr = new QLabel(this);
        r.labContr->setGeometry(Twips(L[k].lab[0], L[k].lab[1], 2400, 252));
        r.Label1 = new QLabel(this);
        r.Label1->setGeometry(Twips(L[k].sq[0], L[k].sq[1], 336, 264));
        // Without this the label would not paint its background, and the green or red that
        // Form_Load puts into the palette would not show.
        r.Label1->setAutoFillBackground(true);
        if (k < 4)
            r.txtContr = box(L[k].contr);
        r.txtContrStr = box(L[k].str);
        r.txtContrCol = box(L[k].col);
    }
    const struct
    {
        const char* text;
        int left;
    } headings[] = { { "КОНТР", 2736 }, { "СТР", 3360 }, { "СТЛБ", 3840 } };
    for (const auto& h : headings) {
        auto* label = new QLabel(QString::fromUtf8(h.text), this);
        label->setGeometry(Twips(h.left, 24, 600, 240));
    }
}

void prop_Mnemo::Form_Load(const Tables& tables, int index)
{
    const MnemoMapView view = BuildMnemoMapView(tables, index);
    setWindowTitle(view.Caption);
    for (size_t k = 0; k < rows_.size(); ++k) {
        const MnemoRowView& v = view.Rows[k];
        Row& r = rows_[k];
        // The palette is copied, changed in one role and set back, so the label's other colours
        // survive a refill.
        QPalette square = r.Label1->palette();
        square.setColor(QPalette::Window, v.Green ? QColor(0, 255, 0) : QColor(255, 0, 0));
        r.Label1->setPalette(square);
        r.labContr->setText(v.Caption);
        r.chkContr->setChecked(v.Checked);
        r.chkContr->setEnabled(v.Enabled);
        for (QLineEdit* edit : { r.txtContr, r.txtContrStr, r.txtContrCol }) {
            if (edit)
                edit->setEnabled(v.Enabled);
        }
        if (r.txtContr)
            r.txtContr->setText(v.Controller);
        r.txtContrStr->setText(v.Row);
        r.txtContrCol->setText(v.Column);
        for (QWidget* w : std::initializer_list<QWidget*> {
                 r.chkContr, r.labContr, r.Label1, r.txtContr, r.txtContrStr, r.txtContrCol }) {
            // Visibility is set in both directions, so a row hidden for one item comes back when
            // the next item uses it.
            if (w)
                w->setVisible(v.Visible);
        }
    }
}

void prop_Mnemo::keyPressEvent(QKeyEvent* event)
{
    // Escape goes through close() and ends here; other keys must still reach QDialog for its usual
    // handling.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace granary
