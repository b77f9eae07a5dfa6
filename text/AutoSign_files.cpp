// Sign layout files ".SLA": a single sign, a column sign or a matrix of one of them.
#include "platform/FrameServices.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "text/AutoSign.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/TextLineStore.h"

#include <algorithm>
#include <cstring>

namespace vumo {

namespace {
// Turns sign layouts into raw file images and back, and runs the menu that opens and saves them.
// When saving, the settings group and the shared layout are packed into one string, and a file
// name is asked for only if that string is not empty. When loading, the image is parsed into
// copies that replace the caller's data once the last byte has been consumed. After a load the
// settings must be written to their group before the sign is laid out, because the layout step
// reads them back from there.
constexpr char kMagicLines[] = "TOLVAN_S";
constexpr char kMagicColumns[] = "TOLVAN_K";
constexpr char kMagicMatrix[] = "TOLVAN_M";
constexpr int16_t kLayoutFolderGroup = 73;
constexpr int16_t kDamagedLayoutFile = 4635;

// Appends the memory of v as it stands, so the member order and sizes of the record types are the
// file format. T must be trivially copyable; TReader::Get is the counterpart.
template <class T> void Put(std::string& out, const T& v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}
// Writes a length byte of 8 and then eight characters without a terminator. These nine bytes are
// why the loader starts its reader at offset 9.
void PutMagic(std::string& out, const char* magic) {
    out += static_cast<char>(8);
    out.append(magic, 8);
}

void LinesBody(std::string& out, const TSignSettings& s, const TSignLayout& l) {
    TSignLinesRecord r{};
    r.Width = s.Width, r.Height = s.Height;
    r.MarginLeft = s.MarginLeft, r.MarginBottom = s.MarginBottom;
    r.MarginRight = s.MarginRight, r.MarginTop = s.MarginTop;
    // The clamp keeps the written count within the range that ReadLinesBody accepts, so a count of
    // 0 goes out as 1. The unary plus passes a plain value, as std::clamp wants three arguments of
    // one type.
    r.LineCount = std::clamp(+s.LineCount, 1, kMaxSignLines);
    r.LetterShare = s.LetterShare;
    r.Alignment = s.Alignment;
    r.FontName = s.FontName;
    Put(out, r);
    // Runs to the clamped count in the record, not to the one in the settings, so the number
    // claimed and the entries written agree. The table must hold at least that many entries.
    for (int32_t i = 0; i < r.LineCount; ++i) Put(out, l.Lines[static_cast<size_t>(i)]);
}

void ColumnsBody(std::string& out, const TSignSettings& s, const TSignLayout& l) {
    TColumnLayoutRecord r{};
    r.Width = s.Width, r.Height = s.Height;
    r.MarginLeft = s.MarginLeft, r.MarginBottom = s.MarginBottom;
    r.MarginRight = s.MarginRight, r.MarginTop = s.MarginTop;
    r.Columns = std::clamp(+s.Columns, 1, kMaxSignColumns);
    r.Rows = std::clamp(+s.Rows, 1, kMaxSignLines);
    r.HeaderHeight = s.HeaderHeight, r.HeaderGap = s.HeaderGap;
    r.FooterGap = s.FooterGap, r.FooterHeight = s.FooterHeight;
    // Row height and row gap live in the layout, not in the settings; ReadColumnsBody puts them
    // back there.
    r.RowHeight = l.RowHeight, r.RowGap = l.RowGap;
    r.FontName = s.FontName;
    Put(out, r);
    // The body holds as many entries as the row count says; entries beyond the table are
    // written as fresh entries, so that the file holds all it claims.
    for (int32_t i = 0; i < r.Rows; ++i)
        Put(out, i < static_cast<int32_t>(l.Columns.size()) ? l.Columns[static_cast<size_t>(i)]
                                                            : TSignColumnEntry{});
}

// A forward cursor over bytes it does not own. A Get that fails leaves both the target and the
// position as they were.
struct TReader {
    std::string_view bytes;
    size_t at = 0;
    template <class T> bool Get(T& v) {
        if (at + sizeof v > bytes.size()) return false;
        // The body starts at offset 9, which is not aligned for wider types, so the bytes are
        // copied instead of being read through a cast pointer.
        std::memcpy(static_cast<void*>(&v), bytes.data() + at, sizeof v);
        at += sizeof v;
        return true;
    }
};

// A body read and checked into the copies; false when a count does not fit or bytes are missing.
bool ReadLinesBody(TReader& r, TSignSettings& s, std::vector<TSignLineEntry>& table) {
    TSignLinesRecord rec{};
    if (!r.Get(rec)) return false;
    // The range is checked before the count is used as a size, since a negative count would turn
    // into a huge one when cast to size_t.
    if (rec.LineCount < 1 || rec.LineCount > kMaxSignLines) return false;
    // The record comes in as raw bytes, so its length byte can claim more than the 40 characters
    // the name holds.
    if (rec.FontName.len > 40) return false;
    // With all entries known to be present before anything is stored, the Get calls in the loop
    // below cannot fail and their results need no test.
    if (r.at + static_cast<size_t>(rec.LineCount) * sizeof(TSignLineEntry) > r.bytes.size())
        return false;
    s.Width = rec.Width, s.Height = rec.Height;
    s.MarginLeft = rec.MarginLeft, s.MarginBottom = rec.MarginBottom;
    s.MarginRight = rec.MarginRight, s.MarginTop = rec.MarginTop;
    s.LineCount = rec.LineCount;
    s.LetterShare = rec.LetterShare;
    s.Alignment = rec.Alignment;
    s.FontName = rec.FontName;
    if (table.size() != static_cast<size_t>(kSignLineEntries))
        table.assign(kSignLineEntries, TSignLineEntry{});
    for (int32_t i = 0; i < rec.LineCount; ++i) r.Get(table[static_cast<size_t>(i)]);
    return true;
}

bool ReadColumnsBody(TReader& r, TSignSettings& s, TSignLayout& l) {
    TColumnLayoutRecord rec{};
    if (!r.Get(rec)) return false;
    if (rec.Columns < 1 || rec.Columns > kMaxSignColumns) return false;
    // Every row of every column is a text line of its own, so the product is limited too. It is
    // formed only after both factors have passed their own limits.
    if (rec.Rows < 1 || rec.Rows > kMaxSignLines || rec.Columns * rec.Rows > kMaxSignLines)
        return false;
    if (rec.FontName.len > 40) return false;
    if (r.at + static_cast<size_t>(rec.Rows) * sizeof(TSignColumnEntry) > r.bytes.size())
        return false;
    s.Width = rec.Width, s.Height = rec.Height;
    s.MarginLeft = rec.MarginLeft, s.MarginBottom = rec.MarginBottom;
    s.MarginRight = rec.MarginRight, s.MarginTop = rec.MarginTop;
    s.Columns = rec.Columns, s.Rows = rec.Rows;
    s.HeaderHeight = rec.HeaderHeight, s.HeaderGap = rec.HeaderGap;
    s.FooterGap = rec.FooterGap, s.FooterHeight = rec.FooterHeight;
    s.FontName = rec.FontName;
    l.RowHeight = rec.RowHeight, l.RowGap = rec.RowGap;
    if (l.Columns.size() != static_cast<size_t>(kSignColumnEntries))
        l.Columns.assign(kSignColumnEntries, TSignColumnEntry{});
    // Only entries that the table holds are taken; the others are passed over.
    for (int32_t i = 0; i < rec.Rows; ++i) {
        TSignColumnEntry e;
        // An entry is read even when it is not stored, because the position has to reach the end
        // of the body for the caller's final length check.
        r.Get(e);
        if (i < kSignColumnEntries) l.Columns[static_cast<size_t>(i)] = e;
    }
    return true;
}
} // namespace

// Kind 1 gives a line sign, 2 a column sign and 4 a matrix; other kinds give an empty string. It
// is also empty when the table needed is empty: for kind 4 that is Lines if MatrixKind is 0,
// otherwise Columns.
std::string SignLayoutFileBytes(int kind, const TSignSettings& s, const TSignLayout& l) {
    std::string out;
    const bool matrixColumns = kind == 4 && l.MatrixKind != 0;
    const bool needColumns = kind == 2 || matrixColumns;
    if (needColumns ? l.Columns.empty() : l.Lines.empty()) return out;
    if (kind == 1) {
        PutMagic(out, kMagicLines);
        LinesBody(out, s, l);
    } else if (kind == 2) {
        PutMagic(out, kMagicColumns);
        ColumnsBody(out, s, l);
    } else if (kind == 4) {
        PutMagic(out, kMagicMatrix);
        // Written at the width of the member and read back as int16_t, so the two widths must
        // agree.
        Put(out, l.MatrixKind);
        if (matrixColumns)
            ColumnsBody(out, s, l);
        else
            LinesBody(out, s, l);
        // The plate settings go out as one run of bytes from PlateWidth on. The members in that
        // run must keep their order and stay together, as the loader copies them back to the same
        // offset.
        out.append(reinterpret_cast<const char*>(&s) + offsetof(TSignSettings, PlateWidth),
                   kSignMatrixRecordSize);
    }
    return out;
}

// Returns 0 when the start is not one of the three magics, -1 when the magic fits but the body is
// damaged, and otherwise the flags of what was loaded.
int LoadSignLayoutBytes(std::string_view bytes, TSignSettings& s, TSignLayout& layout) {
    if (bytes.size() < 9 || static_cast<uint8_t>(bytes[0]) != 8) return 0;
    const std::string_view magic = bytes.substr(1, 8);
    const bool lines = magic == kMagicLines, columns = magic == kMagicColumns,
               matrix = magic == kMagicMatrix;
    if (!lines && !columns && !matrix) return 0;
    // Everything is read into copies and taken over only when the whole file is sound.
    TSignSettings ns = s;
    // Starting from the present layout keeps the table that the file does not contain: a line sign
    // leaves Columns as they were.
    TSignLayout nl = layout;
    TReader r{bytes, 9};
    int flags = 0;
    bool ok = false;
    if (lines) {
        ok = ReadLinesBody(r, ns, nl.Lines);
        flags = SignFlagLines;
    } else if (columns) {
        ok = ReadColumnsBody(r, ns, nl);
        flags = SignFlagColumns;
    } else {
        int16_t kind = 0;
        ok = r.Get(kind);
        if (ok) {
            nl.MatrixKind = kind != 0 ? 1 : 0;
            ok = kind != 0 ? ReadColumnsBody(r, ns, nl) : ReadLinesBody(r, ns, nl.Lines);
            // 132 is 128 + 4; the flag of the table inside the matrix is added, which relies on it
            // using neither of these bits.
            flags = 132 + (kind != 0 ? SignFlagColumns : SignFlagLines);
        }
        if (ok) {
            ok = r.at + kSignMatrixRecordSize <= bytes.size();
            if (ok) {
                std::memcpy(reinterpret_cast<char*>(&ns) + offsetof(TSignSettings, PlateWidth),
                            bytes.data() + r.at, kSignMatrixRecordSize);
                r.at += kSignMatrixRecordSize;
            }
        }
    }
    // Bytes left over count as damage just like missing ones, so a count that is too small for its
    // entries is noticed as well.
    if (!ok || r.at != bytes.size()) return -1;
    // A table just loaded is not replaced by defaults when its dialog next opens.
    if (flags & SignFlagLines) nl.ResetLines = false;
    if (flags & SignFlagColumns) nl.ResetColumns = false;
    s = ns;
    layout = nl;
    return flags;
}

namespace {
bool PickSignLayoutFile(Str255& name, uint8_t mode) {
    name = Str255();
    // The folder the dialog starts in is made when it is missing (a removed folder, the
    // factory one on a first run).
    const Str255 folder = ReadGroupString(kLayoutFolderGroup);
    if (!folder.Empty() && !DirectoryExistsChecked(folder.view()))
        ForceDirectoriesChecked(folder.view());
    FrameServices.ChooseFile(folder, ".SLA", 0, mode, name);
    if (name.Empty()) return false;
    // Opening and saving share this group, so either one starts in the folder last chosen by the
    // other. Leaving the dialog without a name keeps the old folder.
    WriteGroupString(kLayoutFolderGroup, PathDirectory(name.view()));
    return true;
}

void SaveLayoutFile(int kind) {
    const TSignLayout& l = AllocSignLayout();
    const auto s = ReadGroup<TSignSettings>();
    const std::string bytes = SignLayoutFileBytes(kind, s, l);
    if (bytes.empty()) {
        ShowInfo(GetText(42, -39));
        return;
    }
    Str255 name;
    if (!PickSignLayoutFile(name, 1)) return;
    SaveBytes(name.view(), bytes.data(), bytes.size());
}
} // namespace

// Reads the settings from their group, so they must be written before the call. With
// SignFlagLoaded set only the work area is fitted to the plate; otherwise text lines are made and
// saved.
void LayOutLoadedSignLayout(int flags) {
    TSignLayout& l = AllocSignLayout();
    const auto s = ReadGroup<TSignSettings>();
    TTextLine defaults;
    ReadParamGroup(38, &defaults, static_cast<uint16_t>(kTextLineParamSize));
    if (TextLineParamsInvalid(defaults)) SetDefaultTextLine(defaults);
    ClearTextLineExtra(defaults.Frame);
    if (flags & SignFlagLoaded) {
        View.WorkArea = TAreaRect{{0, 0, 0}, {0, s.PlateWidth, s.PlateHeight}};
        SetWorldWindow(View.WorkArea);
        return;
    }
    TTextLineSet set = LoadTextLineSet();
    if (flags == SignFlagLines) {
        LayOutSignLines(set, l.Lines, s, defaults, LayerFiles.ActiveLayer);
    } else {
        // Has to run before the lines are laid out with the row sizes. Mind the order of the
        // arguments: height then gap here, gap then height in the next call.
        SetColumnLetterShare(s, l.RowHeight, l.RowGap);
        LayOutColumnLines(set, l.Columns, s, l.RowGap, l.RowHeight, defaults);
    }
    SaveTextLineSet(set);
    l.PlateX0 = l.PlateY0 = 0;
    l.PlateX1 = s.Width, l.PlateY1 = s.Height;
    View.WorkArea = TAreaRect{{0, 0, 0}, {0, s.Width, s.Height}};
    SetWorldWindow(View.WorkArea);
}

// The flags tell which layouts can be saved; a successful load replaces them.
void SignLayoutFileMenu(uint8_t& flags) {
    AllocSignLayout();
    TIconMenu menu;
    InitIconMenuBox(menu);
    int16_t mx = 0, my = 0;
    ReadMouse(mx, my);
    menu.x = Win.ScreenMaxX;
    // Opens 48 pixels above the mouse but not above the screen: a mouse at 300 gives 252, one at
    // 30 gives 0.
    menu.y = static_cast<int16_t>(std::max(0, my - 48));
    menu.title = GetText(3816, -39).view();
    menu.texts[0] = GetText(3817, -39).view();
    menu.keys[0] = "OEFFNEN";
    menu.states[0] = 1;
    for (int i = 1; i < 4; ++i) {
        menu.texts[i] = GetText(static_cast<int16_t>(3817 + i), -39).view();
        menu.keys[i] = "SpeichUnter";
        const uint8_t need = i == 1 ? SignFlagLines : i == 2 ? SignFlagColumns : SignFlagMatrix;
        menu.states[i] = (flags & need) ? 129 : 131;
    }
    ShowIconMenu(menu);
    switch (menu.result) {
    case 1: {
        Str255 name;
        if (!PickSignLayoutFile(name, 0)) return;
        std::string bytes;
        if (!LoadBytes(name.view(), bytes)) return;
        auto s = ReadGroup<TSignSettings>();
        const int loaded = LoadSignLayoutBytes(bytes, s, AllocSignLayout());
        if (loaded < 0) {
            ShowErrorByNumber(kDamagedLayoutFile);
            return;
        }
        // A file of another type is passed over without a message, and flags, settings and layout
        // stay unchanged.
        if (loaded == 0) return;
        WriteGroup(s);
        flags = static_cast<uint8_t>(loaded);
        LayOutLoadedSignLayout(loaded);
        // The set is loaded afresh because the layout step saved its lines from a set of its own.
        TTextLineSet set = LoadTextLineSet();
        FitSignLineWidths(set, s, false);
        SaveTextLineSet(set);
        break;
    }
    case 2:
        // The flag is tested again here, so choosing an entry without its layout does nothing.
        if (flags & SignFlagLines) SaveLayoutFile(1);
        break;
    case 3:
        if (flags & SignFlagColumns) SaveLayoutFile(2);
        break;
    case 4:
        if (flags & SignFlagMatrix) SaveLayoutFile(4);
        break;
    default:
        break;
    }
}

} // namespace vumo
