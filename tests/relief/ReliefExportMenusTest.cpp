// The relief export menus and the export commands behind them, run as the relief workspace runs
// them over the dome relief: the icon menu, the file dialog and the tolerance answered by script,
// and the files written looked at.
#include "frame/ParamLoad.h"
#include "platform/FrameServices.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/LanguageWords.h"
#include "platform/host/HostFiles.h"
#include "platform/host/HostPng.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/ReliefSettings.h"
#include "tests/relief/ReliefCommandFixture.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/Paths.h"
#include "vectordata/ReliefGrid.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

std::string RunTool(const std::string& command) {
    return CommandOutput(command + " 2>&1");
}

class ReliefExportMenu : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        LoadParamFile();
        saved_ = FrameServices.ChooseFile;
        asked_.clear();
    }
    void TearDown() override {
        FrameServices.ChooseFile = saved_;
        ReliefCommandSession::TearDown();
    }
    // The file dialog answers with this file of the program folder and keeps the extension asked.
    void Answer(const std::string& name) {
        answer_ = name.empty() ? std::string() : std::string(Program.WorkFolder.view()) + name;
        FrameServices.ChooseFile = [](const Str255&, const Str255& extension, uint8_t, uint8_t,
                                      Str255& out) {
            asked_.push_back(extension.str());
            out = Str255(answer_);
        };
    }
    std::string Journal() const { return ReadFile("MENUREC.TXT"); }
    static inline std::string answer_;
    static inline std::vector<std::string> asked_;
    decltype(FrameServices.ChooseFile) saved_{};
};

TEST_F(ReliefExportMenu, EachMeshEntryWritesItsFormWithTheToleranceAsked) {
    const struct {
        int entry;
        const char* file;
        const char* extension;
        const char* start; // the file's first bytes
    } cases[] = {
        {2, "CAD.STL", ".STL", "TLV: "},
        {3, "CLOSED.STL", ".STL", "TLV: "},
        {4, "JOINED.STL", ".STL", "TLV: "},
        {5, "FACES.DXF", ".DXF", "999\r\n"},
        {11, "SURF.VDA", ".VDA", "VDADAT    = HEADER / 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Answer(c.file);
        Menu(c.entry);
        Type({"0.05"});
        Program.CurrentCommand = 3310; // as the workspace's loop sets it
        Run(3310);
        EXPECT_EQ(asked_.back(), c.extension);
        const std::string bytes = ReadFile(c.file);
        ASSERT_GT(bytes.size(), 200u);
        EXPECT_EQ(bytes.substr(0, std::strlen(c.start)), c.start);
        EXPECT_FLOAT_EQ(ReadGroup<TReliefExportSettings>().MeshTolerance, 0.05f);
        EXPECT_EQ(ReadFile(kWorkReliefFile), original_); // the relief stays as it was
        // The journal says which file the export made.
        const std::string journal = Journal();
        const size_t done = journal.rfind("#0000 : " + LanguageWord(kWordFinished).str() + " ");
        ASSERT_NE(done, std::string::npos) << journal;
        EXPECT_NE(journal.find(std::string(c.file) + "\r\n", done), std::string::npos) << journal;
    }
    // The connected STL of the mesh menu, at the tolerance kept from before.
    Answer("MESH.STL");
    Menu(1);
    Type({""});
    Run(3311);
    EXPECT_EQ(ReadFile("MESH.STL").substr(0, 5), "TLV: ");
    EXPECT_EQ(Journal().find(LanguageWord(kWordNotAvailable).str()), std::string::npos);
}

TEST_F(ReliefExportMenu, CancellingTheToleranceOrTheFileWritesNothing) {
    Answer("NONE.STL");
    Menu(2);
    Host().ScriptWait(150);
    Host().ScriptKey(Key(host::VkEscape, 1));
    Run(3310);
    EXPECT_FALSE(std::filesystem::exists(Path("NONE.STL")));
    Answer("");
    Menu(2);
    Run(3310);
    EXPECT_EQ(asked_.size(), 2u);
}

TEST_F(ReliefExportMenu, ThePlainDxfAndTheScannerAndTiffEntries) {
    Answer("GRID.DXF");
    Run(3314);
    const std::string dxf = ReadFile("GRID.DXF");
    // One face per cell of the 121 x 61 dome.
    size_t faces = 0;
    for (size_t at = dxf.find("3DFACE"); at != std::string::npos; at = dxf.find("3DFACE", at + 1))
        ++faces;
    EXPECT_EQ(faces, 120u * 60u);
    Answer("SCAN.DAT");
    Menu(12);
    Run(3310);
    EXPECT_NE(ReadFile("SCAN.DAT").find("NumberDataInLine=121\r\n"), std::string::npos);
    Answer("HEIGHTS.TIF");
    Menu(10);
    Run(3310);
    const std::string tif = ReadFile("HEIGHTS.TIF");
    ASSERT_EQ(tif.size(), 162u + 121u * 61u * 2u);
    EXPECT_EQ(tif.substr(0, 4), std::string("II*\0", 4));
    EXPECT_EQ(Journal().find(LanguageWord(kWordNotAvailable).str()), std::string::npos);
    // JPEG: the BMP picture at quality 90, by way of a BMP beside it that is gone afterwards; a
    // BMP of the same name that was there before stays as it was.
    Answer("DOME.BMP");
    Menu(8);
    Run(3310);
    const std::string bmp = ReadFile("DOME.BMP");
    Answer("DOME.JPG");
    Menu(9);
    Run(3310);
    EXPECT_EQ(asked_.back(), ".JPG");
    EXPECT_EQ(ReadFile("DOME.JPG").substr(0, 2), "\xFF\xD8");
    EXPECT_EQ(ReadFile("DOME.BMP"), bmp);
    EXPECT_FALSE(std::filesystem::exists(Path("DOME_1.BMP")));
    const std::string differ =
        RunTool("/usr/bin/python3 -c \"import sys; from PIL import Image, ImageChops, ImageStat; "
                "j = Image.open(sys.argv[1]); b = Image.open(sys.argv[2]).convert('RGB'); "
                "print(j.format, j.size[0], j.size[1], max(ImageStat.Stat(ImageChops.difference(j, "
                "b)).mean))\" '" +
                Path("DOME.JPG").string() + "' '" + Path("DOME.BMP").string() + "'");
    std::istringstream in(differ);
    std::string format;
    int w = 0, h = 0;
    double meanDifference = 255;
    in >> format >> w >> h >> meanDifference;
    EXPECT_EQ(format, "JPEG") << differ;
    EXPECT_EQ(w, 121);
    EXPECT_EQ(h, 61);
    EXPECT_LT(meanDifference, 2.0) << "the same picture, as quality 90 keeps it";
    std::filesystem::remove(Path("DOME.BMP"));
    Answer("DOME.JPG");
    Menu(9);
    Run(3310);
    EXPECT_FALSE(std::filesystem::exists(Path("DOME.BMP"))) << "the passing BMP is deleted";
    EXPECT_EQ(Journal().find(LanguageWord(kWordNotAvailable).str()), std::string::npos);
}

TEST_F(ReliefExportMenu, AnExportThatCannotBeWrittenLeavesTheOldFileAndSaysSo) {
    const std::string old = "the user's earlier file\r\n";
    const struct {
        int entry;
        const char* file;
        bool tolerance;
    } cases[] = {{3, "KEPT.STL", true},
                 {11, "KEPT.VDA", true},
                 {10, "KEPT.TIF", false},
                 {8, "KEPT.BMP", false},
                 {12, "KEPT.DAT", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        WriteFile(c.file, old);
        // The disk is full at the export's first write.
        host::InjectFileFault({host::FileOp::Write, std::string(c.file) + "~", ENOSPC, 1});
        Answer(c.file);
        Menu(c.entry);
        if (c.tolerance) Type({"0.01"});
        std::string box;
        for (int i = 0; i < 3; ++i) {
            Host().ScriptWait(100);
            Host().ScriptCall([&] { box += Messages.LastBoxText + "\n"; });
            Host().ScriptKey(Key(host::VkReturn, 28)); // the boxes that say so
        }
        PendingErrorCode = Code(ErrorCode::None);
        Run(3310);
        host::ClearFileFaults();
        EXPECT_EQ(ReadFile(c.file), old);
        EXPECT_FALSE(std::filesystem::exists(Path(std::string(c.file) + "~")));
        EXPECT_NE(box.find(GetText(6941, -39).str()), std::string::npos) << box;
        EXPECT_NE(box.find(GetText(6942, -39).str()), std::string::npos) << box;
        EXPECT_NE(PendingErrorCode, 0) << "the failure is left for the journal";
        PendingErrorCode = Code(ErrorCode::None);
    }
}

TEST_F(ReliefExportMenu, TheClosedStlTakesTheWindowNoMoreOftenThanTheCadStl) {
    // A rippled relief of 300 x 200 points that refines to thousands of quads at 0.001 mm.
    TReliefGrid g;
    BuildReliefHeader(g.Header, 200, 300, 0, 0, 0.1f, 0.1f, 0.001f, 0, 0, 0, "ripples");
    for (int r = 0; r < 200; ++r) {
        g.Rows.emplace_back(size_t(300));
        for (int c = 0; c < 300; ++c)
            g.Rows.back()[size_t(c)] =
                int16_t(std::lround(2000 + 900 * std::sin(c * 0.21) * std::cos(r * 0.17)));
    }
    RecomputeGridRange(g);
    ASSERT_TRUE(WriteAnyReliefGrid(g, Path(kWorkReliefFile).string(), false));
    // The screen is shown (presented) when the export asks about Esc after drawing: once per
    // block for the CAD STL. The closed STL asked after every quad of its seam pass.
    int presents[2] = {};
    const int entries[2] = {2, 3};
    for (int i = 0; i < 2; ++i) {
        Answer(i == 0 ? "CAD.STL" : "CLOSED.STL");
        Menu(entries[i]);
        Type({"0.001"});
        const int before = Host().presents();
        Run(3310);
        presents[i] = Host().presents() - before;
    }
    const size_t facets = (ReadFile("CLOSED.STL").size() - 84) / 50;
    EXPECT_GT(facets, 20000u);
    EXPECT_LE(presents[1], 2 * presents[0] + 50)
        << presents[0] << " for the CAD STL, " << presents[1] << " for the closed one";
}

TEST_F(ReliefExportMenu, WithoutAWorkingReliefNoMenuOpens) {
    WriteFile(kWorkReliefFile, "");
    Host().ScriptWait(100);
    Host().ScriptKey(Key(host::VkReturn, 28));
    Run(3310);
    EXPECT_NE(Messages.LastBoxText.find(ErrorTextByNumber(42).str()), std::string::npos)
        << Messages.LastBoxText;
}

TEST_F(ReliefExportMenu, BothMenusShowTheirEntries) {
    const struct {
        uint16_t command;
        int entries;
        const char* picture;
    } menus[] = {{3310, 12, "relief-export-menu"}, {3311, 3, "relief-mesh-export-menu"}};
    for (const auto& m : menus) {
        int entries = 0;
        std::string texts;
        Host().ScriptWait(150);
        Host().ScriptCall([&] {
            entries = OpenIconMenuEntries();
            texts = OpenIconMenuTexts();
            // Kept for looking at.
            host::WritePng(Host().Fb(), std::string(ProgramDir()) + "/../" + m.picture + ".png");
        });
        Host().ScriptKey(Key(host::VkEscape, 1));
        Run(m.command);
        EXPECT_EQ(entries, m.entries);
        EXPECT_NE(texts.find("STL (joined)"), std::string::npos) << texts;
        EXPECT_NE(texts.find(GetText(2234, -20).str()), std::string::npos) << texts;
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
