/*
 * Converts vector records to and from AH3 and DIG records, builds the ".3" command stream, and
 * runs the dialogs and file work around them. An export asks for a name, loads the path into
 * memory, converts it and writes the result in one piece. An import reads the file as an array of
 * packed records, converts them and appends them to the target before FinishImport. The conversion
 * functions touch neither files nor the screen, so a format can be changed apart from its
 * commands. Record kinds a format does not cover, arcs and curves included, are passed over
 * without a message.
 */
#include "exchange/Baublys.h"

#include "exchange/ExchangeIo.h"
#include "exchange/ExchangeServices.h"
#include "exchange/KSOR.h"
#include "platform/DefaultRecords.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/Rounding.h"
#include "state/LayerState.h"
#include "state/VumoPar.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vumo {

namespace {

// Start value of the extents in Ah3RecordsOf. A bound that still equals it after the loop is taken
// as never set and becomes 0, so a path without points has extents of 0.
constexpr float kNoBound = 9999.999f;

// Infinity and NaN go out as 0, so the stream holds only plain numbers.
std::string Number3(double v) {
    return FormatTrimmed(std::isfinite(v) ? v : 0.0, 3);
}

// The file dialog of an export and the room on the drive; empty when cancelled or too little
// room (message 59 shown).
Str255 ChooseExportFile(std::string_view extension, int64_t bytes) {
    const Str255 name = ChooseFileInGroupFolder(kExportFolderGroup, extension, 0, 1);
    // With bytes at 0 the room is not checked at all. A negative answer from GetDiskFree does not
    // stop the export either.
    if (name.Empty() || bytes == 0) return name;
    const int64_t free = GetDiskFree(0);
    if (free >= 0 && free < bytes) {
        ShowErrorByNumber(59);
        return Str255();
    }
    return name;
}

// The file bytes are copied straight over the records, which works because the record types are
// packed to the sizes the format has.
template <class Rec> bool LoadFixedRecords(std::string_view name, std::vector<Rec>& out) {
    std::string bytes;
    if (!LoadImportFile(name, bytes)) return false;
    // Bytes after the last whole record are ignored: a file of 30 bytes holds two AH3 records of
    // 13, and the last 4 bytes are dropped.
    out.resize(bytes.size() / sizeof(Rec));
    // An empty vector may return a null pointer from data(), which memcpy must not be given even
    // for 0 bytes.
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(Rec));
    return true;
}

// A short write gives false. An empty list skips the write, put stays 0 and the result is true.
template <class Rec> bool SaveFixedRecords(std::string_view name, const std::vector<Rec>& recs) {
    TFile f;
    if (!CreateOutputFile(f, name)) return false;
    uint32_t put = 0;
    const uint32_t n = static_cast<uint32_t>(recs.size() * sizeof(Rec));
    if (n > 0) BlockWriteLongChecked(f, recs.data(), n, put);
    CloseFileChecked(f);
    return put == n;
}

} // namespace

// The three head records are placed first and the extents filled in at the end, so indexes 1 and 2
// must stay theirs. A move to 0, 0, 0 and a line to 10, 5, -1 give five records, with 0, 0, -1 in
// the first extents record and 10, 5, 0 in the second. threeD sets only the form value; Z is
// stored either way.
std::vector<TAh3Record> Ah3RecordsOf(const std::vector<TVectorRecord>& path, bool threeD) {
    std::vector<TAh3Record> out = {{0, threeD ? 1.0f : 0.0f, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}};
    float lo[3] = {kNoBound, kNoBound, kNoBound}, hi[3] = {-kNoBound, -kNoBound, -kNoBound};
    float lastTool = -1;
    for (const TVectorRecord& r : path) {
        switch (r.Op) {
        case OpLine:
        case OpMove:
        case OpLine3D: {
            const uint8_t code = r.Op == OpLine ? 11 : r.Op == OpMove ? 10 : 20;
            out.push_back({code, r.X, r.Y, r.Z});
            const float p[3] = {r.X, r.Y, r.Z};
            for (int i = 0; i < 3; ++i)
                lo[i] = std::min(lo[i], p[i]), hi[i] = std::max(hi[i], p[i]);
            break;
        }
        case OpTool1:
            out.push_back({5, r.Y, r.Z, 0});
            break;
        case OpTool7:
            out.push_back({3, r.Y, r.Z, 0});
            break;
        case OpTool8:
            // Written only on a change: Z values of 3, 3, 5, 3 give 3, 5, 3. The start value of -1
            // lets a first 0 through.
            if (r.Z != lastTool) {
                out.push_back({4, r.Z, 0, 0});
                lastTool = r.Z;
            }
            break;
        default:
            break;
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (lo[i] == kNoBound) lo[i] = 0;
        if (hi[i] == -kNoBound) hi[i] = 0;
    }
    out[1] = {1, lo[0], lo[1], lo[2]};
    out[2] = {2, hi[0], hi[1], hi[2]};
    return out;
}

// Mirrors Ah3RecordsOf: tool values return to the Y and Z they were taken from. The form and
// extents records fall to the default and bring nothing in, and moves and plain lines get Z 0
// whatever C holds.
std::vector<TVectorRecord> RecordsOfAh3(const TAh3Record* records, size_t count,
                                        int16_t highestLayer) {
    std::vector<TVectorRecord> out;
    int layer = 0;
    for (size_t i = 0; i < count; ++i) {
        const TAh3Record& a = records[i];
        switch (a.Code) {
        case 10:
            out.push_back({OpMove, a.A, a.B, 0});
            break;
        case 11:
            out.push_back({OpLine, a.A, a.B, 0});
            break;
        case 20:
            out.push_back({OpLine3D, a.A, a.B, a.C});
            break;
        case 3:
            // Each tool section opens with its own layer marker. With highestLayer 2, four
            // sections get layers 0, 1, 2 and 0.
            out.push_back({OpLayer, static_cast<float>(layer), 0, 0});
            if (++layer > highestLayer) layer = 0;
            out.push_back({OpTool7, 10.0f, a.A, a.B});
            break;
        case 4:
            out.push_back({OpTool8, 0, 0, a.A});
            break;
        case 5:
            out.push_back({OpTool1, 0, a.A, a.B});
            break;
        default:
            break;
        }
    }
    return out;
}

std::vector<TDigRecord> DigRecordsOf(const std::vector<TVectorRecord>& path, bool& threeDDropped) {
    std::vector<TDigRecord> out;
    threeDDropped = false;
    TVectorRecord last{};
    bool first = true;
    for (const TVectorRecord& r : path) {
        if (r.Op != OpLine && r.Op != OpMove && r.Op != OpLine3D) continue;
        // last begins as 0, 0, so without the first flag a path starting at the origin would lose
        // its first point. Only X and Y are compared, so a line straight down in Z adds no record.
        if (!first && SamePointXY(r, last)) continue;
        first = false;
        last = r;
        // The braces clear the Unused bytes, which would otherwise carry stray memory into the
        // file.
        TDigRecord d{};
        d.Kind = 'G';
        // Rounding matters here: 0.29 as a float times 100 lies just under 29, and a plain cast
        // would store 28.
        d.X = RoundedWithin(static_cast<double>(r.X) * 100, INT32_MAX);
        d.Y = RoundedWithin(static_cast<double>(r.Y) * 100, INT32_MAX);
        d.Move = r.Op == OpMove ? 1 : 0;
        if (r.Op == OpLine3D) threeDDropped = true;
        out.push_back(d);
    }
    TDigRecord end{};
    end.Kind = '#';
    out.push_back(end);
    return out;
}

// Other kinds, the end record among them, are passed over without ending the loop. Any Move value
// except 0 starts a path, and 1234 comes back as 12.34 with Z 0.
std::vector<TVectorRecord> RecordsOfDig(const TDigRecord* records, size_t count) {
    std::vector<TVectorRecord> out;
    for (size_t i = 0; i < count; ++i) {
        const TDigRecord& d = records[i];
        if (d.Kind != 'G' && d.Kind != 'g') continue;
        out.push_back({d.Move != 0 ? OpMove : OpLine, static_cast<float>(d.X / 100.0),
                       static_cast<float>(d.Y / 100.0), 0});
    }
    return out;
}

std::string Dot3StreamOf(const std::vector<TVectorRecord>& path, int mode, std::string_view name) {
    // The literal is split because a hex escape takes in every hex digit that follows: joined up,
    // the 3 would become part of the escape instead of a character.
    std::string s = "\xC2"
                    "3 ";
    s += name;
    // Kept apart from the command names for the same reason, as the E and A of "EAO" are hex
    // digits too.
    const std::string head = "\x1C\xC7";
    bool pending = false;
    TVectorRecord move{};
    for (const TVectorRecord& r : path) {
        if (r.Op == OpMove) {
            // A move is held back until a line follows. Of several moves in a row only the last is
            // written, and moves at the end of the path leave nothing.
            move = r;
            pending = true;
        } else if (r.Op == OpLine || r.Op == OpLine3D) {
            if (pending) {
                s += head + "EAO " + Number3(move.X) + " " + Number3(move.Y);
                if (mode == 1) s += head + "DA " + Number3(move.X) + " " + Number3(move.Y) + " 0";
                pending = false;
            }
            // A 3D line is marked by -1 in mode 1, but its Z is not written; in mode 2 it looks
            // like a plain line.
            if (mode == 1)
                s += head + "DA " + Number3(r.X) + " " + Number3(r.Y) +
                     (r.Op == OpLine ? " 0" : " -1");
            else
                s += head + "EA " + Number3(r.X) + " " + Number3(r.Y);
        }
    }
    s += "\x1C\xA3"
         "0\x1C\xFF\x1A\r\n";
    return s;
}

bool WriteAh3File(std::string_view pathFile, std::string_view ah3File, bool threeD) {
    std::vector<TVectorRecord> path;
    if (!LoadRecords(pathFile, path)) {
        ShowErrorByNumber(8);
        return false;
    }
    HideMouseCursor();
    const bool whole = SaveFixedRecords(ah3File, Ah3RecordsOf(path, threeD));
    // The command bar is redrawn whether or not the write succeeded, and before the message
    // appears.
    DrawCommandBar();
    if (!whole) ShowErrorByNumber(8);
    return whole;
}

void ExportAh3File(std::string_view pathFile, int form) {
    const int64_t count = VectorFileRecordCount(pathFile);
    if (count < 2) return;
    const bool threeD = form == 2 ? PathFileHas3DData(pathFile) : form == 1;
    ShowPrompt(GetText(threeD ? 558 : 557, -39));
    // One AH3 record takes 13 bytes and a path record gives at most one, so 1000 path records ask
    // for 13000 bytes.
    const Str255 name = ChooseExportFile(".AH3", count * 13);
    if (!name.Empty()) WriteAh3File(pathFile, name.view(), threeD);
}

bool WriteDigFile(std::string_view pathFile, std::string_view digFile) {
    std::vector<TVectorRecord> path;
    LoadRecords(pathFile, path);
    bool dropped = false;
    const bool whole = SaveFixedRecords(digFile, DigRecordsOf(path, dropped));
    if (!whole) ShowErrorByNumber(8);
    // DIG points have no Z, so the user is told that 3D lines were flattened; the file is kept.
    if (dropped) ShowInfo(GetText(2485, -39));
    return whole;
}

void ExportDigFile(std::string_view pathFile) {
    const int64_t count = VectorFileRecordCount(pathFile);
    if (count < 2) return;
    // An estimate made before the conversion: repeated points and other record kinds make the file
    // smaller, the end record adds 30 bytes.
    const Str255 name = ChooseExportFile(".DIG", count * 30);
    if (!name.Empty()) WriteDigFile(pathFile, name.view());
}

void ExportDot3File(std::string_view pathFile) {
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = Win.RawMouseX;
    menu.y = static_cast<int16_t>(Win.RawMouseY - 32);
    menu.title = GetText(1891, -40).view();
    // The order of the entries matters, since the menu result is passed on as the mode: DC is 1
    // and SMAT is 2. Any other result ends the export.
    menu.texts[0] = "DC";
    menu.texts[1] = "SMAT";
    menu.keys[0] = menu.keys[1] = "EXPORTFR";
    menu.states[0] = menu.states[1] = 1;
    menu.result = 1;
    RunIconMenuBox(menu, 21, 0, 0, 176); // wide enough for its title and close box
    const int mode = menu.result;
    if (mode != 1 && mode != 2) return;
    // The size of 0 skips the room check, as the stream has not been built yet and its length is
    // unknown.
    const Str255 name = ChooseExportFile(".3", 0);
    if (name.Empty()) return;
    std::vector<TVectorRecord> path;
    if (!FileExistsChecked(pathFile) || !LoadRecords(pathFile, path)) {
        ShowErrorByNumber(28);
        return;
    }
    const std::string stream = Dot3StreamOf(path, mode, PathPart(name.view(), 'N').view());
    TFile f;
    if (!CreateOutputFile(f, name.view())) return;
    uint32_t put = 0;
    BlockWriteLongChecked(f, stream.data(), static_cast<uint32_t>(stream.size()), put);
    CloseFileChecked(f);
}

void ReadAh3File(std::string_view ah3File, std::string_view target) {
    std::vector<TAh3Record> recs;
    // When the file cannot be loaded, message 8 is shown and the target is not touched.
    if (!LoadFixedRecords(ah3File, recs)) {
        ShowErrorByNumber(8);
        return;
    }
    HideMouseCursor();
    AppendImportedRecords(target, RecordsOfAh3(recs.data(), recs.size(),
                                               std::max<int16_t>(LayerFiles.HighestLayer, 0)));
    FinishImport();
}

void ReadDigFile(std::string_view digFile, std::string_view target) {
    std::vector<TDigRecord> recs;
    if (!LoadFixedRecords(digFile, recs)) {
        ShowErrorByNumber(8);
        return;
    }
    HideMouseCursor();
    AppendImportedRecords(target, RecordsOfDig(recs.data(), recs.size()));
    FinishImport();
}

void ImportAh3File(std::string_view target) {
    // An empty name means that no file was chosen, and nothing is read.
    const Str255 name = ChooseFileInGroupFolder(kImportFolderGroup, ".AH3", 0, 0);
    if (!name.Empty()) ReadAh3File(name.view(), target);
}

void ImportDigFile(std::string_view target) {
    const Str255 name = ChooseFileInGroupFolder(kImportFolderGroup, ".DIG", 0, 0);
    if (!name.Empty()) ReadDigFile(name.view(), target);
}

} // namespace vumo
