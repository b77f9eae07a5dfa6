/*
 * Runs the font editor as a workspace of its own: it saves the frame's view settings, switches the
 * screen, carries out menu commands until one leaves the editor, and puts the settings back.
 * Command numbers are looked up in a sorted table that leads to the editing functions. EditorFont
 * is shared with those functions and outlives the workspace, so a later visit takes up the same
 * font if its file still exists. The character being edited is kept in the glyph work file, from
 * which each redraw draws it.
 */
#include "fonts/FontEditor.h"
#include "fonts/import/FontImportCommands.h"

#include "fonts/FontPreview.h"
#include "fonts/editor/CharacterView.h"
#include "fonts/editor/EditorCommands.h"
#include "fonts/editor/GlyphWork.h"
#include "kernel/fonts/HZE_font.h"
#include "platform/DefaultRecords.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/FrameServices.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "platform/ViewLayout.h"
#include "state/ErrorCodes.h"
#include "state/FrameAreas.h"
#include "state/HScreenLayout.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/ScreenState.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <iterator>

namespace vumo {

TEditorFont EditorFont;
VUMO_STATE(EditorFont, Command);

namespace {

constexpr int16_t kEditorMenu = 11;

// The workspace's commands, sorted by number.
struct TEditorCommand {
    uint16_t command;
    // The lambdas in the table capture nothing, which is what lets them convert to this plain
    // function pointer.
    void (*run)();
};
// The binary search in RunEditorCommand relies on ascending numbers; an entry out of place may not
// be found, and its command would do nothing.
const TEditorCommand kEditorCommands[] = {
    {1092, [] { FrameServices.EditScreenColours(); }},
    {1105, RedrawCharacterEditor},
    {1106, RedrawCharacterEditor},
    {1107, ZoomCharacterEditor},
    {8971,
     [] {
         DeleteFontBackup();
         RunFontImportCommand(8971);
     }},
    {8973,
     [] {
         // The backup's name is derived from EditorFont.FileName, so it has to be deleted before
         // the command can put another font there. The other entries that call DeleteFontBackup
         // first follow the same order.
         DeleteFontBackup();
         ChooseEditorFont();
     }},
    {8974, LoadEditorCharacter},
    {8975, StoreEditorCharacter},
    {8976, SetCharacterStart},
    {8977, SetCharacterWidth},
    {8978,
     [] {
         DeleteFontBackup();
         RunFontImportCommand(8978);
     }},
    {8979, CharacterCleaningMenu},
    {8980, [] { MoveCharacters(false); }},
    {8981, [] { MoveCharacters(true); }},
    {8982, DeleteCharacters},
    {8983, CopyCharactersFromFont},
    {8984,
     [] {
         DeleteFontBackup();
         CreateNewFont();
     }},
    {8986, [] { RunFontImportCommand(8986); }},
    {8987, EditFontName},
    {8988, [] { ShowFontPreview(EditorFont); }},
    {8990, ShiftCharacterCodes},
    {8994, NameUnnamedFonts},
    {8995, ScaleFontCommand},
    {8996, ElementClipboardMenu},
};

void RunEditorCommand(uint16_t command) {
    const auto* end = std::end(kEditorCommands);
    const auto* it =
        std::lower_bound(std::begin(kEditorCommands), end, command,
                         [](const TEditorCommand& c, uint16_t n) { return c.command < n; });
    // The search returns the first entry not below the number, which may be a different command:
    // 8985 stops at 8986. Numbers not in the table are ignored.
    if (it != end && it->command == command) it->run();
}

} // namespace

void ResetEditorFont() {
    EditorFont = TEditorFont{};
}

bool EditorHasFont(const TEditorFont& font) {
    return !font.FileName.Empty() && font.State == 1;
}

void SetCharacterEditorView() {
    View.WorkArea = TAreaRect{{0, kEditorLeft, kEditorBottom}, {0, kEditorRight, kEditorTop}};
    FrameAreas.ToolbarArea.flag = 0;
    FitWorldWindow(View.WorkArea);
}

void RedrawCharacterEditor() {
    View.WorkArea = TAreaRect{{0, kEditorLeft, kEditorBottom}, {0, kEditorRight, kEditorTop}};
    FrameAreas.ToolbarArea.flag = 0;
    // The world window has to be set before drawing, as the glyph coordinates are mapped through
    // it, and the background comes first so that the glyph lies on top.
    SetWorldWindow(View.WorkArea);
    DrawEditorBackground(EditorFont);
    DrawGlyphRecords(WorkFile(kGlyphWorkFile).view(), 13, Display.GlyphColour, true);
}

void DeleteFontBackup() {
    // Without a font there is no name to derive a backup name from.
    if (EditorFont.FileName.Empty()) return;
    DeleteFileIfExists(BackupFileName(EditorFont.FileName.view()).view());
}

void RunFontEditor() {
    const TWorkspace workspace = Program.Workspace;
    Program.Workspace = WorkspaceFontEditor;
    ScreenLayout.FrameMode = 2;
    // Grid steps, snapping and the work area are kept in locals because the editor overwrites
    // them; the work area must be read before the first RedrawCharacterEditor.
    const float gridX = View.GridStepX, gridY = View.GridStepY;
    const uint8_t gridSnap = View.GridSnap;
    View.GridStepX = View.GridStepY = 0;
    View.GridSnap = 0;
    const TAreaRect workArea = View.WorkArea;
    FrameServices.SetGraphicMode(0);
    ResetViewLayout();
    const int16_t menuMode = Program.MenuMode;
    Program.MainFrameActive = 0;
    FrameServices.RestoreMainScreenWithPicture(kEditorMenu, Str255("M7-FontEdit.gif"));

    // The font may have been deleted or renamed since the last visit. The record is then reset, so
    // that EditorHasFont answers false and commands do not work on a missing file.
    if (EditorHasFont(EditorFont) && FileExistsWild(EditorFont.FileName.view())) {
        FreeFontBuffers();
        SelectFontFile(EditorFont.FileName.view());
    } else {
        ResetEditorFont();
    }
    // The redraw that follows reads this file, so it has to exist. The editor thus starts without
    // a character, even when its font is still selected.
    CreateEmptyFile(WorkFile(kGlyphWorkFile).view());
    RedrawCharacterEditor();
    ScreenFrame.RedrawMode = 6;
    InsertElementClipboard();

    // Without the frame's input loop there is nothing to choose from.
    while (FrameServices.ShowMainMenuLoop) {
        FrameServices.ShowMainMenuLoop();
        // An error or cancel left over from the menu is cleared so that it does not carry into the
        // command about to run.
        PendingErrorCode = Code(ErrorCode::None);
        RunEditorCommand(Program.CurrentCommand);
        Cursor.CursorKind = 0;
        WaitMouseRelease();
        // Numbers from 9900 up leave the workspace. They have no entry in the table, so
        // RunEditorCommand has already passed over them.
        if (Program.CurrentCommand >= 9900) break;
    }

    for (const char* f : {kGlyphWorkFile, kGlyphScratchFile, kKerningScratchFile})
        DeleteFileIfExists(WorkFile(f).view());
    // EditorFont is not reset on leaving, so its name is still there to find the backup by.
    DeleteFontBackup();
    Program.Workspace = workspace;
    ScreenLayout.FrameMode = 1;
    DrawCommandBar();
    FrameServices.SetGraphicMode(7);
    ApplyViewLayout();
    Program.MainFrameActive = 1;
    FrameServices.RestoreMainScreen(menuMode);
    // The drawing's work area replaces the editor's view before the closing redraw, which uses it
    // as the area to draw.
    View.WorkArea = workArea;
    View.GridStepX = gridX, View.GridStepY = gridY;
    View.GridSnap = gridSnap;
    ScreenFrame.RedrawMode = 2;
    RedrawFileInRect(Str255(""), View.WorkArea, 2);
}

} // namespace vumo
