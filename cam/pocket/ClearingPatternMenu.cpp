// Command 855: the clearing pattern menu and the dialogs of its patterns.
#include "cam/contour/CamOpDialogItems.h"
#include "cam/pocket/ClearingPatterns.h"

#include "kernel/features/FeaturePaths.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HTrack.h"
#include "state/VumoPar.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

namespace vumo {

namespace {

// The work area as lower left, then upper right. Entries 4 and 5 draw it in by the edge distance;
// entry 6 and the outline use it as it is.
TPatternBox WorkBox() {
    return {View.WorkArea.lowerLeft.X, View.WorkArea.lowerLeft.Y, View.WorkArea.upperRight.X,
            View.WorkArea.upperRight.Y};
}

// Writes the pattern to the active layer's file (appended, or over its content) and draws it in
// the layer's colour.
void PutPattern(const std::vector<TVectorRecord>& records, bool replace) {
    const Str255 file = CurrentLayerFileName();
    // The record array wants a pointer it may write through, while the pattern comes in as const.
    // The array only points into this copy, which therefore has to live until the file is written;
    // drawing uses the untouched records.
    std::vector<TVectorRecord> copy = records;
    TRecordArray a{copy.data(), static_cast<int32_t>(copy.size()),
                   static_cast<int32_t>(copy.size())};
    // With replace even an empty list is handed on for saving, so BoxPattern tests for an empty
    // spiral beforehand. Appending skips an empty list.
    int32_t written = 0;
    if (replace)
        SaveRecordArray(file.view(), a, written);
    else if (!copy.empty())
        AppendRecordArray(file.view(), a, written);
    RefreshLayerCount(LayerFiles.ActiveLayer);
    const int16_t colour = CurrentLayerColour();
    // Without a valid colour the pattern is in the file but is not drawn.
    if (colour < 0) return;
    SetDrawModeColour(13, colour);
    for (const TVectorRecord& r : records) DrawVectorRecord(r);
}

// Makes the row a drop-down whose value is the letter's place counted from 1: 'S' in "HVSRUT" is
// at index 2 and gives 3. A letter not in the list selects the first one. ChosenLetter turns the
// value back and must be given the same letters.
void SetLetterChoice(TDialogItem& item, int16_t label, const std::string& letters, char current) {
    size_t at = letters.find(current);
    if (at == std::string::npos) at = 0;
    SetDialogItem(item, GetText(label, -39), 'A', static_cast<float>(at + 1), 1,
                  static_cast<float>(letters.size()));
    item.list = std::make_unique<TDropDownList>();
    for (size_t k = 0; k < letters.size(); ++k) {
        int16_t text = 0;
        // Of the letters used in this menu, 'U' alone reaches the default. A new letter needs its
        // own case or it would show the text of 'U'.
        switch (letters[k]) {
        case 'H':
            text = 274;
            break;
        case 'V':
            text = 275;
            break;
        case 'S':
            text = 276;
            break;
        case 'R':
            text = 277;
            break;
        case 'T':
            text = 2473;
            break;
        default:
            text = 2474;
            break;
        }
        item.list->entries[k] = ShortString<20>(GetText(text, -8).view());
    }
}

// The reverse of SetLetterChoice: 3 in "HVSRUT" gives index 2, 'S'. The clamp keeps the index
// inside the string, so a value of 5 with "UT" gives 'T'.
char ChosenLetter(const TDialogItem& item, const std::string& letters) {
    const long k = std::lround(item.value) - 1;
    return letters[static_cast<size_t>(
        std::clamp<long>(k, 0, static_cast<long>(letters.size()) - 1))];
}

// Callers compare the code with EndCancel alone; any other way of closing the dialog takes the
// values over.
uint8_t RunDialog(int16_t title, TDialogItem* items, uint16_t count) {
    uint8_t code = 0;
    ParamDialog(GetText(title, -39), items, count, 5, 0, code);
    return code;
}

// Entries 1 to 3: a spiral, circles or radial lines about a centre.
void CentrePattern(int entry) {
    TPathViewSettings g{};
    ReadParamGroup(TPathViewSettings::kGroup, g);
    static constexpr int16_t kTitles[] = {1410, 1411, 1412};
    static constexpr const char* kPictures[] = {"Spirale", "Kreise", "Radiale"};
    // These indices must follow the order in which the rows are filled below. The optional rows
    // stand at the end, so the first five keep their places: radial lines have 5 rows, circles 6
    // and the spiral 7.
    enum Item : int {
        kPatternCentreX,
        kPatternCentreY,
        kPatternRadiusA,
        kPatternRadiusB,
        kPatternStep,
        kPatternAngleStep,
        kSpiralEndCircle,
        kItemCount
    };
    TDialogItem items[20];
    uint16_t n = 0;
    SetDialogItem(items[n++], GetText(206, -39), 'S', g.PatternCentreX, -9999.999f, 9999.999f, 8,
                  3);
    SetDialogItem(items[n++], GetText(207, -39), 'S', g.PatternCentreY, -9999.999f, 9999.999f, 8,
                  3);
    SetDialogItem(items[n++], GetText(208, -39), 'S', g.PatternRadiusA, 0, 9999.999f, 8, 3);
    SetDialogItem(items[n++], GetText(209, -39), 'S', g.PatternRadiusB, 0, 9999.999f, 8, 3);
    // The same stored step serves all three patterns; for the radial lines it has another label.
    SetDialogItem(items[n++], GetText(entry == 3 ? 1274 : 210, -39), 'S', g.PatternStep, 0,
                  9999.999f, 8, 3);
    if (entry != 3)
        SetDialogItem(items[n++], GetText(212, -39), 'S', g.PatternAngleStep, -10, 10, 8, 3);
    if (entry == 1)
        SetDialogItem(items[n++], GetText(216, -39), 'B', g.SpiralEndCircle == 'J' ? 1.0f : 0.0f, 0,
                      1, 5);
    for (uint16_t k = 0; k < n; ++k) SetPicture(items[k], kPictures[entry - 1], 64, 125);
    // Cancel leaves before anything is stored, so neither the settings nor the undo state change.
    if (RunDialog(kTitles[entry - 1], items, n) == EndCancel) return;
    g.PatternCentreX = items[kPatternCentreX].value;
    g.PatternCentreY = items[kPatternCentreY].value;
    g.PatternRadiusA = items[kPatternRadiusA].value;
    g.PatternRadiusB = items[kPatternRadiusB].value;
    g.PatternStep = items[kPatternStep].value;
    // Radial lines have no angle row, so the stored angle step is left alone instead of being read
    // from an item that was not filled.
    if (entry != 3) g.PatternAngleStep = items[kPatternAngleStep].value;
    if (entry == 1) g.SpiralEndCircle = items[kSpiralEndCircle].value == 1.0f ? 'J' : 'N';
    WriteParamGroup(TPathViewSettings::kGroup, g);
    // Taken after the dialog, so a cancelled one leaves no undo step, and before PutPattern
    // changes the layer's file.
    SaveUndoSnapshot(UndoActiveLayer);
    std::vector<TVectorRecord> out;
    // Scaled by kDegree here, while the settings keep the number as typed. For the spiral the sign
    // also depends on the radii: with A 50, B 10 and a typed step of 5 the step is handed on as
    // minus 5, with A 10 and B 50 as plus 5.
    const float step = static_cast<float>(g.PatternAngleStep * kDegree);
    if (entry == 1)
        AppendSpiral(out, g.SpiralEndCircle == 'J' ? 'K' : 'N', g.PatternCentreX, g.PatternCentreY,
                     g.PatternRadiusA, g.PatternRadiusB, 0,
                     g.PatternRadiusA >= g.PatternRadiusB ? -step : step, g.PatternStep, 0, 0, 0);
    else if (entry == 2)
        AppendConcentricCircles(out, false, g.PatternCentreX, g.PatternCentreY, g.PatternRadiusA,
                                g.PatternRadiusB, step, g.PatternStep, 0, 0, 10, 0, 2);
    else
        AppendRadialLines(out, false, g.PatternCentreX, g.PatternCentreY, g.PatternRadiusA,
                          g.PatternRadiusB, g.PatternStep, 0, 0, false);
    PutPattern(out, false);
}

// Entries 4 to 6: the box patterns with their direction letters.
void BoxPattern(int entry) {
    TPathViewSettings g{};
    ReadParamGroup(TPathViewSettings::kGroup, g);
    // The three box patterns share one stored direction, so a letter chosen in entry 4 may be
    // unknown to entry 5 or 6, as 'H' is.
    const std::string letters = entry == 4 ? "HVSRUT" : entry == 5 ? "SRUT" : "UT";
    // A stored letter the dialog does not offer is shown and used as its first choice.
    char direction = g.RectDirection;
    // The fallback is 'H' for entry 4, 'R' for entry 5, which is the second letter of its list,
    // and 'U' for entry 6.
    if (letters.find(direction) == std::string::npos) direction = entry == 5 ? 'R' : letters[0];
    const float limit = entry == 4 ? 400.0f : 200.0f;
    // Entry 6 has no edge distance: the rows after it stand one place higher. The last row is
    // the frame of entry 4 or the corner radius of entry 5.
    enum Item : int { kDirection, kEdgeDistance, kStep, kFrameOrRadius };
    // Maps a row name to its place in items. For entry 6 kStep moves from 2 to 1 and
    // kFrameOrRadius from 3 to 2, while kDirection stays 0; for the others nothing moves.
    const auto item = [&](Item i) { return entry == 6 && i > kDirection ? i - 1 : +i; };
    TDialogItem items[20];
    SetLetterChoice(items[kDirection], 237, letters, direction);
    if (entry != 6)
        SetDialogItem(items[kEdgeDistance], GetText(238, -39), 'S', g.RectEdgeDistance, 0, limit, 8,
                      3);
    // The lower limit is applied to the stored value too, so a stored step of 0 opens as 0.01. The
    // plus makes a plain copy, since std::max takes its arguments by reference.
    SetDialogItem(items[item(kStep)], GetText(239, -39), 'S', std::max(+g.RectStep, 0.01f), 0.01f,
                  limit, 8, 3);
    if (entry == 4)
        SetDialogItem(items[kFrameOrRadius], GetText(240, -39), 'B',
                      g.RectFrame == 'J' ? 1.0f : 0.0f, 0, 1, 5);
    if (entry == 5)
        SetDialogItem(items[kFrameOrRadius], GetText(2478, -39), 'S',
                      std::max(+g.RectCornerRadius, 0.01f), 0.01f, 200, 8, 3);
    // Entry 6 has two rows, and the shifted index of the missing last row is just that count.
    // Entries 4 and 5 have four.
    const uint16_t n =
        static_cast<uint16_t>(entry == 6 ? item(kFrameOrRadius) : kFrameOrRadius + 1);
    if (RunDialog(entry == 4 ? 236 : 2477, items, n) == EndCancel) return;
    g.RectDirection = ChosenLetter(items[kDirection], letters);
    if (entry != 6) g.RectEdgeDistance = items[kEdgeDistance].value;
    g.RectStep = items[item(kStep)].value;
    if (entry == 4) g.RectFrame = items[kFrameOrRadius].value == 1.0f ? 'J' : 'N';
    if (entry == 5) g.RectCornerRadius = items[kFrameOrRadius].value;
    WriteParamGroup(TPathViewSettings::kGroup, g);
    TPatternBox box = WorkBox();
    // Entry 6 takes the full work area and replaces the layer's content, where the other patterns
    // append. The spiral is computed first, so that a failure reports an error with the layer and
    // the undo state untouched; the settings are stored by then.
    if (entry == 6) {
        const auto spiral = CurvedCornerSpiral(box, g.RectDirection, g.RectStep);
        if (spiral.empty()) {
            ShowError(GetText(4137, -40));
            return;
        }
        SaveUndoSnapshot(UndoActiveLayer);
        PutPattern(spiral, true);
        return;
    }
    const float d = g.RectEdgeDistance;
    // Each side moves inwards by d: 0 to 100 by 0 to 80 with d 10 becomes 10 to 90 by 10 to 70.
    // With d 45 the Y limits cross, 45 against 35.
    box = {box.X0 + d, box.Y0 + d, box.X1 - d, box.Y1 - d};
    const auto pattern =
        entry == 4 ? RectPattern(box, g.RectDirection, g.RectStep, g.RectFrame)
                   : ArcCornerSpiral(box, g.RectDirection, g.RectCornerRadius, g.RectStep);
    if (pattern.empty()) return; // an edge distance that leaves no box writes nothing
    SaveUndoSnapshot(UndoActiveLayer);
    PutPattern(pattern, false);
    // Keys and a mouse button still held from the dialog must not act on whatever reads input
    // next.
    ClearKeyBuffer();
    WaitMouseRelease();
}

} // namespace

// The outline goes to the file first, then the border is shown briefly in colour 13 and drawn
// again in the layer's colour, so that it ends up looking like the layer.
void AppendWorkAreaOutline() {
    SaveUndoSnapshot(UndoActiveLayer);
    PutPattern(WorkAreaOutline(WorkBox()), false);
    SetDrawModeColour(13, 13);
    DrawWorldRect(View.WorkArea);
    Delay(150);
    SetDrawModeColour(13, CurrentLayerColour());
    DrawWorldRect(View.WorkArea);
    Delay(150);
    WaitMouseRelease();
}

void ClearingPatternMenu() {
    // Merged before the count, so that a layer whose records are all in the selection is not taken
    // for empty and the question below is asked.
    MergeSelectionIntoActiveLayer();
    if (VectorFileRecordCount(CurrentLayerFileName().view()) > 0) {
        bool yes = false;
        AskYesNo2Lines(GetText(15, -40), GetText(1253, -40), yes);
        if (!yes) return;
    }
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = Cursor.MouseX;
    menu.y = static_cast<int16_t>(Cursor.MouseY - 32);
    menu.title = GetText(1418, -39);
    // The order is the meaning: the entry at index k comes back as result k + 1, and the ranges
    // after the menu as well as the entry tests in CentrePattern and BoxPattern rely on it.
    static constexpr struct {
        int16_t text;
        const char* key;
    } kEntries[] = {{1419, "AbrSpirale"}, {1420, "AbrKreise"},  {1421, "AbrRadial"},
                    {1422, "AbrRecht"},   {2479, "ReSpirRund"}, {2606, "ReSpirRund"},
                    {103, "RECHTEMD"}};
    for (int k = 0; k < 7; ++k) {
        menu.texts[k] = ShortString<49>(GetText(kEntries[k].text, -39).view());
        menu.keys[k] = ShortString<20>(kEntries[k].key);
        menu.states[k] = 1;
    }
    menu.result = 1;
    ShowIconMenu(menu);
    // A result outside 1 to 7 matches no branch, and the command ends without adding a pattern.
    if (menu.result >= 1 && menu.result <= 3)
        CentrePattern(menu.result);
    else if (menu.result >= 4 && menu.result <= 6)
        BoxPattern(menu.result);
    else if (menu.result == 7)
        AppendWorkAreaOutline();
}

} // namespace vumo
