/*
 * Ties three command numbers to the font imports and hands control to them. RunFontImportCommand
 * looks the number up in the rows and calls the handler found there, which works on EditorFont.
 * One handler is the import menu, whose result selects the import to start in a switch, so a new
 * import needs both a menu entry and a case.
 */
#include "fonts/import/FontImportCommands.h"

#include "fonts/HZE_index.h"
#include "fonts/import/AutoKern.h"
#include "fonts/import/CharSetImports.h"
#include "fonts/import/ContourConversion.h"
#include "fonts/import/TrueTypePicker.h"
#include "fonts/import/Type1Import.h"
#include "fonts/import/ZeiSet.h"
#include "platform/H3SYS_window.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"

namespace vumo {

namespace {

// clang-format off
constexpr TCommandRow<TFontImportRun> kRows[] = {
    {8971, [](uint16_t) { FontImportMenu(EditorFont); }},
    {8978, [](uint16_t) { ConvertFontContours(EditorFont); }},
    {8986, [](uint16_t) { AutoKernCommand(EditorFont, 1); }},
};
// clang-format on

} // namespace

void FontImportMenu(TEditorFont& font) {
    // The state is changed before the menu is shown, so it also holds when the menu is closed
    // without a choice.
    font.State = 255;
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = Win.RawMouseX;
    menu.y = static_cast<int16_t>(Win.RawMouseY - 32);
    menu.title = GetText(1352, -39).view();
    // Entry i belongs to result i + 1, so this order must match the cases below. The 0 marks the
    // entry whose text is fixed, "Windows TTF", with result 2.
    const int16_t texts[] = {808, 0, 810, 811, 812, 813, 814};
    for (int i = 0; i < 7; ++i)
        menu.texts[i] = texts[i] ? GetText(texts[i], -39).view() : std::string_view("Windows TTF");
    menu.keys[0] = "IMPORT";
    menu.keys[1] = "IMPORT";
    menu.result = 0;
    ShowIconMenu(menu);
    switch (menu.result) {
    case 1:
        ImportType1Font(font);
        break;
    case 2:
        ChooseTrueTypeFont();
        break;
    case 3:
        StartBinImport(0, font);
        break;
    case 4:
        StartBinImport(1, font);
        break;
    case 5:
        ConvertZeiToFont(font);
        break;
    case 6:
        StartLz1Import(font);
        break;
    case 7:
        FontIndexMenu();
        break;
    default:
        break;
    }
}

std::span<const TCommandRow<TFontImportRun>> FontImportCommandRows() {
    return kRows;
}

bool RunFontImportCommand(uint16_t command) {
    const TCommandRow<TFontImportRun>* row = FindCommandRow(FontImportCommandRows(), command);
    if (!row) return false;
    row->run(command);
    return true;
}

} // namespace vumo
