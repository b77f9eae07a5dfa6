// The commands of the font editor workspace: thin shells that ask the user (overview, chooser,
// file dialog, mouse) and hand the answers to the engines of this folder.
#pragma once

#include "fonts/FontEditor.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// Shows message 390 and returns false when the editor holds no font.
bool RequireEditorFont();
// Picks a code of the editor's font in the overview; false when cancelled.
bool PickEditorCode(uint16_t& code);

void LoadEditorCharacter();  // 8974
void StoreEditorCharacter(); // 8975
void ChooseEditorFont();     // 8973
void CreateNewFont();        // 8984
void EditFontName();         // 8987
void ElementClipboardMenu(); // 8996
void InsertElementClipboard();
void NameUnnamedFonts(); // 8994
// Gives a font file without a display name (empty or "KeinName") the name "-> " and its file
// name; true when it was named.
bool NameUnnamedFont(std::string_view path);
void ZoomCharacterEditor(); // 1107

void SetCharacterStart(); // 8976
void SetCharacterWidth(); // 8977

void MoveCharacters(bool keepSource); // 8980, 8981
void DeleteCharacters();              // 8982
void CopyCharactersFromFont();        // 8983
void ShiftCharacterCodes();           // 8990

void ScaleFontCommand(); // 8995
// Re-measures the editor's font; its progress lines from the screen row on.
bool RemeasureFont(int16_t row, TEditorFont& font);
// Tells the user that a whole-font rewrite of the font could not be completed.
void ReportRewriteFailed(std::string_view font);
void CharacterCleaningMenu(); // 8979

// The states of the font editor's commands back at their start.
void ResetFontScaleState();
void ResetSnapListState();

} // namespace vumo
