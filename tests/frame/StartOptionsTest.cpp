// The start options menu (7901) with the start selection switch and the settings reset, the
// manual page (7940), languages and interface variants, and what the program reports about the
// computer (1090 and the journal's start block).
#include "frame/StartOptions.h"
#include "frame/HMenue.h"
#include "frame/Languages.h"
#include "frame/PerformanceIndex.h"
#include "frame/ScreenFrame.h"
#include "frame/pVumo.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_areas.h"
#include "platform/HCursor.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/LanguageWords.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/support/Session.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class StartOptions : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        StartProgramWithoutLoop();
        Host().realSpawn = false;
        RebuildScreenFrame();
        Cursor.MouseX = 300, Cursor.MouseY = 300;
    }
    // Chooses entry j of the icon menu that is open when this step runs (the input goes straight
    // to the window, so the steps behind it keep their order).
    void ChooseEntry(int j) {
        auto at = std::make_shared<std::pair<int, int>>();
        Host().ScriptWait(40);
        Host().ScriptCall([this, j, at] {
            const TButtonRect r = IconMenuEntryRect(j);
            *at = {(r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2};
            Host().Input().MouseMove(at->first, at->second);
            Host().Input().MouseButtonEvent(host::MouseButton::Left, true, at->first, at->second);
        });
        Host().ScriptWait(40);
        Host().ScriptCall([this, at] {
            Host().Input().MouseButtonEvent(host::MouseButton::Left, false, at->first, at->second);
        });
    }
    void CloseBox() {
        Host().ScriptWait(40);
        Host().ScriptKey(Key(host::VkReturn, 28));
    }
    void Leave() {
        Host().ScriptWait(40);
        ScriptClick(5, 700, host::MouseButton::Right);
    }
    void Answer(const char* key) {
        Host().ScriptWait(40);
        Host().ScriptText(key);
    }
    void Finish() {
        while (!Host().ScriptDone()) PumpAndUpdateButtons();
    }
    uint8_t Byte116() { return ReadParamGroupBytes(0)[116]; }
};

TEST_F(StartOptions, TheStartSelectionSwitchTogglesTwiceBackToWhereItWas) {
    const uint8_t before = Byte116();
    ChooseEntry(2);
    Host().ScriptWait(40);
    Host().ScriptCall([&] { EXPECT_EQ(before ^ 2, Byte116()); });
    ChooseEntry(2);
    Leave();
    EXPECT_FALSE(StartOptionsMenu()) << "nothing that needs the menus rebuilt";
    Finish();
    EXPECT_EQ(before, Byte116());
}

TEST_F(StartOptions, ResettingTheSettingsAsksFirst) {
    const uint8_t factory = Byte116();
    auto g0 = ReadParamGroupBytes(0);
    g0[116] ^= 2;
    WriteParamGroup(0, g0.data(), static_cast<uint16_t>(g0.size()));
    const std::vector<uint8_t> changed = ReadParamGroupBytes(0);

    // No: nothing changes and the menu comes back.
    ChooseEntry(3);
    Answer("N");
    Leave();
    EXPECT_FALSE(StartOptionsMenu());
    Finish();
    EXPECT_EQ(changed, ReadParamGroupBytes(0));

    // Yes: the factory settings, saved, and the menus must be rebuilt.
    ChooseEntry(3);
    Answer("J");
    Leave();
    EXPECT_TRUE(StartOptionsMenu());
    Finish();
    EXPECT_EQ(factory, Byte116());
    EXPECT_EQ(0u, std::filesystem::file_size(Path(kScaleFile)));
}

TEST_F(StartOptions, TheManualPageOfTheLanguageOrABoxNamingTheHelpFolder) {
    Params.LanguageNumber = 2;
    CloseBox();
    ShowHelpPage();
    Finish();
    // The folder as the system writes it.
    EXPECT_NE(Messages.LastBoxText.find(Path("help").string() + "/"), std::string::npos)
        << Messages.LastBoxText;
    EXPECT_EQ(Messages.LastBoxText.find('\\'), std::string::npos) << Messages.LastBoxText;
    EXPECT_TRUE(Host().spawned.empty());

    std::filesystem::create_directory(Path("help"));
    WriteFile("help/Vumo_Manual.html", "<html></html>");
    ShowHelpPage();
    ASSERT_EQ(1u, Host().spawned.size());
    EXPECT_EQ("xdg-open", Host().spawned[0][0]);
    EXPECT_EQ(Path("help/Vumo_Manual.html").string(), Host().spawned[0][1]);

    Params.LanguageNumber = 1; // German: its page is missing
    CloseBox();
    ShowHelpPage();
    Finish();
    EXPECT_EQ(1u, Host().spawned.size());
}

TEST_F(StartOptions, ALanguageReplacesOnlyTheFilesItHas) {
    // Only the English menu file: the menus change, messages and help stay.
    std::filesystem::remove(Path("Vumo_EN.TX0"));
    std::filesystem::remove(Path("H4HELPEN.TXT"));
    const std::string messages = ReadFile("Vumo.TX0"), help = ReadFile("H4HELP.TXT");
    SwitchLanguage("EN");
    EXPECT_EQ(ReadFile("Vumo7_EN.TXT"), ReadFile("Vumo.TXT"));
    EXPECT_EQ(messages, ReadFile("Vumo.TX0"));
    EXPECT_EQ(help, ReadFile("H4HELP.TXT"));
    EXPECT_FALSE(LanguageFilesPresent("FR"));
    EXPECT_TRUE(LanguageFilesPresent("EN"));
    // A file of ten bytes or less does not count.
    WriteFile("Vumo_ES.TX0", "0123456789");
    EXPECT_FALSE(LanguageFilesPresent("ES"));
    WriteFile("Vumo_ES.TX0", "0123456789A");
    EXPECT_TRUE(LanguageFilesPresent("ES"));
}

// Every entry of the start options (both states of the start selection switch) and of the
// language menu with every language installed shows a picture: none is journaled as missing.
TEST_F(StartOptions, TheStartAndLanguageMenusHaveAPictureForEveryEntry) {
    for (const char* code : {"IT", "FR", "NL", "TY", "RU", "PL", "Pt", "ES", "00"})
        WriteFile(std::string("Vumo_") + code + ".TX0", "messages of one more language");
    Areas.MissingJournaled.clear();
    ChooseEntry(2);
    ChooseEntry(2);
    ChooseEntry(7); // the language menu: left again at once
    Leave();
    Leave();
    EXPECT_TRUE(StartOptionsMenu());
    Finish();
    std::string missing;
    for (const std::string& name : Areas.MissingJournaled) missing += " " + name;
    EXPECT_EQ("", missing);
}

TEST_F(StartOptions, ChoosingALanguageSwitchesItsFilesAndStoresItsNumber) {
    // The installation has German and English: the heading, then DE and EN.
    ChooseEntry(3);
    ChooseLanguage();
    Finish();
    EXPECT_EQ(2, Params.LanguageNumber);
    EXPECT_EQ(2, GetGroupField<int16_t>(ReadParamGroupBytes(0), 163));
    EXPECT_EQ(ReadFile("Vumo_EN.TX0"), ReadFile("Vumo.TX0"));
    EXPECT_EQ(ReadFile("H4HELPEN.TXT"), ReadFile("H4HELP.TXT"));
    EXPECT_EQ(ReadFile("Vumo7_EN.TXT"), ReadFile("Vumo.TXT"));
    EXPECT_EQ(0, GetGroupField<int16_t>(ReadParamGroupBytes(3), 108));
}

// A new language takes effect at once: the menus read its file, the top menu line and the icon
// menu bar show its texts.
TEST_F(StartOptions, ASwitchedLanguageShowsItsMenusAtOnce) {
    for (const char* code : {"DE", "EN", "DE"}) {
        SwitchLanguage(code);
        const std::string file = ReadFile(std::string("Vumo7_") + code + ".TXT");
        const std::string exit = MenuTextOfCommand(9999, true).str();
        ASSERT_FALSE(exit.empty()) << code << ": the menu file is not open";
        EXPECT_NE(file.find(exit), std::string::npos) << code;
        int shown = 0;
        for (const auto& item : Menus.TopItemTexts) {
            if (item.Empty()) continue;
            ++shown;
            EXPECT_NE(file.find(item.str()), std::string::npos) << code << ": " << item.str();
        }
        EXPECT_GT(shown, 5) << code;
        // The icon bar's slots take their texts from the menus or the messages of the language.
        const std::string messages = ReadFile(std::string("Vumo_") + code + ".TX0");
        for (int n = 0; n < kMenuSlotCount; ++n) {
            const std::string text = Menus.MenuSlots[n].text.str();
            if (Menus.MenuSlots[n].command <= 0 || text.empty()) continue;
            EXPECT_TRUE(file.find(text) != std::string::npos ||
                        messages.find(text) != std::string::npos)
                << code << ": " << text;
        }
    }
    // The texts differ between the languages: the German file is not the English one.
    EXPECT_NE(ReadFile("Vumo7_DE.TXT"), ReadFile("Vumo7_EN.TXT"));
}

TEST_F(StartOptions, InterfaceVariants) {
    const std::string menus = ReadFile("Vumo7_DE.TXT");
    // None installed besides the standard menus: a box says so.
    CloseBox();
    ChooseInterfaceVariant();
    Finish();
    EXPECT_NE(std::string::npos, Messages.LastBoxText.find(GetText(3542, -39).view()));

    // "-S" is used before "_S"; "-F" alone does not offer variant 4.
    WriteFile("Vumo7_-S.TXT", menus);
    WriteFile("Vumo7__S.TXT", menus + "other");
    WriteFile("Vumo7_-F.TXT", menus);
    EXPECT_TRUE(VariantFilePresent("-S"));
    // Heading, the standard menus, labels (variant 1), help: the front panels are not offered.
    Host().ScriptWait(40);
    Host().ScriptCall([] {
        EXPECT_EQ(1, IconMenuEntryRect(4).flag);
        EXPECT_EQ(0, IconMenuEntryRect(5).flag);
    });
    ChooseEntry(3);
    ChooseInterfaceVariant();
    Finish();
    EXPECT_EQ(1, GetGroupField<int16_t>(ReadParamGroupBytes(3), 108));
    EXPECT_EQ(menus, ReadFile("Vumo.TXT")) << "the file of \"-S\"";
}

// ---- The computer ------------------------------------------------------------------------------

std::string Utf16(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) out += std::string{c, '\0'};
    return out;
}

TEST_F(StartOptions, TheNewestAssessmentIsParsed) {
    std::filesystem::create_directory(Path("ds"));
    const std::string old = "2010-03-25 12.34.56.789", recent = "2011-01-02 08.00.00.000";
    WriteFile("ds/" + old + " Formal.Assessment (Recent).WinSAT.xml", Utf16("<WinSAT></WinSAT>"));
    WriteFile(
        "ds/" + recent + " Formal.Assessment (Initial).WinSAT.xml",
        Utf16(
            "<WinSAT><Version>1.2 Build 7</Version><CmdLine><![CDATA[winsat "
            "formal]]></CmdLine></WinSAT>"
            "<WinSPR><SystemScore>5.9</SystemScore><CpuScore>7.1</CpuScore></WinSPR>"
            "<System><Manufacturer>Plain</Manufacturer><ProductName><![CDATA[Box 9]]></ProductName>"
            "</System><Processor><ProcessorName>Fast CPU</ProcessorName></Processor>"
            "<TotalPhysical><Size>8192</Size></TotalPhysical>\n<Graphics>ignored on line two"));
    EXPECT_EQ(recent, FindLatestAssessment(Program.WorkFolder + "ds\\").view());

    TPerformanceInfo info;
    ParseAssessmentXml(
        Program.WorkFolder + "ds\\" + recent + " Formal.Assessment (Initial).WinSAT.xml", info);
    EXPECT_EQ("1.2 ", info.WinSatVersion.view());
    EXPECT_EQ("winsat formal", info.CommandLine.view());
    EXPECT_EQ("5.9", info.SystemScore.view());
    EXPECT_EQ("7.1", info.CpuScore.view());
    EXPECT_EQ("", info.MemoryScore.view());
    EXPECT_EQ("", info.Manufacturer.view()) << "a plain value where a CDATA section belongs";
    EXPECT_EQ("Box 9", info.ProductName.view());
    EXPECT_EQ("Fast CPU", info.ProcessorName.view());
    EXPECT_EQ("8192", info.TotalMemory.view());
    EXPECT_EQ("", info.GraphicsAdapter.view()) << "only the first line is read";
    EXPECT_EQ("", TextBetweenTags("<b>x<a>", "<a>", "<b>")) << "a close tag before the open tag";
}

// The start options menu and the computer report speak the language of the interface: every
// text the English interface shows comes from the English catalogue, none from the German one.
TEST_F(StartOptions, TheMenuAndTheComputerReportSpeakTheInterfacesLanguage) {
    auto shownIn = [this](const std::string& catalogue, const std::string& text) {
        return ReadFile(catalogue).find(text) != std::string::npos;
    };
    Str255 texts[10];
    StartOptionsTexts(true, texts);
    const std::string title = GetText(2188, -20).str();
    for (int k = 0; k < 10; ++k) {
        const std::string text = texts[k].str();
        EXPECT_NE(text, title) << "the menu is titled as one of its entries";
        if (k == 1) continue; // composed of several messages
        EXPECT_TRUE(shownIn("Vumo_EN.TX0", text)) << text;
        EXPECT_FALSE(shownIn("Vumo_DE.TX0", text)) << text;
    }

    TPerformanceInfo info;
    info.ProcessorName = "Fast CPU";
    for (bool assessed : {false, true}) {
        info.AssessmentTime = assessed ? "01.02.2026 10:00h" : "";
        info.SystemScore = assessed ? "5.9" : "";
        const auto lines = PerformanceReportLines(info);
        ASSERT_FALSE(lines.empty());
        for (const TReportLine& line : lines)
            for (const char* german : {"Leistung", "Prozessor", "Grafik:", "Neuberechnung", "Kein"})
                EXPECT_EQ(line.text.str().find(german), std::string::npos) << line.text.str();
        EXPECT_EQ(lines[1].text.str(), GetText(4403, -39).str() + " Fast CPU");
        // Without an assessment one line says so and no empty scores are listed.
        const bool saysNone = std::any_of(lines.begin(), lines.end(), [](const TReportLine& l) {
            return l.text == GetText(4405, -39);
        });
        EXPECT_EQ(saysNone, !assessed);
        const bool scores = std::any_of(lines.begin(), lines.end(), [](const TReportLine& l) {
            return l.text.str().find("5.9") != std::string::npos;
        });
        EXPECT_EQ(scores, assessed);
    }
}

TEST_F(StartOptions, TheJournalStartBlockReportsTheMachine) {
    const std::string journal = ReadFile("MENUREC.TXT");
    const size_t first = journal.find("#1090 : ");
    ASSERT_NE(std::string::npos, first) << journal;
    EXPECT_NE(std::string::npos, journal.find("RAM: ", first));
    EXPECT_NE(std::string::npos,
              journal.find("#1090 : " + LanguageWord(kWordNoPerformanceIndex).str()));
    EXPECT_LT(journal.find("SPar Ne="), first);
    EXPECT_LT(first, journal.find("Comp: "));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
