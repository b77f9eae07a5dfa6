// The DXF import into the drawing: dashes cut, pieces joined into contours, records on their
// layers (the top layer included), texts appended to the text lines, and one undo step that
// takes all of it back; damaged files bring what is complete and say so.
#include "frame/FileDispatcher.h"
#include "platform/LanguageWords.h"
#include "tests/exchange/DxfGeometry.h"
#include "tests/vectordata/DrawingFixture.h"

#include "exchange/DXFImp.h"
#include "exchange/ExchangeServices.h"
#include "frame/ParamLoad.h"
#include "frame/pVumo.h"
#include "platform/ParamDefaults.h"
#include "platform/ParamFile.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/TextLineStore.h"

#include <cstring>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class DxfImport : public DrawingTest {
  protected:
    void SetUp() override {
        DrawingTest::SetUp();
        LoadParamFile();
        LayerFiles.HighestLayer = 3; // the parameters name more layers than the drawing has
        ReadTextHeader(TextStore.DrawingHeader);
    }
    // Each answer waits a moment first, so that it reaches the box that waits for it and not a
    // look at the keyboard on the way.
    void Yes() {
        Host().ScriptWait(20);
        Host().ScriptKey(Key(host::VkReturn, 28));
    }
    void No() {
        Host().ScriptWait(20);
        Host().ScriptKey(Key(host::VkEscape, 1));
    }
    // Imports a fixture or a text; the boxes are answered by the script the caller set.
    void Import(const std::string& text, bool ask) {
        WriteFile("IN.DXF", text);
        ImportDxfFile(Path("IN.DXF").string(), ask);
        EXPECT_TRUE(Host().ScriptDone()) << "every scripted answer was used";
    }
    std::vector<TGeoPath> LayerPaths(int layer) {
        auto paths = GeoPathsOf(ReadRecords(Layer(layer)));
        for (auto& p : paths) p.layer = layer;
        return paths;
    }
    std::vector<TTextLine> TextLines() {
        const std::string bytes = ReadFile(kTextLinesFile);
        int16_t count = 0;
        std::memcpy(&count, bytes.data() + 35, 2);
        std::vector<TTextLine> lines(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            std::memcpy(static_cast<void*>(&lines[static_cast<size_t>(i)]),
                        bytes.data() + 379 + 219 * i, 219);
        return lines;
    }
};

TEST_F(DxfImport, PiecesAreJoinedIntoOneClosedContourWhenTheUserWants) {
    Yes(); // join the pieces
    No();  // the layer names stay out of the tool table
    Import(ReadFixture("pieces_r12.dxf"), true);
    EXPECT_EQ(TakeBox(), GetText(1637, -39).str() + "\r\n" + GetText(44, -39).str());
    auto paths = LayerPaths(0);
    ASSERT_EQ(paths.size(), 1u);
    const auto& pts = paths[0].pts;
    EXPECT_EQ(Dist(pts.front(), pts.back()), 0.0) << "closed exactly";
    for (TPt corner : {TPt{0, 0}, TPt{10, 0}, TPt{10, 10}, TPt{0, 10}}) {
        double nearest = 1e9;
        for (const TPt& q : pts) nearest = std::min(nearest, Dist(q, corner));
        EXPECT_LT(nearest, 0.004) << corner.x << ", " << corner.y;
    }
    // The gaps are bridged by short lines: no piece is longer than its own line.
    for (size_t i = 1; i < pts.size(); ++i) EXPECT_LE(Dist(pts[i - 1], pts[i]), 10.0 + 1e-4);

    // Declined: the four pieces stay as the file has them.
    PutLayer(0, {});
    No();
    No();
    Import(ReadFixture("pieces_r12.dxf"), true);
    EXPECT_EQ(LayerPaths(0).size(), 4u);
}

// Twice the signed area of a closed path: positive counter-clockwise.
double SignedArea(const TGeoPath& p) {
    double a = 0;
    for (size_t i = 1; i < p.pts.size(); ++i)
        a += p.pts[i - 1].x * p.pts[i].y - p.pts[i].x * p.pts[i - 1].y;
    return a;
}

TEST_F(DxfImport, JoinedContoursRunOutsideCounterClockwiseAndHolesClockwiseAndTextsStay) {
    // An outer square drawn clockwise and a hole drawn counter-clockwise, piece by piece, and a
    // text that must survive the joining.
    std::string text = "0\nSECTION\n2\nENTITIES\n";
    const auto line = [&text](double x1, double y1, double x2, double y2) {
        text += "0\nLINE\n8\n0\n10\n" + std::to_string(x1) + "\n20\n" + std::to_string(y1) +
                "\n11\n" + std::to_string(x2) + "\n21\n" + std::to_string(y2) + "\n";
    };
    line(0, 0, 0, 30), line(0, 30, 30, 30), line(30, 30, 30, 0), line(30, 0, 0, 0);
    line(10, 10, 20, 10), line(20, 10, 20, 20), line(20, 20, 10, 20), line(10, 20, 10, 10);
    text += "0\nTEXT\n8\n0\n10\n5\n20\n5\n40\n2\n1\nKEPT\n0\nENDSEC\n0\nEOF\n";
    Yes(); // join
    No();  // no names
    Import(text, true);
    const auto paths = LayerPaths(0);
    ASSERT_EQ(paths.size(), 2u);
    for (const TGeoPath& p : paths) {
        ASSERT_EQ(Dist(p.pts.front(), p.pts.back()), 0.0);
        const bool outer = std::any_of(p.pts.begin(), p.pts.end(), [](TPt q) {
            return Dist(q, {30, 30}) < 1e-4;
        });
        if (outer)
            EXPECT_GT(SignedArea(p), 0) << "the outer contour runs counter-clockwise";
        else
            EXPECT_LT(SignedArea(p), 0) << "the hole runs clockwise";
    }
    const auto lines = TextLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Text.str(), "KEPT");
}

TEST_F(DxfImport, DashedLinesAreCutIntoTheirDashes) {
    No(); // the names
    Import(ReadFixture("linetypes_r12.dxf"), false);
    // The layer DASHED (third in the table) has the line type: 5 on, 2 off on a 12 mm line gives
    // the line 0-5, a move to 7 and the line 7-12.
    const auto records = ReadRecords(Layer(2));
    ASSERT_EQ(records.size(), 4u);
    EXPECT_TRUE(SameRecord(records[0], R(11, 0, 0)));
    EXPECT_TRUE(SameRecord(records[1], R(10, 5, 0)));
    EXPECT_TRUE(SameRecord(records[2], R(11, 7, 0)));
    EXPECT_TRUE(SameRecord(records[3], R(10, 12, 0)));
    // The entity of the same line type on layer 0 goes on with the pattern where the first
    // line left it (a move does not start it again): the gap of 2 first, then 5 on, 2 off.
    const auto zero = LayerPaths(0);
    EXPECT_TRUE(HasSegment(zero, 0, {2, 10}, {7, 10}));
    EXPECT_TRUE(HasSegment(zero, 0, {9, 10}, {12, 10}));
    EXPECT_FALSE(HasSegment(zero, 0, {7, 10}, {9, 10}));
    EXPECT_TRUE(HasSegment(zero, 0, {0, 20}, {12, 20}));
    EXPECT_FALSE(Exists(kDxfLineTypesFile));
}

TEST_F(DxfImport, TheTopLayerIsReachedAndLayersBeyondItWrap) {
    // Five layers in the table on a drawing of four: C is the top layer 3, D wraps to 0.
    std::string text = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n";
    for (const char* name : {"0", "A", "B", "C", "D"})
        text += std::string("0\nLAYER\n2\n") + name + "\n";
    text += "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    text += "0\nLINE\n8\nC\n10\n1\n20\n1\n11\n2\n21\n2\n";
    text += "0\nLINE\n8\nD\n10\n3\n20\n3\n11\n4\n21\n4\n";
    text += "0\nTEXT\n8\nC\n10\n5\n20\n5\n40\n2\n1\nTOP\n";
    text += "0\nTEXT\n8\nD\n10\n6\n20\n6\n40\n2\n1\nWRAPPED\n";
    text += "0\nENDSEC\n0\nEOF\n";
    No();
    Import(text, false);
    EXPECT_TRUE(HasSegment(LayerPaths(3), 3, {1, 1}, {2, 2}));
    EXPECT_TRUE(HasSegment(LayerPaths(0), 0, {3, 3}, {4, 4}));
    const auto lines = TextLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Text.str(), "TOP");
    EXPECT_EQ(+lines[0].Layer, 3);
    EXPECT_EQ(+lines[1].Layer, 0);
}

TEST_F(DxfImport, TextsAreAppendedAsValidLines) {
    // One line is in the store already.
    TTextLine first;
    SetDefaultTextLine(first);
    first.Text = "OLD";
    WriteTextLine(1, first, first.Frame);
    TextStore.DrawingHeader.LineCount = 1;
    WriteTextHeader(TextStore.DrawingHeader, 1);
    No();
    Import(ReadFixture("texts_r12.dxf"), false);
    const auto lines = TextLines();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].Text.str(), "OLD");
    EXPECT_EQ(lines[1].Text.str(), "LEFT");
    for (const TTextLine& l : lines) EXPECT_FALSE(TextLineInvalid(l)) << l.Text.str();
    EXPECT_FLOAT_EQ(+lines[1].Length, 1.0f) << "the empty width of a 'V' line is set";
}

TEST_F(DxfImport, OneUndoStepTakesTheWholeImportBack) {
    for (int n = 0; n <= 3; ++n) PutLayer(n, Square(10.0f * n, 0, 5));
    TTextLine line;
    SetDefaultTextLine(line);
    line.Text = "KEEP";
    WriteTextLine(1, line, line.Frame);
    TextStore.DrawingHeader.LineCount = 1;
    WriteTextHeader(TextStore.DrawingHeader, 1);
    const std::string textsBefore = ReadFile(kTextLinesFile).substr(0, 379 + 160);
    std::string blocks = ReadFixture("blocks_r12.dxf");
    const std::string texts = ReadFixture("texts_r12.dxf");
    // The blocks, with the texts' entities behind them: layers 0, 2 and 3 and the text lines
    // change.
    const size_t entities = texts.find("  0\nTEXT", texts.find("ENTITIES"));
    ASSERT_NE(entities, std::string::npos);
    blocks = blocks.substr(0, blocks.rfind("  0\nENDSEC")) + texts.substr(entities);
    WriteFile("BOTH.DXF", blocks);
    Host().ScriptWait(20);
    Host().ScriptText("BOTH.DXF");
    Host().ScriptKey(Key(host::VkReturn, 28)); // the file dialog
    Host().ScriptWait(20);
    No(); // no joining
    No(); // no names
    Program.CurrentCommand = 3026;
    EXPECT_TRUE(DispatchFileCommand(3026, CurrentLayerFileName().view(), false));
    EXPECT_TRUE(Host().ScriptDone());
    for (int n : {0, 2, 3})
        EXPECT_GT(ReadRecords(Layer(n)).size(), Square(0, 0, 5).size()) << "layer " << n;
    EXPECT_EQ(TextLines().size(), 7u);
    Str255 folder;
    ReadParamGroup(50, &folder, sizeof folder);
    EXPECT_EQ(folder.str(), Program.WorkFolder.str()) << "the import folder is remembered";

    ASSERT_TRUE(UndoRedo(0));
    for (int n = 0; n <= 3; ++n)
        EXPECT_TRUE(SameRecords(ReadRecords(Layer(n)), Square(10.0f * n, 0, 5))) << "layer " << n;
    EXPECT_EQ(ReadFile(kTextLinesFile).substr(0, 379 + 160), textsBefore);
    EXPECT_EQ(TextLines().size(), 1u);
}

TEST_F(DxfImport, ADamagedFileBringsWhatIsCompleteAndSaysSo) {
    const std::string text = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n1\n10\n0\n20\n0\n11\n5\n21\n0\n"
                             "0\nLINE\n8\n1\n10\n7\n20\nx1\n";
    No();  // the names
    Yes(); // the report
    Import(text + "%%\n0\n", false);
    EXPECT_TRUE(HasSegment(LayerPaths(1), 1, {0, 0}, {5, 0}));
    EXPECT_EQ(LayerPaths(1).size(), 1u);
    const std::string box = TakeBox();
    EXPECT_NE(box.find(GetText(4600, -39).str() + " 25"), std::string::npos) << box;
    EXPECT_NE(
        ReadFile("MENUREC.TXT").find("#3026 : " + LanguageWord(kWordDxfDamagedFrom).str() + " 25"),
        std::string::npos);

    // A file that ends inside an entity: the same, with its own note.
    PutLayer(1, {});
    No();
    Yes();
    Import(text, false);
    EXPECT_EQ(LayerPaths(1).size(), 1u);
    EXPECT_NE(TakeBox().find(GetText(4602, -39).str()), std::string::npos);
}

TEST_F(DxfImport, BlocksThatExpandBeyondTheLimitStopTheImportAndAreNamed) {
    No();  // the names
    Yes(); // the report
    Import(ReadRegressionInput("dxf", "blocks-inserting-each-other-4-times-over-12-levels.dxf"),
           false);
    const std::string box = TakeBox();
    EXPECT_NE(box.find(GetText(4604, -39).str() + "\r\n" + GetText(4605, -39).str() + "\r\n" +
                       GetText(4610, -39).str() + "\r\nL12"),
              std::string::npos)
        << box;
    // What came before the insertion is imported.
    EXPECT_TRUE(HasSegment(LayerPaths(0), 0, {0, 0}, {5, 0}));
    EXPECT_EQ(LayerPaths(0).size(), 1u);
}

TEST_F(DxfImport, ALaterReleaseWarnsAndTheSkippedEntitiesAreJournaled) {
    Yes(); // the release warning
    No();  // the names
    Import(ReadFixture("later_r2000.dxf"), false);
    EXPECT_TRUE(HasSegment(LayerPaths(0), 0, {0, 0}, {10, 10}));
    const std::string journal = ReadFile("MENUREC.TXT");
    EXPECT_NE(journal.find("#3026 : DXF Elemente nicht gelesen: LWPOLYLINE 1, ELLIPSE 1"),
              std::string::npos)
        << journal;
    EXPECT_NE(journal.find("OBJECTS 1"), std::string::npos);
}

TEST_F(DxfImport, AFileThatCannotBeReadChangesNothing) {
    PutLayer(0, Square(0, 0, 5));
    AnswerBoxes(1);
    ImportDxfFile(Path("MISSING.DXF").string(), true);
    EXPECT_EQ(TakeBox(), ErrorText(28));
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), Square(0, 0, 5)));
    EXPECT_TRUE(Host().ScriptDone());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
