#include "frame/pVumo.h"
#include "platform/H3SYS_services.h"
#include "platform/ParamDefaults.h"
#include "platform/host/HostFiles.h"
#include "state/ErrorCodes.h"
#include "state/WorkFiles.h"
#include "tests/support/KillAtStep.h"
#include "tests/vectordata/DrawingFileFixture.h"
#include "vectordata/LayerWork.h"

#include <cerrno>
#include <limits>
#include <random>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TEST_F(DrawingFileTest, ADrawingSavesAndLoadsBackWithEveryWorkFileByteForByte) {
    MakeRichDrawing();
    const TWorkFiles before = Capture();
    ASSERT_TRUE(WriteDrawingFile("", "TEST.SLD", 255));
    const std::string file = ReadFile("TEST.SLD");
    EXPECT_FALSE(Exists("TEST.SLD~"));

    // Another drawing in work, then the file again.
    PutLayer(0, Square(50, 50, 1));
    PutLayer(2, Square(60, 60, 1));
    WriteFile(kFeatureStoreFile, "#000001\r\nX\r\n");
    WriteFile(kFrameFile, "");
    WriteParamGroup(80, Pattern(3825, 99).data(), 3825);
    ASSERT_TRUE(LoadDrawing("TEST.SLD", 0));
    const TWorkFiles after = Capture();

    EXPECT_EQ(after.Layers, before.Layers);
    EXPECT_EQ(after.Features, before.Features);
    EXPECT_EQ(after.Frame, before.Frame);
    EXPECT_EQ(after.Guides, before.Guides);
    EXPECT_EQ(after.Tools, before.Tools);
    EXPECT_EQ(after.Corrections, before.Corrections);
    // The lines come back whole; the header is the file's own (version 10, its offsets).
    EXPECT_EQ(after.Text.substr(379), before.Text.substr(379));
    TTextHeader h;
    std::memcpy(static_cast<void*>(&h), after.Text.data(), 379);
    EXPECT_EQ(+h.Version, 10);
    EXPECT_EQ(+h.LineCount, 2);
    EXPECT_EQ(+h.FrameFlag, 1);
    EXPECT_EQ(h.Note[0].view(), "first note");
    EXPECT_EQ(h.Note[3].view(), "last note");
    EXPECT_EQ(+View.WorkArea.lowerLeft.op, 1);

    // A second round changes nothing at all, the drawing file included.
    ASSERT_TRUE(WriteDrawingFile("", "AGAIN.SLD", 255));
    EXPECT_EQ(ReadFile("AGAIN.SLD"), file);
    ASSERT_TRUE(LoadDrawing("AGAIN.SLD", 0));
    EXPECT_TRUE(Capture() == after);
}

TEST_F(DrawingFileTest, SectionsLieWhereTheHeaderSaysAndTheWriterKeepsOnlyItsKinds) {
    PutLayer(0, {R(11, 1, 1, -1004), R(10, 2, 2), R(14, 1, 1), R(15, 1, 1), R(16, 3, 3),
                 R(28, 1, 1), R(11, 5, 5, -1009), R(10, 6, 6), R(11, 7, 7, -1004), R(10, 8, 8),
                 R(11, 9, 9), R(10, 1, 1)});
    PutTextLines({Line("kept", 0, 1, 1), Line("", 0, 2, 2)});
    WriteFile(kFeatureStoreFile, "#000004\r\nTASCHE 1\r\n#000007\r\nBOHRUN 2\r\n");
    WriteRecords(kFrameFile, {R(11), R(10), R(10)}); // 39 bytes: no frame
    View.WorkArea.lowerLeft.op = 1;
    ASSERT_TRUE(WriteDrawingFile("", "S.SLD", 255));
    const std::string f = ReadFile("S.SLD");
    TTextHeader h;
    std::memcpy(static_cast<void*>(&h), f.data(), 379);
    EXPECT_EQ(+h.LineCount, 1); // the empty line is dropped
    EXPECT_EQ(+h.FrameFlag, 0);
    EXPECT_EQ(+h.SectionA, 379 + 160);
    // The marker and the kept records: the Bezier and display kinds are left out.
    EXPECT_EQ(h.SectionB - h.SectionA, 13 * 9);
    EXPECT_EQ(h.SectionC - h.SectionB, 443);
    EXPECT_EQ(h.SectionD - h.SectionC, 140 * 4);
    EXPECT_EQ(+h.SectionE, +h.SectionD);
    // Ids 4, 9, 4 and none: 4 and 9, in that order; 9 has no section and is a marker alone.
    EXPECT_EQ(f.substr(size_t(h.SectionE), size_t(h.SectionF - h.SectionE)),
              "#000004\r\nTASCHE 1\r\n#000009\r\n");
    EXPECT_EQ(h.SectionEnd - h.SectionF, 3825);
    EXPECT_EQ(+h.SectionEnd, static_cast<int32_t>(f.size()));
    for (size_t i = 0; i < 15; ++i) {
        int32_t r = 0;
        std::memcpy(&r, f.data() + 109 + 4 * i, 4);
        EXPECT_EQ(r, +h.SectionE);
    }

    // A drawing with nothing in its layers writes an empty section A.
    for (int n = 0; n <= 3; ++n) PutLayer(n, {});
    ASSERT_TRUE(WriteDrawingFile("", "E.SLD", 255));
    std::memcpy(static_cast<void*>(&h), ReadFile("E.SLD").data(), 379);
    EXPECT_EQ(+h.SectionA, +h.SectionB);
}

TEST_F(DrawingFileTest, VersionsFourToNineReadFromTheirLayouts) {
    for (uint8_t version = 4; version <= 9; ++version) {
        SCOPED_TRACE(int(version));
        PutLayer(0, {});
        PutLayer(1, {});
        WriteFile(kFeatureStoreFile, "");
        WriteFile(kFrameFile, "");
        TSldParts p;
        p.Version = version;
        p.Header.FrameFlag = 1;
        p.Header.GuideFlags = 2;
        p.Header.SpaceFactor = 0.5f;
        p.Header.GuideDistance = 9.0f;
        p.Header.Note[0] = "\x81"; // DOS u-umlaut
        p.Lines = {Line("old", 1, 5, 5)};
        p.A = {R(11, 1, 1, -1003), R(10, 2, 2), R(128, 1), R(11, 3, 3), R(10, 4, 4)};
        p.B = Bytes(Pattern(443, 1));
        std::vector<TToolRecord> tools = {Tool(0, "A", 1), Tool(1, "B", 2)};
        tools[1].Version = 50;
        tools[1].reserved107 = 9;
        p.C.assign(reinterpret_cast<const char*>(tools.data()), 280);
        const std::vector<TVectorRecord> frame = Square(0, 0, 10);
        p.D.assign(reinterpret_cast<const char*>(frame.data()), frame.size() * 13);
        p.E = "#000003\r\nBOHRUN 1\r\n";
        p.F = Bytes(Pattern(3825, 5));
        WriteFile("OLD.SLD", BuildSld(p));
        ASSERT_TRUE(LoadDrawing("OLD.SLD", 0));

        EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), {R(11, 1, 1, -1003), R(10, 2, 2)}));
        EXPECT_TRUE(SameRecords(ReadRecords(Layer(1)), {R(11, 3, 3), R(10, 4, 4)}));
        EXPECT_EQ(Group(1, 443), p.B);
        TToolRecord t1;
        std::memcpy(&t1, Group(15, 280).data() + 140, 140);
        EXPECT_EQ(t1.Name.view(), "B");
        EXPECT_EQ(+t1.Version, 53);
        EXPECT_EQ(+t1.reserved107, 0);
        const TTextHeader& h = TextStore.DrawingHeader;
        EXPECT_EQ(+h.LineCount, 1);
        EXPECT_EQ(ReadFile(kTextLinesFile).substr(379 + 57, 4), std::string("\x03old", 4));
        EXPECT_EQ(+h.GuideFlags, version < 7 ? 7 : 2);
        EXPECT_EQ(+h.SpaceFactor, version == 4 ? 1.0f : 0.5f);
        EXPECT_EQ(+h.GuideDistance, version < 8 ? 3.0f : 9.0f);
        Str255 note("\x81");
        DosToAnsiString(note);
        EXPECT_EQ(h.Note[0].view(), (version < 9 ? note : Str255("\x81")).view());
        // The frame from version 5 on, the features and corrections from version 8 on.
        EXPECT_EQ(ReadFile(kFrameFile), version >= 5 ? p.D : "");
        EXPECT_EQ(+View.WorkArea.lowerLeft.op, version >= 5 ? 1 : 0);
        EXPECT_EQ(ReadFile(kFeatureStoreFile), version >= 8 ? p.E : "");
        const std::string corrections = Group(80, 3825);
        ResetLayerCorrectionSettings();
        EXPECT_EQ(corrections, version >= 8 ? p.F : Group(80, 3825));
    }
}

TEST_F(DrawingFileTest, ANewerVersionReadsItsTextAndLayersOnly) {
    TSldParts p;
    p.Version = 15;
    p.Lines = {Line("new", 0, 5, 5)};
    p.A = {R(11, 1, 1), R(10, 2, 2)};
    // Read as records, these bytes are of no kind a layer keeps.
    p.B = std::string(443, '\xFF');
    p.C = std::string(140, '\xFF');
    WriteFile("NEW.SLD", BuildSld(p));
    AnswerBoxes();
    ASSERT_TRUE(LoadDrawing("NEW.SLD", 0));
    EXPECT_NE(TakeBox().find(GetText(1625, -39).str()), std::string::npos);
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), {R(11, 1, 1), R(10, 2, 2)}));
    EXPECT_EQ(+TextStore.DrawingHeader.LineCount, 1);
    EXPECT_EQ(+TextStore.DrawingHeader.Version, 3);
    // Sections B to E are not read: no guide lines and no tools come from the file.
    EXPECT_EQ(Group(1, 443).find("\xFF\xFF\xFF\xFF"), std::string::npos);
    EXPECT_EQ(Group(15, 140).find("\xFF\xFF\xFF\xFF"), std::string::npos);
}

TEST_F(DrawingFileTest, LayerMarkersAndOutOfRangeRecordsRouteAsTheFileSays) {
    TSldParts p;
    p.A = {R(11, 1, 1), R(128, 60),  R(10, 2, 2),    R(10, 3e6f, 0), R(12, 0, 0, -2e6f),
           R(128, 50),  R(11, 4, 4), R(13, 2, 0, 1), R(0, 5, 5),     R(14, 1, 1),
           R(128, -3),  R(11, 6, 6), R(128, 2),      R(27, 7, 7)};
    p.B = Bytes(Pattern(443, 1));
    WriteFile("M.SLD", BuildSld(p));
    AnswerBoxes(); // the drawing has more layers than are set
    ASSERT_TRUE(LoadDrawing("M.SLD", 0));
    EXPECT_NE(TakeBox().find(GetText(1513, -39).str()), std::string::npos);
    EXPECT_EQ(+LayerFiles.HighestLayer, 49);
    // Layer 60 is no layer: its records stay in layer 0; 50 is 49; -3 is the file of layer 0.
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), {R(11, 1, 1), R(10, 2, 2), R(11, 6, 6)}));
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(49)), {R(11, 4, 4), R(13, 2, 0, 1), R(0, 5, 5)}));
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(2)), {R(27, 7, 7)}));
}

// Long runs of records go to the layer files in pieces of their own; every record must still
// land where the record-by-record rule puts it, across blocks, markers and records left out.
TEST_F(DrawingFileTest, LongRunsOfRecordsRouteAsOneRecordAtATime) {
    TSldParts p;
    std::vector<TVectorRecord> expected[2];
    int layer = 0;
    for (int i = 0; i < 23000; ++i) {
        const float x = static_cast<float>(i % 700), y = static_cast<float>(i / 700);
        if (i == 9001) { // into layer 3 in the middle of a block
            p.A.push_back(R(128, 3));
            layer = 1;
        } else if (i % 11001 == 17) {
            p.A.push_back(R(10, 2e6f, y)); // out of range: left out
        } else if (i % 13001 == 5) {
            p.A.push_back(R(100, x, y)); // a kind the drawing does not keep
        } else {
            const TVectorRecord r = R(i % 5 == 0 ? 11 : 10, x, y, i % 50 == 0 ? -1001.0f : 0.0f);
            p.A.push_back(r);
            expected[layer].push_back(r);
        }
    }
    p.B = Bytes(Pattern(443, 1));
    WriteFile("LONG.SLD", BuildSld(p));
    ASSERT_TRUE(LoadDrawing("LONG.SLD", 0));
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), expected[0]));
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(3)), expected[1]));
    EXPECT_EQ(ReadRecords(Layer(0)).size() + ReadRecords(Layer(3)).size(),
              expected[0].size() + expected[1].size());
}

// A loading drawing is drawn as its records drawn one by one in their layers' colours would
// be. The plate is many times the view: triangles in groups of 64, a group either wholly on one
// side of the view or spread over it and ending in a filled triangle inside the view, whose
// outline the next group's first move draws.
TEST_F(DrawingFileTest, TheLoadDrawsThePictureOfItsRecordsDrawnOneByOne) {
    std::vector<TVectorRecord> a;
    std::mt19937 rng(7);
    auto u = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto triangle = [&](float x, float y, float size, bool filled) {
        a.push_back(R(11, x, y, filled ? -1.0f : 0.0f));
        a.push_back(R(10, x + size, y));
        a.push_back(R(10, x + size, y + size));
        a.push_back(R(10, x, y));
    };
    for (int group = 0; group < 120; ++group) {
        if (group == 60) { // the second half in layer 2, the groups kept in step
            a.push_back(R(128, 2));
            a.push_back(R(11, -50, -50));
            a.push_back(R(10, -60, -50));
            a.push_back(R(10, -60, -60));
        }
        for (int k = 0; k < 64; ++k) {
            const bool filled = k % 3 == 0;
            switch (group % 4) {
            case 0: // left
                triangle(u(-300, -30), u(-100, 150), u(1, 25), filled);
                break;
            case 1: // above
                triangle(u(-100, 200), u(60, 200), u(1, 25), filled);
                break;
            case 2: // right, large
                triangle(u(110, 300), u(-100, 150), u(20, 60), filled);
                break;
            default: // spread over the view, the last one filled inside it
                if (k == 63)
                    triangle(u(10, 80), u(10, 40), u(3, 10), true);
                else
                    triangle(u(-50, 150), u(-30, 80), u(1, 30), filled);
            }
        }
    }
    // The last path leaves no outline open, so that the drawing before does not show.
    a.push_back(R(11, 200, 200));
    a.push_back(R(10, 210, 200));
    TSldParts empty;
    empty.B = Bytes(Pattern(443, 1));
    TSldParts full = empty;
    full.A = a;
    WriteFile("EMPTY.SLD", BuildSld(empty));
    WriteFile("FULL.SLD", BuildSld(full));

    // Both loads start from the same drawing, so that their resets draw the same view.
    ASSERT_TRUE(LoadDrawing("EMPTY.SLD", 0));
    ASSERT_TRUE(LoadDrawing("FULL.SLD", 0));
    const auto loaded = Host().Fb().pixels;
    ASSERT_TRUE(LoadDrawing("EMPTY.SLD", 0));
    const auto none = Host().Fb().pixels;
    for (const TVectorRecord& r : a)
        if (r.Op == 128)
            SetColour(LayerColour(static_cast<int16_t>(r.X)));
        else
            DrawVectorRecord(r);
    const auto oneByOne = Host().Fb().pixels;
    size_t differing = 0, drawn = 0;
    for (size_t i = 0; i < loaded.size(); ++i) {
        differing += loaded[i] != oneByOne[i];
        drawn += loaded[i] != none[i];
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(drawn, 5000u);
}

// Esc and Yes between two blocks of the layers end them there: what was read so far, and only
// that, is in the layer files, dropped records, markers and a renumbered record included.
TEST_F(DrawingFileTest, AnEscAmidTheLayersKeepsExactlyTheRecordsReadBeforeIt) {
    struct Case {
        const char* what;
        std::vector<TVectorRecord> a;
        std::vector<TVectorRecord> layer0, layer2;
    };
    auto records = [](int from, int to, float y) {
        std::vector<TVectorRecord> v;
        for (int i = from; i < to; ++i)
            v.push_back(R(i % 5 == 0 ? 11 : 10, static_cast<float>(i % 700), y));
        return v;
    };
    auto join = [](std::initializer_list<std::vector<TVectorRecord>> parts) {
        std::vector<TVectorRecord> v;
        for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
        return v;
    };
    std::vector<Case> cases;
    // Plain lines and moves, held to be written together, in three blocks.
    cases.push_back({"plain", records(0, 12000, 1), records(0, 5000, 1), {}});
    // A dropped record and a marker in the first block, the rest plain.
    cases.push_back({"dropped and marker",
                     join({records(0, 100, 1),
                           {R(10, 3e6f, 0)},
                           records(100, 2000, 1),
                           {R(128, 2)},
                           records(2000, 12000, 2)}),
                     records(0, 2000, 1), records(2000, 4998, 2)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TSldParts p;
        p.A = c.a;
        p.B = Bytes(Pattern(443, 1));
        WriteFile("ESC.SLD", BuildSld(p));
        Host().ScriptKey(Key(host::VkEscape, 1));
        Host().ScriptText("J");
        ASSERT_TRUE(LoadDrawing("ESC.SLD", 0));
        EXPECT_TRUE(Host().ScriptDone());
        EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), c.layer0));
        EXPECT_TRUE(SameRecords(ReadRecords(Layer(2)), c.layer2));
    }
}

TEST_F(DrawingFileTest, AFileWithOneInvalidTextLineLoadsWithoutLines) {
    TSldParts p;
    TTextLine bad = Line("x", 0, 1, 1);
    bad.Height = 0.0f;
    p.Lines = {bad};
    p.B = Bytes(Pattern(443, 1));
    WriteFile("L.SLD", BuildSld(p));
    ASSERT_TRUE(LoadDrawing("L.SLD", 0));
    EXPECT_EQ(+TextStore.DrawingHeader.LineCount, 0);
    EXPECT_EQ(ReadFile(kTextLinesFile).size(), 379u);
}

TEST_F(DrawingFileTest, ANoteLineLongerThanItsFieldIsNoNote) {
    // Older versions convert the note's characters: a length byte of up to 255 must not take the
    // conversion past the 50 characters of its line. Such a note is no note, in every version.
    for (uint8_t version : {uint8_t{4}, uint8_t{8}, uint8_t{10}}) {
        SCOPED_TRACE(int(version));
        TSldParts p;
        p.Version = version;
        p.Header.Note[0] = "kept?";
        p.Header.Note[2] = "long";
        p.Header.Note[2].len = 255;
        p.Lines = {Line("text", 0, 1, 1)};
        p.B = Bytes(Pattern(443, 1));
        WriteFile("N.SLD", BuildSld(p));
        for (uint8_t flags : {uint8_t{0}, uint8_t{1}}) ASSERT_TRUE(LoadDrawing("N.SLD", flags));
        for (const auto& line : TextStore.DrawingHeader.Note) EXPECT_EQ(+line.len, 0);
        EXPECT_EQ(CountTextLines(-1), 2);
    }
    // The store's own header is read the same way.
    TTextHeader h = TextStore.DrawingHeader;
    h.Note[1].len = 51;
    std::string store = ReadFile(kTextLinesFile);
    std::memcpy(store.data(), static_cast<const void*>(&h), kTextHeaderSize);
    WriteFile(kTextLinesFile, store);
    LoadTextHeader();
    EXPECT_EQ(+TextStore.DrawingHeader.Note[1].len, 0);
}

TEST_F(DrawingFileTest, EveryTextLineIsBroughtIntoRangeBeforeItsFontIsChecked) {
    // Two lines and more are checked like one: a font name or text longer than its field is cut
    // to it, values out of range take their defaults, a line left without text goes.
    TTextLine longFont = Line("font", 0, 1, 1);
    longFont.FontName.len = 200;
    TTextLine longText = Line("text", 1, 2, 2);
    longText.Text.len = 180;
    TTextLine badHeight = Line("height", 2, 3, 3);
    badHeight.Height = std::numeric_limits<float>::quiet_NaN();
    TSldParts p;
    p.Lines = {longFont, longText, badHeight, Line("plain", 0, 4, 4)};
    p.B = Bytes(Pattern(443, 1));
    WriteFile("T.SLD", BuildSld(p));
    // The cut font name "G1500010.HZE" is installed: no chooser opens.
    ASSERT_TRUE(LoadDrawing("T.SLD", 0));
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(+TextStore.DrawingHeader.LineCount, 3);
    const std::string store = ReadFile(kTextLinesFile);
    ASSERT_EQ(store.size(), size_t(kTextHeaderSize + 3 * kTextLineSize));
    std::vector<TTextLine> lines(3);
    for (size_t i = 0; i < 3; ++i)
        std::memcpy(static_cast<void*>(&lines[i]),
                    store.data() + kTextHeaderSize + i * kTextLineSize, kTextLineSize);
    EXPECT_EQ(lines[0].FontName.view(), "G1500010.HZE");
    EXPECT_EQ(lines[0].Text.view(), "font");
    EXPECT_EQ(lines[1].Text.view(), "height");
    EXPECT_EQ(+lines[1].Height, 10.0f);
    EXPECT_EQ(lines[2].Text.view(), "plain");
}

TEST_F(DrawingFileTest, MergingAddsLinesAndLayersAndRelinksFeatures) {
    PutLayer(0, Square(0, 0, 1));
    PutLayer(2, {});
    TextStore.DrawingHeader.Note[0] = "my note";
    PutTextLines({Line("mine", 0, 1, 1)});
    WriteFile(
        kFeatureStoreFile,
        "#000001\r\nA1\r\n#000002\r\nA2\r\n#000003\r\nA3\r\n#000004\r\nA4\r\n#000005\r\nA5\r\n");
    View.WorkArea = TAreaRect{{0, 0, 0}, {0, 100, 50}};
    SetActiveLayer(2);

    TSldParts p;
    p.Header.AreaXMax = 999;
    p.Header.Note[0] = "their note";
    p.Lines = {Line("theirs", 1, 2, 2)};
    p.A = {R(11, 1, 1, -1001), R(10, 2, 2),        R(11, 3, 3, -1002),
           R(10, 4, 4),        R(11, 5, 5, -1008), R(10, 6, 6)};
    p.B = Bytes(Pattern(443, 1));
    p.E = "#000001\r\nB1\r\n#000002\r\nB2\r\n#000008\r\nB8\r\n";
    WriteFile("MERGE.SLD", BuildSld(p));
    ASSERT_TRUE(LoadDrawing("MERGE.SLD", 1));

    // Records before any marker go to the active layer; taken ids are renumbered, free ones kept.
    EXPECT_TRUE(
        SameRecords(ReadRecords(Layer(2)), {R(11, 1, 1, -1006), R(10, 2, 2), R(11, 3, 3, -1007),
                                            R(10, 4, 4), R(11, 5, 5, -1008), R(10, 6, 6)}));
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), Square(0, 0, 1)));
    Str255 line;
    ReadFeatureSection(6, line);
    EXPECT_EQ(line.view(), "B1");
    ReadFeatureSection(7, line);
    EXPECT_EQ(line.view(), "B2");
    ReadFeatureSection(8, line);
    EXPECT_EQ(line.view(), "B8");
    ReadFeatureSection(1, line);
    EXPECT_EQ(line.view(), "A1");
    EXPECT_EQ(ReadFile(kMergedFeatureSections), p.E);
    // The drawing in work keeps its work area and note and gains the merged line.
    EXPECT_EQ(+View.WorkArea.upperRight.X, 100.0f);
    EXPECT_EQ(TextStore.DrawingHeader.Note[0].view(), "my note");
    EXPECT_EQ(CountTextLines(-1), 2);
    EXPECT_EQ(+TextStore.DrawingHeader.LineCount, 2);
}

TEST_F(DrawingFileTest, AFailedSaveKeepsThePreviousFileAndTheDrawing) {
    MakeRichDrawing();
    WriteFile("KEEP.SLD", "the previous drawing");
    const TWorkFiles before = Capture();
    struct Case {
        host::FileOp op;
        const char* name;
    } cases[] = {{host::FileOp::Write, "KEEP.SLD~"},
                 {host::FileOp::Create, "KEEP.SLD~"},
                 {host::FileOp::Rename, "KEEP.SLD"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.op));
        host::InjectFileFault({c.op, c.name, ENOSPC});
        AnswerBoxes();
        EXPECT_FALSE(WriteDrawingFile("", "KEEP.SLD", 255));
        host::ClearFileFaults();
        EXPECT_NE(TakeBox().find(GetText(4457, -39).str()), std::string::npos);
        EXPECT_EQ(ReadFile("KEEP.SLD"), "the previous drawing");
        EXPECT_FALSE(Exists("KEEP.SLD~"));
        EXPECT_TRUE(Capture() == before);
        PendingErrorCode = Code(ErrorCode::None);
    }
    ASSERT_TRUE(WriteDrawingFile("", "KEEP.SLD", 255));
    EXPECT_NE(ReadFile("KEEP.SLD"), "the previous drawing");
}

TEST_F(DrawingFileTest, ADamagedOrForeignFileLeavesTheDrawingUntouchedAndSaysWhy) {
    MakeRichDrawing();
    ASSERT_TRUE(WriteDrawingFile("", "GOOD.SLD", 255));
    const std::string good = ReadFile("GOOD.SLD");
    const TWorkFiles before = Capture();
    auto patched = [&](size_t offset, int32_t value) {
        std::string s = good;
        std::memcpy(s.data() + offset, &value, 4);
        return s;
    };
    struct Case {
        const char* what;
        std::string bytes;
        uint16_t message;
    } cases[] = {
        {"short", good.substr(0, 200), 4452},
        {"picture", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(600, 'x'), 4453},
        {"cut off", good.substr(0, good.size() - 100), 4454},
        {"sections out of order", patched(85, 100), 4454},
        {"torn records", patched(81, 379 + 320 + 13 * 3 + 5), 4455},
        {"text beyond A", patched(77, 379 + 100), 4453},
        // A file that goes on beyond the end its header gives is not read at all.
        {"longer than its header says", good + std::string(4096, '\0'), 4454},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("BAD.SLD", c.bytes);
        AnswerBoxes();
        EXPECT_FALSE(LoadDrawing("BAD.SLD", 0));
        const std::string box = TakeBox();
        EXPECT_NE(box.find(GetText(4456, -39).str()), std::string::npos) << box;
        EXPECT_NE(box.find(GetText(static_cast<int16_t>(c.message), -39).str()), std::string::npos)
            << box;
        EXPECT_TRUE(Capture() == before);
    }
    AnswerBoxes();
    EXPECT_FALSE(LoadDrawing("MISSING.SLD", 0));
    EXPECT_NE(TakeBox().find(GetText(4451, -39).str()), std::string::npos);
    EXPECT_TRUE(Capture() == before);
}

TEST_F(DrawingFileTest, AnUnknownFontIsReplacedOnceForAllLinesOfTheLoad) {
    TSldParts p;
    TTextLine a = Line("one", 0, 1, 1), b = Line("two", 0, 2, 2);
    a.FontName = b.FontName = "GONE.HZE";
    p.Lines = {a, b, Line("three", 0, 3, 3)};
    p.B = Bytes(Pattern(443, 1));
    WriteFile("F.SLD", BuildSld(p));
    // The chooser lists the fonts by file name from DUPLEX.HZE on; the fifth is ITALIC.HZE.
    for (int i = 0; i < 4; ++i) Host().ScriptKey(Key(host::VkDown, 80, true));
    Host().ScriptKey(Key(host::VkReturn, 28));
    ASSERT_TRUE(LoadDrawing("F.SLD", 0));
    EXPECT_TRUE(Host().ScriptDone());
    const std::string hs = ReadFile(kTextLinesFile);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(hs.substr(379 + size_t(i) * 219 + 9, size_t(hs[379 + size_t(i) * 219 + 8])),
                  i < 2 ? "ITALIC.HZE" : "G1500010.HZE");

    // Cancelling at the question leaves the drawing as it was.
    const TWorkFiles before = Capture();
    Host().ScriptKey(Key(host::VkEscape, 1)); // no font chosen
    Host().ScriptWait(50);
    Host().ScriptText("J"); // cancel the load
    EXPECT_FALSE(LoadDrawing("F.SLD", 0));
    EXPECT_TRUE(Capture() == before);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TEST_F(DrawingFileTest, AKillAtAnyStepOfTheSaveLeavesTheOldOrTheNewDrawingWhole) {
    MakeRichDrawing();
    ASSERT_TRUE(WriteDrawingFile("", "NEW.SLD", 255));
    const std::string fresh = ReadFile("NEW.SLD");
    int kills = 0;
    for (int step = 1; step < 2000; ++step) {
        SCOPED_TRACE(step);
        WriteFile("KEEP.SLD", "the previous drawing");
        const KillResult result =
            RunKilledAtStep(step, [] { WriteDrawingFile("", "KEEP.SLD", 255); });
        ASSERT_NE(result, KillResult::Crashed);
        const std::string now = ReadFile("KEEP.SLD");
        EXPECT_TRUE(now == "the previous drawing" || now == fresh);
        // The next start removes what the save had begun.
        RemoveDrawingSaveLeftovers(Program.WorkFolder.view());
        EXPECT_FALSE(Exists("KEEP.SLD~"));
        if (result == KillResult::Finished) {
            EXPECT_EQ(now, fresh);
            break;
        }
        ++kills;
    }
    EXPECT_GE(kills, 10);
    // Only the drawings' temporaries go.
    WriteFile("PROJECT/A.SLD~", "x");
    WriteFile("notes.txt~", "mine");
    RemoveDrawingSaveLeftovers((Program.WorkFolder + "PROJECT\\").view());
    EXPECT_FALSE(Exists("PROJECT/A.SLD~"));
    EXPECT_TRUE(Exists("notes.txt~"));
}

TEST_F(DrawingFileTest, WhatAKilledSaveLeftInAFolderGoesWithTheNextSaveThere) {
    MakeRichDrawing();
    // A save of a large drawing in the user's own folder, killed on the way.
    std::filesystem::create_directories(Path("DRAWINGS"));
    WriteFile("DRAWINGS/BIG.SLD", "the drawing before");
    WriteFile("DRAWINGS/BIG.SLD~", std::string(1 << 20, 'x'));
    WriteFile("DRAWINGS/notes.txt~", "mine");
    const std::string folder = std::string(Program.WorkFolder.view()) + "DRAWINGS\\";
    ASSERT_TRUE(WriteDrawingFile("", folder + "OTHER.SLD", 255));
    EXPECT_FALSE(Exists("DRAWINGS/BIG.SLD~"));
    EXPECT_FALSE(Exists("DRAWINGS/OTHER.SLD~"));
    EXPECT_EQ(ReadFile("DRAWINGS/BIG.SLD"), "the drawing before");
    EXPECT_EQ(ReadFile("DRAWINGS/notes.txt~"), "mine");
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
