// The automatic sign layout: width fit, borders and options, the three layouts and the menu.
#include "text/AutoSign.h"

#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "state/ProgramState.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "text/HelpTopics.h"
#include "text/PlainText.h"
#include "text/TextLineRender.h"
#include "text/TextServices.h"
#include "text/TextViewer.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

namespace vumo {

// ---- Width fit -----------------------------------------------------------------------------

namespace {
bool Measurable(const TTextLine& l) {
    return !TextLineParamsInvalid(l) && l.Layer <= 50;
}
// The natural length of a line (width mode 'V', factor 1).
float NaturalLength(const TTextHeader& h, const TTextLine& l) {
    TTextLine c = l;
    c.WidthMode = 'V';
    c.WidthFactor = 1.0f;
    ClearTextLineExtra(c.Frame);
    ComputeTextLineFrame(h, c, c.Frame, 13, 0, false);
    return c.Length;
}

void FitRange(TTextLineSet& set, size_t first, size_t last, int mode, float w) {
    last = std::min(last, set.Lines.size());
    if (first >= last) return;
    if (mode == 1) {
        for (size_t i = first; i < last; ++i) {
            TTextLine& l = set.Lines[i];
            TTextLine c = l;
            c.WidthMode = 'T';
            c.WidthFactor = 1.0f;
            ClearTextLineExtra(c.Frame);
            ComputeTextLineFrame(set.Header, c, c.Frame, 13, 0, false);
            // Only the parameter part changes; the frame is computed again when drawn.
            std::memcpy(static_cast<void*>(&l), &c, kTextLineParamSize);
        }
        return;
    }
    if (mode == 2) {
        float longest = 0;
        for (size_t i = first; i < last; ++i)
            if (Measurable(set.Lines[i]))
                longest = std::max(longest, NaturalLength(set.Header, set.Lines[i]));
        if (longest <= w) return;
        for (size_t i = first; i < last; ++i) set.Lines[i].WidthFactor = w / longest;
        return;
    }
    // One factor per letter height: the longest line of every height fills the width.
    std::map<int64_t, float> longest;
    auto key = [](float h) { return static_cast<int64_t>(std::llround(double(h) * 1000)); };
    for (size_t i = first; i < last; ++i) {
        const TTextLine& l = set.Lines[i];
        if (!Measurable(l)) continue;
        const int64_t k = key(l.Height);
        auto it = longest.find(k);
        if (it == longest.end()) {
            if (longest.size() >= 1000) continue;
            it = longest.emplace(k, 0.0f).first;
        }
        it->second = std::max(it->second, NaturalLength(set.Header, l));
    }
    for (size_t i = first; i < last; ++i) {
        TTextLine& l = set.Lines[i];
        const auto it = longest.find(key(l.Height));
        l.WidthFactor = it != longest.end() && it->second > 0 ? w / it->second : 1.0f;
    }
}
} // namespace

void FitSignLineWidths(TTextLineSet& set, const TSignSettings& s, bool firstSignOnly) {
    const float w = SignUsableWidth(s);
    const int mode = std::clamp<int>(+s.FitMode, 1, 3);
    const size_t n = static_cast<size_t>(std::max(1, +s.LineCount));
    if (firstSignOnly) {
        FitRange(set, 0, n, mode, w);
    } else if (s.FitScope == 1 && mode != 1) {
        for (int32_t k = 0; k < std::max(1, +s.SignCount); ++k)
            FitRange(set, static_cast<size_t>(k) * n, static_cast<size_t>(k + 1) * n, mode, w);
    } else {
        FitRange(set, 0, set.Lines.size(), mode, w);
    }
}

// ---- Dialogs -------------------------------------------------------------------------------

namespace {
TTextLine DefaultLine() {
    TTextLine l;
    ReadParamGroup(38, &l, static_cast<uint16_t>(kTextLineParamSize));
    if (TextLineParamsInvalid(l)) SetDefaultTextLine(l);
    ClearTextLineExtra(l.Frame);
    return l;
}

void FitAndStore(bool firstSignOnly) {
    const auto s = ReadGroup<TSignSettings>();
    TTextLineSet set = LoadTextLineSet();
    FitSignLineWidths(set, s, firstSignOnly);
    SaveTextLineSet(set);
}

void RedrawSignPlate() {
    RedrawFile(WorkFile(kVekAR2), 2);
    SetDrawModeColour(13, 12);
    DrawWorldRect(View.WorkArea);
    ResetDrawMode();
    DrawTextLines();
}

void SetPlate(float w, float h) {
    View.WorkArea.lowerLeft.X = View.WorkArea.lowerLeft.Y = 0;
    View.WorkArea.upperRight.X = w;
    View.WorkArea.upperRight.Y = h;
    SetWorldWindow(View.WorkArea);
}

void EditTextsAfterLayout() {
    const auto s = ReadGroup<TSignSettings>();
    DrawSignLineFrames();
    SaveUndoSnapshot(UndoTextLines);
    EditTextLinesAsPlainText(s.NumberedEntry == 1);
    LoadTextHeader();
    RedrawSignPlate();
}

void EnterSignTexts(bool matrix) {
    auto s = ReadGroup<TSignSettings>();
    LoadTextHeader();
    const int32_t count = TextStore.DrawingHeader.LineCount;
    if (count < 1) return;
    int32_t first = matrix ? s.MatrixEntryFirst : s.EntryFirst;
    int32_t last = matrix ? s.MatrixEntryLast : s.EntryLast;
    first = std::clamp(first, 1, count);
    last = std::clamp(last, first, count);
    enum Item : int { kFirstSign, kLastSign, kItemCount };
    TDialogItem a[20];
    SetDialogItem(a[kFirstSign], GetText(3798, -39), 'I', static_cast<float>(first), 1,
                  static_cast<float>(count), 5);
    SetDialogItem(a[kLastSign], GetText(3799, -39), 'I', static_cast<float>(last), 1,
                  static_cast<float>(count), 5);
    ShowParamDialog(GetText(3797, -30) + " 1.." + Str255(std::to_string(count)), a, kItemCount);
    if (DialogEndCode(a) == EndCancel) return;
    first = static_cast<int32_t>(std::lround(a[kFirstSign].value));
    last = std::max(first, static_cast<int32_t>(std::lround(a[kLastSign].value)));
    if (matrix) {
        s.MatrixEntryFirst = first, s.MatrixEntryLast = last;
    } else {
        s.EntryFirst = first, s.EntryLast = last;
    }
    WriteGroup(s);
    std::string text;
    if (s.NumberedEntry == 1)
        for (int32_t i = first; i <= last; ++i) text += LineNumberPrefix(i) + "\r\n";
    const Str255 plain = WorkFile(kPlainTextFile);
    SaveBytes(plain.view(), text.data(), text.size());
    DrawSignLineFrames();
    ViewTextFileSized(75, last - first + 1, plain.view());
    SaveUndoSnapshot(UndoTextLines);
    ImportTextLines(TextLineFileName().view(), false, s.NumberedEntry == 1, last - 1, first - 1);
    LoadTextHeader();
    RedrawFile(WorkFile(kVekAR2), 2);
}
} // namespace

bool EditSignBorders() {
    auto s = ReadGroup<TSignSettings>();
    enum Item : int {
        kWidth,
        kHeight,
        kMarginLeft,
        kMarginBottom,
        kMarginRight,
        kMarginTop,
        kWorkAreaGuides,
        kItemCount
    };
    TDialogItem a[20];
    SetDialogItem(a[kWidth], GetText(2740, -39), 'S', s.Width, 1, 10000, 9, 3);
    SetDialogItem(a[kHeight], GetText(2741, -39), 'S', s.Height, 1, 10000, 9, 3);
    SetDialogItem(a[kMarginLeft], GetText(3800, -39), 'S', s.MarginLeft, 0, 1000, 9, 3);
    SetDialogItem(a[kMarginBottom], GetText(3801, -39), 'S', s.MarginBottom, 0, 1000, 9, 3);
    SetDialogItem(a[kMarginRight], GetText(3802, -39), 'S', s.MarginRight, 0, 1000, 9, 3);
    SetDialogItem(a[kMarginTop], GetText(3803, -39), 'S', s.MarginTop, 0, 1000, 9, 3);
    SetDialogItem(a[kWorkAreaGuides], GetText(2089, -39), 'B',
                  (View.WorkAreaGuides.lowerLeft.op & 1) ? 1.0f : 0.0f, 0, 1, 5);
    ShowParamDialog(GetText(89, -39), a, kItemCount);
    if (DialogEndCode(a) == EndCancel) return false;
    s.Width = a[kWidth].value, s.Height = a[kHeight].value;
    s.MarginLeft = a[kMarginLeft].value, s.MarginBottom = a[kMarginBottom].value;
    s.MarginRight = a[kMarginRight].value, s.MarginTop = a[kMarginTop].value;
    WriteGroup(s);
    uint8_t& guides = View.WorkAreaGuides.lowerLeft.op;
    guides = static_cast<uint8_t>(a[kWorkAreaGuides].value == 1.0f ? (guides | 1) : (guides & ~1));
    SetPlate(s.Width, s.Height);
    View.WorkAreaGuides.lowerLeft.X = -s.MarginLeft;
    View.WorkAreaGuides.lowerLeft.Y = -s.MarginBottom;
    View.WorkAreaGuides.upperRight.X = -s.MarginRight;
    View.WorkAreaGuides.upperRight.Y = -s.MarginTop;
    RedrawViewKind(2);
    TSignLayout& l = AllocSignLayout();
    l.BordersSet = true;
    l.ResetLines = l.ResetColumns = true;
    return true;
}

void EditSignLayoutOptions() {
    auto s = ReadGroup<TSignSettings>();
    enum Item : int { kNumberedEntry, kFitMode, kFitScope, kMatrixOrder, kItemCount };
    TDialogItem a[20];
    SetDialogItem(a[kNumberedEntry], GetText(3804, -39), 'B', s.NumberedEntry == 1 ? 1.0f : 0.0f, 0,
                  1, 5);
    SetDialogItem(a[kFitMode], GetText(3805, -39), 'I', s.FitMode, 1, 3, 2);
    SetDialogItem(a[kFitScope], GetText(3809, -39), 'I', s.FitScope, 1, 2, 2);
    SetDialogItem(a[kMatrixOrder], GetText(3812, -39), 'I', s.MatrixOrder, 1, 3, 2);
    ShowParamDialog(GetText(1456, -39), a, kItemCount);
    if (DialogEndCode(a) == EndCancel) return;
    s.NumberedEntry = a[kNumberedEntry].value == 1.0f ? 1 : 0;
    s.FitMode = static_cast<int16_t>(std::lround(a[kFitMode].value));
    s.FitScope = static_cast<int16_t>(std::lround(a[kFitScope].value));
    s.MatrixOrder = static_cast<int16_t>(std::lround(a[kMatrixOrder].value));
    WriteGroup(s);
}

namespace {
char AlignmentFromText(const ShortString<16>& text, char old) {
    if (text.len == 0) return old;
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text.view()[0])));
    return c == 'L' || c == 'R' || c == 'Z' ? c : old;
}
} // namespace

namespace {
// The heights and gaps of the lines, nine lines a page; the other lines give way. False when a
// page was cancelled (the values of the pages before stay).
bool EditSignLineRows(std::vector<TSignLineEntry>& t, const TSignSettings& s) {
    constexpr int32_t kPage = 9;
    const float most = s.Height / 2 + 0.001f;
    for (int32_t first = 0; first < s.LineCount; first += kPage) {
        const int32_t n = std::min(kPage, s.LineCount - first);
        TDialogItem a[20];
        for (int32_t i = 0; i < n; ++i) {
            const TSignLineEntry& e = t[static_cast<size_t>(first + i)];
            char number[16];
            std::snprintf(number, sizeof number, "%03d ", static_cast<int>(first + i + 1));
            SetDialogItem(a[2 * i], Str255(number) + GetText(3823, -30), 'S', e.Height, 0.1f, most,
                          8, 3);
            SetDialogItem(a[2 * i + 1], Str255(number) + GetText(3824, -30), 'S', e.Gap, 0, most, 8,
                          3);
        }
        float shown[2 * kPage];
        for (int32_t i = 0; i < 2 * n; ++i) shown[i] = a[i].value;
        ShowParamDialog(GetText(3821, -39), a, static_cast<uint16_t>(2 * n));
        if (DialogEndCode(a) == EndCancel) return false;
        // Only what the user changed is set; the values shown may give way meanwhile.
        bool ok = true;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t k = first + i;
            if (std::fabs(a[2 * i].value - shown[2 * i]) > 0.001f)
                ok = SetLineHeight(t, s, k, a[2 * i].value) && ok;
            if (std::fabs(a[2 * i + 1].value - shown[2 * i + 1]) > 0.001f)
                ok = SetLineGap(t, s, k, a[2 * i + 1].value) && ok;
        }
        if (!ok) {
            bool answer = false;
            AskYesNoByNumber(3831, answer);
        }
    }
    return true;
}

// The width, gap and alignment of the columns, six columns a page.
bool EditSignColumnRows(std::vector<TSignColumnEntry>& t, const TSignSettings& s) {
    constexpr int32_t kPage = 6;
    const float most = s.Width / 2;
    for (int32_t first = 0; first < s.Columns; first += kPage) {
        const int32_t n = std::min(kPage, s.Columns - first);
        TDialogItem a[20];
        for (int32_t i = 0; i < n; ++i) {
            const TSignColumnEntry& e = t[static_cast<size_t>(first + i)];
            char number[16];
            std::snprintf(number, sizeof number, "%03d ", static_cast<int>(first + i + 1));
            SetDialogItem(a[3 * i], Str255(number) + GetText(3835, -30), 'S', e.Width, 0.05f, most,
                          8, 3);
            SetDialogItem(a[3 * i + 1], Str255(number) + GetText(3836, -30), 'S', e.Gap, 0, most, 8,
                          3);
            SetDialogItem(a[3 * i + 2], Str255(number) + GetText(3837, -30), 'T', 0, 0, 0, 1);
            a[3 * i + 2].text = std::string(1, e.Alignment);
        }
        float shown[3 * kPage];
        for (int32_t i = 0; i < 3 * n; ++i) shown[i] = a[i].value;
        ShowParamDialog(GetText(3834, -39), a, static_cast<uint16_t>(3 * n));
        if (DialogEndCode(a) == EndCancel) return false;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t k = first + i;
            float w = a[3 * i].value, g = a[3 * i + 1].value;
            // A value changed by hand is fixed; the free ones give way.
            if (std::fabs(w - shown[3 * i]) > 0.001f) {
                if (!SetColumnWidth(t, s, k, w)) SignalAttention();
                t[static_cast<size_t>(k)].WidthFixed = 1;
            }
            if (k < s.Columns - 1 && std::fabs(g - shown[3 * i + 1]) > 0.001f) {
                if (!SetColumnGap(t, s, k, g)) SignalAttention();
                t[static_cast<size_t>(k)].GapFixed = 1;
            }
            const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(
                a[3 * i + 2].text.len ? a[3 * i + 2].text.view()[0] : 'Z')));
            t[static_cast<size_t>(k)].Alignment = c == 'L' || c == 'R' ? c : 'Z';
        }
    }
    return true;
}
} // namespace

bool RunSignLineLayout(int32_t sign, int32_t count) {
    TSignLayout& layout = AllocSignLayout();
    auto s = ReadGroup<TSignSettings>();
    if (layout.Lines.empty()) layout.ResetLines = true;
    if (layout.ResetLines) {
        ResetSignLineTable(layout.Lines, s);
        layout.ResetLines = false;
    }
    View.WorkArea =
        TAreaRect{{0, layout.PlateX0, layout.PlateY0}, {0, layout.PlateX1, layout.PlateY1}};
    SetWorldWindow(View.WorkArea);
    const auto copy = layout.Lines;
    enum Item : int { kLineCount, kLetterShare, kAlignment, kEditLines, kItemCount };
    TDialogItem a[20];
    SetDialogItem(a[kLineCount], GetText(3828, -39), 'I', static_cast<float>(s.LineCount), 1, 4000,
                  5);
    SetDialogItem(a[kLetterShare], GetText(3829, -39), 'S', s.LetterShare, 10, 99, 8, 3);
    SetDialogItem(a[kAlignment], GetText(3830, -39), 'T', 0, 0, 0, 1);
    a[kAlignment].text = std::string(1, s.Alignment);
    SetDialogItem(a[kEditLines], GetText(4702, -39), 'B', 0, 0, 1, 5);
    const Str255 title = GetText(3810, -30) + "  [" + Str255(std::to_string(sign)) + "/" +
                         Str255(std::to_string(count)) + "]";
    ShowParamDialog(title, a, kItemCount);
    if (DialogEndCode(a) == EndCancel) {
        layout.Lines = copy;
        return false;
    }
    const auto lines = static_cast<int32_t>(std::lround(a[kLineCount].value));
    const float share = a[kLetterShare].value;
    if (lines != s.LineCount) {
        s.LineCount = lines;
        DistributeLineHeights(layout.Lines, s);
    }
    if (std::fabs(share - s.LetterShare) > 1e-4f) {
        s.LetterShare = share;
        RescaleLineTable(layout.Lines, s);
    }
    s.Alignment = AlignmentFromText(a[kAlignment].text, s.Alignment);
    if (a[kEditLines].value == 1.0f && !EditSignLineRows(layout.Lines, s)) {
        layout.Lines = copy;
        return false;
    }
    SaveUndoSnapshot(UndoTextLines);
    WriteGroup(s);
    TTextLineSet set = LoadTextLineSet();
    LayOutSignLines(set, layout.Lines, s, DefaultLine(), LayerFiles.ActiveLayer);
    SaveTextLineSet(set);
    return true;
}

bool RunColumnSignLayout() {
    TSignLayout& layout = AllocSignLayout();
    auto s = ReadGroup<TSignSettings>();
    if (layout.Columns.empty()) layout.ResetColumns = true;
    layout.ColumnShare = 0.8f;
    if (layout.ResetColumns) {
        ResetColumnTable(layout.Columns, s, layout.ColumnShare);
        layout.ResetColumns = false;
    }
    View.WorkArea =
        TAreaRect{{0, layout.PlateX0, layout.PlateY0}, {0, layout.PlateX1, layout.PlateY1}};
    SetWorldWindow(View.WorkArea);
    // Cancel leaves the table and the row values as they were.
    const auto copy = layout.Columns;
    const float rowHeight = layout.RowHeight, rowGap = layout.RowGap;
    enum Item : int {
        kColumns,
        kRows,
        kLetterShare,
        kHeaderHeight,
        kHeaderGap,
        kFooterGap,
        kFooterHeight,
        kEditColumns,
        kItemCount
    };
    TDialogItem a[20];
    const float half = s.Height / 2;
    SetDialogItem(a[kColumns], GetText(3839, -39), 'I', static_cast<float>(s.Columns), 1, 100, 4);
    SetDialogItem(a[kRows], GetText(3840, -39), 'I', static_cast<float>(s.Rows), 1, 4000, 5);
    SetDialogItem(a[kLetterShare], GetText(3842, -39), 'S', s.LetterShare, 10, 99, 8, 3);
    SetDialogItem(a[kHeaderHeight], GetText(3843, -39), 'S', s.HeaderHeight, 0, half, 8, 3);
    SetDialogItem(a[kHeaderGap], GetText(3844, -39), 'S', s.HeaderGap, 0, half, 8, 3);
    SetDialogItem(a[kFooterGap], GetText(3845, -39), 'S', s.FooterGap, 0, half, 8, 3);
    SetDialogItem(a[kFooterHeight], GetText(3846, -39), 'S', s.FooterHeight, 0, half, 8, 3);
    SetDialogItem(a[kEditColumns], GetText(4703, -39), 'B', 0, 0, 1, 5);
    ShowParamDialog(GetText(3838, -39), a, kItemCount);
    if (DialogEndCode(a) == EndCancel) {
        layout.Columns = copy;
        layout.RowHeight = rowHeight, layout.RowGap = rowGap;
        return false;
    }
    const auto cols = static_cast<int32_t>(std::lround(a[kColumns].value));
    const auto rows =
        std::min(static_cast<int32_t>(std::lround(a[kRows].value)), 4000 / std::max(1, cols));
    const bool counts = cols != s.Columns || rows != s.Rows;
    s.Columns = cols, s.Rows = std::max(1, rows);
    s.LetterShare = a[kLetterShare].value;
    s.HeaderHeight = a[kHeaderHeight].value, s.HeaderGap = a[kHeaderGap].value;
    s.FooterGap = a[kFooterGap].value, s.FooterHeight = a[kFooterHeight].value;
    if (counts) ResetColumnTable(layout.Columns, s, layout.ColumnShare);
    SetColumnLetterShare(s, layout.RowHeight, layout.RowGap);
    if (a[kEditColumns].value == 1.0f && !EditSignColumnRows(layout.Columns, s)) {
        layout.Columns = copy;
        layout.RowHeight = rowHeight, layout.RowGap = rowGap;
        return false;
    }
    SaveUndoSnapshot(UndoTextLines);
    WriteGroup(s);
    TTextLineSet set = LoadTextLineSet();
    LayOutColumnLines(set, layout.Columns, s, layout.RowGap, layout.RowHeight, DefaultLine());
    SaveTextLineSet(set);
    return true;
}

void PreviewSignMatrix(const TSignSettings& s) {
    SetPlate(s.PlateWidth, s.PlateHeight);
    RedrawViewKind(2);
    int n = 0;
    for (const auto& [x, y] : MatrixSignOrigins(s)) {
        SetDrawModeColour(13, 3);
        DrawWorldRect(TAreaRect{{0, x, y}, {0, x + s.Width, y + s.Height}});
        ResetDrawMode();
        char label[16];
        std::snprintf(label, sizeof label, "<%03d>", ++n);
        DrawWorldLabel(Str255(label), 3, 0, x, y);
        const auto border = SignBorderRecords(s.BorderStyle, x - s.GapX / 2, y - s.GapY / 2,
                                              x + s.Width + s.GapX / 2, y + s.Height + s.GapY / 2);
        SetDrawModeColour(13, 11);
        for (const TVectorRecord& r : border) DrawVectorRecord(r);
        ResetDrawMode();
    }
}

bool LayoutSignColumns() {
    if (!SignLayoutState.Allocated ||
        (SignLayoutState.Layout.Lines.empty() && SignLayoutState.Layout.Columns.empty())) {
        ShowInfo(GetText(42, -39));
        return false;
    }
    TSignLayout& layout = SignLayoutState.Layout;
    auto valid = [&] {
        if (layout.MatrixKind != 0 && layout.Columns.empty()) layout.MatrixKind = 0;
        if (layout.MatrixKind == 0 && layout.Lines.empty()) layout.MatrixKind = 1;
    };
    valid();
    auto s = ReadGroup<TSignSettings>();
    PreviewSignMatrix(s);
    enum Item : int {
        kMatrixKind,
        kPlateWidth,
        kPlateHeight,
        kPlateLeft,
        kPlateBottom,
        kPlateRight,
        kPlateTop,
        kGapX,
        kGapY,
        kBorderStyle,
        kBorderLayer,
        kSignCount,
        kItemCount
    };
    TDialogItem a[20];
    SetDialogItem(a[kMatrixKind], GetText(3855, -39), 'B', layout.MatrixKind != 0 ? 1.0f : 0.0f, 0,
                  1, 5);
    SetDialogItem(a[kPlateWidth], GetText(3857, -39), 'S', s.PlateWidth, 1, 10000, 9, 3);
    SetDialogItem(a[kPlateHeight], GetText(3858, -39), 'S', s.PlateHeight, 1, 10000, 9, 3);
    SetDialogItem(a[kPlateLeft], GetText(3859, -39), 'S', s.PlateLeft, 0.2f, 1000, 9, 3);
    SetDialogItem(a[kPlateBottom], GetText(3860, -39), 'S', s.PlateBottom, 0.2f, 1000, 9, 3);
    SetDialogItem(a[kPlateRight], GetText(3861, -39), 'S', s.PlateRight, 0.2f, 1000, 9, 3);
    SetDialogItem(a[kPlateTop], GetText(3862, -39), 'S', s.PlateTop, 0.2f, 1000, 9, 3);
    SetDialogItem(a[kGapX], GetText(3863, -39), 'S', s.GapX, 0.2f, 1000, 9, 3);
    SetDialogItem(a[kGapY], GetText(3864, -39), 'S', s.GapY, 0.2f, 1000, 9, 3);
    SetDialogItem(a[kBorderStyle], GetText(3865, -39), 'I', s.BorderStyle, 0, 4, 2);
    SetDialogItem(a[kBorderLayer], GetText(3866, -39), 'L', s.BorderLayer, 0,
                  static_cast<float>(LayerFiles.HighestLayer), 4);
    SetDialogItem(a[kSignCount], GetText(3867, -39), 'I', static_cast<float>(s.SignCount), 1, 4000,
                  5);
    ShowParamDialog(GetText(3854, -39), a, kItemCount);
    if (DialogEndCode(a) == EndCancel) return false;
    layout.MatrixKind = a[kMatrixKind].value == 1.0f ? 1 : 0;
    valid();
    s.PlateWidth = a[kPlateWidth].value, s.PlateHeight = a[kPlateHeight].value;
    s.PlateLeft = a[kPlateLeft].value, s.PlateBottom = a[kPlateBottom].value;
    s.PlateRight = a[kPlateRight].value, s.PlateTop = a[kPlateTop].value;
    s.GapX = a[kGapX].value, s.GapY = a[kGapY].value;
    s.BorderStyle = static_cast<int16_t>(std::lround(a[kBorderStyle].value));
    s.BorderLayer = static_cast<int16_t>(std::lround(a[kBorderLayer].value));
    s.SignCount = static_cast<int32_t>(std::lround(a[kSignCount].value));
    if (ClampMatrixCount(s)) {
        const TMatrixCapacity c = MatrixCapacity(s);
        ShowInfo(GetText(3850, -39) + "\r" + Str255(std::to_string(s.SignCount)) + " " +
                 GetText(3851, -39) + "\r" + GetText(3852, -39) + " = " +
                 Str255(std::to_string(c.Columns)) + "\r" + GetText(3853, -39) + " = " +
                 Str255(std::to_string(c.Rows)));
    }
    const int16_t active = LayerFiles.ActiveLayer;
    if (s.BorderStyle == 0) {
        SaveUndoSnapshot(UndoTextLines);
    } else {
        LayerFiles.ActiveLayer = s.BorderLayer;
        SaveUndoSnapshot(UndoActiveLayer | UndoTextLines);
        CreateEmptyFile(LayerFileName(s.BorderLayer).view());
        LayerFiles.ActiveLayer = active;
    }
    WriteGroup(s);
    TTextLineSet set = LoadTextLineSet();
    const TMatrixResult r = BuildSignMatrix(set, layout, s, DefaultLine(), active);
    SaveTextLineSet(set);
    if (r.LineLimit) ShowInfo(GetText(3849, -39));
    if (s.BorderStyle != 0 && !r.Borders.empty()) {
        const Str255 file = LayerFileName(s.BorderLayer);
        SaveBytes(file.view(), r.Borders.data(), r.Borders.size() * sizeof(TVectorRecord));
        RefreshLayerCount(s.BorderLayer);
    }
    SetPlate(s.PlateWidth, s.PlateHeight);
    RedrawViewKind(2);
    return true;
}

// ---- The menu ------------------------------------------------------------------------------

namespace {
void RunSignMatrixStep(uint8_t& flags) {
    if (!LayoutSignColumns()) return;
    EditTextsAfterLayout();
    flags |= SignFlagMatrix;
}

// Entries 2 and 3: the borders first when they were never set, then the layout.
void RunLayoutEntry(bool columns, uint8_t& flags) {
    TSignLayout& l = AllocSignLayout();
    if (!l.BordersSet) {
        if (!EditSignBorders()) return;
        l.PlateX0 = View.WorkArea.lowerLeft.X, l.PlateY0 = View.WorkArea.lowerLeft.Y;
        l.PlateX1 = View.WorkArea.upperRight.X, l.PlateY1 = View.WorkArea.upperRight.Y;
    }
    const bool ok = columns ? RunColumnSignLayout() : RunSignLineLayout(1, 1);
    if (ok) {
        EditTextsAfterLayout();
        flags = columns ? SignFlagColumns : SignFlagLines;
    }
    if (!columns) FitAndStore(true);
    RedrawSignPlate();
}
} // namespace

void RunAutoSignLayoutMenu() {
    AllocSignLayout();
    uint8_t flags = 0;
    RedrawViewKind(2);
    for (;;) {
        Program.CurrentCommand = 1319;
        TIconMenu menu;
        InitIconMenuBox(menu);
        int16_t mx = 0, my = 0;
        ReadMouse(mx, my);
        menu.x = Win.ScreenMaxX;
        menu.y = static_cast<int16_t>(std::max(0, my - 48));
        menu.title = GetText(3871, -39).view();
        static constexpr struct {
            int16_t text;
            const char* key;
        } kEntries[] = {{3875, "GRENZEN"},
                        {3810, "_AUTOSCHILDAUSW"},
                        {3838, "_SCHILDKOLONNEN"},
                        {3854, "_SCHILDMATRIX"},
                        {2830, "TEXT"},
                        {1204, "TEXEDIT"},
                        {3872, "TEXEDIT"},
                        {3873, "TEXEDIT"},
                        {3874, "OEFFNEN"},
                        {1456, "TEXEDIT"},
                        {1154, "HilfeText"}};
        const bool ready[11] = {true,
                                true,
                                true,
                                (flags & 3) != 0,
                                flags != 0,
                                flags != 0,
                                flags == 1 || flags == 2,
                                (flags & SignFlagMatrix) != 0,
                                true,
                                true,
                                true};
        for (int i = 0; i < 11; ++i) {
            menu.texts[i] = GetText(kEntries[i].text, -39).view();
            menu.keys[i] = std::string(kEntries[i].key);
            menu.states[i] = i == 8 ? 49 : i >= 9 ? 33 : ready[i] ? 129 : 131;
        }
        ShowIconMenu(menu);
        const int e = menu.result;
        if (e < 1 || e > 11) break;
        TSignLayout& l = AllocSignLayout();
        switch (e) {
        case 1:
            if (EditSignBorders()) {
                l.PlateX0 = View.WorkArea.lowerLeft.X, l.PlateY0 = View.WorkArea.lowerLeft.Y;
                l.PlateX1 = View.WorkArea.upperRight.X, l.PlateY1 = View.WorkArea.upperRight.Y;
            }
            break;
        case 2:
        case 3:
            RunLayoutEntry(e == 3, flags);
            break;
        case 4:
            if ((flags & 3) == 0) break;
            l.MatrixKind = (flags & SignFlagLines) ? 0 : 1;
            RunSignMatrixStep(flags);
            FitAndStore(false);
            break;
        case 5:
            if (flags == 0) break;
            EnterTextWorkspaceFromModule();
            FitAndStore(false);
            break;
        case 6:
            if (flags == 0) break;
            EditTextsAfterLayout();
            FitAndStore(false);
            break;
        case 7:
            if (flags != 1 && flags != 2) break;
            EnterSignTexts(false);
            FitAndStore(false);
            break;
        case 8:
            if (!(flags & SignFlagMatrix)) break;
            EnterSignTexts(true);
            FitAndStore(false);
            break;
        case 9:
            SignLayoutFileMenu(flags);
            if ((flags & SignFlagLoaded) && (flags & SignFlagMatrix)) {
                flags = static_cast<uint8_t>(flags & ~SignFlagLoaded);
                RunSignMatrixStep(flags);
            }
            break;
        case 10:
            EditSignLayoutOptions();
            FitAndStore(false);
            break;
        case 11:
            ShowHelpTopic(1319);
            break;
        default:
            break;
        }
        RedrawSignPlate();
    }
    RedrawViewKind(2);
}

} // namespace vumo
