/*
 * Lets the user adjust the space before and after one character while seeing it between its
 * neighbours, then stores the result in the font. EditCharacterSpacing picks the characters, draws
 * the preview and loops over a menu, keeping both offsets in local variables. Only the menu's
 * third entry hands them to ApplyCharacterSpacing, so leaving any other way changes nothing in the
 * font. Preview and storing use the same signs: the start offset s moves the glyph left and
 * narrows it, the end offset e widens it.
 */
#include "fonts/editor/SpacingDialog.h"

#include "fonts/editor/GlyphWork.h"
#include "kernel/fonts/HZE_font.h"
#include "kernel/fonts/HZE_render.h"
#include "platform/D_Fenster.h"
#include "platform/HCommandBar.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HStepper.h"
#include "platform/ViewHooks.h"
#include "state/HScreenLayout.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

constexpr int16_t kPreviewWidth = 350, kPreviewHeight = 180;
// The view reaches below Y 0, the baseline of the preview text, so descending strokes stay
// visible.
constexpr float kPreviewLeft = 0, kPreviewBottom = -3.75f, kPreviewRight = 45, kPreviewTop = 13;

// One character set as a text line at x in the preview, in the colour.
void DrawCharacter(const TTextLine& base, uint8_t code, float x) {
    TTextLine line = base;
    line.Text = std::string(1, static_cast<char>(code));
    line.X = x;
    TTextHeader header;
    ComputeTextLineFrame(header, line, line.Frame, 13, 0, false);
    TRecordArray recs;
    const TFontViewHooks view = ViewHooks.Font;
    // The font view hooks are emptied while the text is rendered into memory and put back straight
    // afterwards, so they take no part in the preview.
    ViewHooks.Font = TFontViewHooks{};
    RenderTextLine(header, line, line.Frame, TRecordTarget{0, &recs});
    ViewHooks.Font = view;
    SetDrawModeColour(13, 8);
    for (int32_t i = 0; i < recs.Count; ++i) {
        // Only moves and lines are drawn; other records are passed over.
        const TVectorRecord& r = recs.Items[i];
        if (r.Op == OpMove)
            MoveToWorld(r.X, r.Y);
        else if (r.Op == OpLine)
            LineToWorld(r.X, r.Y);
    }
    FreeRecordArray(recs);
}

struct TSpacingView {
    TTextLine line;
    TSpacingCharacters chars;
    TViewPopup popup;
};

// The three characters with the middle one moved by the offsets, and the two marker lines, in
// the popup's view cleared first.
void ShowSpacingPreview(TSpacingView& v, float e, float s) {
    EnterViewPopup(v.popup, true);
    // Must come before the GetCharWidth calls, which take no font name and depend on the selected
    // font.
    SelectTextFont(v.line.FontName.view());
    const float spacing = v.line.Spacing;
    DrawCharacter(v.line, v.chars.Left, 0);
    const float x1 = GetCharWidth(v.chars.Left) + spacing;
    DrawCharacter(v.line, v.chars.Middle, x1 - s);
    const float x2 = GetCharWidth(v.chars.Middle) + x1 - s + e;
    DrawCharacter(v.line, v.chars.Right, x2 + spacing);
    SetDrawModeColour(13, 13);
    for (float x : {x1, x2}) {
        MoveToWorld(x, kPreviewBottom);
        LineToWorld(x, kPreviewTop);
    }
    LeaveViewPopup(v.popup);
}

} // namespace

// Position counts from 1. In "ABC", position 2 gives A, B and C; position 4, just past the end,
// gives C in the middle with B on its left. A neighbour that does not exist keeps its default, and
// so do all three for an empty text.
TSpacingCharacters SpacingCharacters(std::string_view text, int position) {
    TSpacingCharacters c;
    const int n = static_cast<int>(text.size());
    if (n == 0) return c;
    int a = position;
    if (a > n) a -= 1;
    a = std::clamp(a, 1, n);
    c.Middle = static_cast<uint8_t>(text[static_cast<size_t>(a - 1)]);
    if (a > 1) c.Left = static_cast<uint8_t>(text[static_cast<size_t>(a - 2)]);
    if (a < n) c.Right = static_cast<uint8_t>(text[static_cast<size_t>(a)]);
    return c;
}

float ClampSpacingOffset(float value) {
    // An undefined number would pass through the clamp, so it is turned into no offset first.
    if (!std::isfinite(value)) return 0.0f;
    return std::clamp(value, -kSpacingOffsetLimit, kSpacingOffsetLimit);
}

float SpacedWidth(float width, float s, float e) {
    // Width 5 with s 0.5 and e 0.25 gives 4.75. A start offset larger than the width stops at 0,
    // because the font's width field cannot hold negative values.
    return std::clamp(width - s + e, 0.0f, kMaxCharWidth);
}

// Shifts the glyph's points by s by way of the glyph work file, then stores the shape and the new
// width. Whatever that work file held before is overwritten. Codes below 32 are refused.
bool ApplyCharacterSpacing(std::string_view fontName, uint8_t code, float s, float e) {
    if (code < 32) return false;
    FreeFontBuffers();
    SelectFontFile(fontName);
    // An empty current name after selecting means no font is active, so nothing may be written.
    if (FontEngine.CurrentFontName.Empty()) return false;
    const Str255 work = WorkFile(kGlyphWorkFile);
    ReadGlyphRecords(work.view(), code);
    TGlyph glyph = LoadGlyphFile(work.view());
    ShiftGlyphX(glyph, s);
    SaveGlyphFile(work.view(), glyph);
    // Worked out from the old width, before the glyph is replaced and the new width set; reading
    // it later would risk applying the offsets twice.
    const float width = SpacedWidth(GetCharWidth(code), s, e);
    ReplaceGlyph(work.view(), code);
    SetCharWidth(code, width);
    // The font is dropped and selected anew, so that it is loaded again after the change.
    FreeFontBuffers();
    SelectFontFile(fontName);
    return true;
}

// Works on a copy of the text line, so the source text is never altered, and returns once the user
// stores or leaves.
void EditCharacterSpacing(const TTextLine& source, int position) {
    TSpacingView v;
    v.line = source;
    v.line.X = 0, v.line.Y = 0;
    // The preview adds character widths and offsets to X unscaled, so the text's own height, width
    // factor, arc and angle must not carry over.
    v.line.Height = 10;
    v.line.WidthMode = 'V';
    v.line.WidthFactor = 1;
    v.line.Alignment = 12; // left, on the baseline
    v.line.ArcRadius = 0;
    v.line.Angle = 0;
    v.line.Direction = 'P';
    v.chars = SpacingCharacters(source.Text.view(), position);
    const int16_t x1 = ScreenLayout.GraphicArea.left, y1 = ScreenLayout.GraphicArea.top;
    OpenViewPopup(v.popup, x1, y1, static_cast<int16_t>(x1 + kPreviewWidth),
                  static_cast<int16_t>(y1 + kPreviewHeight),
                  TH2RRecord{0, kPreviewLeft, kPreviewBottom},
                  TH2RRecord{0, kPreviewRight, kPreviewTop});
    LeaveViewPopup(v.popup);
    float s = 0, e = 0;
    ShowSpacingPreview(v, e, s);
    for (;;) {
        // Built anew each round, because the first two entries show the current offsets.
        TIconMenu menu;
        InitIconMenuBox(menu);
        menu.x = static_cast<int16_t>(ScreenLayout.GraphicArea.left + 356);
        menu.y = 31;
        menu.texts[0] = (GetText(2126, -20) + FormatFloat(6, 2, s)).view();
        menu.texts[1] = (GetText(2127, -20) + FormatFloat(6, 2, e)).view();
        menu.texts[2] = GetText(739, 39).view();
        menu.texts[3] = "Esc";
        menu.dim = 0;
        ShowIconMenu(menu);
        if (menu.result == 1 || menu.result == 2) {
            // One branch serves both offsets: entry 1 edits s and entry 2 edits e. The stepper
            // works on a separate copy, so cancelling leaves the old value in place.
            float& value = menu.result == 1 ? s : e;
            uint8_t result = 0;
            float edited = value;
            StepperDialogFloat(Str255(menu.result == 1 ? "AnfangsOffset:" : "EndOffset"), 4, edited,
                               -kSpacingOffsetLimit, kSpacingOffsetLimit, kSpacingStep, result);
            if (result != EndCancel) value = ClampSpacingOffset(edited);
            ShowSpacingPreview(v, e, s);
            continue;
        }
        // Entry 3 stores and then leaves through the next line; entry 4 and a cancelled menu only
        // leave, discarding both offsets.
        if (menu.result == 3) ApplyCharacterSpacing(source.FontName.view(), v.chars.Middle, s, e);
        if (menu.result == 3 || menu.result == 4 || menu.result == IconMenuCancelled) break;
    }
    CloseViewPopup(v.popup);
}

} // namespace vumo
