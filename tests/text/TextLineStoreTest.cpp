/*
 * Checks that damaged text lines are brought back into range and that the store file stays
 * consistent while lines are counted, repaired, removed and addressed. Single lines are repaired
 * in memory first; the later tests write whole stores and let the functions work on the file.
 * Those functions share the header in TextStore, whose line count also limits which slot can be
 * addressed. Repair and validity have to agree on every limit, because drawing cuts the store at
 * the first line it finds invalid.
 */
#include "state/WorkFiles.h"
#include "tests/vectordata/DrawingFileFixture.h"
#include "text/TextLineRender.h"
#include "vectordata/LayerWork.h"

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Adds nothing to the shared fixture; the separate type gives these tests their own suite name.
class TextLineStoreTest : public DrawingFileTest {};

TEST_F(TextLineStoreTest, RepairForcesEveryFieldIntoItsRange) {
    // Each case spoils one field and names the value the repair puts there. Two lengths are
    // treated differently: a text length of 101 empties the text, while a font name length of 13
    // is cut to 12.
    struct Case {
        const char* what;
        void (*damage)(TTextLine&);
        bool (*repaired)(const TTextLine&);
    } cases[] = {
        {"X not a number", [](TTextLine& l) { l.X = NAN; },
         [](const TTextLine& l) { return l.X == 0; }},
        {"Y too far", [](TTextLine& l) { l.Y = 20000; },
         [](const TTextLine& l) { return l.Y == 0; }},
        {"angle", [](TTextLine& l) { l.Angle = 400; },
         [](const TTextLine& l) { return l.Angle == 0; }},
        {"height", [](TTextLine& l) { l.Height = 0.001f; },
         [](const TTextLine& l) { return l.Height == 10; }},
        {"width factor", [](TTextLine& l) { l.WidthFactor = 0; },
         [](const TTextLine& l) { return l.WidthFactor == 1; }},
        {"line width", [](TTextLine& l) { l.Length = 0; },
         [](const TTextLine& l) { return l.Length == 1; }},
        {"width mode", [](TTextLine& l) { l.WidthMode = 'Q'; },
         [](const TTextLine& l) { return l.WidthMode == 'V'; }},
        {"case mode", [](TTextLine& l) { l.CaseMode = 'x'; },
         [](const TTextLine& l) { return l.CaseMode == 'K'; }},
        {"slant", [](TTextLine& l) { l.Slant = 60; },
         [](const TTextLine& l) { return l.Slant == 0; }},
        {"spacing", [](TTextLine& l) { l.Spacing = -1; },
         [](const TTextLine& l) { return l.Spacing == 2.5f; }},
        {"alignment", [](TTextLine& l) { l.Alignment = 77; },
         [](const TTextLine& l) { return l.Alignment == 90; }},
        {"radius", [](TTextLine& l) { l.ArcRadius = 0.5f; },
         [](const TTextLine& l) { return l.ArcRadius == 0; }},
        {"direction", [](TTextLine& l) { l.Direction = 'X'; },
         [](const TTextLine& l) { return l.Direction == 'P'; }},
        {"pitch", [](TTextLine& l) { l.LinePitch = 20000; },
         [](const TTextLine& l) { return l.LinePitch == 0; }},
        {"layer", [](TTextLine& l) { l.Layer = 51; },
         [](const TTextLine& l) { return l.Layer == 0; }},
        {"text length", [](TTextLine& l) { l.Text.len = 101; },
         [](const TTextLine& l) { return l.Text.len == 0; }},
        {"font name", [](TTextLine& l) { l.FontName.len = 13; },
         [](const TTextLine& l) { return l.FontName.len == 12; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTextLine l = Line("abc", 1, 5, 5);
        c.damage(l);
        // The result is the number of fields corrected, so one damaged field gives exactly 1 and a
        // valid neighbour that was changed too would show.
        EXPECT_EQ(RepairTextLine(l), 1);
        EXPECT_TRUE(c.repaired(l));
        // A second pass finds nothing, which proves that the replacement value lies within the
        // range itself.
        EXPECT_EQ(RepairTextLine(l), 0);
    }
    // A gap as pitch stays; the lowest height the repair lets pass is a valid height.
    TTextLine l = Line("abc", 1, 5, 5);
    // A negative pitch is a gap between lines and must survive the repair.
    l.LinePitch = -3;
    l.Height = 0.005f;
    EXPECT_EQ(RepairTextLine(l), 0);
    EXPECT_FALSE(TextLineParamsInvalid(l));
    // Just below the limit of 0.005 the height is replaced, so the two checks together fix the
    // limit from both sides.
    l.Height = 0.0049f;
    EXPECT_EQ(RepairTextLine(l), 1);
    // The two checks differ in the text: an empty one makes the line invalid here, although its
    // other values are in range.
    EXPECT_TRUE(TextLineInvalid(Line("", 0, 0, 0)));
    EXPECT_FALSE(TextLineInvalid(Line("a", 0, 0, 0)));
}

// Every value at and around the limits of each field: whatever the repair lets pass is a valid
// line, so drawing a repaired store never cuts it.
TEST_F(TextLineStoreTest, ARepairedLineIsAlwaysValid) {
    // Most values stand in pairs just below and above a limit, to catch a repair and a validity
    // check that round or compare differently. NaN and the infinities are included because
    // ordinary comparisons can let them through.
    const float probes[] = {NAN,       INFINITY, -INFINITY, 0.0f,   0.0009f, 0.001f,
                            0.0049f,   0.005f,   0.009f,    0.01f,  0.5f,    0.99f,
                            1.0f,      45.0f,    50.01f,    359.9f, 360.1f,  9999.98f,
                            9999.995f, 10000.0f, 10000.5f,  1e30f};
    // Each function gives the address of one field, so a single loop can put every value into
    // every field.
    float* (*fields[])(TTextLine&) = {
        [](TTextLine& l) { return &l.X; },           [](TTextLine& l) { return &l.Height; },
        [](TTextLine& l) { return &l.WidthFactor; }, [](TTextLine& l) { return &l.Length; },
        [](TTextLine& l) { return &l.Slant; },       [](TTextLine& l) { return &l.Spacing; },
        [](TTextLine& l) { return &l.ArcRadius; },   [](TTextLine& l) { return &l.Angle; },
    };
    int lines = 0;
    std::vector<TTextLine> store;
    for (size_t f = 0; f < std::size(fields); ++f)
        for (float v : probes)
            for (float sign : {1.0f, -1.0f}) {
                TTextLine l = Line("abc", 0, 5, 5);
                float value = sign * v;
                // Copied as bytes, since the field may lie at an address that is not aligned for a
                // float.
                std::memcpy(static_cast<void*>(fields[f](l)), &value, sizeof value);
                // The result is ignored: many of these values are valid in their field and need no
                // repair. What counts is the validity afterwards.
                RepairTextLine(l);
                EXPECT_FALSE(TextLineParamsInvalid(l)) << "field " << f << " value " << value;
                // Eight fields, 22 values and two signs make 352 lines, and every ninth gives 40
                // for the store. As 9 and the 44 lines of a field share no factor, each sample has
                // another value or sign.
                if (lines++ % 9 == 0) store.push_back(l);
            }
    // Drawn, the repaired lines all stay in the store.
    PutTextLines(store);
    DrawTextLines();
    // Loads the header again from the file, so the count compared is the one left after drawing.
    LoadTextHeader();
    EXPECT_EQ(+TextStore.DrawingHeader.LineCount, static_cast<int16_t>(store.size()));
}

TEST_F(TextLineStoreTest, TheStoreIsCountedCompactedAndCheckedAtStart) {
    TTextLine bad = Line("bad", 1, 1, 1);
    bad.Height = 0;
    bad.Layer = 60;
    PutTextLines({Line("a", 1, 1, 1), Line("", 1, 2, 2), Line("b c", 2, 3, 3), bad});
    // -1 counts the lines of all layers. The damaged line counts as well, since it has a text,
    // while the empty second line does not.
    EXPECT_EQ(CountTextLines(-1), 3); // lines with a text
    EXPECT_EQ(CountTextLines(1), 1);
    // One entry for each layer from 0 to 50. The damaged line's layer 60 has no entry here and is
    // not repaired until later.
    TLayerTextStats stats[51];
    CountLayerTextStats(stats);
    EXPECT_EQ(stats[2].Lines, 1);
    // The text "b c" counts as 2 because the space is left out.
    EXPECT_EQ(stats[2].Characters, 2);

    int32_t repaired = 0;
    CheckTextLineStore(repaired);
    EXPECT_EQ(repaired, 2); // the bad line's height and layer, repaired in place, never cut off
    EXPECT_EQ(+TextStore.DrawingHeader.LineCount, 4);
    TTextLine back;
    LoadTextLineParams(4, back);
    EXPECT_EQ(back.Text.view(), "bad");
    EXPECT_EQ(+back.Height, 10.0f);

    EXPECT_TRUE(CompactTextLines());
    EXPECT_EQ(+TextStore.DrawingHeader.LineCount, 3);
    // 379 bytes of header and three lines of 219 make 1036, so the empty line's slot has really
    // left the file.
    EXPECT_EQ(ReadFile(kTextLinesFile).size(), 379u + 3 * 219);
    // Nothing is left to remove, and the result says so.
    EXPECT_FALSE(CompactTextLines());
    EXPECT_TRUE(DeleteTextLinesOfLayer(2));
    EXPECT_EQ(CountTextLines(-1), 2);

    std::vector<int16_t> layers;
    TFile f;
    AssignFileChecked(f, kTextLinesFile);
    ResetFileChecked(f, 1, 0);
    // Reads the layers of the first two lines from the open file. The result 1, 0 shows that the
    // line of layer 2 is gone from between them and that the repaired line now lies on layer 0.
    ReadTextLineLayers(f, 2, layers);
    CloseFileChecked(f);
    EXPECT_EQ(layers, (std::vector<int16_t>{1, 0}));
    // Lines are numbered from 1. Taking a line also uses up its entry in layers, so the same
    // request finds none the second time and gives -1.
    EXPECT_EQ(TakeLineOfLayer(0, layers), 2);
    EXPECT_EQ(TakeLineOfLayer(0, layers), -1);
}

TEST_F(TextLineStoreTest, LineSlotsAreGuardedAndTheDefaultLineSitsBelowTheTopMargin) {
    PutTextLines({Line("a", 0, 1, 1)});
    EXPECT_EQ(TextLineOffset(0), 0);
    // Line numbers act as slots from 0 here, at 219 bytes each, and the header's size is not part
    // of the offset.
    EXPECT_EQ(TextLineOffset(1), 219);
    // Prepared before the next call, which puts up a message box that needs an answer.
    AnswerBoxes();
    EXPECT_EQ(TextLineOffset(5000), 2 * 219); // beyond count + 1: count + 1, and said
    EXPECT_NE(Messages.LastBoxText.find("Error: text line #5000!"), std::string::npos);
    Messages.LastBoxText.clear();
    TextStore.DrawingHeader.LineCount = 4000;
    EXPECT_EQ(TextLineOffset(4001), 4000 * 219); // never beyond the slot of index 4000
    EXPECT_TRUE(Messages.LastBoxText.empty());

    View.WorkArea = TAreaRect{{0, 0, 0}, {0, 100, 100}};
    View.WorkAreaGuides.upperRight.Y = 10;
    // Selected before the default line is made, because that line takes over the active layer.
    SetActiveLayer(3);
    TTextLine l;
    SetDefaultTextLine(l);
    EXPECT_EQ(+l.X, 50.0f);
    // The margin of 10 percent of a height of 100 is 10 mm, and the line sits 10 mm lower: 100 -
    // 10 - 10 = 80. X is the middle of the width.
    EXPECT_EQ(+l.Y, 80.0f);
    EXPECT_EQ(+l.Layer, 3);
    EXPECT_TRUE(l.Text.Empty());

    // A negative margin is a size in mm, not a percentage: 10 mm below a 15 mm margin, inside
    // the plate.
    View.WorkArea = TAreaRect{{0, 0, 0}, {0, 200, 50}};
    // 50 - 15 - 10 = 25. Taken as a percentage, 15 would be 7.5 mm and the line would sit at 32.5.
    View.WorkAreaGuides.upperRight.Y = -15;
    SetDefaultTextLine(l);
    EXPECT_EQ(+l.X, 100.0f);
    EXPECT_EQ(+l.Y, 25.0f);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
