// Measured point files brought in as the working relief: each fixture (fixtures/
// make_measured_points.py) becomes a relief whose heights are its points' at the pitches of the
// measuring file's header or of the points' spacing; a cancel or a file that cannot be read
// leaves the working relief as it was; the import menu's entries reach the readers.
#include "relief/workspace/MeasuredPointImport.h"
#include "exchange/DXFImp.h"
#include "frame/ParamLoad.h"
#include "platform/FrameServices.h"
#include "platform/HMessages.h"
#include "relief/workspace/LineReliefImport.h"
#include "relief/workspace/ReliefImportMenus.h"
#include "state/ErrorCodes.h"
#include "state/WorkFiles.h"
#include "tests/relief/PointImportFixture.h"
#include "tests/relief/TiffFixture.h"
#include "tests/support/TestProgress.h"

#include <cmath>
#include <cstring>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// The surface the fixtures sample (depths, positive down).
float MeasuredDepth(float x, float y) {
    return 0.5f + 0.25f * x + 0.5f * y;
}

class MeasuredImportSession : public PointImportSession {
  protected:
    void SetUp() override {
        PointImportSession::SetUp();
        savedDxf_ = MeasuredPointFrame.ReadDxfFile;
        MeasuredPointFrame.ReadDxfFile = [](std::string_view dxf, std::string_view vectorFile,
                                            std::string_view textFile,
                                            std::string_view lineTypeFile) {
            TDxfReport report;
            ReadDxfFile(dxf, vectorFile, textFile, lineTypeFile, report);
            return report.Result == DxfDone;
        };
        for (const char* f : {"probe.MES", "probe.IBL", "probe.MF", "support.dxf"})
            WriteFile(f, Fixture(f));
    }
    void TearDown() override {
        MeasuredPointFrame.ReadDxfFile = savedDxf_;
        PointImportSession::TearDown();
    }
    // The height (mm above the relief's Z offset) at the grid point nearest to (x, y).
    static float HeightAt(const TReliefFileContents& r, float x, float y) {
        const int c = int(std::lround((x - r.Header.OriginX) / r.Header.PitchX));
        const int row = int(std::lround((y - r.Header.OriginY) / r.Header.PitchY));
        const bool inside = c >= 0 && c < r.Header.Columns && row >= 0 && row < r.Header.Rows;
        EXPECT_TRUE(inside) << x << "," << y;
        if (!inside) return NAN;
        return r.Rows[r.Rows.size() - 1 - size_t(row)][size_t(c)] * r.Header.ZStep;
    }
    // Every point of the nx x ny grid lies in the relief: the lines' Z is the negated depth, and
    // the relief measures down from the top of their box (the shallowest point, at the origin).
    void ExpectPoints(int nx, int ny, float px, float py) {
        const TReliefFileContents r = Work();
        const float top = -MeasuredDepth(0, 0);
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                const float z = -MeasuredDepth(i * px, j * py);
                EXPECT_NEAR(HeightAt(r, i * px, j * py), top - z, 1.5f * r.Header.ZStep)
                    << i << "," << j;
            }
    }
    decltype(MeasuredPointFrame.ReadDxfFile) savedDxf_{};
};

TEST_F(MeasuredImportSession, EachFileBecomesAReliefWhoseHeightsAreItsPoints) {
    const struct {
        const char* file;
        TMeasuredFormat format;
        int nx, ny;
        float px, py;
        const char* description;
    } cases[] = {
        // The measuring file's pitches are its header's steps, the others' the points' spacing.
        {"probe.MES", TMeasuredFormat::WinPcNcMes, 5, 5, 0.5f, 0.25f, "WinPC-NC - MES: probe.MES"},
        {"probe.IBL", TMeasuredFormat::KuhlmannIbl, 5, 5, 0.5f, 0.5f, "Kuhlmann - IBL: probe.IBL"},
        {"probe.MF", TMeasuredFormat::KuhlmannMf, 5, 5, 0.5f, 0.5f, "Kuhlmann - MF: probe.MF"},
        // The far point joins no chain: the relief covers the grid alone.
        {"support.dxf", TMeasuredFormat::DxfSupportPoints, 4, 3, 1, 1,
         "DXF - St\xFCtzpunkdaten: support.dxf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TNoProgress none;
        PendingErrorCode = Code(ErrorCode::None);
        ASSERT_TRUE(ImportMeasuredPointsAsRelief(Path(c.file), c.format, kLinesQuiet, none));
        EXPECT_EQ(PendingErrorCode, Code(ErrorCode::None));
        const TReliefFileContents r = Work();
        EXPECT_EQ(r.Header.Description.view(), c.description);
        EXPECT_NEAR(r.Header.PitchX, c.px, 1e-5);
        EXPECT_NEAR(r.Header.PitchY, c.py, 1e-5);
        EXPECT_EQ(r.Header.Columns, c.nx);
        EXPECT_EQ(r.Header.Rows, c.ny);
        ExpectPoints(c.nx, c.ny, c.px, c.py);
        EXPECT_NEAR(View.WorkArea.upperRight.X, (c.nx - 1) * c.px, 1e-4);
        EXPECT_NEAR(View.WorkArea.upperRight.Y, (c.ny - 1) * c.py, 1e-4);
    }
}

TEST_F(MeasuredImportSession, ACancelOrAFileThatDoesNotReadLeavesTheReliefAsItWas) {
    WriteFile("EMPTY.IBL", "1");
    WriteFile("NOHEAD.MES", "\r\nX1 Y1 Z1\r\n");
    WriteFile("NOT.DXF", "0\nSECTION\n2\nENTITIES\n0\nPOINT\nten\n1\n");
    const struct {
        const char* file;
        TMeasuredFormat format;
        int cancelAfter; // -1: no cancel
    } cases[] = {
        {"probe.MES", TMeasuredFormat::WinPcNcMes, 3},
        {"probe.MF", TMeasuredFormat::KuhlmannMf, 0},
        {"EMPTY.IBL", TMeasuredFormat::KuhlmannIbl, -1},
        {"NOHEAD.MES", TMeasuredFormat::WinPcNcMes, -1},
        {"MISSING.MF", TMeasuredFormat::KuhlmannMf, -1},
        {"NOT.DXF", TMeasuredFormat::DxfSupportPoints, -1},
        {"MISSING.DXF", TMeasuredFormat::DxfSupportPoints, -1},
    };
    const TAreaRect area = View.WorkArea;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        PendingErrorCode = Code(ErrorCode::None);
        TCancelAt cancel(c.cancelAfter + 1);
        TNoProgress none;
        EXPECT_FALSE(ImportMeasuredPointsAsRelief(
            Path(c.file), c.format, kLinesQuiet,
            c.cancelAfter >= 0 ? static_cast<TProgress&>(cancel) : none));
        EXPECT_EQ(PendingErrorCode, Code(ErrorCode::Cancelled));
        EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
        EXPECT_EQ(ReadFile(kWorkReliefBackupFile), "older backup");
        EXPECT_EQ(std::memcmp(&View.WorkArea, &area, sizeof area), 0);
    }
}

// The import menu's entries reach the readers: entry 6 the DXF support points, entries 7, 10
// and 11 the reader of the chosen file's extension. Files that do not read show that the reader
// ran (the reader's error) and that nothing was built; an extension no entry reads does nothing.
TEST_F(MeasuredImportSession, TheImportMenuEntriesReachTheReaders) {
    WriteFile("EMPTY.IBL", "1");
    WriteFile("EMPTY.MF", "m");
    WriteFile("EMPTY.MES", "\r\n");
    WriteFile("NOT.DXF", "0\nSECTION\n2\nENTITIES\n0\nPOINT\nten\n1\n");
    WriteFile("OTHER.XYZ", "1 2 3\n");
    const struct {
        int entry;
        const char* file;
        int pending;
    } cases[] = {
        {6, "NOT.DXF", 1},    {7, "EMPTY.MES", 1}, {10, "NOT.DXF", 1},  {11, "NOT.DXF", 1},
        {11, "EMPTY.IBL", 1}, {11, "EMPTY.MF", 1}, {7, "OTHER.XYZ", 0}, {11, "OTHER.XYZ", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.entry) + " " + c.file);
        PendingErrorCode = Code(ErrorCode::None);
        Messages.LastBoxText.clear();
        WriteFile(kVekAR1, "earlier lines");
        Answer(c.file);
        Menu(c.entry);
        Run(3308);
        EXPECT_EQ(PendingErrorCode, c.pending);
        EXPECT_EQ(Messages.LastBoxText.find(GetText(4400, -39).str()), std::string::npos);
        EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
        // The measuring files' reader empties its line file before it reads.
        const bool read = c.pending != 0 && c.entry != 6 && c.entry != 10 &&
                          std::string_view(c.file) != "NOT.DXF";
        EXPECT_EQ(ReadFile(kVekAR1).empty(), read);
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
