/*
 * Carries out the font editor's commands on the font named in the global EditorFont and on the
 * glyph in the work file. A typical command checks that a font is present, selects it in the font
 * engine, asks the user, changes the work file or the font and redraws the editor. Selecting comes
 * before asking, because the character overview shows the engine's current font. Elements from the
 * clipboard go through a scratch file before they join the glyph.
 */
#include "fonts/editor/EditorCommands.h"

#include "fonts/FontChooser.h"
#include "fonts/HZE_index.h"
#include "fonts/editor/CharacterSet.h"
#include "fonts/editor/CharacterView.h"
#include "fonts/editor/GlyphWork.h"
#include "kernel/fonts/HZE_font.h"
#include "kernel/paths/PathRebuild.h"
#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/FrameServices.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_files.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HPointInput.h"
#include "platform/HTrack.h"
#include "state/GeneralSettings.h"
#include "state/VumoPar.h"
#include "vectordata/CurveFlatten.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecUtils.h"

#include <cmath>

namespace vumo {

namespace {

// An icon menu at the mouse with a title and entries of message texts.
TIconMenu EditorMenu(uint16_t title) {
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = Cursor.MouseX;
    // The menu opens 32 pixels above the mouse but not beyond the screen's top: a mouse at 20
    // gives 0, at 100 gives 68.
    menu.y = static_cast<int16_t>(std::max(0, Cursor.MouseY - 32));
    menu.title = GetText(title, 39).view();
    return menu;
}

// Copies source into target or appends it, snapped and arc-fitted when the tolerance of the
// general settings is above 0.
void InsertCleanedElements(const Str255& source, const Str255& target) {
    // The tolerance is read from the settings on each call, so a change there applies to the next
    // insertion.
    const float tolerance = ReadGroup<TGeneralSettings>().ArcTolerance;
    if (tolerance > 0) {
        // Fitting works on the source alone and into its own scratch file, so elements already in
        // the target are not fitted again. The scratch file is deleted once it has been copied.
        const Str255 fitted = ScratchFileName(target.view(), "F");
        TScreenProgress rebuildProgress;
        PutPendingError(CleanAndRebuildPathCorners(source.view(), fitted.view(), 0, kTwoPiF,
                                                   tolerance, 10000.0f, rebuildProgress));
        CopyVectorFileEx(fitted.view(), target.view(), 0, 0);
        DeleteFileIfExists(fitted.view());
    } else {
        CopyVectorFileEx(source.view(), target.view(), 0, 0);
    }
}

} // namespace

bool RequireEditorFont() {
    if (EditorHasFont(EditorFont)) return true;
    ShowErrorByNumber(390);
    return false;
}

// ShowCharacterSet overwrites its code with 0 on cancel, so it works on a copy and the caller's
// code changes just when a character was chosen.
bool PickEditorCode(uint16_t& code) {
    uint16_t c = code;
    ShowCharacterSet(CharacterSetFont, EditorFont.FileName, c);
    if (c < 32) return false;
    code = c;
    return true;
}

void LoadEditorCharacter() {
    if (!RequireEditorFont()) return;
    SelectFontFile(EditorFont.FileName.view());
    // EditorFont.Code is replaced after the choice, so cancelling leaves both the current code and
    // the work file as they were.
    uint16_t code = EditorFont.Code;
    if (!PickEditorCode(code)) return;
    EditorFont.Code = code;
    ReadGlyphRecords(WorkFile(kGlyphWorkFile).view(), static_cast<uint8_t>(code));
    RedrawCharacterEditor();
}

// Writes the work file's glyph into the font under a code the user picks. Size, extents and width
// are checked first, so nobody is asked for a code for a glyph that cannot be stored.
void StoreEditorCharacter() {
    if (!RequireEditorFont()) return;
    const Str255 work = WorkFile(kGlyphWorkFile);
    const TGlyph glyph = LoadGlyphFile(work.view());
    // A single record is too little for a glyph; at least two are needed.
    if (glyph.size() < 2) {
        ShowErrorByNumber(42);
        return;
    }
    const TExtentsPairH2R e = GlyphExtents(glyph);
    // The extents must stay within kGlyphStoreLimit on either side of the origin, on both axes.
    if (e.Min.X < -kGlyphStoreLimit || e.Min.Y < -kGlyphStoreLimit || e.Max.X > kGlyphStoreLimit ||
        e.Max.Y > kGlyphStoreLimit) {
        ShowErrorByNumber(392);
        return;
    }
    // A glyph entirely left of its origin would need a negative width.
    if (!CharWidthFits(e.Max.X)) {
        ShowErrorByNumber(433);
        return;
    }
    SelectFontFile(EditorFont.FileName.view());
    uint16_t code = EditorFont.Code;
    if (!PickEditorCode(code)) return;
    EditorFont.Code = code;
    ReplaceGlyph(work.view(), static_cast<uint8_t>(code));
    // The glyph's right edge becomes its width, replacing the width the code had: a glyph reaching
    // to x = 7.5 gets the width 7.5.
    SetCharWidth(static_cast<uint8_t>(code), e.Max.X);
    // Reloaded after both changes, so the redraw works with the header as it now stands.
    ReloadFontHeader();
    RedrawCharacterEditor();
}

void ChooseEditorFont() {
    Str255 name = EditorFont.FileName;
    FontChooser(name);
    // An empty name means no choice; the editor then keeps its font and is just redrawn.
    if (!name.Empty()) {
        EditorFont.FileName = name;
        EditorFont.State = 1;
        // The buffers are emptied before selecting, so that data of the previous font is not used
        // for the new one.
        FreeFontBuffers();
        SelectFontFile(name.view());
    }
    RedrawCharacterEditor();
}

void CreateNewFont() {
    Str255 path;
    FrameServices.ChooseFile(Str255(""), Str255(".HZE"), 0, 1, path);
    if (path.Empty()) return;
    EditorFont.FileName = path;
    // The editor starts on 65, the letter A.
    EditorFont.Code = 65;
    EditorFont.State = 1;
    // The order matters: the reset header is written to the new path first, and the font is
    // selected when that file exists.
    ResetFontHeader();
    WriteFontHeaderFile(path.view());
    SetCurrentFontName(path.view());
    FreeFontBuffers();
    SelectFontFile(path.view());
    FontIndexMenu();
    RedrawCharacterEditor();
}

void EditFontName() {
    if (!RequireEditorFont()) return;
    SelectFontFile(EditorFont.FileName.view());
    // The cursor kind is changed for the dialog and put back after the popup closes, whichever way
    // the loop ends.
    const uint8_t cursorKind = Cursor.CursorKind;
    HideMouseCursor();
    Cursor.CursorKind = 4;
    TPopupWindow popup;
    TButtonRect ok, cancel;
    constexpr int16_t kRow = 1;
    OpenOkCancelPopup(popup, kRow, 52, 6, GetText(428, -39), cancel, ok);
    Str255 line = GetText(429, 26);
    line.Append(EditorFont.FileName.view());
    WriteCellText(1, kRow + 2, line, 261, 274);
    line = GetText(431, 26);
    // The header keeps the kerning distance in hundredths, so 25 is shown as 0.25.
    line.Append(FormatFloat(9, 2, FontEngine.Header.KerningDistance / 100.0f).view());
    WriteCellText(1, kRow + 3, line, 261, 274);
    WriteCellText(1, kRow + 4, GetText(432, 39), 261, 274);
    Str255 text(FontEngine.Header.DisplayName.view());
    uint8_t code = 0;
    bool confirmed = false;
    for (;;) {
        EditTextField(1, kRow + 5, 32, 0, text, 261, 274, code);
        // Mouse buttons are looked at before the field's end code. A click on neither button goes
        // back to the field with the text typed so far.
        if (GetMouseButtons() != 0) {
            // Both hits are taken before waiting for the release, so moving the mouse with the
            // button held does not change the answer.
            const bool onOk = ClickedInRect(ok), onCancel = ClickedInRect(cancel);
            WaitMouseRelease();
            if (onOk || onCancel) {
                confirmed = onOk;
                break;
            }
            continue;
        }
        if (code == EndAccept || code == EndF1) {
            confirmed = true;
            break;
        }
        if (code == EndCancel) break;
    }
    ClosePopup(popup);
    Cursor.CursorKind = cursorKind;
    // An unchanged name leaves the font alone.
    if (confirmed && text.view() != FontEngine.Header.DisplayName.view()) {
        // The header takes at most 32 characters. The width call that follows passes back the
        // value just read, so no measurement changes.
        FontEngine.Header.DisplayName = text.view().substr(0, 32);
        // The name is part of the header; widths and glyphs stay as they are.
        SetCharWidth(static_cast<uint8_t>(std::clamp<int>(EditorFont.Code, 32, 255)),
                     GetCharWidth(static_cast<uint8_t>(std::clamp<int>(EditorFont.Code, 32, 255))));
        FontIndexMenu();
    }
    RedrawCharacterEditor();
}

// Adds the clipboard's elements to the glyph in the work file. The clipboard is copied to a
// scratch file and cleaned from there, so it can be inserted again; an empty clipboard does
// nothing.
void InsertElementClipboard() {
    const Str255 clip = WorkFile(kElementClipboard);
    if (VectorFileRecordCount(clip.view()) < 1) return;
    const Str255 scratch = WorkFile(kGlyphScratchFile);
    CopyVectorFileEx(clip.view(), scratch.view(), CopyCreate, 0);
    InsertCleanedElements(scratch, WorkFile(kGlyphWorkFile));
    RedrawCharacterEditor();
}

void ElementClipboardMenu() {
    TIconMenu menu = EditorMenu(1354);
    menu.texts[0] = GetText(1631, 39).view();
    menu.texts[1] = GetText(1355, 39).view();
    menu.texts[2] = GetText(1017, 39).view();
    // Inserting gets state 3 when the clipboard has no records. InsertElementClipboard makes the
    // same test itself, so it does not depend on the menu.
    menu.states[1] = VectorFileRecordCount(WorkFile(kElementClipboard).view()) < 1 ? 3 : 0;
    ShowIconMenu(menu);
    // Results count from 1 while texts and states count from 0: result 2 belongs to texts[1].
    switch (menu.result) {
    case 1:
        CreateEmptyFile(WorkFile(kGlyphWorkFile).view());
        CreateEmptyFile(WorkFile(kGlyphScratchFile).view());
        RedrawCharacterEditor();
        break;
    case 2:
        InsertElementClipboard();
        break;
    case 3:
        // Copies the glyph to the clipboard with its curves flattened. The glyph itself does not
        // change, so no redraw is needed.
        FlattenCurves(WorkFile(kGlyphWorkFile).view(), WorkFile(kElementClipboard).view(), 12, 2);
        break;
    default:
        break;
    }
}

// Opens the file for reading and writing and replaces just the header at its start, leaving the
// glyph data behind it alone. A file that cannot be opened, is shorter than a header or already
// has a name gives false.
bool NameUnnamedFont(std::string_view path) {
    TFile f;
    AssignFileChecked(f, path);
    ResetFileChecked(f, 1, 2);
    if (f.state == FileState::Closed) return false;
    THzeHeader h;
    uint32_t got = 0;
    BlockReadLongChecked(f, &h, sizeof h, got);
    const std::string_view name = h.DisplayName.view();
    bool named = false;
    if (got == sizeof h && (name.empty() || name == "KeinName")) {
        std::string_view file = path;
        // The folder is cut off before the extension, so a dot in a folder name does no harm:
        // "C:\F.1\ABC.HZE" becomes "ABC" and then "-> ABC".
        const size_t folder = file.find_last_of("\\/:");
        if (folder != std::string_view::npos) file = file.substr(folder + 1);
        const size_t dot = file.find_last_of('.');
        if (dot != std::string_view::npos) file = file.substr(0, dot);
        Str255 display("-> ");
        display.Append(file);
        h.DisplayName = display.view().substr(0, 32);
        SeekChecked(f, 0);
        uint32_t written = 0;
        BlockWriteLongChecked(f, &h, sizeof h, written);
        // A partly written header does not count as named.
        named = written == sizeof h;
    }
    CloseFileChecked(f);
    return named;
}

void NameUnnamedFonts() {
    Str255 path;
    FrameServices.ChooseFile(ReadGroupString(50), Str255(".HZE"), 0, 0, path);
    if (path.Empty()) return;
    // The chosen file just tells the folder; all fonts in it are visited. The search pattern is
    // joined on directly, so the folder has to end with its separator.
    const Str255 folder = PathDirectory(path.view());
    WriteGroupString(50, folder);
    WriteCellText(1, 2, Str255(std::string(20, ' ')), 261, 274);
    // The names are collected and the search closed before the first file is rewritten, so the
    // search does not run over a folder that is changing.
    std::vector<Str255> files;
    TSearchRec rec;
    for (int32_t r = FindFirstChecked((folder + "*.HZE").view(),
                                      faAnyFile & ~faDirectory & ~faVolumeID, rec);
         r == 0; r = FindNextChecked(rec))
        files.push_back(folder + rec.Name.view());
    FindCloseChecked(rec);
    FreeFontBuffers();
    for (const Str255& file : files) {
        WriteCellText(1, 2, file, 261, 274);
        NameUnnamedFont(file.view());
        // Esc stops between two files; fonts named up to then keep their new names, and the steps
        // below still run.
        if (CheckEscCancel()) break;
    }
    // Buffers are dropped again because the editor's own font may be among those renamed;
    // selecting it afresh picks up the new header.
    FreeFontBuffers();
    if (EditorHasFont(EditorFont)) SelectFontFile(EditorFont.FileName.view());
    RedrawCharacterEditor();
}

void ZoomCharacterEditor() {
    TH2RRecord rect[2] = {};
    uint8_t accepted = 0;
    InputPointByMouse(rect, accepted);
    if (!accepted) return;
    // The corners may be given in any order: (12, 2) and (4, 9) yield the window from (4, 2) to
    // (12, 9).
    SetWorldWindow(TAreaRect{{0, std::min(rect[0].X, rect[1].X), std::min(rect[0].Y, rect[1].Y)},
                             {0, std::max(rect[0].X, rect[1].X), std::max(rect[0].Y, rect[1].Y)}});
    DrawEditorBackground(EditorFont);
    DrawGlyphRecords(WorkFile(kGlyphWorkFile).view(), 13, Display.GlyphColour, true);
}

} // namespace vumo
