// The tracer entry points in the program folder: they trace "Scan0.TMP" into the named file, draw
// in the graphic area, stop on a confirmed Esc and leave their outcome in PendingErrorCode.
#include "pictures/ScanTracing.h"
#include "platform/H3SYS.h"
#include "platform/HMessages.h"
#include "platform/LanguageWords.h"
#include "state/ErrorCodes.h"
#include "state/ScanSettings.h"
#include "state/WorkFiles.h"
#include "tests/pictures/ScanTraceFixtures.h"
#include "tests/support/Session.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vumo {
namespace VUMO_TEST_LOCAL {

using test::TBits;

class ScanTracingSession : public test::SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        OpenWindow();
    }
    // A page of rings, enough rows for the Esc question to come before the end.
    void WriteBitmap(int32_t rows = 64) {
        bits_ = TBits(64, rows);
        for (int32_t y = 3; y + 6 < rows; y += 8)
            for (int32_t x = 3; x < 56; x += 8)
                bits_.Draw({"######", "######", "##..##", "##..##", "######", "######"}, x, y);
        WriteFile(kScanBitmapFile, std::string(bits_.Bytes.begin(), bits_.Bytes.end()));
        ScanState.ScanWidth = bits_.Width;
        ScanState.ScanHeight = bits_.Height;
        ScanState.ScanTraceStyle = 0;
        ScanState.ScanTraceOption = 0;
    }
    size_t Records(const char* name) const { return ReadFile(name).size() / 13; }
    TBits bits_{8, 1};
};

using TEntry = std::function<void(const char*)>;
const struct {
    const char* Name;
    TEntry Run;
} kEntries[] = {
    {"A", [](const char* out) { TraceScanBitmapA(1, 0, 0, 0.5f, 0.5f, 0.25f, -0.25f, out); }},
    {"B", [](const char* out) { TraceScanBitmapB(1, 0, 0, 0.5f, 0.5f, 0.25f, -0.25f, out); }},
    {"D", [](const char* out) { TraceScanBitmapD(1, 0, 0, 0.5f, 0.5f, 0.25f, -0.25f, 0, out); }},
    {"D open",
     [](const char* out) { TraceScanBitmapD(1, 0, 0, 0.5f, 0.5f, 0.25f, -0.25f, 1, out); }},
};

TEST_F(ScanTracingSession, EachEntryTracesTheScanBitmapAndLeavesItAsItWas) {
    WriteBitmap();
    const std::string before = ReadFile(kScanBitmapFile);
    for (const auto& e : kEntries) {
        SCOPED_TRACE(e.Name);
        PendingErrorCode = Code(ErrorCode::RasterTraceFailed); // left by an earlier run
        e.Run(kVekAR1);
        EXPECT_EQ(PendingErrorCode, 0);
        // Two contours per ring (the open paths one per side), 42 rings.
        EXPECT_GE(Records(kVekAR1), 42u * 4);
        EXPECT_EQ(ReadFile(kScanBitmapFile), before);
        EXPECT_TRUE(std::filesystem::exists(Path(kScanWorkBitmapFile)));
    }
}

TEST_F(ScanTracingSession, ABitmapThatCannotBeTracedLeavesNoStaleOutput) {
    WriteBitmap();
    ScanState.ScanWidth = 60; // not whole bytes: the settings and the file disagree
    for (const auto& e : kEntries) {
        SCOPED_TRACE(e.Name);
        WriteFile(kVekAR2, std::string(13 * 20, '\x0a'));
        // The edge and pixel tracers say so in a box; the polygon tracer only sets its code.
        const bool box = std::string(e.Name) != "B";
        if (box) Host().ScriptKey(test::Key(host::VkReturn, 28));
        Messages.LastBoxText.clear();
        e.Run(kVekAR2);
        EXPECT_EQ(Messages.LastBoxText.empty(), !box);
        EXPECT_EQ(PendingErrorCode, Code(ErrorCode::RasterTraceFailed));
        EXPECT_FALSE(std::filesystem::exists(Path(kVekAR2)));
    }
}

TEST_F(ScanTracingSession, ConfirmedEscStopsWithCodeOne) {
    WriteBitmap(2000);
    Host().ScriptKey(test::Key(host::VkEscape, 1));
    Host().ScriptWait(100);
    Host().ScriptKey(test::Key(host::VkReturn, 28));
    TraceScanBitmapB(1, 0, 0, 0.5f, 0.5f, 0.25f, -0.25f, kVekAR1);
    EXPECT_EQ(PendingErrorCode, Code(ErrorCode::Cancelled));
    EXPECT_TRUE(std::filesystem::exists(Path(kVekAR1)));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
