// The layer work files: names, the family tests, counts, the content flags, the reset by flag
// bits and the side panel pick.
#include "tests/vectordata/DrawingFixture.h"

#include "frame/pVumo.h"
#include "platform/HCursor.h"
#include "state/FrameAreas.h"
#include "state/HScreenLayout.h"
#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Undo.h"

#include <cctype>
#include <cstring>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class LayerWork : public DrawingTest {};

TEST_F(LayerWork, NamesOfTheFamilies) {
    const std::string folder(Program.WorkFolder.view());
    EXPECT_EQ(LayerFileName(-3).str(), folder + DrawingLayerFileName(0));
    EXPECT_EQ(LayerFileName(60).str(), folder + DrawingLayerFileName(60));
    LayerFiles.HighestLayer = 9;
    EXPECT_EQ(RelLayFileName(60).str(), folder + LayerReliefFileName(9));
    EXPECT_EQ(WLayerFileName(12).str(), folder + ToolLayerFileName(12));
    EXPECT_EQ(CurrentLayerFileName().str(), folder + DrawingLayerFileName(0));
}

TEST_F(LayerWork, FamilyTestsLookAtTheirOwnRanges) {
    WriteRecords(ToolLayerFileName(7), {R(11, 1, 1)});
    EXPECT_TRUE(AnyLayerFileInUse(1)) << "the tool-path family is tested 0 .. 15";
    EXPECT_FALSE(AnyLayerFileNotEmpty(1)) << "but only 0 .. HighestLayer (3) here";
    WriteRecords(PhotoLayerFileName(2), {R(11, 1, 1)});
    EXPECT_TRUE(AnyLayerFileNotEmpty(2));
    EXPECT_FALSE(AnyLayerFileInUse(0));
    EXPECT_FALSE(AnyLayerFileInUse(5));
    RefreshLayerDataFlags();
    EXPECT_EQ(Drawing.ToolPathFilesHoldData, 0);
    EXPECT_EQ(Drawing.PhotoLayerFilesHoldData, 1);
}

TEST_F(LayerWork, CountsAndContentFlags) {
    PutLayer(2, Square(0, 0, 1));
    EXPECT_EQ(LayerRecordCountOf(2), 5);
    EXPECT_EQ(TotalLayerRecords(), 5);
    bool vectors = false, text = true;
    std::string hs(597, '\0');
    const int16_t two = 2;
    std::memcpy(hs.data() + 35, &two, 2);
    WriteFile(kTextLinesFile, hs);
    GetDrawingContentFlags(vectors, text);
    EXPECT_TRUE(vectors);
    EXPECT_FALSE(text) << "597 bytes hold no text whatever the header says";
    WriteFile(kTextLinesFile, hs + std::string(10, '\0'));
    GetDrawingContentFlags(vectors, text);
    EXPECT_TRUE(text);
    EXPECT_TRUE(HasTextLines());
}

// Whole-drawing operations take the frame only while it is shown and holds more than three
// records, and the text lines whenever the header counts any.
TEST_F(LayerWork, TheFrameAndTheTextLinesOfWholeDrawingOperations) {
    const auto frame = [] {
        Str255 name;
        GetFrameFileName(name);
        return std::string(name.view());
    };
    WriteFile(kFrameFile, std::string(4 * 13, '\0'));
    Params.ViewOptionFlags = 0;
    EXPECT_EQ(frame(), "") << "the frame is not shown";
    Params.ViewOptionFlags = 0x40;
    EXPECT_NE(frame().find(kFrameFile), std::string::npos);
    WriteFile(kFrameFile, std::string(3 * 13, '\0'));
    EXPECT_EQ(frame(), "") << "three records are no frame";

    std::string header(379, '\0');
    const int16_t two = 2;
    std::memcpy(header.data() + 35, &two, 2);
    WriteFile(kTextLinesFile, header);
    EXPECT_TRUE(HasTextLines()) << "the header's count alone says so";
    WriteFile(kTextLinesFile, header.substr(0, 378));
    EXPECT_FALSE(HasTextLines());
}

TEST_F(LayerWork, ResetByFlagBits) {
    PutLayer(1, Square(0, 0, 1));
    WriteRecords(Sel(), Square(5, 5, 1));
    Drawing.MarkActive = 1;
    WriteFile(kFeatureStoreFile, "x");
    WriteFile(CamQueueFileName(1), "x");
    // Other files, and one that holds the queue's name in another spelling, stay.
    std::string other = CamQueueFileName(2);
    for (char& c : other) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    WriteFile(other, "x");
    WriteFile("KEEP.TMP", "x");
    WriteFile(FeatureReliefFileName("000001"), "x");
    Params.Image = std::make_unique<TParamImage>();
    ResetDrawingData(0x2000);
    EXPECT_EQ(ReadRecords(Layer(1)).size(), 5u) << "0x2000 alone without its switch does nothing";
    ResetDrawingData(0x2 | 0x4 | 0x8);
    EXPECT_TRUE(ReadRecords(Layer(1)).empty());
    EXPECT_EQ(LayerRecordCountOf(1), 0);
    EXPECT_EQ(Drawing.MarkActive, 0);
    EXPECT_TRUE(ReadRecords(Sel()).empty());
    EXPECT_EQ(ReadFile(kFeatureStoreFile), "");
    EXPECT_FALSE(Exists(CamQueueFileName(1)));
    EXPECT_TRUE(Exists(other));
    EXPECT_TRUE(Exists("KEEP.TMP"));
    EXPECT_FALSE(Exists(FeatureReliefFileName("000001")));
}

TEST_F(LayerWork, TheLayerStripPicksALayerAndKeepsTheSelection) {
    // The strip at the window's left, below the 86-pixel bars; the view starts further down.
    FrameAreas.ToolbarArea = TAreaRecord{1, 0, 86, 21, 500};
    ScreenLayout.GraphicArea = TAreaRecord{1, 35, 100, 600, 500};
    ScreenLayout.SidePanelLeft = 620;
    WriteRecords(Sel(), Square(5, 5, 1));
    Drawing.MarkActive = 1;
    Cursor.MouseX = 10;
    Cursor.MouseY = 90; // row 0: the active layer itself
    PickLayerFromSidePanel();
    EXPECT_EQ(UndoLevelsHeld(), 0) << "the own row changes nothing";
    Cursor.MouseX = 200; // in the view: no layer row
    Cursor.MouseY = 130;
    PickLayerFromSidePanel();
    EXPECT_EQ(LayerFiles.ActiveLayer, 0);
    Cursor.MouseX = 10;
    Cursor.MouseY = 130; // row 2 of the strip (row 1 if counted from the view's top)
    PickLayerFromSidePanel();
    EXPECT_EQ(LayerFiles.ActiveLayer, 2);
    EXPECT_EQ(Drawing.MarkActive, 1);
    EXPECT_EQ(ReadRecords(Sel()).size(), 5u);
    EXPECT_EQ(UndoLevelsHeld(), 1);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
