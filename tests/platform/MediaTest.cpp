#include "platform/H3SYS.h"
#include "platform/HMedia.h"
#include "platform/LanguageWords.h"
#include "tests/support/Session.h"

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class Sounds : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        Media = TMediaState{};
    }
};

TEST_F(Sounds, EventsPlayTheirFilesFromTheSoundFolder) {
    EXPECT_FALSE(ReplaySound()); // nothing played yet
    EXPECT_FALSE(StopSound());
    EXPECT_TRUE(PlayEventSound(10));
    EXPECT_TRUE(PlayEventSound(10)); // again from the start
    ASSERT_EQ(Host().sounds.size(), 2u);
    EXPECT_EQ(Host().sounds[0], Path("HMedia/StartAuf.wav").string());
    EXPECT_EQ(Media.CurrentSoundAlias, "Mid10");
    EXPECT_TRUE(PlayEventSound(30));
    EXPECT_EQ(Host().sounds.back(), Path("HMedia/EndeBYE.wav").string());
    EXPECT_TRUE(PlayEventSound(0)); // replays the last one
    EXPECT_EQ(Host().sounds.back(), Path("HMedia/EndeBYE.wav").string());
    EXPECT_TRUE(PlayEventSound(-1));
    EXPECT_EQ(Host().soundStops, 1);
    EXPECT_FALSE(PlayEventSound(99)); // no sound: the caller beeps
}

TEST_F(Sounds, AMissingFileOrSwitchedOffSoundsPlayNothing) {
    ASSERT_TRUE(PlayEventSound(21));
    std::filesystem::remove(Path("HMedia/InfoSFT.wav"));
    EXPECT_FALSE(PlayEventSound(20));
    EXPECT_EQ(Media.CurrentSoundAlias, "Mid21");

    Media.SoundMode = 3;
    size_t before = Host().sounds.size();
    for (int16_t e : {10, 21, 30, 0, -1}) EXPECT_FALSE(PlayEventSound(e)) << e;
    EXPECT_FALSE(PlaySoundFile("StartAuf.wav", "Mid10"));
    EXPECT_EQ(Host().sounds.size(), before);
    EXPECT_EQ(Host().soundStops, 0);
}

// On a machine without a sound device the program runs silent from start to end, and its
// journal says so once.
TEST_F(Sounds, WithoutASoundDeviceTheProgramStaysSilentAndJournalsItOnce) {
    Host().soundDevice = false;
    Host().ScriptWait(3000); // the start wait
    Host().ScriptCall([this] {
        BeepByType(2);
        PlayEventSound(20);
        ScriptQuit();
    });
    ASSERT_EQ(RunVumo(), 0);
    EXPECT_TRUE(Host().sounds.empty());
    EXPECT_TRUE(Host().beeps.empty());
    const std::string journal = ReadFile("MENUREC.TXT");
    const std::string line = LanguageWord(kWordNoSound).str();
    const size_t first = journal.find(line);
    ASSERT_NE(first, std::string::npos) << journal;
    EXPECT_EQ(journal.find(line, first + 1), std::string::npos) << journal;
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
