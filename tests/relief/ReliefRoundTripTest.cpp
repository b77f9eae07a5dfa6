// Every relief export that the program also reads, out and back on one small relief with negative
// heights and a few empty points: the heights come back within one step of the format (in mm, from
// the relief's lowest point, or as a share of the range where the format keeps no heights in mm),
// the empty points come back empty or, where the format has no empty point, at the lowest height,
// and the pitch comes back. What each format leaves out is the table's to say.
#include "relief/core/HRLF_EA.h"
#include "relief/core/MeshFaces.h"
#include "relief/core/MeshRaster.h"
#include "relief/core/PictureRelief.h"
#include "relief/core/ReliefGenerator.h"
#include "relief/core/ReliefTransforms.h"
#include "relief/core/StlModel.h"
#include "relief/core/TiffRelief.h"
#include "relief/exchange/ReliefMesh.h"
#include "relief/exchange/ScannerPointFile.h"

#include "frame/ParamLoad.h"
#include "state/ScreenSettings.h"
#include "state/VumoPar.h"
#include "tests/relief/ReliefTestFiles.h"
#include "vectordata/HImage.h"
#include "vectordata/HrpFile.h"
#include "vectordata/ReliefGrid.h"
#include "vectordata/ReliefPictures.h"
#include "vectordata/VecStatus.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr int kRows = 9, kColumns = 13;
constexpr float kPitch = 0.1f, kStep = 0.001f, kOriginX = 2, kOriginY = 3, kZOffset = 0.25f;

// How the heights come back.
enum class Level {
    Kept,       // in mm, the Z offset and the origin included
    FromLowest, // in mm above the lowest point: the file has no level
    Share,      // as a share of the height range: the file has no heights in mm
};
// How the empty points come back.
enum class Holes {
    Empty,   // empty
    Lowest,  // at the lowest height: the file has no empty point
    Widened, // empty, and the mesh cells around them left out too
};

struct Case {
    const char* format;
    const char* file;
    Level level;
    Holes holes;
    double tolerance; // mm for Kept and FromLowest, a share of the range for Share
    // Writes the source relief file into the file and reads it back as a relief file.
    std::function<bool(const std::string& source, const std::string& file)> out;
    std::function<bool(const std::string& file, const std::string& back)> in;
    int addedColumns = 0; // columns the format adds at the right, at the lowest height
};

class ReliefRoundTrip : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        LoadParamFile();
        // A grey colour scheme, so that the colours of the BMP and JPEG exports are greys.
        auto screen = ReadGroup<TScreenSettings>();
        screen.DisplayScheme = 0;
        WriteGroup(screen);
        BuildReliefHeader(source_.Header, kRows, kColumns, 0, 0, kPitch, kPitch, kStep, kOriginX,
                          kOriginY, kZOffset, "round trip");
        for (int r = 0; r < kRows; ++r) {
            source_.Rows.emplace_back(size_t(kColumns));
            for (int c = 0; c < kColumns; ++c)
                source_.Rows.back()[size_t(c)] =
                    int16_t(std::lround(-600 + 700 * std::sin(c * 0.45) * std::cos(r * 0.35)));
        }
        // Empty points inside, on the border and in a corner.
        for (const auto& [r, c] : {std::pair{3, 4}, {6, 9}, {0, 7}, {8, 12}})
            source_.Rows[size_t(r)][size_t(c)] = kEmptyReliefHeight;
        RecomputeGridRange(source_);
        ASSERT_EQ(+source_.Header.MinHeight, kEmptyReliefHeight);
        ASSERT_GT(+source_.Header.MaxHeight, 0);
        ASSERT_TRUE(WriteAnyReliefGrid(source_, "SRC.HRL", false));
    }
    static bool Empty(int16_t v) { return v <= kEmptyReliefHeight; }
    bool NextToEmpty(int r, int c) const {
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                const int rr = r + dr, cc = c + dc;
                if (rr >= 0 && rr < kRows && cc >= 0 && cc < kColumns &&
                    Empty(source_.Rows[size_t(rr)][size_t(cc)]))
                    return true;
            }
        return false;
    }
    // The largest height difference (mm) of the point to its neighbours: what a mesh read on scan
    // lines a tenth of a row off the rows' centres may miss by.
    double Slope(int r, int c) const {
        const int16_t v = source_.Rows[size_t(r)][size_t(c)];
        double most = 0;
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                const int rr = r + dr, cc = c + dc;
                if (rr < 0 || rr >= kRows || cc < 0 || cc >= kColumns) continue;
                const int16_t w = source_.Rows[size_t(rr)][size_t(cc)];
                if (!Empty(w)) most = std::max(most, std::abs(double(w) - v) * kStep);
            }
        return most;
    }

    // A mesh file read back as the mesh import does: a grid over the relief's place at its pitch,
    // the faces rasterised into it, written as a relief file.
    bool MeshBack(TMeshRasterError raster, TGeneratorGrid& g, const std::string& back) {
        if (raster != TMeshRasterError::None) return false;
        TReliefGrid file;
        file.Header = g.Header;
        for (int r = g.Rows - 1; r >= 0; --r)
            file.Rows.emplace_back(g.Row(r), g.Row(r) + g.Columns);
        RecomputeGridRange(file);
        return WriteAnyReliefGrid(file, back, false);
    }
    TGeneratorGrid GridOverSource() const {
        TGeneratorGrid g;
        BuildReliefHeader(g.Header, kRows, kColumns, 0, 0, kPitch, kPitch, kStep, kOriginX,
                          kOriginY, 0, "");
        g.Rows = kRows, g.Columns = kColumns;
        g.Cells.assign(size_t(kRows) * kColumns, kEmptyReliefHeight);
        return g;
    }

    std::vector<Case> Cases() {
        const auto mesh = [this](TMeshForm form) {
            return [this, form](const std::string&, const std::string& file) {
                TNoProgress quiet;
                return WriteReliefMesh(source_, file, 6, quiet, form, 0.0005f) == TMeshError::None;
            };
        };
        const auto stlIn = [this](const std::string& file, const std::string& back) {
            TExtentsPair e{};
            Str255 description;
            ConvertStlToTriangles(file, "MESH.TMP", e, 255, description);
            if (ResultCode != 0) return false;
            TGeneratorGrid g = GridOverSource();
            TNoProgress quiet;
            return MeshBack(
                RasterizeTriangleFile("MESH.TMP", g, TVectorRecord{}, TMeshAngles{}, quiet), g,
                back);
        };
        const auto pictureIn = [](const std::string& file, const std::string& back) {
            return ImportPictureToRelief(Str255(file), back);
        };
        const double grey = 1.0 / 255;
        return {
            {"HRL (saved as it is)", "OUT.HRL", Level::Kept, Holes::Empty, kStep / 2,
             [](const std::string& s, const std::string& f) {
                 std::filesystem::copy_file(s, f);
                 return true;
             },
             [](const std::string& f, const std::string& b) {
                 std::filesystem::copy_file(f, b);
                 return true;
             }},
            {"HRP", "OUT.HRP", Level::Kept, Holes::Empty, kStep / 2,
             [](const std::string& s, const std::string& f) {
                 TNoProgress none;
                 return PackHrpFile(s, f, none) == THrpError::None;
             },
             [](const std::string& f, const std::string& b) {
                 return UnpackHrpFile(f, b) == THrpError::None;
             }},
            {"LANG RLF", "OUT.RLF", Level::FromLowest, Holes::Empty, kStep / 2,
             [](const std::string& s, const std::string& f) {
                 TNoProgress none;
                 bool differ = false;
                 return ExportRlfRelief(s, f, none, differ) == TExchangeError::None && !differ;
             },
             [](const std::string& f, const std::string& b) {
                 TNoProgress none;
                 return ImportRlfRelief(f, b, none) == TExchangeError::None;
             }},
            // As the commands do: the heights turned into distances and back.
            {"scanner points (.DAT)", "OUT.DAT", Level::FromLowest, Holes::Lowest,
             // One step of the file's 1/32767 of the range, and one of the relief read.
             2.0 / 32767 * 2.0 + ChooseZStep(2.0f),
             [](const std::string& s, const std::string& f) {
                 TNoProgress none;
                 TReliefGrid distances;
                 return TransformReliefFile(s, "DIST.TMR", TReliefTransform::Invert, none) ==
                            TReliefKernelError::None &&
                        LoadAnyReliefGrid("DIST.TMR", distances) == TReliefLoadError::None &&
                        WriteScannerPointFile(distances, f, {"01.02.2027", "03:04:05"}, none) ==
                            TScannerError::None;
             },
             [](const std::string& f, const std::string& b) {
                 TNoProgress none;
                 return ReadScannerPointFile(f, "READ.TMR", none) == TScannerError::None &&
                        TransformReliefFile("READ.TMR", b, TReliefTransform::Invert, none) ==
                            TReliefKernelError::None;
             }},
            {"TIFF 16 bit", "OUT.TIF", Level::Share, Holes::Lowest, 1.5 / 32767,
             [](const std::string& s, const std::string& f) { return ExportTiffRelief(s, f); },
             pictureIn},
            {"PCX", "OUT.PCX", Level::Share, Holes::Lowest, grey,
             [](const std::string& s, const std::string& f) { return ExportReliefAsPcx(s, f); },
             pictureIn, 1},
            // The BMP's palette index is the height (the picture import of the relief wizard).
            {"BMP", "OUT.BMP", Level::Share, Holes::Lowest, grey,
             [](const std::string& s, const std::string& f) { return ExportReliefAsBmp(s, f); },
             [](const std::string& f, const std::string& b) {
                 return ImportBmpToRelief(Str255(f), b);
             }},
            // As the command does: the BMP converted at quality 90, a lossy coding that rings
            // around the holes.
            {"JPEG", "OUT.JPG", Level::Share, Holes::Lowest, 16 * grey,
             [](const std::string& s, const std::string& f) {
                 return ExportReliefAsBmp(s, "JPEGTMP.BMP") &&
                        ConvertBmpToJpeg(Str255("JPEGTMP.BMP"), Str255(f), 90);
             },
             pictureIn},
            {"STL (CAD)", "OUT.STL", Level::Kept, Holes::Widened, kStep, mesh(TMeshForm::StlQuads),
             stlIn},
            {"STL (connected)", "OUT.STL", Level::Kept, Holes::Widened, kStep,
             mesh(TMeshForm::StlConnected), stlIn},
            {"STL (closed)", "OUT.STL", Level::Kept, Holes::Widened, kStep,
             mesh(TMeshForm::StlClosed), stlIn},
            {"DXF 3DFACE", "OUT.DXF", Level::Kept, Holes::Widened, kStep, mesh(TMeshForm::Dxf),
             [this](const std::string& file, const std::string& back) {
                 TExtentsPair e{};
                 TNoProgress quiet;
                 if (ImportDxf3DFaceRelief(file, "FACES.TMP", e, quiet) != TMeshFileError::None)
                     return false;
                 TGeneratorGrid g = GridOverSource();
                 return MeshBack(RasterizeFaceFile("FACES.TMP", g, quiet, true), g, back);
             }},
        };
    }
    TReliefGrid source_;
};

double Mm(const TReliefHeader& h, int16_t v) {
    return double(v) * h.ZStep + h.ZOffset;
}

TEST_F(ReliefRoundTrip, EveryExportComesBackAsItsFormatKeepsIt) {
    const TReliefHeader& s = source_.Header;
    // The range of the heights (the header's counts the empty points, as the program's own do).
    int16_t least = 32767, most = -32767;
    for (const auto& row : source_.Rows)
        for (int16_t v : row)
            if (!Empty(v)) least = std::min(least, v), most = std::max(most, v);
    const double lowest = Mm(s, least), span = double(most - least) * kStep;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.format);
        std::filesystem::remove(Path(c.file));
        std::filesystem::remove(Path("BACK.TMR"));
        // Every format is tried, whatever an earlier one did.
        TReliefGrid back;
        const TReliefHeader& b = back.Header;
        if (!c.out("SRC.HRL", c.file) || !c.in(c.file, "BACK.TMR") ||
            LoadAnyReliefGrid("BACK.TMR", back) != TReliefLoadError::None || b.Rows != kRows ||
            b.Columns != kColumns + c.addedColumns) {
            ADD_FAILURE() << "not written, not read back, or not " << kRows << " rows of "
                          << kColumns + c.addedColumns << " points";
            continue;
        }
        EXPECT_NEAR(b.PitchX, kPitch, kPitch * 1e-3) << "the pitch";
        EXPECT_NEAR(b.PitchY, kPitch, kPitch * 1e-3);
        if (c.level == Level::Kept) {
            EXPECT_NEAR(b.OriginX, kOriginX, 1e-4);
            EXPECT_NEAR(b.OriginY, kOriginY, 1e-4);
        }
        // The range of the heights read back, for the share of the range.
        double backLowest = 1e9, backHighest = -1e9;
        for (const auto& row : back.Rows)
            for (int16_t v : row)
                if (!Empty(v))
                    backLowest = std::min(backLowest, Mm(b, v)),
                    backHighest = std::max(backHighest, Mm(b, v));
        int compared = 0;
        for (int r = 0; r < kRows; ++r)
            for (int col = 0; col < kColumns; ++col) {
                SCOPED_TRACE("row " + std::to_string(r) + ", column " + std::to_string(col));
                const int16_t v = source_.Rows[size_t(r)][size_t(col)];
                const int16_t w = back.Rows[size_t(r)][size_t(col)];
                if (Empty(v)) {
                    if (c.holes == Holes::Lowest)
                        EXPECT_NEAR(Mm(b, w), backLowest,
                                    c.level == Level::Share
                                        ? c.tolerance * (backHighest - backLowest)
                                        : 1e-9)
                            << "at the lowest height";
                    else
                        EXPECT_TRUE(Empty(w)) << "an empty point stays empty";
                    continue;
                }
                if (c.holes == Holes::Widened && NextToEmpty(r, col) && Empty(w)) continue;
                if (Empty(w)) {
                    ADD_FAILURE() << "a height became an empty point";
                    continue;
                }
                ++compared;
                switch (c.level) {
                case Level::Kept:
                    // A mesh is read on scan lines a tenth of a row off the rows' centres.
                    EXPECT_NEAR(Mm(b, w), Mm(s, v),
                                c.tolerance +
                                    (c.holes == Holes::Widened ? 0.1 * Slope(r, col) : 0));
                    break;
                case Level::FromLowest:
                    EXPECT_NEAR(Mm(b, w) - backLowest, Mm(s, v) - lowest, c.tolerance);
                    break;
                case Level::Share:
                    EXPECT_NEAR((Mm(b, w) - backLowest) / (backHighest - backLowest),
                                (Mm(s, v) - lowest) / span, c.tolerance);
                    break;
                }
            }
        for (const auto& row : back.Rows)
            for (int col = kColumns; col < kColumns + c.addedColumns; ++col)
                EXPECT_NEAR(Mm(b, row[size_t(col)]), backLowest, 1e-9) << "an added column";
        EXPECT_GT(compared, kRows * kColumns / 2);
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
