// The machine output menu as the export dispatcher opens it with command 3200: its commands
// chosen by their keys run the job on the machine or draw it, and Back leaves it.
#include "machine/MachineMenu.h"
#include "exchange/ExchangeServices.h"
#include "frame/HMenue.h"
#include "machine/Maschvhf.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/LanguageWords.h"
#include "state/ProgramState.h"
#include "tests/machine/MachineMenuFixture.h"

#include <filesystem>
#include <map>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

namespace fs = std::filesystem;

class MachineMenuTest : public MachineMenuSession {};

TEST_F(MachineMenuTest, TheMenuRunsTheJobOnTheMachineOfItsSettingsUntilBack) {
    TMachineSettings s = IsoSettings(0);
    WriteMachineSettings(s);
    // The side panel names the machine type of the settings.
    Host().ScriptCall([] {
        EXPECT_NE(Menus.SidePanelRows[13].text.str().find("DIN/ISO"), std::string::npos)
            << Menus.SidePanelRows[13].text.str();
    });
    ScriptMenuChoice(3224, [this] { ScriptMenuChoice(9998); });
    OpenMenu();
    EXPECT_EQ(Program.CurrentCommand, 9998);
    ExpectWholeJobCuts(ReadFile("AUSGABE.TXT"), "run from the menu");
    // The run wrote the settings back: the machine stands at the park position.
    EXPECT_EQ(float{Settings().LastX}, 5.0f);
    EXPECT_FALSE(ReadFile("MENUREC.TXT").find(LanguageWord(kWordNotAvailable).str()) !=
                 std::string::npos);
}

TEST_F(MachineMenuTest, DrawingTheJobFromTheMenuWritesNoProgram) {
    TMachineSettings s = IsoSettings(0);
    WriteMachineSettings(s);
    ScriptMenuChoice(3226, [this] { ScriptMenuChoice(9998); });
    OpenMenu();
    EXPECT_FALSE(fs::exists(Path("AUSGABE.TXT")));
    EXPECT_EQ(float{Settings().LastX}, 0.0f);
}

TEST_F(MachineMenuTest, ChoosingAnotherTypeBringsItsDefaultsAndTheSameTypeChangesNothing) {
    TMachineSettings s = IsoSettings(0);
    s.LengthReference = 7.5f;
    s.Devices[0].Z = 12.0f;
    s.WorkAreaZ = 80.0f;
    s.Resolution[3] = 0.5f;
    WriteMachineSettings(s);
    // The entry of the type menu once it waits, then what follows.
    const auto chooseEntry = [this](int entry, std::function<void()> then) {
        Host().ScriptCall([this, entry, then] {
            const TButtonRect r = IconMenuEntryRect(entry);
            ScriptClick((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
            Host().ScriptCall(then);
        });
    };
    // Roland 2D (the fifth entry), then Roland 2D once more, then back.
    ScriptMenuChoice(3208, [&, this] {
        chooseEntry(5, [&, this] {
            // Written with the defaults of the type.
            const TMachineSettings stored = Settings();
            EXPECT_EQ(stored.MachineType, MachineRoland2D);
            EXPECT_EQ(float{stored.MaxFeed}, 3.0f);
            EXPECT_EQ(float{stored.WorkAreaX}, 305.0f);
            EXPECT_EQ(float{stored.WorkAreaY}, 205.0f);
            EXPECT_EQ(float{stored.WorkAreaZ}, 80.0f) << "Z is kept";
            EXPECT_EQ(float{stored.Resolution[0]}, 0.01f);
            EXPECT_EQ(float{stored.Resolution[3]}, 0.5f) << "A is kept";
            EXPECT_EQ(stored.ParkAtEnd, 'J');
            EXPECT_EQ(int32_t{stored.Serial.Baud}, 9600);
            // Leaving DIN/ISO set the length reference and device 1's Z for depths from zero.
            EXPECT_EQ(float{stored.LengthReference}, 1.0f);
            EXPECT_EQ(float{stored.Devices[0].Z}, 0.0f);
            EXPECT_NE(Menus.SidePanelRows[13].text.str().find("Roland 2D"), std::string::npos);
            // The same type again writes nothing.
            TMachineSettings changed = stored;
            changed.MaxFeed = 9.0f;
            WriteMachineSettings(changed);
            ScriptMenuChoice(3208,
                             [&, this] { chooseEntry(5, [this] { ScriptMenuChoice(9998); }); });
        });
    });
    OpenMenu();
    EXPECT_EQ(float{Settings().MaxFeed}, 9.0f);
}

TEST_F(MachineMenuTest, ChoosingTheVhfTypeShowsItsNotesAndAsksForItsInitialisation) {
    TMachineSettings s = IsoSettings(0);
    WriteMachineSettings(s);
    Messages.LastBoxText.clear();
    ScriptMenuChoice(3208, [this] {
        Host().ScriptCall([this] {
            const TButtonRect r = IconMenuEntryRect(3);
            ScriptClick((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
            Host().ScriptWait(50);
            Host().ScriptKey(Key(host::VkReturn, 28)); // the notes on the vhf setup
            Host().ScriptCall([this] { ScriptMenuChoice(9998); });
        });
    });
    OpenMenu();
    const TMachineSettings stored = Settings();
    EXPECT_EQ(stored.MachineType, MachineVhf);
    EXPECT_EQ(int32_t{stored.Serial.Baud}, 19200);
    EXPECT_EQ(stored.AxisLetters[1], 'y');
    EXPECT_EQ(float{stored.Resolution[0]}, 0.001f);
    EXPECT_NE(Messages.LastBoxText.find(GetText(3159, -39).str()), std::string::npos)
        << Messages.LastBoxText;
    EXPECT_NE(Messages.LastBoxText.find(GetText(3176, -39).str()), std::string::npos);
    EXPECT_TRUE(VhfModule.InitNeeded) << "the next job start sends the initialisation";
    // The type's driver is the one the operations reach.
    EXPECT_EQ(MachineDriverOf(stored.MachineType), &VhfDriver);
}

TEST_F(MachineMenuTest, TheProbingCommandsRunFromTheMenuAndRefuseMachinesThatCannotProbe) {
    TMachineSettings s = IsoSettings(0);
    WriteMachineSettings(s);
    std::vector<std::string> boxes;
    const auto answerBox = [this, &boxes](std::function<void()> then) {
        Host().ScriptWait(50);
        Host().ScriptCall([this, &boxes, then] {
            boxes.push_back(Messages.LastBoxText);
            Host().ScriptKey(Key(host::VkReturn, 28));
            Host().ScriptWait(50);
            Host().ScriptCall(then);
        });
    };
    // Probe and mill is greyed for a DIN/ISO machine: its hot key chooses nothing.
    ScriptMenuChoice(3229, [&, this] {
        answerBox([&, this] {
            ScriptMenuChoice(3228, [&, this] {
                Host().ScriptWait(50);
                Host().ScriptCall([&, this] {
                    boxes.push_back(Messages.LastBoxText);
                    ScriptMenuChoice(9998);
                });
            });
        });
    });
    Messages.LastBoxText.clear();
    OpenMenu();
    EXPECT_EQ(Program.CurrentCommand, 9998);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find(GetText(5502, -40).str()), std::string::npos) << boxes[0];
    EXPECT_EQ(boxes[1], boxes[0]) << "no box after the greyed entry";
    EXPECT_EQ(ReadFile("MENUREC.TXT").find(LanguageWord(kWordNotAvailable).str()),
              std::string::npos);
    EXPECT_EQ(Settings().MachineType, MachineIso) << "no type is forced on the parameters";
}

// What each machine type can do from the menu: the engravers and the vhf control have no tool
// setup, tool length setup or grid probe; probe and mill needs a LANG MCG machine.
TEST(MachineMenuEntries, EachTypeIsOfferedWhatItsMachineCanDo) {
    const int16_t kCommands[] = {3210, 3214, 3229, 3228, 3224, 3225, 3226, 3227,
                                 3223, 3208, 3209, 3211, 3218, 1105, 9998};
    struct Case {
        uint8_t type;
        bool setups; // 3210, 3214 and 3229
        bool probeAndMill;
    };
    const Case kCases[] = {{MachineMimaki, true, false},
                           {1, true, false},
                           {MachineLangMcg, true, true},
                           {MachineIso, true, false},
                           {MachineVhf, false, false},
                           {5, true, false},
                           {6, true, false},
                           {7, true, false},
                           {MachineGravograph, false, false},
                           {MachineRoland3D, false, false},
                           {MachineRoland2D, false, false},
                           {200, true, false}};
    for (const Case& c : kCases)
        for (const int16_t command : kCommands) {
            const bool expected = command == 3228 ? c.probeAndMill
                                  : command == 3210 || command == 3214 || command == 3229 ? c.setups
                                                                                          : true;
            EXPECT_EQ(MachineMenuCommandAvailable(c.type, command), expected)
                << "type " << int{c.type} << " command " << command;
        }
}

// The rows are greyed in the running menu for the configured type and again after a type change.
TEST_F(MachineMenuTest, TheRowsTheMachineCannotDoAreGreyedAndChooseNothing) {
    TMachineSettings s = IsoSettings(0);
    s.MachineType = MachineRoland3D;
    WriteMachineSettings(s);
    const auto availability = [] {
        std::map<int16_t, int> rows;
        for (const TSidePanelRow& row : Menus.SidePanelRows)
            if (row.command > 0) rows[row.command] = row.available;
        return rows;
    };
    std::map<int16_t, int> roland, lang;
    size_t windowsBefore = 0;
    Host().ScriptCall([&] { roland = availability(); });
    // The tool setup's hot key on the greyed row opens nothing.
    ScriptMenuChoice(3210, [&, this] {
        Host().ScriptCall([&, this] {
            windowsBefore = Messages.LastBoxText.size();
            // LANG MCG, the second entry of the type menu.
            ScriptMenuChoice(3208, [&, this] {
                Host().ScriptCall([&, this] {
                    const TButtonRect r = IconMenuEntryRect(2);
                    ScriptClick((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
                    Host().ScriptWait(50);
                    Host().ScriptCall([&, this] {
                        lang = availability();
                        ScriptMenuChoice(9998);
                    });
                });
            });
        });
    });
    Messages.LastBoxText.clear();
    OpenMenu();
    EXPECT_EQ(Program.CurrentCommand, 9998);
    EXPECT_EQ(windowsBefore, 0u) << "the refusal of the tool setup did not show";
    for (const int16_t greyed : {3210, 3214, 3229, 3228}) {
        ASSERT_EQ(roland.count(greyed), 1u) << greyed;
        EXPECT_EQ(roland[greyed], 0) << "Roland 3D, command " << greyed;
        EXPECT_EQ(lang[greyed], 1) << "LANG MCG, command " << greyed;
    }
    for (const int16_t offered : {3224, 3225, 3226, 3227, 3223, 3208, 3209, 3211, 3218, 9998}) {
        EXPECT_EQ(roland[offered], 1) << offered;
        EXPECT_EQ(lang[offered], 1) << offered;
    }
    EXPECT_EQ(Settings().MachineType, MachineLangMcg);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
