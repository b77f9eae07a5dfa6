// The program's one viewer of text files: the text editor form placed over the side panel and
// labelled from the language files. Opening the program's own text files by kind, editing the
// sign's text lines as a plain text file, and the small text routines of the sign series and the
// spreadsheet import.
#pragma once

#include "state/ShortString.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

struct TTextEditorParams;

// The form's rectangle for a text of w characters and n lines (n < 1: as high as the view).
void TextViewerRect(int16_t w, int16_t n, int32_t& left, int32_t& top, int32_t& width,
                    int32_t& height);
// Dims the screen, shows the file in the editor form and undims; the modified flag.
bool ShowTextFileViewer(std::string_view file, int16_t w, int16_t n);
bool ViewTextFile(std::string_view file);
bool ViewTextFileSized(int16_t w, int32_t lines, std::string_view file);
void ViewTextFileIfPresent(const Str255& file);
// Kind 0: a file chosen in the file dialog; 2 "LAYERINH.TXT"; 5 the journal "MENUREC.TXT".
void OpenSystemTextFile(int16_t kind);
// The texts of "HS01.TMP" written into "HS05.TMP", viewed and edited, and taken back.
void EditTextLinesAsPlainText(bool numbered);

// At most 41 parts of up to 255 characters; none for an empty text; no empty last part.
std::vector<std::string> SplitAtChar(std::string_view text, char separator);
// Each part of each line of the source as a line of its own in the target, each line's parts
// followed by the record line when that is not empty. Nothing when the source is missing.
void ConvertSeparatedFile(std::string_view source, std::string_view target, char separator,
                          std::string_view recordLine);
// The Windows folder's "WRITE.EXE" (or in its "SYSTEM32" or "SYSTEM" folder); the path is left
// as it was when there is none.
void FindWriteExe(Str255& path);

} // namespace vumo
