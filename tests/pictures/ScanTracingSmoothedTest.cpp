// The smoothed trace as the commands run it: the scan bitmap of the work folder traced into the
// output file, the bitmap left as it was, Esc and the failures in PendingErrorCode.
#include "pictures/ScanTracing.h"
#include "platform/DefaultRecords.h"
#include "state/ErrorCodes.h"
#include "state/ScanSettings.h"
#include "state/WorkFiles.h"
#include "tests/pictures/ScanGeometry.h"
#include "tests/vectordata/VecFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class SmoothTraceCommand : public VecTest {
  protected:
    // Two rings side by side at 600 dpi.
    void PutScan() {
        bitmap = Blank(120, 60);
        for (int k = 0; k < 2; ++k)
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 120; ++x) {
                    const double r = std::hypot(x - 30 - 60 * k, y - 30);
                    if (r <= 20 && r >= 8) bitmap.Set(x, y);
                }
        WriteFile(kScanBitmapFile, bitmap.Data());
        ScanState.ScanWidth = bitmap.Width;
        ScanState.ScanHeight = bitmap.Height;
    }
    void Trace(int32_t capacity = 200000) {
        constexpr float e = 25.4f / 600;
        TraceScanBitmapC(0, 0, 0, e, e, e / 2, -e / 2, 6, e / 2, 40, 0.75f, 0.52f, capacity,
                         kVekAR2);
    }
    TTextBitmap bitmap;
};

TEST_F(SmoothTraceCommand, TracesTheScanIntoTheOutputFile) {
    PutScan();
    PendingErrorCode = Code(ErrorCode::ShortWrite); // left by an earlier run
    Trace();
    EXPECT_EQ(PendingErrorCode, 0);
    const auto contours = SplitContours(ReadRecords(kVekAR2));
    ASSERT_EQ(contours.size(), 4u);
    int outlines = 0;
    for (const TContour& k : contours) outlines += SignedArea(k) < 0;
    EXPECT_EQ(outlines, 2);
    EXPECT_EQ(ReadFile(kScanBitmapFile), bitmap.Data());
    EXPECT_TRUE(Exists(kScanWorkBitmapFile));
}

TEST_F(SmoothTraceCommand, EscConfirmedStopsWithCodeOne) {
    PutScan();
    Host().ScriptKey(Key(host::VkEscape, 1));
    AnswerBoxes(); // yes to the question whether to stop
    Trace();
    EXPECT_EQ(TakeBox(), ErrorText(29));
    EXPECT_EQ(PendingErrorCode, Code(ErrorCode::Cancelled));
}

TEST_F(SmoothTraceCommand, FailuresBecomeTheirCodes) {
    PutScan();
    AnswerBoxes();
    Trace(30);
    EXPECT_EQ(PendingErrorCode, Code(ErrorCode::PictureTooWide));
    EXPECT_EQ(TakeBox(), ErrorText(5151));
    ScanState.ScanHeight = 600; // more rows than the file holds
    Trace();
    EXPECT_EQ(PendingErrorCode, Code(ErrorCode::FileOpenRecords));
    struct Case {
        TScanTraceError error;
        ErrorCode code;
    } cases[] = {{TScanTraceError::DiskSpace, ErrorCode::RasterTraceFailed},
                 {TScanTraceError::ShortWrite, ErrorCode::ShortWrite},
                 {TScanTraceError::TooLarge, ErrorCode::PictureTooWide},
                 {TScanTraceError::CreateFailed, ErrorCode::FileCreateRecords}};
    for (const Case& c : cases) EXPECT_EQ(ScanTraceErrorCode(c.error), Code(c.code));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
