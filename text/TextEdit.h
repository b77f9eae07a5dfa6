// The text editor form: a small modal plain-text editor drawn by the program itself, with a file
// menu (new, open, save as, printer setup, print, exit) and an edit menu (undo, cut, copy, paste,
// delete, find, find next, replace, select all). Everything that varies between uses comes in
// one parameter record; the text viewer is its caller.
#pragma once

#include "platform/D_Fenster.h"
#include "platform/H3SYS_draw.h"
#include "platform/HButtons.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

// The caller's record: every text is a zero-terminated string, and a null text keeps the form's
// own text or the default. The four window fields are written back on closing.
struct TTextEditorParams {
    const char* Caption = nullptr;
    const char* FileName = nullptr; // loaded on show, saved when the closing query says yes
    const char* FontName = nullptr; // used when longer than 2 characters
    int32_t FontSize = 0;           // used only when between 8 and 99
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    // File, New, Open, Save as, Printer setup, Print, Exit, Edit, Undo, Cut, Copy, Paste, Delete,
    // Find, Find next, Replace, Select all.
    const char* MenuCaptions[17] = {};
    const char* CloseCaption = nullptr; // both are needed, else the defaults
    const char* CloseQuestion = nullptr;
    const char* ErrorCaption = nullptr;
    const char* LoadError = nullptr;
    const char* SaveError = nullptr;
    const char* Filter = nullptr;
    const char* DefaultExtension = nullptr; // ".txt" when none
    const char* PrintTitle = nullptr;       // "TextEditor" when none
};

enum TEditorMenuItem : uint8_t {
    MenuFile,
    MenuNew,
    MenuOpen,
    MenuSaveAs,
    MenuPrinterSetup,
    MenuPrint,
    MenuExit,
    MenuEdit,
    MenuUndo,
    MenuCut,
    MenuCopy,
    MenuPaste,
    MenuDelete,
    MenuFind,
    MenuFindNext,
    MenuReplace,
    MenuSelectAll,
    MenuItemCount
};

// The text of the edit control with its selection (0-based positions; a line break is one
// character) and the undo steps. Lines are kept with "\n" and written with CR LF.
struct TTextEditBuffer {
    std::string Text;
    int32_t SelStart = 0, SelLength = 0;
    bool Modified = false;
    std::vector<std::pair<std::string, int32_t>> Undo; // text and caret before each change

    void SetText(std::string text); // line ends of any kind become "\n"; no undo, not modified
    std::string FileText() const;   // CR LF line ends
    void Replace(int32_t start, int32_t length, std::string_view with); // an undo step
    void ReplaceSelection(std::string_view with);
    bool CanUndo() const { return !Undo.empty(); }
    void UndoLast();
    std::string Selected() const;
    int32_t LineCount() const;
    int32_t LineStart(int32_t line) const; // 0-based line
    int32_t LineOf(int32_t pos) const;
};

// The first position from start on where the search text begins (whole inside the text), -1
// for none or an empty search text or text. Without matchCase both are lowered first.
int32_t FindTextFrom(std::string_view text, std::string_view search, int32_t start, bool matchCase);
// Replace all: every hit from the start replaced, each search going on behind the replacement.
int32_t ReplaceAllIn(TTextEditBuffer& buffer, std::string_view search, std::string_view with,
                     bool matchCase);
// Replace one: the next hit after the selection (or from the start) replaced and the inserted
// text selected; false when there is none.
bool ReplaceNextIn(TTextEditBuffer& buffer, std::string_view search, std::string_view with,
                   bool matchCase);

// What the find and replace dialogs ask of the form.
enum TFindAction : uint8_t { FindCancel, FindNextAction, ReplaceOneAction, ReplaceAllAction };
// The find dialog (or, with replace, the replace dialog) at x, y: the texts and the match-case
// switch edited in place; the action chosen (Enter finds the next hit, Esc cancels).
TFindAction RunFindDialog(const Str255& title, bool replace, std::string& search, std::string& with,
                          bool& matchCase, int16_t x, int16_t y);

// The centre of the button of an action while the dialog is open (tests click it there).
bool FindDialogButtonCentre(TFindAction action, int16_t& x, int16_t& y);
bool FindDialogMatchCaseCentre(int16_t& x, int16_t& y);

// The column where a position of a line shows: a tab goes on to the next multiple of eight.
int32_t DisplayColumn(std::string_view line, int32_t index);
// The index of a line's character that shows at a column (the line's length beyond its end).
int32_t IndexAtColumn(std::string_view line, int32_t column);

// The lines of the text as they go on paper: tabs opened out to the editor's columns, and
// nothing behind a last line break.
std::vector<std::string> PrintedLines(const TTextEditBuffer& buffer);

// The form's state while it is open (one form a call; tests look at it through the hook).
struct TTextEditorForm {
    TTextEditorParams* Params = nullptr;
    TTextEditBuffer Buffer;
    int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0; // the window
    Str255 Caption;
    Str255 Captions[MenuItemCount];
    int32_t TopLine = 0, LeftColumn = 0;
    TLogFont Font;                         // the edit control's font
    int16_t CellWidth = 8, RowHeight = 16; // its character cell
    int8_t OpenMenu = -1;                  // the pulled-down menu: MenuFile or MenuEdit, -1 none
    std::string SearchText, ReplaceText;
    bool MatchCase = false;
    bool Closing = false;
    bool Enabled[MenuItemCount] = {};
};

// The edit control's font as the record asks for it (face, size in points) or the layout's.
void ApplyEditorFont(TTextEditorForm& form, const TTextEditorParams& params);

// Runs the form modally over the dimmed screen; the edit control's modified flag when it closed.
bool RunTextEditorForm(TTextEditorParams& params);

// The form while it is open, else null; the centre of its close box.
const TTextEditorForm* OpenTextEditorForm();
void TextEditorCloseBoxCentre(const TTextEditorForm& form, int16_t& x, int16_t& y);
// Where a menu title (MenuFile, MenuEdit) or, with its menu pulled down, an entry is clicked.
bool TextEditorMenuItemCentre(const TTextEditorForm& form, uint8_t item, int16_t& x, int16_t& y);

// Called after every drawing of the open form (tests and the window look at it there).
extern void (*TextEditorDrawnHook)(const TTextEditorForm& form);

// No drop-down menu of the editor held open.
void ResetTextEditorState();

} // namespace vumo
