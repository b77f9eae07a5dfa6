/*
 * Builds the index of the fonts found in the current directory and writes it to disk. A rebuild
 * lists the files, shortens long names on disk, sorts, reads each display name out of its font and
 * writes both lists as one block. The steps hand their results on through the shared FontIndex,
 * whose two lists run in parallel: entry i of one belongs to entry i of the other. Renaming
 * therefore has to come before the display names are read, and a sort has to move both lists
 * together.
 */
#include "fonts/HZE_index.h"

#include "kernel/fonts/HZE_format.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "state/ModuleState.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace vumo {

TFontIndexState FontIndex;
VUMO_STATE(FontIndex, Program);

namespace {

// The name part of a file name: everything before its last '.'.
std::string_view NamePart(std::string_view f) {
    size_t dot = f.find_last_of('.');
    return dot == std::string_view::npos ? f : f.substr(0, dot);
}

void RenameFont(const std::string& from, const std::string& to) {
    TFile f;
    AssignFileChecked(f, from);
    RenameFileChecked(f, to);
}

// Reorders both lists by the order of the permutation.
void ApplyOrder(const std::vector<size_t>& order) {
    // Place k of the new lists takes the old entry order[k]. The display names may still be empty
    // here, because the sort by file name runs before they are read; they then stay empty.
    std::vector<std::string> files;
    std::vector<TFontDisplayName> names;
    for (size_t i : order) {
        files.push_back(FontIndex.FileNames[i]);
        if (i < FontIndex.DisplayNames.size()) names.push_back(FontIndex.DisplayNames[i]);
    }
    FontIndex.FileNames = std::move(files);
    if (!names.empty()) FontIndex.DisplayNames = std::move(names);
}

// Sorts positions instead of names, so less receives two indices into the lists as they stood
// before the sort; nothing moves until ApplyOrder. Entries that compare equal keep their order.
template <typename Less> void StableSortBy(Less less) {
    std::vector<size_t> order(FontIndex.FileNames.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), less);
    ApplyOrder(order);
}

} // namespace

void ListFontFiles() {
    FontIndex.FileNames.clear();
    TSearchRec rec;
    // Directories and volume labels are masked out, and the list stops growing at
    // kMaxIndexedFonts.
    for (int32_t r = FindFirstChecked("*.*", faAnyFile & ~faDirectory & ~faVolumeID, rec);
         r == 0 && static_cast<int>(FontIndex.FileNames.size()) < kMaxIndexedFonts;
         r = FindNextChecked(rec)) {
        std::string_view name = rec.Name.view();
        if (name.find(".HZE") != std::string_view::npos ||
            name.find(".hze") != std::string_view::npos)
            FontIndex.FileNames.emplace_back(name);
    }
    FindCloseChecked(rec);
}

void ShortenFontFileNames() {
    for (std::string& name : FontIndex.FileNames) {
        std::string_view part = NamePart(name);
        if (part.size() <= 12) continue;
        // A name part of 14 characters such as ABCDEFGHIJKLMN becomes ABCDEFGHIJKL.HZE. If that
        // file exists, the first ten characters get a number, ABCDEFGHIJ01.HZE up to
        // ABCDEFGHIJ99.HZE, until a free name is found.
        std::string shorter = std::string(part.substr(0, 12)) + ".HZE";
        if (FileExistsChecked(shorter)) {
            shorter.clear();
            const std::string stem(part.substr(0, 10));
            for (int i = 1; i <= 99 && shorter.empty(); ++i) {
                // Two digits even for small numbers, 7 giving "07", so the name part stays at
                // exactly 12 characters.
                const char digits[] = {static_cast<char>('0' + i / 10),
                                       static_cast<char>('0' + i % 10), 0};
                std::string candidate = stem + digits + ".HZE";
                if (!FileExistsChecked(candidate)) shorter = candidate;
            }
            if (shorter.empty()) shorter = stem + "__.HZE";
        }
        // The last resort name may be taken too: then the file keeps its long name rather than
        // putting another font in danger.
        if (FileExistsChecked(shorter)) continue;
        RenameFont(name, shorter);
        // The list follows only when the new file is really there; after a failed rename the entry
        // still names the file on disk.
        if (FileExistsChecked(shorter)) name = shorter;
    }
}

// Reads just the name field of the header instead of loading the font. The result is empty when
// the file cannot be opened or ends before that field.
TFontDisplayName ReadFontDisplayName(std::string_view fileName) {
    TFontDisplayName result;
    TFile f;
    AssignFileChecked(f, fileName);
    ResetFileChecked(f, 1, 0);
    if (f.state == FileState::Closed) return result;
    // One length byte followed by up to 32 characters.
    uint8_t buffer[33] = {};
    SeekChecked(f, offsetof(THzeHeader, DisplayName));
    uint32_t got = 0;
    BlockReadLongChecked(f, buffer, sizeof buffer, got);
    CloseFileChecked(f);
    if (got == 0) return result;
    // The length byte is not relied on alone: with 40 in it and 21 bytes read, the name gets
    // min(40, 32, 20) = 20 characters. The return above for got == 0 keeps got - 1 from wrapping
    // around.
    const size_t n = std::min<size_t>({buffer[0], 32, got - 1});
    result.Assign(std::string_view(reinterpret_cast<const char*>(buffer + 1), n));
    return result;
}

// Makes the key for the sort by display name: letters a to z in upper case, umlauts and sharp s
// spelt out, so that "Füße" is compared as "FUESSE". Each group of cases covers the letter in both
// the DOS and the Windows code page.
Str255 FoldForSorting(std::string_view displayName) {
    Str255 key;
    for (char ch : displayName) {
        // Where char is signed, codes above 127 would be negative and match none of the cases.
        const auto c = static_cast<uint8_t>(ch);
        switch (c) {
        case 129:
        case 154:
        case 252:
        case 220:
            key.Append("UE");
            break;
        case 132:
        case 142:
        case 228:
        case 196:
            key.Append("AE");
            break;
        case 148:
        case 153:
        case 246:
        case 214:
            key.Append("OE");
            break;
        case 225:
        case 223:
            key.Append("SS");
            break;
        default:
            key.Append(static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c));
            break;
        }
    }
    return key;
}

void SortFontsByFileName() {
    StableSortBy([](size_t a, size_t b) {
        const std::string& x = FontIndex.FileNames[a];
        const std::string& y = FontIndex.FileNames[b];
        // Bytes are compared unsigned, so codes above 127 come after the ASCII letters, and lower
        // case comes after upper case.
        return std::lexicographical_compare(
            x.begin(), x.end(), y.begin(), y.end(),
            [](char p, char q) { return static_cast<uint8_t>(p) < static_cast<uint8_t>(q); });
    });
}

void SortFontsByDisplayName() {
    std::vector<Str255> keys;
    // The keys are made once, in list order, and looked up by index during the sort. Every file
    // must therefore have its display name already.
    for (const TFontDisplayName& n : FontIndex.DisplayNames) keys.push_back(FoldForSorting(n));
    StableSortBy([&](size_t a, size_t b) {
        std::string_view x = keys[a].view(), y = keys[b].view();
        return std::lexicographical_compare(
            x.begin(), x.end(), y.begin(), y.end(),
            [](char p, char q) { return static_cast<uint8_t>(p) < static_cast<uint8_t>(q); });
    });
}

void RebuildFontIndex(bool byFileName) {
    ShowStatusMessage(0, GetText(814, -20), 274, 261);
    FontIndex.DisplayNames.clear();
    ListFontFiles();
    ShortenFontFileNames();
    // Without any font a file holding only a default header is created, so the index has at least
    // one entry, and the user is told.
    if (FontIndex.FileNames.empty()) {
        THzeHeader h;
        FillDefaultHzeHeader(h);
        TFile f;
        AssignFileChecked(f, kEmptyFontFile);
        RewriteFileChecked(f, 1);
        uint32_t written = 0;
        BlockWriteLongChecked(f, &h, sizeof h, written);
        CloseFileChecked(f);
        FontIndex.FileNames.emplace_back(kEmptyFontFile);
        Str255 text = GetText(5, -40);
        text.Append("\r\n").Append(GetText(289, -40));
        ShowInfo(text);
    }
    // File names can be sorted before the fonts are read, display names only afterwards, since
    // their keys come from the fonts.
    if (byFileName) SortFontsByFileName();
    for (const std::string& name : FontIndex.FileNames)
        FontIndex.DisplayNames.push_back(ReadFontDisplayName(name));
    if (!byFileName) SortFontsByDisplayName();

    const auto count = static_cast<int16_t>(FontIndex.FileNames.size());
    std::vector<uint8_t> out(2);
    // The number stored is the count plus one: three fonts give 4. After it come all file names,
    // then all display names.
    const int16_t n = static_cast<int16_t>(count + 1);
    std::memcpy(out.data(), &n, 2);
    for (const std::string& name : FontIndex.FileNames) {
        TFontFileName s(name);
        // The string object is copied byte for byte at its full size, so its layout in memory is
        // the layout in the file and all records of a kind are equally long.
        const auto* p = reinterpret_cast<const uint8_t*>(&s);
        out.insert(out.end(), p, p + sizeof s);
    }
    for (const TFontDisplayName& s : FontIndex.DisplayNames) {
        const auto* p = reinterpret_cast<const uint8_t*>(&s);
        out.insert(out.end(), p, p + sizeof s);
    }
    TFile f;
    AssignFileChecked(f, kFontIndexFile);
    RewriteFileChecked(f, 1);
    uint32_t written = 0;
    BlockWriteLongChecked(f, out.data(), static_cast<uint32_t>(out.size()), written);
    CloseFileChecked(f);
    RefreshGraphicsToolbar();
}

void CheckFontsPresent() {
    TSearchRec rec;
    const bool found = FindFirstChecked("*.HZE", faAnyFile & ~faDirectory & ~faVolumeID, rec) == 0;
    FindCloseChecked(rec);
    if (!found) ShowErrorByNumber(289);
}

void FontIndexMenu() {
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = Win.RawMouseX;
    menu.y = static_cast<int16_t>(Win.RawMouseY - 32);
    menu.title = GetText(2011, -39).view();
    menu.texts[0] = GetText(2012, -39).view();
    menu.keys[0] = "SPEICHE";
    menu.texts[1] = GetText(2013, -39).view();
    menu.keys[1] = "AKTNAVIG";
    // Any result other than 1 or 2 leaves the index as it is.
    menu.result = 1;
    ShowIconMenu(menu);
    if (menu.result == 1)
        RebuildFontIndex(true);
    else if (menu.result == 2)
        RebuildFontIndex(false);
}

} // namespace vumo
