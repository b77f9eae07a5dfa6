// The thumbnail browser ("library"): the files of one folder whose extension the filter names,
// sorted by name, as pages of twelve previews in three rows of four; the user pages with the
// scroll buttons or the wheel, selects a file by clicking its preview or name and takes it with
// OK (or OK in the right-click menu). The module also keeps the project folder panel: a popup
// listing the files of the work folder's "PROJECT" sub-folder while the project functions ask
// about saving or deleting the project.
#pragma once

#include "platform/D_Fenster.h"
#include "platform/HButtons.h"
#include "state/ShortString.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vumo {

constexpr int kLibraryExtensions = 8;
constexpr int kLibraryNames = 9999;
constexpr int kLibraryCells = 12;

// The extensions of a filter text (".sld;*.ro1" or "*.SLD;*.RO1"): upper-cased, each beginning
// with "."; at most eight, the remaining slots empty.
std::array<Str255, kLibraryExtensions> ParseFilterExtensions(const Str255& filter);
// The names of the entries of folder (ending in "\") whose upper-cased extension is one of the
// extensions, at most 9999, sorted by their upper-cased names (equal ones keep their order).
std::vector<Str255> ListFilesByExtension(const Str255& folder,
                                         const std::array<Str255, kLibraryExtensions>& extensions);
void SortFileNames(std::vector<Str255>& names);

// Shows the browser for the files of folder (ending in "\") whose extension occurs in filter.
// True with result = folder + the chosen name, cut to maxLength; false with an empty result when
// nothing was found, the screen is too small or the user cancelled.
bool BrowseFileLibrary(const Str255& folder, const Str255& filter, Str255& result, int maxLength);

// Draws the preview of the file path (upper-cased extension given) into a browser cell.
void DrawLibraryCellPreview(const Str255& path, const Str255& extension, const TButtonRect& cell);

// Where the browser stands on the current screen: the middle of cell k (0-11, row by row) and of
// button n (1-4 the scroll buttons from the top, 5 OK, 6 Cancel).
void LibraryCellPoint(int k, int16_t& x, int16_t& y);
void LibraryButtonPoint(int n, int16_t& x, int16_t& y);

// The project folder panel: open until CloseProjectFolderPanel, drawn again after every repaint.
void ShowProjectFolderPanel();
void CloseProjectFolderPanel();
void DrawProjectFolderPanel();

struct TFileLibraryState {
    std::unique_ptr<TPopupWindow> ProjectPanel; // none while the panel is closed
};
extern TFileLibraryState FileLibrary;

} // namespace vumo
