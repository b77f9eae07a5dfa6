/*
 * Finds which language and variant files lie in the program folder, offers them in an icon menu
 * and copies the chosen ones over the names the program opens: Vumo.TXT, Vumo.TX0 and H4HELP.TXT.
 * Two constant tables drive both menus, and the row index of a choice is also the number kept in
 * the settings. A choice runs in a fixed order: close the menu file, copy, reopen, repaint with
 * ScreenState 201, then store the number. Languages and variants share Vumo.TXT, so the later
 * choice replaces the menus of the earlier one.
 */
#include "frame/Languages.h"

#include "frame/HMenue.h"
#include "frame/ScreenFrame.h"
#include "frame/pVumo.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_window.h"
#include "platform/HCursor.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "platform/WindowTitle.h"
#include "state/GeneralSettings.h"
#include "state/ScreenSettings.h"
#include "state/VumoPar.h"
#include "text/TextServices.h"

#include <array>
#include <memory>

namespace vumo {

namespace {

// With a nonzero message the name shown is that catalogue text followed by literal: DE and D1 both
// read message 2819, and D1 adds " 1" to tell them apart.
struct TLanguageRow {
    const char* code;
    int16_t message; // 0: the literal text
    const char* literal;
    const char* iconKey;
};

// The language number stored for an entry is its row index ("00" stores 0).
constexpr std::array<TLanguageRow, 13> kLanguages{{
    {"DE", 2819, "", "NatDeutsch"},
    {"D1", 2819, " 1", "NatDeutsch"},
    {"EN", 2820, "", "NatEnglisch"},
    {"E1", 2820, " 1", "NatEnglisch"},
    {"IT", 2823, "", "NatItalien"},
    {"FR", 2821, "", "NatFrankr"},
    {"NL", 2822, "", "NatNetherland"},
    {"TY", 0, "t\x81rkisch", "NatTurkey"},
    {"RU", 0, "russisch", "_NatRussland"},
    {"PL", 0, "polnisch", "_NatPoland"},
    {"Pt", 0, "portugis.", "_NATPORTUGAL"},
    {"ES", 4072, "", "_NATSPANIEN"},
    {"00", 0, "Neu", "NEUGRAF"},
}};

// The two lists answer different questions: offered decides whether the menu shows the variant,
// codes decides which file is loaded. With just Vumo7_-F.TXT in the folder the "-F" row is not
// offered, yet once _F is there too, -F is the one loaded.
struct TVariantRow {
    const char* codes[2]; // the first present one is used
    const char* offered[2];
    const char* iconKey;
};

// The row index is stored as JobType and also added to message 3531 for the menu text, so rows
// cannot be reordered or inserted without changing both. ValidateParamImage accepts 0 to 7, which
// matches these eight rows.
constexpr std::array<TVariantRow, 8> kVariants{{
    {{"DE", nullptr}, {"DE", nullptr}, "NatDeutsch"},
    {{"-S", "_S"}, {"_S", "-S"}, "_NeuSchild"},
    {{"-E", "_E"}, {"_E", "-E"}, "_NeuSchild"},
    {{"-M", "_M"}, {"_M", "-M"}, "SchErzeug"},
    {{"-F", "_F"}, {"_F", nullptr}, "AUTOSATZ"},
    {{"-2", "_2"}, {"_2", "-2"}, "SCHRAUSS"},
    {{"-3", "_3"}, {"_3", nullptr}, "Stempel"},
    {{"-R", "_R"}, {"_R", nullptr}, "Relief"},
}};

// No separator is put in between, so ProgramFolder has to end with its own.
Str255 InProgramFolder(std::string_view name) {
    return Program.ProgramFolder + name;
}

// A per-language or per-variant file counts only when it holds more than 10 bytes.
bool Present(std::string_view name) {
    TSearchRec rec;
    const bool found =
        FindFirstChecked(InProgramFolder(name).view(), faAnyFile & ~faDirectory, rec) == 0;
    const bool present = found && rec.Size > 10;
    FindCloseChecked(rec);
    return present;
}

// Languages and variants share this name pattern: "EN" gives Vumo7_EN.TXT and "_M" gives
// Vumo7__M.TXT.
Str255 MenuFile(std::string_view code) {
    return Str255("Vumo7_") + code + ".TXT";
}
Str255 MessageFile(std::string_view code) {
    return Str255("Vumo_") + code + ".TX0";
}
Str255 HelpFile(std::string_view code) {
    return Str255("H4HELP") + code + ".TXT";
}

// Vumo.TXT is the copy's target, so it is closed first. When the code has no menu file of its own,
// the Vumo.TXT already there is opened again and the menus stay as they were.
void ReopenMenuFileFrom(std::string_view code) {
    CloseMenuTextFile();
    if (Present(MenuFile(code).view()))
        CopyFileChunked(InProgramFolder(MenuFile(code).view()).view(),
                        InProgramFolder("Vumo.TXT").view());
    AssignMenuTextFile(InProgramFolder("Vumo.TXT").view());
    OpenMenuTextFile();
}

// Trailing blanks of the catalogue text go before the literal is added, so that " 1" follows the
// name directly.
Str255 LanguageText(const TLanguageRow& row) {
    if (row.message == 0) return Str255(row.literal);
    return TrimTrailingSpaces(GetText(row.message, -20).view()) + row.literal;
}

// Returns 1 and sets code to the first listed file that is present. On 0 code is left untouched,
// which ChooseInterfaceVariant relies on for its default.
int16_t OfferedVariantCode(const TVariantRow& row, bool offeredOnly, const char*& code) {
    const auto& list = offeredOnly ? row.offered : row.codes;
    for (const char* c : list)
        if (c && VariantFilePresent(c)) {
            code = c;
            return 1;
        }
    return 0;
}

} // namespace

void PrepareStartMenu(TIconMenu& menu, ShortString<39> (&lines)[11], int16_t up, int16_t title,
                      std::initializer_list<int16_t> lineMessages, int16_t width) {
    InitIconMenuBox(menu);
    menu.x = Cursor.MouseX;
    menu.y = static_cast<int16_t>(Cursor.MouseY - up);
    menu.title = GetText(title, static_cast<int16_t>(-width)).view();
    int i = 0;
    // There is no bound check here: lineMessages may hold at most 11 numbers, the size of lines.
    for (int16_t n : lineMessages) lines[i++] = GetText(n, static_cast<int16_t>(-width)).view();
    menu.extraLines = &lines;
}

void CopyFileChunked(std::string_view source, std::string_view target) {
    constexpr uint32_t kBlock = 65000;
    TFile in, out;
    AssignFileChecked(in, source);
    ResetFileChecked(in, 1, 0);
    // The source is opened before the target is truncated, so a source that cannot be opened
    // leaves the target as it was.
    if (IOResult() != 0) return;
    AssignFileChecked(out, target);
    RewriteFileChecked(out, 1);
    if (IOResult() != 0) {
        CloseFileChecked(in);
        return;
    }
    auto buffer = std::make_unique<uint8_t[]>(kBlock);
    // A file of 150,000 bytes passes as blocks of 65,000, 65,000 and 20,000; the next read returns
    // 0 and ends the loop.
    for (;;) {
        uint32_t read = 0, written = 0;
        BlockReadLongChecked(in, buffer.get(), kBlock, read);
        if (IOResult() != 0 || read == 0) break;
        BlockWriteLongChecked(out, buffer.get(), read, written);
        if (IOResult() != 0 || written != read) break;
    }
    CloseFileChecked(out);
    CloseFileChecked(in);
}

bool LanguageFilesPresent(std::string_view code) {
    return Present(MenuFile(code).view()) || Present(MessageFile(code).view()) ||
           Present(HelpFile(code).view());
}

void SwitchLanguage(std::string_view code) {
    ReopenMenuFileFrom(code);
    // Each file is checked separately, because one of the three is enough for a language to be
    // offered. A missing one leaves the previous language's copy in use. The message file is
    // closed only when there is something to replace it.
    if (Present(MessageFile(code).view())) {
        CloseMessageFile();
        CopyFileChunked(InProgramFolder(MessageFile(code).view()).view(),
                        InProgramFolder("Vumo.TX0").view());
        OpenMessageFile();
    }
    if (Present(HelpFile(code).view()))
        CopyFileChunked(InProgramFolder(HelpFile(code).view()).view(),
                        InProgramFolder("H4HELP.TXT").view());
    // The new language takes effect at once: the repaint rebuilds the menus of the icon bar too,
    // as a new interface variant does.
    ScreenFrame.ScreenState = 201;
    RepaintWorkspace();
    ScreenFrame.ScreenState = 0;
    WaitMouseRelease();
}

// The group is read and written back whole so that its other fields keep their values. Params
// holds the running copy, which ApplyParamsToGlobals otherwise fills from the same group.
void SetLanguageCode(int16_t number) {
    auto g0 = ReadGroup<TGeneralSettings>();
    g0.LanguageNumber = number;
    WriteGroup(g0);
    Params.LanguageNumber = number;
}

void ChooseLanguage() {
    // Maps menu positions to table rows. With DE, EN and IT present it holds 0, 2, 4, and menu
    // result 3 gives rows[1] = 2, which is EN.
    int16_t rows[kLanguages.size()];
    int count = 0;
    for (size_t i = 0; i < kLanguages.size(); ++i)
        if (LanguageFilesPresent(kLanguages[i].code)) rows[count++] = static_cast<int16_t>(i);
    if (count == 0) return;

    TIconMenu menu;
    ShortString<39> lines[11];
    PrepareStartMenu(menu, lines, 32, 2188, {3185, 3186}, 39);
    menu.texts[0] = GetText(1716, -39).view();
    for (int k = 0; k < count; ++k) {
        menu.texts[k + 1] = LanguageText(kLanguages[rows[k]]).view();
        menu.keys[k + 1] = kLanguages[rows[k]].iconKey;
    }
    ShowIconMenu(menu);
    // Entry 1 is the heading line; the languages follow it.
    if (menu.result < 2 || menu.result > count + 1) return;
    const int16_t row = rows[menu.result - 2];
    if (std::string_view(kLanguages[row].code) == "00") {
        // German is laid down first, so whichever files the "00" set lacks are the German ones and
        // not those of the language used before.
        SwitchLanguage("DE");
        SwitchLanguage("00");
        SetInterfaceVariant(0);
        SetLanguageCode(0);
        return;
    }
    SwitchLanguage(kLanguages[row].code);
    // The language's menu file has taken the place of the variant's in Vumo.TXT, so the stored
    // variant returns to the standard one.
    SetInterfaceVariant(0);
    SetLanguageCode(row);
}

bool VariantFilePresent(std::string_view fileCode) {
    return Present(MenuFile(fileCode).view());
}

void SetInterfaceVariant(int16_t number) {
    auto g3 = ReadGroup<TScreenSettings>();
    g3.JobType = number;
    WriteGroup(g3);
    UpdateWindowTitle(kProgramVersion);
}

// Only the menu file changes; messages and help stay in the current language.
void SwitchInterfaceVariant(std::string_view fileCode) {
    ReopenMenuFileFrom(fileCode);
    ScreenFrame.ScreenState = 201;
    RepaintWorkspace();
    ScreenFrame.ScreenState = 0;
    WaitMouseRelease();
}

void ChooseInterfaceVariant() {
    bool offered[kVariants.size()] = {};
    bool anyBeyondStandard = false;
    for (size_t v = 0; v < kVariants.size(); ++v) {
        const char* code = nullptr;
        offered[v] = OfferedVariantCode(kVariants[v], true, code) != 0;
        if (v > 0 && offered[v]) anyBeyondStandard = true;
    }
    if (!anyBeyondStandard) {
        ShowInfo(GetText(3542, -39));
        return;
    }
    TIconMenu menu;
    ShortString<39> lines[11];
    PrepareStartMenu(menu, lines, 48, 3539, {3540, 3541}, 39);
    menu.texts[0] = GetText(3530, -39).view();
    int16_t variantOf[kIconMenuEntries] = {};
    // Results count from 1 and include the heading. With variants 0 and 3 offered they fill
    // texts[1] and texts[2], help goes to texts[3] and answers as 4, and result 3 leads to
    // variantOf[2] = 3.
    int n = 1;
    for (size_t v = 0; v < kVariants.size(); ++v) {
        if (!offered[v]) continue;
        menu.texts[n] =
            TrimTrailingSpaces(GetText(static_cast<int16_t>(3531 + v), -40).view()).view();
        menu.keys[n] = kVariants[v].iconKey;
        variantOf[n] = static_cast<int16_t>(v);
        ++n;
    }
    menu.texts[n] = GetText(1154, -39).view();
    menu.keys[n] = "HILFE_W";
    const int help = n + 1;
    ShowIconMenu(menu);
    if (menu.result == help) {
        ShowHelp(7913);
        return;
    }
    if (menu.result < 2 || menu.result > n) return;
    const int16_t variant = variantOf[menu.result - 1];
    // Variant 0 loads the "DE" menu file. The others are looked up through codes, so with both -S
    // and _S present -S is loaded although _S comes first in offered.
    const char* code = "DE";
    if (variant > 0) OfferedVariantCode(kVariants[variant], false, code);
    SwitchInterfaceVariant(code);
    SetInterfaceVariant(variant);
}

} // namespace vumo
