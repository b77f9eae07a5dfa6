#include "frame/ScreenFrame.h"
#include "frame/pVumo.h"
#include "platform/CodePage.h"
#include "platform/H3SYS.h"
#include "platform/host/Host.h"
#include "state/WorkFiles.h"
#include "tests/support/Session.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TEST(CodePage, ElevenCharactersMapBothWaysAndTheRestStays) {
    const uint8_t ansi[] = {176, 177, 178, 182, 196, 214, 220, 223, 228, 246, 252};
    const uint8_t dos[] = {248, 241, 253, 227, 142, 153, 154, 225, 132, 148, 129};
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(AnsiToDosChar(ansi[i]), dos[i]);
        char c = static_cast<char>(dos[i]);
        DosToAnsiChar(&c);
        EXPECT_EQ(static_cast<uint8_t>(c), ansi[i]);
    }
    int changed = 0;
    for (int b = 0; b < 256; ++b) changed += AnsiToDosChar(static_cast<uint8_t>(b)) != b;
    EXPECT_EQ(changed, 11);

    // Without the conversion switch, text goes to the platform as it is.
    Services.AnsiConversion = false;
    char c = static_cast<char>(132);
    DosToAnsiChar(&c);
    EXPECT_EQ(static_cast<uint8_t>(c), 132);
    Services.AnsiConversion = true;
}

TEST(ShortStrings, FullLengthTextIsPassedWholeWithoutOverrun) {
    ShortString<255> full(std::string(255, 'a'));
    full.s[254] = static_cast<char>(132); // ä in the program's code page
    const char* p = ToWinPChar(full, 255);
    EXPECT_EQ(std::strlen(p), 255u);
    EXPECT_EQ(static_cast<uint8_t>(p[254]), 228);

    ShortString<10> small("abc");
    const char* q = ToPChar(small, 10);
    EXPECT_EQ(q, small.s); // room for the terminator: converted in place
    EXPECT_STREQ(q, "abc");

    EXPECT_EQ(CopyShortStr("Hello", 2, 3), "ell");
    EXPECT_EQ(CopyShortStr("Hello", 4, 99), "lo");
    EXPECT_EQ(CopyShortStr("Hello", 9, 1), "");
    EXPECT_EQ(PCharToShortStr(std::string(300, 'x').c_str()).Length(), 255);
}

TEST(Numbers, ValIntAndValFloatReportTheFirstBadPosition) {
    const struct {
        const char* text;
        int32_t value;
        int16_t pos;
    } ints[] = {
        {"42", 42, 0},
        {"-17", -17, 0},
        {"  8", 8, 0},
        {"12a", 0, 3},
        {"", 0, 1},
        {"$1F", 31, 0},
        {"2147483647", 2147483647, 0},
        {"2147483648", 0, 10},
    };
    for (const auto& c : ints) {
        int16_t pos = -1;
        int32_t v = ValInt(c.text, pos);
        EXPECT_EQ(pos, c.pos) << c.text;
        if (c.pos == 0) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    const struct {
        const char* text;
        float value;
        int16_t pos;
    } floats[] = {
        {"1.5", 1.5f, 0},    {"-0.25", -0.25f, 0}, {".5", 0.5f, 0}, {"3.", 3.0f, 0},
        {"2e3", 2000.0f, 0}, {"1E-3", 0.001f, 0},  {"1,5", 0, 2},   {"1E", 0, 3},
        {"abc", 0, 1},       {"7 ", 0, 2},
    };
    for (const auto& c : floats) {
        int16_t pos = -1;
        float v = ValFloat(c.text, pos);
        EXPECT_EQ(pos, c.pos) << c.text;
        if (c.pos == 0) {
            EXPECT_FLOAT_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_EQ(MultiplyToInt64(2000000000, 3), 6000000000LL);
}

TEST(Numbers, EvaluateExpressionCalculatesStrictlyLeftToRight) {
    Services.AngleFactor = -10.0f; // the marker uses its magnitude
    const float w90 = 90.0f * 10.0f * 3.14159265358979f / 360.0f;
    const struct {
        const char* text;
        float value;
        int16_t pos;
    } cases[] = {
        {"-5", -5, 0},
        {"10+2*3", 36, 0},
        {"1,5", 1.5f, 0},
        {"12x2", 24, 0},
        {"/4", 4, 0},
        {"3W", 3, 0},
        {"W90", w90, 0},
        {"8:2", 4, 0},
        {"1E-3", -3, 0},  // the minus is an
                          // operator: "1E"
                          // fails, then 0 - 3
        {"abc", 0, 255},  // letters only: nothing parsed
        {"5 ", 0, 255},   // a blank drops the number typed so far
        {"2..3+1", 1, 0}, // a bad token followed by a good one is dropped without notice
        {"1+2..3", 1, 3}, // the last token decides the error position
        {"6/0", 6, 1},    // a division by zero is refused and reported
        {"", 0, 255},
    };
    for (const auto& c : cases) {
        int16_t pos = -1;
        float v = EvaluateExpression(c.text, pos);
        EXPECT_NEAR(v, c.value, 1e-4) << c.text;
        EXPECT_EQ(pos, c.pos) << c.text;
    }
    Services.AngleFactor = 0.0f;
}

class Services_ : public SessionTest {};

TEST_F(Services_, TimeAndDateTexts) {
    host::LocalTime t;
    t.year = 2026, t.month = 3, t.day = 4, t.hour = 9, t.minute = 5, t.second = 7,
    t.millisecond = 420;
    Host().SetLocalTime(t);
    EXPECT_EQ(FormatTime(), "09:05:07 h ");
    EXPECT_EQ(FormatDate(), "04.03.26  ");
    uint16_t h, m, s, hs, y, mo, d, dow;
    GetTime(h, m, s, hs);
    EXPECT_EQ(hs, 42);
    GetDate(y, mo, d, dow);
    EXPECT_EQ(dow, 4); // a Wednesday: 1 is Sunday
    uint32_t before = GetTicks();
    Delay(1500);
    EXPECT_EQ(GetTicks() - before, 1500u);
    EXPECT_EQ(FormatTime(), "09:05:08 h ");
}

TEST_F(Services_, DisksMemoryAndNames) {
    EXPECT_GT(GetDiskFree(0), 0);
    EXPECT_GT(GetDiskSize(3), 0);
    EXPECT_EQ(GetDiskFree(4), -1); // a drive that does not exist here
    // The drive asked for; other programs may write to it between the two readings.
    EXPECT_NEAR(double(DiskFreeOfLetter('C')), double(GetDiskFree(3)), 1e9);
    EXPECT_EQ(DiskFreeOfLetter('c'), -1); // lower case runs past Z and is taken as Z
    EXPECT_GT(GetFreeMemory(), 0);
    EXPECT_LE(GetFreeMemory(), 2147483647LL);
    EXPECT_LE(GetWindowsComputerName().Length(), 15);
    Str255 path;
    GetProgramPath(path, 255);
    EXPECT_EQ(path[1], '\\');
    Str255 cut;
    GetProgramPath(cut, 4);
    EXPECT_EQ(cut.Length(), 4);
    EXPECT_EQ(GetProgramFilesDir().view().back(), '\\');
}

TEST_F(Services_, ChangeDirFailureIsReportedByTheNextGuardedWrapper) {
    WriteFile("MENUREC.TXT", "");
    ChangeDir("no-such-folder\\");
    TFile f;
    AssignFileChecked(f, "MENUREC.TXT");
    EXPECT_EQ(PendingErrorCode, FeAssignClose);
}

TEST_F(Services_, ClipboardCarriesTextOnly) {
    CopyTextToClipboard(Str255("Gr\x94\xE1"
                               "e")); // bytes go as they are, no code-page mapping
    EXPECT_EQ(PasteTextFromClipboard(), "Gr\x94\xE1"
                                        "e");
    Host().SetClipboardText(std::string(300, 'y'));
    EXPECT_EQ(PasteTextFromClipboard().Length(), 255);
    EXPECT_FALSE(ClipboardHasBitmap());
    EXPECT_FALSE(ClipboardBitmapToScanFile());
    EXPECT_FALSE(FileExistsChecked(kScanBitmapFile));
}

TEST_F(Services_, StartingPrograms) {
    EXPECT_EQ(SplitCommandLine("prog \"a b\" c"), (std::vector<std::string>{"prog", "a b", "c"}));
    EXPECT_TRUE(RunProgramWait("true", true));
    EXPECT_FALSE(RunProgramWait("no-such-program-here", false));
    // A program named with backslashes runs from its real path.
    WriteFile("tool.sh", "#!/bin/sh\necho ran > ran.txt\n");
    std::filesystem::permissions(Path("tool.sh"), std::filesystem::perms::owner_all);
    EXPECT_TRUE(RunProgramWait(Program.WorkFolder + "TOOL.SH", false));
    EXPECT_EQ(ReadFile("ran.txt"), "ran\n");
    ASSERT_EQ(Host().spawned.size(), 3u);
}

TEST_F(Services_, RunProgramWaitClickEndsWhenTheProgramEndsOrTheUserClicks) {
    OpenWindow();
    // The started program ends: the wait ends after six quiet polls.
    uint32_t t0 = GetTicks();
    RunProgramWaitClick("true", 1);
    EXPECT_GE(GetTicks() - t0, 120u);
    EXPECT_TRUE(Host().captured());
    EXPECT_EQ(ScreenFrame.ScreenState, 0);

    // A program that keeps running: a click brings the user back.
    Host().ScriptMouseMove(5, 5); // taken by the pump right after the start
    Host().ScriptWait(200);
    Host().ScriptMouseButton(host::MouseButton::Left, true, 5, 5);
    Host().ScriptWait(40);
    Host().ScriptMouseButton(host::MouseButton::Left, false, 5, 5);
    t0 = GetTicks();
    RunProgramWaitClick("sleep 2", 1);
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_LT(GetTicks() - t0, 2000u); // it did not wait for the program's end
    EXPECT_EQ(Host().spawned.back(), (std::vector<std::string>{"sleep", "2"}));
}

// The display controllers of a device list laid out as the kernel lays out its PCI devices: only
// class 0x03 devices, named by their vendor and device numbers and their driver.
TEST(MachineFacts, DisplayControllersFromTheDeviceList) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("vumo-pci-" + std::to_string(getpid()));
    fs::remove_all(root);
    auto device = [&](const std::string& slot, const std::string& cls, const std::string& vendor,
                      const std::string& id, const std::string& driver) {
        const fs::path d = root / slot;
        fs::create_directories(d);
        std::ofstream(d / "class") << cls << "\n";
        std::ofstream(d / "vendor") << vendor << "\n";
        std::ofstream(d / "device") << id << "\n";
        if (!driver.empty()) {
            fs::create_directories(root / "drivers" / driver);
            fs::create_symlink(root / "drivers" / driver, d / "driver");
        }
    };
    EXPECT_EQ(host::DisplayAdapters(root.string()), "") << "no list";
    device("0000:00:00.0", "0x060000", "0x8086", "0x29c0", ""); // a host bridge
    EXPECT_EQ(host::DisplayAdapters(root.string()), "") << "no display controller";
    device("0000:00:02.0", "0x030000", "0x8086", "0x46a6", "i915");
    device("0000:01:00.0", "0x030200", "0x10de", "0x1f95", "");
    EXPECT_EQ(host::DisplayAdapters(root.string()), "PCI 10de:1f95, PCI 8086:46a6 (i915)");
    fs::remove_all(root);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
