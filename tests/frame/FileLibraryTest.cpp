// The thumbnail browser: the extensions of a filter, the sorted list of a folder's files, and
// headless sessions that page through one and ten pages, choose by click and by keys, cancel,
// and reach the browser from the file dialog's library button; the project folder panel.
#include "frame/FileLibrary.h"
#include "frame/FileDialog.h"
#include "frame/ScreenFrame.h"
#include "frame/pVumo.h"
#include "platform/HMessages.h"
#include "state/HScreenLayout.h"
#include "tests/platform/WidgetFixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TEST(LibraryFilter, ExtensionsAreUpperCasedAndAtMostEight) {
    struct Case {
        const char* filter;
        std::vector<std::string> extensions;
    };
    const Case cases[] = {
        {"*.sld;*.ro1;*.h2r", {".SLD", ".RO1", ".H2R"}},
        {"*.jpg;*.jpeg", {".JPG", ".JPEG"}},
        {"*.tar.gz", {".TAR.GZ"}},
        {"*.a;*.b;*.c;*.d;*.e;*.f;*.g;*.h;*.i", {".A", ".B", ".C", ".D", ".E", ".F", ".G", ".H"}},
        {"*.*", {"."}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        const auto ext = ParseFilterExtensions(Str255(c.filter));
        for (size_t i = 0; i < ext.size(); ++i)
            EXPECT_EQ(ext[i].view(), i < c.extensions.size() ? c.extensions[i] : "") << i;
    }
}

TEST(LibraryNames, SortIgnoresCaseAndKeepsTheOrderOfEqualNames) {
    std::vector<Str255> names = {Str255("b.sld"), Str255("A.sld"), Str255("a.SLD"), Str255("B.SLD"),
                                 Str255("_x.sld")};
    SortFileNames(names);
    std::vector<std::string> sorted;
    for (const auto& n : names) sorted.emplace_back(n.view());
    // "_" (95) sorts after the capitals.
    EXPECT_EQ(sorted, (std::vector<std::string>{"A.sld", "a.SLD", "b.sld", "B.SLD", "_x.sld"}));
}

class Library : public WidgetTest {
  protected:
    void SetUp() override {
        WidgetTest::SetUp();
        OpenMessageFile();
        Host().ScriptWait(50);
    }
    std::string Folder(const std::string& name) {
        return std::string(Program.WorkFolder.view()) + name + "\\";
    }
    // A folder of n drawings "f001.sld" .. , with a file of another kind among them.
    std::string MakeFolder(const std::string& name, int n) {
        std::filesystem::create_directories(Path(name));
        for (int i = 1; i <= n; ++i) {
            char file[32];
            std::snprintf(file, sizeof file, "/f%03d.%s", i, i % 2 ? "sld" : "SLD");
            WriteFile(name + file, std::string(400, '\0'));
        }
        WriteFile(name + "/other.dxf", "0\r\nEOF\r\n");
        return Folder(name);
    }
    void ClickCell(int k) {
        int16_t x = 0, y = 0;
        LibraryCellPoint(k, x, y);
        Click(x, y);
    }
    void ClickButton(int n) {
        int16_t x = 0, y = 0;
        LibraryButtonPoint(n, x, y);
        Click(x, y);
    }
    void FinalButton(int n) {
        int16_t x = 0, y = 0;
        LibraryButtonPoint(n, x, y);
        FinalClick(x, y);
    }
    void FinalEnter() { FinalKey(host::VkReturn, 28); }
    Str255 Browse(const std::string& folder, const char* filter = "*.sld") {
        Str255 result("left over");
        const bool chosen = BrowseFileLibrary(Str255(folder), Str255(filter), result, 255);
        EXPECT_TRUE(Host().ScriptDone()) << "the browser ended before its script";
        EXPECT_EQ(chosen, !result.Empty());
        return result;
    }
};

TEST_F(Library, ListsTheFilesOfTheFilterWhateverTheCaseOfTheirExtensions) {
    std::filesystem::create_directories(Path("MIX"));
    // A long name is kept whole, so that choosing it gives its real path.
    const std::string longName = std::string(90, 'z') + ".sld";
    for (const std::string& f :
         {std::string("b.sld"), std::string("A.SLD"), std::string("c.Ro1"), std::string("d.dxf"),
          std::string("noext"), std::string("E.sLd"), std::string("f.h2r"), longName})
        WriteFile("MIX/" + f, "x");
    std::vector<std::string> names;
    for (const auto& n :
         ListFilesByExtension(Str255(Folder("MIX")), ParseFilterExtensions(Str255("*.sld;*.ro1"))))
        names.emplace_back(n.view());
    EXPECT_EQ(names, (std::vector<std::string>{"A.SLD", "b.sld", "c.Ro1", "E.sLd", longName}));
}

TEST_F(Library, OneFileSitsInTheFirstCellAndPagingDoesNothing) {
    const std::string folder = MakeFolder("ONE", 1);
    // The steps forward would clear the selection if they scrolled.
    ClickCell(0);
    ClickButton(3);
    ClickButton(4);
    FinalButton(5);
    FillPattern();
    const TLargeArray<uint32_t> before = Fb().pixels;
    ScreenFrame.RedrawMode = 3;
    EXPECT_EQ(Browse(folder).view(), folder + "f001.sld");
    // The screen below the browser and the redraw mode are as they were.
    EXPECT_EQ(ScreenFrame.RedrawMode, 3);
    const size_t from = size_t(ScreenLayout.MenuBarHeight + 1) * size_t(Fb().width);
    EXPECT_TRUE(
        std::equal(before.begin() + long(from), before.end(), Fb().pixels.begin() + long(from)));
}

TEST_F(Library, EachCellShowsThePreviewOfItsFilesKind) {
    std::filesystem::create_directories(Path("KINDS"));
    // A vector file with a diagonal line, and a shape macro, which has no preview.
    std::string line;
    const float pts[2][2] = {{0, 0}, {100, 100}};
    for (int i = 0; i < 2; ++i) {
        char rec[13] = {};
        rec[0] = static_cast<char>(i == 0 ? 11 : 10);
        std::memcpy(rec + 1, &pts[i][0], 4);
        std::memcpy(rec + 5, &pts[i][1], 4);
        line.append(rec, 13);
    }
    WriteFile("KINDS/a.ro1", line);
    WriteFile("KINDS/b.sor", "macro");
    // Distinct colours around the middle of a cell.
    auto colours = [this](int k) {
        int16_t x = 0, y = 0;
        LibraryCellPoint(k, x, y);
        std::set<uint32_t> seen;
        for (int dy = -20; dy <= 20; ++dy)
            for (int dx = -20; dx <= 20; ++dx) seen.insert(Fb().At(x + dx, y + dy));
        return seen.size();
    };
    size_t vector = 0, macro = 0;
    Host().ScriptCall([&] {
        vector = colours(0);
        macro = colours(1);
    });
    FinalButton(6);
    Browse(Folder("KINDS"), "*.ro1;*.sor");
    EXPECT_GT(vector, 1u) << "the line of the vector file";
    EXPECT_EQ(macro, 1u) << "an empty cell";
}

TEST_F(Library, TenFilesPageAndStepByRowsUpToTheirEnd) {
    const std::string folder = MakeFolder("TEN", 10);
    struct Case {
        const char* what;
        std::vector<int> steps; // scroll buttons 1-4
        int cell;
        const char* chosen;
    };
    const Case cases[] = {
        {"a page on stops where the last eight fill two rows", {3}, 0, "f003.sld"},
        {"the last cell after a page on", {3}, 7, "f010.SLD"},
        {"a row on", {4}, 0, "f005.sld"},
        {"two rows on stop where the last four fill a row", {4, 4, 4}, 0, "f007.sld"},
        {"back by a page to the start", {3, 2}, 0, "f001.sld"},
        {"back by a row", {4, 4, 1}, 0, "f003.sld"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int step : c.steps) ClickButton(step);
        ClickCell(c.cell);
        FinalButton(5);
        EXPECT_EQ(Browse(folder).view(), folder + c.chosen);
        Host().ScriptWait(50);
    }
}

TEST_F(Library, TenPagesAreReachedByTheWheel) {
    const std::string folder = MakeFolder("MANY", 120);
    int16_t x = 0, y = 0;
    LibraryCellPoint(5, x, y);
    // Nine steps towards the user show page ten (names 109-120); a tenth stops where the last
    // eight fill two rows; one step away goes back a page.
    for (int i = 0; i < 9; ++i) {
        Host().ScriptWheel(-1, x, y);
        Host().ScriptWait(20);
    }
    ClickCell(11);
    FinalButton(5);
    EXPECT_EQ(Browse(folder).view(), folder + "f120.SLD");

    Host().ScriptWait(50);
    for (int i = 0; i < 10; ++i) {
        Host().ScriptWheel(-1, x, y);
        Host().ScriptWait(20);
    }
    Host().ScriptWheel(1, x, y);
    Host().ScriptWait(20);
    ClickCell(0);
    FinalButton(5);
    EXPECT_EQ(Browse(folder).view(), folder + "f101.sld");
}

TEST_F(Library, KeysChooseAsTheMouseTrackingMapsThem) {
    const std::string folder = MakeFolder("KEYS", 10);
    // Enter clicks where the mouse stands; Esc opens the menu with "OK" beside the mouse, and
    // Enter takes it.
    int16_t x = 0, y = 0;
    LibraryCellPoint(2, x, y);
    Move(x, y);
    Plain(host::VkReturn, 28);
    Plain(host::VkEscape, 1);
    Host().ScriptWait(50);
    Move(x + 30, y);
    FinalEnter();
    EXPECT_EQ(Browse(folder).view(), folder + "f003.sld");

    // Enter over OK without a selection does nothing; over a name below its preview it selects,
    // and then over OK it takes the file.
    Host().ScriptWait(50);
    LibraryButtonPoint(5, x, y);
    Move(x, y);
    Plain(host::VkReturn, 28);
    int16_t cx = 0, cy = 0;
    LibraryCellPoint(1, cx, cy);
    Move(cx, cy + 62 + 12);
    Plain(host::VkReturn, 28);
    Move(x, y);
    FinalEnter();
    EXPECT_EQ(Browse(folder).view(), folder + "f002.SLD");
}

TEST_F(Library, SelectingADrawingShowsItsFirstNoteLineInTheTopBar) {
    std::filesystem::create_directories(Path("NOTES"));
    std::string noted(400, '\0');
    noted[175] = 10;
    noted.replace(176, 10, "Customer A");
    WriteFile("NOTES/a.sld", noted);
    WriteFile("NOTES/b.sld", std::string(400, '\0'));
    // Text cells 1-10 of row 2.
    auto bar = [this] {
        TLargeArray<uint32_t> pixels;
        for (int y = 36; y < 48; ++y)
            for (int x = 8; x < 88; ++x) pixels.push_back(Pixel(x, y));
        return pixels;
    };
    TLargeArray<uint32_t> empty;
    Host().ScriptCall([&] { empty = bar(); });
    ClickCell(0);
    Host().ScriptCall([&] { EXPECT_NE(bar(), empty) << "the note line of a.sld"; });
    ClickCell(1);
    Host().ScriptCall([&] { EXPECT_EQ(bar(), empty) << "b.sld has an empty note"; });
    FinalButton(6);
    EXPECT_TRUE(Browse(Folder("NOTES")).Empty());
}

TEST_F(Library, CancelAndScrolledSelectionsGiveNothing) {
    const std::string folder = MakeFolder("CANCEL", 10);
    // Scrolling clears the selection: OK does nothing, then Cancel ends.
    ClickCell(0);
    ClickButton(4);
    ClickButton(5);
    FinalButton(6);
    EXPECT_TRUE(Browse(folder).Empty());

    // "Abbruch" in the right-click menu.
    Host().ScriptWait(50);
    ClickCell(0);
    int16_t x = 0, y = 0;
    LibraryCellPoint(4, x, y);
    Click(x, y, host::MouseButton::Right);
    Host().ScriptWait(50);
    FinalClick(x + 30, y + 21);
    EXPECT_TRUE(Browse(folder).Empty());
}

TEST_F(Library, TheCancelButtonShowsItsPicture) {
    const std::string folder = MakeFolder("ESCICON", 2);
    WriteFile("MENUREC.TXT", "");
    int16_t x = 0, y = 0;
    LibraryButtonPoint(6, x, y);
    int red = 0;
    Host().ScriptCall([&] {
        // The 16 x 16 picture stands 6 pixels inside the button's left edge (92 wide).
        for (int py = y - 8; py < y + 8; ++py)
            for (int px = x - 40; px < x - 24; ++px) red += Pixel(px, py) == 0xC81414u;
    });
    FinalButton(6);
    EXPECT_TRUE(Browse(folder).Empty());
    EXPECT_GT(red, 10) << "the cancel cross of the picture";
    EXPECT_EQ(ReadFile("MENUREC.TXT").find("Bitmap"), std::string::npos) << ReadFile("MENUREC.TXT");
}

TEST_F(Library, NothingToShowOrTooSmallAScreenReturnsAtOnce) {
    const std::string folder = MakeFolder("NONE", 0);
    for (const std::string& f : {folder, Folder("MISSING")}) {
        Str255 result("left over");
        EXPECT_FALSE(BrowseFileLibrary(Str255(f), Str255("*.sld"), result, 255));
        EXPECT_TRUE(result.Empty());
    }
    // Too small a window: the message, then nothing.
    MakeFolder("SMALL", 3);
    Win.ScreenMaxX = 760;
    FinalEnter();
    EXPECT_TRUE(Browse(Folder("SMALL")).Empty());
    EXPECT_EQ(Messages.LastBoxText, std::string(GetText(3722, -39).view()) + "\r\n" +
                                        std::string(GetText(3723, -39).view()));
}

TEST_F(Library, TheFileDialogsLibraryButtonChoosesThere) {
    const std::string folder = MakeFolder("ART", 3);
    int16_t x = 0, y = 0;
    FileDialogButtonPoint(TFileDialogButton::Library, x, y);
    Click(x, y);
    Host().ScriptWait(50);
    ClickCell(1);
    ClickButton(5);
    Str255 path;
    ChooseFileDialog(Str255(folder), Str255(""), 4, 0, path);
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(path.view(), folder + "f002.SLD");
}

TEST_F(Library, AChooserThatTakesNothingBringsTheDialogBack) {
    const std::string folder = MakeFolder("BACK", 2);
    static std::string seenFolder, seenPattern;
    TFileDialogRequest request;
    request.fileName = folder;
    request.filter = "Drawings|*.sld;*.ro1|";
    request.libraryChooser = [](const std::string& f, const std::string& p, std::string& r) {
        seenFolder = f;
        seenPattern = p;
        r.clear();
        return false;
    };
    int16_t x = 0, y = 0;
    FileDialogButtonPoint(TFileDialogButton::Library, x, y);
    Click(x, y);
    Host().ScriptWait(50);
    // The dialog is back: its list still offers "..", then the folder's files.
    Extended(host::VkDown, 80);
    Extended(host::VkDown, 80);
    Extended(host::VkDown, 80);
    Plain(host::VkReturn, 28);
    EXPECT_TRUE(RunFileDialog(request));
    EXPECT_EQ(seenFolder, folder);
    EXPECT_EQ(seenPattern, "*.sld;*.ro1");
    EXPECT_EQ(request.fileName, folder + "f002.SLD");
}

TEST_F(Library, TheProjectPanelListsTheProjectFilesAndGivesTheScreenBack) {
    std::filesystem::create_directories(Path("PROJECT"));
    WriteFile("PROJECT/job.pro", "x");
    ScreenLayout.GraphicArea = TAreaRecord{1, 40, 60, 1000, 900};
    ScreenLayout.SidePanelLeft = 1100;
    FillPattern();
    const TLargeArray<uint32_t> before = Fb().pixels;
    ShowProjectFolderPanel();
    ASSERT_TRUE(FileLibrary.ProjectPanel);
    const TPopupWindow panel = *FileLibrary.ProjectPanel;
    EXPECT_EQ(panel.x1, 1020);
    EXPECT_EQ(panel.y1, 76);
    EXPECT_EQ(panel.lineCount, 51);
    // The white list box holds one name line, and nothing below it.
    auto written = [&](int y1, int y2) {
        int n = 0;
        for (int y = y1; y < y2; ++y)
            for (int x = panel.x1 + 8; x < panel.x1 + 60; ++x)
                n += (Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        return n;
    };
    EXPECT_GT(written(panel.y1 + 28, panel.y1 + 44), 10);
    EXPECT_EQ(written(panel.y1 + 46, panel.y1 + 80), 0);
    CloseProjectFolderPanel();
    EXPECT_FALSE(FileLibrary.ProjectPanel);
    EXPECT_TRUE(Fb().pixels == before);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
