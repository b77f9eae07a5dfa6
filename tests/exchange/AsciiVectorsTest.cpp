// The ASCII vector format: the numbers and lines it writes, the lines it reads (and those it
// passes over or stops at), the round trip of a drawing with a tool block, and the export and
// import commands through the file dispatcher.
#include "frame/FileDispatcher.h"
#include "tests/exchange/ImportFixture.h"

#include "exchange/AsciiVectors.h"
#include "kernel/ToolBlocks.h"
#include "platform/DefaultRecords.h"
#include "state/GeneralSettings.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Undo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// At most three decimals are kept, then trailing zeros and a bare point go, so 3.0 becomes 3. The
// six-digit values here are the exception: 100000 keeps its point and is written as 100000. while
// 250 is written as 250.
TEST(AsciiVectorNumbers, AreWrittenWithTheirZerosAndPointCut) {
    const std::pair<float, const char*> cases[] = {
        {12.5f, "12.5"},
        {3.0f, "3"},
        {0.0f, "0"},
        {-0.25f, "-0.25"},
        {100000.0f, "100000."},
        {-100000.0f, "-100000."},
        {10.05f, "10.05"},
        {0.001f, "0.001"},
        {1.5f, "1.5"},
        {123.456f, "123.456"},
        {-7.0f, "-7"},
        {250.0f, "250"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(FormatAsciiVectorNumber(value), text) << value;
}

// Packs red into the low byte, green into the next and blue above it: (1, 2, 3) gives 1 + 512 +
// 196608 = 197121. The Z of a colour record holds this whole number and not a float, so it is set
// through SetRecordZInt and cannot be the third argument of R.
TVectorRecord Colour(uint8_t r, uint8_t g, uint8_t b) {
    TVectorRecord rec = R(OpTool2, 1, 2);
    SetRecordZInt(rec, r + 256 * g + 65536 * b);
    return rec;
}

TEST(AsciiVectorWriter, WritesOneLinePerRecordKind) {
    struct Case {
        TVectorRecord record;
        const char* line; // "" when the kind is not written
    };
    // Two mappings lose information. OpCarried129 and OpTool7 share the keyword W7, which the
    // reader turns into OpTool7. Colours are written as small numbers, and one that has no number
    // of its own, such as (1, 2, 3), goes out as 15, which reads back as white.
    const Case cases[] = {
        {R(OpLine, 12.5f, 3, 0), "PE 12.5 3 0"},
        {R(OpMove, 100000, -100000, 0), "PA 100000. -100000. 0"},
        {R(OpLine3D, 1, 2, -0.25f), "P3 1 2 -0.25"},
        {R(OpArc, 10, 0.5f, 3.14159f), "KR 10 0.5 3.142"},
        {R(OpEmpty, 0, 0, 0), "F0 0 0 0"},
        {R(OpExtentsMin, 1, 2, 3), "R0 1 2 3"},
        {R(OpExtentsMax, 4, 5, 6), "R1 4 5 6"},
        {R(OpBezier1, 1, 1, 0), "B1 1 1 0"},
        {R(OpBezier2, 2, 2, 0), "B2 2 2 0"},
        {R(OpBezierEnd, 3, 3, 0), "BE 3 3 0"},
        {R(OpSmooth, 1, 0, 0), "ST 1 0 0"},
        {R(OpSmoothPoint, 2, 0, 0), "SP 2 0 0"},
        {R(OpLayer, 3, 0, 0), "BT 3 0 0"},
        {R(OpCarried129, 1, 2, 3), "W7 1 2 3"},
        {R(OpTool7, 1.5f, 2, 0), "W7 1.5 2 0"},
        {R(OpTool1, 3, 0, 30), "W1 3 0 30"},
        {R(OpTool6, 0, 0, 0.5f), "W6 0 0 0.5"},
        {R(OpTool8, 18000, 0, 4), "W8 18000 0 4"},
        {Colour(255, 0, 0), "W2 1 2 12"},
        {Colour(128, 0, 0), "W2 1 2 6"},
        {Colour(1, 2, 3), "W2 1 2 15"},
        {R(OpToolHeader, 1, 0, 0), ""},
        {R(OpToolEnd), ""},
        {R(19, 1, 1, 0), ""},
        {R(OpTool5), ""},
        {R(200, 1, 1, 1), ""},
    };
    for (const Case& c : cases) {
        TAsciiVectorWriter w;
        // The unary plus promotes Op to int, so a failure shows the number of the kind and not a
        // character.
        EXPECT_EQ(w.Line(c.record), c.line) << +c.record.Op;
    }
}

TEST(AsciiVectorReader, ReadsKeywordsAndStopsAtAnUnreadableNumber) {
    struct Case {
        const char* text;
        std::vector<TVectorRecord> want;
        bool bad;
    };
    // F0 is written by the writer but gives no record here, and the last line of a text counts
    // even without a line end. A minus directly behind a digit, as in 3-4, makes the number
    // unreadable instead of starting the next value.
    const Case cases[] = {
        {"PE 12.5 3 0\r\n", {R(OpLine, 12.5f, 3, 0)}, false},
        // The keyword's own digit is no value; characters in front of it are passed over.
        {"  P3 1 2 3\n", {R(OpLine3D, 1, 2, 3)}, false},
        {"PA x=1, y=-2, z=+0.5\n", {R(OpMove, 1, -2, 0.5f)}, false},
        {"W7 1 2 3\n", {R(OpTool7, 1, 2, 3)}, false},
        {"F0 1 2 3\nPE 1 1 0\n", {R(OpLine, 1, 1, 0)}, false},
        // Unknown keywords and lines too short for a keyword and a value are passed over.
        {"XX 1 2 3\nPE\nP\nPE 5 6 0", {R(OpLine, 5, 6, 0)}, false},
        // Two numbers only: the reading stops, what came before stays.
        {"PA 0 0 0\nPE 1 2\nPE 3 4 0\n", {R(OpMove, 0, 0, 0)}, true},
        {"PE 1 2 3-4\n", {}, true},
        {"PE 1 . 3\n", {}, true},
    };
    for (const Case& c : cases) {
        const TAsciiVectorRead got = ReadAsciiVectorText(c.text);
        EXPECT_EQ(got.BadNumber, c.bad) << c.text;
        // The count has to be asserted before the loop, which indexes both lists by the wanted
        // size.
        ASSERT_EQ(got.Records.size(), c.want.size()) << c.text;
        for (size_t i = 0; i < c.want.size(); ++i)
            EXPECT_TRUE(SameRecord(got.Records[i], c.want[i])) << c.text << " record " << i;
    }
}

TEST(AsciiVectorReader, ToolColoursBecomeTheirRgbValues) {
    // The values are red in the low byte and blue in the third, so 1 is a half-bright blue.
    // Numbers outside 0 to 15 read as white. 4 and 6 both give 128, and since the writer picks 6
    // for that colour, a file with a 4 comes back out with a 6.
    const std::pair<int, uint32_t> cases[] = {
        {0, 0},    {1, 128u << 16},   {4, 128},       {6, 128},       {7, 0xC0C0C0},
        {12, 255}, {14, 255 + 65280}, {15, 0xFFFFFF}, {99, 0xFFFFFF}, {-3, 0xFFFFFF},
    };
    for (const auto& [n, rgb] : cases) {
        const auto got = ReadAsciiVectorText("W2 1 2 " + std::to_string(n) + "\n");
        ASSERT_EQ(got.Records.size(), 1u) << n;
        EXPECT_EQ(+got.Records[0].Op, OpTool2);
        EXPECT_EQ(static_cast<uint32_t>(RecordZInt(got.Records[0])), rgb) << n;
    }
    // The colour is a whole number.
    EXPECT_TRUE(ReadAsciiVectorText("W2 1 2 3.5\n").BadNumber);
}

TEST(AsciiVectorReader, ALongLineIsCutAndItsRestReadAsTheNextLine) {
    // 80 characters: the line ends after "PE 1 2 3" and its blanks; the rest is a line of its own.
    std::string line = "PE 1 2 3" + std::string(72, ' ') + "PA 7 8 9\n";
    // The 8 characters of the first record and 72 blanks make exactly 80, so PA is the first text
    // behind the cut. With 71 blanks the cut would fall between the P and the A.
    const auto got = ReadAsciiVectorText(line);
    ASSERT_EQ(got.Records.size(), 2u);
    EXPECT_TRUE(SameRecord(got.Records[0], R(OpLine, 1, 2, 3)));
    EXPECT_TRUE(SameRecord(got.Records[1], R(OpMove, 7, 8, 9)));
}

// The fields not set here stay zero through the empty initialiser. The numbers set have at most
// one decimal, so three-decimal text can carry them without loss.
TToolRecord Tool(const char* name) {
    TToolRecord t{};
    t.Version = 53;
    t.Name = ShortString<40>(name);
    t.FEt = 0.5f;
    t.SnR = 1.5f;
    t.VXY = 2;
    t.EVZ = 0.5f;
    t.Spd = 18000;
    t.WSt = 3;
    t.Far = 12;
    return t;
}

TEST(AsciiVectorRoundTrip, ADrawingWithAToolBlockComesBackRecordForRecord) {
    TToolBlock block{};
    FillToolBlock(3, Tool("V-cutter 60 degrees"), block, PathKindOutput);
    // Only the head of the block is taken, so the path and the closing OpToolEnd are appended by
    // hand below.
    std::vector<TVectorRecord> records(block.Rec, block.Rec + kToolBlockHead);
    const std::vector<TVectorRecord> path = {
        R(OpLayer, 2),
        R(OpMove, 10, 10, -1),
        R(OpLine, 30, 10),
        R(OpLine3D, 30, 30, 0.5f),
        R(OpArc, 10, 0, 3.142f),
        R(OpBezier1, 5, 5),
        R(OpBezier2, 6, 6),
        R(OpBezierEnd, 7, 5),
        R(OpToolEnd),
    };
    records.insert(records.end(), path.begin(), path.end());
    const std::string text = AsciiVectorTextOfRecords(records);
    // The step past each line feed is needed, as find would otherwise return the same position
    // forever.
    for (size_t p = 0; (p = text.find('\n', p)) != std::string::npos; ++p)
        EXPECT_EQ(text[p - 1], '\r') << "lines end with CR LF";
    // The name is split over two records in the block but written as one W3 line, with a blank
    // between its end and the line end.
    EXPECT_NE(text.find("W3 V-cutter 60 degrees \r\n"), std::string::npos) << text;

    const TAsciiVectorRead back = ReadAsciiVectorText(text);
    ASSERT_FALSE(back.BadNumber);
    // The kinds that are not written (op 6, 7, 9) are missing, op 154 follows the name.
    std::vector<TVectorRecord> want;
    // The wanted list is filtered from the input instead of being spelled out, so it follows
    // whatever FillToolBlock puts into the head.
    for (const TVectorRecord& r : records)
        if (r.Op != OpToolHeader && r.Op != OpToolNumber && r.Op != OpToolEnd && r.Op != OpTool5)
            want.push_back(r);
    auto name = std::find_if(want.begin(), want.end(),
                             [](const TVectorRecord& r) { return r.Op == OpToolName2; });
    // The insertion shifts the later records by one, which keeps the two lists in step for the
    // comparison by index. It relies on the block head holding an OpToolName2 record.
    want.insert(name + 1, R(OpTool5));
    ASSERT_EQ(back.Records.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const TVectorRecord &g = back.Records[i], &w = want[i];
        EXPECT_EQ(+g.Op, +w.Op) << i;
        // These records hold text or a whole number where the others hold floats, so a comparison
        // with a tolerance would mean nothing for them.
        if (w.Op == OpToolName1 || w.Op == OpToolName2 || w.Op == OpTool2) {
            EXPECT_TRUE(SameRecord(g, w)) << "the name and colour records come back whole " << i;
        } else {
            // Half a unit of the third decimal, the largest error that rounding to three decimals
            // can cause.
            EXPECT_NEAR(+g.X, +w.X, 5e-4) << i;
            EXPECT_NEAR(+g.Y, +w.Y, 5e-4) << i;
            if (w.Op != OpExtentsMin) {
                EXPECT_NEAR(+g.Z, +w.Z, 5e-4) << i;
            }
        }
    }
}

class AsciiVectorCommands : public ImportTest {
  protected:
    // The name and the Enter key are queued before the dispatch, because DispatchFileCommand
    // returns only after the dialog has closed. ScriptDone then shows that the dialog really took
    // all the input. The name is given without an extension; DRAWING ends up as DRAWING.TXT.
    bool Export(const std::string& name, const std::string& source) {
        Host().ScriptWait(20);
        Host().ScriptText(name);
        Host().ScriptWait(20);
        Host().ScriptKey(Key(host::VkReturn, 28));
        Program.CurrentCommand = 3105;
        const bool handled = DispatchFileCommand(3105, source, false);
        EXPECT_TRUE(Host().ScriptDone());
        return handled;
    }
};

TEST_F(AsciiVectorCommands, ExportAndImportBringADrawingAcrossWithoutItsToolRecords) {
    TToolBlock block{};
    FillToolBlock(1, Tool("Cutter"), block, PathKindOutput);
    std::vector<TVectorRecord> source(block.Rec, block.Rec + kToolBlockHead);
    const auto square = Square(10, 10, 20);
    source.insert(source.end(), square.begin(), square.end());
    // A half circle of radius 10 around (60, 20), from (70, 20).
    source.push_back(R(OpMove, 70, 20));
    // An arc record holds the radius, the start angle and the sweep. From (70, 20) with radius 10
    // and angle 0 the centre is (60, 20), and a sweep of pi ends at (50, 20).
    source.push_back(R(OpArc, 10, 0, static_cast<float>(std::numbers::pi)));
    source.push_back(R(OpToolEnd));
    WriteRecords("PATH.TMP", source);
    ASSERT_TRUE(Export("DRAWING", "PATH.TMP"));
    const std::string text = ReadFile("DRAWING.TXT");
    EXPECT_EQ(text.substr(0, text.find('\r')), "R0 0 0 0");
    Str255 folder;
    // Parameter group 11 holds the folder as a Str255. The name was typed without a path, so the
    // work folder is what has to be stored.
    ReadParamGroup(11, &folder, sizeof folder);
    EXPECT_EQ(folder.str(), Program.WorkFolder.str()) << "the export folder is remembered";

    // Into a layer that already holds a line.
    const std::vector<TVectorRecord> before = {R(OpMove, -5, -5), R(OpLine, -1, -5)};
    PutLayer(0, before);
    ASSERT_TRUE(RunImport(3016, "DRAWING.TXT"));
    const auto layer = ReadRecords(Layer(0));
    // Strictly more, so that at least one record of the arc exists and the index arcStart below is
    // valid.
    ASSERT_GT(layer.size(), before.size() + square.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(SameRecord(layer[i], before[i]));
    for (size_t i = 0; i < square.size(); ++i)
        EXPECT_TRUE(SameRecord(layer[before.size() + i], square[i])) << i;
    for (const TVectorRecord& r : layer) EXPECT_FALSE(IsHeaderOrToolOp(r.Op)) << +r.Op;
    // The arc came as lines on its circle, from (70, 20) to (50, 20) through the top.
    const size_t arcStart = before.size() + square.size();
    EXPECT_TRUE(SameRecord(layer[arcStart], R(OpMove, 70, 20)));
    // Tells the upper half circle from the lower one, since both have the same ends and the same
    // distance from the centre. Zero lies below the whole circle, whose lowest point is at y = 10.
    float highest = 0;
    for (size_t i = arcStart + 1; i < layer.size(); ++i) {
        EXPECT_EQ(+layer[i].Op, OpLine);
        EXPECT_NEAR(std::hypot(layer[i].X - 60.0, layer[i].Y - 20.0), 10.0, 1e-3) << i;
        highest = std::max(highest, +layer[i].Y);
    }
    // The sweep went across with three decimals.
    EXPECT_NEAR(+layer.back().X, 50, 1e-3);
    // The sweep is written as 3.142, about 0.0004 more than pi. At radius 10 this moves the end by
    // about 0.004 in Y and hardly at all in X, hence the wider tolerance here.
    EXPECT_NEAR(+layer.back().Y, 20, 5e-3);
    EXPECT_NEAR(highest, 30, 0.05);

    // One undo step takes the import back.
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), before));
}

TEST_F(AsciiVectorCommands, ABadNumberImportsWhatCameBeforeAndSaysSo) {
    PutLayer(0, {});
    // The third line has only two numbers. The two records before it are imported, and the fourth
    // line is lost although it is well formed. The command still counts as handled, and the one
    // message box carries error text 28.
    WriteFile("BAD.TXT", "PA 1 1 0\r\nPE 5 1 0\r\nPE 5 5\r\nPE 1 5 0\r\n");
    ASSERT_TRUE(RunImport(3016, "BAD.TXT", 1));
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), {R(OpMove, 1, 1), R(OpLine, 5, 1)}));
    EXPECT_NE(TakeBox().find(ErrorText(28)), std::string::npos);
}

TEST_F(AsciiVectorCommands, ArcsFittedIntoTheCornersAreWrittenAsArcRecords) {
    // A circle of 72 lines, radius 20: with an arc tolerance the export writes arc records.
    std::vector<TVectorRecord> circle = {R(OpMove, 20, 0)};
    for (int i = 1; i <= 72; ++i) {
        const double a = i * 2 * std::numbers::pi / 72;
        circle.push_back(
            R(OpLine, static_cast<float>(20 * std::cos(a)), static_cast<float>(20 * std::sin(a))));
    }
    WriteRecords("CIRCLE.TMP", circle);
    // The whole group is read, changed in one field and written back, so the other settings keep
    // their values.
    auto general = ReadGroup<TGeneralSettings>();
    // Each line spans 5 degrees and its middle lies 20 * (1 - cos 2.5°), about 0.019, inside the
    // circle. That is well below 0.1, so the lines can be fitted by arcs.
    general.ArcTolerance = 0.1f;
    WriteGroup(general);
    ASSERT_TRUE(Export("FITTED", "CIRCLE.TMP"));
    const auto back = ReadAsciiVectorText(ReadFile("FITTED.TXT"));
    size_t arcs = 0, lines = 0;
    for (const TVectorRecord& r : back.Records) {
        arcs += r.Op == OpArc;
        lines += r.Op == OpLine;
        if (r.Op == OpArc) {
            EXPECT_NEAR(+r.X, 20, 0.05) << "the radius";
        }
    }
    // The split into arcs is left open: some lines may remain, as long as arcs have replaced at
    // least one of the 72.
    EXPECT_GT(arcs, 0u);
    EXPECT_LT(lines, 72u);

    // A file of one record writes nothing and asks for no name.
    WriteRecords("ONE.TMP", {R(OpMove, 1, 1)});
    // The Export helper is not used here, because its queued name would never be read and
    // ScriptDone would fail. The result is still true: it says that the command was handled, not
    // that a file was written.
    Program.CurrentCommand = 3105;
    EXPECT_TRUE(DispatchFileCommand(3105, "ONE.TMP", false));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
