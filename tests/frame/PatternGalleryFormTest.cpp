// The pattern gallery as a user meets it: headless sessions against a server on the loopback
// address that list, page, select, download and open a drawing; a broken download that leaves
// nothing and says so; the cache cleared; the question before going online declined.
#include "frame/PatternGallery.h"
#include "platform/FrameServices.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/MenuData.h"
#include "platform/Rounding.h"
#include "platform/host/HostFiles.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "tests/frame/LoopbackServer.h"
#include "tests/support/Paths.h"
#include "tests/vectordata/DrawingFileFixture.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ReliefFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

namespace fs = std::filesystem;

std::string Fixture(const std::string& name) {
    std::ifstream in(fs::path(::vumo::test::SourceDir()) / "tests/frame/data/gallery" / name,
                     std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Gallery : public DrawingFileTest {
  protected:
    LoopbackServer server;
    std::string drawing; // a drawing file with one square of 20 mm at (10, 10)

    void SetUp() override {
        DrawingFileTest::SetUp();
        OpenMessageFile();
        PutLayer(0, Square(10, 10, 20));
        ASSERT_TRUE(WriteDrawingFile("", "SQ.SLD", 255));
        drawing = ReadFile("SQ.SLD");
        fs::remove(Path("SQ.SLD"));
        PutLayer(0, {});
        PatternGallery = TPatternGalleryState{};
        PatternGallery.ServerUrl = server.Base();
        server.replies["/Muster/leer.jpg"] = LoopbackServer::Ok(Fixture("light.jpg"));
        Host().ScriptWait(50);
    }
    void TearDown() override {
        PatternGallery = TPatternGalleryState{};
        DrawingFileTest::TearDown();
    }
    // A list of n drawings "P1.SLD" .., each with its thumbnail, "P1.SLD" the real drawing.
    void ServeList(int n) {
        std::string list;
        for (int i = 1; i <= n; ++i) {
            const std::string name = "P" + std::to_string(i) + ".SLD";
            list += name + " #" + std::to_string(drawing.size()) + "; pattern " +
                    std::to_string(i) + "\r\n";
            server.replies["/Muster/P" + std::to_string(i) + ".jpg"] =
                LoopbackServer::Ok(Fixture("dark.jpg"));
        }
        server.replies["/Muster/MusterListe_de.txt"] = LoopbackServer::Ok(list);
        server.replies["/Muster/P1.SLD"] = LoopbackServer::Ok(drawing);
    }

    void Click(int x, int y) {
        Host().ScriptMouseMove(x, y);
        Host().ScriptMouseButton(host::MouseButton::Left, true, x, y);
        Host().ScriptWait(20);
        Host().ScriptMouseButton(host::MouseButton::Left, false, x, y);
        Host().ScriptWait(20);
    }
    void ClickCell(int k) {
        int16_t x = 0, y = 0;
        PatternGalleryCellPoint(k, x, y);
        Click(x, y);
    }
    void ClickButton(int n) {
        int16_t x = 0, y = 0;
        PatternGalleryButtonPoint(n, x, y);
        Click(x, y);
    }
    // The click that ends the form: nothing waits after it, so the script ends with the form.
    void FinalButton(int n) {
        int16_t x = 0, y = 0;
        PatternGalleryButtonPoint(n, x, y);
        Host().ScriptMouseMove(x, y);
        Host().ScriptMouseButton(host::MouseButton::Left, true, x, y);
        Host().ScriptWait(20);
        Host().ScriptMouseButton(host::MouseButton::Left, false, x, y);
    }
    void Yes() {
        Host().ScriptText("j");
        Host().ScriptWait(20);
    }
    void Ok() {
        Host().ScriptKey(Key(host::VkReturn, 28));
        Host().ScriptWait(20);
    }
    // The grey of the middle of cell k's picture, 0 black .. 255 white.
    int CellGrey(int k) {
        int16_t x = 0, y = 0;
        PatternGalleryCellPoint(k, x, y);
        // The picture fills the upper part of the cell; its middle lies 30 pixels above the
        // cell's.
        return int(host::Current().Fb().At(x, y - 30) & 0xFF);
    }
    std::vector<std::string> CacheFiles() {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(Path("Muster"), ec))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    size_t LayerCount() { return ReadRecords(Layer(0)).size(); }
};

TEST_F(Gallery, ADrawingIsListedDownloadedAndOpened) {
    ServeList(2);
    server.Start();
    Yes();
    ClickCell(0);
    FinalButton(1);
    RunPatternGallery();
    EXPECT_TRUE(Host().ScriptDone()) << Messages.LastBoxText;
    // The square of the pattern is the drawing now.
    const auto records = ReadRecords(Layer(0));
    ASSERT_EQ(records.size(), 5u);
    float x1 = 1e9f, y1 = 1e9f, x2 = -1e9f, y2 = -1e9f;
    for (const auto& r : records) {
        const float x = r.X, y = r.Y;
        x1 = std::min(x1, x), y1 = std::min(y1, y);
        x2 = std::max(x2, x), y2 = std::max(y2, y);
    }
    EXPECT_FLOAT_EQ(x1, 10);
    EXPECT_FLOAT_EQ(y1, 10);
    EXPECT_FLOAT_EQ(x2 - x1, 20);
    EXPECT_FLOAT_EQ(y2 - y1, 20);
    // The list, the empty cell's picture, both thumbnails and the pattern stay as the cache.
    EXPECT_EQ(CacheFiles(), (std::vector<std::string>{"MusterListe_de.txt", "P1.SLD", "P1.jpg",
                                                      "P2.jpg", "leer.jpg"}));
    EXPECT_EQ(ReadFile("Muster/P1.SLD"), drawing);
    EXPECT_TRUE(PatternGallery.PatternList.empty()) << "the list is freed with the form";
}

TEST_F(Gallery, TheSettingPointsTheGalleryAtALocalFolder) {
    // No server runs: the setting in the program folder names a folder the installation filled.
    fs::create_directories(Path("Galerie"));
    WriteFile("Galerie/MusterListe_de.txt",
              "Q.SLD #" + std::to_string(drawing.size()) + "; a square\r\n");
    WriteFile("Galerie/Q.jpg", Fixture("dark.jpg"));
    WriteFile("Galerie/leer.jpg", Fixture("light.jpg"));
    WriteFile("Galerie/Q.SLD", drawing);
    WriteFile(kPatternSourceSetting, "# the installed samples\r\nGalerie\r\n");
    Yes();
    ClickCell(0);
    FinalButton(1);
    RunPatternGallery();
    EXPECT_TRUE(Host().ScriptDone()) << Messages.LastBoxText;
    EXPECT_EQ(PatternGallery.ServerUrl, (fs::path(Path("Galerie")) / "").string());
    EXPECT_EQ(ReadFile("Muster/Q.SLD"), drawing);
    EXPECT_EQ(LayerCount(), 5u) << "the square is the drawing now";
}

TEST_F(Gallery, WithoutASettingTheProgramFoldersGalleryIsTheSource) {
    PatternGallery.ServerUrl.clear();
    Yes();
    Ok(); // the list cannot be loaded: the gallery says so
    FinalButton(2);
    RunPatternGallery();
    EXPECT_TRUE(Host().ScriptDone()) << Messages.LastBoxText;
    EXPECT_EQ(PatternGallery.ServerUrl, (fs::path(Path(kLocalPatternGallery)) / "").string());
    EXPECT_TRUE(fs::is_directory(Path(kLocalPatternGallery)))
        << "the folder the installation fills";
}

TEST_F(Gallery, PagesShowThumbnailsAndEmptyCellsByRowsOfThree) {
    ServeList(12);
    server.Start();
    Yes();
    std::vector<int> first, last;
    auto look = [this](std::vector<int>& into) {
        Host().ScriptCall([this, &into] {
            for (int k = 0; k < 6; ++k) into.push_back(CellGrey(k));
        });
    };
    look(first);
    // Four rows on stop at the last position, 3: entries 10 to 12 and three empty cells.
    for (int i = 0; i < 4; ++i) ClickButton(8);
    look(last);
    // An empty cell can be chosen, but Start then does nothing.
    ClickCell(4);
    ClickButton(1);
    FinalButton(2);
    RunPatternGallery();
    EXPECT_TRUE(Host().ScriptDone());
    ASSERT_EQ(first.size(), 6u);
    ASSERT_EQ(last.size(), 6u);
    for (int k = 0; k < 6; ++k) {
        EXPECT_LT(first[size_t(k)], 80) << "thumbnail of cell " << k;
        if (k < 3)
            EXPECT_LT(last[size_t(k)], 80) << "thumbnail of cell " << k;
        else
            EXPECT_GT(last[size_t(k)], 200) << "empty cell " << k;
    }
    EXPECT_TRUE(PatternGallery.ChosenPatternName.empty());
    EXPECT_EQ(PatternGallery.PatternPageOffset, 9);
    EXPECT_EQ(PatternGallery.SelectedPattern, 14);
    // The thumbnails of every page shown are cached; nothing of the drawing was fetched.
    const auto files = CacheFiles();
    EXPECT_EQ(std::count(files.begin(), files.end(), "P1.SLD"), 0);
    for (int i = 1; i <= 12; ++i) {
        const std::string thumb = "P" + std::to_string(i) + ".jpg";
        EXPECT_EQ(std::count(files.begin(), files.end(), thumb), 1) << thumb;
    }
    EXPECT_EQ(LayerCount(), 0u);
}

TEST_F(Gallery, ABrokenDownloadKeepsNothingAndSaysSo) {
    struct Case {
        const char* what;
        std::string reply;
    } cases[] = {
        {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(drawing.size()) +
                          "\r\nConnection: close\r\n\r\n" + drawing.substr(0, 100)},
        {"longer than listed", LoopbackServer::Ok(drawing + drawing)},
        {"server error", "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"},
    };
    ServeList(1);
    for (const Case& c : cases) server.replies["/Muster/" + std::string(c.what) + ".SLD"] = c.reply;
    std::string list;
    for (const Case& c : cases)
        list += std::string(c.what) + ".SLD #" + std::to_string(drawing.size()) + "; broken\r\n";
    server.replies["/Muster/MusterListe_de.txt"] = LoopbackServer::Ok(list);
    server.Start();
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(cases[k].what);
        Messages.LastBoxText.clear();
        Yes();
        ClickCell(k);
        ClickButton(1);
        Ok(); // the box that says the download failed
        FinalButton(2);
        RunPatternGallery();
        EXPECT_TRUE(Host().ScriptDone());
        EXPECT_EQ(Messages.LastBoxText, "The pattern could not be downloaded.\r\n"
                                        "Nothing of it was kept.");
        EXPECT_TRUE(PatternGallery.ChosenPatternName.empty());
        EXPECT_EQ(CacheFiles(), (std::vector<std::string>{"MusterListe_de.txt", "leer.jpg"}));
        EXPECT_EQ(LayerCount(), 0u);
    }
}

TEST_F(Gallery, ClearingTheCacheErasesItsFilesAndLoadsTheListAgain) {
    ServeList(2);
    server.Start();
    fs::create_directories(Path("Muster/keep"));
    WriteFile("Muster/old.SLD", "stale");
    WriteFile("Muster/keep/inner.SLD", "kept");
    std::vector<std::string> during;
    Yes();
    ClickButton(3);
    Yes(); // erase the downloaded patterns
    Host().ScriptCall([this, &during] { during = CacheFiles(); });
    FinalButton(2);
    RunPatternGallery();
    EXPECT_TRUE(Host().ScriptDone());
    // The stale pattern went; the list and the pictures came back; the sub-folder stayed.
    EXPECT_EQ(during, (std::vector<std::string>{"MusterListe_de.txt", "P1.jpg", "P2.jpg", "keep",
                                                "leer.jpg"}));
    EXPECT_EQ(ReadFile("Muster/keep/inner.SLD"), "kept");
    const auto asked = server.Requested();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "/Muster/MusterListe_de.txt"), 2);
}

TEST_F(Gallery, DecliningTheQuestionAsksNothingOfTheServer) {
    ServeList(2);
    server.Start();
    Host().ScriptKey(Key(host::VkEscape, 1));
    RunPatternGallery();
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_TRUE(server.Requested().empty());
    EXPECT_FALSE(fs::exists(Path("Muster")));
}

TEST_F(Gallery, AMissingListSaysSoAndShowsEmptyCells) {
    server.Start();
    Yes();
    Ok(); // the list could not be loaded
    FinalButton(2);
    RunPatternGallery();
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_TRUE(PatternGallery.PatternList.empty());
    EXPECT_EQ(CacheFiles(), (std::vector<std::string>{"leer.jpg"}));
}

// While the chosen pattern arrives, the notice shows a bar that fills as the bytes come: when the
// server has sent half of the file and waits, the bar is half full.
TEST_F(Gallery, TheDownloadShowsItsProgress) {
    const std::string big(300000, 'x');
    server.replies["/Muster/MusterListe_de.txt"] =
        LoopbackServer::Ok("Big.DAT #" + std::to_string(big.size()) + "; large\r\n");
    server.replies["/Muster/Big.jpg"] = LoopbackServer::Ok(Fixture("dark.jpg"));
    server.replies["/Muster/Big.DAT"] = LoopbackServer::Ok(big);
    // The bar's middle row: white where nothing has arrived, navy where the bytes have.
    int16_t x1, y1, x2, y2;
    PatternGalleryProgressBar(x1, y1, x2, y2);
    int navy = 0, white = 0;
    server.halfway["/Muster/Big.DAT"] = [&] {
        const auto& fb = Host().Fb();
        const int y = (y1 + y2) / 2;
        for (int x = x1 + 2; x <= x2 - 2; ++x) { // inside the sunken frame
            const uint32_t p = fb.At(x, y) & 0xFFFFFF;
            navy += p == 0x000080;
            white += p == 0xFFFFFF;
        }
    };
    server.Start();
    Yes();
    ClickCell(0);
    FinalButton(1);
    RunPatternGallery();
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(ReadFile("Muster/Big.DAT"), big);
    EXPECT_EQ(navy + white, x2 - x1 - 3) << "the bar is shown, nothing else on its row";
    // Half of the reply is its header and half of the body: the bar is about half full.
    EXPECT_NEAR(navy, (x2 - x1 - 3) / 2, 6);
}

// A picture pattern becomes the working relief, one height a pixel, before the relief work takes
// over (the relief wizard's step page in its simple form); one whose name begins with "RAS" is
// made 0.5 mm high and opens the photo workspace. A picture that gives no relief leaves the one
// before.
TEST_F(Gallery, PicturePatternsBecomeTheWorkingRelief) {
    const std::string pcx = [] {
        std::ifstream in(fs::path(::vumo::test::SourceDir()) / "tests/relief/fixtures/ramp8.pcx",
                         std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }();
    const std::string list = "Ramp.pcx #" + std::to_string(pcx.size()) + "; ramp\r\n" +
                             "ras Ramp.PCX #" + std::to_string(pcx.size()) + "; raster\r\n" +
                             "Bad.pcx #5; broken\r\n";
    server.replies["/Muster/MusterListe_de.txt"] = LoopbackServer::Ok(list);
    for (const char* name : {"Ramp", "ras%20Ramp", "Bad"})
        server.replies["/Muster/" + std::string(name) + ".jpg"] =
            LoopbackServer::Ok(Fixture("dark.jpg"));
    server.replies["/Muster/Ramp.pcx"] = LoopbackServer::Ok(pcx);
    server.replies["/Muster/ras%20Ramp.PCX"] = LoopbackServer::Ok(pcx);
    server.replies["/Muster/Bad.pcx"] = LoopbackServer::Ok("nopcx");
    server.Start();
    auto relief = [this] {
        const std::string bytes = ReadFile(kWorkReliefFile);
        TReliefHeader h{};
        if (bytes.size() >= sizeof h) std::memcpy(static_cast<void*>(&h), bytes.data(), sizeof h);
        return std::make_pair(h, bytes.size());
    };
    struct Case {
        const char* what;
        int cell;
        const char* box; // the box the relief work shows
        bool made;
        float height;
        bool wizard; // the relief wizard's step page opens (else the photo workspace)
    } cases[] = {
        {"a picture", 0, nullptr, true, 0, true},
        {"a raster photo", 1, nullptr, true, 0.5f, false},
        {"no picture", 2, "The file cannot be read!", false, 0, false},
    };
    // The photo workspace is left at once, by its "Back to drawing".
    const auto menuLoop = FrameServices.ShowMainMenuLoop;
    static bool photoEntered = false;
    FrameServices.ShowMainMenuLoop = [] {
        photoEntered = photoEntered || Program.Workspace == WorkspacePhoto;
        Program.CurrentCommand = 9998;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(kWorkReliefFile, std::string(200, 'r')); // the relief before
        Messages.LastBoxText.clear();
        photoEntered = false;
        Yes();
        ClickCell(c.cell);
        FinalButton(1);
        if (c.made) { // the relief's size, as proposed
            Host().ScriptWait(150);
            Host().ScriptKey(Key(host::VkF1, 59));
        }
        if (c.box) Host().ScriptKey(Key(host::VkReturn, 28)); // the box at the end
        // The step page, closed at once.
        static std::string page;
        page.clear();
        if (c.wizard) {
            Host().ScriptWait(200);
            Host().ScriptCall([] { page = OpenIconMenuTexts(); });
            Host().ScriptKey(Key(host::VkEscape, 1));
        }
        RunPatternGallery();
        EXPECT_TRUE(Host().ScriptDone());
        EXPECT_EQ(photoEntered, c.box == nullptr && !c.wizard);
        if (c.wizard) EXPECT_EQ(page.rfind(FindMenuText(6005).str(), 0), 0u) << page;
        if (c.box)
            EXPECT_NE(Messages.LastBoxText.find(c.box), std::string::npos) << Messages.LastBoxText;
        const auto [h, size] = relief();
        if (!c.made) {
            EXPECT_EQ(ReadFile(kWorkReliefFile), std::string(200, 'r'));
            continue;
        }
        EXPECT_EQ(+h.Columns, 13);
        EXPECT_EQ(+h.Rows, 5);
        EXPECT_EQ(size, 128u + 2 * 13 * 5);
        if (c.height > 0)
            EXPECT_NEAR((h.MaxHeight - h.MinHeight) * h.ZStep, c.height, 1e-5);
        else
            EXPECT_FLOAT_EQ(h.ZStep, 0.01f);
        EXPECT_EQ(ReadFile(kWorkReliefBackupFile), std::string(200, 'r'))
            << "the relief before, kept";
    }
    FrameServices.ShowMainMenuLoop = menuLoop;
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
