/*
 * Offers the import, export and machine output commands in icon menus and hands the chosen one to
 * the frame's dispatcher. Each table entry carries its command number as text behind a label of
 * fixed width, and this number leads to the translated label, the icon key and the place in the
 * recent lists. A menu works on a copy of its table whose rows keep their order, so result n of a
 * full menu means entry n - 1. The recent lists live in the parameter file and are read again for
 * each change. CurrentCommand is set before a command is dispatched, and the import and export
 * menus clear it when they end.
 */
#include "exchange/ExchangeMenus.h"

#include "exchange/ExchangeServices.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/MenuData.h"
#include "platform/SharedDialogs.h"
#include "state/ExportSettings.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ViewRedraw.h"

#include <cstdlib>
#include <memory>
#include <utility>

namespace vumo {

// The order here is the order of the rows in the full menu. Each label must be padded to exactly
// 19 characters: with one blank too few or too many, the four characters read as the command would
// be shifted and give 0 or a wrong number.
const TMenuTableEntry ImportMenuTable[kImportMenuEntries] = {
    TMenuTableEntry("Lade  *.ZEI        3002"), TMenuTableEntry("Projekt  *.ZEI     3003"),
    TMenuTableEntry("Vektor H2R/RO1/SLD 3014"), TMenuTableEntry("Illustr. *.AI(EPS) 3006"),
    TMenuTableEntry("pdf     *.AI/*.PDF 3007"), TMenuTableEntry("HP-GL              3008"),
    TMenuTableEntry("Windows  *.WMF     3018"), TMenuTableEntry("DXF  *.DXF         3026"),
    TMenuTableEntry("Mastercam          3019"), TMenuTableEntry("GerberNC  *.NCD    3009"),
    TMenuTableEntry("EXCELLON  *.NCD    3023"), TMenuTableEntry("ASCII  *.TXT       3016"),
    TMenuTableEntry("Generic  *.MCR     3017"), TMenuTableEntry("Kuhlmann  *.SOR    3022"),
    TMenuTableEntry("Baublys  *.AH3     3024"), TMenuTableEntry("Baublys  *.DIG     3021"),
    TMenuTableEntry("Nill&Ritz  *.LOG   3029"), TMenuTableEntry("DIN/ISO  *.???     3027"),
    TMenuTableEntry("APT  *.APT         3028"), TMenuTableEntry("vhf CNC 950        3030"),
};

// Same layout as the import table. The labels of 3101, 3127, 3119, 3134, 3112 and 3193 are
// replaced by message texts when the table is copied for a menu, so changing them here does not
// change what the menu shows.
const TMenuTableEntry ExportMenuTable[kExportMenuEntries] = {
    TMenuTableEntry("Zeichen *.ZEI      3101"), TMenuTableEntry("Projekt *.ZEI      3127"),
    TMenuTableEntry("RO1Obj *.RO1       3106"), TMenuTableEntry("LDriver *.LDP      3130"),
    TMenuTableEntry("Tolvan *.H2R       3111"), TMenuTableEntry("EPS *.EPS          3102"),
    TMenuTableEntry("HP-GL 2D/3D        3109"), TMenuTableEntry("Roland Drucker     3119"),
    TMenuTableEntry("Laser              3115"), TMenuTableEntry("Drucker (mill)     3134"),
    TMenuTableEntry("DXF *.DXF          3104"), TMenuTableEntry("Mastercam *.NCI    3125"),
    TMenuTableEntry("ASCII *.TXT        3105"), TMenuTableEntry("Generic *.MCR      3124"),
    TMenuTableEntry("DATRON *.MCR       3117"), TMenuTableEntry("Kuhlmann *.SOR     3118"),
    TMenuTableEntry("Baublys *.AH3      3126"), TMenuTableEntry("Baublys *.DIG      3122"),
    TMenuTableEntry("Baublys *.3        3128"), TMenuTableEntry("Nill&Ritz *.LOG    3129"),
    TMenuTableEntry("DIN/ISO            3107"), TMenuTableEntry("ISO Auto-Export    3112"),
    TMenuTableEntry("brixCOMMAND        3200"), TMenuTableEntry("Bitmap BMP/GIF/JPG 3133"),
    TMenuTableEntry("Exporthilfen       3193"),
};

namespace {
// Splits an entry into label and number. LabelOf, CommandOfMenuEntry and the padding in
// CopyMenuTable all depend on it, so it can change only together with both tables.
constexpr int kLabelLength = 19;

Str255 LabelOf(const TMenuTableEntry& e) {
    return CopyStr(e.view(), 1, kLabelLength);
}

// Takes the shown table, not the stored one, so that recent commands appear with their translated
// labels. A command that the table does not list gets an empty label.
template <size_t N> Str255 LabelOfCommand(const TMenuTableEntry (&table)[N], int16_t command) {
    for (const auto& e : table)
        if (CommandOfMenuEntry(e) == command) return LabelOf(e);
    return Str255();
}

enum TRecentList { RecentImports, RecentExports };
void ReadRecent(TRecentList list, int16_t (&commands)[3]) {
    const auto g = ReadGroup<TOutputSettings>();
    for (size_t i = 0; i < 3; ++i)
        commands[i] = list == RecentExports ? g.RecentExports[i] : g.RecentImports[i];
}
void WriteRecent(TRecentList list, const int16_t (&commands)[3]) {
    // The whole group is read first and only three numbers in it are replaced, so the other recent
    // list and the remaining settings survive the write.
    auto g = ReadGroup<TOutputSettings>();
    for (size_t i = 0; i < 3; ++i)
        (list == RecentExports ? g.RecentExports[i] : g.RecentImports[i]) = commands[i];
    WriteGroup(g);
}

// The icon keys come from a copy of the command key table held while a menu is open.
class CommandKeys {
  public:
    CommandKeys() : rows_(std::make_unique<TCommandKeyRow[]>(kCommandKeyRowCount)) {
        FillCommandKeyTable(rows_.get());
    }
    ShortString<20> KeyOf(int16_t command) const {
        // An unused recent slot holds 0 and must not pick up the key of a table row whose command
        // is 0.
        if (command == 0) return {};
        // The sign of a row's command is ignored: a row with -3008 serves command 3008 as well.
        // The first match wins.
        for (int i = 0; i < kCommandKeyRowCount; ++i)
            if (std::abs(static_cast<int>(rows_[i].command)) == command) return rows_[i].key;
        return {};
    }

  private:
    std::unique_ptr<TCommandKeyRow[]> rows_;
};

// Sets everything but the rows. It begins by initialising the box, because the import and export
// menus pass a menu that has already been shown once, with the rows and result of the short list
// still in it.
void PrepareMenu(TIconMenu& menu, int16_t title, const char* picture, int16_t x) {
    InitIconMenuBox(menu);
    menu.x = x;
    menu.y = static_cast<int16_t>(Cursor.MouseY - 32);
    menu.title = ShortString<49>(GetText(title, -8).view());
    menu.picture = Str255(picture);
    menu.pictureWidth = 60;
    menu.pictureHeight = 36;
}

// The short menu: the three recent commands and the entry that opens the full list.
template <size_t N>
void FillShortMenu(TIconMenu& menu, const TMenuTableEntry (&table)[N], const int16_t (&recent)[3],
                   const CommandKeys& keys) {
    for (int i = 0; i < 3; ++i) {
        menu.texts[i] = ShortString<49>(LabelOfCommand(table, recent[i]).view());
        menu.keys[i] = keys.KeyOf(recent[i]);
    }
    // The message text may begin with blanks, which are skipped. Strings count from 1 here, and
    // the length is tested before the character is read; a text of blanks alone ends with first
    // behind its end and gives an empty row.
    Str255 all = GetText(383, -39);
    int first = 1;
    while (first <= all.Length() && all[first] == ' ') ++first;
    menu.texts[3] = ShortString<49>(CopyStr(all.view(), first, 255).view());
    menu.keys[3] = ShortString<20>("ALLEFUNKT");
}

template <size_t N>
void FillFullMenu(TIconMenu& menu, const TMenuTableEntry (&table)[N], const CommandKeys& keys) {
    // Row i must stay entry i of the table, since the callers turn the menu's result straight into
    // a table index. Only the label is shown; the number is cut off.
    for (size_t i = 0; i < N; ++i) {
        menu.texts[i] = ShortString<49>(LabelOf(table[i]).view());
        menu.keys[i] = keys.KeyOf(CommandOfMenuEntry(table[i]));
    }
}

// The command enters the recent list before it runs, so it is listed even when the export itself
// is then cancelled.
void RunExportCommand(std::string_view file, int16_t command) {
    Program.CurrentCommand = static_cast<uint16_t>(command);
    PutRecentExportCommand(command);
    FrameServices.DispatchFileCommand(static_cast<uint16_t>(command), file, false);
    RefreshGraphicsToolbar();
}
} // namespace

// Builds the number digit by digit: "3026" runs through 3, 30, 302 and 3026. A blank or letter in
// any of the four places makes the whole result 0 rather than a partial number. Four digits give
// at most 9999, which fits the return type.
int16_t CommandOfMenuEntry(const TMenuTableEntry& entry) {
    const Str255 digits = CopyStr(entry.view(), kLabelLength + 1, 4);
    if (digits.Empty()) return 0;
    int value = 0;
    for (char c : digits.view()) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return static_cast<int16_t>(value);
}

// Pairs of command and message number. A new entry whose label should follow the menu language
// needs a pair here; without one it keeps its stored label.
int16_t MenuLabelMessage(int16_t command) {
    static constexpr std::pair<int16_t, int16_t> kLabels[] = {
        {3002, 5107}, {3003, 5108}, {3014, 5109}, {3101, 5110}, {3127, 5111},
        {3119, 5112}, {3134, 5113}, {3193, 1709}, {3112, 2880},
    };
    for (const auto& [c, message] : kLabels)
        if (c == command) return message;
    return 0;
}

namespace {
template <size_t N>
void CopyMenuTable(const TMenuTableEntry (&from)[N], TMenuTableEntry (&table)[N]) {
    for (size_t i = 0; i < N; ++i) {
        table[i] = from[i];
        // The number is taken out before the entry is overwritten, as it has to be appended again
        // behind the new label.
        const int16_t command = CommandOfMenuEntry(table[i]);
        const int16_t message = MenuLabelMessage(command);
        if (message == 0) continue;
        // Message texts have any length, so the label is cut or padded to 19 characters to keep
        // the number in its place. A text of 12 characters gets 7 blanks, and with the four digits
        // the entry has 23 characters, within the 24 it can hold.
        Str255 label = CopyStr(GetText(message, 20).view(), 1, kLabelLength);
        while (label.Length() < kLabelLength) label.Append(' ');
        table[i] = TMenuTableEntry((label + std::to_string(command)).view());
    }
}
} // namespace

void CopyExportMenuTable(TMenuTableEntry (&table)[kExportMenuEntries]) {
    CopyMenuTable(ExportMenuTable, table);
}

void CopyImportMenuTable(TMenuTableEntry (&table)[kImportMenuEntries]) {
    CopyMenuTable(ImportMenuTable, table);
}

void ReadRecentImportCommands(int16_t (&commands)[3]) {
    ReadRecent(RecentImports, commands);
}
void ReadRecentExportCommands(int16_t (&commands)[3]) {
    ReadRecent(RecentExports, commands);
}

// With 3008, 3026, 3002 stored, 3018 gives 3018, 3008, 3026 and drops 3002. Choosing 3026 instead
// changes nothing, and the parameter group is not written.
void PutRecentImportCommand(int16_t command) {
    int16_t recent[3];
    ReadRecentImportCommands(recent);
    for (int16_t c : recent)
        if (c == command) return;
    recent[2] = recent[1];
    recent[1] = recent[0];
    recent[0] = command;
    WriteRecent(RecentImports, recent);
}

// With 3102, 3104, 3105 stored, 3104 is found at index 1 and gives 3104, 3102, 3105. The unlisted
// 3109 gives 3109, 3102, 3104.
void PutRecentExportCommand(int16_t command) {
    int16_t recent[3];
    ReadRecentExportCommands(recent);
    int at = 2; // not listed: the last one drops out
    for (int i = 0; i < 3; ++i)
        if (recent[i] == command) {
            at = i;
            break;
        }
    // Runs from the back to the front so that each value is copied before it is overwritten.
    // Entries behind the found place stay where they are.
    for (int i = at; i > 0; --i) recent[i] = recent[i - 1];
    recent[0] = command;
    WriteRecent(RecentExports, recent);
}

// Without dispatch the command is not run: the caller gets its number and has to act on it. The
// short menu comes first, and its fourth row replaces it by the full list.
int16_t ShowImportMenu(bool dispatch) {
    int16_t recent[3];
    ReadRecentImportCommands(recent);
    const CommandKeys keys;
    const auto run = [dispatch](int16_t command) {
        Program.CurrentCommand = static_cast<uint16_t>(command);
        if (dispatch)
            FrameServices.DispatchFileCommand(static_cast<uint16_t>(command),
                                              CurrentLayerFileName().view(), false);
        RefreshGraphicsToolbar();
    };
    TMenuTableEntry table[kImportMenuEntries];
    CopyImportMenuTable(table);
    TIconMenu menu;
    PrepareMenu(menu, 2375, "ImportBild", Cursor.MouseX);
    FillShortMenu(menu, table, recent, keys);
    ShowIconMenu(menu);
    int16_t chosen = 0;
    if (menu.result >= 1 && menu.result <= 3) {
        // A choice from the short menu is listed already and would keep its place, so the recent
        // list is not touched.
        chosen = recent[menu.result - 1];
        run(chosen);
    } else if (menu.result == 4) {
        PrepareMenu(menu, 2375, "ImportBild", Cursor.MouseX);
        FillFullMenu(menu, table, keys);
        ShowIconMenu(menu);
        if (menu.result >= 1 && menu.result <= kImportMenuEntries) {
            chosen = CommandOfMenuEntry(table[menu.result - 1]);
            PutRecentImportCommand(chosen);
            run(chosen);
        }
    }
    // Cleared on every way out, also after a cancelled menu, so a caller must use the returned
    // number and not CurrentCommand.
    Program.CurrentCommand = 0;
    return chosen;
}

// Two nested loops: the outer one shows the short menu, the inner one the full list. Leaving the
// full list goes back to the short menu, and only leaving the short menu ends the function.
void ShowExportMenu(std::string_view fileName) {
    // An own copy, so that the name stays the same over several exports even if the caller's text
    // changes meanwhile.
    const Str255 file(fileName);
    TMenuTableEntry table[kExportMenuEntries];
    CopyExportMenuTable(table);
    const CommandKeys keys;
    for (;;) {
        // Read anew in each round, because every export run from here reorders the list.
        int16_t recent[3];
        ReadRecentExportCommands(recent);
        TIconMenu menu;
        PrepareMenu(menu, 193, "ExportBild", Win.ScreenMaxX);
        FillShortMenu(menu, table, recent, keys);
        ShowIconMenu(menu);
        if (menu.result >= 1 && menu.result <= 3) {
            RunExportCommand(file.view(), recent[menu.result - 1]);
        } else if (menu.result == 4) {
            for (;;) {
                PrepareMenu(menu, 193, "ExportBild", Win.ScreenMaxX);
                FillFullMenu(menu, table, keys);
                ShowIconMenu(menu);
                // Any result outside the rows counts as leaving the list; the test also guards the
                // table index below.
                if (menu.result < 1 || menu.result > kExportMenuEntries) break;
                RunExportCommand(file.view(), CommandOfMenuEntry(table[menu.result - 1]));
            }
            Program.CurrentCommand = 0;
        } else {
            break;
        }
    }
    Program.CurrentCommand = 0;
}

void ShowMachineListMenu(std::string_view fileName) {
    const Str255 file(fileName);
    RedrawFile(file, 24);
    struct Entry {
        const char* label;
        const char* key;
        int16_t state;
    };
    // The order is tied to the switch below: rows 1 and 2 are dispatched as commands, rows 3 to 6
    // select a controller by position. Moving a row means moving its case too.
    static constexpr Entry kEntries[6] = {
        {"Tolvan SLD", "SpeichUnter", 1},
        {"DIN/ISO", "MaschFraes", 1},
        {"Rozazu. (Kunde)", "MaschFraes", 50},
        {"Rozazu. (Paso)", "MaschFraes", 49},
        {"Rozazu. MAchsen (Kunde)", "MaschFraes", 50},
        {"Rozazu. MAchsen(Paso)", "MaschFraes", 49},
    };
    for (;;) {
        TIconMenu menu;
        PrepareMenu(menu, 193, "ExportBild", Cursor.MouseX);
        for (int i = 0; i < 6; ++i) {
            menu.texts[i] = ShortString<49>(kEntries[i].label);
            menu.keys[i] = ShortString<20>(kEntries[i].key);
            menu.states[i] = kEntries[i].state;
        }
        ShowIconMenu(menu);
        switch (menu.result) {
        case 1:
        case 2:
            Program.CurrentCommand = menu.result == 1 ? 3131 : 3107;
            FrameServices.DispatchFileCommand(Program.CurrentCommand, file.view(), false);
            break;
        case 3:
        case 4:
        case 5:
        case 6: {
            // Indexed by the result less 3, so row 3 takes 20, row 4 takes 109, row 5 takes 39 and
            // row 6 takes 108.
            static constexpr int32_t kControllers[4] = {20, 109, 39, 108};
            RefreshGraphicsToolbar();
            SharedDialogs.OutputNcForMachine(file.view(), kControllers[menu.result - 3]);
            break;
        }
        default:
            return;
        }
        RefreshGraphicsToolbar();
    }
}

} // namespace vumo
