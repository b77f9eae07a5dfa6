/*
 * Edits the current text line with keys and mouse: a TTextEntry holds a working copy of the text
 * and the cursor, and each change is carried over to the stored line and drawn on the plate.
 * EditTextLineInBar handles events until something sets endCode, ActOnTextEntryCode carries that
 * code out, and RunTextEntry repeats the pair until it returns false. The cursor counts from 1 and
 * may stand one place behind the last character. TextStore.CurrentTextObject says which line is
 * meant, so a line is saved before that number changes, and its text is taken into the entry again
 * afterwards.
 */
#include "text/TextEntry.h"

#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "platform/SharedDialogs.h"
#include "state/ProgramState.h"
#include "state/ScreenState.h"
#include "text/HelpTopics.h"
#include "text/TextLineEdit.h"
#include "text/TextMarks.h"
#include "text/TextProperties.h"
#include "text/TextWorkspace.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <string>

namespace vumo {

namespace {

// Draws the current line on the plate: in its layer colour, or in the drawing area's colour to
// take it away before it changes.
void ShowCurrentLine(bool erase) {
    TTextLine& line = CurrentTextLine();
    const int16_t colour =
        erase ? Display.ForegroundColor : LayerColour(static_cast<int16_t>(line.Layer));
    // The frame is computed from the line as it stands. An erasing call therefore has to come
    // before the text or spacing changes; afterwards it would paint over the new shape and leave
    // the old one on the plate.
    ComputeTextLineFrame(TextStore.DrawingHeader, line, line.Frame, 13, colour, false);
    SetDrawModeColour(13, colour);
    RenderTextLine(TextStore.DrawingHeader, line, line.Frame, int16_t{0});
}

// Writes under the present line number, so it has to run before CurrentTextObject is changed;
// otherwise the text would land in another line.
void SaveCurrentLine() {
    SaveTextLine(TextStore.CurrentTextObject, CurrentTextLine());
}

// The text in the command bar with its caret, and the line's place in the top bar.
void ShowEntryInBar(const TTextEntry& e) {
    HideMouseCursor();
    DrawCommandBar();
    std::string shown(e.text.view());
    // Blanks up to the full length overwrite what a longer text left behind in the bar.
    shown.resize(static_cast<size_t>(e.maxLength), ' ');
    WriteCellText(1, 1, Str255(shown), 261, 1);
    PlaceTextCaret(static_cast<int16_t>(e.cursor), 1, e.cursor, e.maxLength);
    ShowBarInfo("PosAbs", Str255("X=" + FormatFloat(0, 3, CurrentTextLine().X).str() +
                                 " Y=" + FormatFloat(0, 3, CurrentTextLine().Y).str()));
}

// Puts the character before the one at the cursor and steps past it: "ABD" with the cursor at 3
// and a C becomes "ABCD" with the cursor at 4. A full line ignores the key. maxLength must not
// exceed 100, the capacity of the string.
void Insert(TTextEntry& e, uint8_t c) {
    if (e.text.len >= e.maxLength) return;
    std::string s(e.text.view());
    s.insert(static_cast<size_t>(e.cursor - 1), 1, static_cast<char>(c));
    e.text = ShortString<100>(s);
    ++e.cursor;
}

// Removes the character at a position counted from 1 and leaves the cursor alone; a caller
// deleting to the left moves it first. The position must not be below 1.
void Erase(TTextEntry& e, int16_t at) {
    std::string s(e.text.view());
    s.erase(static_cast<size_t>(at - 1), 1);
    e.text = ShortString<100>(s);
}

void TakeCurrentText(TTextEntry& e, bool cursorAtEnd) {
    e.text = CurrentTextLine().Text;
    if (cursorAtEnd) e.cursor = static_cast<int16_t>(e.text.len + 1);
    // A kept cursor may lie beyond the new text: cursor 12 with a text of 5 characters becomes 6.
    e.cursor = std::clamp<int16_t>(e.cursor, 1, static_cast<int16_t>(e.text.len + 1));
}

// Makes line n current (loaded or created) and takes its text into the entry.
void GoToLine(TTextEntry& e, int32_t n) {
    // The order matters: the old line is saved and its marks are taken away while it is still the
    // current one, then the number changes and the new line is loaded.
    SaveCurrentLine();
    EraseTextMarks();
    TextStore.CurrentTextObject = static_cast<uint16_t>(std::max<int32_t>(n, 1));
    LoadOrCreateCurrentLine();
    TakeCurrentText(e, true);
    DrawTextSidePanel();
    MarkCurrentTextLine();
}

// The marks of the current line again: its block frame, its origin and the caret.
void Remark(const TTextEntry& e) {
    MarkCurrentTextLine();
    PlaceCaret(static_cast<int16_t>(e.cursor - 1));
}

void UndoOrRedo(TTextEntry& e, uint8_t redo) {
    EraseTextMarks();
    // When there is nothing to undo or redo the marks are already gone; the Remark at the end of
    // the pass in EditTextLineInBar sets them again.
    if (!UndoRedo(redo)) return;
    RedrawViewKind(2);
    ForgetTextMarks();
    LoadTextHeader();
    TextStore.CurrentTextObject = static_cast<uint16_t>(
        std::clamp<int32_t>(TextStore.CurrentTextObject, 1, std::max<int32_t>(TextLineCount(), 1)));
    LoadOrCreateCurrentLine();
    TakeCurrentText(e, false);
    DrawTextSidePanel();
}

} // namespace

// Choices 2 to 4 merely set an end code, so the editing loop stops and ActOnTextEntryCode does the
// work; the others act at once. Choice 0, a menu left without choosing, does nothing.
void RunTextEntryExtra(TTextEntry& e, int choice) {
    switch (choice) {
    case 1: {
        uint8_t picked = 0;
        SharedDialogs.ShowCharacterTable(CurrentTextLine().FontName.view(), picked);
        // The code goes in like a typed key. Codes below 32 are held back, since ApplyTextEntryKey
        // would read some of them as commands, 13 as Enter for example; 0 means nothing was
        // picked.
        if (picked >= 32) ApplyTextEntryKey(e, picked, false);
        break;
    }
    case 2:
        // The cursor travels inside the code: position 1 gives 156 and position 100 gives 255, the
        // highest value a byte holds.
        e.endCode = static_cast<uint8_t>(TextEntrySpacing + e.cursor);
        break;
    case 3:
        e.endCode = TextEntryFirstLine;
        break;
    case 4:
        e.endCode = TextEntryLastLine;
        break;
    case 5:
        SaveCurrentLine();
        StoreDefaultTextLine();
        break;
    case 6:
        SaveCurrentLine();
        ResetLineToDefaults();
        TakeCurrentText(e, false);
        break;
    case 7:
        SaveCurrentLine();
        EraseTextMarks();
        CompactTextLines();
        RedrawViewKind(2);
        // The redraw has removed the marks from the screen, so they are forgotten and not erased a
        // second time. Erasing belongs before the redraw, while they are still visible.
        ForgetTextMarks();
        LoadTextHeader();
        TextStore.CurrentTextObject = static_cast<uint16_t>(std::clamp<int32_t>(
            TextStore.CurrentTextObject, 1, std::max<int32_t>(TextLineCount(), 1)));
        LoadOrCreateCurrentLine();
        TakeCurrentText(e, false);
        DrawTextSidePanel();
        break;
    case 8:
        SaveCurrentLine();
        DeleteCurrentLine();
        TakeCurrentText(e, true);
        break;
    case 9:
    case 10:
        SaveCurrentLine();
        UndoOrRedo(e, choice == 10 ? 1 : 0);
        break;
    default:
        break;
    }
}

void TextEntryExtrasMenu(TTextEntry& e) {
    int16_t x = 0, y = 0;
    ReadMouse(x, y);
    WaitMouseRelease();
    // The position in this list is the choice number in RunTextEntryExtra, so a new or moved entry
    // needs the same change in its switch.
    const int choice =
        ChooseIconMenuEntry(GetText(2429, -39), x, static_cast<int16_t>(std::max(0, y - 16)),
                            {{GetText(2128, -20), "ZEICHENAUSWAHL2"},
                             {GetText(2145, -20), "Kerning"},
                             {GetText(2009, -20), "ZuErsteZeile"},
                             {GetText(2010, -20), "ZuLetzteZeile"},
                             {GetText(2430, -20), "Parameter"},
                             {GetText(3910, -20), "Parameter"},
                             {GetText(3207, -20), "_CLRLEERZEILEN"},
                             {GetText(3208, -20), "_CLRAKTZEILE"},
                             {GetText(2935, -20), "UnDo"},
                             {GetText(2934, -20), "ReDo"}});
    RunTextEntryExtra(e, choice);
}

// Each pass takes one event, with the wheel before the buttons and the buttons before the keys.
// Text changes are gathered in the entry and reach the line at the end of the pass, whichever key
// or menu choice made them.
uint8_t EditTextLineInBar(TTextEntry& e) {
    e.endCode = 0;
    e.cursor = std::clamp<int16_t>(e.cursor, 1, static_cast<int16_t>(e.text.len + 1));
    ShowEntryInBar(e);
    PlaceCaret(static_cast<int16_t>(e.cursor - 1));
    WaitMouseRelease();
    while (e.endCode == 0) {
        PumpAndUpdateButtons();
        if (Win.WheelDelta != 0 && Win.WheelDelta != -32768) {
            // Zooming at the mouse draws the view again: the marks with it.
            EraseTextMarks();
            ZoomAtMouse(Win.WheelDelta > 0);
            Win.WheelDelta = 0;
            ForgetTextMarks();
            Remark(e);
            continue;
        }
        const uint8_t b = GetMouseButtons();
        if (b == 2) {
            // The button is not waited for here: ActOnTextEntryCode sees it still down and so
            // tells a click from Enter, which gives the same code.
            e.endCode = TextEntryNext;
            break;
        }
        if (b >= 4) {
            e.endCode = TextEntryEnd;
            break;
        }
        if (b == 1) {
            TextEntryExtrasMenu(e);
        } else if (Win.KeyCount == 0) {
            if (ScreenFrame.ScreenState != 0) {
                // The screen was painted anew: the marks went with it.
                ForgetTextMarks();
                e.endCode = TextEntryEnd;
            } else {
                WaitForInput(kInputWaitLimitMs);
            }
            continue;
        } else {
            uint8_t key = ReadKey();
            const bool extended = key == 0;
            if (extended) key = Win.KeyCount > 0 ? ReadKey() : 0;
            if (extended && key == KeyF5)
                RunTextEntryExtra(e, 1);
            else if (extended && key == KeyF2)
                TextEntryExtrasMenu(e);
            else
                ApplyTextEntryKey(e, key, extended);
        }
        // Only a changed text is drawn again. The old drawing has to be erased while
        // CurrentTextLine still holds the old text, so the new text is assigned between the two
        // ShowCurrentLine calls.
        if (e.text.view() != CurrentTextLine().Text.view()) {
            EraseTextMarks();
            ShowCurrentLine(true);
            CurrentTextLine().Text = e.text;
            ShowCurrentLine(false);
            SaveCurrentLine();
        }
        ShowEntryInBar(e);
        Remark(e);
    }
    EraseCaretMark();
    EraseTextCaret(static_cast<int16_t>(e.cursor), 1, e.cursor, e.maxLength);
    return e.endCode;
}

bool ActOnTextEntryCode(TTextEntry& e, uint8_t code) {
    const int32_t n = TextStore.CurrentTextObject;
    switch (code) {
    case TextEntryEnd:
        return false;
    case TextEntryNext:
        // A click leaves the entry: the workspace takes it as its command.
        if (GetMouseButtons() != 0) return false;
        SaveCurrentLine();
        // In block mode Enter cuts the line at the cursor and typing goes on at the start of the
        // line that is current then. Otherwise it goes on to the next line, with the cursor at its
        // end.
        if (TextBlock.TextBlockMode) {
            SplitLineAtCursor(e.cursor);
            TakeCurrentText(e, false);
            e.cursor = 1;
        } else {
            EraseTextMarks();
            NextTextLine();
            TakeCurrentText(e, true);
        }
        return true;
    case TextEntryUp:
    case 7:
        // PgUp acts like Up. At the first line there is only a beep, and likewise below for Down
        // and PgDn at the last stored line, so these keys add no line.
        if (n <= 1)
            BeepBySoundMode();
        else
            GoToLine(e, n - 1);
        return true;
    case TextEntryDown:
    case 6:
        if (n >= TextLineCount())
            BeepBySoundMode();
        else
            GoToLine(e, n + 1);
        return true;
    case TextEntryJoinPrevious: {
        int16_t cursor = e.cursor;
        if (n > 1 && JoinWithPreviousLine(cursor)) {
            TakeCurrentText(e, false);
            // The join's cursor is set after TakeCurrentText, which would otherwise leave the
            // clamped old position. A join that fails changes neither text nor cursor.
            e.cursor = cursor;
        }
        return true;
    }
    case TextEntryJoinNext:
        if (JoinWithNextLine()) TakeCurrentText(e, false);
        return true;
    case TextEntryHelp:
        Program.CurrentCommand = 1344;
        ShowHelpForCommand(1344, true);
        return true;
    case TextEntryPlainText:
        SaveCurrentLine();
        if (TextBlock.TextBlockMode)
            EditBlockAsPlainText();
        else
            EditAllLinesAsPlainText();
        TakeCurrentText(e, true);
        return true;
    case TextEntryFirstLine:
        GoToLine(e, 1);
        return true;
    case TextEntryLastLine:
        GoToLine(e, std::max<int32_t>(TextLineCount(), 1));
        return true;
    default:
        // The named codes end at 124, so they cannot collide with this range. Subtracting 155
        // gives the cursor back: 160 stands for position 5.
        if (code >= TextEntrySpacing) {
            // The spacing of the character at the cursor, changed in the line's font.
            SaveCurrentLine();
            EraseTextMarks();
            ShowCurrentLine(true);
            SharedDialogs.EditCharacterSpacing(CurrentTextLine(), code - TextEntrySpacing);
            ShowCurrentLine(false);
            MarkCurrentTextLine();
        }
        return true;
    }
}

void RunTextEntry(TTextEntry& e) {
    // All work happens in the condition: the inner call edits until it has a code, the outer one
    // acts on it and says whether to edit again.
    while (ActOnTextEntryCode(e, EditTextLineInBar(e))) {
    }
    RestoreCommandBar();
    MoveOriginMark(CurrentTextLine().X, CurrentTextLine().Y);
}

// Changes nothing but the entry: its text, its cursor or its end code. The plate and the stored
// line follow later in EditTextLineInBar, so a caller outside that loop has to carry the text over
// itself.
void ApplyTextEntryKey(TTextEntry& e, uint8_t key, bool extended) {
    if (!extended) {
        switch (key) {
        case 2: // Ctrl+B
            e.endCode = static_cast<uint8_t>(TextEntrySpacing + e.cursor);
            return;
        case 8:
            // The cursor steps left first and then marks the character to remove: "ABC" with the
            // cursor at 3 becomes "AC" with the cursor at 2.
            if (e.cursor > 1)
                Erase(e, --e.cursor);
            else
                e.endCode = TextEntryJoinPrevious;
            return;
        case 13:
            e.endCode = TextEntryNext;
            return;
        case 27:
            e.endCode = TextEntryEnd;
            return;
        default:
            if (key >= 32) Insert(e, key);
            return;
        }
    }
    switch (key) {
    case KeyHome:
        e.cursor = 1;
        break;
    case KeyEnd:
        e.cursor = static_cast<int16_t>(e.text.len + 1);
        break;
    case KeyLeft:
        e.cursor = std::max<int16_t>(1, static_cast<int16_t>(e.cursor - 1));
        break;
    case KeyRight:
        e.cursor = std::min<int16_t>(static_cast<int16_t>(e.text.len + 1),
                                     static_cast<int16_t>(e.cursor + 1));
        break;
    case KeyUp:
        e.endCode = TextEntryUp;
        break;
    case KeyDown:
        e.endCode = TextEntryDown;
        break;
    case KeyPgUp:
        e.endCode = 7;
        break;
    case KeyPgDn:
        e.endCode = 6;
        break;
    case KeyDel:
        // Del removes the character under the cursor, which stays where it is. Behind the last
        // character there is nothing to remove, so the next line is asked for instead.
        if (e.cursor <= e.text.len)
            Erase(e, e.cursor);
        else
            e.endCode = TextEntryJoinNext;
        break;
    case KeyF9:
        e.endCode = TextEntryHelp;
        break;
    case 18: // Alt+E
        e.endCode = TextEntryPlainText;
        break;
    case KeyCtrlHome:
        e.endCode = TextEntryFirstLine;
        break;
    case KeyCtrlEnd:
        e.endCode = TextEntryLastLine;
        break;
    default:
        // A code of 0 means that the key stands for no character, and it is ignored.
        if (const uint8_t code = AltGlyphCode(key)) Insert(e, code);
        break;
    }
}

} // namespace vumo
