// Sessions of the running program: a drawing, a DXF file and the files of outside plotter,
// Illustrator, metafile and drill writers merged through the import menu, and the drawing's paths
// saved as ".RO1", DXF and EPS through the output pipeline's export menu.
#include "tests/exchange/DxfGeometry.h"
#include "tests/exchange/MenuClickFixture.h"

#include "exchange/DXFImp.h"
#include "exchange/HEPS.h"

#include "frame/pVumo.h"
#include "platform/HCursor.h"
#include "platform/HMessages.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class ExchangeSession : public MenuClicks<VecTest> {
  protected:
    void SetUp() override { SessionTest::SetUp(); } // the program opens its own window
    // The rest of the script, once the menu that the last choice opened waits.
    void InMenu(std::function<void()> rest) {
        Host().ScriptWait(200);
        Host().ScriptCall([this, rest] {
            lastX_ = Cursor.MouseX;
            lastY_ = Cursor.MouseY;
            rest();
        });
    }
    // Output graphics with layer 0 as its layer list, then the entry of the export menu's full
    // list; answers answers the export's questions, and the program is left.
    void ScriptExport(int entry, std::function<void()> answers) {
        ScriptMenuCommand(9918, 3199, [this, entry, answers] {
            InMenu([this, entry, answers] {
                // The layer list (picture layers, no typed list): layer 0 on, then export.
                if (ReadParamGroupBytes(19)[0] == 0) ClickLayerRow(0);
                ClickLayerListAction();
                ClickEntry(4, kRightEdge);                   // all functions
                ClickEntry(entry, kRightEdge, kAtMouse, 25); // the format
                answers();
                Cancel(); // the full list
                Cancel(); // the short menu
                Host().ScriptWait(500);
                Host().ScriptCall([this] { ScriptQuit(true); });
            });
        });
    }
    // A long name typed in pieces that the keyboard buffer holds.
    void TypeLong(const std::string& text) {
        for (size_t at = 0; at < text.size(); at += 8) Type(text.substr(at, 8));
    }
    // What the layers 0 .. highest hold, file by file.
    std::vector<std::vector<TVectorRecord>> Layers() {
        std::vector<std::vector<TVectorRecord>> layers;
        for (int n = 0; n <= LayerFiles.HighestLayer; ++n)
            layers.push_back(ReadRecords(DrawingLayerFileName(n)));
        return layers;
    }
    static std::vector<TVectorRecord> Square() {
        return {R(11, 10, 10), R(10, 60, 10), R(10, 60, 40), R(10, 10, 40), R(10, 10, 10)};
    }
    // The four sides of Square() on layer 0 of paths read back from an export.
    static void ExpectSquaresSides(const std::vector<TGeoPath>& paths) {
        const TPt corners[4] = {{10, 10}, {60, 10}, {60, 40}, {10, 40}};
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(HasSegment(paths, 0, corners[i], corners[(i + 1) % 4], 2e-3))
                << "side " << i;
    }
};

TEST_F(ExchangeSession, TheImportMenuMergesADrawingIntoTheActiveLayer) {
    WriteRecords("ADD.RO1", Square());
    WriteRecords(DrawingLayerFileName(0), std::vector<TVectorRecord>{R(11, 1, 1), R(10, 2, 2)});
    Host().ScriptWait(3000);
    ScriptFileMenuCommand(9925, [this] {
        InMenu([this] {
            ClickEntry(4);                         // all functions
            ClickEntry(3, kAtMouse, kAtMouse, 20); // "Vektor H2R/RO1/SLD"
            Type("ADD.RO1"), Enter();
            Host().ScriptWait(500);
            Host().ScriptCall([this] {
                const auto layer = ReadRecords(DrawingLayerFileName(0));
                ASSERT_EQ(layer.size(), 7u);
                EXPECT_TRUE(SameRecord(layer[2], Square()[0]));
                ScriptQuit(true);
            });
        });
    });
    ASSERT_EQ(RunVumo(), 0);
    EXPECT_NE(ReadFile("MENUREC.TXT").find("#9925 : "), std::string::npos);
}

TEST_F(ExchangeSession, TheDrawingsPathsAreSavedAsRo1ThroughTheExportMenu) {
    WriteRecords(DrawingLayerFileName(0), Square());
    Host().ScriptWait(3000);
    Host().ScriptCall([] {
        auto g71 = ReadParamGroupBytes(71);
        g71[5] = 0; // no 3D question for ".RO1"
        WriteParamGroup(71, g71.data(), static_cast<uint16_t>(g71.size()));
    });
    ScriptExport(3, [this] { // "RO1Obj *.RO1"
        Type("PATHS"), Enter();
    });
    ASSERT_EQ(RunVumo(), 0);
    std::vector<TVectorRecord> lines;
    for (const auto& r : ReadRecords("PATHS.RO1"))
        if (r.Op == OpMove || r.Op == OpLine) lines.push_back(r);
    EXPECT_EQ(lines.size(), Square().size());
    EXPECT_TRUE(ReadRecords(kVekAR1).empty()) << "the path file is emptied at the end";
}

TEST_F(ExchangeSession, TheImportMenuBringsADxfFileIntoItsLayers) {
    WriteFile("SQUARES.DXF", ReadFixture("blocks_r12.dxf"));
    Host().ScriptWait(3000);
    ScriptFileMenuCommand(9925, [this] {
        InMenu([this] {
            ClickEntry(4);                         // all functions
            ClickEntry(8, kAtMouse, kAtMouse, 20); // "DXF  *.DXF"
            Type("SQUARES.DXF"), Enter();
            // No joining, no tool names from the layers. The answers wait until the reading, which
            // looks at the keyboard for Esc, has passed.
            for (int i = 0; i < 2; ++i) {
                for (int k = 0; k < 20; ++k) Host().ScriptWait(20);
                Host().ScriptKey(Key(host::VkEscape, 1));
            }
            Host().ScriptWait(500);
            Host().ScriptCall([this] {
                // The square inserted on ENGRAVE (the fourth layer of the table) is there.
                std::vector<TVectorRecord> layer = ReadRecords(DrawingLayerFileName(3));
                auto paths = GeoPathsOf(layer);
                for (auto& p : paths) p.layer = 3;
                EXPECT_TRUE(HasSegment(paths, 3, {-5, -5}, {5, -5}));
                ScriptQuit(true);
            });
        });
    });
    ASSERT_EQ(RunVumo(), 0);
}

TEST_F(ExchangeSession, TheDrawingsPathsAreSavedAsDxfThroughTheExportMenu) {
    WriteRecords(DrawingLayerFileName(0), Square());
    Host().ScriptWait(3000);
    ScriptExport(11, [this] { // "DXF *.DXF"
        Type("PATHS"), Enter();
        Enter(), Enter(); // the decimals and the mode as they are: OK
    });
    ASSERT_EQ(RunVumo(), 0);
    TDxfOutput back;
    ReadDxfText(ReadFile("PATHS.DXF"), back);
    ASSERT_EQ(back.Report.Result, DxfDone);
    const auto paths = GeoPathsOf(back.Records);
    // The square's four sides, on the layer of the path file's marker (layer 0).
    ExpectSquaresSides(paths);
}

// One import of the full list: its entry, the file typed, and a look at the paths it added (on
// the layers they went to).
struct TMenuImport {
    int entry;
    const char* file;
    std::string bytes;
    std::function<void(const std::vector<TGeoPath>&)> check;
};

void ExpectSquareAt10(const std::vector<TGeoPath>& added, double tol) {
    const TPt sq[5] = {{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}};
    std::vector<TGeoPath> all = added;
    for (auto& p : all) p.layer = 0;
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(HasSegment(all, 0, sq[i], sq[i + 1], tol)) << i;
}

// A hole (a move and a line to one point) at p on the layer.
bool HasHole(const std::vector<TGeoPath>& added, int layer, TPt p) {
    for (const TGeoPath& g : added)
        if (g.layer == layer && g.pts.size() == 2 && Dist(g.pts[0], p) < 1e-4 &&
            Dist(g.pts[1], p) < 1e-4)
            return true;
    return false;
}

TEST_F(ExchangeSession, TheImportMenuReadsPlotterIllustratorMetafileAndDrillFiles) {
    const std::vector<TMenuImport> imports = {
        {6, "SHAPES.PLT", ReadFixture("shapes_pstoedit.hpgl"),
         [](const std::vector<TGeoPath>& added) { ExpectSquareAt10(added, 0.04); }},
        {4, "SHAPES.AI", ReadFixture("shapes_ps2ai.ai"),
         [](const std::vector<TGeoPath>& added) {
             ExpectSquareAt10(added, 0.01);
             int onCircle = 0;
             for (const TGeoPath& g : added)
                 for (const TPt& q : g.pts) onCircle += std::fabs(Dist(q, {60, 20}) - 10) < 0.01;
             EXPECT_GT(onCircle, 40);
         }},
        {7, "SHAPES.WMF", ReadFixture("shapes_libreoffice.wmf"),
         [](const std::vector<TGeoPath>& added) {
             // The outline of the square's 0.3 mm stroke, in millimetres.
             double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
             for (const TGeoPath& g : added)
                 for (const TPt& q : g.pts)
                     if (q.x < 40) {
                         minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
                         minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
                     }
             EXPECT_NEAR(maxX - minX, 20.3, 0.05);
             EXPECT_NEAR(maxY - minY, 20.3, 0.05);
         }},
        {10, "GERBER.NCD", "M48\nT1\n%\nT1\nX0123450Y0067800\nT3\nX-0010000Y+0020000\nM30\n",
         [](const std::vector<TGeoPath>& added) {
             EXPECT_TRUE(HasHole(added, 0, {12.345, 6.78}));
             EXPECT_TRUE(HasHole(added, 2, {-1, 2}));
         }},
        {11, "BOARD.NCD", ReadFixture("excellon_veribest.ncd"),
         [](const std::vector<TGeoPath>& added) {
             EXPECT_TRUE(HasHole(added, 0, {40.5, 6.27}));
             EXPECT_TRUE(HasHole(added, 1, {37.0, 8.96}));
         }},
    };
    for (const TMenuImport& i : imports) WriteFile(i.file, i.bytes);
    std::vector<std::vector<TVectorRecord>> before;
    // What the layers gained by import k: the records behind those they held.
    const auto checkAdded = [&](size_t k) {
        SCOPED_TRACE(imports[k].file);
        const auto after = Layers();
        ASSERT_EQ(after.size(), before.size());
        std::vector<TGeoPath> added;
        for (size_t n = 0; n < after.size(); ++n) {
            ASSERT_GE(after[n].size(), before[n].size());
            auto paths = GeoPathsOf(
                std::vector<TVectorRecord>(after[n].begin() + before[n].size(), after[n].end()));
            for (auto& p : paths) p.layer = static_cast<int>(n);
            added.insert(added.end(), paths.begin(), paths.end());
        }
        ASSERT_FALSE(added.empty());
        imports[k].check(added);
    };
    // The imports one after another, each through the file menu's import entry.
    std::function<void(size_t)> next = [&](size_t k) {
        if (k == imports.size()) return ScriptQuit(true);
        ScriptFileMenuCommand(9925, [&, k] {
            InMenu([&, k] {
                // The files are looked for in the program folder.
                Str255 folder = Program.WorkFolder;
                WriteParamGroup(50, &folder, sizeof folder);
                before = Layers();
                ClickEntry(4); // all functions
                ClickEntry(imports[k].entry, kAtMouse, kAtMouse, 20);
                Type(imports[k].file), Enter();
                Host().ScriptWait(500);
                Host().ScriptCall([&, k] {
                    checkAdded(k);
                    next(k + 1);
                });
            });
        });
    };
    Host().ScriptWait(3000);
    next(0);
    ASSERT_EQ(RunVumo(), 0);
    EXPECT_NE(ReadFile("MENUREC.TXT").find("#9925 : "), std::string::npos);
}

// A ".hpgl" file as pstoedit writes it, chosen in the HP-GL import's file dialog four ways: from
// the dialog's list, by a name typed relative to the dialog's folder, relative with ".." and in
// other case, and by its full path as the system spells it.
TEST_F(ExchangeSession, TheHpglImportListsAndOpensHpglFilesByListAndTypedPaths) {
    std::filesystem::create_directories(Path("PLOTS"));
    WriteFile("PLOTS/shapes.hpgl", ReadFixture("shapes_pstoedit.hpgl"));
    const std::string absolute = Path("PLOTS/shapes.hpgl").string();
    ASSERT_LT(absolute.size(), 64u) << "the name field holds 64 characters";
    struct TWay {
        const char* what;
        const char* startFolder; // below the program folder
        std::function<void()> choose;
    };
    const std::vector<TWay> ways = {
        {"listed", "PLOTS\\",
         [this] {
             // The list: ".." then the file; Down twice selects it, Enter takes it.
             for (int i = 0; i < 2; ++i) {
                 Host().ScriptWait(20);
                 Host().ScriptKey(Key(host::VkDown, 80, true));
             }
             Enter();
         }},
        {"relative", "", [this] { TypeLong("PLOTS/shapes.hpgl"), Enter(); }},
        {"relative with ..", "PLOTS\\", [this] { TypeLong("../PLOTS/Shapes.HPGL"), Enter(); }},
        {"absolute", "", [this, absolute] { TypeLong(absolute), Enter(); }},
    };
    std::vector<std::vector<TVectorRecord>> before;
    std::function<void(size_t)> next = [&](size_t k) {
        if (k == ways.size()) return ScriptQuit(true);
        ScriptFileMenuCommand(9925, [&, k] {
            InMenu([&, k] {
                Str255 folder = Program.WorkFolder + ways[k].startFolder;
                WriteParamGroup(50, &folder, sizeof folder);
                before = Layers();
                ClickEntry(4);                         // all functions
                ClickEntry(6, kAtMouse, kAtMouse, 20); // "HP-GL"
                ways[k].choose();
                Host().ScriptWait(500);
                Host().ScriptCall([&, k] {
                    SCOPED_TRACE(ways[k].what);
                    // What the pens' layers gained.
                    const auto after = Layers();
                    std::vector<TGeoPath> added;
                    for (size_t n = 0; n < after.size(); ++n) {
                        const size_t had = n < before.size() ? before[n].size() : 0;
                        if (after[n].size() <= had) continue;
                        auto paths = GeoPathsOf(std::vector<TVectorRecord>(
                            after[n].begin() + static_cast<std::ptrdiff_t>(had), after[n].end()));
                        added.insert(added.end(), paths.begin(), paths.end());
                    }
                    EXPECT_FALSE(added.empty());
                    ExpectSquareAt10(added, 0.04);
                    next(k + 1);
                });
            });
        });
    };
    Host().ScriptWait(3000);
    next(0);
    ASSERT_EQ(RunVumo(), 0);
    EXPECT_EQ(Messages.LastBoxText.find(GetText(28, -39).str()), std::string::npos);
}

TEST_F(ExchangeSession, TheDrawingsPathsAreSavedAsEpsThroughTheExportMenuAndReadBack) {
    WriteRecords(DrawingLayerFileName(0), Square());
    Host().ScriptWait(3000);
    ScriptExport(6, [this] { // "EPS *.EPS"
        Enter(), Enter();    // the options as they are: OK
        Type("PATHS"), Enter();
    });
    ASSERT_EQ(RunVumo(), 0);
    TEpsImport back;
    ReadAiEpsText(ReadFile("PATHS.EPS"), 0, 0, 9, back);
    EXPECT_EQ(back.EndState, EpsEndOfFile);
    const auto paths = GeoPathsOf(back.Records);
    ExpectSquaresSides(paths);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
