// The pattern gallery's list and downloads: the maker's list of sample patterns, read from its
// text form, and the files fetched over HTTP into the local pattern folder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

struct TPatternEntry {
    std::string name;        // file name inside the gallery's folder, up to 255 characters
    int32_t size = -1;       // bytes, -1 when the list gives none (or none that can be trusted)
    std::string description; // up to 255 characters
};

inline constexpr size_t kMaxPatternEntries = 10001;
inline constexpr const char* kPatternListName = "MusterListe_de.txt";
inline constexpr const char* kEmptyCellPicture = "leer.jpg";
// The setting of the gallery's source in the program folder: its first line that is neither
// empty nor a "#" comment is the address of the gallery's folder on a web server ("http://" or
// "https://") or a folder on this computer (absolute, "file://", or inside the program folder).
inline constexpr const char* kPatternSourceSetting = "MusterQuelle.txt";
// The source without a setting: a folder of the program folder that the installation fills.
inline constexpr const char* kLocalPatternGallery = "Mustergalerie";
// No gallery file is anywhere near this; a server that announces or sends more is refused.
inline constexpr int64_t kMaxPatternFileBytes = int64_t{256} << 20;

// True for a source on a web server; any other source is a folder on this computer.
bool IsWebPatternSource(std::string_view source);
// The gallery's source from the setting's text: a web address or a real folder path, ending in
// "/"; the program folder's local gallery when the setting names none.
std::string PatternSourceFromSetting(std::string_view setting, const std::string& programFolder);

// One line of the list: name, then " #" and the size, then "; " and the description.
TPatternEntry ParsePatternLine(std::string_view line);
// The whole list file: lines end at CR or LF, are cut into pieces of 254 characters, empty ones
// skipped, and no more than kMaxPatternEntries are kept.
std::vector<TPatternEntry> ReadPatternList(std::string_view text);
// The thumbnail of a pattern: its name without extension + ".jpg".
std::string PatternThumbnailName(std::string_view name);
// "20.5kB": the size in kB with one decimal (-0.0 for an unknown size).
std::string PatternSizeText(int32_t size);
// True for a plain file name that stays inside the pattern folder: no folder separators, no
// drive, no "." or "..", no control characters, not empty, not too long.
bool IsSafePatternName(std::string_view name);

enum class PatternDownloadResult {
    Ok,
    UnsafeName,  // the name would leave the folder; nothing was asked of the server
    Failed,      // no connection, an HTTP error status or a broken transfer
    TooLarge,    // the server announced or sent more than allowed or expected
    Incomplete,  // fewer bytes arrived than announced
    WriteFailed, // the local file could not be written
};

// Told the bytes received so far after every piece that arrives.
using TDownloadProgress = std::function<void(int64_t received)>;

// Fetches baseUrl + name into folder + name (a local source's file is copied the same way). The
// data goes to a temporary file in the same folder that replaces the target only when the whole
// file has arrived, so a broken download leaves the earlier file (or none) and nothing else.
// expectedSize >= 0 bounds what the server may send.
PatternDownloadResult DownloadPatternFile(const std::string& baseUrl, std::string_view name,
                                          const std::string& folder, int64_t expectedSize = -1,
                                          const TDownloadProgress& progress = {});

// The width in pixels of the filled part of a progress bar of that inner width: received of
// total, none for an unknown total, never more than the bar.
int ProgressFill(int64_t received, int64_t total, int width);

// The gallery as the user sees it (command 6006): asks before going online, lists the patterns six
// at a time, downloads the chosen one into the pattern folder and opens it.
void RunPatternGallery();

// True when the gallery's source can be reached at all: a folder or host on this computer, or
// some network interface other than the loopback one is up with an address.
bool IsOnline(const std::string& baseUrl);

// Erases the plain files of the folder (the cache); sub-folders and hidden files stay.
void ClearPatternCache(const std::string& folder);

// Opens a downloaded pattern by its extension: drawings and vector files as the drawing, packed
// reliefs and pictures towards the relief work.
void OpenPatternFile(const std::string& name);

struct TPatternGalleryState {
    // Where the gallery's files lie, ending in "/": taken from the setting when the gallery
    // opens; empty until then.
    std::string ServerUrl;
    std::vector<TPatternEntry> PatternList;
    int PatternPageOffset = 0; // the entry in the first cell, a multiple of 3
    int SelectedPattern = -1;  // 1-based, -1 none
    std::string ChosenPatternName;
};
extern TPatternGalleryState PatternGallery;

// Where the gallery stands on the current screen: the middle of cell k (0-5, row by row) and of
// button n (1 Start, 2 Cancel, 3 clear the cache, 4 help, 5 a row back, 6 a row on).
void PatternGalleryCellPoint(int k, int16_t& x, int16_t& y);
void PatternGalleryButtonPoint(int n, int16_t& x, int16_t& y);
// The download notice's progress bar, its frame included.
void PatternGalleryProgressBar(int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2);

} // namespace vumo
