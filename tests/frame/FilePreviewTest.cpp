// The previews of vector files, drawings and project files, the file dialog's preview panel, and
// one cell of each kind against its reference picture.
#include "frame/FilePreview.h"
#include "frame/FileDialog.h"
#include "frame/ScreenFrame.h"
#include "frame/pVumo.h"
#include "kernel/fonts/HZE_layout.h"
#include "platform/Geometry.h"
#include "platform/H3SYS.h"
#include "platform/HMessages.h"
#include "relief/core/MeshPreview.h"
#include "state/WorkFiles.h"
#include "tests/frame/PreviewFixture.h"
#include "tests/support/PathRecords.h"
#include "tests/support/Reference.h"

#include <cmath>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// A box of 200 x 100 at (100, 100), the view port set on it as callers do.
const TButtonRect kBox{1, 100, 100, 300, 200};

class VectorPreview : public PreviewTest {
  protected:
    void Draw(const char* name, int16_t background = 261, bool label = false) {
        SetViewPort(100, 100, 300, 200);
        PreviewVectorFile(name, kBox, background, label);
        ResetViewPort();
    }
    int CountAt(TColourCode code, int x1, int y1, int x2, int y2) {
        return Count(Colour(code), 100 + x1, 100 + y1, 100 + x2, 100 + y2);
    }
};

TEST_F(VectorPreview, DrawsLinesMovesAndTheAxesThroughTheOrigin) {
    // Extents -10 .. 90 x -10 .. 40: s = min(197 / 100, 100 / 50) = 1.97; the origin lies at
    // (20, 80) of the box. The record with Z = -10000 moves without a line.
    WriteFile("shape.RO1",
              Records({R(1, -10, -10, 0), R(5, 90, 40, 0), R(11, 0, 0, 0), R(10, 80, 0, 0),
                       R(10, 80, 30, 0), R(10, 40, 30, -10000), R(10, 0, 30, 0)}));
    Draw("shape.RO1");
    EXPECT_EQ(CountAt(274, 21, 80, 176, 80), 156); // (0, 0) - (80, 0)
    EXPECT_EQ(CountAt(274, 177, 22, 177, 79), 58); // (80, 0) - (80, 30)
    EXPECT_EQ(CountAt(274, 100, 21, 176, 21), 0);  // the move to (40, 30)
    EXPECT_EQ(CountAt(274, 21, 21, 98, 21), 78);   // (40, 30) - (0, 30)
    EXPECT_GT(CountAt(14, 20, 0, 20, 19), 0);      // the Y axis above the drawing
    EXPECT_GT(CountAt(14, 180, 80, 199, 80), 0);   // the X axis right of it
    EXPECT_EQ(Pixel(100, 100), Colour(261));

    // Extents that leave out the origin: no axes.
    Fill(kBackdrop);
    WriteFile("away.RO1",
              Records({R(1, 10, 10, 0), R(5, 90, 40, 0), R(11, 10, 10, 0), R(10, 90, 40, 0)}));
    Draw("away.RO1");
    EXPECT_EQ(CountAt(14, 0, 0, 200, 100), 0);
    EXPECT_GT(CountAt(274, 0, 0, 200, 100), 100);
}

TEST_F(VectorPreview, ShapeMacrosShowWhatTheyDraw) {
    // The macro runs into "VekAR2.TMP", which is drawn; a faulty one shows what it drew.
    WriteFile("plate.SOR", "PR MAIN\r\nM 0 0\r\nD 80 0\r\nD 80 30\r\nOK 10\r\nEND\r\n");
    SetViewPort(100, 100, 300, 200);
    PreviewShapeMacroFile(Str255("plate.SOR"), kBox);
    ResetViewPort();
    EXPECT_GT(CountAt(274, 0, 0, 200, 100), 200);
    EXPECT_EQ(ReadFile(kVekAR2).size() % 13, 0u);
    EXPECT_GT(ReadFile(kVekAR2).size(), 20u * 13);

    Fill(kBackdrop);
    WriteFile("none.SOR", "PR main\r\nD 80 0\r\nEND\r\n");
    SetViewPort(100, 100, 300, 200);
    PreviewShapeMacroFile(Str255("none.SOR"), kBox);
    ResetViewPort();
    EXPECT_EQ(CountAt(274, 0, 0, 200, 100), 0);
    EXPECT_EQ(ReadFile(kVekAR2).size(), 0u);
}

TEST_F(VectorPreview, FilesWithoutWidthOrHeightShowNothing) {
    WriteFile("flat.RO1", Records({R(11, 0, 5, 0), R(10, 100, 5, 0)}));
    WriteFile("thin.H2R", std::string("\x0b", 1) + std::string(8, '\0') + std::string("\x0a", 1) +
                              std::string(8, '\0'));
    for (const char* name : {"flat.RO1", "thin.H2R", "missing.RO1"}) {
        Fill(kBackdrop);
        Draw(name);
        EXPECT_EQ(CountNot(kBackdrop, 100, 100, 300, 200), 0) << name;
    }
}

TEST_F(VectorPreview, NineByteRecordsAndTheSizeLabelOfTheCell) {
    std::string h2r;
    for (TH2RRecord r : {TH2RRecord{11, 0, 0}, TH2RRecord{10, 50, 25}, TH2RRecord{11, 0, 25},
                         TH2RRecord{18, 50, 0}})
        h2r += Bytes(&r, sizeof r);
    WriteFile("cross.H2R", h2r);
    PreviewVectorFileInCell("cross.H2R", kBox);
    EXPECT_GT(Count(Colour(274), 101, 101, 298, 198), 150);
    // "50mm x 25mm" at the top right, in colour 13 on the cell's background 15.
    EXPECT_GT(CountNot(Colour(15), 190, 101, 297, 112) - Count(Colour(274), 190, 101, 297, 112),
              10);
    EXPECT_EQ(Pixel(150, 197), Colour(15));
}

TEST(PreviewSizeText, KeepsUpToThreeDecimalsWithoutTrailingZeros) {
    const std::vector<std::tuple<float, float, std::string>> cases = {
        {100.0f, 50.0f, "100mm x 50mm"},
        {12.5f, 0.125f, "12.5mm x 0.125mm"},
        {3.0001f, 1234.5678f, "3mm x 1234.568mm"},
    };
    for (const auto& [w, h, text] : cases) EXPECT_EQ(PreviewSizeText(w, h).view(), text);
}

// A drawing: plate 0 .. 100 x 0 .. 50, no text lines, section A from the end of the header.
std::string DrawingBytes(uint8_t version, const std::vector<TVectorRecord>& records,
                         int sectionRecords) {
    TTextHeader h;
    h.AreaXMin = 0, h.AreaYMin = 0, h.AreaXMax = 100, h.AreaYMax = 50;
    h.LineCount = 0;
    h.Version = version;
    h.SectionA = 379;
    h.SectionB = 379 + 13 * sectionRecords;
    return std::string(reinterpret_cast<const char*>(&h), sizeof h) +
           std::string(reinterpret_cast<const char*>(records.data()), records.size() * 13);
}

class DrawingPreview : public PreviewTest {
  protected:
    // The pixels of colour 274 that a drawing of these text lines (and no vectors) shows.
    int TextPixels(const std::vector<TTextLine>& lines) {
        std::string file = DrawingBytes(10, {}, 0);
        TTextHeader h;
        std::memcpy(&h, file.data(), sizeof h);
        h.LineCount = int16_t(lines.size());
        h.SectionA = h.SectionB = int32_t(379 + 160 * lines.size());
        std::memcpy(file.data(), &h, sizeof h);
        for (const TTextLine& line : lines) file.append(reinterpret_cast<const char*>(&line), 160);
        WriteFile("text.SLD", file);
        Fill(kBackdrop);
        SetViewPort(100, 100, 300, 200);
        PreviewDrawingFile("text.SLD", kBox, 261, false);
        ResetViewPort();
        return Count(Colour(274), 100, 100, 300, 200);
    }
};

TEST_F(DrawingPreview, DrawsSectionAInThePlateAndPutsTheViewBack) {
    // Two diagonals; section B starts after the first, except for versions outside 4 .. 10,
    // which are read to the end of the file.
    const std::vector<TVectorRecord> records = {R(11, 0, 0, 0), R(10, 100, 50, 0), R(11, 0, 50, 0),
                                                R(10, 100, 0, 0)};
    View.ViewScaleX = 3.5f, View.ViewOriginX = -7.0f, Win.ScreenMaxX = 1279;
    Geo.ArcResolution = 26;
    for (const auto& [version, second] :
         {std::pair{uint8_t(10), false}, std::pair{uint8_t(11), true},
          std::pair{uint8_t(3), true}}) {
        SCOPED_TRACE(int(version));
        Fill(kBackdrop);
        WriteFile("plate.SLD", DrawingBytes(version, records, 2));
        SetViewPort(100, 100, 300, 200);
        PreviewDrawingFile("plate.SLD", kBox, 261, false);
        ResetViewPort();
        // The plate fitted into 200 x 100 with the margin: 1.6 pixels a millimetre from
        // (-6.25, -6.25); (25, 12.5) lies at (50, 70), (25, 37.5) at (50, 30).
        EXPECT_GT(Count(Colour(274), 149, 169, 151, 171), 0);
        EXPECT_EQ(Count(Colour(274), 149, 129, 151, 131) > 0, second);
        EXPECT_EQ(Pixel(101, 101), Colour(261));
        EXPECT_EQ(View.ViewScaleX, 3.5f);
        EXPECT_EQ(View.ViewOriginX, -7.0f);
        EXPECT_EQ(Win.ScreenMaxX, 1279);
        EXPECT_EQ(Geo.ArcResolution, 26);
    }
    // Shorter than its header: nothing.
    Fill(kBackdrop);
    WriteFile("short.SLD", std::string(378, '\0'));
    PreviewDrawingFileInCell("short.SLD", kBox);
    EXPECT_EQ(CountNot(kBackdrop, 100, 100, 300, 200), 0);
}

TEST_F(DrawingPreview, DrawsTextLinesLargeEnoughToRead) {
    // The plate shows at 1.6 pixels a millimetre: a line 10 mm high is drawn, one 3 mm high
    // (4.8 pixels) is left out, and so is a single invalid line or one whose font is missing.
    InitCadView();
    struct Case {
        const char* name;
        float height, angle;
        const char* font;
        bool drawn;
    };
    TTextLine good;
    good.Text = "HI";
    good.X = 30, good.Y = 20;
    for (const Case& c : {Case{"readable", 10, 0, "G1500010.HZE", true},
                          Case{"too small", 3, 0, "G1500010.HZE", false},
                          Case{"invalid", 10, 400, "G1500010.HZE", false},
                          Case{"no font", 10, 0, "NOFONT.HZE", false}}) {
        SCOPED_TRACE(c.name);
        TTextLine line = good;
        line.Height = c.height, line.Angle = c.angle;
        line.FontName = c.font;
        EXPECT_EQ(TextPixels({line}) > 20, c.drawn);
    }
    // Of two lines, a damaged one (a font name longer than its field, a position that is not a
    // number) is passed over and the other drawn.
    TTextLine damaged = good;
    damaged.FontName.len = 255;
    damaged.X = std::nanf("");
    EXPECT_GT(TextPixels({damaged, good}), 20);
}

std::string Project(uint8_t kind, const std::string& info) {
    std::string f(2 + 78 + 200, '\0');
    f[0] = char(kind);
    info.copy(&f[80], std::min<size_t>(info.size(), 200));
    return f;
}

class ProjectPreview : public PreviewTest {};

TEST_F(ProjectPreview, ShowsTheInfoTextLineByLine) {
    // Two texts separated by CR LF: two lines, the third and fourth stay empty.
    WriteFile("job.PRO", Project(2, "First line\r\nSecond"));
    PreviewProjectFile("job.PRO", kBox);
    EXPECT_GT(CountNot(kBackdrop, 100, 100, 300, 113), 10);
    EXPECT_GT(CountNot(kBackdrop, 100, 114, 300, 127), 10);
    EXPECT_EQ(CountNot(kBackdrop, 100, 128, 300, 200), 0);
    // Another kind of project file shows nothing.
    Fill(kBackdrop);
    WriteFile("old.PRO", Project(1, "First line"));
    PreviewProjectFile("old.PRO", kBox);
    EXPECT_EQ(CountNot(kBackdrop, 100, 100, 300, 200), 0);
}

// The reference picture of one cell of each kind: a vector file, a drawing, a relief, an STL
// model and PCX pictures of 1, 4 and 8 bits. VUMO_WRITE_REFERENCE=1 writes it anew.
class PreviewCells : public PreviewTest {};

TEST_F(PreviewCells, MatchTheReferencePicture) {
    FilePreviews.MeshPreviewHook = RenderMeshPreview;
    WriteFile("star.RO1", Records({R(11, 0, 20, 0), R(10, 60, 20, 0), R(10, 10, 0, 0),
                                   R(10, 30, 40, 0), R(10, 50, 0, 0), R(10, 0, 20, 0)}));
    WriteFile("plate.SLD",
              DrawingBytes(
                  10, {R(11, 0, 0, 0), R(10, 100, 50, 0), R(10, 100, 0, 0), R(10, 0, 50, 0)}, 4));
    std::vector<std::vector<int16_t>> dome(60, std::vector<int16_t>(80));
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            dome[size_t(y)][size_t(x)] =
                int16_t(std::max(0, 900 - (x - 40) * (x - 40) - (y - 30) * (y - 30)));
    WriteFile("dome.HRL", ReliefFile(dome, 0, 900));
    const float apex[3] = {20, 10, 10};
    const float base[4][3] = {{0, 0, 0}, {40, 0, 0}, {40, 20, 0}, {0, 20, 0}};
    std::string stl = "solid pyramid\nfacet normal 0 0 1\n";
    for (int k = 0; k < 4; ++k) {
        stl += "facet normal 0 0 1\n outer loop\n";
        for (const float* p : {base[k], base[(k + 1) % 4], apex})
            stl += "  vertex " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " +
                   std::to_string(p[2]) + "\n";
        stl += " endloop\nendfacet\n";
    }
    WriteFile("pyramid.STL", stl + "endsolid\n");
    std::vector<std::vector<uint8_t>> bits1, bits4, bits8;
    for (int y = 0; y < 40; ++y) {
        bits1.push_back(
            {uint8_t(y & 8 ? 0xF0 : 0x0F), uint8_t(y & 4 ? 0xFF : 0x00), 0xAA, 0x55, 0, 0});
        std::vector<uint8_t> l4, l8;
        for (int x = 0; x < 24; ++x)
            l4.push_back(uint8_t(((x + y) & 15) << 4 | ((x + y + 1) & 15)));
        for (int x = 0; x < 48; ++x) l8.push_back(uint8_t((x * 5 + y * 3) & 0xFF));
        bits4.push_back(l4);
        bits8.push_back(l8);
    }
    WriteFile("one.PCX", Pcx(1, 48, 40, bits1));
    WriteFile("four.PCX", Pcx(4, 48, 40, bits4));
    WriteFile("eight.PCX", Pcx(8, 48, 40, bits8));

    auto cell = [](int k) {
        const int16_t x = int16_t(8 + (k % 4) * 184), y = int16_t(32 + (k / 4) * 144);
        return TButtonRect{1, x, y, int16_t(x + 180), int16_t(y + 124)};
    };
    PreviewVectorFileInCell("star.RO1", cell(0));
    PreviewDrawingFileInCell("plate.SLD", cell(1));
    PreviewReliefFileInCell("dome.HRL", cell(2));
    PreviewStlFileInCell("pyramid.STL", cell(3));
    PreviewPcxFileInCell("one.PCX", cell(4));
    PreviewPcxFileInCell("four.PCX", cell(5));
    PreviewPcxFileInCell("eight.PCX", cell(6));

    host::Framebuffer part;
    part.Resize(744, 320, 0);
    for (int y = 0; y < part.height; ++y)
        for (int x = 0; x < part.width; ++x)
            part.pixels[size_t(y) * part.width + size_t(x)] = Pixel(x, y);
    MatchReferencePicture(part, "tests/frame/data/FilePreviews.png");
}

// The dialog's own painters of ".RO1" and ".RLF" files, with their error mark.
class DialogPainters : public PreviewTest {
  protected:
    // Red pixels of the error mark in the panel at (100, 100).
    int Marks() {
        int n = 0;
        for (int y = 100; y <= 228; ++y)
            for (int x = 100; x <= 272; ++x) {
                const uint32_t p = Pixel(x, y);
                n += (p >> 16) > 0xC0 && (p & 0xFFFF) < 0x4040;
            }
        return n;
    }
};

std::string LangRelief(uint16_t rows, uint16_t columns, int16_t lowest, int16_t highest) {
    std::string f(128, '\0');
    std::memcpy(&f[9], &rows, 2);
    std::memcpy(&f[11], &columns, 2);
    std::memcpy(&f[29], &lowest, 2);
    std::memcpy(&f[31], &highest, 2);
    const size_t rowBytes = (2 * size_t(columns) + 15) / 16 * 16;
    for (size_t r = 0; r < std::min<size_t>(rows, 50); ++r) {
        std::vector<int16_t> row(rowBytes / 2);
        for (size_t c = 0; c < columns && c < row.size(); ++c)
            row[c] = int16_t(lowest + (highest - lowest) * int(c) / std::max(1, columns - 1));
        f.append(reinterpret_cast<const char*>(row.data()), rowBytes);
    }
    return f;
}

TEST_F(DialogPainters, DrawWhatTheyCanReadAndMarkTheRest) {
    WriteFile("fine.RO1",
              Records({R(11, 0, 0, 0), R(10, 50, 20, 0), R(151, 0, 0, 0), R(10, 0, 20, 0)}));
    WriteFile("huge.RO1", Records({R(11, 0, 0, 0), R(10, 2e9f, 20, 0)}));
    WriteFile("ramp.RLF", LangRelief(40, 60, 0, 600));
    WriteFile("flat.RLF", LangRelief(40, 60, 7, 7));
    WriteFile("one.RLF", LangRelief(40, 1, 0, 600));
    WriteFile("tall.RLF", LangRelief(40000, 60, 0, 600));
    struct Case {
        const char* file;
        bool marked;
    };
    for (const Case& c : {Case{"fine.RO1", false}, Case{"huge.RO1", true}, Case{"ramp.RLF", false},
                          Case{"flat.RLF", false}, Case{"one.RLF", true}, Case{"tall.RLF", true}}) {
        SCOPED_TRACE(c.file);
        FillRectangleRgb(100, 100, 272, 228, 0xFFFFFF);
        PaintFilePreview(GlobalDC, TButtonRect{1, 100, 100, 272, 228}, c.file);
        EXPECT_EQ(Marks() > 10, c.marked);
        if (!c.marked) {
            EXPECT_GT(CountNot(0xFFFFFF, 100, 100, 272, 228), 150);
        }
    }
    // The ramp runs from black on the left to white on the right, centred in height.
    FillRectangleRgb(100, 100, 272, 228, 0xFFFFFF);
    PaintFilePreview(GlobalDC, TButtonRect{1, 100, 100, 272, 228}, "ramp.RLF");
    EXPECT_EQ(Pixel(100, 164), Grey(0));
    EXPECT_GT(Pixel(270, 164) & 0xFF, 0xF0u);
    EXPECT_EQ(Pixel(150, 101), 0xFFFFFFu);
}

// The file dialog shows the preview of the file under the cursor in its panel.
class DialogPreview : public PreviewTest {
  protected:
    void SetUp() override {
        PreviewTest::SetUp();
        OpenMessageFile();
        std::filesystem::create_directories(Path("ART"));
        std::vector<std::vector<int16_t>> rows(40, std::vector<int16_t>(60));
        for (auto& r : rows)
            for (int x = 0; x < 60; ++x) r[size_t(x)] = int16_t(x * 10);
        WriteFile("ART/ramp.HRL", ReliefFile(rows, 0, 590));
        WriteFile("ART/star.RO1",
                  Records({R(11, 0, 0, 0), R(10, 60, 20, 0), R(151, 0, 0, 0), R(10, 10, 40, 0)}));
        art_ = std::string(Program.WorkFolder.view()) + "ART\\";
        Host().ScriptWait(50);
    }
    // The panel's inside on the current screen, from where the dialog puts its list.
    void Panel(int& x1, int& y1, int& x2, int& y2) {
        int16_t lx = 0, ly = 0;
        FileDialogListPoint(0, lx, ly);
        const int column = (lx - 40) / 8 - 1, row = (ly - 10) / 16 - 3;
        x1 = 8 * (column + 57) + 1, y1 = 16 * (row + 3) + 4 + 1;
        x2 = x1 + 171, y2 = y1 + 127;
    }
    std::string art_;
};

TEST_F(DialogPreview, ShowsTheSelectedFileInThePanel) {
    int x1, y1, x2, y2;
    Panel(x1, y1, x2, y2);
    const int inside = (x2 - x1 + 1) * (y2 - y1 + 1);
    // Reliefs (class 18) list "..", "ramp.HRL"; vector files (class 2) "..", "star.RO1". The
    // folder entry shows an empty panel, a file its preview.
    for (const uint8_t fileClass : {18, 2}) {
        SCOPED_TRACE(int(fileClass));
        int folderWhite = -1, fileWhite = -1, fileBlack = -1;
        Extended(host::VkDown, 80);
        Host().ScriptCall([&] { folderWhite = Count(0xFFFFFF, x1, y1, x2, y2); });
        Extended(host::VkDown, 80);
        Host().ScriptCall([&] {
            fileWhite = Count(0xFFFFFF, x1, y1, x2, y2);
            fileBlack = Count(0, x1, y1, x2, y2);
        });
        Plain(host::VkEscape, 1);
        Str255 path;
        ChooseFileDialog(Str255(art_), Str255(""), fileClass, 0, path);
        EXPECT_TRUE(Host().ScriptDone());
        EXPECT_EQ(folderWhite, inside);
        if (fileClass == 18) {
            EXPECT_LT(fileWhite, inside - 1000); // the greys of the ramp
        } else {
            EXPECT_GT(fileBlack, 100); // the black lines of the painter of vector files
            EXPECT_GT(fileWhite, inside - 2000);
        }
        Host().ScriptWait(50);
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
