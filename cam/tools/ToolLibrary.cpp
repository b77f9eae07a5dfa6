/*
 * Moves tools between the parameter groups and binary files that hold the whole tool table, a
 * block of ten entries, or a correction set with its settings and tools. The functions that take a
 * path do the work; the dialog functions only ask for a path and pass it on. Reading goes from raw
 * bytes through a size check, which tells the formats apart, and checks on the contents to the
 * parameter groups, which are written last so that a refusal leaves them as they were. The
 * tool-set functions at the end work on settings in memory only.
 */
#include "cam/tools/ToolLibrary.h"

#include "cam/CorrectionSettings.h"
#include "platform/FrameServices.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_files.h"
#include "platform/HMessages.h"
#include "platform/RunTime.h"
#include "state/VumoPar.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace vumo {

namespace {

// A refused file: its name and why, and nothing changes.
void Refuse(std::string_view path, int16_t first, int16_t second) {
    // Cutting the path to 200 characters leaves room in the short string for the two message texts
    // after it.
    ShowError(Str255(std::string(path.substr(0, 200))) + "\r\n" + GetText(first, -39) + "\r\n" +
              GetText(second, -39));
}

// The whole file, or nothing when it cannot be read.
bool ReadWholeFile(std::string_view path, std::string& bytes) {
    TFile f;
    AssignFileChecked(f, path);
    ResetFileChecked(f, 1, 0);
    if (f.state == FileState::Closed) return false;
    // The library's files have fixed sizes: a larger file is not read into memory but comes
    // back empty, and its reader refuses it for its size.
    if (FileSize(f) >
        static_cast<int64_t>(std::max(
            {sizeof(TToolLibraryFile), sizeof(TLibraryBlockFile), sizeof(TCorrectionSetFile)}))) {
        CloseFileChecked(f);
        // Empty bytes with a true result send an oversized file to the reader's own size test, so
        // the user sees the refusal message.
        bytes.clear();
        return true;
    }
    const int32_t size = FileSizeChecked(f);
    bytes.assign(static_cast<size_t>(std::max(0, size)), '\0');
    uint32_t got = 0;
    if (size > 0) BlockReadLongChecked(f, bytes.data(), static_cast<uint32_t>(size), got);
    CloseFileChecked(f);
    // Fewer bytes than the file's size count as a failed read, so a partly filled buffer never
    // reaches the size and range checks.
    if (got != bytes.size()) return false;
    return true;
}

bool WriteWholeFile(std::string_view path, const void* data, uint32_t size) {
    return SaveWholeFile(path, data, size);
}

// A record that a file may hand to the table: a sound name and every value in range.
bool SoundToolRecord(const TToolRecord& t) {
    // The name's length comes raw from the file, so it is tested along with the numeric fields.
    return t.Name.len <= 40 && !ToolOutOfRange(t);
}

bool SoundCorrectionSettings(const TCorrectionSettings& c) {
    // Both comparisons are false for a NaN, so damaged float bytes are refused as well as values
    // outside the limits.
    auto in = [](float v, float lo, float hi) { return v >= lo && v <= hi; };
    // The rounding angles divide in the offset engine: a zero angle must never get there.
    return in(c.A2, 5, 180) && in(c.A3, 5, 180) && in(c.UeZ, 0, 90) && in(c.UeO, 0, 90) &&
           c.PN >= 1 && c.PN <= 6 && c.BL >= 1 && c.BL <= 3 && c.SI >= 1 && c.SI <= 3;
}

bool SoundToolSet(const TToolSetSettings& s) {
    // strchr also finds the terminating zero of its string, so a zero Method would pass without
    // the second test. The slot roles below need the same guard.
    if (!std::strchr("ZYCDBKA", s.Method) || s.Method == 0) return false;
    if (s.Base != 'G' && s.Base != 'S') return false;
    for (const auto& slot : s.Slots) {
        const int16_t index = slot.Index;
        // -1 is a valid empty slot, while -2 or kToolCount refuses the whole set.
        // ReadCorrectionSetFile relies on this upper limit when it indexes the table.
        if (index < -1 || index >= kToolCount || !slot.Role || !std::strchr("23AE", slot.Role))
            return false;
    }
    return true;
}

// The file dialog of the class, starting in the library folder of group 61; the folder of the
// chosen file is remembered for the next time. Empty when cancelled.
Str255 AskLibraryFile(uint8_t mode, uint8_t fileClass, const char* defaultName) {
    Str255 folder;
    ReadParamGroup(kLibraryFolderGroup, &folder, sizeof folder);
    Str255 path;
    // Mode 1 goes with the callers that write a file, mode 0 with those that read one.
    FrameServices.ChooseFile(folder, Str255(defaultName), fileClass, mode, path);
    const std::string_view n = path.view();
    const size_t cut = n.find_last_of("\\/");
    if (!path.Empty() && cut != std::string_view::npos) {
        // The separator stays on the folder: C:\LIB\A.WZB is remembered as C:\LIB\. This happens
        // before the file is opened, so the folder is kept even if the file is then refused.
        Str255 chosen(n.substr(0, cut + 1));
        WriteParamGroup(kLibraryFolderGroup, &chosen, sizeof chosen);
    }
    return path;
}

} // namespace

// ---- Library files
// ---------------------------------------------------------------------------------

// The note written is the one the file dialog leaves; the dialog starts it empty.
bool WriteToolTableFile(std::string_view path) {
    auto file = std::make_unique<TToolLibraryFile>();
    std::memset(static_cast<void*>(file.get()), 0, sizeof *file);
    ReadToolTable(file->Table);
    return WriteWholeFile(path, file.get(), sizeof *file);
}

bool ReadToolTableFile(std::string_view path) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    if (bytes.size() == sizeof(TLibraryBlockFile)) {
        Refuse(path, 4472, 4473); // a block file is not the whole table
        return false;
    }
    if (bytes.size() != sizeof(TToolLibraryFile)) {
        Refuse(path, 4470, 4471);
        return false;
    }
    auto file = std::make_unique<TToolLibraryFile>();
    std::memcpy(static_cast<void*>(file.get()), bytes.data(), sizeof *file);
    for (TToolRecord& t : file->Table.Tools) {
        // Records are upgraded in the loaded copy before they are judged, and the table is stored
        // only after the last one has passed. One bad record therefore refuses the whole file.
        UpgradeToolRecord(t);
        if (!SoundToolRecord(t)) {
            Refuse(path, 4470, 4471);
            return false;
        }
    }
    WriteToolTable(file->Table);
    return true;
}

bool WriteLibraryBlockFile(std::string_view path, int16_t n) {
    // A block covers entries n to n + 9, so 190 is the last start that fits, ending at entry 199.
    // Entries below 50 cannot be reached through block files.
    if (n < 50 || n > 190) return false;
    auto table = std::make_unique<TToolTable>();
    ReadToolTable(*table);
    TLibraryBlockFile file;
    std::memset(static_cast<void*>(&file), 0, sizeof file);
    std::memcpy(static_cast<void*>(file.Tools), &table->Tools[n], sizeof file.Tools);
    return WriteWholeFile(path, &file, sizeof file);
}

bool ReadLibraryBlockFile(std::string_view path, int16_t n) {
    if (n < 50 || n > 190) return false;
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    // A block file, or a whole table whose first ten entries fill the block.
    if (bytes.size() != sizeof(TLibraryBlockFile) && bytes.size() != sizeof(TToolLibraryFile)) {
        Refuse(path, 4470, 4471);
        return false;
    }
    TToolRecord tools[kLibraryBlockTools];
    // Both accepted formats begin with the note, followed directly by tool records, so one offset
    // serves both. From a whole table, entries 0 to 9 land in n to n + 9.
    std::memcpy(static_cast<void*>(tools), bytes.data() + sizeof(TFileNote), sizeof tools);
    for (const TToolRecord& t : tools)
        if (!SoundToolRecord(t)) {
            Refuse(path, 4470, 4471);
            return false;
        }
    auto table = std::make_unique<TToolTable>();
    // The table is stored only as a whole, so the current one is read first and just ten entries
    // are replaced; the others go back unchanged.
    ReadToolTable(*table);
    std::memcpy(static_cast<void*>(&table->Tools[n]), tools, sizeof tools);
    WriteToolTable(*table);
    return true;
}

void ExportToolTable() {
    const Str255 path = AskLibraryFile(1, kToolLibraryClass, "");
    if (path.Length() > 0) WriteToolTableFile(path.view());
}

void ImportToolTable() {
    const Str255 path = AskLibraryFile(0, kToolLibraryClass, "");
    if (path.Length() > 0) ReadToolTableFile(path.view());
}

void SaveLibraryBlock(int16_t n) {
    if (n < 50 || n > 190) return;
    const Str255 path = AskLibraryFile(1, kToolLibraryClass, ".WZB");
    if (path.Length() > 0) WriteLibraryBlockFile(path.view(), n);
}

void LoadLibraryBlock(int16_t n) {
    // Tested here as well as in ReadLibraryBlockFile, so that a bad n does not even open the
    // dialog.
    if (n < 50 || n > 190) return;
    const Str255 path = AskLibraryFile(0, kToolLibraryClass, ".WZB");
    if (path.Length() > 0) ReadLibraryBlockFile(path.view(), n);
}

// ---- Correction sets
// ---------------------------------------------------------------------------------

bool WriteCorrectionSetFile(std::string_view path, const TToolSetSettings& settings,
                            const TToolTable& table) {
    TCorrectionSetFile file;
    std::memset(static_cast<void*>(&file), 0, sizeof file);
    file.ToolSet = settings;
    // The correction settings come from the stored group, whereas the tools come from the caller's
    // table copy, including changes not yet stored.
    ReadParamGroup(kCorrectionGroup, file.Correction);
    for (int k = 0; k < kLibraryBlockTools; ++k) {
        const int16_t index = settings.Slots[k].Index;
        if (index >= 0 && index < kToolCount)
            file.Tools[k] = table.Tools[index];
        else
            InitToolRecord(file.Tools[k], 12);
    }
    return WriteWholeFile(path, &file, sizeof file);
}

bool ReadCorrectionSetFile(std::string_view path, TToolSetSettings& settings, TToolTable& table) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    TCorrectionSetFile file;
    if (bytes.size() != sizeof file) {
        Refuse(path, 4470, 4471);
        return false;
    }
    std::memcpy(static_cast<void*>(&file), bytes.data(), sizeof file);
    // This is the last point of refusal. Nothing of the caller's or in the parameter groups has
    // changed up to here.
    if (!SoundToolSet(file.ToolSet) || !SoundCorrectionSettings(file.Correction)) {
        Refuse(path, 4470, 4471);
        return false;
    }
    settings = file.ToolSet;
    WriteParamGroup(kCorrectionGroup, file.Correction);
    for (int k = 0; k < kLibraryBlockTools; ++k) {
        const int16_t index = settings.Slots[k].Index;
        // An out-of-range tool does not refuse the set: its table entry keeps the old record and
        // the slot still points to it. If two slots name the same entry, the higher slot's record
        // wins.
        if (index >= 0 && !ToolOutOfRange(file.Tools[k])) table.Tools[index] = file.Tools[k];
    }
    // Stores the caller's whole copy, so other changes already made in it are saved too.
    WriteToolTable(table);
    return true;
}

void SaveCorrectionSet(const TToolSetSettings& settings, const TToolTable& table) {
    const Str255 path = AskLibraryFile(1, kCorrectionSetClass, ".AKV");
    if (path.Length() > 0) WriteCorrectionSetFile(path.view(), settings, table);
}

void LoadCorrectionSet(TToolSetSettings& settings, TToolTable& table) {
    const Str255 path = AskLibraryFile(0, kCorrectionSetClass, ".AKV");
    if (path.Length() > 0) ReadCorrectionSetFile(path.view(), settings, table);
}

// ---- Tool sets
// -------------------------------------------------------------------------------------

void InitToolSetSettings(TToolSetSettings& s) {
    std::memset(&s, 0, sizeof s);
    // Slot 0 starts on table entry 0 and the other nine start empty, all with role '3'.
    for (int k = 0; k < 10; ++k) s.Slots[k] = {static_cast<int16_t>(k == 0 ? 0 : -1), '3'};
    s.Method = 'Z', s.Base = 'S', s.RaisedSunk = 'E';
}

void FillSlotsFromBlock(TToolSetSettings& settings, const TToolTable& table, int16_t s) {
    for (auto& slot : settings.Slots) slot.Index = -1;
    int k = 0;
    // With tool numbers only in entries 60, 63 and 64 and s = 60, slots 0 to 2 take 60, 63 and 64
    // and the rest stay -1. The second limit stops a block near the end of the table from running
    // past it.
    for (int i = s; i < s + 10 && i < kToolCount; ++i)
        if (table.Tools[i].WSt != 0) settings.Slots[k++].Index = static_cast<int16_t>(i);
    if (k == 0) settings.Slots[0].Index = s;
}

void ClampSetWidth(TToolSetSettings& settings, const TToolTable& table) {
    if (settings.Method != 'C' && settings.Method != 'D') return;
    float w = 0.0f;
    // Searching from slot 9 down makes the last filled slot decide the width. With no filled slot
    // w stays 0, and the limits below then set the width to 0.
    for (int k = 9; k >= 0; --k) {
        const int16_t index = settings.Slots[k].Index;
        if (index < 0 || index >= kToolCount) continue;
        TToolRecord t = table.Tools[index];
        w = settings.Base == 'S' ? ToolWidthAtDepth(t) : t.FrS;
        break;
    }
    // With w = 0.2 a width of 0.1 becomes 0.2, 30 becomes 20 and 5 stays.
    if (settings.SetWidth < w)
        settings.SetWidth = w;
    else if (settings.SetWidth > 100.0f * w)
        settings.SetWidth = 100.0f * w;
}

} // namespace vumo
