// Width and start offset of one character, set with a marker line that follows the mouse or by
// a typed number.
#include "fonts/editor/CharacterView.h"
#include "fonts/editor/EditorCommands.h"
#include "fonts/editor/GlyphWork.h"
#include "kernel/fonts/HZE_font.h"
#include "platform/H3SYS.h"
#include "platform/HCommandBar.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HPointInput.h"
#include "platform/HTrack.h"
#include "platform/TextCursor.h"
#include "state/ModuleState.h"
#include "vectordata/LayerWork.h"

#include <cmath>

namespace vumo {

namespace {

// The marker line at x, drawn in exclusive-or so that drawing it again removes it.
void Marker(float x) {
    SetDrawModeColour(7, 13);
    MoveToWorld(x, -3.0f);
    LineToWorld(x, 12.0f);
    SetDrawMode(13);
}

void ShowValue(float x) {
    WriteCellText(51, 2, FormatFloat(8, 3, x), 261, 274);
}

// The common start: the character picked, its glyph in the work file and the editor drawn.
bool PickCharacter() {
    if (!RequireEditorFont()) return false;
    SelectFontFile(EditorFont.FileName.view());
    uint16_t code = EditorFont.Code;
    if (!PickEditorCode(code)) return false;
    EditorFont.Code = code;
    ReadGlyphRecords(WorkFile(kGlyphWorkFile).view(), static_cast<uint8_t>(code));
    RedrawCharacterEditor();
    ClearKeyBuffer();
    WaitMouseRelease();
    return true;
}

// The marker follows the mouse (through pick) until a button; the left button and a yes go on.
// Returns false when the user cancelled; x then is unchanged.
bool PlaceMarker(float& x, float (*pick)(float mouseX, Str255& typed)) {
    StartBarInput();
    Str255 typed;
    x = pick(View.MouseWorldPoint.X, typed);
    Marker(x);
    while (GetMouseButtons() == 0) {
        EditCommandLine(typed);
        const float now = pick(View.MouseWorldPoint.X, typed);
        if (now != x) {
            Marker(x);
            x = now;
            Marker(x);
            ShowValue(x);
        }
    }
    const uint8_t buttons = GetMouseButtons();
    Marker(x);
    WaitMouseRelease();
    if (buttons != 2) {
        DrawCommandBar();
        return false;
    }
    TParsedPoints points{};
    if (ScanCoordinates(typed.view(), points) == 1) x = points.p[0].X;
    Marker(x);
    Str255 line = EditorFont.FileName;
    line.Append("  ").Append(FormatFloat(8, 3, x).view());
    WriteCellText(1, 2, line, 261, 274);
    const bool yes = FontAskYesNo(GetText(40, 39).view());
    Marker(x);
    DrawCommandBar();
    return yes;
}

// The snap positions of the glyph in the editor, and whether the mouse snaps to them.
struct TSnapState {
    bool On = false;
    std::vector<float> List;
};
TSnapState Snap;
VUMO_STATE(Snap, Command);

} // namespace

void SetCharacterWidth() {
    if (!PickCharacter()) return;
    EditorFont.Width = GetCharWidth(static_cast<uint8_t>(EditorFont.Code));
    Str255 prompt = GetText(421, -39);
    prompt.Append("  ").Append(FormatFloat(0, 3, EditorFont.Width).view());
    ShowPrompt(prompt);
    float x = 0;
    const bool yes = PlaceMarker(x, [](float mouseX, Str255&) {
        return std::max(0.0f, std::round(mouseX * 10.0f) / 10.0f);
    });
    if (!yes) return;
    // A typed negative or too wide value would not fit the width field: refused.
    if (!CharWidthFits(x)) {
        ShowErrorByNumber(433);
        return;
    }
    SetCharWidth(static_cast<uint8_t>(EditorFont.Code), x);
    EditorFont.Width = x;
    RedrawCharacterEditor();
}

void SetCharacterStart() {
    if (!PickCharacter()) return;
    ShowPrompt(GetText(422, -39));
    const Str255 work = WorkFile(kGlyphWorkFile);
    TGlyph glyph = LoadGlyphFile(work.view());
    Snap.List = GlyphSnapList(glyph);
    Snap.On = false;
    float x = 0;
    const bool yes = PlaceMarker(x, [](float mouseX, Str255& typed) {
        if (!typed.Empty()) {
            const char last = typed.view().back();
            if (last == 'F' || last == 'f' || last == 'A' || last == 'a') {
                Snap.On = last == 'F' || last == 'f';
                typed = Str255();
            }
        }
        return Snap.On ? NearestSnap(Snap.List, mouseX) : mouseX;
    });
    if (!yes) return;
    const float width = GetCharWidth(static_cast<uint8_t>(EditorFont.Code)) - x;
    // A start beyond the character's width would leave a negative width: refused.
    if (!CharWidthFits(width)) {
        ShowErrorByNumber(433);
        return;
    }
    ShiftGlyphX(glyph, x);
    SaveGlyphFile(work.view(), glyph);
    ReplaceGlyph(work.view(), static_cast<uint8_t>(EditorFont.Code));
    SetCharWidth(static_cast<uint8_t>(EditorFont.Code), width);
    RedrawCharacterEditor();
}

void ResetSnapListState() {
    Snap.On = false;
    Snap.List.clear();
}

} // namespace vumo
