// Mesh files that outside tools wrote (see make_mesh_fixtures.sh) brought in as reliefs: the STL
// cone of OpenSCAD and admesh and the 3DFACE meshes of ezdxf, their heights checked against the
// models' own surfaces at sample points; the imports as the user runs them, cancelled imports
// that leave the relief alone, the shift to Z 0 and the converter started for IGES files.
#include "relief/core/MeshFaces.h"
#include "relief/core/MeshRaster.h"
#include "relief/core/NewRelief.h"
#include "relief/core/StlModel.h"
#include "relief/workspace/ReliefMeshImport.h"

#include "platform/FrameServices.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/PendingError.h"
#include "state/VumoPar.h"
#include "tests/relief/ReliefCommandFixture.h"
#include "tests/support/Paths.h"
#include "tests/support/Reference.h"
#include "tests/support/TestProgress.h"
#include "vectordata/VecStatus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <thread>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

namespace fs = std::filesystem;

std::string Fixture(const std::string& name) {
    std::ifstream in(fs::path(SourceDir()) / "tests/relief/data/mesh" / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The cone of the STL files: radius 25 mm, 20 mm high, on Z 0 about the origin.
float Cone(float x, float y) {
    return 20 * (1 - std::hypot(x, y) / 25);
}
float Dome(float x, float y) {
    return 10 - (x * x + y * y) / 40;
}

// An empty grid over the box at the pitch, Z steps of 0.001 mm from Z 0.
TGeneratorGrid GridOver(float x0, float y0, float x1, float y1, float pitch) {
    TGeneratorGrid g;
    const int columns = int(std::lround((x1 - x0) / pitch)) + 1;
    const int rows = int(std::lround((y1 - y0) / pitch)) + 1;
    BuildReliefHeader(g.Header, uint16_t(rows), uint16_t(columns), 0, 0, pitch, pitch, 0.001f, x0,
                      y0, 0, "");
    g.Rows = rows, g.Columns = columns;
    g.Cells.assign(size_t(rows) * columns, kEmptyReliefHeight);
    return g;
}

// Moves (x, y) onto the grid point nearest to it and gives that point's height in mm; NAN when
// empty. The models are compared at the grid points themselves.
float HeightAt(const TGeneratorGrid& g, float& x, float& y) {
    const int c = int(std::lround((x - g.Header.OriginX) / g.Header.PitchX));
    const int r = int(std::lround((y - g.Header.OriginY) / g.Header.PitchY));
    x = g.Header.OriginX + float(c) * g.Header.PitchX;
    y = g.Header.OriginY + float(r) * g.Header.PitchY;
    const int16_t v = g.Row(r)[c];
    return v == kEmptyReliefHeight ? NAN : float(v) * g.Header.ZStep + g.Header.ZOffset;
}

// Sample points on a square lattice over the box.
template <class F> void ForSamples(float lo, float hi, float step, F&& f) {
    for (float sy = lo; sy <= hi + 1e-3f; sy += step)
        for (float sx = lo; sx <= hi + 1e-3f; sx += step) {
            float x = sx, y = sy;
            f(x, y);
        }
}

class MeshFixtures : public SessionTest {};

TEST_F(MeshFixtures, StlConesOfOpenScadAndAdmeshHaveTheConesHeights) {
    for (const char* file : {"cone_ascii.stl", "cone_binary.stl"}) {
        SCOPED_TRACE(file);
        WriteFile("cone.stl", Fixture(file));
        TExtentsPair e{};
        Str255 description;
        ConvertStlToTriangles("cone.stl", "cone.TMP", e, 255, description);
        ASSERT_EQ(ResultCode, 0);
        EXPECT_EQ(ReadFile("cone.TMP").size(), 126 * sizeof(TTriangleRecord));
        EXPECT_NEAR(e.Min.X, -25, 1e-3);
        EXPECT_NEAR(e.Max.Y, 25, 1e-3);
        EXPECT_NEAR(e.Min.Z, 0, 1e-6);
        EXPECT_NEAR(e.Max.Z, 20, 1e-4);
        EXPECT_TRUE(description.view().starts_with("STL - "));

        TGeneratorGrid g = GridOver(-26, -26, 26, 26, 0.25f);
        ASSERT_EQ(
            RasterizeTriangleFile("cone.TMP", g, TVectorRecord{}, TMeshAngles{}, NoProgress()),
            TMeshRasterError::None);
        int inside = 0;
        ForSamples(-26, 26, 1.3f, [&](float x, float y) {
            const float h = HeightAt(g, x, y), rho = std::hypot(x, y);
            if (rho < 24) {
                ++inside;
                // The facets lie within 0.03 mm of the cone, rows are scanned 0.025 mm off
                // their centres, and a column whose centre lies just beyond a facet's span takes
                // the height at the span's end: up to half a pitch along the slope of 0.8.
                EXPECT_NEAR(h, Cone(x, y), 0.03 + 0.02 + 0.1) << x << "," << y;
            } else if (rho > 25.5f) {
                EXPECT_TRUE(std::isnan(h)) << x << "," << y;
            }
        });
        EXPECT_GT(inside, 900);
    }
}

TEST_F(MeshFixtures, TheRowAtTheModelsHighestYGetsItsHeights) {
    // numpy-stl's open wave z = 4 + 2 sin(x / 3) over 30 x 12 mm: its edge at Y 12 stands 2 to
    // 6 mm high, and the grid's top row lies on that edge.
    WriteFile("wave.stl", Fixture("wave_binary.stl"));
    TExtentsPair e{};
    Str255 description;
    ConvertStlToTriangles("wave.stl", "wave.TMP", e, 255, description);
    ASSERT_EQ(ResultCode, 0);
    EXPECT_NEAR(e.Max.Y, 12, 1e-4);
    TGeneratorGrid g = GridOver(0, 0, 30, 12, 0.5f);
    ASSERT_EQ(RasterizeTriangleFile("wave.TMP", g, TVectorRecord{}, TMeshAngles{}, NoProgress()),
              TMeshRasterError::None);
    for (int row : {g.Rows - 1, g.Rows / 2, 0})
        for (int c = 0; c < g.Columns; ++c) {
            float x = float(c) * 0.5f, y = float(row) * 0.5f;
            const float h = HeightAt(g, x, y);
            // The facets' chords lie within 0.02 mm of the sine at 0.5 mm.
            EXPECT_NEAR(h, 4 + 2 * std::sin(x / 3), 0.03) << "row " << row << ", x " << x;
        }
}

TEST_F(MeshFixtures, DxfMeshesOfEzdxfHaveTheirSurfacesHeights) {
    struct Case {
        const char* file;
        size_t faces;
        float lo, hi;                   // the sample box
        float (*surface)(float, float); // the model
        float tolerance;
        TExtentsPair extents;
    };
    const Case cases[] = {
        // The block's tall face lies outside the entities: the Z range stays the dome's.
        {"dome_3dface.dxf", 400, -9.5f, 9.5f, Dome, 0.03f, {{1, -10, -10, 0}, {5, 10, 10, 10}}},
        {"prism_3dface.dxf",
         100,
         0.5f,
         9.5f,
         [](float x, float) { return x / 2; },
         0.01f,
         {{1, 0, 0, 0}, {5, 20, 10, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteFile("mesh.dxf", Fixture(c.file));
        TExtentsPair e{};
        ASSERT_EQ(ImportDxf3DFaceRelief("mesh.dxf", "faces.TMP", e, NoProgress()),
                  TMeshFileError::None);
        EXPECT_EQ(ReadFile("faces.TMP").size(), c.faces * 5 * sizeof(TVectorRecord));
        EXPECT_NEAR(e.Min.X, c.extents.Min.X, 1e-4);
        EXPECT_NEAR(e.Min.Y, c.extents.Min.Y, 1e-4);
        EXPECT_NEAR(e.Max.X, c.extents.Max.X, 1e-4);
        EXPECT_NEAR(e.Max.Y, c.extents.Max.Y, 1e-4);
        EXPECT_NEAR(e.Min.Z, c.extents.Min.Z, 1e-4);
        EXPECT_NEAR(e.Max.Z, c.extents.Max.Z, 1e-4);

        TGeneratorGrid g = GridOver(e.Min.X, e.Min.Y, e.Max.X, e.Max.Y, 0.1f);
        ASSERT_EQ(RasterizeFaceFile("faces.TMP", g, NoProgress()), TMeshRasterError::None);
        ForSamples(c.lo, c.hi, 0.7f, [&](float x, float y) {
            if (x > e.Max.X - 0.5f || y > e.Max.Y - 0.5f) return;
            const float h = HeightAt(g, x, y);
            EXPECT_NEAR(h, c.surface(x, y), c.tolerance) << x << "," << y;
        });
    }
}

TEST_F(MeshFixtures, AMissingOrTinyDxfLeavesTheExtentsAsTheCallerSetThem) {
    WriteFile("tiny.dxf", "0");
    for (const char* file : {"tiny.dxf", "missing.dxf"}) {
        TExtentsPair e{};
        EXPECT_EQ(ImportDxf3DFaceRelief(file, "faces.TMP", e, NoProgress()), TMeshFileError::None);
        EXPECT_EQ(float(e.Min.X), 0);
        EXPECT_EQ(float(e.Max.X), 0);
    }
}

// ---- The imports as the user runs them --------------------------------------------------------

std::string gChosen; // what the file dialog answers

class MeshImportSession : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        saved_ = FrameServices.ChooseFile;
        FrameServices.ChooseFile = [](const Str255&, const Str255&, uint8_t, uint8_t, Str255& out) {
            out = Str255(gChosen);
        };
        WriteFile("cone.stl", Fixture("cone_ascii.stl"));
        gChosen = Path("cone.stl").string();
    }
    void TearDown() override {
        FrameServices.ChooseFile = saved_;
        ReliefCommandSession::TearDown();
    }
    // The orientation left at 0, then the new relief over -26 .. 26 at pitch 0.25, 20 mm deep.
    void ConfirmDialogs() {
        ClickOrientation([](const TOrientationDialogView& v) { return v.ok; });
        NewRelief();
    }
    void NewRelief() { Type({"-26", "-26", "0", "52", "52", "20", "0.25", "0.25"}); }
    // A click on what pick chooses of the orientation dialog that is open by then.
    void ClickOrientation(std::function<TButtonRect(const TOrientationDialogView&)> pick) {
        static int x = 0, y = 0;
        Host().ScriptWait(100);
        for (bool down : {true, false}) {
            Host().ScriptCall([this, pick, down] {
                // OK and Abbruch end the dialog on the press already.
                if (down) {
                    const TOrientationDialogView* v = OpenOrientationDialog();
                    ASSERT_NE(v, nullptr) << "the orientation dialog is not open";
                    const TButtonRect r = pick(*v);
                    x = (r.x1 + r.x2) / 2, y = (r.y1 + r.y2) / 2;
                }
                Host().Input().MouseMove(x, y);
                Host().Input().MouseButtonEvent(host::MouseButton::Left, down, x, y);
            });
            Host().ScriptWait(60);
        }
    }
    // The working relief's height in mm at the point nearest (x, y), which moves there.
    static float WorkHeight(const TReliefFileContents& f, float& x, float& y) {
        const int c = int(std::lround((x - f.Header.OriginX) / f.Header.PitchX));
        const int r = int(std::lround((y - f.Header.OriginY) / f.Header.PitchY));
        x = f.Header.OriginX + float(c) * f.Header.PitchX;
        y = f.Header.OriginY + float(r) * f.Header.PitchY;
        return f.Rows[f.Rows.size() - 1 - size_t(r)][size_t(c)] * f.Header.ZStep + f.Header.ZOffset;
    }
    void ExpectCone(const TReliefFileContents& f, float shift) {
        ASSERT_EQ(f.Header.Columns, 209);
        ForSamples(-20, 20, 2.5f, [&](float x, float y) {
            // The median smoothing takes the tip itself down a little.
            if (std::hypot(x, y) > 22 || std::hypot(x, y) < 1) return;
            const float h = WorkHeight(f, x, y);
            EXPECT_NEAR(h, Cone(x, y) + shift, 0.16) << x << "," << y;
        });
    }
    void (*saved_)(const Str255&, const Str255&, uint8_t, uint8_t, Str255&) = nullptr;
};

TEST_F(MeshImportSession, TheStlImportMakesTheConeTheWorkingRelief) {
    ConfirmDialogs();
    EXPECT_TRUE(ImportStlRelief(""));
    Host().ClearScript();
    EXPECT_EQ(PendingErrorCode, 0);
    ExpectCone(Work(), 0);
}

TEST_F(MeshImportSession, TheTurnedConeStandsOnItsTipAndTheViewOptionsSwitchThePreviews) {
    // A step on the second angle, then 35 wheel notches on it: 180 degrees, the cone upside down.
    ClickOrientation([](const TOrientationDialogView& v) { return v.steppers[1].plusButton; });
    Host().ScriptWheel(35, 300, 300);
    Host().ScriptWait(100);
    // The view options in turn: grey alone beside the wires, lit instead, the wires off, on.
    struct Step {
        int entry;
        uint8_t mode;
    };
    const Step steps[] = {{2, 3}, {3, 5}, {1, 4}, {1, 5}, {3, 1}, {1, 4}};
    std::vector<uint8_t> modes;
    float seen[3] = {};
    host::Framebuffer shot;
    for (const Step& step : steps) {
        ClickOrientation([](const TOrientationDialogView& v) { return v.options; });
        Host().ScriptWait(100);
        ScriptIconMenuClick(step.entry);
        Host().ScriptWait(100);
        Host().ScriptCall([&] {
            modes.push_back(MeshPreviewMode);
            if (modes.size() == 1) shot = Host().Fb();
        });
    }
    Host().ScriptCall([&] {
        const TOrientationDialogView* v = OpenOrientationDialog();
        ASSERT_NE(v, nullptr);
        for (int k = 0; k < 3; ++k) seen[k] = v->angles[k];
    });
    ClickOrientation([](const TOrientationDialogView& v) { return v.ok; });
    NewRelief();
    MeshPreviewMode = 5;
    EXPECT_TRUE(ImportStlRelief(""));
    Host().ClearScript();
    EXPECT_EQ(PendingErrorCode, 0);
    EXPECT_EQ(seen[0], 0);
    EXPECT_EQ(seen[1], 180);
    EXPECT_EQ(seen[2], 0);
    ASSERT_EQ(modes.size(), std::size(steps));
    for (size_t k = 0; k < modes.size(); ++k) EXPECT_EQ(modes[k], steps[k].mode) << k;
    // Turned about its middle the closed cone shows its base on top, 20 mm up, over the disc.
    const TReliefFileContents f = Work();
    int samples = 0;
    ForSamples(-20, 20, 2.5f, [&](float x, float y) {
        if (std::hypot(x, y) > 22) return;
        ++samples;
        EXPECT_NEAR(WorkHeight(f, x, y), Cone(0, 0), 0.16) << x << "," << y;
    });
    EXPECT_GT(samples, 100);
    if (!MatchReferencePicture(shot, "tests/relief/data/StlOrientationDialog.png"))
        GTEST_SKIP() << "reference written";
}

TEST_F(MeshImportSession, TheDxfEntryOfTheMeshMenuMakesTheDomeTheWorkingRelief) {
    WriteFile("dome.dxf", Fixture("dome_3dface.dxf"));
    gChosen = Path("dome.dxf").string();
    Menu(2);
    Type({"-10", "-10", "0", "20", "20", "10", "0.1", "0.1"});
    Run(3309);
    EXPECT_EQ(PendingErrorCode, 0);
    const TReliefFileContents f = Work();
    ASSERT_EQ(f.Header.Columns, 201);
    int samples = 0;
    ForSamples(-9.5f, 9.5f, 0.9f, [&](float x, float y) {
        const float h = WorkHeight(f, x, y);
        ++samples;
        // The faces lie within 0.02 mm of the dome; a column just beyond a span takes its end's
        // height, half a pitch along a slope of at most 0.7.
        EXPECT_NEAR(h, Dome(x, y), 0.02 + 0.035) << x << "," << y;
    });
    EXPECT_GT(samples, 400);
}

// The new relief of a mesh is proposed at the pitch of a new relief over the mesh's area (at most
// 1500 x 840 cells), not finer: taken as proposed, the cone's relief holds no more points.
TEST_F(MeshImportSession, TheNewReliefOfAMeshIsProposedAtTheWorkAreasPitch) {
    ClickOrientation([](const TOrientationDialogView& v) { return v.ok; });
    ScriptConfirm();
    EXPECT_TRUE(ImportStlRelief(""));
    EXPECT_TRUE(Host().ScriptDone());
    Host().ClearScript();
    EXPECT_EQ(PendingErrorCode, 0);
    const TReliefHeader h = Work().Header;
    // The work area is the mesh's rectangle now.
    const TNewReliefProposal p = ProposeNewRelief(View.WorkArea);
    EXPECT_NEAR(h.PitchX, p.PitchX, 1e-5);
    EXPECT_NEAR(h.PitchY, p.PitchY, 1e-5);
    EXPECT_LE(h.Columns, 1501);
    EXPECT_LE(h.Rows, 841);
    EXPECT_GT(h.Columns, 100) << "the cone's shape is kept";
}

TEST_F(MeshImportSession, ACancelledImportFailsAndLeavesTheReliefAsItWas) {
    struct Case {
        const char* what;
        std::function<void()> script;
    };
    const Case cases[] = {
        {"the orientation by Esc", [&] { ScriptEscapes(1); }},
        {"the orientation by its button",
         [&] {
             ClickOrientation(
                 [](const TOrientationDialogView& v) { return v.steppers[0].plusButton; });
             ClickOrientation([](const TOrientationDialogView& v) { return v.cancel; });
         }},
        {"the new relief",
         [&] {
             ClickOrientation([](const TOrientationDialogView& v) { return v.ok; });
             ScriptEscapes(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.script();
        EXPECT_FALSE(ImportStlRelief(""));
        Host().ClearScript();
        EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
    }
    // The mesh menu's STL entry shifts nothing after a cancel.
    Menu(1);
    ScriptEscapes(1);
    Run(3309);
    EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
    // Nor does a DXF without faces build anything.
    WriteFile("empty.dxf", "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n");
    gChosen = Path("empty.dxf").string();
    EXPECT_FALSE(ImportDxfMeshRelief(""));
    EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
}

TEST_F(MeshImportSession, ADamagedStlSaysWhatIsWrongWithIt) {
    // Zeros declare no facet; a count beyond the file's end; facets that are not numbers.
    std::string nanFacets(84, '\0');
    nanFacets[80] = 2;
    for (int k = 0; k < 2; ++k) {
        std::string facet(50, '\0');
        const float nan = std::numeric_limits<float>::quiet_NaN();
        for (int i = 0; i < 9; ++i) std::memcpy(&facet[size_t(12 + 4 * i)], &nan, 4);
        nanFacets += facet;
    }
    std::string shortFile(84, '\0');
    shortFile[80] = 100;
    const struct {
        const char* name;
        std::string bytes;
        int16_t message;
    } cases[] = {{"zeros.stl", std::string(4096, '\0'), 5646},
                 {"short.stl", shortFile + std::string(200, '\0'), 5645},
                 {"nan.stl", nanFacets, 5646}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(c.name, c.bytes);
        gChosen = Path(c.name).string();
        Messages.LastBoxText.clear();
        Host().ScriptWait(20);
        Host().ScriptKey(Key(host::VkReturn, 28));
        EXPECT_FALSE(ImportStlRelief(""));
        EXPECT_TRUE(Host().ScriptDone()) << "no message was shown";
        Host().ClearScript();
        EXPECT_EQ(Messages.LastBoxText, GetText(c.message, -39).str());
        EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
    }
}

TEST_F(MeshImportSession, TheMeshMenuPutsTheConesTipAtZeroAndTheQuestionTellsTheShift) {
    Menu(1);
    ConfirmDialogs();
    Run(3309);
    EXPECT_TRUE(ReadFile(kRelief1File).empty());
    TReliefFileContents f = Work();
    // The description tells the Z at which the highest point lay; every point moved down by it.
    const std::string said(f.Header.Description.view());
    ASSERT_TRUE(said.starts_with("STL #ZKORR ")) << said;
    const float former = std::stof(said.substr(11));
    EXPECT_NEAR(former, 20, 0.3);
    ExpectCone(f, -former);
    EXPECT_NEAR(f.Header.ZOffset + f.Header.MaxHeight * f.Header.ZStep, 0, 1e-4);
    float x0 = 0, y0 = 0;
    EXPECT_NEAR(WorkHeight(f, x0, y0), 0, 0.3);

    // The question on the relief just shifted: No marks it unshifted, Yes tells the former Z.
    Host().ScriptText("n");
    AskShiftReliefToZero();
    EXPECT_EQ(Work().Header.Description.view(), "STL #ZKORR 0.0");
    TReliefHeader h = Work().Header;
    h.ZOffset = 5;
    WriteReliefHeaderInPlace(WorkReliefPath(), h);
    const float top = 5 + h.MaxHeight * h.ZStep;
    Host().ScriptText("j");
    AskShiftReliefToZero();
    f = Work();
    char want[40];
    std::snprintf(want, sizeof want, "STL #ZKORR %.4f", double(top));
    EXPECT_EQ(f.Header.Description.view(), want);
    EXPECT_NEAR(f.Header.ZOffset + f.Header.MaxHeight * f.Header.ZStep, 0, 1e-4);
}

TEST_F(MeshImportSession, TheConverterTurnsTheIgesFileIntoTheStlThatIsImported) {
    // A stand-in converter: it notes its argument and writes the cone as STL.
    WriteFile("convert.sh", "#!/bin/sh\necho \"$1\" > converted.txt\ncp \"" +
                                Path("cone.stl").string() + "\" \"" + Path("out.stl").string() +
                                "\"\n");
    fs::permissions(Path("convert.sh"), fs::perms::owner_all);
    WriteFile("part.igs", "IGES");
    Str255 converter(Path("convert.sh").string());
    WriteParamGroup(49, &converter, uint16_t(sizeof converter));
    // The dialog answers the IGES file first, then the STL the converter wrote.
    static int asked = 0;
    asked = 0;
    FrameServices.ChooseFile = [](const Str255&, const Str255& extension, uint8_t, uint8_t,
                                  Str255& out) {
        ++asked;
        out = Str255(
            (fs::current_path() / (extension.view() == ".IGS" ? "part.igs" : "out.stl")).string());
    };
    WriteFile(kRelief1File, "helper");
    Menu(1);
    // The program waits for the converter while it pumps the script on: the dialogs' keys may
    // follow only once the converter has ended in real time.
    Host().ScriptCall([&] {
        for (int i = 0; i < 500 && !fs::exists(Path("out.stl")); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    Host().ScriptWait(2000);
    ConfirmDialogs();
    Run(3316);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(ReadFile("converted.txt"), Path("part.igs").string() + "\n");
    EXPECT_TRUE(ReadFile(kRelief1File).empty());
    ExpectCone(Work(), 0);
}

TEST_F(MeshImportSession, TheImportMenusShowTheirEntriesAndACancelKeepsTheHelperRelief) {
    struct Case {
        uint16_t command;
        const char* picture;
        int entries;
    };
    const Case cases[] = {{3308, "tests/relief/data/ReliefImportMenu.png", 16},
                          {3309, "tests/relief/data/MeshImportMenu.png", 3},
                          {3316, "tests/relief/data/ConverterMenu.png", 4}};
    bool written = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        WriteFile(kRelief1File, "helper");
        host::Framebuffer shot;
        int entries = 0;
        Host().ScriptWait(150);
        Host().ScriptCall([&] {
            shot = Host().Fb();
            entries = OpenIconMenuEntries();
        });
        ScriptEscapes(1);
        Run(c.command);
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(ReadFile(kRelief1File), "helper");
        EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
        if (!MatchReferencePicture(shot, c.picture)) written = true;
    }
    if (written) GTEST_SKIP() << "reference written";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
