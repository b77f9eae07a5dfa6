// The popup that sets the parameters of the whole-font contour conversion: the new font file,
// the two distances (also from a tool of the tool table), the corners, the operation, the
// display and the pause, on the text cell grid with OK and Cancel in its title bar.
#include "fonts/import/ContourConversion.h"

#include "kernel/ToolTable.h"
#include "kernel/fonts/HZE_font.h"
#include "platform/D_Fenster.h"
#include "platform/FileUtils.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_window.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "platform/HTrack.h"
#include "platform/RunTime.h"
#include "platform/SharedDialogs.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

namespace vumo {

namespace {

// The popup: 40 cells wide from row 3, 15 rows.
constexpr int16_t kPopupRow = 3, kPopupColumns = 40, kPopupRows = 15;
constexpr int kFieldCount = 7;

// Positions are in text cells, and label is the message number of the text to the left. In the
// table below column plus width comes to 39 in each row, for example 23 + 16 and 31 + 8, so the
// right-aligned values share one right edge.
struct TConversionField {
    int16_t label;
    int16_t column, row, width;
};
// Fields 1 .. 7: the new font file, the two distances, corners, operation, display, pause.
constexpr TConversionField kFields[kFieldCount] = {
    {2249, 23, 7, 16},  {2251, 31, 9, 8},   {2252, 31, 10, 8}, {2253, 31, 12, 8},
    {2254, 21, 13, 18}, {2255, 27, 15, 12}, {2256, 31, 16, 8}};

// The choices of fields 4 .. 7 in their order; an empty text is a choice without a text.
std::vector<Str255> ChoiceTexts(int field) {
    // The position of a text in its list is the choice number that ChoiceOf returns and SetChoice
    // stores, so the three switches must keep the same order. Field 7 is handled by default.
    switch (field) {
    case 4:
        return {GetText(1728, -20), GetText(1727, -20)};
    case 5:
        return {GetText(1546, -20), GetText(1548, -20), Str255("Spezial")};
    case 6:
        return {GetText(2241, -20), GetText(1667, -20)};
    default:
        return {GetText(269, -20), GetText(2242, -20), GetText(2243, -20)};
    }
}

// Turns the stored value into a position in ChoiceTexts. An Operation other than 'C', 'D' or 'E'
// gives -1, which FieldText shows as "?" and EditField raises to the first choice.
int ChoiceOf(const TContourConversionParams& p, int field) {
    switch (field) {
    case 4:
        return p.CornerType;
    case 5:
        return p.Operation == 'C' ? 0 : p.Operation == 'D' ? 1 : p.Operation == 'E' ? 2 : -1;
    case 6:
        return p.Display;
    default:
        return p.Pause;
    }
}

void SetChoice(TContourConversionParams& p, int field, int choice) {
    switch (field) {
    case 4:
        p.CornerType = static_cast<uint8_t>(choice);
        break;
    case 5:
        p.Operation = "CDE"[std::clamp(choice, 0, 2)];
        break;
    case 6:
        p.Display = static_cast<uint8_t>(choice);
        break;
    default:
        p.Pause = static_cast<int16_t>(choice);
        break;
    }
}

std::string NameWithExtension(std::string_view path) {
    return PathPart(path, 'N').str() + PathPart(path, 'E').str();
}

// The text right-aligned in the field's cells.
Str255 RightAligned(std::string text, int width) {
    // The cut has to come first: with a longer text the unsigned subtraction below would wrap to a
    // huge number of spaces. At width 8 a text of 3 characters gets 5 spaces in front, and one of
    // 10 keeps its first 8.
    if (static_cast<int>(text.size()) > width) text.resize(static_cast<size_t>(width));
    return Str255(std::string(static_cast<size_t>(width) - text.size(), ' ') + text);
}

Str255 FieldText(const TContourConversionParams& p, int field) {
    const TConversionField& f = kFields[field - 1];
    switch (field) {
    case 1:
        return RightAligned(NameWithExtension(p.NewFontFile.view()), f.width);
    case 2:
        return FormatFloat(static_cast<uint8_t>(f.width), 3, p.OffsetDistance);
    case 3:
        return FormatFloat(static_cast<uint8_t>(f.width), 3, p.SecondDistance);
    default: {
        const std::vector<Str255> texts = ChoiceTexts(field);
        const int c = ChoiceOf(p, field);
        // Stored numbers can lie outside the list, so a text is looked up only inside its bounds.
        // A Pause of 5 with three texts, or a choice whose text is empty, shows "?" instead.
        const bool known = c >= 0 && c < static_cast<int>(texts.size()) && !texts[c].Empty();
        return RightAligned(known ? texts[c].str() : "?", f.width);
    }
    }
}

void DrawField(const TContourConversionParams& p, int field) {
    const TConversionField& f = kFields[field - 1];
    DrawCellInputBox(f.column, f.row, f.width);
    WriteCellText(f.column, f.row, FieldText(p, field), 261, 274);
}

void DrawHeading(int16_t row, const Str255& text) {
    SetColour(7);
    DrawTextSmall(8, Wrap16(16 * row + 4), text);
}

void DrawLabel(int16_t row, int16_t message) {
    SetColour(274);
    DrawTextSmall(16, Wrap16(16 * row + 4), GetText(message, -30));
}

void DrawDialog(const TContourConversionParams& p) {
    ResetDrawMode();
    DrawHeading(5, GetText(2247, -39));
    DrawLabel(6, 2248);
    DrawCellInputBox(23, 6, 16);
    WriteCellText(23, 6, RightAligned(NameWithExtension(EditorFont.FileName.view()), 16), 261, 274);
    DrawHeading(8, GetText(2250, -39));
    DrawHeading(11, GetText(1737, -39));
    Str255 display = GetText(738, -38);
    display.Append(":");
    DrawHeading(14, display);
    for (int field = 1; field <= kFieldCount; ++field) {
        DrawLabel(kFields[field - 1].row, kFields[field - 1].label);
        DrawField(p, field);
    }
}

bool SameFolder(std::string_view a, std::string_view b) {
    // Trailing separators and letter case don't count, so "C:\FONTS\" equals "c:\fonts". Folders
    // of different length after the trim differ, because std::equal gets both ends.
    const auto trimmed = [](std::string_view s) {
        while (!s.empty() && (s.back() == '\\' || s.back() == '/')) s.remove_suffix(1);
        return s;
    };
    a = trimmed(a), b = trimmed(b);
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) ==
               std::toupper(static_cast<unsigned char>(y));
    });
}

// Field 1: the new font's name from the file dialog; a folder other than the current one is
// taken only when the user does not decline it.
void ChooseNewFontFile(TContourConversionParams& p, uint8_t& code) {
    Str255 path;
    FrameServices.ChooseFile(Str255(""), Str255(".HZE"), 0, 1, path);
    // Leaving the file dialog without a name keeps the old one. A file in the current folder is
    // stored as bare name and extension, one elsewhere with its whole path, which FieldText still
    // shows without the folder.
    if (!path.Empty()) {
        const Str255 folder = PathDirectory(path.view());
        bool take = true;
        if (!folder.Empty() && !SameFolder(folder.view(), GetCurrentDir().view())) {
            Str255 q = GetText(2245, -40);
            q.Append("\r\n").Append(GetText(15, -40));
            take = FontAskYesNo(q.view());
        }
        if (take)
            p.NewFontFile = folder.Empty() || SameFolder(folder.view(), GetCurrentDir().view())
                                ? Str255(NameWithExtension(path.view()))
                                : path;
    }
    DrawField(p, 1);
    // Accept is returned even when no file was taken, so the popup stays open and moves on to
    // field 2.
    code = EndAccept;
}

// Fields 2 and 3 from a tool of the tool table: the offset is the tool's width at its cutting
// depth, the second distance its tip radius.
void TakeDistanceFromTool(TContourConversionParams& p, int field) {
    auto table = std::make_unique<TToolTable>();
    ReadToolTable(*table);
    int16_t index = 0;
    if (!SharedDialogs.EditToolArray(GetText(540, -39), table->Tools, index, kToolCount - 1, 0))
        return;
    WriteToolTable(*table);
    const TToolRecord& tool = table->Tools[std::clamp<int>(index, 0, kToolCount - 1)];
    const float depth = tool.FEt, tip = tool.FrS, angle = tool.FWi;
    if (!(depth > 0 && (tip > 0 || angle > 0))) return;
    // The angle is in degrees and widens the cut with depth: an angle of 45, a depth of 2 and a
    // tip of 0.1 give tan(45) * 2 + 0.1 = 2.1.
    if (field == 2)
        p.OffsetDistance =
            static_cast<float>(std::tan(angle * std::numbers::pi / 180.0) * depth + tip);
    else
        p.SecondDistance = tip;
}

void EditField(TContourConversionParams& p, int field, bool open, uint8_t& code) {
    const TConversionField& f = kFields[field - 1];
    if (field == 1) {
        ChooseNewFontFile(p, code);
        return;
    }
    if (field == 2 || field == 3) {
        float& value = field == 2 ? p.OffsetDistance : p.SecondDistance;
        EditFloatField(value, f.column, f.row, 10.0f, field == 2 ? 0.01f : 0.0f, 3, code);
        // F2 swaps the value for one from a tool. The code stays EndF2, which the main loop
        // doesn't act on, so the same field opens again with the new number.
        if (code == EndF2) TakeDistanceFromTool(p, field);
        DrawField(p, field);
        return;
    }
    const std::vector<Str255> texts = ChoiceTexts(field);
    std::unique_ptr<TDropDownList> list;
    NewDropDownList(list);
    list->column = f.column;
    list->row = f.row;
    list->width = f.width;
    for (size_t i = 0; i < texts.size(); ++i)
        list->entries[i] = ShortString<20>(RightAligned(texts[i].str(), f.width).view());
    // The list counts from 1 and the choices from 0. Operation 'D' is choice 1 and selects entry
    // 2; an unknown one comes as -1 and is clamped to entry 1.
    list->selected =
        Wrap16(std::clamp(ChoiceOf(p, field), 0, static_cast<int>(texts.size()) - 1) + 1);
    RunDropDownList(*list, open);
    code = list->result;
    // Ways of leaving the list other than cancel store the selection, including a move to another
    // field; cancel leaves the parameter alone and ends the whole popup.
    if (code != EndCancel) SetChoice(p, field, list->selected - 1);
    DrawField(p, field);
}

// The click targets: Cancel, OK, then the rows of fields 1 .. 7 across the popup.
int ClickTarget(const TPopupWindow& popup, const TButtonRect& cancel, const TButtonRect& ok) {
    // Returns -1 for Cancel, 0 for OK, the field number for a row and -2 for a click elsewhere.
    // Field 1 in row 7 answers from y 112 to 127.
    if (MouseInRect(cancel)) return -1;
    if (MouseInRect(ok)) return 0;
    for (int field = 1; field <= kFieldCount; ++field) {
        TButtonRect r;
        r.flag = 1;
        r.x1 = popup.x1, r.x2 = popup.x2;
        r.y1 = Wrap16(16 * kFields[field - 1].row);
        r.y2 = Wrap16(r.y1 + 15);
        if (MouseInRect(r)) return field;
    }
    return -2;
}

} // namespace

// Edits the caller's parameters in place, one field at a time: EditField runs a field and hands
// back the key that ended it, which picks the next field or closes the popup. Changes made before
// a cancel stay in p, so the caller must go by Result.
void EditContourConversionParams(TContourConversionParams& p) {
    HideMouseCursor();
    TPopupWindow popup;
    TButtonRect cancel, ok;
    OpenOkCancelPopup(popup, kPopupRow, kPopupColumns, kPopupRows, GetText(2246, -39), cancel, ok);
    DrawDialog(p);
    const uint8_t cursorKind = Cursor.CursorKind;
    Cursor.CursorKind = 4;
    // Editing starts at the offset distance, since field 1 would open the file dialog at once.
    int field = 2, lastField = 0;
    uint8_t code = 0, lastCode = 0, result = 0;
    while (result == 0) {
        // A list confirmed on the last field opens closed when that field is edited again.
        const bool open = !(field == lastField && lastCode == EndAccept);
        EditField(p, field, open, code);
        lastField = field, lastCode = code;
        if (code == EndCancel)
            result = EndCancel;
        else if (code == EndF1)
            result = EndF1;
        else if (code == EndAccept || code == EndDown)
            field = std::min(field + 1, kFieldCount);
        else if (code == EndUp)
            field = std::max(field - 1, 1);
        // The mouse is read after the field has ended, so a clicked field replaces the one the key
        // code chose. A click that hits nothing leaves that choice in force.
        ReadMouse(Cursor.MouseX, Cursor.MouseY);
        const uint8_t buttons = GetMouseButtons();
        if (buttons == 2) {
            const int target = ClickTarget(popup, cancel, ok);
            if (target == -1)
                result = EndCancel;
            else if (target == 0)
                result = EndF1;
            else if (target > 0)
                field = target;
            // Without this wait the button still held down could be read again in the next round.
            WaitMouseRelease();
        } else if (buttons == 4) {
            result = EndCancel;
            WaitMouseRelease();
        }
    }
    // OK with an empty file name counts as cancelled.
    p.Result = result == EndF1 && !p.NewFontFile.Empty() ? 2 : 3;
    // An existing font file is replaced only when the user agrees.
    if (p.Result == 2 && FileSizeBytes(p.NewFontFile.view()) > 0) {
        // Declining here ends the dialog as cancelled; it doesn't lead back to the fields.
        Str255 q = GetText(2244, -40);
        q.Append("\r\n").Append(GetText(122, -40));
        if (!FontAskYesNo(q.view())) p.Result = 3;
    }
    ClosePopup(popup);
    Cursor.CursorKind = cursorKind;
}

} // namespace vumo
