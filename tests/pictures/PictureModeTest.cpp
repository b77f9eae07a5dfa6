// The picture mode: its table (every command of the mode reached, the others ignored), the
// workspace loop, the information panel, and the scanner command with its program menu, the
// forgetting of a program that is gone, and the hand-over of the picture the program leaves.
#include "tests/pictures/ScanFixtures.h"
#include "tests/vectordata/DrawingFixture.h"

#include "kernel/EngineFiles.h"
#include "kernel/scan/ScanBitmap.h"
#include "pictures/PictureMode.h"
#include "pictures/ScanDisplay.h"
#include "platform/FrameServices.h"
#include "platform/HCursor.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/LanguageWords.h"
#include "platform/ParamDefaults.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/ScanSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

namespace fs = std::filesystem;

// The commands of the mode.
const std::vector<uint16_t> kModeCommands = {1092, 1105, 1106, 1107, 7926, 8002, 8003, 8201,
                                             8202, 8203, 8205, 8206, 8207, 8210, 8211, 8212,
                                             8213, 8214, 8215, 8217, 8218, 8219, 8220, 8221};

class PictureModeTest : public DrawingTest {
  protected:
    void SetUp() override {
        DrawingTest::SetUp();
        SetDefaultParams();
        ScanState = TScanState{};
    }
    // The picture as the scan bitmap with its settings, as an import leaves it.
    void PutScan(const TScanPicture& p, int32_t dpi) {
        ASSERT_TRUE(SaveScanPicture<QuietIo>(Path(kScanBitmapFile).string(), p));
        TScanSettings s = ReadGroup<TScanSettings>();
        s.Width = p.Width, s.Height = p.Height, s.Resolution = dpi;
        WriteGroup(s);
        LoadScanSettings();
    }
    TScanPicture ScanNow() {
        TScanPicture p;
        EXPECT_TRUE(LoadScanPicture<QuietIo>(Path(kScanBitmapFile).string(), ScanState.ScanWidth,
                                             ScanState.ScanHeight, p));
        return p;
    }
    void SetScanProgram(const std::string& path) {
        TScanProgramSettings s{};
        s.ProgramPath = Str255(path);
        WriteGroup(s);
    }
    // A shell script in the program folder, runnable, as the scan program.
    std::string Script(const std::string& name, const std::string& body) {
        WriteFile(name, "#!/bin/sh\n" + body);
        fs::permissions(Path(name), fs::perms::owner_all);
        return Path(name).string();
    }
    size_t Placeholders() {
        const std::string j = ReadFile("MENUREC.TXT");
        size_t n = 0;
        const std::string word = LanguageWord(kWordNotAvailable).str();
        for (size_t at = j.find(word); at != std::string::npos; at = j.find(word, at + 1)) ++n;
        return n;
    }
};

TEST_F(PictureModeTest, TheTableHoldsEveryCommandOfTheModeAndIgnoresTheOthers) {
    std::set<uint16_t> held;
    for (const auto& row : PictureModeRows())
        for (uint32_t c = row.first; c <= row.last; ++c) held.insert(static_cast<uint16_t>(c));
    EXPECT_EQ(held, std::set<uint16_t>(kModeCommands.begin(), kModeCommands.end()));
    // Numbers between and beside them do nothing, the two gaps of the range included.
    for (uint16_t c : {8204, 8216, 8001, 8004, 8200, 8208, 8209, 8222, 1108, 642, 9917})
        EXPECT_FALSE(RunPictureModeCommand(c)) << c;
}

TEST_F(PictureModeTest, EveryCommandRunsWithEscAtHandAndNoneIsAPlaceholder) {
    PutScan(PbmFixture("scan100.pbm"), 300);
    const size_t before = Placeholders();
    for (uint16_t c : kModeCommands) {
        for (int i = 0; i < 6; ++i) {
            Host().ScriptWait(40);
            Host().ScriptKey(Key(host::VkEscape, 1));
        }
        bool ended = true;
        try {
            EXPECT_TRUE(RunPictureModeCommand(c)) << c;
        } catch (const host::ScriptExhausted&) {
            ended = false;
        }
        Host().ClearScript();
        EXPECT_TRUE(ended) << "command " << c << " waits for more than Esc";
        EXPECT_LE(PendingErrorCode, 1) << c;
        PendingErrorCode = Code(ErrorCode::None);
        EXPECT_EQ(Placeholders(), before) << "command " << c << " is not available";
        // Whatever a command cancelled, the scan bitmap is still one.
        if (c != 8002 && c != 8003) EXPECT_TRUE(ScanBitmapPresent()) << c;
    }
}

// The loop fed by a menu loop that hands over one command after the other.
std::vector<uint16_t> Fed;
struct TSeen {
    int workspace = -1, cursor = -1, saved = -1;
    int16_t pendingAtRead = -1;
};
TSeen Seen;
void Feed() {
    Seen.workspace = Program.Workspace;
    Seen.cursor = Cursor.CursorKind;
    Seen.saved = Cursor.CursorKindSaved;
    Seen.pendingAtRead = PendingErrorCode;
    Program.CurrentCommand = Fed.empty() ? 9998 : Fed.front();
    if (!Fed.empty()) Fed.erase(Fed.begin());
}

TEST_F(PictureModeTest, TheWorkspaceRunsUntil9998AndClearsTheErrorOfEachCommand) {
    PutScan(PbmFixture("scan100.pbm"), 300);
    const auto loop = FrameServices.ShowMainMenuLoop;
    FrameServices.ShowMainMenuLoop = Feed;
    // 8216 and 8204 are ignored; the picture export is cancelled by its file dialog; the error
    // a command leaves is cleared before the next command is read.
    Fed = {8216, 8204, 8203, 8216};
    Seen = TSeen{};
    PendingErrorCode = Code(ErrorCode::Cancelled);
    ScriptEscapes(4);
    PictureModeWorkspace(17);
    Host().ClearScript();
    FrameServices.ShowMainMenuLoop = loop;
    EXPECT_EQ(Seen.workspace, WorkspaceScanner);
    EXPECT_EQ(Seen.cursor, 5);
    EXPECT_EQ(Seen.saved, 5);
    EXPECT_EQ(Seen.pendingAtRead, 0);
    EXPECT_TRUE(Fed.empty());
    EXPECT_EQ(Program.Workspace, WorkspaceDrawing);
    EXPECT_EQ(Placeholders(), 0u);
    // The mode leaves the scan bitmap and its settings for the next time.
    EXPECT_TRUE(ScanBitmapPresent());
    EXPECT_EQ(ReadGroup<TScanSettings>().Width, ScanState.ScanWidth);
}

TEST_F(PictureModeTest, TheInformationPanelShowsTheSizeResolutionAndActiveLayer) {
    struct Case {
        bool scan;
        int32_t dpi;
        int16_t layer;
        std::string size;
    };
    const TScanPicture p = PbmFixture("scan100.pbm");
    for (const Case& k :
         {Case{false, 300, 0, ""}, Case{true, 300, 2, "104x23"}, Case{true, 1200, 3, "104x23"}}) {
        DeleteFileIfExists(Path(kScanBitmapFile).string());
        ScanState = TScanState{};
        ScanState.ScanResolution = k.dpi;
        if (k.scan) PutScan(p, k.dpi);
        SetActiveLayer(k.layer);
        TLabelValue pairs[7];
        ScanInfoPairs(pairs);
        const std::string size = k.scan ? k.size : GetText(279, -39).str();
        EXPECT_EQ(pairs[0].label.str(), size);
        EXPECT_EQ(pairs[1].label.str(), GetText(292, -39).str());
        EXPECT_EQ(pairs[1].value.str(), std::to_string(k.dpi));
        EXPECT_EQ(pairs[2].label.str(), GetText(190, -39).str());
        EXPECT_EQ(pairs[2].value.str(), std::to_string(k.layer));
        ShowScanInfoPanel();
    }
}

TEST_F(PictureModeTest, TheOutputOfTheScanProgramIsFoundInItsOrder) {
    struct Case {
        std::vector<const char*> present;
        std::string found;
    };
    const Case cases[] = {
        {{}, "unchanged"},
        {{kScanOutputTif}, kScanOutputTif},
        {{kScanOutputBmp, kScanOutputTif}, kScanOutputBmp},
        {{kScanOutputPcx, kScanOutputBmp, kScanOutputTif}, kScanOutputPcx},
        {{kScanOutputPcx, kScanOutputTif}, kScanOutputPcx},
    };
    for (const Case& k : cases) {
        for (const char* f : {kScanOutputPcx, kScanOutputBmp, kScanOutputTif})
            DeleteFileIfExists(Path(f).string());
        for (const char* f : k.present) WriteFile(f, "x");
        Str255 name("unchanged");
        FindScanOutputFile(name);
        EXPECT_EQ(name.str(), k.found) << k.present.size();
    }
    // The names are found however the file system spells them.
    DeleteFileIfExists(Path(kScanOutputPcx).string());
    DeleteFileIfExists(Path(kScanOutputTif).string());
    DeleteFileIfExists(Path(kScanOutputBmp).string());
    std::string lower = kScanOutputTif;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    WriteFile(lower, "x");
    Str255 name;
    FindScanOutputFile(name);
    EXPECT_EQ(name.str(), kScanOutputTif);
}

TEST_F(PictureModeTest, AScanProgramThatIsGoneIsForgotten) {
    const std::string there = Script("scan.sh", "exit 0\n");
    SetScanProgram(there);
    EXPECT_EQ(CurrentScanProgram().str(), there);
    EXPECT_EQ(ReadGroup<TScanProgramSettings>().ProgramPath.str(), there);
    fs::remove(Path("scan.sh"));
    EXPECT_TRUE(CurrentScanProgram().Empty());
    EXPECT_TRUE(ReadGroup<TScanProgramSettings>().ProgramPath.Empty());
}

TEST_F(PictureModeTest, TheScannerMenuOffersTheProgramOnceOneIsChosen) {
    const std::string program = Script("my scan.sh", "exit 0\n");
    static std::string chosen;
    chosen = program;
    const auto choose = FrameServices.ChooseFile;
    FrameServices.ChooseFile = [](const Str255& name, const Str255& ext, uint8_t fileClass,
                                  uint8_t mode, Str255& path) {
        // An empty default name, the program extension, file class 0, open mode.
        EXPECT_TRUE(name.Empty());
        EXPECT_EQ(ext.str(), ".EXE");
        EXPECT_EQ(fileClass, 0);
        EXPECT_EQ(mode, 0);
        path = Str255(chosen);
    };
    SetScanProgram("");
    struct TMenuSeen {
        int entries = -1;
        std::string texts;
    } seen;
    auto look = [this, &seen](int entry) {
        Host().ScriptWait(40);
        Host().ScriptCall([this, &seen, entry] {
            seen.entries = OpenIconMenuEntries();
            seen.texts = OpenIconMenuTexts();
            if (entry == 0) {
                Host().Input().Key(Key(host::VkEscape, 1));
                return;
            }
            const TButtonRect r = IconMenuEntryRect(entry);
            const int x = (r.x1 + r.x2) / 2, y = (r.y1 + r.y2) / 2;
            Host().Input().MouseMove(x, y);
            Host().Input().MouseButtonEvent(host::MouseButton::Left, true, x, y);
        });
        Host().ScriptWait(40);
        Host().ScriptCall([this] {
            Host().Input().MouseButtonEvent(host::MouseButton::Left, false, Cursor.MouseX,
                                            Cursor.MouseY);
        });
        for (int i = 0; i < 3; ++i) {
            Host().ScriptWait(40);
            Host().ScriptKey(Key(host::VkEscape, 1));
        }
    };
    // Nothing set: one entry, the program choice.
    look(1);
    ScannerCommand();
    Host().ClearScript();
    EXPECT_EQ(seen.entries, 1);
    EXPECT_NE(seen.texts.find(GetText(1706, -39).str()), std::string::npos) << seen.texts;
    EXPECT_EQ(ReadGroup<TScanProgramSettings>().ProgramPath.str(), program);
    // Now the program's path comes first; Esc changes nothing.
    look(0);
    ScannerCommand();
    Host().ClearScript();
    EXPECT_EQ(seen.entries, 2);
    const size_t path = seen.texts.find(program),
                 choice = seen.texts.find(GetText(1706, -39).str());
    ASSERT_NE(path, std::string::npos) << seen.texts;
    EXPECT_LT(path, choice);
    EXPECT_EQ(ReadGroup<TScanProgramSettings>().ProgramPath.str(), program);
    FrameServices.ChooseFile = choose;
}

TEST_F(PictureModeTest, TheScanProgramsPictureBecomesTheScanAndStaleScansAreNeverTaken) {
    const TScanPicture before = PbmFixture("scan100.pbm");
    PutScan(before, 300);
    const std::string fixtures = (fs::path(SourceDir()) / "tests/pictures/data").string();
    struct Case {
        const char* leaves; // the fixture the program copies, or none
        const char* as;
    };
    for (const Case& k : {Case{nullptr, nullptr}, Case{"scan100.pcx", kScanOutputPcx},
                          Case{"scan100_mh.tif", kScanOutputTif}}) {
        PutScan(PbmFixture("scan33.pbm"), 300);
        // Outputs of an earlier scan lie in the folder.
        for (const char* f : {kScanOutputPcx, kScanOutputBmp, kScanOutputTif})
            WriteFile(f, std::string(ReadFile(kScanBitmapFile)));
        const std::string body =
            k.leaves ? "cp '" + fixtures + "/" + k.leaves + "' " + k.as + "\n" : "exit 0\n";
        const std::string program = Script("scan.sh", body);
        RunScanProgram(Str255(program));
        if (!k.leaves) {
            // Nothing new: the old outputs are gone and the scan bitmap stays.
            for (const char* f : {kScanOutputPcx, kScanOutputBmp, kScanOutputTif})
                EXPECT_FALSE(Exists(f)) << f;
            EXPECT_EQ(DifferentPixels(ScanNow(), PbmFixture("scan33.pbm")), 0);
            continue;
        }
        // Only the program's own output is there, and it is the scan bitmap now.
        for (const char* f : {kScanOutputPcx, kScanOutputBmp, kScanOutputTif})
            EXPECT_EQ(Exists(f), std::string(f) == k.as) << f;
        TScanPicture expected = PbmFixture("scan100.pbm");
        EXPECT_EQ(ScanState.ScanWidth, expected.Width) << k.leaves;
        EXPECT_EQ(ScanState.ScanHeight, expected.Height) << k.leaves;
        EXPECT_EQ(DifferentPixels(ScanNow(), expected), 0) << k.leaves;
    }
    // The program ran from the group's path, one argument however many blanks it holds.
    ASSERT_FALSE(Host().spawned.empty());
    EXPECT_EQ(Host().spawned.back().size(), 1u);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
