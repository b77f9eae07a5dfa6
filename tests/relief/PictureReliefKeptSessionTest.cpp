// A relief that a picture made, with the automatic rebuild switched on: a generator command that
// the user cancels with Esc changes nothing (no rebuild runs), and a rebuild that would clear the
// picture asks first; cleared on Yes, the picture comes back with "Undo relief step".
#include "tests/relief/ReliefCommandFixture.h"
#include "tests/support/Paths.h"

#include "platform/HMessages.h"
#include "platform/PendingError.h"
#include "relief/core/PictureRelief.h"
#include "relief/core/ReliefUndo.h"
#include "relief/core/WorkRelief.h"
#include "relief/generators/ReliefObjects.h"
#include "relief/generators/ReliefRecompute.h"
#include "state/ErrorCodes.h"
#include "state/HScreenLayout.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class PictureReliefKept : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        std::ifstream in(std::filesystem::path(SourceDir()) / "tests/pictures/grey8.bmp",
                         std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        WriteFile("grey8.bmp", bytes.str());
        // Picture to relief, as its command makes it (without its size dialog), over an empty
        // object layer and clipboard.
        ASSERT_TRUE(ImportPictureFileToRelief(Str255("grey8.bmp")));
        picture_ = ReadFile(kWorkReliefFile);
        ASSERT_TRUE(HasHeight(picture_));
        ScreenLayout.AutomarkOn = 0;
        auto r = ReadGroup<TReliefSettings>();
        reinterpret_cast<uint8_t*>(&r)[kAutoRecomputeByte] = 1;
        WriteGroup(r);
        ReliefRecompute.AutoRecomputeFlag = 1;
    }
    static bool HasHeight(const std::string& relief) {
        for (size_t i = sizeof(TReliefHeader); i < relief.size(); ++i)
            if (relief[i] != 0) return true;
        return false;
    }
    std::string picture_;
};

// Every command of the workspace that makes a relief object, cancelled with Esc at whatever it
// asks first (the paths to select, a file, its dialog).
TEST_F(PictureReliefKept, AGeneratorCancelledWithEscLeavesThePictureRelief) {
    std::set<uint16_t> commands = {1721, 1727, 1743, 1769, 1804, 1829};
    for (const TGeneratorMember& m : GeneratorMembers())
        if (m.Command != 0) commands.insert(m.Command);
    for (const uint16_t command : commands) {
        SCOPED_TRACE(command);
        ScriptEscapes(8);
        Run(command);
        EXPECT_EQ(ReadFile(kWorkReliefFile), picture_);
        EXPECT_EQ(ObjectLayer(), "");
    }
}

TEST_F(PictureReliefKept, ARebuildAsksBeforeItClearsThePictureAndUndoBringsItBack) {
    // No keeps the picture: the rebuild is cancelled.
    Host().ScriptWait(100);
    Host().ScriptText("n");
    PendingErrorCode = Code(ErrorCode::None);
    RecomputeAllReliefObjects(1);
    Host().ClearScript();
    EXPECT_EQ(ReadFile(kWorkReliefFile), picture_);
    EXPECT_EQ(PendingErrorCode, Code(ErrorCode::Cancelled));
    EXPECT_NE(Messages.LastBoxText.find(GetText(6976, -39).str()), std::string::npos)
        << Messages.LastBoxText;

    // Yes clears it; "Undo relief step" gives the picture back.
    Host().ScriptWait(100);
    Host().ScriptText("j");
    PendingErrorCode = Code(ErrorCode::None);
    RecomputeAllReliefObjects(1);
    Host().ClearScript();
    EXPECT_FALSE(HasHeight(ReadFile(kWorkReliefFile)));
    EXPECT_EQ(PendingErrorCode, 0);
    UndoReliefStep();
    EXPECT_EQ(ReadFile(kWorkReliefFile), picture_);

    // Once cleared, the relief is no picture any more: the next rebuild asks nothing.
    ClearWorkRelief();
    Messages.LastBoxText.clear();
    RecomputeAllReliefObjects(1);
    EXPECT_TRUE(Messages.LastBoxText.empty()) << Messages.LastBoxText;
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
