/*
 * Fills single entries of a dialog: each gets its label, its current value and a help picture, and
 * the numeric ones also get limits. The caller owns the item and passes the value in. Nothing is
 * returned or read back here, so taking over the user's input is left to the caller. The functions
 * don't depend on each other and can be called in any order. The only outside state they read
 * directly is the highest layer number.
 */
#include "cam/contour/CamOpDialogItems.h"

#include "vectordata/LayerFiles.h"

namespace vumo {

// Choices travel as float like the measured values. There is no default branch, so an enumerator
// without a case leaves the item as it was.
void SetCorrectionItem(TDialogItem& item, TCorrectionItem which, float value) {
    switch (which) {
    case TCorrectionItem::PathOffset:
        SetDialogItem(item, GetText(1478, -39), 'S', value, -99.999f, 99.999f, 8, 3);
        SetPicture(item, "CAM_KontOffs.GIF", 159, 142);
        break;
    case TCorrectionItem::CorrectionMode:
        // The texts are padded by hand to eight characters (six blanks before 2D, three before
        // 2D+3D) so that they end flush right.
        SetChoiceItem(item, 1479, value,
                      {Str255("      2D"), Str255("   2D+3D"), Str255("      3D")});
        SetPicture(item, "CAM_KorrVerfahren.GIF", 200, 62);
        break;
    case TCorrectionItem::RaisedSunk:
        // These texts come from the text table, so their length can vary and PadLeft does the
        // alignment to eight.
        SetChoiceItem(item, 1480, value,
                      {PadLeft(GetText(1549, -8).view(), 8), PadLeft(GetText(1550, -8).view(), 8)});
        SetPicture(item, "CAM_erh-vert_200x92.GIF", 200, 92);
        break;
    case TCorrectionItem::MillingDirection:
        SetChoiceItem(item, 1481, value, {GetText(1472, -20), GetText(1473, -20)});
        SetPicture(item, "CAM_MitlGegenl_200x93.GIF", 200, 93);
        break;
    case TCorrectionItem::RoundingAngle:
        SetDialogItem(item, GetText(1482, -39), 'S', value, 5, 180, 8, 3);
        SetPicture(item, "CAM_AbrundWink.GIF", 200, 141);
        break;
    case TCorrectionItem::ClearingMethod:
        // The value selects by position in this list, not by text number: 2897 stands second,
        // between 529 and 530. Reordering the texts would change what a given value means.
        SetChoiceItem(
            item, 2896, value,
            {GetText(529, -20), GetText(2897, -20), GetText(530, -20), GetText(531, -20)});
        SetPicture(item, "CAM_Abraeumverf1.GIF", 200, 142);
        break;
    case TCorrectionItem::OverlapPercent:
        SetDialogItem(item, GetText(2898, -39), 'S', value, 0, 90, 8, 3);
        SetPicture(item, "CAM_Überlapp.GIF", 200, 141);
        break;
    case TCorrectionItem::HatchAngle:
        SetDialogItem(item, GetText(141, -39), 'S', value, -180, 180, 8, 3);
        SetPicture(item, "CAM_SchraffWink.GIF", 200, 142);
        break;
    }
}

void SetToolItem(TDialogItem& item, float tool, int16_t label, float lowest, float highest) {
    SetDialogItem(item, GetText(label, -39), 'W', tool, lowest, highest);
    // Only the tool entry sets this flag itself.
    item.previewFlags = 1;
    SetPicture(item, "CAM_Werkzeug.GIF", 200, 120);
}

void SetTargetLayerItem(TDialogItem& item, float layer, int16_t label, int width) {
    // The upper limit is taken at the time of the call, so LayerFiles must be up to date before
    // the dialog is built. Layer 0 is within the range.
    SetDialogItem(item, GetText(label, -39), 'L', layer, 0, LayerFiles.HighestLayer, width);
    SetPicture(item, "CAM_LayerauswKl.GIF", 203, 120);
}

void SetDeleteOriginalItem(TDialogItem& item, char value, char kind, int16_t label) {
    // SwitchValue turns the char into the number that the 0 to 1 range needs; the caller picks the
    // input kind.
    SetDialogItem(item, GetText(label, -39), kind, SwitchValue(value), 0, 1, 5);
    SetPicture(item, "CAM_OrgLoesch.GIF", 158, 142);
}

void SetSaveWithToolItem(TDialogItem& item, char value, char kind, int16_t label) {
    SetDialogItem(item, GetText(label, -39), kind, SwitchValue(value), 0, 1, 5);
    SetPicture(item, "CAM_SpeichMitWZ.GIF", 200, 107);
}

} // namespace vumo
