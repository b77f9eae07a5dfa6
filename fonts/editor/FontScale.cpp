// Whole-font scale, shift and re-measure, and the path direction tools of the characters.
#include "fonts/editor/CharacterView.h"
#include "fonts/editor/EditorCommands.h"
#include "fonts/editor/FontRewrite.h"
#include "fonts/editor/GlyphDirection.h"
#include "fonts/editor/GlyphWork.h"
#include "kernel/fonts/HZE_font.h"
#include "platform/FileUtils.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HTrack.h"
#include "state/ModuleState.h"
#include "vectordata/LayerWork.h"

#include <cstdio>
#include <memory>

namespace vumo {

namespace {

// Shared between RemeasureFont and ShowMeasured because the progress hook is a plain function
// pointer that passes just a code and a width. RemeasureFont sets it before measuring starts.
int16_t g_progressRow = 1;
VUMO_STATE_RESET(g_progressRow, Command, [] { g_progressRow = 1; });

void ShowMeasured(uint8_t code, float width) {
    char text[64];
    // The width is cast to double for the variadic call, and snprintf cuts the line at the buffer
    // size.
    std::snprintf(text, sizeof text, "Zeichen: #%3u  %c  ZBreite:%8.2f ",
                  static_cast<unsigned>(code), static_cast<char>(code), static_cast<double>(width));
    WriteCellText(1, static_cast<int16_t>(g_progressRow + 1), Str255(text), 261, 274);
}

} // namespace

void ReportRewriteFailed(std::string_view font) {
    Str255 text = GetText(434, 39);
    text.Append("\r\n").Append(font);
    ShowError(text);
}

// Reads the stored file into an image of its own, re-measures it there and writes it back, showing
// each character's width one row below the file name. Returns false without writing when the
// editor has no font or the file cannot be read.
bool RemeasureFont(int16_t row, TEditorFont& font) {
    if (!EditorHasFont(font)) return false;
    g_progressRow = row;
    WriteCellText(1, row, font.FileName, 261, 274);
    auto image = std::make_unique<THzeFontSource>();
    FreeFontBuffers();
    if (!ReadFontImage(font.FileName.view(), *image)) return false;
    RemeasureFontImage(*image, ShowMeasured);
    char text[32];
    // The header keeps widths in hundredths, so a stored 250 shows as 2.50. It is read after
    // re-measuring and therefore shows the space width about to be written.
    std::snprintf(text, sizeof text, "  SpaceBr:%8.2f",
                  IndexEntry(image->Header, 32).Width / 100.0);
    WriteCellText(35, static_cast<int16_t>(row + 1), Str255(text), 261, 274);
    const bool ok = WriteFontImage(font.FileName.view(), *image);
    // The font is selected again whether or not the write succeeded; the result is reported
    // through the return value.
    SelectFontFile(font.FileName.view());
    return ok;
}

// Asks for shift, factor and re-measuring, then rewrites the font file in up to two passes. Each
// pass reads the file whole and writes it whole, and a failure in the first one ends the command
// before the second.
void ScaleFontCommand() {
    if (!RequireEditorFont()) return;
    enum Item : int { kShiftUp, kFactor, kRemeasure, kItemCount };
    TDialogItem a[20];
    SetDialogItem(a[kShiftUp], GetText(425, -39), 'S', 0.0f, -10, 10, 8, 3);
    SetDialogItem(a[kFactor], GetText(426, -39), 'S', 1.0f, 0.1f, 10, 8, 3);
    SetDialogItem(a[kRemeasure], GetText(1101, -39), 'B', 1.0f, 0, 1, 5);
    ShowParamDialog(GetText(423, -39), a, kItemCount);
    if (DialogEndCode(a) == EndCancel) return;
    const float t = a[kShiftUp].value, k = a[kFactor].value;
    const bool remeasure = a[kRemeasure].value == 1.0f;
    // Factor 1, shift 0 and no re-measuring change nothing, so the command leaves before a backup
    // is made.
    if (k == 1.0f && t == 0.0f && !remeasure) return;
    // A copy of the name, used for every later step and for selecting the font again at the end.
    const Str255 font = EditorFont.FileName;
    FreeFontBuffers();
    // The font as it was stays in its ".BAK" copy until the editor deletes it.
    if (!CopyFontFile(font.view(), BackupFileName(font.view()).view())) {
        ReportRewriteFailed(font.view());
        return;
    }
    // The scaled font must be on disk before re-measuring, because RemeasureFont reads the file
    // afresh and would otherwise measure the old shapes.
    if (k != 1.0f || t != 0.0f) {
        auto image = std::make_unique<THzeFontSource>();
        if (!ReadFontImage(font.view(), *image)) {
            ReportRewriteFailed(font.view());
            return;
        }
        ScaleFontImage(*image, t, k);
        if (!WriteFontImage(font.view(), *image)) {
            ReportRewriteFailed(font.view());
            return;
        }
    }
    if (remeasure && !RemeasureFont(1, EditorFont)) ReportRewriteFailed(font.view());
    FreeFontBuffers();
    SelectFontFile(font.view());
    RedrawCharacterEditor();
}

// Turns every path of the glyph work file, whatever its present sense; running it twice restores
// the direction. The font file is not written here.
void ReverseCurrentCharacter() {
    if (!RequireEditorFont()) return;
    ReverseGlyphPaths(WorkFile(kGlyphWorkFile).view());
    RedrawCharacterEditor();
}

void OrientCurrentCharacter() {
    if (OrientGlyphFile(WorkFile(kGlyphWorkFile).view())) RedrawCharacterEditor();
}

// Takes each existing character in turn through the one glyph work file. A glyph is put back into
// the font only when OrientGlyphFile really turned a contour, so correct characters are not
// rewritten.
void OrientAllCharacters() {
    if (!RequireEditorFont()) return;
    SelectFontFile(EditorFont.FileName.view());
    const Str255 work = WorkFile(kGlyphWorkFile);
    StartProgress(224);
    for (int c = 32; c <= 255; ++c) {
        // Codes 32 to 255 give steps 1 to 224, matching the total passed to StartProgress.
        ShowProgress(c - 31);
        if (!GlyphExists(static_cast<uint8_t>(c))) continue;
        // The editor's code moves along with the work file, so after the loop both belong to the
        // last character found.
        EditorFont.Code = static_cast<uint16_t>(c);
        ReadGlyphRecords(work.view(), static_cast<uint8_t>(c));
        if (OrientGlyphFile(work.view())) ReplaceGlyph(work.view(), static_cast<uint8_t>(c));
    }
    ClearProgressBar();
    RedrawCharacterEditor();
}

void CharacterCleaningMenu() {
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = Cursor.MouseX;
    // The menu opens 32 above the pointer but not above the screen edge: a mouse Y of 20 gives 0.
    menu.y = static_cast<int16_t>(std::max(0, Cursor.MouseY - 32));
    menu.title = GetText(1627, 39).view();
    menu.texts[0] = GetText(1628, 39).view();
    menu.texts[1] = GetText(1629, 39).view();
    menu.texts[2] = GetText(1630, 39).view();
    ShowIconMenu(menu);
    if (menu.result == 1)
        ReverseCurrentCharacter();
    else if (menu.result == 2)
        OrientCurrentCharacter();
    else if (menu.result == 3)
        OrientAllCharacters();
}

void ResetFontScaleState() {
    g_progressRow = 1;
}

} // namespace vumo
