// The import and export menus: the commands of their full lists, the recent lists, and the menus
// driven by clicks (the short menu, the full list, cancelling back to the short menu).
#include "tests/exchange/MenuClickFixture.h"

#include "exchange/ExchangeMenus.h"
#include "frame/pVumo.h"
#include "platform/H3SYS_window.h"
#include "platform/HCursor.h"
#include "platform/HMessages.h"
#include "state/VumoPar.h"
#include "vectordata/LayerWork.h"

#include <algorithm>
#include <array>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class ExchangeMenus : public MenuClickTest {
  public:
    static std::array<int16_t, 3> RecentImports() {
        int16_t r[3];
        ReadRecentImportCommands(r);
        return {r[0], r[1], r[2]};
    }
    static std::array<int16_t, 3> RecentExports() {
        int16_t r[3];
        ReadRecentExportCommands(r);
        return {r[0], r[1], r[2]};
    }
};

TEST_F(ExchangeMenus, TheFullListsHoldTheirCommandsInOrder) {
    const std::vector<int16_t> imports = {3002, 3003, 3014, 3006, 3007, 3008, 3018,
                                          3026, 3019, 3009, 3023, 3016, 3017, 3022,
                                          3024, 3021, 3029, 3027, 3028, 3030};
    const std::vector<int16_t> exports = {3101, 3127, 3106, 3130, 3111, 3102, 3109, 3119, 3115,
                                          3134, 3104, 3125, 3105, 3124, 3117, 3118, 3126, 3122,
                                          3128, 3129, 3107, 3112, 3200, 3133, 3193};
    for (int i = 0; i < kImportMenuEntries; ++i) {
        EXPECT_EQ(ImportMenuTable[i].Length(), 23) << i;
        EXPECT_EQ(CommandOfMenuEntry(ImportMenuTable[i]), imports[i]) << i;
    }
    for (int i = 0; i < kExportMenuEntries; ++i) {
        EXPECT_EQ(ExportMenuTable[i].Length(), 23) << i;
        EXPECT_EQ(CommandOfMenuEntry(ExportMenuTable[i]), exports[i]) << i;
    }
    EXPECT_EQ(CopyStr(ImportMenuTable[2].view(), 1, 19).str(), "Vektor H2R/RO1/SLD ");
    // A number that does not read, or none at all, is command 0.
    EXPECT_EQ(CommandOfMenuEntry(TMenuTableEntry("Label              31x4")), 0);
    EXPECT_EQ(CommandOfMenuEntry(TMenuTableEntry("Label")), 0);

    // The menu's copy takes two labels from the message file, in the same layout.
    TMenuTableEntry shown[kExportMenuEntries];
    CopyExportMenuTable(shown);
    for (int i = 0; i < kExportMenuEntries; ++i) {
        EXPECT_EQ(CommandOfMenuEntry(shown[i]), exports[i]) << i;
        const int16_t message = MenuLabelMessage(exports[i]);
        if (message == 0) {
            EXPECT_EQ(shown[i].str(), ExportMenuTable[i].str());
            continue;
        }
        std::string label = GetText(message, 19).str();
        EXPECT_EQ(shown[i].str(), label + std::to_string(exports[i])) << i;
    }
}

// The labels the lists show are words of the menu language: the English interface shows no
// German label, the German one the stored labels as they are.
TEST_F(ExchangeMenus, TheListsShowTheirLabelsInTheMenuLanguage) {
    auto labels = [] {
        std::vector<std::string> all;
        TMenuTableEntry imports[kImportMenuEntries];
        CopyImportMenuTable(imports);
        for (const auto& e : imports) all.push_back(CopyStr(e.view(), 1, 19).str());
        TMenuTableEntry exports[kExportMenuEntries];
        CopyExportMenuTable(exports);
        for (const auto& e : exports) all.push_back(CopyStr(e.view(), 1, 19).str());
        return all;
    };
    const std::vector<std::string> english = labels();
    EXPECT_EQ(english[0], "Load  *.ZEI        ");
    EXPECT_EQ(english[1], "Project  *.ZEI     ");
    EXPECT_EQ(english[2], "Vector H2R/RO1/SLD ");
    for (const std::string& label : english)
        for (const char* german : {"Lade", "Projekt", "Vektor", "Zeichen", "Drucker", "hilfen"})
            EXPECT_EQ(label.find(german), std::string::npos) << label;

    std::filesystem::copy_file(Path("Vumo_DE.TX0"), Path("Vumo.TX0"),
                               std::filesystem::copy_options::overwrite_existing);
    CloseMessageFile();
    const std::vector<std::string> german = labels();
    for (int i = 0; i < kImportMenuEntries; ++i) {
        if (MenuLabelMessage(CommandOfMenuEntry(ImportMenuTable[i])) != 0) {
            EXPECT_EQ(german[size_t(i)], CopyStr(ImportMenuTable[i].view(), 1, 19).str()) << i;
        }
    }
    for (int i = 0; i < kExportMenuEntries; ++i) {
        const int16_t command = CommandOfMenuEntry(ExportMenuTable[i]);
        if (command != 3193 && command != 3112 && MenuLabelMessage(command) != 0) {
            EXPECT_EQ(german[size_t(kImportMenuEntries + i)],
                      CopyStr(ExportMenuTable[i].view(), 1, 19).str())
                << i;
        }
    }
}

TEST_F(ExchangeMenus, AnImportKeepsItsPlaceAndAnExportMovesToTheFront) {
    struct Case {
        std::array<int16_t, 3> before;
        int16_t command;
        std::array<int16_t, 3> imports, exports;
    };
    const Case cases[] = {
        {{3014, 3026, 3008}, 3008, {3014, 3026, 3008}, {3008, 3014, 3026}},
        {{3014, 3026, 3008}, 3026, {3014, 3026, 3008}, {3026, 3014, 3008}},
        {{3014, 3026, 3008}, 3014, {3014, 3026, 3008}, {3014, 3026, 3008}},
        {{3014, 3026, 3008}, 3002, {3002, 3014, 3026}, {3002, 3014, 3026}},
        {{0, 0, 0}, 3002, {3002, 0, 0}, {3002, 0, 0}},
    };
    for (const Case& c : cases) {
        SetRecent(285, c.before);
        SetRecent(291, c.before);
        PutRecentImportCommand(c.command);
        PutRecentExportCommand(c.command);
        EXPECT_EQ(RecentImports(), c.imports) << c.command;
        EXPECT_EQ(RecentExports(), c.exports) << c.command;
    }
}

TEST_F(ExchangeMenus, TheImportMenuMergesTheChosenFileAndCancelRunsNothing) {
    // Cancelling the short menu gives 0 and runs nothing.
    SetRecent(285, {3014, 0, 0});
    Program.CurrentCommand = 77;
    Cancel();
    EXPECT_EQ(ShowImportMenu(true), 0);
    EXPECT_EQ(Program.CurrentCommand, 0);
    EXPECT_TRUE(Host().ScriptDone());

    // The full list: its third entry merges a vector file into the active layer.
    SetRecent(285, {3008, 3026, 0});
    SetActiveLayer(1);
    PutLayer(1, Square(0, 0, 5));
    WriteRecords("ADD.RO1", {R(11, 7, 7), R(10, 8, 8)});
    ClickEntry(4);
    ClickEntry(3, kAtMouse, kAtMouse, 20);
    Type("ADD.RO1"), Enter();
    EXPECT_EQ(ShowImportMenu(true), 3014);
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(ReadRecords(Layer(1)).size(), 7u);
    EXPECT_EQ(RecentImports(), (std::array<int16_t, 3>{3014, 3008, 3026}));
    EXPECT_EQ(Program.CurrentCommand, 0);

    // A recent entry runs without changing the list; without dispatch it is only returned.
    ClickEntry(2);
    EXPECT_EQ(ShowImportMenu(false), 3008);
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(RecentImports(), (std::array<int16_t, 3>{3014, 3008, 3026}));
}

TEST_F(ExchangeMenus, TheExportMenuRunsExportsUntilTheShortMenuIsCancelled) {
    WriteRecords(Sel(), {R(128, 0), R(11, 1, 1), R(10, 9, 9), R(10, 9, 1)});
    // A recent command that is not in the list shows an empty label and still runs.
    SetRecent(291, {3110, 3104, 0});
    ClickEntry(1, kRightEdge);
    Type("FIRST"), Enter();
    Type("n"), Enter(); // keep the layer markers
    // The full list: "RO1Obj" saves the path file as ".RO1"; cancelling the list goes back to
    // the short menu, where that export now stands first.
    ClickEntry(4, kRightEdge);
    ClickEntry(3, kRightEdge, kAtMouse, 25);
    Type("SECOND"), Enter();
    Cancel();
    ClickEntry(1, kRightEdge);
    Type("THIRD"), Enter();
    Cancel();
    ShowExportMenu(Sel());
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(VecTest::ReadRecords<TH2RRecord>("FIRST.H2R").size(), 4u);
    EXPECT_GE(ReadRecords("SECOND.RO1").size(), 4u);
    EXPECT_EQ(ReadRecords("THIRD.RO1").size(), ReadRecords("SECOND.RO1").size());
    EXPECT_EQ(RecentExports(), (std::array<int16_t, 3>{3106, 3110, 3104}));
    EXPECT_EQ(Program.CurrentCommand, 0);
}

TEST_F(ExchangeMenus, TheMachineListRunsItsTargetsUntilCancelled) {
    WriteRecords(Sel(), {R(11, 1, 1), R(10, 9, 9), R(10, 9, 1)});
    // Entries 3-6 write the path file for their controller: the output file is asked.
    for (const char* name : {"FIRST", "SECOND"}) {
        ClickEntry(4, kAtMouse, kAtMouse, 6);
        Type(name), Enter();
    }
    Cancel();
    ShowMachineListMenu(Sel());
    EXPECT_TRUE(Host().ScriptDone());
    for (const std::string name : {"FIRST", "SECOND"}) {
        bool written = false;
        for (const auto& e : std::filesystem::directory_iterator(Path("")))
            if (e.path().stem() == name) written = e.file_size() > 0;
        EXPECT_TRUE(written) << name;
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
