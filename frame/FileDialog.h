// The program's own file dialog, drawn by the program like its other dialogs: the folder, a list
// of its sub-folders and of the files that match the chosen filter (names matched whatever their
// case), the typed name, the filter, the note of the file under the cursor and the preview
// panel. Keyboard: typing edits the name, Up and Down move through the list, PgUp and PgDn page
// it, Ctrl+Left and Ctrl+Right change the filter, Enter accepts (a folder name opens the folder),
// Esc cancels. Mouse: a click on a folder opens it, on a file selects it, a second click on the
// selected file accepts it; OK and Cancel in the title bar; a click on the type line changes the
// filter; a right click cancels.
#pragma once

#include "platform/FileNote.h"
#include "platform/H3SYS_draw.h"
#include "platform/HButtons.h"
#include "state/ShortString.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vumo {

struct TFileDialogRequest {
    Str255 title;
    bool saveMode = false;
    // In: the initial name or folder (program spelling); out: the chosen full path.
    std::string fileName;
    std::string filter;  // pairs of description and pattern, each followed by "|"
    int filterIndex = 1; // 1-based; written back when the dialog closes
    bool previewEnabled = false, previewChecked = false;
    std::string projectFolder; // the folder of the project button, ending in "\"
    // The note shown in save mode, edited by the edit button and written when a name is
    // accepted; none leaves the edit button off.
    TFileNoteLines* note = nullptr;
    // The library button: lets the user pick a file of folder whose extension one of the
    // patterns names ("*.sld;*.ro1"); true with the chosen path in result. None leaves the
    // button off.
    bool (*libraryChooser)(const std::string& folder, const std::string& pattern,
                           std::string& result) = nullptr;
};

// The dialog's library chooser: the thumbnail browser.
bool ChooseFromLibrary(const std::string& folder, const std::string& pattern, std::string& result);

// Runs the dialog; true when the user chose a name (then in request.fileName), in the dialog or
// through the library button.
bool RunFileDialog(TFileDialogRequest& request);

// The whole choice of a file as callers ask for it: defaultName a start folder or proposed name,
// extension the class 0 and 10 extension, fileClass the file class, mode 0 open (title 598),
// 1 save (739), 2 open (3375), 3 open (3373). path: in save mode a name on entry is proposed;
// on return the chosen full path with its extension upper-cased, or empty when the user
// cancelled or the extension does not belong to the class (message 1091).
void ChooseFileDialog(const Str255& defaultName, const Str255& extension, uint8_t fileClass,
                      uint8_t mode, Str255& path);

// The screen point in the middle of line n (0 the first shown) of the dialog's list, and of its
// type line, where the dialog stands on the current screen.
void FileDialogListPoint(int line, int16_t& x, int16_t& y);
void FileDialogTypePoint(int16_t& x, int16_t& y);
// The middle of the project, library and note edit buttons.
enum class TFileDialogButton { Project, Library, EditNote };
void FileDialogButtonPoint(TFileDialogButton button, int16_t& x, int16_t& y);

// The entries the dialog lists for a folder (program spelling, ending in "\"): ".." unless the
// folder is the root, the sub-folders, then the files matching pattern; each group sorted by
// name without regard to case. Folders are marked by a trailing "\".
std::vector<std::string> FileDialogEntries(const std::string& folder, const std::string& pattern);

// The preview panel: the preview of the file for its extension, drawn on the given context into
// the rectangle (the panel's client area). Extensions of the thumbnail list go to the file
// previews (PaintThumbnailPreview, which refuses to run inside itself); ".ro1" and ".rlf" to the
// dialog's own painters.
void PaintFilePreview(TDeviceContext dc, const TButtonRect& rect, std::string_view fileName);
void PaintThumbnailPreview(TDeviceContext dc, const TButtonRect& rect, std::string_view fileName);
// A file of 13-byte records fitted into the rectangle in black, tool colours from op 151.
void DrawVectorFilePreview(const TButtonRect& rect, std::string_view fileName);
// A LANG relief fitted into the rectangle in greys.
void DrawReliefFilePreview(const TButtonRect& rect, std::string_view fileName);
// The error mark "ERROR !!!" of the painters.
void DrawPreviewError();

} // namespace vumo
