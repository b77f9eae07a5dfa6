// The inlay shoulder's settings popup: thirteen rows beside the profiles of its two tools and the
// picture of an inlay cut with two tools. The limits of the offset, the shoulder's width and its
// depth follow the tools while they are chosen.
#include "cam/contour/InlayMilling.h"

#include "cam/tools/ToolEditor.h"
#include "cam/tools/ToolTable.h"
#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_draw.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HScreenCells.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"
#include "platform/TextPlaces.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "vectordata/LayerFiles.h"

#include <algorithm>
#include <memory>

namespace vumo {

namespace {

// The rows are numbered from 1 in screen order. LabelNumber indexes its table with them, CellRow
// turns them into text rows, and the shoulder's rows are tested as a range from kSecondToolRow to
// kShoulderDepthRow. A new row therefore needs its label at the same place in that table, and the
// four shoulder rows have to stay next to each other.
enum TShoulderRow : int {
    kToolRow = 1,
    kTargetLayerRow,
    kPathOffsetRow,
    kSecondToolRow,
    kSecondLayerRow,
    kShoulderWidthRow,
    kShoulderDepthRow,
    kRaisedSunkRow,
    kMillingDirectionRow,
    kRoundingAngleRow,
    kFinishAllowanceRow,
    kInlayVariantRow,
    kSaveWithToolRow,
    kRowCount = kSaveWithToolRow
};

// The popup's place on the screen and the places inside it, in pixels and text cells.
constexpr int16_t kX1 = 0, kY1 = 48, kX2 = 576, kY2 = 377;
// The widest value box ends at pixel 8 * (26 + 19) + 1 = 361, just left of the tool panels at 366.
// A wider choice or a value column further right would draw into them.
constexpr int16_t kLabelX = 16, kValueColumn = 26, kNumberWidth = 8, kChoiceWidth = 19;
constexpr int16_t kFirstRowCell = 5; // row 1 on text row 5 (y 80)
// The two title lines above the panels end at y 111, so the panels can start at 114. The picture
// at 244 follows their lower edge at 240.
constexpr int16_t kPanelTop = 114, kPanelBottom = 240;
constexpr int16_t kPanel1X1 = 366, kPanel1X2 = 466, kPanel2X1 = 470, kPanel2X2 = 570;
constexpr int16_t kPictureX = 366, kPictureY = 244, kPictureW = 204, kPictureH = 128;

// What the dialog's functions share. The settings and both tools are references to the caller's
// records, so edits land there at once, even when the dialog is cancelled later; the stored
// parameter group is written only after a confirmation.
struct TShoulderDialog {
    TShoulderDialog(TCamOpSettings& settings, TToolRecord& tool1, TToolRecord& tool2)
        : s(settings), first(tool1), second(tool2) {}
    TCamOpSettings& s;
    TToolRecord &first, &second;
    TPopupWindow popup;
    TButtonRect ok, cancel;
    int row = kToolRow;

    // Rows 4 to 7 only count with a shoulder.
    bool Shoulder() const { return s.ShoulderWidth != 0 && s.ShoulderDepth != 0; }
    // The second tool must cut a little more than the shoulder's width: with FrS 3 the limit is 2
    // * 3 - 0.001 = 5.999. With FrS 0 the difference is negative and the limit becomes 0, which
    // leaves no shoulder.
    float WidestShoulder() const { return std::max(0.0f, 2 * second.FrS - 0.001f); }
    // The plus sign makes a copy of the packed field, because std::max takes references and those
    // cannot bind to a packed member.
    float DeepestShoulder() const { return std::max(0.0f, +first.FEt); }
    // The path may move back by at most FrS of the first tool: with FrS 3 the offset can go down
    // to -3.
    float LowestOffset() const { return -first.FrS; }
};

// Row 1 lies on text row 5 and row 13 on text row 17, which starts at y 272. LeftClick does the
// reverse calculation, so a change here has to be made there too.
int16_t CellRow(int row) {
    return static_cast<int16_t>(kFirstRowCell + row - 1);
}

// One text number for each row, in the order of TShoulderRow; row - 1 is the index, so a row
// outside 1 to 13 would read beyond the table.
int16_t LabelNumber(int row) {
    static const int16_t labels[kRowCount] = {2681, 2682, 1478, 2683, 2684, 2685, 2686,
                                              2687, 1481, 1482, 2688, 2949, 2314};
    return labels[row - 1];
}

Str255 ChoiceText(int row, int value) {
    switch (row) {
    case kRaisedSunkRow:
        return GetText(value == 2 ? 571 : 572, -20);
    case kMillingDirectionRow:
        return GetText(value == 2 ? 1473 : 1472, -20);
    case kInlayVariantRow:
        return GetText(value == 2 ? 2689 : 2690, -20);
    default:
        return Str255();
    }
}

// Str255 counts its characters from 1, so the number sign replaces the first character of the
// formatted number.
Str255 NumberText(float value) {
    Str255 t = FormatFloat(8, 0, value);
    t[1] = '#';
    return t;
}

Str255 ValueText(const TShoulderDialog& d, int row) {
    const TCamOpSettings& s = d.s;
    switch (row) {
    case kToolRow:
        return NumberText(s.ToolNumber);
    case kTargetLayerRow:
        return NumberText(s.TargetLayer);
    case kPathOffsetRow:
        return FormatFloat(8, 3, s.PathOffset);
    case kSecondToolRow:
        return NumberText(s.SecondTool);
    case kSecondLayerRow:
        return NumberText(s.SecondLayer);
    case kShoulderWidthRow:
        return FormatFloat(8, 3, s.ShoulderWidth);
    case kShoulderDepthRow:
        return FormatFloat(8, 3, s.ShoulderDepth);
    case kRaisedSunkRow:
        return ChoiceText(row, s.RaisedSunk);
    case kMillingDirectionRow:
        return ChoiceText(row, s.MillingDirection);
    case kRoundingAngleRow:
        return FormatFloat(8, 3, s.RoundingAngle);
    case kFinishAllowanceRow:
        return FormatFloat(8, 3, s.FinishAllowance);
    case kInlayVariantRow:
        return ChoiceText(row, s.InlayVariant);
    default:
        return YesNoText(s.SaveWithTool);
    }
}

bool IsChoiceRow(int row) {
    return row == kRaisedSunkRow || row == kMillingDirectionRow || row == kInlayVariantRow;
}

int16_t ValueWidth(int row) {
    return IsChoiceRow(row) ? kChoiceWidth : kNumberWidth;
}

// Greys the rows from the second tool to the shoulder's depth as soon as either the width or the
// depth is 0. They can still be edited, otherwise a shoulder could not be switched on again.
bool Dimmed(const TShoulderDialog& d, int row) {
    return row >= kSecondToolRow && row <= kShoulderDepthRow && !d.Shoulder();
}

void DrawRow(const TShoulderDialog& d, int row) {
    HideMouseCursor();
    const int16_t r = CellRow(row), width = ValueWidth(row);
    const TColourCode ink = Dimmed(d, row) ? 7 : 274;
    const int16_t labelRight = 8 * kValueColumn - 6;
    FillRectangleRgb(kLabelX, Wrap16(16 * r), labelRight, Wrap16(16 * r + 15),
                     static_cast<uint32_t>(Scheme.UiColorPanel));
    SetColour(ink);
    // The labels' colons are left out, as in the other parameter dialogs.
    const Str255 label = GetText(LabelNumber(row), -39);
    // When a label has no colon, rfind gives npos and substr keeps the whole text.
    const std::string_view shown = label.view().substr(0, label.view().rfind(':'));
    DrawTextInPlace(TTextFont::Small, kLabelX, Wrap16(16 * r + 5), Str255(shown),
                    labelRight - kLabelX, "inlay shoulder label");
    DrawInputBox(8 * kValueColumn - 2, Wrap16(16 * r + 1), Wrap16(8 * (kValueColumn + width) + 1),
                 Wrap16(16 * r + 16), 0);
    // The two layer rows show their layer's colour behind the number, so this lookup runs at each
    // drawing and follows the value as it changes.
    TColourCode background = 261;
    if (row == kTargetLayerRow || row == kSecondLayerRow)
        background = static_cast<TColourCode>(
            LayerColour(row == kTargetLayerRow ? d.s.TargetLayer : d.s.SecondLayer));
    // The current row swaps the usual pair of colours, 274 behind and 261 for the text. This takes
    // precedence over both the layer colour and the grey of a dimmed row.
    const bool on = row == d.row;
    Str255 text = ValueText(d, row);
    // Longer text is cut first, as PadRight is there to fill short text up to the box, so that
    // remains of a longer old value are overwritten.
    text.SetLength(std::min<int>(text.Length(), width));
    WriteCellText(kValueColumn, r, PadRight(text.view(), width), on ? 274 : background,
                  on ? 261 : ink);
}

// The marker beside the shoulder's rows: grey while they do not count, else in colour 10.
void DrawShoulderRows(const TShoulderDialog& d) {
    HideMouseCursor();
    SetColour(d.Shoulder() ? 10 : 7);
    // Rows 4 and 7 are text rows 8 and 11, so the marker runs from y 130 to about 190, beside
    // these four rows alone.
    const int16_t top = Wrap16(16 * CellRow(kSecondToolRow) + 2),
                  bottom = Wrap16(16 * CellRow(kShoulderDepthRow) + 14);
    for (int16_t x = 8; x <= 11; ++x) DrawLine(x, top, x, Wrap16(bottom + 1));
    for (int row = kSecondToolRow; row <= kShoulderDepthRow; ++row) DrawRow(d, row);
}

// A tool's profile under its title; loads the tool into the caller's record.
void DrawToolPanel(TShoulderDialog& d, bool second) {
    HideMouseCursor();
    const int16_t x1 = second ? kPanel2X1 : kPanel1X1, x2 = second ? kPanel2X2 : kPanel1X2;
    // The titles on two lines, the first over the left panel, the second ending over the right.
    const Str255 title = GetText(second ? 2690 : 2689, -39);
    // Each title has its own line across both panels, so a long title may reach over the other
    // panel without touching the other title. The fill clears just that one line.
    const int16_t y = second ? 96 : 80;
    FillRectangleRgb(kPanel1X1, y, kPanel2X2, Wrap16(y + 15),
                     static_cast<uint32_t>(Scheme.UiColorPanel));
    SetColour(274);
    // The second title is right-aligned to the right panel. If it is wider than both panels
    // together, its start would fall left of them, and the max below holds it at the left panel's
    // edge.
    const int16_t x = second ? Wrap16(kPanel2X2 - TextWidthSmall(title)) : kPanel1X1;
    DrawTextInPlace(TTextFont::Small, std::max(kPanel1X1, x), Wrap16(y + 5), title,
                    kPanel2X2 - kPanel1X1, "inlay shoulder tool panel");
    const int16_t tool = second ? d.s.SecondTool : d.s.ToolNumber;
    // A negative tool number is passed as 0x8000 instead of its own bits, which would otherwise
    // turn -1 into 65535. The profile call also fills d.first or d.second, the records from which
    // the limits are taken.
    DrawTableToolProfile(static_cast<uint16_t>(tool < 0 ? 0x8000 : tool), x1, kPanelTop, x2,
                         kPanelBottom, second ? d.second : d.first);
}

void DrawAll(TShoulderDialog& d) {
    HideMouseCursor();
    Str255 title;
    GetTextIndented(757, -39, title);
    DrawDialogFrame(d.popup, GetText(2099, -39) + title, false, d.ok, d.cancel);
    FillRectangleRgb(kX1 + 6, kY1 + 29, kX2 - 6, kY2 - 6,
                     static_cast<uint32_t>(Scheme.UiColorPanel));
    // Drawing the panels is also what loads the two tools. Leaving it out would leave the limits
    // of offset, width and depth resting on old records.
    DrawToolPanel(d, false);
    DrawToolPanel(d, true);
    DrawNamedBitmap(kPictureX, kPictureY, kPictureW, kPictureH, Str255("_INLAY2WZ"),
                    host::RopSrcCopy);
    for (int row = 1; row <= kRowCount; ++row) DrawRow(d, row);
    DrawShoulderRows(d);
}

// The limits that follow the tools: a value beyond its new limit is brought to it with a sound.
void KeepLimits(TShoulderDialog& d) {
    // Leaves a value within its range untouched and silent, so the sound is heard only when a
    // newly chosen tool really forces a change.
    const auto limit = [&](float& value, float lowest, float highest, int row) {
        // std::clamp needs a lower bound not above the upper one. Should a tool give a highest
        // value below the lowest, the range shrinks to the single value lowest.
        const float v = std::clamp(value, lowest, std::max(lowest, highest));
        if (v == value) return;
        value = v;
        BeepBySoundMode();
        DrawRow(d, row);
    };
    // The lambda takes float references, which cannot bind to the packed record, so it works on
    // copies that are written back together below.
    float offset = d.s.PathOffset, width = d.s.ShoulderWidth, depth = d.s.ShoulderDepth;
    limit(offset, d.LowestOffset(), 99.999f, kPathOffsetRow);
    limit(width, 0, d.WidestShoulder(), kShoulderWidthRow);
    limit(depth, 0, d.DeepestShoulder(), kShoulderDepthRow);
    d.s.PathOffset = offset, d.s.ShoulderWidth = width, d.s.ShoulderDepth = depth;
    // The shoulder may have just become 0 or stopped being 0, which changes the ink of all four
    // rows and of the marker.
    DrawShoulderRows(d);
}

// The tool table for the first or the second tool; the dialog is drawn again afterwards.
void ChooseTool(TShoulderDialog& d, bool second) {
    // The chooser starts on the tool now set, a negative number counting as 0. Without a hook the
    // value stays as it is, so the same tool is taken again.
    ParamDialogs.ToolChooserValue = std::max(0, second ? +d.s.SecondTool : +d.s.ToolNumber);
    ParamDialogs.ToolChooserVariant = 0;
    if (ParamDialogs.ToolChooserHook) ParamDialogs.ToolChooserHook();
    const auto tool =
        static_cast<int16_t>(std::clamp(ParamDialogs.ToolChooserValue, 0, kToolCount - 1));
    (second ? d.s.SecondTool : d.s.ToolNumber) = tool;
    // The choice may have been made with the mouse. Waiting for the release keeps that click from
    // being taken as one on this dialog by the main loop.
    WaitMouseRelease();
    DrawAll(d);
    // This has to follow DrawAll, which loads the newly chosen tool; before it, the limits would
    // still be those of the tool just replaced.
    KeepLimits(d);
}

// A tool or layer number: end codes 6 and 7 step it, 9 opens its chooser. False when the layer
// chooser was cancelled (that cancels the dialog).
bool EditNumberRow(TShoulderDialog& d, int16_t& value, int16_t highest, bool tool, bool second,
                   uint8_t& code) {
    // value is the caller's copy of the packed field, stored back before the panel is drawn.
    const int16_t old = value;
    // Picks the one field of four that is being edited: the flag tool decides between tool and
    // layer, the flag second between the first pair and the shoulder's pair.
    const auto store = [&] {
        (tool ? (second ? d.s.SecondTool : d.s.ToolNumber)
              : (second ? d.s.SecondLayer : d.s.TargetLayer)) = value;
    };
    EditShortField(value, highest, 0, kNumberWidth, kValueColumn, CellRow(d.row), code);
    if (code == EndPgDn || code == EndPgUp) {
        // Stepping stops at both ends and does not wrap: page down on 0 stays 0, and page up on
        // the highest number stays there. The code becomes EndGoOn, so the same row is edited
        // again.
        value = static_cast<int16_t>(std::clamp(value + (code == EndPgUp ? 1 : -1), 0, +highest));
        code = EndGoOn;
    } else if (code == EndF2) {
        code = EndGoOn;
        if (tool) {
            // ChooseTool starts from the number in the settings, so a number just typed has to be
            // stored before it.
            store();
            ChooseTool(d, second);
            value = second ? d.s.SecondTool : d.s.ToolNumber;
            // The panels and limits are already up to date here, because ChooseTool draws
            // everything and applies the limits itself.
            return true;
        }
        int16_t layer = value;
        // A missing hook counts as a cancelled chooser, and the false travels through EditRow to
        // the main loop, which then leaves without confirming.
        if (!ParamDialogs.LayerChooserHook || !ParamDialogs.LayerChooserHook(layer)) return false;
        value = std::clamp<int16_t>(layer, 0, highest);
        store();
        // The chooser may have covered the popup, so all of it is drawn again, after storing so
        // that the new layer and its colour appear.
        DrawAll(d);
    }
    store();
    // Redrawing the panel loads the new tool, and only then can KeepLimits use its sizes, so the
    // two calls must stay in this order. Layers have no effect on the limits.
    if (tool && value != old) {
        DrawToolPanel(d, second);
        KeepLimits(d);
    }
    return true;
}

void EditFloatRow(TShoulderDialog& d, float& value, float lowest, float highest, uint8_t& code) {
    float v = value; // the record is packed
    // The field takes the upper limit before the lower. With no tool width the shoulder's range is
    // 0 to 0, and the max keeps the upper limit from falling below the lower.
    EditFloatField(v, kValueColumn, CellRow(d.row), std::max(lowest, highest), lowest, 3, code);
    value = v;
}

void EditChoiceRow(TShoulderDialog& d, int16_t& value, uint8_t& code) {
    std::unique_ptr<TDropDownList> list;
    NewDropDownList(list);
    list->column = kValueColumn;
    list->row = CellRow(d.row);
    list->width = kChoiceWidth;
    list->entries[0] = ShortString<20>(ChoiceText(d.row, 1).view());
    list->entries[1] = ShortString<20>(ChoiceText(d.row, 2).view());
    // The list counts its selection from 1 while its entries start at 0, so value 2 belongs to
    // entries[1]. Values other than 2 count as 1, both going in and coming out.
    list->selected = value == 2 ? 2 : 1;
    RunDropDownList(*list, false);
    value = list->selected == 2 ? 2 : 1;
    code = list->result;
}

// Edits the current row; false when the dialog is cancelled on the way. The fields are edited
// as copies: the record is packed.
bool EditRow(TShoulderDialog& d, uint8_t& code) {
    TCamOpSettings& s = d.s;
    const int16_t layers = LayerFiles.HighestLayer;
    // The copy v is dropped here on purpose: EditNumberRow writes the number to the settings
    // itself, because the tool panel and the limits need it before the row is left.
    const auto number = [&](int16_t field, int16_t highest, bool tool, bool second) {
        int16_t v = field;
        return EditNumberRow(d, v, highest, tool, second, code);
    };
    // In contrast to the numbers, decimals and choices are handed back, and the case below stores
    // them in the record.
    const auto decimal = [&](float field, float lowest, float highest) {
        float v = field;
        EditFloatRow(d, v, lowest, highest, code);
        return v;
    };
    const auto choice = [&](int16_t field) {
        int16_t v = field;
        EditChoiceRow(d, v, code);
        return v;
    };
    switch (d.row) {
    case kToolRow:
        return number(s.ToolNumber, kToolCount - 1, true, false);
    case kTargetLayerRow:
        return number(s.TargetLayer, layers, false, false);
    case kPathOffsetRow:
        s.PathOffset = decimal(s.PathOffset, d.LowestOffset(), 99.999f);
        return true;
    case kSecondToolRow:
        return number(s.SecondTool, kToolCount - 1, true, true);
    case kSecondLayerRow:
        return number(s.SecondLayer, layers, false, true);
    case kShoulderWidthRow:
        s.ShoulderWidth = decimal(s.ShoulderWidth, 0, d.WidestShoulder());
        // Setting the width to 0, or back from 0, switches the whole shoulder off or on, so all
        // four rows and the marker are drawn again and not just this one.
        DrawShoulderRows(d);
        return true;
    case kShoulderDepthRow:
        s.ShoulderDepth = decimal(s.ShoulderDepth, 0, d.DeepestShoulder());
        DrawShoulderRows(d);
        return true;
    case kRaisedSunkRow:
        s.RaisedSunk = choice(s.RaisedSunk);
        return true;
    case kMillingDirectionRow:
        s.MillingDirection = choice(s.MillingDirection);
        return true;
    case kRoundingAngleRow:
        s.RoundingAngle = decimal(s.RoundingAngle, 5, 30);
        return true;
    case kFinishAllowanceRow:
        s.FinishAllowance = decimal(s.FinishAllowance, 0, 100);
        return true;
    case kInlayVariantRow:
        s.InlayVariant = static_cast<uint8_t>(choice(s.InlayVariant));
        return true;
    default: {
        TChoiceOption options[6];
        YesNoOptions(options);
        // Whatever is stored other than 'J' is shown and kept as 'N'.
        char answer = s.SaveWithTool == 'J' ? 'J' : 'N';
        EditYesNoField(answer, options, kValueColumn, CellRow(d.row), code);
        s.SaveWithTool = answer;
        return true;
    }
    }
}

// A left click: a button, a tool panel or a row. The code it leaves: EndF1, EndCancel or
// EndGoOn.
uint8_t LeftClick(TShoulderDialog& d) {
    int16_t x = 0, y = 0;
    ReadMouse(x, y);
    Cursor.MouseX = x, Cursor.MouseY = y;
    const auto inside = [&](int x1, int y1, int x2, int y2) {
        return x >= x1 && x <= x2 && y >= y1 && y <= y2;
    };
    // A button is tested only while its flag is set. Buttons come first, then the panels, then the
    // rows.
    if (d.ok.flag && inside(d.ok.x1, d.ok.y1, d.ok.x2, d.ok.y2)) return EndF1;
    if (d.cancel.flag && inside(d.cancel.x1, d.cancel.y1, d.cancel.x2, d.cancel.y2))
        return EndCancel;
    if (inside(kPanel1X1, kPanelTop, kPanel1X2, kPanelBottom) ||
        inside(kPanel2X1, kPanelTop, kPanel2X2, kPanelBottom)) {
        WaitMouseRelease();
        // The click is already known to be in one of the two panels, so its x against the right
        // panel's left edge is enough to tell which tool is meant.
        ChooseTool(d, x >= kPanel2X1);
        return EndGoOn;
    }
    // The reverse of CellRow: y 100 gives 100 / 16 = 6, then 6 - 5 + 1 = row 2. Clicks above the
    // rows give 0 or less and are dropped below.
    const int row = y / 16 - kFirstRowCell + 1;
    // Only the current row is changed here; the main loop then redraws the old and the new row and
    // edits the new one in its next pass.
    if (x > kX1 && x < kPanel1X1 - 8 && row >= 1 && row <= kRowCount) d.row = row;
    WaitMouseRelease();
    return EndGoOn;
}

} // namespace

bool InlayShoulderDialog(TCamOpSettings& s, TToolRecord& first, TToolRecord& second) {
    ReadParamGroup(kCamOpGroup, s);
    // The stored settings may come from other operations or from a time with fewer layers, so each
    // number used as an index or a choice is brought into its range before anything is drawn.
    if (s.InlayVariant < 1 || s.InlayVariant > 2) s.InlayVariant = 1;
    const auto within = [](int value, int highest) {
        return static_cast<int16_t>(std::clamp(value, 0, highest));
    };
    s.ToolNumber = within(s.ToolNumber, kToolCount - 1);
    s.SecondTool = within(s.SecondTool, kToolCount - 1);
    s.TargetLayer = within(s.TargetLayer, LayerFiles.HighestLayer);
    s.SecondLayer = within(s.SecondLayer, LayerFiles.HighestLayer);
    s.RoundingAngle = std::clamp(+s.RoundingAngle, 5.0f, 30.0f);
    TShoulderDialog d(s, first, second);
    HideMouseCursor();
    DimScreen(80);
    d.popup.x1 = kX1, d.popup.y1 = kY1, d.popup.x2 = kX2, d.popup.y2 = kY2;
    d.popup.lineCount = (kY2 - kY1) / 16 + 1;
    OpenPopup(d.popup);
    // This first drawing also fills both tool records, so it has to come before EditRow asks for a
    // limit.
    DrawAll(d);
    SetArrowCursor();
    WaitMouseRelease();
    bool confirmed = false, toolTableOnce = false;
    for (;;) {
        uint8_t code = EndGoOn;
        // Kept because a click or a key may move to another row; the old one then has to lose its
        // highlight.
        const int was = d.row;
        if (!EditRow(d, code)) break;
        if (ScreenFrame.ScreenState != 0) code = EndCancel;
        // The mouse is asked after the field has returned, and a click replaces the field's own
        // code.
        if (GetMouseButtons() == 2) code = LeftClick(d);
        if (code == 1 || code == EndAccept || code == EndDown) {
            if (d.row < kRowCount) {
                ++d.row;
            } else {
                // Past the last row: the tool table once, then the first row again.
                if (!toolTableOnce) ChooseTool(d, false);
                toolTableOnce = true;
                d.row = kToolRow;
            }
        } else if (code == EndUp && d.row > kToolRow) {
            --d.row;
        }
        if (code == EndCancel) break;
        if (code == EndF1) {
            confirmed = true;
            break;
        }
        DrawRow(d, was);
        DrawRow(d, d.row);
    }
    ClosePopup(d.popup);
    UndimScreen();
    WaitMouseRelease();
    if (!confirmed) return false;
    // The tools are read again by their final numbers, so the caller gets the table's data for
    // exactly what was confirmed.
    GetTool(s.ToolNumber, first);
    GetTool(s.SecondTool, second);
    // Values stored before these tools were chosen keep to their limits too.
    const float widest = std::max(0.0f, 2 * second.FrS - 0.001f);
    if (s.ShoulderWidth > widest) {
        s.ShoulderWidth = widest;
        BeepBySoundMode();
    }
    if (s.PathOffset < -first.FrS) s.PathOffset = -first.FrS;
    // The settings are stored before the two checks that can still refuse them, so after a refusal
    // the dialog opens again with the values entered.
    WriteParamGroup(kCamOpGroup, s);
    if (!CheckToolComplete(first, ToolNeedsAll)) return false;
    // A depth equal to FEt is refused as well, although the field accepts it: with FEt 5, a depth
    // of 4.999 passes and 5 does not. Without a shoulder this check does not apply.
    if (s.ShoulderWidth > 0 && s.ShoulderDepth > 0 && s.ShoulderDepth >= first.FEt) {
        ShowInfo(GetText(58, -40) + "\r\n" + GetText(2691, -40) + " " + GetText(2692, -40));
        return false;
    }
    return true;
}

} // namespace vumo
