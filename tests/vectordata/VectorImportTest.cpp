// Vector files into the layers: the first record taken, the repair of each record kind, layer
// markers, arcs, 9-byte files, the repair of old ".RO1" tool blocks, and garbage that must load
// without harm.
#include "tests/vectordata/DrawingFixture.h"

#include "drawing/VectorFiles.h"
#include "frame/ParamLoad.h"
#include "kernel/ToolBlocks.h"
#include "platform/FileUtils.h"
#include "platform/Geometry.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"

#include <cerrno>
#include <cmath>
#include <random>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Writes small vector files from hand-made records, runs the import on them and compares what
// lands in the layer files, the work area and the message boxes. SetUp fixes the state the tests
// build on: loaded parameters, highest layer 3 and arcs flattened. Import covers the plain case
// and gives back layer 0 only, so tests that switch the active layer or use layer markers read the
// layers themselves. Tests that import several files in a loop empty layer 0 before each one, so
// that every comparison sees a single file. Box answers are scripted before the call that shows
// the box.
class VectorImport : public DrawingTest {
  protected:
    void SetUp() override {
        DrawingTest::SetUp();
        LoadParamFile();
        LayerFiles.HighestLayer = 3;
        // Most tests expect arcs to end up as line records; a test that wants them kept sets mode
        // 1 itself.
        SetArcMode(0);
    }
    // The arc mode of group 3: 1 keeps arcs as arc records (the default), 0 flattens them.
    static void SetArcMode(int16_t mode) {
        // The whole group is read, changed in one field and written back, so that the other
        // settings of group 3 keep their values.
        auto g3 = ReadParamGroupBytes(3);
        PutGroupField<int16_t>(g3, 106, mode);
        WriteParamGroup(3, g3.data(), static_cast<uint16_t>(g3.size()));
    }
    // The default flag leaves out the closing tool notice, which would otherwise hold the import
    // until a key, a click or 4 s.
    std::vector<TVectorRecord> Import(const std::string& name,
                                      const std::vector<TVectorRecord>& recs,
                                      uint8_t flags = ImportNoToolNotice) {
        WriteRecords(name, recs);
        ImportVectorFile(name, flags);
        return ReadRecords(Layer(0));
    }
    // The twelve records that open a tool block, in the order 1, 5, 6, 7, 150 to 157. The count is
    // the length of the whole block including its end record: 15 stands for this head plus a move,
    // a line and the end. The feed of 2 in record 155 is not zero, so the feed repair leaves the
    // head unchanged.
    static std::vector<TVectorRecord> ToolBlockHead(float count = 0) {
        TVectorRecord first = R(1, 0, 0);
        // The count is kept in Z as an integer, not as a float, so it must be set and read through
        // the ZInt helpers.
        SetRecordZInt(first, static_cast<int32_t>(count));
        return {first,           R(5, 100, 50), R(6),   R(7),   R(150, 1),
                R(151),          R(152),        R(153), R(154), R(155, 0, 0, 2),
                R(156, 1, 0.5f), R(157)};
    }
    static int32_t ZInt(const TVectorRecord& r) { return RecordZInt(r); }
};

// The repair rules, each on a small file: what the layer file holds afterwards.
TEST_F(VectorImport, EachRecordKindIsStoredAsTheRulesSay) {
    struct Case {
        const char* what;
        std::vector<TVectorRecord> file, layer;
    };
    // What follows an extents pair decides its fate: before record 6 it stays, before a move it
    // goes. The Bezier record keeps all three values and changes only its kind, from 14 to 10.
    const std::vector<Case> cases = {
        {"an extents pair before a path is skipped",
         {R(1, 0, 0), R(5, 9, 9), R(11, 1, 1), R(10, 2, 2)},
         {R(11, 1, 1), R(10, 2, 2)}},
        {"an extents pair that heads a tool block stays",
         {R(1, 0, 0), R(5, 9, 9), R(6), R(11, 1, 1)},
         {R(1, 0, 0), R(5, 9, 9), R(6), R(11, 1, 1)}},
        {"two end records in a row are one",
         {R(11, 1, 1), R(10, 2, 2), R(9), R(9), R(11, 3, 3), R(9)},
         {R(11, 1, 1), R(10, 2, 2), R(9), R(11, 3, 3), R(9)}},
        {"an arc before any move becomes a point with the arc's values",
         {R(13, 5, 1, 2), R(11, 1, 1)},
         {R(27, 5, 1, 2), R(11, 1, 1)}},
        {"a Bezier record is a line", {R(11, 1, 1), R(14, 4, 4, 7)}, {R(11, 1, 1), R(10, 4, 4, 7)}},
        {"kinds the layers do not keep are dropped",
         {R(11, 1, 1), R(20, 1, 1), R(24, 1, 1), R(131, 1), R(0), R(10, 2, 2), R(200)},
         {R(11, 1, 1), R(10, 2, 2)}},
        {"a Z feed of 0 in a tool block becomes 0.5",
         {R(11, 1, 1), R(155, 3, 3, 0), R(155, 3, 3, 2)},
         {R(11, 1, 1), R(155, 3, 3, 0.5f), R(155, 3, 3, 2)}},
    };
    for (const Case& c : cases) {
        CreateEmptyFile(LayerFileName(0).view());
        // The case is recognised by the words "Z feed" in its description. Rewording that text
        // would leave the notice without a scripted answer and its check skipped.
        const bool zeroFeed = std::string(c.what).find("Z feed") != std::string::npos;
        if (zeroFeed) AnswerBoxes();
        const auto got = Import("IN.TMP", c.file);
        EXPECT_TRUE(SameRecords(got, c.layer)) << c.what << ": " << got.size() << " records";
        if (zeroFeed) {
            EXPECT_EQ(TakeBox(), GetText(3279, -39).str()) << "the notice follows";
        }
    }
}

// A name fills the twelve bytes of X, Y and Z: one length byte, then up to 11 characters.
TEST_F(VectorImport, ToolNamesEndAtTheirFirstNulAndNeverPassTheirCapacity) {
    TVectorRecord name = R(152);
    // The length says 9, but a NUL follows "AB", so the stored length must become 2.
    uint8_t bytes[12] = {9, 'A', 'B', 0, 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J'};
    std::memcpy(&name.X, bytes, 12);
    TVectorRecord longName = R(153);
    // The length 200 is far more than the 11 characters that fit and must come back as 11.
    uint8_t wide[12] = {200, 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U'};
    std::memcpy(&longName.X, wide, 12);
    const auto got = Import("IN.TMP", {R(11, 1, 1), name, longName});
    ASSERT_EQ(got.size(), 3u);
    uint8_t out[12];
    std::memcpy(out, &got[1].X, 12);
    EXPECT_EQ(out[0], 2) << "cut at the NUL";
    EXPECT_EQ(0, std::memcmp(out + 1, bytes + 1, 11)) << "the characters stay";
    std::memcpy(out, &got[2].X, 12);
    EXPECT_EQ(out[0], 11) << "a length beyond the capacity is held to it";
}

TEST_F(VectorImport, ArcsAfterAMoveBecomeLinesEndingAtTheArcsEnd) {
    // A quarter circle of radius 10 from (10, 0) about the origin, once flat and once in 3D.
    const float quarter = static_cast<float>(M_PI / 2);
    // The arc starts where the move ended. The -1005 in the move's Z must not be taken for a
    // depth: the lines made from the arc carry 0.
    const auto flat = Import("IN.TMP", {R(11, 10, 0, -1005), R(13, 10, 0, quarter)});
    // More than three records means the move and at least three lines, so the arc was really
    // divided and not replaced by one chord.
    ASSERT_GT(flat.size(), 3u);
    for (size_t i = 1; i < flat.size(); ++i) {
        EXPECT_EQ(flat[i].Op, 10);
        EXPECT_EQ(+flat[i].Z, 0.0f) << "a feature link on the move does not spread";
        EXPECT_NEAR(std::hypot(+flat[i].X, +flat[i].Y), 10.0, 1e-3);
    }
    // A quarter turn from (10, 0) ends at (10 cos 90°, 10 sin 90°) = (0, 10).
    EXPECT_NEAR(+flat.back().X, 0.0, 1e-4);
    EXPECT_NEAR(+flat.back().Y, 10.0, 1e-4);

    CreateEmptyFile(LayerFileName(0).view());
    // The 3D line before the arc sets the depth to -2, so the arc is divided into 3D lines, kind
    // 12, at that same depth. The check starts at 2 to pass over the move and that line.
    const auto deep = Import("IN.TMP", {R(11, 10, 0), R(12, 10, 0, -2), R(13, 10, 0, quarter)});
    for (size_t i = 2; i < deep.size(); ++i) {
        EXPECT_EQ(deep[i].Op, 12);
        EXPECT_EQ(+deep[i].Z, -2.0f);
    }

    // With the arc mode at 1 arcs are not flattened: they stay arcs.
    SetArcMode(1);
    CreateEmptyFile(LayerFileName(0).view());
    const auto kept =
        Import("IN.TMP", {R(11, 10, 0), R(13, 10, 0, quarter)}, ImportDraw | ImportNoToolNotice);
    EXPECT_TRUE(SameRecords(kept, {R(11, 10, 0), R(13, 10, 0, quarter)}));
}

// The record before the first marker goes to the active layer 2. After that each marker redirects
// what follows: 1 to layer 1, 75 to 49, 6.4 to 6 and -3 to 49 again, where the new record is
// appended to the one already there.
TEST_F(VectorImport, LayerMarkersRouteTheRecordsAndAddLayers) {
    SetActiveLayer(2);
    AnswerBoxes(); // layers added, shown once
    WriteRecords("IN.TMP", std::vector<TVectorRecord>{R(11, 1, 1), R(128, 1), R(11, 2, 2),
                                                      R(128, 75), R(11, 3, 3), R(128, 6.4f),
                                                      R(11, 4, 4), R(128, -3), R(11, 5, 5)});
    ImportVectorFile("IN.TMP", ImportNoToolNotice); // a merge: starts in the active layer
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(2)), {R(11, 1, 1)}));
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(1)), {R(11, 2, 2)}));
    EXPECT_TRUE(SameRecords(ReadRecords(DrawingLayerFileName(49)), {R(11, 3, 3), R(11, 5, 5)}))
        << "75 and -3 go to 49";
    EXPECT_TRUE(SameRecords(ReadRecords(DrawingLayerFileName(6)), {R(11, 4, 4)}));
    // Both texts come in one box, on two lines, although several markers ask for layers that do
    // not exist yet.
    EXPECT_EQ(TakeBox(), GetText(1513, -39).str() + "\r\n" + GetText(1514, -39).str());
    EXPECT_EQ(LayerFiles.HighestLayer, 49);
    // The stored value is one more than the highest layer, because layers count from 0: 49 gives
    // 50.
    EXPECT_EQ(GetGroupField<int16_t>(ReadParamGroupBytes(3), 60), 50);
    EXPECT_TRUE(Exists(DrawingLayerFileName(30))) << "every layer up to the new highest exists";
}

TEST_F(VectorImport, ANewDrawingTakesTheExtentsAsItsWorkArea) {
    // A drawing that a new one must replace: the square puts five records into layer 1, and they
    // have to survive the failed open below.
    PutLayer(1, Square(0, 0, 5));
    // A file that cannot be read leaves the drawing in work as it was.
    AnswerBoxes();
    ImportVectorFile("GONE.RO1", ImportNewDrawing | ImportNoToolNotice);
    EXPECT_NE(TakeBox(), "") << "the open failure is reported";
    EXPECT_EQ(ReadRecords(Layer(1)).size(), 5u);
    // The work area must hold both the extents pair, (-1, -2) to (3, 4), and the path, (0, 0) to
    // (20, 30). The lower left therefore comes from the pair and the upper right from the line.
    Import("NEW.RO1", {R(1, -1, -2), R(5, 3, 4), R(11, 0, 0), R(10, 20, 30)},
           ImportNewDrawing | ImportNoToolNotice);
    EXPECT_TRUE(ReadRecords(Layer(1)).empty()) << "the old drawing is gone";
    const TAreaRect& w = View.WorkArea;
    EXPECT_EQ(w.lowerLeft.op, 0) << "no frame";
    EXPECT_EQ(+w.lowerLeft.X, -1.0f);
    EXPECT_EQ(+w.lowerLeft.Y, -2.0f);
    EXPECT_EQ(+w.upperRight.X, 20.0f);
    EXPECT_EQ(+w.upperRight.Y, 30.0f);

    // A merge leaves the work area alone; a file without a single point does too.
    Import("MORE.RO1", {R(11, 500, 500), R(10, 600, 600)});
    EXPECT_EQ(+View.WorkArea.upperRight.X, 20.0f);
    Import("NONE.RO1", {R(9), R(128, 0)}, ImportNewDrawing | ImportNoToolNotice);
    EXPECT_EQ(+View.WorkArea.upperRight.X, 20.0f);
}

TEST_F(VectorImport, NineByteFilesLoadWithZeroDepth) {
    for (const char* name : {"IN.H2R", "IN.PLI"}) {
        CreateEmptyFile(LayerFileName(0).view());
        // These records hold a kind, X and Y but no Z, so the arc arrives with 0 as its third
        // value and still has to end as a line. The extents pair is dropped before a path, as in
        // files of 13-byte records.
        VecTest::WriteRecords<TH2RRecord>(
            name, {{1, 0, 0}, {5, 9, 9}, {11, 1, 2}, {10, 3, 4}, {13, 1, 0}});
        ImportVectorFile(name, ImportNoToolNotice);
        const auto got = ReadRecords(Layer(0));
        ASSERT_GE(got.size(), 3u) << name;
        EXPECT_TRUE(SameRecord(got[0], R(11, 1, 2))) << name;
        EXPECT_TRUE(SameRecord(got[1], R(10, 3, 4))) << name;
        EXPECT_EQ(got.back().Op, 10) << "the arc is flattened";
    }
}

TEST_F(VectorImport, AToolBlockAtTheStartIsKeptWholeAndAnnounced) {
    auto file = ToolBlockHead(15);
    file.insert(file.end(), {R(11, 1, 1), R(10, 2, 2), R(9)});
    WriteRecords("TB.TMP", file);
    EXPECT_TRUE(HasNcBlockHeader("TB.TMP"));
    const uint32_t before = Host().Ticks();
    // The flag that leaves out the notice is missing here on purpose, and no key is scripted, so
    // the notice runs its full time.
    ImportVectorFile("TB.TMP", ImportDraw);
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), file));
    EXPECT_GE(Host().Ticks() - before, 4000u)
        << "the closing notice waits for a key, a click or 4 s";

    // The pattern may start a few records in, after an angle record; not further.
    std::vector<TVectorRecord> shifted = {R(132), R(11), R(11), R(11), R(11)};
    auto head = ToolBlockHead();
    // The pattern is the seven kinds 1, 5, 6, 7, 150, 151, 152. It starts at index 5 here and is
    // found; one more move shifts it to index 6, where it is not.
    shifted.insert(shifted.end(), head.begin(), head.begin() + 7);
    WriteRecords("S.TMP", shifted);
    EXPECT_TRUE(HasNcBlockHeader("S.TMP"));
    shifted.insert(shifted.begin() + 1, R(11));
    WriteRecords("S.TMP", shifted);
    EXPECT_FALSE(HasNcBlockHeader("S.TMP"));
    WriteRecords("S.TMP", std::vector<TVectorRecord>(head.begin(), head.begin() + 6));
    EXPECT_FALSE(HasNcBlockHeader("S.TMP")) << "only records actually read count";
}

TEST_F(VectorImport, OldRo1ToolChangesGetTheirBlockHeadBack) {
    // The file has 25 records: 14 for the first block, which lacks an end record, and 11 for the
    // second, which lacks its records 1, 5, 6 and 7.
    auto file = ToolBlockHead(0);
    file.insert(file.end(), {R(11, 1, 1), R(10, 2, 2)});
    // The second tool change has only its tool records.
    file.insert(file.end(), {R(150, 2), R(151), R(152), R(153), R(154), R(155, 0, 0, 3), R(156),
                             R(157), R(11, 5, 5), R(10, 6, 6), R(9)});
    WriteRecords("OLD.RO1", file);
    // The repair writes its result to a work file and returns the name to read from; a file that
    // needs no repair gets its own name back.
    EXPECT_EQ(RepairRo1ToolBlocks("OLD.RO1").str(), WorkFile(kVekAR4).str());
    const auto fixed = ReadRecords(kVekAR4);
    // Five records are added in front of the second 150: an end record at index 14 and the four
    // head records at 15 to 18. That makes 30, and both blocks count 15.
    ASSERT_EQ(fixed.size(), file.size() + 5);
    EXPECT_EQ(fixed[14].Op, 9);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(fixed[15 + k].Op, file[k].Op);
    EXPECT_EQ(fixed[19].Op, 150);
    EXPECT_EQ(ZInt(fixed[0]), 15) << "the first block: records 0 .. 14";
    EXPECT_EQ(ZInt(fixed[15]), static_cast<int32_t>(fixed.size()) - 15)
        << "the second block to its end record";

    // The import reads the repaired copy.
    ImportVectorFile("OLD.RO1", ImportNoToolNotice);
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), fixed));

    // Complete files and other names are read as they are.
    WriteRecords("OK.RO1", ToolBlockHead());
    EXPECT_EQ(RepairRo1ToolBlocks("OK.RO1").str(), "OK.RO1");
    // The same records under another extension stay unrepaired, since the extension takes part in
    // the decision.
    WriteRecords("OLD.TMP", file);
    EXPECT_EQ(RepairRo1ToolBlocks("OLD.TMP").str(), "OLD.TMP");
}

TEST_F(VectorImport, AFailedLayerWriteStopsAndSays8) {
    std::vector<TVectorRecord> big(12000, R(10, 1, 1));
    big[0] = R(11);
    WriteRecords("BIG.TMP", big);
    // The fault is tied to the file of layer 0, so reading BIG.TMP still works and only storing
    // its records fails.
    host::InjectFileFault({host::FileOp::Write, DrawingLayerFileName(0), ENOSPC, -1});
    AnswerBoxes(3);
    ImportVectorFile("BIG.TMP", ImportNoToolNotice);
    host::ClearFileFaults();
    while (!Host().ScriptDone()) PumpMessages();
    // The text is searched for within the box rather than compared whole, so other words may stand
    // around it.
    EXPECT_NE(Messages.LastBoxText.find(GetText(8, -39).str()), std::string::npos)
        << Messages.LastBoxText;
}

// Damaged and foreign files: deterministic garbage in both record sizes must load without a
// crash or a read or write out of bounds (the sanitizers watch), and every record that lands in
// a layer is one of the kinds the import stores.
TEST_F(VectorImport, GarbageLoadsWithoutHarm) {
    // The fixed seed gives the same files in every run, so a failing round can be repeated by its
    // number. One more or one less draw from rng changes all the data after it.
    std::mt19937 rng(12345);
    const uint8_t ops[] = {0,  1,  5,   6,   7,   9,   10,  11,  12,  13,  14, 17,
                           18, 27, 128, 132, 150, 151, 152, 153, 155, 156, 255};
    for (int round = 0; round < 20; ++round) {
        const bool nine = round % 4 == 3;
        const size_t size = nine ? 9 : 13;
        // Rounds 0, 5, 10 and 15 have at most three records, which covers empty and very short
        // files.
        const size_t count = round % 5 == 0 ? rng() % 4 : rng() % 6000;
        // Up to one byte less than a record is added, so that most files end in the middle of one:
        // 2 records of 13 bytes plus 5 make 31 bytes.
        std::string bytes(count * size + rng() % size, '\0');
        for (auto& b : bytes) b = static_cast<char>(rng());
        // Mostly known kinds with wild values, now and then a whole tool block head.
        for (size_t i = 0; i + size <= bytes.size(); i += size) {
            if (rng() % 3) bytes[i] = static_cast<char>(ops[rng() % sizeof ops]);
            if (rng() % 4 == 0) {
                // These values go into X, where a layer marker holds its number; 49.5, 50 and -0.5
                // lie at the edges of the layers 0 to 49.
                const float special[] = {NAN,    INFINITY, -INFINITY, 1e30f,
                                         -1e30f, 49.5f,    50.0f,     -0.5f};
                std::memcpy(&bytes[i + 1], &special[rng() % 8], 4);
            }
        }
        // The size check keeps the seven kind bytes inside the buffer. Round 15 also matches but
        // is one of the short ones, so only rounds 1 and 8 can get a head.
        if (round % 7 == 1 && bytes.size() >= 7 * size) {
            const uint8_t head[7] = {1, 5, 6, 7, 150, 151, 152};
            for (int k = 0; k < 7; ++k) bytes[k * size] = static_cast<char>(head[k]);
        }
        // The extension must fit the record size chosen above. The .RO1 name also sends the
        // garbage through the tool block repair.
        const std::string name = nine ? "G.H2R" : round % 2 ? "G.RO1" : "G.TMP";
        WriteFile(name, bytes);
        // An earlier round may have added layers, so the loop runs to the current highest one and
        // not to the 3 of SetUp.
        for (int n = 0; n <= LayerFiles.HighestLayer; ++n) CreateEmptyFile(LayerFileName(n).view());
        // Boxes (layers added, Z feed) are answered whenever they come.
        for (int k = 0; k < 4; ++k) Host().ScriptKey(Key(host::VkReturn, 28));
        ImportVectorFile(name, round % 2 ? ImportNewDrawing | ImportDraw : ImportDraw);
        while (!Host().ScriptDone()) PumpMessages();
        for (int n = 0; n <= LayerFiles.HighestLayer; ++n)
            for (const auto& r : ReadRecords(Layer(n))) {
                // Kinds 13, 14 and 128 are missing from this list because arcs are flattened,
                // Bezier records become lines and markers only choose the layer.
                const bool stored = r.Op == 1 || r.Op == 5 || r.Op == 6 || r.Op == 7 || r.Op == 9 ||
                                    r.Op == 10 || r.Op == 11 || r.Op == 12 || r.Op == 17 ||
                                    r.Op == 18 || r.Op == 27 || (r.Op >= 150 && r.Op <= 158);
                ASSERT_TRUE(stored) << "round " << round << " op " << int(r.Op);
            }
        // NaN and infinite coordinates were planted above and must not spread into the work area.
        EXPECT_TRUE(std::isfinite(+View.WorkArea.lowerLeft.X) &&
                    std::isfinite(+View.WorkArea.upperRight.Y))
            << "round " << round;
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
