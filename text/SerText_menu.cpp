// The sign series menu (command 1381): layout, markers, the list, its tabulator split and the
// two kinds of generation with the handling of lines that came out too wide.
#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HScreenCells.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "text/PlainText.h"
#include "text/SerText.h"
#include "text/TextLineRender.h"
#include "text/TextViewer.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/Undo.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {
Str255 ListFileName() {
    return WorkFile(kSeriesListFile);
}

void ReportDroppedFields(int32_t dropped) {
    if (dropped <= 0) return;
    ShowInfo(GetText(4633, -39) + " " + Str255(std::to_string(dropped)));
}

// Entry 4: every line of the list split at tabulators, each field a line of its own.
void SplitListAtTabs() {
    const Str255 list = ListFileName();
    std::string bytes;
    if (!FileExistsChecked(list.view()) || !LoadBytes(list.view(), bytes)) return;
    int32_t dropped = 0;
    const auto lines = SplitSeparatedLines(SplitFileLines(bytes), '\t', dropped);
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    SaveBytes(list.view(), out.data(), out.size());
    ReportDroppedFields(dropped);
}
} // namespace

bool EditSeriesLayout(TSeriesSettings& s) {
    const TSeriesSettings copy = s;
    TTextLine t = SeriesTemplate(s);
    enum SignRow : int {
        kWidth,
        kHeight,
        kGapX,
        kGapY,
        kMarginLeft,
        kMarginBottom,
        kMarginRight,
        kMarginTop,
        kSignCount,
        kLinesPerSign,
        kBottomUp,
        kBorderStyle,
        kBorderLayer
    };
    TDialogItem a[20];
    int n = 0;
    SetDialogItem(a[n++], GetText(1177, -39), 'S', s.Width, 0.1f, 1000, 8, 3);
    SetDialogItem(a[n++], GetText(1178, -39), 'S', s.Height, 0.1f, 1000, 8, 3);
    SetDialogItem(a[n++], GetText(1179, -39), 'S', s.GapX, 0, 1000, 8, 3);
    SetDialogItem(a[n++], GetText(1180, -39), 'S', s.GapY, 0, 1000, 8, 3);
    SetDialogItem(a[n++], GetText(1181, -39), 'S', s.MarginLeft, 0, 49.99f, 8, 3);
    SetDialogItem(a[n++], GetText(1182, -39), 'S', s.MarginBottom, 0, 49.99f, 8, 3);
    SetDialogItem(a[n++], GetText(1183, -39), 'S', s.MarginRight, 0, 49.99f, 8, 3);
    SetDialogItem(a[n++], GetText(1184, -39), 'S', s.MarginTop, 0, 49.99f, 8, 3);
    SetDialogItem(a[n++], GetText(1186, -39), 'I', s.SignCount, 1, 900, 4);
    SetDialogItem(a[n++], GetText(1187, -39), 'I', s.LinesPerSign, 1, 20, 4);
    SetDialogItem(a[n++], GetText(3524, -39), 'B', s.BottomUp ? 1.0f : 0.0f, 0, 1, 5);
    SetDialogItem(a[n++], GetText(1188, -39), 'I', s.BorderStyle, 0, 3, 2);
    SetDialogItem(a[n++], GetText(1189, -39), 'L', s.BorderLayer, 0,
                  static_cast<float>(std::min<int16_t>(199, LayerFiles.HighestLayer)), 4);
    ParamDialogNoDim(GetText(1176, -39), a, static_cast<uint16_t>(n), Str255(), 0, 0, 0);
    if (DialogEndCode(a) == EndCancel) return false;
    s.Width = a[kWidth].value, s.Height = a[kHeight].value, s.GapX = a[kGapX].value,
    s.GapY = a[kGapY].value;
    s.MarginLeft = a[kMarginLeft].value, s.MarginBottom = a[kMarginBottom].value;
    s.MarginRight = a[kMarginRight].value, s.MarginTop = a[kMarginTop].value;
    s.SignCount = static_cast<int16_t>(std::lround(a[kSignCount].value));
    s.LinesPerSign = static_cast<int16_t>(std::lround(a[kLinesPerSign].value));
    s.BottomUp = a[kBottomUp].value == 1.0f ? 1 : 0;
    s.BorderStyle = static_cast<uint8_t>(std::lround(a[kBorderStyle].value));
    s.BorderLayer = static_cast<int16_t>(std::lround(a[kBorderLayer].value));

    enum TextRow : int {
        kCaseMode,
        kTextHeight,
        kWidthFactor,
        kSlant,
        kSpacing,
        kLinePitch,
        kTextLayer
    };
    TDialogItem b[20];
    n = 0;
    SetDialogItem(b[n++], GetText(1190, -39), 'B', t.CaseMode == 'G' ? 0.0f : 1.0f, 0, 1, 5);
    SetDialogItem(b[n++], GetText(1192, -39), 'S', t.Height, 0.1f, 100, 8, 3);
    SetDialogItem(b[n++], GetText(1193, -39), 'S', t.WidthFactor, -10, 10, 8, 3);
    SetDialogItem(b[n++], GetText(1195, -39), 'S', t.Slant, -45, 45, 8, 3);
    SetDialogItem(b[n++], GetText(1196, -39), 'S', t.Spacing, 0, 10, 8, 3);
    SetDialogItem(b[n++], GetText(1197, -39), 'S', t.LinePitch, 0, 100, 8, 3);
    SetDialogItem(b[n++], GetText(1198, -39), 'L', t.Layer, 0,
                  static_cast<float>(LayerFiles.HighestLayer), 4);
    ParamDialogNoDim(GetText(1176, -39), b, static_cast<uint16_t>(n), Str255(), 0, 0, 0);
    if (DialogEndCode(b) == EndCancel) {
        s = copy;
        return false;
    }
    t.CaseMode = b[kCaseMode].value == 1.0f ? 'K' : 'G';
    t.Height = b[kTextHeight].value;
    if (std::fabs(b[kWidthFactor].value - t.WidthFactor) > 1e-6f) {
        if (std::fabs(b[kWidthFactor].value) < 0.01f) {
            ShowErrorByNumber(1610);
        } else {
            t.WidthFactor = b[kWidthFactor].value;
            t.WidthMode = 'V';
        }
    }
    t.Slant = b[kSlant].value, t.Spacing = b[kSpacing].value, t.LinePitch = b[kLinePitch].value;
    t.Layer = static_cast<uint16_t>(std::lround(b[kTextLayer].value));
    SetSeriesTemplate(s, t);
    if (!SeriesLinesFit(s)) ShowErrorByNumber(334);
    // The sign frames of the layout over the work area.
    SetWorldWindow(View.WorkArea);
    const auto positions = SeriesSignPositions(s, View.WorkArea);
    const size_t shown = std::min<size_t>(positions.size(), static_cast<size_t>(+s.SignCount));
    SetDrawModeColour(13, 12);
    for (size_t i = 0; i < shown; ++i) {
        const TSeriesRect& r = positions[i];
        DrawWorldRect(TAreaRect{{0, r.Left, r.Bottom}, {0, r.Right, r.Top}});
    }
    ResetDrawMode();
    if (positions.size() < static_cast<size_t>(s.SignCount)) ShowErrorByNumber(1169);
    return true;
}

void EditSeriesMarkers(TSeriesSettings& s) {
    enum Item : int { kNumberMarker, kListMarker, kItemCount };
    TDialogItem a[20];
    SetDialogItem(a[kNumberMarker], GetText(2446, -39), 'T', 0, 0, 0, 1);
    a[kNumberMarker].text = std::string(1, static_cast<char>(s.NumberMarker));
    SetDialogItem(a[kListMarker], GetText(2447, -39), 'T', 0, 0, 0, 1);
    a[kListMarker].text = std::string(1, static_cast<char>(s.ListMarker));
    ParamDialogNoDim(GetText(2448, -39), a, kItemCount, Str255(), 0, 0, 0);
    if (DialogEndCode(a) == EndCancel) return;
    if (a[kNumberMarker].text.len > 0)
        s.NumberMarker = static_cast<uint8_t>(a[kNumberMarker].text.view()[0]);
    if (a[kListMarker].text.len > 0)
        s.ListMarker = static_cast<uint8_t>(a[kListMarker].text.view()[0]);
    auto g = ReadGroup<TSeriesSettings>();
    g.NumberMarker = s.NumberMarker;
    g.ListMarker = s.ListMarker;
    WriteGroup(g);
}

namespace {
// One generation: false when it could not start.
bool GenerateOnce(const TSeriesSettings& s, int mode, TSeriesResult& result) {
    const Str255 list = ListFileName();
    if (!FileExistsChecked(list.view())) {
        CreateEmptyFile(list.view());
        ShowErrorByNumber(78);
        return false;
    }
    if (!SeriesLinesFit(s)) {
        ShowErrorByNumber(334);
        return false;
    }
    const int16_t active = LayerFiles.ActiveLayer;
    if (s.BorderStyle != 0) {
        LayerFiles.ActiveLayer = s.BorderLayer;
        SaveUndoSnapshot(UndoActiveLayer | UndoTextLines);
        CreateEmptyFile(LayerFileName(s.BorderLayer).view());
        LayerFiles.ActiveLayer = active;
    } else {
        // The text lines are replaced: they can be had back whatever the border setting.
        SaveUndoSnapshot(UndoTextLines);
    }
    ResetTextLines();
    std::string bytes;
    if (!LoadBytes(list.view(), bytes)) return false;
    std::vector<std::string> lines = SplitFileLines(bytes);
    for (std::string& l : lines) TextToDos(l);
    SetWorldWindow(View.WorkArea);
    TTextLineSet set;
    set.Header = TextStore.DrawingHeader;
    result = GenerateSeriesSigns(s, mode, lines, View.WorkArea, set);
    SaveTextLineSet(set);
    if (s.BorderStyle != 0) {
        const Str255 file = LayerFileName(s.BorderLayer);
        for (const TSeriesRect& r : result.Signs)
            DrawSignBorder(s.BorderStyle, file, LayerColour(s.BorderLayer), r.Left, r.Bottom,
                           r.Right, r.Top);
        RefreshLayerCount(s.BorderLayer);
    }
    DrawTextLines();
    WriteCellText(1, 2,
                  Str255(std::to_string(result.Made) + "/" + std::to_string(s.SignCount) + " ") +
                      GetText(2101, -39),
                  260, 274);
    return true;
}
} // namespace

bool RunSeriesGeneration(TSeriesSettings& s, int mode) {
    for (;;) {
        TSeriesResult r;
        const bool ran = GenerateOnce(s, mode, r);
        WriteGroup(s);
        if (!ran) return false;
        if (r.TooWide == 0) return true;
        const std::string text =
            std::to_string(r.TooWide) + " " + std::string(GetText(4634, -39).view()) + "\r" +
            std::string(GetText(3145, -39).view()) + "\r" + std::string(GetText(3146, -39).view()) +
            "\r" + std::string(GetText(3147, -39).view()) + "\r" +
            std::string(GetText(3148, -39).view());
        int16_t answer = 0;
        ShowChoiceDialog(GetText(1505, -39), text, GetText(3149, -39), Str255("OK"),
                         GetText(3150, -39), Str255("OK"), GetText(2830, -39), Str255("Abbruch"), 0,
                         0, answer);
        if (answer == 1) {
            TTextLine t = SeriesTemplate(s);
            t.WidthFactor /= r.WorstRatio;
            SetSeriesTemplate(s, t);
        } else if (answer == 2) {
            EditSeriesLayout(s);
        } else {
            return answer == 3;
        }
    }
}

namespace {
// The start of the list in a small window beside the menu.
void DrawListPopup(const TPopupWindow& popup) {
    DrawPopupFrame(popup, GetText(2428, -39));
    std::string bytes;
    const Str255 list = ListFileName();
    if (!FileExistsChecked(list.view()) || !LoadBytes(list.view(), bytes)) return;
    const int width = popup.x2 - popup.x1, height = popup.y2 - popup.y1;
    const size_t chars = static_cast<size_t>(std::max(1, width / 6 - 1));
    int y = 28;
    SetColour(274);
    SetDrawMode(0);
    SetBackgroundOpaque(false);
    for (std::string line : SplitFileLines(bytes)) {
        if (y > height - 20) break;
        TextToDos(line);
        for (char& c : line)
            if (c == '\t') c = ' ';
        if (line.size() > chars) line.resize(chars);
        DrawTextSmall(static_cast<int16_t>(popup.x1 + 4), static_cast<int16_t>(popup.y1 + y),
                      Str255(line));
        y += 11;
    }
    ResetDrawMode();
}
} // namespace

void RunSignSeriesMenu() {
    TSeriesSettings s = ReadGroup<TSeriesSettings>();
    const TAreaRect guides = View.WorkAreaGuides;
    View.WorkAreaGuides.lowerLeft.X = View.WorkAreaGuides.lowerLeft.Y = 0;
    View.WorkAreaGuides.upperRight.X = View.WorkAreaGuides.upperRight.Y = 0;
    bool changed = false;
    TPopupWindow popup;
    popup.x1 = static_cast<int16_t>(std::max(0, Win.ScreenMaxX - 220));
    popup.x2 = static_cast<int16_t>(Win.ScreenMaxX);
    popup.y1 = 0;
    popup.y2 = 159;
    popup.lineCount = 10;
    OpenPopup(popup);
    for (;;) {
        DrawListPopup(popup);
        TIconMenu menu;
        InitIconMenuBox(menu);
        menu.x = Win.ScreenMaxX;
        menu.y = 160;
        menu.title = GetText(1202, -39).view();
        static constexpr struct {
            int16_t text;
            const char* key;
        } kEntries[] = {{1203, "Schild"},     {2448, "AKTNAVIG"},  {1204, "TEXEDIT"},
                        {3993, "_TextExcel"}, {1205, "SchErzeug"}, {1206, "SchMulti"}};
        for (int i = 0; i < 6; ++i) {
            menu.texts[i] = GetText(kEntries[i].text, -39).view();
            menu.keys[i] = std::string(kEntries[i].key);
            menu.states[i] = 1;
        }
        ShowIconMenu(menu);
        const int entry = menu.result;
        if (entry < 1 || entry > 6) break;
        if (entry == 1) {
            EditSeriesLayout(s);
            changed = true;
        } else if (entry == 2) {
            EditSeriesMarkers(s);
        } else if (entry == 3) {
            const Str255 list = ListFileName();
            if (!FileExistsChecked(list.view())) CreateEmptyFile(list.view());
            ShowTextFileViewer(list.view(), 75, 0);
        } else if (entry == 4) {
            SplitListAtTabs();
        } else if (RunSeriesGeneration(s, entry == 5 ? 1 : 2)) {
            changed = false;
            break;
        }
    }
    ClosePopup(popup);
    if (changed) {
        bool save = false;
        AskYesNo2Lines(GetText(1203, -39), GetText(40, -39), save);
        if (save) WriteGroup(s);
    }
    View.WorkAreaGuides = guides;
}

} // namespace vumo
