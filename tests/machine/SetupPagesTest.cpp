// The setup pages: which fields each machine type shows, how values are scaled and stored, the
// axis texts and port values, the machine parameter files, and the pages run as a user runs them
// (keys into the dialogs, a teach flow on a Mimaki played on a pseudo-terminal).
#include "machine/SetupPages.h"
#include "machine/SetupWindows.h"
#include "platform/FrameServices.h"
#include "platform/HToolBar.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/machine/ManualFixture.h"

#include <filesystem>
#include <map>
#include <set>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

using Rows = std::vector<int>;

// The rows a page shows for every machine type 0 .. 10.
struct TPageCase {
    const char* name;
    const TSetupPage* page;
    // The numbers index the page's own row table, in the order shown. A type left out of the map
    // is not checked: the run view lists only 0, 2 and 10.
    std::map<int, Rows> rows; // by type
};

// Row numbers 0 to n - 1, for a page that hides nothing: All(3) gives 0, 1, 2.
Rows All(int n) {
    Rows r;
    for (int k = 0; k < n; ++k) r.push_back(k);
    return r;
}

// Adds nothing to its base; it only gives these tests a suite name of their own. Tests of plain
// functions further down use TEST and need no fixture.
class SetupPagesTest : public ManualControlTest {};

// F2 stands for the middle mouse button on a field.
host::KeyEvent F2() {
    // 0x71 is the virtual key code of F2 and 60 its scan code.
    return Key(0x71, 60);
}

// Builds the dialog for each listed page and type and compares it row by row with the table, then
// checks the way back from a dialog item to its page row. A row added to a page shifts the numbers
// after it, so the tables here must follow.
TEST_F(SetupPagesTest, EachMachineTypeShowsTheFieldsOfItsPage) {
    const TPageCase cases[] = {
        {"machine",
         &kMachinePage,
         {{0, {0, 1, 2, 10, 11, 12, 13}},
          {1, {2, 10, 11}},
          {2, {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 13}},
          {3, {2, 10, 11}},
          {4, {2, 5, 6, 10, 11, 13, 14}},
          {5, {1, 2, 5, 6, 7, 10, 11, 13}},
          {6, All(15)},
          {7, All(15)},
          {8, {2, 5, 6, 10, 11, 14}},
          {9, {2, 5, 6, 10, 11, 14}},
          {10, {2, 5, 6}}}},
        {"axes",
         &kAxesPage,
         {{0, {0, 1, 2, 4, 5, 6, 8}},
          {1, {0, 1, 2, 8}},
          {2, {0, 1, 2, 4, 5, 6, 8}},
          {3, {0, 1, 2, 8}},
          {4, {0, 1, 2, 4, 5, 6, 8}},
          {5, {0, 1, 2, 4, 5, 6, 8}},
          {6, All(9)},
          {7, All(9)},
          {8, {0, 1, 2, 4, 5, 6, 8}},
          {9, {0, 1, 2, 4, 5, 6, 8}},
          {10, {0, 1, 4, 5, 8}}}},
        {"park",
         &kParkPage,
         {{0, {0, 1, 2}},
          {1, {0, 1, 2, 3}},
          {2, {0, 1, 2, 3}},
          {3, {0, 1, 2, 3}},
          {4, {0, 1, 2}},
          {5, {0, 1, 2}},
          {6, All(6)},
          {7, All(6)},
          {8, {0, 1, 2}},
          {9, {0, 1, 2}},
          {10, {0, 1, 2}}}},
        {"step and repeat",
         &kStepRepeatPage,
         {{0, {0, 1, 2, 3, 4, 5, 6, 8}},
          {1, {0, 1, 2, 3, 4, 5, 6, 8}},
          {2, {0, 1, 2, 3, 4, 5, 6, 8}},
          {3, {0, 1, 2, 3, 4, 5, 6, 8}},
          {4, {0, 1, 2, 3, 4, 5, 6, 8}},
          {5, {0, 1, 2, 3, 4, 5, 6, 8}},
          {6, All(9)},
          {7, All(9)},
          {8, All(9)},
          {9, {0, 1, 2, 3, 4, 5, 6, 8}},
          {10, {0, 1, 2, 3, 4, 5, 6, 8}}}},
        {"run view", &kRunViewPage, {{0, {0, 1, 3}}, {2, {0, 1, 3}}, {10, {0, 1, 3}}}},
        {"job options",
         &kJobOptionsPage,
         {{0, {2, 5, 6}},
          {1, {0, 1, 2, 5}},
          {2, {0, 1, 2, 3, 4, 5, 6, 12}},
          {3, {1, 5}},
          {4, {0, 1, 2, 5, 6, 10}},
          {5, {0, 1, 2, 3, 4, 5, 6}},
          {6, All(13)},
          {7, All(13)},
          {8, {2, 5, 6, 10}},
          {9, {2, 5, 6, 10}},
          {10, {2, 5, 6, 10}}}},
        {"tool measuring point",
         &kToolMeasurePage,
         {{0, {0, 2, 5, 6, 7, 8, 9, 10}},
          {1, {}},
          {2, {0, 1, 2, 5, 6, 7, 8, 9, 10}},
          {3, {}},
          {4, All(11)},
          {5, {0, 2, 3, 5, 6, 7, 8, 9, 10}},
          {6, All(11)},
          {10, All(11)}}},
    };
    const TMachineSettings s = Settings();
    for (const TPageCase& c : cases)
        for (const auto& [type, rows] : c.rows) {
            SCOPED_TRACE(std::string(c.name) + " page, type " + std::to_string(type));
            // Room for the longest list expected here, the 15 rows of the machine page.
            TDialogItem items[20];
            const int16_t n = BuildSetupItems(*c.page, static_cast<uint8_t>(type), s, items);
            // Must stop the test on a mismatch, because the loop below uses k up to n as an index
            // into the expected rows.
            ASSERT_EQ(n, static_cast<int16_t>(rows.size()));
            for (int k = 0; k < n; ++k) {
                const TSetupRow& row = c.page->rows[rows[static_cast<size_t>(k)]];
                EXPECT_EQ(items[k].label.str(), GetText(row.label, -39).str()) << "item " << k;
                EXPECT_EQ(items[k].kind, row.kind);
                // Hidden rows make item and row numbers drift apart: on the machine page type 1
                // shows rows 2, 10 and 11, so its item 1 must lead back to row 10.
                EXPECT_EQ(SetupRowOfItem(*c.page, static_cast<uint8_t>(type), int16_t(k)),
                          rows[static_cast<size_t>(k)]);
            }
        }
    // The axis assignment: two axes, three, four.
    const std::map<int, int> axes = {{0, 2}, {10, 2}, {1, 3}, {2, 3}, {5, 3},
                                     {8, 3}, {9, 3},  {6, 4}, {7, 4}};
    // One bit per axis from bit 0: two axes give 3, three give 7. With four axes the expected mask
    // is all 16 bits, not 15. The cast lets a signed result compare as 16 plain bits.
    for (const auto& [type, n] : axes)
        EXPECT_EQ(static_cast<uint16_t>(AxisAssignmentMask(static_cast<uint8_t>(type))),
                  n == 4 ? 0xFFFF : (1u << n) - 1)
            << type;
}

TEST_F(SetupPagesTest, LengthsAreShownInTheUnitAndHiddenRowsKeepTheirValues) {
    TMachineSettings s = Settings();
    // The stored value is divided by this factor for the dialog and multiplied by it on the way
    // back: 50.8 is shown as 2, and an entered 3 is stored as 76.2.
    s.SetupUnitFactor = 25.4f;
    s.MaxFeed = 50.8f;
    s.SafeHeight = 7.0f;  // hidden on a Roland 2D
    s.SpindleMax = 20000; // not a length
    TDialogItem items[20];
    const int16_t n = BuildSetupItems(kMachinePage, MachineRoland2D, s, items);
    ASSERT_EQ(n, 3);
    EXPECT_FLOAT_EQ(items[0].value, 2.0f);
    // The limit is scaled along with the value, to about 39.37, so that the largest stored feed
    // stays the same whatever unit is shown.
    EXPECT_FLOAT_EQ(items[0].maximum, 999.999f / 25.4f);
    EXPECT_FLOAT_EQ(items[1].value, 20000);
    items[0].value = 3;
    items[1].value = 12345.4f;
    // Page and type must be the ones the items were built for, since an item's position alone
    // tells which setting it belongs to.
    TakeSetupItems(kMachinePage, MachineRoland2D, s, items);
    EXPECT_FLOAT_EQ(s.MaxFeed, 3 * 25.4f);
    // Neither scaled nor rounded: this row keeps its fraction, unlike the integer row tested
    // below.
    EXPECT_FLOAT_EQ(s.SpindleMax, 12345.4f);
    EXPECT_FLOAT_EQ(s.SafeHeight, 7.0f);
    // Yes/no rows: 'Y' and 'O' count as yes; a yes is stored as 'J'.
    s.SurfaceReference = 'Y';
    BuildSetupItems(kMachinePage, MachineMimaki, s, items);
    // A yes/no row travels through the dialog as a number, 1 for yes and 0 for no. Item 3 of this
    // type is row 10 of the page.
    EXPECT_FLOAT_EQ(items[3].value, 1.0f);
    items[3].value = 0;
    TakeSetupItems(kMachinePage, MachineMimaki, s, items);
    EXPECT_EQ(s.SurfaceReference, 'N');
    // Integer rows are rounded.
    BuildSetupItems(kMachinePage, MachineMimaki, s, items);
    // Item 5 is row 12 here. 612.6 must become 613; cutting off the fraction would give 612.
    items[5].value = 612.6f; // the resend interval
    TakeSetupItems(kMachinePage, MachineMimaki, s, items);
    EXPECT_EQ(int{s.PositionResendMs}, 613);
}

// An axis is kept as one character whose case holds the direction: upper case for plus, lower case
// for minus. The sign alone decides it, so "+z" gives 'Z' although the text has a small letter.
TEST(AxisTexts, TextsParseToLettersAndAssignmentsAreChecked) {
    const struct {
        const char* text;
        bool ok;
        char letter;
    } texts[] = {{"+X", true, 'X'}, {"-y", true, 'y'},  {"+z", true, 'Z'},  {"-A", true, 'a'},
                 {"X", false, ' '}, {"*X", false, ' '}, {"+Q", false, ' '}, {"", false, ' '}};
    for (const auto& t : texts) {
        // Starts as a character no case expects, so a refused text must be seen to set the letter
        // to a blank rather than leave it alone.
        char letter = '?';
        EXPECT_EQ(ParseAxisLetterText(Str255(t.text), letter), t.ok) << t.text;
        EXPECT_EQ(letter, t.letter) << t.text;
    }
    EXPECT_EQ(AxisLetterText('x').str(), "-X");
    EXPECT_EQ(AxisLetterText('A').str(), "+A");
    // With n axes the valid sets hold the first n of X, Y, Z, A once each, in any order and
    // direction. "ZY" fails for two axes because X is missing, and "XYZx" fails because case does
    // not make a second X different.
    const struct {
        const char* letters;
        int n;
        bool valid;
    } sets[] = {{"YY", 2, false},   {"Xy", 2, true},   {"ZY", 2, false},  {"xY", 2, true},
                {"XYZ", 3, true},   {"XYA", 3, false}, {"XyX", 3, false}, {"XYZA", 4, true},
                {"XYZx", 4, false}, {"aZYX", 4, true}};
    for (const auto& c : sets) EXPECT_EQ(AxisAssignmentValid(c.letters, c.n), c.valid) << c.letters;
}

TEST(PortDefaults, EachTypeGetsItsFixedLineValues) {
    const struct {
        uint8_t type;
        int32_t baud;
        char parity;
        uint8_t dataBits, handshake;
    } cases[] = {{MachineMimaki, 9600, 'E', 7, 1},      {MachineLangMcg, 4800, 'N', 8, 1},
                 {MachineVhf, 4800, 'N', 8, 1},         {MachineKuhlmann, 9600, 'O', 8, 1},
                 {MachinePcNc, 115200, 'N', 8, 3},      {MachineIsel, 4800, 'N', 8, 1},
                 {MachineGravograph, 19200, 'O', 8, 1}, {MachineRoland3D, 19200, 'E', 8, 1},
                 {MachineRoland2D, 9600, 'N', 8, 1},    {MachineIso, 4800, 'X', 5, 9}};
    for (const auto& c : cases) {
        TMachineSettings s{};
        // Parity 'X', 5 data bits and handshake 9 appear in no type's defaults. They show which
        // fields were set, and the DIN/ISO row expects them back because that type leaves the line
        // values as they are.
        s.Serial = TSerialSettings{2, 4800, 'X', 2, 5, 9, 3};
        SetPortDefaultsByType(s, c.type);
        // The braces make a copy. The check takes its arguments by reference, which must not bind
        // to a field that can lie unaligned in the settings record.
        EXPECT_EQ(int32_t{s.Serial.Baud}, c.baud) << int(c.type);
        EXPECT_EQ(s.Serial.Parity, c.parity) << int(c.type);
        EXPECT_EQ(s.Serial.DataBits, c.dataBits) << int(c.type);
        EXPECT_EQ(s.Serial.Handshake, c.handshake) << int(c.type);
        EXPECT_EQ(s.Serial.Port, 2) << "the port is the operator's";
    }
}

TEST(ToolPageScrolling, TheFirstToolShownStaysInItsRange) {
    // The page moves by 8 tools and the first one shown stays within 1 to 92: 83 + 8 = 91, 88 + 8
    // = 96 is held at 92, and 5 - 8 is held at 1.
    const struct {
        int n, button, expected;
    } lengths[] = {{88, 4, 92}, {83, 4, 91}, {5, 3, 1}, {10, 3, 2}, {1, 2, 1}, {92, 5, 92}};
    for (const auto& c : lengths) EXPECT_EQ(ScrollToolLengths(c.n, c.button), c.expected);
    // Tool places move by 5 within 1 to 99: 50 + 5 = 55, 95 + 5 is held at 99, 7 - 5 = 2, and 6 -
    // 5 = 1 just reaches the lower end. The button numbers are one higher than on the lengths
    // page.
    const struct {
        int n, button, expected;
    } places[] = {{95, 5, 99}, {99, 6, 99}, {6, 4, 1}, {7, 4, 2}, {1, 3, 1}, {50, 5, 55}};
    for (const auto& c : places) EXPECT_EQ(ScrollToolPlaces(c.n, c.button), c.expected);
}

// ---- Machine parameter files ----------------------------------------------------------------

TEST_F(SetupPagesTest, AParameterFileRestoresEverySettingByteForByte) {
    TMachineSettings s = Settings();
    // The changed fields are spread over the record: its first byte, a float, an entry of the tool
    // table and a device name. None of them is written to the stored settings, so the values can
    // reach the second record only through the file.
    s.MachineType = MachineKuhlmann;
    s.WorkAreaX = 612.5f;
    s.Tools[41].Length = 33.25f;
    s.Devices[7].Name = "VICE";
    ASSERT_TRUE(SaveMachineParameterFile(Str255("MILL.PAM"), s));
    // The file is the bare record with no header, so a change to the size of the record changes
    // the file format too.
    EXPECT_EQ(std::filesystem::file_size(Path("MILL.PAM")), 4075u);
    TMachineSettings loaded = Settings();
    ASSERT_TRUE(LoadMachineParameterFile(Str255("MILL.PAM"), loaded));
    EXPECT_EQ(std::memcmp(&loaded, &s, sizeof s), 0);
}

TEST_F(SetupPagesTest, AFileThatIsNoSettingsRecordChangesNothing) {
    TMachineSettings good = Settings();
    // If the unpatched record were refused, each refusal below would pass without proving anything
    // about its own fault.
    ASSERT_TRUE(MachineSettingsPlausible(good)) << "the factory settings";
    std::string bytes(reinterpret_cast<const char*>(&good), sizeof good);
    struct Case {
        const char* what;
        std::string file;
    };
    std::vector<Case> cases = {
        {"one byte short", bytes.substr(0, 4074)}, {"one byte long", bytes + "x"}, {"empty", ""}};
    // Works on a fresh copy each time, so every case carries exactly one fault. The offsets below
    // are byte positions in the record and must be moved if a field is inserted, resized or
    // reordered.
    const auto patched = [&](size_t at, const void* v, size_t n) {
        std::string b = bytes;
        std::memcpy(b.data() + at, v, n);
        return b;
    };
    const uint8_t badType = 77, longName = 200, method = 9;
    const float nan = std::numeric_limits<float>::quiet_NaN(), zero = 0;
    cases.push_back({"unknown machine type", patched(0, &badType, 1)});
    // A short string begins with its length byte. This one has room for 15 characters, so it fills
    // bytes 379 to 394 and a length of 200 would run into the fields behind it.
    cases.push_back({"option string longer than its room", patched(379, &longName, 1)});
    cases.push_back({"device name longer than its room", patched(2854 + 14, &longName, 1)});
    cases.push_back({"work area not a number", patched(303, &nan, 4)});
    cases.push_back({"resolution of 0", patched(319, &zero, 4)});
    cases.push_back({"tool length method 9", patched(395, &method, 1)});
    cases.push_back({"axis letter '!'", patched(365, "!", 1)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("BAD.PAM", c.file);
        TMachineSettings s = good;
        // Makes the target differ from the file. A load that copied the record first and refused
        // it afterwards would put the old work area back, and the comparison would show it.
        s.WorkAreaX = 123.0f;
        const TMachineSettings before = s;
        EXPECT_FALSE(LoadMachineParameterFile(Str255("BAD.PAM"), s));
        EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
    }
    TMachineSettings s = good;
    EXPECT_FALSE(LoadMachineParameterFile(Str255("MISSING.PAM"), s));
}

TEST_F(SetupPagesTest, TheMenuLoadsAChosenFileAndRefusesAWrongOneWithItsMessage) {
    TMachineSettings other = Settings();
    other.WorkAreaX = 777.0f;
    ASSERT_TRUE(SaveMachineParameterFile(Str255("OTHER.PAM"), other));
    WriteFile("SHORT.PAM", std::string(4074, '\0'));
    // Static so that the lambda below can read it without a capture; the loop sets it before each
    // run of the menu.
    static Str255 chosen;
    // Takes the place of the file dialog: it checks the extension asked for and answers with the
    // path set by the test.
    FrameServices.ChooseFile = [](const Str255&, const Str255& ext, uint8_t, uint8_t,
                                  Str255& path) {
        EXPECT_EQ(ext.str(), ".PAM");
        path = chosen;
    };
    TMachineSettings s = Settings();
    TSetupContext c{s, MachineMimaki, job_};
    // The order matters: the good file brings in 777, and the refused one must then leave that
    // value standing both in the stored settings and in the working copy.
    for (const char* name : {"OTHER.PAM", "SHORT.PAM"}) {
        chosen = Str255((Path(name).string()).c_str());
        Messages.LastBoxText.clear();
        const bool refused = std::string(name) == "SHORT.PAM";
        // Input is queued before the menu is called, because the call returns only after its
        // windows have been worked through.
        Host().ScriptWait(50);
        ScriptIconMenuClick(1, !refused);
        if (refused) Host().ScriptKey(Key(host::VkReturn, 28)); // the message
        RunParameterFileMenu(c);
        // Fails if any scripted input is left over, for example when an expected window did not
        // open to take it.
        EXPECT_TRUE(Host().ScriptDone());
        EXPECT_FLOAT_EQ(Settings().WorkAreaX, 777.0f) << name << ": group 22 written";
        if (std::string(name) == "SHORT.PAM") {
            EXPECT_NE(Messages.LastBoxText.find(GetText(2463, -39).str()), std::string::npos);
        }
    }
    EXPECT_FLOAT_EQ(s.WorkAreaX, 777.0f);
    Str255 folder;
    ReadParamGroup(11, &folder, sizeof folder);
    // rfind with start position 0 matches only at the beginning, so this asks whether the stored
    // text starts with the test's folder.
    EXPECT_EQ(folder.str().rfind(folder_.string(), 0), 0u)
        << "the folder of the last file: " << folder.str();
    FrameServices.ChooseFile = TFrameServicesState{}.ChooseFile;
}

TEST_F(SetupPagesTest, TheKuhlmannOptionStringIsKeptAsTypedAndAShortOneIsReported) {
    TMachineSettings s = Settings();
    // Starts empty, so the field holds exactly the four characters typed below. They are fewer
    // than the 15 it has room for, which brings the message but does not stop them from being
    // stored.
    s.KuhlmannOptions = ShortString<15>();
    TSetupContext c{s, MachineKuhlmann, job_};
    Messages.LastBoxText.clear();
    Host().ScriptWait(50);
    ScriptIconMenuClick(4);
    Host().ScriptWait(50);
    Host().ScriptText("1234");
    Host().ScriptKey(Key(host::VkReturn, 28));
    Host().ScriptWait(50);
    Host().ScriptKey(Key(host::VkReturn, 28)); // the message
    RunParameterFileMenu(c);
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(s.KuhlmannOptions.str(), "1234");
    EXPECT_NE(Messages.LastBoxText.find(GetText(1610, -39).str()), std::string::npos);
}

// ---- The pages run as a user runs them ------------------------------------------------------

TEST_F(SetupPagesTest, SwitchingToolLengthsOffClearsTheTableAndEscWritesNothing) {
    TMachineSettings s = Settings();
    // Each field gets a value other than the one that switching off must leave behind, so the
    // checks at the end see real changes.
    s.ToolLengthCheck = 5;
    s.ToolChanger = 'J';
    s.ToolLengthMethod = 1;
    s.Tools[3].Length = 40;
    WriteMachineSettings(s);
    TSetupContext c{s, MachineMimaki, job_};
    // Esc after an edit: the working copy gets the dialog's values back, nothing is written.
    Host().ScriptWait(30);
    Host().ScriptText("12");
    Host().ScriptKey(Key(host::VkEscape, 1));
    EditMachinePage(c);
    EXPECT_EQ(Settings().ToolLengthCheck, 5);
    // Type 0 shows 7 rows; the last is the tool length handling.
    Host().ScriptWait(30);
    // Enter moves on to the next field: six of them go from the first to the seventh. The Enter
    // after the "0" leaves the last field and so ends the dialog with its values accepted.
    for (int k = 0; k < 6; ++k) Host().ScriptKey(Key(host::VkReturn, 28));
    Host().ScriptText("0");
    Host().ScriptKey(Key(host::VkReturn, 28));
    EditMachinePage(c);
    EXPECT_TRUE(Host().ScriptDone());
    const TMachineSettings stored = Settings();
    // A 0 here reaches further than its own field: the method goes from 1 to 3, the tool changer
    // from 'J' to 'N' and the length of 40 back to 0.
    EXPECT_EQ(stored.ToolLengthCheck, 0);
    EXPECT_EQ(stored.ToolLengthMethod, 3);
    EXPECT_EQ(stored.ToolChanger, 'N');
    EXPECT_FLOAT_EQ(stored.Tools[3].Length, 0);
}

TEST_F(SetupPagesTest, ASuggestedResolutionIsWrittenEvenWhenThePageIsLeftWithEsc) {
    TMachineSettings s = Settings();
    // Differs from the suggested 0.001, so the final check can pass only if the suggestion was
    // stored.
    s.Resolution[0] = 0.05f;
    WriteMachineSettings(s);
    TSetupContext c{s, MachineVhf, job_};
    // Rows X, Y, Z work area, then the X resolution: F2 there suggests 0.001 at once.
    Host().ScriptWait(30);
    for (int k = 0; k < 3; ++k) Host().ScriptKey(Key(host::VkReturn, 28));
    Host().ScriptKey(F2());
    Host().ScriptWait(30);
    Host().ScriptKey(Key(host::VkEscape, 1));
    EditAxesPage(c);
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_FLOAT_EQ(Settings().Resolution[0], 0.001f);
}

TEST_F(SetupPagesTest, TheLeadscrewMenuSetsTheResolutionOfALangMcg) {
    TMachineSettings s = Settings();
    WriteMachineSettings(s);
    TSetupContext c{s, MachineLangMcg, job_};
    Host().ScriptWait(30);
    // Four Enters pass the three work area fields and the X resolution.
    for (int k = 0; k < 4; ++k) Host().ScriptKey(Key(host::VkReturn, 28));
    Host().ScriptKey(F2()); // on the Y resolution
    Host().ScriptWait(50);
    ScriptIconMenuClick(4); // "8 mm / 3200 Schr."
    Host().ScriptWait(30);
    Host().ScriptKey(Key(host::VkEscape, 1));
    EditAxesPage(c);
    EXPECT_TRUE(Host().ScriptDone());
    // The travel per turn divided by the steps per turn: 8 / 3200 = 0.0025. Index 1 is the Y axis.
    EXPECT_FLOAT_EQ(Settings().Resolution[1], 0.0025f);
}

TEST_F(SetupPagesTest, TheParkPositionIsTaughtOnTheMachineAndHiddenValuesStay) {
    s_.IsoRetractHeight = 7.5f; // hidden on a Mimaki
    s_.ManualFourthAxis = 90;
    // The taught position is this start plus the jog: 10 + 2 = 12 and 20 + 2 = 22.
    s_.ParkX = 10, s_.ParkY = 20;
    WriteMachineSettings(s_);
    TSetupContext c{s_, MachineMimaki, job_};
    Host().ScriptWait(30);
    Host().ScriptKey(Key(host::VkReturn, 28)); // park at the end
    Host().ScriptKey(F2());                    // park X: teach on the machine
    Host().ScriptWait(50);
    Host().ScriptText("9"); // X+ Y+ by 2 mm
    Host().ScriptText("X");
    Host().ScriptText("Y");
    Host().ScriptText("E");
    Host().ScriptWait(30);
    Host().ScriptText("N"); // not to the park position now
    EditParkPage(c);
    EXPECT_TRUE(Host().ScriptDone());
    const TMachineSettings stored = Settings();
    EXPECT_FLOAT_EQ(stored.ParkX, 12);
    EXPECT_FLOAT_EQ(stored.ParkY, 22);
    EXPECT_FLOAT_EQ(stored.IsoRetractHeight, 7.5f);
    EXPECT_FLOAT_EQ(stored.ManualFourthAxis, 90);
    const std::vector<std::string> moves = Moves(Sent());
    // Stops here when nothing was sent, because front() on an empty vector is undefined.
    ASSERT_FALSE(moves.empty());
    // The commands count 40 units to the millimetre: the start at 10, 20 is sent as 400, 800. The
    // jog to 12, 22 becomes 480, 880, and the height of 7.5 becomes 300.
    EXPECT_EQ(moves.front(), "ZM400,800,0;");
    // The jog keeps the Z the window started with: the retract height.
    EXPECT_NE(std::find(moves.begin(), moves.end(), "ZM480,880,300;"), moves.end());
}

TEST_F(SetupPagesTest, AnInvalidAxisAssignmentComesBack) {
    TMachineSettings s = Settings();
    WriteMachineSettings(s);
    TSetupContext c{s, MachineMimaki, job_};
    Host().ScriptWait(30);
    // "+Y", "+Y" is refused; then "+X", "-Y".
    for (const char* first : {"+Y", "+X"}) {
        // Two Backspaces clear the sign and letter already in the field before the new text is
        // typed.
        Host().ScriptKey(Key(host::VkBack, 14));
        Host().ScriptKey(Key(host::VkBack, 14));
        Host().ScriptText(first);
        Host().ScriptKey(Key(host::VkReturn, 28));
        Host().ScriptKey(Key(host::VkBack, 14));
        Host().ScriptKey(Key(host::VkBack, 14));
        // The first round enters Y twice, which the assignment check refuses. The second enters X
        // and a reversed Y, which it accepts.
        Host().ScriptText(std::string(first) == "+Y" ? "+Y" : "-Y");
        Host().ScriptKey(Key(host::VkReturn, 28));
        if (std::string(first) == "+Y") Host().ScriptWait(30); // the dialog comes back
    }
    EditAxisAssignmentPage(c);
    EXPECT_TRUE(Host().ScriptDone());
    const TMachineSettings stored = Settings();
    EXPECT_EQ(stored.AxisLetters[0], 'X');
    // The small letter records the minus sign of "-Y".
    EXPECT_EQ(stored.AxisLetters[1], 'y');
}

TEST_F(SetupPagesTest, StepAndRepeatWithRepetitionsIsSwitchedOffWithAMessage) {
    TMachineSettings s = Settings();
    s.StepRepeat = 'J';
    s.Repetitions = 0;
    WriteMachineSettings(s);
    TSetupContext c{s, MachineLangMcg, job_};
    Messages.LastBoxText.clear();
    Host().ScriptWait(30);
    // Seven Enters lead to the eighth field, the number of repetitions.
    for (int k = 0; k < 7; ++k) Host().ScriptKey(Key(host::VkReturn, 28));
    Host().ScriptText("3");
    Host().ScriptKey(Key(host::VkReturn, 28));
    Host().ScriptWait(30);
    Host().ScriptKey(Key(host::VkReturn, 28)); // the message
    EditStepAndRepeatPage(c);
    EXPECT_TRUE(Host().ScriptDone());
    const TMachineSettings stored = Settings();
    // The two settings exclude each other: entering 3 repetitions keeps the 3 and turns step and
    // repeat from 'J' to 'N'.
    EXPECT_EQ(stored.StepRepeat, 'N');
    EXPECT_EQ(int{stored.Repetitions}, 3);
    EXPECT_NE(Messages.LastBoxText.find(GetText(914, -39).str()), std::string::npos);
}

// Takes two different points and one duplicate, then reads the layer file back. A stored point is
// the machine position less the origin of the clamping device, with the sign turned on a reversed
// axis.
TEST_F(SetupPagesTest, PointsTakenByTheMachineLandInTheLayerRelativeToTheDevice) {
    // Played by the quiet isel type (no port); the LANG MCG offers the input in its job setup.
    s_.MachineType = MachineIsel;
    s_.LastX = 30, s_.LastY = 40;
    // Device numbers count from 1, so device 2 is Devices[1].
    s_.ClampingDevice = 2;
    s_.Devices[1].X = 10, s_.Devices[1].Y = 5, s_.Devices[1].Z = 2;
    // The small x reverses the X axis, which affects both the jog direction and the sign of the
    // stored coordinate.
    std::memcpy(s_.AxisLetters, "xYZA", 4);
    TSetupContext c{s_, MachineIsel, job_};
    // Removes any layer file already there, so that the record count below covers only the points
    // taken here.
    std::filesystem::remove(Path(DrawingLayerFileName(3)));
    Host().ScriptWait(30);
    Host().ScriptText("3"); // layer 3
    Host().ScriptKey(Key(host::VkReturn, 28));
    Host().ScriptText("J"); // Z too
    Host().ScriptKey(Key(host::VkReturn, 28));
    Host().ScriptWait(50);
    // A point 2 mm further in X+ (the jog reverses it: X falls to 28) ...
    Host().ScriptText("6");
    Host().ScriptText("X");
    Host().ScriptText("E");
    Host().ScriptWait(50);
    // ... the same point again is not stored twice ...
    Host().ScriptText("E");
    Host().ScriptWait(30);
    Host().ScriptText("J"); // nothing taken: accept anyway
    Host().ScriptWait(50);
    // ... and one 2 mm further in Y.
    Host().ScriptText("8");
    Host().ScriptText("Y");
    Host().ScriptText("E");
    Host().ScriptWait(50);
    Host().ScriptKey(Key(host::VkEscape, 1));
    Host().ScriptWait(30);
    Host().ScriptText("J"); // cancel: the input ends
    Host().ScriptWait(30);
    Host().ScriptText("N"); // no park
    RunPointInput(c);
    EXPECT_TRUE(Host().ScriptDone());
    const std::string bytes = ReadFile(DrawingLayerFileName(3));
    // Two points of two records each, a move followed by a line. A stored duplicate would make it
    // six.
    ASSERT_EQ(bytes.size(), 4 * sizeof(TVectorRecord));
    TVectorRecord r[4];
    // The cast to void tells the compiler that copying raw bytes over the records is intended.
    std::memcpy(static_cast<void*>(r), bytes.data(), bytes.size());
    EXPECT_EQ(r[0].Op, OpMove);
    EXPECT_EQ(r[1].Op, OpLine3D);
    EXPECT_FLOAT_EQ(r[1].X, -18) << "x reverses X: 28 - 10";
    // Y is not reversed, so only the device is taken off: 40 - 5 = 35. After the second jog it is
    // 42 - 5 = 37, with X unchanged.
    EXPECT_FLOAT_EQ(r[1].Y, 35);
    EXPECT_FLOAT_EQ(r[1].Z, -2) << "Z 0 less the device's 2";
    EXPECT_FLOAT_EQ(r[3].X, -18);
    EXPECT_FLOAT_EQ(r[3].Y, 37);
    // The last position is kept in machine coordinates, without the device offset or the turned
    // sign.
    EXPECT_FLOAT_EQ(Settings().LastX, 28) << "the last point, no park";
    EXPECT_FLOAT_EQ(Settings().LastY, 42);
}

TEST_F(SetupPagesTest, PointInputRefusesTheTypesWithoutIt) {
    s_.MachineType = MachineRoland3D;
    TSetupContext c{s_, MachineRoland3D, job_};
    Messages.LastBoxText.clear();
    Host().ScriptWait(30);
    // Answers the message box; without it the call below would have no key to close the box with.
    Host().ScriptKey(Key(host::VkReturn, 28));
    RunPointInput(c);
    EXPECT_NE(Messages.LastBoxText.find("Error MaschTyp!"), std::string::npos);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
