// The working relief's files: copies that fail leave their target alone, the undo copy survives a
// command run without a working relief, and relief files load and save by their kind whatever the
// letter case of their name.
#include "relief/core/WorkRelief.h"
#include "relief/core/ReliefGenerator.h"
#include "state/WorkFiles.h"
#include "tests/relief/ReliefTestFiles.h"

#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class WorkRelief : public SessionTest {
  protected:
    TNoProgress none;
    const TRows kOld = {{1, 2, 3}, {4, 5, 6}};
    const TRows kNew = {{7, 7, 7, 7}, {8, 9, 10, 11}, {8, 9, 10, 11}};
};

TEST_F(WorkRelief, CopyFileBlocksFromASourceThatCannotBeOpenedLeavesTheTarget) {
    WriteFile("target.TMR", "keep me");
    EXPECT_TRUE(CopyFileBlocks("missing.TMR", "target.TMR"));
    EXPECT_EQ(ReadFile("target.TMR"), "keep me");
}

TEST_F(WorkRelief, CopyFileBlocksCopiesEveryLength) {
    for (size_t n : {size_t(0), size_t(1), size_t(199999), size_t(200000), size_t(450001)}) {
        std::string bytes(n, '\0');
        for (size_t i = 0; i < n; ++i) bytes[i] = char(i * 131 + i / 7);
        WriteFile("src.BIN", bytes);
        WriteFile("dst.BIN", std::string(600000, 'x')); // a longer target is cut to the copy
        EXPECT_FALSE(CopyFileBlocks("src.BIN", "dst.BIN")) << n;
        EXPECT_EQ(ReadFile("dst.BIN"), bytes) << n;
    }
    EXPECT_FALSE(CopyFileBlocks("src.BIN", "SRC.bin")); // onto itself: nothing happens
    EXPECT_EQ(ReadFile("src.BIN").size(), 450001u);
}

TEST_F(WorkRelief, TheUndoCopyStaysWhenThereIsNoWorkingRelief) {
    WriteFile(kWorkReliefBackupFile, ReliefBytes(kOld));
    std::filesystem::remove(Path(kWorkReliefFile));
    MoveWorkReliefToBackup();
    EXPECT_EQ(ReadFile(kWorkReliefBackupFile), ReliefBytes(kOld));
    WriteFile(kWorkReliefFile, ""); // emptied with the working data: no relief either
    MoveWorkReliefToBackup();
    EXPECT_EQ(ReadFile(kWorkReliefBackupFile), ReliefBytes(kOld));
    // With a working relief it becomes the undo copy.
    WriteFile(kWorkReliefFile, ReliefBytes(kNew));
    MoveWorkReliefToBackup();
    EXPECT_EQ(ReadFile(kWorkReliefBackupFile), ReliefBytes(kNew));
    EXPECT_FALSE(std::filesystem::exists(Path(kWorkReliefFile)));
}

TEST_F(WorkRelief, SnapshotComesBackByteForByteOnce) {
    WriteFile(kWorkReliefFile, ReliefBytes(kOld));
    EXPECT_FALSE(SnapshotWorkRelief());
    WriteFile(kWorkReliefFile, ReliefBytes(kNew));
    RestoreWorkReliefSnapshot();
    EXPECT_EQ(ReadFile(kWorkReliefFile), ReliefBytes(kOld));
    EXPECT_FALSE(std::filesystem::exists(Path(kWorkReliefSnapshotFile)));
    RestoreWorkReliefSnapshot();
    EXPECT_EQ(ReadFile(kWorkReliefFile), ReliefBytes(kOld));
}

TEST_F(WorkRelief, ClearingKeepsTheHeader) {
    WriteFile(kWorkReliefFile, ReliefBytes({{-5, 900}, {3, 4}}));
    EXPECT_TRUE(ClearWorkRelief());
    const auto r = ReadRelief(ReadFile(kWorkReliefFile));
    EXPECT_EQ(r.Rows, (TRows{{0, 0}, {0, 0}}));
    EXPECT_EQ(+r.Header.MinHeight, -5);
    EXPECT_EQ(+r.Header.MaxHeight, 900);
}

TEST_F(WorkRelief, PackedFilesAreUnpackedInAnyLetterCase) {
    WriteFile("x.TMR", ReliefBytes(kNew));
    for (const char* name : {"dome.HRP", "dome.hrp", "dome.Hrp"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(IsPackedReliefName(name));
        ASSERT_EQ(PackHrpFile("x.TMR", name, none), THrpError::None);
        WriteFile(kWorkReliefFile, ReliefBytes(kOld));
        EXPECT_EQ(LoadReliefIntoWork(name, none), THrpError::None);
        EXPECT_EQ(ReadRelief(ReadFile(kWorkReliefFile)).Rows, kNew);
        EXPECT_EQ(ReadFile(kWorkReliefBackupFile), ReliefBytes(kOld));
        std::filesystem::remove(Path(name));
    }
    EXPECT_FALSE(IsPackedReliefName("dome.HRL"));
    EXPECT_FALSE(IsPackedReliefName("HRP"));
    // An unpacked file is copied as it is.
    WriteFile("plain.hrl", ReliefBytes(kNew));
    EXPECT_EQ(LoadReliefIntoWork("plain.hrl", none), THrpError::None);
    EXPECT_EQ(ReadFile(kWorkReliefFile), ReliefBytes(kNew));
}

TEST_F(WorkRelief, AFileThatGivesNoReliefPutsTheWorkingReliefBack) {
    WriteFile(kWorkReliefFile, ReliefBytes(kOld));
    WriteFile(kWorkReliefBackupFile, ReliefBytes(kNew));
    WriteFile("tiny.hrp", "\x01");
    WriteFile("header.hrl", ReliefBytes(kNew).substr(0, 128));
    EXPECT_EQ(LoadReliefIntoWork("tiny.hrp", none), THrpError::NoRelief);
    EXPECT_EQ(LoadReliefIntoWork("header.hrl", none), THrpError::NoRelief);
    EXPECT_EQ(LoadReliefIntoWork("missing.hrl", none), THrpError::CannotOpen);
    // Neither the working relief nor its undo copy was touched.
    EXPECT_EQ(ReadFile(kWorkReliefFile), ReliefBytes(kOld));
    EXPECT_EQ(ReadFile(kWorkReliefBackupFile), ReliefBytes(kNew));
    // A packed file whose header holds no rows gives no relief either, and is refused as such.
    WriteFile("empty.hrp", std::string("\x03\x00\x00\x04\x01\x00\x3C", 7));
    EXPECT_EQ(LoadReliefIntoWork("empty.hrp", none), THrpError::Empty);
    EXPECT_EQ(ReadFile(kWorkReliefFile), ReliefBytes(kOld));
}

TEST_F(WorkRelief, SavingPacksPackedNamesInAnyLetterCase) {
    WriteFile(kWorkReliefFile, ReliefBytes(kNew));
    EXPECT_EQ(SaveWorkReliefAs("out.hrp", none), THrpError::None);
    EXPECT_NE(ReadFile("out.hrp"), ReliefBytes(kNew));
    EXPECT_EQ(UnpackHrpFile("out.hrp", "back.TMR", none), THrpError::None);
    EXPECT_EQ(ReadRelief(ReadFile("back.TMR")).Rows, kNew);
    EXPECT_EQ(SaveWorkReliefAs("out.HRL", none), THrpError::None);
    EXPECT_EQ(ReadFile("out.HRL"), ReliefBytes(kNew));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class NewWorkRelief : public SessionTest {};

TEST_F(NewWorkRelief, TheExtentsAreCoveredInWholeSteps) {
    const TExtentsPair box{{1, 10, 20, 0}, {5, 138, 84, 3}};
    ASSERT_TRUE(CreateWorkReliefForExtents(box, 1, 1024, 512));
    const auto r = ReadRelief(ReadFile(kWorkReliefFile));
    EXPECT_FLOAT_EQ(+r.Header.PitchX, 0.125f);
    EXPECT_FLOAT_EQ(+r.Header.PitchY, 0.125f);
    EXPECT_EQ(+r.Header.Columns, 1025);
    EXPECT_EQ(+r.Header.Rows, 513);
    EXPECT_FLOAT_EQ(+r.Header.ZStep, ChooseZStep(6));
    EXPECT_EQ(+r.Header.MaxHeight, 15000); // 3 mm in steps of 0.0002
    EXPECT_FLOAT_EQ(+r.Header.OriginX, 10.0f);
    EXPECT_EQ(r.Header.Description.view(), "DEFREL");
    EXPECT_EQ(r.Size, 128 + 1025 * 513 * 2u);
    // A box without a span, or one that would need more than 65534 columns, writes nothing.
    WriteFile(kWorkReliefFile, "old");
    EXPECT_FALSE(CreateWorkReliefForExtents({{1, 0, 0, 0}, {5, 0, 10, 1}}, 1, 1024, 512));
    EXPECT_FALSE(CreateWorkReliefForExtents(box, 0.001f, 1024, 512));
    EXPECT_EQ(ReadFile(kWorkReliefFile), "old");
}

TEST(ReliefRangeWarning, NearTheLimitsOfTheSteps) {
    TReliefHeader h;
    h.MinHeight = -32667, h.MaxHeight = 32667;
    EXPECT_FALSE(IsReliefRangeNearlyFull(h));
    h.MaxHeight = 32668;
    EXPECT_TRUE(IsReliefRangeNearlyFull(h));
    h.MaxHeight = 0, h.MinHeight = -32668;
    EXPECT_TRUE(IsReliefRangeNearlyFull(h));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
