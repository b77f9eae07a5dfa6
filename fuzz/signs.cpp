// Sign and scale files: the same input read as a sign layout file ".SLA", a scale file ".SKA",
// a spreadsheet's tab-separated export and a cylinder scale list; what was read is laid out.
#include "fuzz/FuzzSeeds.h"

#include "text/AutoSign.h"
#include "text/ScaleList.h"
#include "text/Scales.h"
#include "text/SerText.h"
#include "text/TImpExcel.h"
#include <algorithm>
#include <cmath>

namespace vumo::fuzz::signs {

// Each reader gets the whole input and a refusal by one does not end the run, so a file meant for
// one format also tests the others.
void RunInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    TSignSettings s;
    TSignLayout layout;
    if (LoadSignLayoutBytes(bytes, s, layout) > 0) {
        TTextLineSet set;
        TTextLine defaults;
        // Lines and columns go into the same set, and the matrix is built from it even when both
        // tables are empty.
        if (!layout.Lines.empty()) LayOutSignLines(set, layout.Lines, s, defaults, 0);
        if (!layout.Columns.empty())
            LayOutColumnLines(set, layout.Columns, s, layout.RowGap, layout.RowHeight, defaults);
        // The unary plus makes the field a plain int, the type of 50 that std::min needs. Only the
        // top is capped: 0 or a negative count passes unchanged.
        s.SignCount = std::min(+s.SignCount, 50);
        BuildSignMatrix(set, layout, s, defaults, 0);
    }

    TScaleRecord r;
    TScaleLabels labels;
    ResetScaleLabels(labels);
    if (LoadScaleFileBytes(bytes, r, labels)) {
        // Keep the walk short: at most a few thousand ticks.
        for (TScaleTickLevel& l : r.Levels)
            if (l.Spacing > 0 && l.Spacing < 0.05f) l.Spacing = 0.05f;
        // A negative length loses its sign before the cap, so -300 becomes 200. With the spacing
        // floor of 0.05 a level has about 200 / 0.05 = 4000 steps.
        r.Length = std::min(std::fabs(+r.Length), 200.0f);
        r.StartAngle = std::clamp(+r.StartAngle, -360.0f, 360.0f);
        r.EndAngle = std::clamp(+r.EndAngle, -360.0f, 360.0f);
        r.ArcsineDivisions = std::min<int16_t>(+r.ArcsineDivisions, 500);
        // Any kind other than 2, such as 0 or 7, is built as 1.
        BuildScale(r, r.Kind == 2 ? 2 : 1, labels, 0);
    }

    const TSpreadsheetRows rows = ReadSpreadsheetRows(bytes);
    // The numbered list, not the raw rows, is what gets counted and split into cells.
    const std::string list = NumberSpreadsheetRows(rows.Rows);
    int32_t dropped = 0;
    SpreadsheetCellLines(list, 1, 3, CountSpreadsheetRecords(list), dropped);
    ScaleListTextLines(ReadScaleList(bytes), 3.25f, 2, 86.8f);
}

std::vector<TSeed> Seeds() {
    std::vector<TSeed> seeds;
    TSignSettings s;
    TSignLayout l;
    ResetSignLineTable(l.Lines, s);
    ResetColumnTable(l.Columns, s, 0.8f);
    SetColumnLetterShare(s, l.RowHeight, l.RowGap);
    seeds.push_back({"single.sla", SignLayoutFileBytes(1, s, l)});
    seeds.push_back({"columns.sla", SignLayoutFileBytes(2, s, l)});
    // Set only now, so that the two seeds above keep the default matrix kind.
    l.MatrixKind = 1;
    seeds.push_back({"matrix.sla", SignLayoutFileBytes(4, s, l)});
    TScaleRecord r;
    TScaleLabels labels;
    ResetScaleLabels(labels);
    BuildScale(r, 1, labels, 0);
    NumberScaleLabels(labels, 0, 10);
    seeds.push_back({"ruler.ska", ScaleFileBytes(r, 1, labels)});
    std::ifstream in(SourceFile("tests/text/data/spreadsheet/plates.txt"), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    seeds.push_back({"plates.txt", ss.str()});
    // The rows mix a word, a decimal comma and feet with inches, and the last one lacks the fifth
    // field.
    seeds.push_back(
        {"cylinder.txt", "unendlich\t0\t\t4\t1\r\n10\t10,5\t\t4\t0\r\n5'6\"\t20\t\t4\r\n"});
    return seeds;
}

VUMO_FUZZ_TARGET(signs)

} // namespace vumo::fuzz::signs
