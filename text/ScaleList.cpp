// Cylinder scales from a tab-separated list.
#include "text/ScaleList.h"

#include "platform/DefaultRecords.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_files.h"
#include "platform/HCommandBar.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "text/PlainText.h"
#include "text/SignLayout.h"
#include "text/TextSettings.h"
#include "text/TextViewer.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vumo {

namespace {

// The three sizes' labels of the dialog, in the language of the interface.
constexpr int16_t kLargeCapHeightText = 6880;
constexpr int16_t kSmallCapHeightText = 6881;
constexpr int16_t kDiameterText = 6882;

// The whole field must be a number: "12,5" gives 12.5, while an empty field, "12x" or a trailing
// blank gives 0.
float ReadAngle(std::string field) {
    const size_t comma = field.find(',');
    if (comma != std::string::npos) field[comma] = '.';
    char* end = nullptr;
    const float v = std::strtof(field.c_str(), &end);
    return end && end != field.c_str() && *end == '\0' ? v : 0.0f;
}

// Values outside 16 bits become 0 instead of wrapping, so "70000" gives 0. As with angles, any
// rest behind the digits makes the field 0.
int16_t ReadWhole(const std::string& field) {
    char* end = nullptr;
    const long v = std::strtol(field.c_str(), &end, 10);
    return end && end != field.c_str() && *end == '\0' && v >= INT16_MIN && v <= INT16_MAX
               ? static_cast<int16_t>(v)
               : 0;
}

// Counts a single quote as one mark and a double quote as two. With one mark the last character is
// dropped, so 15' becomes 15. With more, the label is split behind its first single quote: 1'30"
// gives 1' and the second part 30". A label such as 30" has no single quote and stays whole.
void PrepareLabel(TScaleListEntry& e) {
    int marks = 0;
    for (char c : e.Label) marks += c == '\'' ? 1 : c == '"' ? 2 : 0;
    if (marks == 1) {
        e.Label.pop_back();
    } else if (marks >= 2) {
        const size_t at = e.Label.find('\'');
        if (at != std::string::npos) {
            // Copied out before the label is cut, since the cut removes these characters.
            e.Second = e.Label.substr(at + 1, 10);
            e.Label.resize(at + 1);
        }
    }
}
} // namespace

// Skips lines until the starting word, so a heading is ignored and a list without that word gives
// no entries. Of the six fields, the first, second, fourth and fifth are used.
std::vector<TScaleListEntry> ReadScaleList(std::string_view bytes) {
    std::vector<TScaleListEntry> out;
    bool started = false;
    for (const std::string& line : SplitFileLines(bytes)) {
        if (line.empty()) continue;
        if (!started && line.compare(0, 9, "unendlich") != 0) continue;
        started = true;
        if (static_cast<int>(out.size()) >= kMaxScaleListEntries) break;
        std::vector<std::string> f;
        size_t from = 0;
        while (f.size() < 6) {
            const size_t tab = line.find('\t', from);
            f.push_back(
                line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
            if (tab == std::string::npos) break;
            from = tab + 1;
        }
        // A line with fewer tabs gets empty fields, so the reads below stay in range and the
        // missing numbers become 0.
        f.resize(6);
        TScaleListEntry e;
        e.Label = f[0].substr(0, 10);
        e.Angle = ReadAngle(f[1]);
        e.Kind = ReadWhole(f[3]);
        e.TickType = ReadWhole(f[4]);
        out.push_back(e);
    }
    size_t from = 0;
    if (!out.empty() && out[0].Label == "unendlich") {
        out[0].Label = std::string(1, static_cast<char>(133));
        // The replaced first label is a finished glyph and must not go through PrepareLabel.
        from = 1;
    }
    for (size_t i = from; i < out.size(); ++i) PrepareLabel(out[i]);
    return out;
}

// The constant is 360 divided by pi, so this is angle * pi * diameter / 360. 180 degrees on a
// diameter of 100 give about 157.08, half the circumference.
float ScaleListArc(float angle, float diameter) {
    return static_cast<float>(angle / (114.59155902616464175 / diameter));
}

// Builds the lines row by row: a title, then for each entry its tick and, for kind 4, the label
// and its second part. H is the height of titles, ticks and labels, h that of the second parts,
// and D the diameter.
std::vector<TTextLine> ScaleListTextLines(const std::vector<TScaleListEntry>& entries, float H,
                                          float h, float D) {
    std::vector<TTextLine> out;
    TTextHeader header;
    InitTextHeader(header);
    auto line = [&](const std::string& text, uint8_t alignment, uint16_t layer, float height,
                    float x, float y, char side) {
        TTextLine l;
        SetDefaultTextLine(l);
        l.FontName = "LG1052.HZE";
        l.CaseMode = 'K';
        l.WidthMode = 'V';
        l.WidthFactor = 1.0f;
        l.Length = 1.0f;
        l.Slant = 0;
        l.Spacing = 2.5f;
        l.ArcRadius = 0;
        l.Angle = 0;
        l.LinePitch = 15;
        l.Text = text.substr(0, 100);
        l.Alignment = alignment;
        l.Layer = layer;
        l.Height = height;
        l.X = x, l.Y = y;
        l.Direction = side;
        ClearTextLineExtra(l.Frame);
        out.push_back(l);
        // The index is returned rather than a reference, because the next line added may move the
        // vector's contents.
        return out.size() - 1;
    };
    auto length = [&](size_t i) {
        // Measured on a copy, so the stored line stays as it was set.
        TTextLine c = out[i];
        float hh = 0, len = 0;
        MeasureTextLine(header, c, hh, len);
        return len;
    };
    auto glyph = [](const TScaleListEntry& e) {
        return std::string(1, static_cast<char>(e.TickType == 1 ? 151 : 150));
    };
    line("ft", 90, 1, H, -7.1f, ScaleListArc(15, D), 'P');
    for (const TScaleListEntry& e : entries) {
        const float y = -ScaleListArc(e.Angle, D);
        line(glyph(e), 140, 0, H, -14, y, 'P');
        if (e.Kind != 4) continue;
        const size_t label = line(e.Label, 204, 1, H, -10, H / 2 + y, 'P');
        // The second part starts behind the measured label plus a gap of a quarter of its own
        // height: with h 2 and a label 6 long, X is 0.5 + 6 - 10 = -3.5.
        if (!e.Second.empty())
            line(e.Second, 204, 2, h, 2.5f * h / 10 + length(label) - 10, H / 2 + y, 'P');
    }
    line("ft", 90, 1, H, -21.9f, ScaleListArc(200, D), 'N');
    for (const TScaleListEntry& e : entries) {
        // This row runs the other way, with angle 0 at half the circumference and 180 at Y 0. Its
        // texts have the other direction, so the label is shifted down by H / 2 instead of up, and
        // the second part is placed towards smaller X.
        const float y = ScaleListArc(180 - e.Angle, D);
        line(glyph(e), 140, 0, H, -15, y, 'N');
        if (e.Kind != 4) continue;
        const size_t label = line(e.Label, 204, 1, H, -19, y - H / 2, 'N');
        if (!e.Second.empty())
            line(e.Second, 204, 2, h, -(2.5f * h / 10 + length(label)) - 19, y - H / 2, 'N');
    }
    return out;
}

void ImportScaleList() {
    Str255 path;
    FrameServices.ChooseFile(ReadGroupString(50), ".TXT", 10, 0, path);
    if (path.Empty()) return;
    WriteGroupString(50, PathDirectory(path.view()));
    std::string bytes;
    if (!LoadBytes(path.view(), bytes)) return;
    const auto entries = ReadScaleList(bytes);
    // Saving the drawing must not change the tool table.
    const TToolTable tools = ReadGroup<TToolTable>();
    FrameServices.AskSaveChanges(0, 0);
    WriteGroup(tools);
    TTextSettings settings = ReadGroup<TTextSettings>();
    // The values index the dialog items, and kItemCount tells the dialog how many are in use, so a
    // new item belongs before it.
    enum Item : int { kScaleListLarge, kScaleListSmall, kScaleListDiameter, kItemCount };
    TDialogItem a[20];
    SetDialogItem(a[kScaleListLarge], GetText(kLargeCapHeightText, -39), 'S',
                  settings.ScaleListLarge, 1, 10, 8, 3);
    SetDialogItem(a[kScaleListSmall], GetText(kSmallCapHeightText, -39), 'S',
                  settings.ScaleListSmall, 1, 10, 8, 3);
    SetDialogItem(a[kScaleListDiameter], GetText(kDiameterText, -39), 'S',
                  settings.ScaleListDiameter, 10, 1000, 8, 3);
    ParamDialogEx(GetText(1456, -39), a, kItemCount, Str255(), 0, 0, 0);
    // Cancelling ends before the settings and the text lines are touched.
    if (DialogEndCode(a) == EndCancel) return;
    settings.ScaleListLarge = a[kScaleListLarge].value;
    settings.ScaleListSmall = a[kScaleListSmall].value;
    settings.ScaleListDiameter = a[kScaleListDiameter].value;
    WriteGroup(settings);
    SaveUndoSnapshot(UndoTextLines);
    // A new set holding just the scale's lines, so none of the drawing's earlier lines are carried
    // into it; the snapshot above has to come first.
    TTextLineSet set;
    InitTextHeader(set.Header);
    set.Lines = ScaleListTextLines(entries, a[kScaleListLarge].value, a[kScaleListSmall].value,
                                   a[kScaleListDiameter].value);
    SaveTextLineSet(set);
    LoadTextHeader();
    RedrawFile(WorkFile(kVekAR2), 2);
}

} // namespace vumo
