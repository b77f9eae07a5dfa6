// The file dispatcher's rows: every import merges a pending selection back and takes its undo
// snapshot first, every export reaches its operation, and a pending error is shown at the end
// whatever the command.
#include "frame/FileDispatcher.h"
#include "tests/vectordata/DrawingFixture.h"

#include "exchange/ExchangeServices.h"
#include "frame/ParamLoad.h"
#include "frame/pVumo.h"
#include "platform/DefaultRecords.h"
#include "platform/HGRAF.h"
#include "platform/LanguageWords.h"
#include "state/ErrorCodes.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Undo.h"

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class FileDispatch : public DrawingTest {
  public:
    void SetUp() override {
        DrawingTest::SetUp();
        LoadParamFile();
    }
    bool Run(uint16_t command, std::string_view file = kVekAR1) {
        Program.CurrentCommand = command;
        const bool handled = DispatchFileCommand(command, file, false);
        EXPECT_TRUE(Host().ScriptDone()) << command << ": every scripted answer was used";
        return handled;
    }
    bool Journaled(uint16_t command, const std::string& text) {
        char head[16];
        std::snprintf(head, sizeof head, "#%04d : ", command);
        return ReadFile("MENUREC.TXT").find(head + text) != std::string::npos;
    }
};

TEST_F(FileDispatch, ImportsMergeTheSelectionBackAndAreOneUndoStep) {
    struct Case {
        uint16_t command;
        bool allLayers; // the undo snapshot holds every layer, not only the active one
    };
    const Case cases[] = {
        {3002, false}, {3003, false}, {3006, true},  {3007, false}, {3008, true},
        {3009, true},  {3014, true},  {3016, false}, {3017, false}, {3018, false},
        {3019, false}, {3021, true},  {3022, true},  {3023, true},  {3024, true},
        {3026, true},  {3027, true},  {3028, false}, {3029, false}, {3030, false},
    };
    const auto layer0 = Square(0, 0, 5), layer1 = Square(20, 0, 5), selection = Square(40, 0, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        PutLayer(0, layer0);
        PutLayer(1, layer1);
        WriteRecords(Sel(), selection);
        Drawing.MarkActive = 1;
        Host().ScriptKey(Key(host::VkEscape, 1)); // the file dialog or menu
        if (c.command == 3007) {
            // The PDF import window stays open: Esc and yes leave it.
            Host().ScriptWait(40);
            Host().ScriptKey(Key(host::VkEscape, 1));
            AnswerBoxes(1);
        }
        EXPECT_TRUE(Run(c.command));
        const auto merged = Join({layer0, selection});
        EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), merged)) << "the selection went back";
        EXPECT_EQ(Drawing.MarkActive, 0);
        EXPECT_FALSE(Journaled(c.command, LanguageWord(kWordNotAvailable).str()));
        // Undo gives back the drawing as it was when the import started: the selection stays
        // merged, and the other layers come back only with an all-layers snapshot.
        PutLayer(0, {});
        PutLayer(1, {});
        ASSERT_TRUE(UndoRedo(0));
        EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), merged));
        EXPECT_EQ(ReadRecords(Layer(1)).size(), c.allLayers ? layer1.size() : 0u);
    }
}

TEST_F(FileDispatch, EachExportReachesItsOperation) {
    // Every export runs (3101-3112, 3115, 3117-3119, 3122, 3124-3134) and the hand-over 3113 too;
    // they are tested with their formats.
    // EPS, HP-GL, isel-ADI, DATRON, ZEI, SOR, Baublys and LOG open their first dialog (the
    // options, the file) instead; the machine dialects, the laser, the Roland printer, LANG
    // LDP, the Baublys ".3" export and the export helper their menus; the print at true scale
    // its printer chooser (here: the box that no printer is set up).
    WriteRecords(kVekAR1, Square(0, 0, 5));
    for (uint16_t command : {3101, 3102, 3103, 3108, 3109, 3115, 3117, 3118, 3119, 3122, 3126, 3128,
                             3129, 3130, 3134, 3193}) {
        Host().ScriptKey(Key(host::VkEscape, 1));
        EXPECT_TRUE(Run(command)) << command;
        EXPECT_FALSE(Journaled(command, LanguageWord(kWordNotAvailable).str())) << command;
    }
    // The picture export of a path asks for the picture's name first.
    WriteRecords(kVekAR1, Square(0, 0, 5));
    Host().ScriptKey(Key(host::VkEscape, 1));
    EXPECT_TRUE(Run(3133));
    EXPECT_FALSE(Journaled(3133, LanguageWord(kWordNotAvailable).str()));
    // NCI writes nothing of an empty path file, ASCII and Generic CADD nothing of a file of
    // fewer than 2 records, a ZEI project nothing of 13 records or fewer: no dialog.
    WriteRecords(kVekAR1, std::vector<TVectorRecord>{});
    EXPECT_TRUE(Run(3125));
    EXPECT_FALSE(Journaled(3125, LanguageWord(kWordNotAvailable).str()));
    WriteRecords(kVekAR1, {R(OpMove, 1, 1)});
    for (uint16_t command : {3105, 3124, 3127}) {
        EXPECT_TRUE(Run(command)) << command;
        EXPECT_FALSE(Journaled(command, LanguageWord(kWordNotAvailable).str())) << command;
    }
    // 3123 is handled and does nothing; numbers outside the rows are not file commands.
    EXPECT_TRUE(Run(3123));
    for (uint16_t command : {3114, 3120, 3099, 3250, 3001, 3031, 9925})
        EXPECT_FALSE(Run(command)) << command;
}

TEST_F(FileDispatch, APendingErrorIsShownAtTheEndHandledOrNot) {
    for (uint16_t command : {3123, 3114}) {
        PendingErrorCode = Code(ErrorCode::VortexTooManyLoops);
        AnswerBoxes(1);
        Run(command);
        EXPECT_NE(TakeBox().find("122"), std::string::npos) << command;
    }
    PendingErrorCode = Code(ErrorCode::None);
    EXPECT_TRUE(Run(3123));
    EXPECT_EQ(TakeBox(), "") << "no error, no box";
}

TEST_F(FileDispatch, ViewCommandsActOnTheGivenFileOrOnTheWholeView) {
    PutLayer(0, Square(0, 0, 5));
    WriteRecords("OTHER.RO1", Square(200, 300, 40));
    for (uint16_t command : {1102, 1105, 1111}) {
        // On the active layer file the whole view, and the mark-objects button is pressed.
        // (pressing it makes the mark command current).
        EXPECT_TRUE(Run(command, CurrentLayerFileName().view())) << command;
        EXPECT_EQ(Program.CurrentCommand, 41) << command;
        // On another file that file alone; the button stays.
        EXPECT_TRUE(Run(command, "OTHER.RO1")) << command;
        EXPECT_EQ(Program.CurrentCommand, command);
    }
    // Zooming to the extents of another file shows that file.
    int16_t sx = 0, sy = 0;
    WorldToScreen(220, 320, sx, sy);
    EXPECT_TRUE(sx > View.ViewPort[0] && sx < View.ViewPort[2] && sy > View.ViewPort[1] &&
                sy < View.ViewPort[3])
        << sx << ", " << sy;
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
