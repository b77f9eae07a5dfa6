// Moving, copying and deleting characters one after the other, copying characters from another
// font, and shifting the codes of all characters of a font with a written report.
#include "fonts/FontChooser.h"
#include "fonts/editor/CharacterSet.h"
#include "fonts/editor/CharacterView.h"
#include "fonts/editor/EditorCommands.h"
#include "fonts/editor/FontRewrite.h"
#include "fonts/editor/GlyphWork.h"
#include "kernel/fonts/HZE_font.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/SharedDialogs.h"
#include "vectordata/LayerWork.h"

#include <cstdio>
#include <memory>

namespace vumo {

namespace {

constexpr const char* kShiftReport = "VerschCharListe.txt";

void Prompt(int16_t column, int16_t row, uint16_t message) {
    WriteCellText(column, row, GetText(message, 39), 261, 274);
}

// The next code from code + 1 on that has a glyph; 256 when there is none.
uint16_t NextCodeWithGlyph(uint16_t code) {
    // The int counter can reach 256, so a start at 255 ends the search at once. The callers' loops
    // take 256 as the end of the font.
    for (int c = code + 1; c <= 255; ++c)
        if (GlyphExists(static_cast<uint8_t>(c))) return static_cast<uint16_t>(c);
    return 256;
}

// Whether the target may take a glyph: empty, or the user agrees to overwrite it.
bool MayOverwrite(uint8_t target) {
    if (!GlyphExists(target)) return true;
    Str255 q = GetText(122, 39);
    q.Append("\r\n").Append(GetText(409, 39).view());
    return FontAskYesNo(q.view());
}

void DrawWorkGlyph() {
    DrawGlyphRecords(WorkFile(kGlyphWorkFile).view(), 13, Display.GlyphColour, true);
}

} // namespace

// Each round reads the source glyph into the work file and writes it from there to the target
// code, together with its width; without keepSource the source is emptied afterwards. Cancelling
// either pick ends the loop, otherwise it goes on with the next code that has a glyph.
void MoveCharacters(bool keepSource) {
    if (!RequireEditorFont()) return;
    SelectFontFile(EditorFont.FileName.view());
    EditorFont.Code = 65;
    SetCharacterEditorView();
    uint16_t target = 65;
    const Str255 work = WorkFile(kGlyphWorkFile);
    while (EditorFont.Code >= 32 && EditorFont.Code <= 255) {
        DrawViewBackground();
        DrawEditorBackground(EditorFont);
        Prompt(2, 4, 407);
        uint16_t source = EditorFont.Code;
        if (!PickEditorCode(source)) break;
        EditorFont.Code = source;
        ReadGlyphRecords(work.view(), static_cast<uint8_t>(source));
        DrawWorkGlyph();
        Prompt(2, 4, 408);
        if (!PickEditorCode(target)) break;
        // With the same code for both, a move would store the glyph onto itself and then empty it,
        // losing the character.
        if (target != source && MayOverwrite(static_cast<uint8_t>(target))) {
            ReplaceGlyph(work.view(), static_cast<uint8_t>(target));
            SetCharWidth(static_cast<uint8_t>(target), GetCharWidth(static_cast<uint8_t>(source)));
            if (!keepSource) {
                // ReplaceGlyph takes its records from the work file, so an empty file deletes the
                // glyph. This must follow the write to the target, which needs the same file
                // filled.
                CreateEmptyFile(work.view());
                ReplaceGlyph(work.view(), static_cast<uint8_t>(source));
            }
        }
        EditorFont.Code = NextCodeWithGlyph(source);
    }
    EditorFont.Code = 65;
    RedrawCharacterEditor();
}

// Goes through the characters from a picked code upwards, showing each one and asking before it is
// deleted. A no only skips to the next character; cancelling the pick ends the loop.
void DeleteCharacters() {
    if (!RequireEditorFont()) return;
    SelectFontFile(EditorFont.FileName.view());
    EditorFont.Code = 65;
    SetCharacterEditorView();
    const Str255 work = WorkFile(kGlyphWorkFile);
    while (EditorFont.Code >= 32 && EditorFont.Code <= 255) {
        DrawViewBackground();
        uint16_t code = EditorFont.Code;
        if (!PickEditorCode(code)) break;
        EditorFont.Code = code;
        ReadGlyphRecords(work.view(), static_cast<uint8_t>(code));
        DrawEditorBackground(EditorFont);
        DrawWorkGlyph();
        if (FontAskYesNo(GetText(310, 39).view())) {
            CreateEmptyFile(work.view());
            ReplaceGlyph(work.view(), static_cast<uint8_t>(code));
        }
        EditorFont.Code = NextCodeWithGlyph(code);
    }
    EditorFont.Code = 65;
    // After a no the work file still holds the last glyph shown, so it is emptied here in any
    // case.
    CreateEmptyFile(work.view());
    RedrawCharacterEditor();
}

// Only one font is selected at a time, so every round switches from source to target and back. The
// glyph crosses over in the work file and its width in a local variable.
void CopyCharactersFromFont() {
    Prompt(1, 2, 411);
    Str255 source = EditorFont.FileName;
    FontChooser(source);
    if (source.Empty()) return;
    // The source becomes the editor's font and remains so after the copying.
    EditorFont.FileName = source;
    Prompt(1, 2, 412);
    Str255 target = source;
    FontChooser(target);
    if (target.Empty()) return;
    if (target.view() == source.view()) {
        ShowErrorByNumber(391);
        return;
    }
    EditorFont.State = 1;
    EditorFont.Code = 65;
    uint16_t targetCode = 65;
    SetCharacterEditorView();
    SelectFontFile(source.view());
    const Str255 work = WorkFile(kGlyphWorkFile);
    for (;;) {
        DrawViewBackground();
        DrawEditorBackground(EditorFont);
        Prompt(2, 4, 407);
        uint16_t code = EditorFont.Code;
        if (!PickEditorCode(code)) break;
        EditorFont.Code = code;
        ReadGlyphRecords(work.view(), static_cast<uint8_t>(code));
        // Has to be read while the source is still selected; after the switch below the call would
        // return the target font's width.
        const float width = GetCharWidth(static_cast<uint8_t>(code));
        DrawWorkGlyph();
        Prompt(2, 4, 408);
        SelectFontFile(target.view());
        uint16_t to = targetCode;
        ShowCharacterSet(CharacterSetFont, target, to);
        // A code below 32 copies nothing, but the loop still goes on with the next source
        // character.
        if (to >= 32 && MayOverwrite(static_cast<uint8_t>(to))) {
            ReplaceGlyph(work.view(), static_cast<uint8_t>(to));
            SetCharWidth(static_cast<uint8_t>(to), width);
            // The next target offered is the following code: after a copy to 70 it is 71.
            targetCode = static_cast<uint16_t>(std::min(256, to + 1));
            CreateEmptyFile(work.view());
        }
        // The search for the next glyph looks in the selected font, so the source must be selected
        // again first.
        SelectFontFile(source.view());
        EditorFont.Code = NextCodeWithGlyph(code);
        if (EditorFont.Code > 255) break;
    }
    EditorFont.Code = 65;
    RedrawCharacterEditor();
}

// The user picks a character and then the code it should get; the distance between the two is
// applied to the whole font. Cancelling a pick, or choosing the same code twice, leaves the font
// untouched.
void ShiftCharacterCodes() {
    if (!RequireEditorFont()) return;
    SelectFontFile(EditorFont.FileName.view());
    EditorFont.Code = 65;
    WriteCellText(1, 4, GetText(4096, 39), 261, 12);
    uint16_t a = 65;
    if (!PickEditorCode(a)) return;
    Str255 t = GetText(4097, 39);
    t.Append(" ").Append(CharacterDescription(static_cast<uint8_t>(a)).view());
    WriteCellText(1, 4, t, 261, 274);
    WriteCellText(1, 5, GetText(4098, 39), 261, 12);
    uint16_t b = a;
    if (!PickEditorCode(b) || b == a) return;
    t = GetText(4099, 39);
    t.Append(" ").Append(CharacterDescription(static_cast<uint8_t>(b)).view());
    WriteCellText(1, 5, t, 261, 274);
    // Picking 65 and then 70 gives 5, the reverse order gives -5.
    const int d = b - a;
    const Str255 report = WorkFile(kShiftReport);
    const std::string text =
        CodeShiftReport(EditorFont.FileName.view(), FontEngine.Header.DisplayName.view(), d);
    // The report is written and shown before the font file is changed.
    WriteFontFileBytes(report.view(), std::vector<uint8_t>(text.begin(), text.end()));
    SharedDialogs.ShowTextFileViewer(report.view(), 50, 100);
    const Str255 font = EditorFont.FileName;
    // The buffers still hold the font with its old codes, so they are released before the file is
    // rewritten. The font is selected again below whether or not the shift succeeded.
    FreeFontBuffers();
    if (!ShiftFontCodes(font.view(), d)) {
        // The font is kept as it was, under its own name or the backup name.
        Str255 text = GetText(434, 39);
        text.Append("\r\n").Append(CodeShiftBackupName(font.view()).view());
        ShowError(text);
    }
    // The report only serves the viewer and is removed after a failed shift as well.
    DeleteFileIfExists(report.view());
    SelectFontFile(font.view());
    RedrawCharacterEditor();
}

} // namespace vumo
