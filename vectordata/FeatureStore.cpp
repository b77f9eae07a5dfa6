/*
 * Keeps the parameters of features in a text store, where a marker such as "#000012" is followed
 * by one line made of a six-letter key and its values. A path is tied to its section by the Z of
 * its start record, which holds the id as -(1000 + id). Lookups scan the store from the top, and
 * changes rewrite it whole by way of the backup. The Take functions read a parameter line from
 * left to right, each shortening the rest it is given. For drawings, the ids in use are collected
 * first and their sections written out; on merging, a table maps each id read to the id it got in
 * the store.
 */
#include "vectordata/FeatureStore.h"

#include "platform/DefaultRecords.h"
#include "platform/H3SYS.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/JournalLines.h"
#include "platform/Rounding.h"
#include "state/ErrorCodes.h"
#include "state/ModuleState.h"
#include "state/VecRecords.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace vumo {

// OldIds and NewIds run in parallel. Saving enters the same id in both; merging pairs the id in
// the drawing with the one given in the store, or with 0 when none could be given.
TFeatureIdTable FeatureIds;
VUMO_STATE_RESET(FeatureIds, Drawing, EndFeatureIdTable);

namespace {
constexpr uint16_t kNoFreeFeatureIdMessage = 4450;

Str255 StoreName() {
    return WorkFile(kFeatureStoreFile);
}
Str255 BackupName() {
    return WorkFile(kFeatureStoreBackupFile);
}

// The lines of a text file cut at 255 characters; false when it exists and cannot be read.
bool ReadTextLines(std::string_view name, std::vector<std::string>& lines) {
    // A missing file counts as read and gives no lines, so true does not mean that the file
    // exists.
    lines.clear();
    if (!FileExistsChecked(name)) return true;
    TTextFile t;
    AssignFileChecked(t, name);
    if (!ResetTextChecked(t)) return false;
    while (!Eof(t)) {
        std::string line;
        ReadLnLongChecked(t, line);
        if (line.size() > 255) line.resize(255);
        lines.push_back(std::move(line));
    }
    CloseFileChecked(t);
    return true;
}

bool WriteTextLines(std::string_view name, const std::vector<std::string>& lines) {
    TTextFile t;
    AssignFileChecked(t, name);
    // The pending error is set aside so that only errors of this write decide the result. It is
    // put back on success; after a failure the new code stays pending for the caller.
    const int32_t before = PendingErrorCode;
    PendingErrorCode = Code(ErrorCode::None);
    RewriteTextChecked(t);
    if (PendingErrorCode) return false;
    for (const auto& l : lines) WriteLn(t, l);
    CloseFileChecked(t);
    const bool ok = PendingErrorCode == 0;
    if (ok) PendingErrorCode = before;
    return ok;
}

bool IsMarker(std::string_view line) {
    return !line.empty() && line[0] == '#';
}

bool IsMarkerOf(std::string_view line, int32_t id) {
    int32_t m = 0;
    return ParseFeatureMarker(line, m) && m == id;
}

// The store is rewritten through its backup: the old store becomes "EIGENSCH.BAK" and the new
// one is written from its lines. A store that does not exist starts empty (an old backup is not
// read).
bool RewriteStore(std::vector<std::string>& lines) {
    const Str255 store = StoreName(), bak = BackupName();
    lines.clear();
    if (FileExistsChecked(store.view())) {
        // The store is moved away before it is read, so from here until the caller writes its
        // lines there is no store under its own name. Each caller must therefore end with
        // WriteTextLines.
        MoveFileReplacing(store.view(), bak.view());
        if (!ReadTextLines(bak.view(), lines)) return false;
    }
    return true;
}

bool IsNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == ',' || c == '-' || c == '.';
}
} // namespace

// ---- Ids and links ---------------------------------------------------------------------------

Str255 FormatFeatureId(int32_t id) {
    // Pads to six digits by turning leading blanks into zeros: 12 becomes "    12" and then
    // "000012".
    char buf[16];
    std::snprintf(buf, sizeof buf, "%6d", static_cast<int>(id));
    for (char* p = buf; *p == ' '; ++p) *p = '0';
    return Str255(buf);
}

Str255 FeatureSectionMarker(int32_t id) {
    return "#" + FormatFeatureId(id);
}

// Only the six characters after '#' are read, so text behind them does no harm: "#000012 x" gives
// 12. On failure id is left as it was, which lets callers start it at 0.
bool ParseFeatureMarker(std::string_view line, int32_t& id) {
    if (!IsMarker(line)) return false;
    std::string digits(line.substr(1, 6));
    if (digits.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(digits.c_str(), &end, 10);
    // The whole field must be the number (Val gives an error for anything else).
    if (end == digits.c_str() || *end != '\0' ||
        std::isspace(static_cast<unsigned char>(digits[0])))
        return false;
    id = static_cast<int32_t>(v);
    return true;
}

// Undoes EncodeFeatureId: -1012 gives 12, while an ordinary height such as 0 or -5 gives -1. The
// result can also be 0, for a Z just below -1000, so callers that need a real id test for more
// than 0.
int32_t DecodeFeatureId(float z) {
    const float a = static_cast<float>(-(static_cast<double>(z) + 1000.0));
    if (a > 0.0f && a < 32000.0f) return Round32(a);
    return -1;
}

// An id of 0 or less leaves Z alone, so a path without an id keeps its own start value.
void EncodeFeatureId(float& z, int32_t id) {
    if (id > 0) z = static_cast<float>(-(1000 + id));
}

Str255 MakeFeatureReliefName(int32_t id) {
    return WorkFile(FeatureReliefFileName(FormatFeatureId(id).view()));
}

// ---- Store operations --------------------------------------------------------------------------

void ReadFeatureSection(int32_t id, Str255& line) {
    // The result is empty alike for a missing store, an unknown id and a section without
    // parameters; callers cannot tell these apart. If an id occurs twice, the first section
    // counts.
    line = "";
    const Str255 store = StoreName();
    if (!FileExistsChecked(store.view())) return;
    TTextFile t;
    AssignFileChecked(t, store.view());
    if (!ResetTextChecked(t)) return;
    while (!Eof(t)) {
        std::string l;
        ReadLnLongChecked(t, l);
        if (!IsMarkerOf(l, id)) continue;
        if (!Eof(t)) {
            ReadLnLongChecked(t, l);
            // A marker straight after the marker means the section has no parameter line, and the
            // text belongs to the next feature.
            if (!IsMarker(l)) line = std::string_view(l).substr(0, 255);
        }
        break;
    }
    CloseFileChecked(t);
}

// Replaces the section in place, or appends it when the id is new. With "#000001", "A", "#000002",
// "B" in the store, writing "C" to id 1 gives "#000001", "C", "#000002", "B". An empty line leaves
// the bare marker, which still keeps the id in use for NextFeatureId.
void WriteFeatureSection(int32_t id, const Str255& line) {
    std::vector<std::string> old;
    const bool readable = RewriteStore(old);
    std::vector<std::string> out;
    out.reserve(old.size() + 2);
    bool found = false;
    for (size_t i = 0; i < old.size(); ++i) {
        out.push_back(old[i]);
        // Only the first section with this id is replaced; a second one would be copied unchanged.
        if (found || !IsMarkerOf(old[i], id)) continue;
        found = true;
        if (!line.Empty()) out.emplace_back(line.view());
        // The old lines of the section go, up to the next marker.
        while (i + 1 < old.size() && !IsMarker(old[i + 1])) ++i;
    }
    if (!found || !readable) {
        out.emplace_back(FeatureSectionMarker(id).view());
        if (!line.Empty()) out.emplace_back(line.view());
    }
    WriteTextLines(StoreName().view(), out);
}

// Leaves out the marker and all lines up to the next marker and copies the rest. An unknown id
// rewrites the store with the same lines.
void DeleteFeatureSection(int32_t id) {
    std::vector<std::string> old;
    RewriteStore(old);
    std::vector<std::string> out;
    out.reserve(old.size());
    bool found = false;
    for (size_t i = 0; i < old.size(); ++i) {
        if (!found && IsMarkerOf(old[i], id)) {
            found = true;
            while (i + 1 < old.size() && !IsMarker(old[i + 1])) ++i;
            continue;
        }
        out.push_back(old[i]);
    }
    WriteTextLines(StoreName().view(), out);
}

// Gives the highest id in the store plus one, so gaps are not filled: ids 1 and 5 give 6. Nothing
// is reserved; the id counts as taken only once its section is written. A store that cannot be
// read gives 0, and the check against kMaxFeatureId is left to the callers.
int32_t NextFeatureId() {
    const Str255 store = StoreName();
    if (!FileExistsChecked(store.view())) {
        CreateEmptyFile(store.view());
        return 1;
    }
    std::vector<std::string> lines;
    if (!ReadTextLines(store.view(), lines)) return 0;
    int32_t high = 0;
    for (const auto& l : lines) {
        int32_t id = 0;
        if (ParseFeatureMarker(l, id)) high = std::max(high, id);
    }
    return high + 1;
}

// Compares the first six bytes of the line with the key table and returns the code at the same
// position, so "TASCHE 1" matches index 3 and gives -996. A short line or an unknown key gives 0.
// Both tables must be changed together, entry by entry.
int16_t FeatureCodeOfLine(std::string_view line) {
    // The keys in the DOS code page (Ä = 142, Ü = 154), codes -999 .. -957 in table order.
    static const char* const kKeys[] = {
        "BOHRUN", "SPIRBO",    "SENKUN", "TASCHE", "SCHR\x8EG", "SPIEGF", "RANDFL", "STRECK",
        "LINIEA", "RELIEF",    "ELLIPS", "VERLAU", "KOZYLI",    "LINVER", "SURFA2", "GITTER",
        "LINGRA", "SURFA3",    "RMAUER", "SURFAS", "SAND__",    "ORNPKT", "STREKA", "RSSKAL",
        "KONTUR", "EINF\x9AG", "FLAE3D", "POLYRA", "SURFAR",    "POLYLA", "KORDEL", "BALLFL",
        "LINE3D", "RKETTE",    "MUSTFL", "LEITKU", "SCULPT",    "DREHBA", "RWEAVE", "RSCHNE",
        "HAMMER", "RWEAS1",    "MUSTLI"};
    // The last five keys of the list are -964 .. -960; the rest run from -999 upwards.
    static const int16_t kCodes[] = {
        -999, -998, -997, -996, -995, -994, -993, -992, -991, -990, -989, -988, -987, -986, -985,
        -984, -983, -982, -981, -980, -979, -978, -977, -976, -975, -974, -973, -972, -971, -970,
        -969, -968, -967, -966, -965, -959, -958, -957, -964, -963, -962, -961, -960};
    static_assert(sizeof kKeys / sizeof kKeys[0] == 43 && sizeof kCodes / sizeof kCodes[0] == 43,
                  "43 keys");
    if (line.size() < 6) return 0;
    // Stores written elsewhere may spell the two umlauts in the Windows code page.
    std::string key(line.substr(0, 6));
    // The table holds only the DOS spelling, so the line's key is brought to that form before the
    // comparison.
    for (char& c : key) {
        if (c == '\xC4')
            c = '\x8E';
        else if (c == '\xDC')
            c = '\x9A';
    }
    for (size_t i = 0; i < 43; ++i)
        if (key.compare(0, 6, kKeys[i]) == 0) return kCodes[i];
    return 0;
}

int16_t GetFeatureCode(int32_t id) {
    Str255 line;
    ReadFeatureSection(id, line);
    return FeatureCodeOfLine(line.view());
}

// ---- Parameter lines -------------------------------------------------------------------------

void SetFeatureLine(Str255& line, std::string_view key, std::string_view values) {
    // A line that already belongs to another key is left untouched, so a feature's parameters are
    // not overwritten by those of a different kind. An empty line takes any key.
    if (!line.Empty() && line.view().substr(0, key.size()) != key) return;
    Str255 l(key);
    l += " ";
    l += values;
    line = l;
}

// Goes from the path's start Z through the id to the parameter line. A path without an id, or with
// a key not listed here, returns the default feature. A line "SPIRBO 5 2 1" gives the spiral
// drilling kind with the values 5, 2 and 1; numbers missing at the end become 0.
TDrillPocketFeature ReadDrillPocketFeature(float startZ) {
    TDrillPocketFeature f;
    const int32_t id = DecodeFeatureId(startZ);
    if (id <= 0) return f;
    Str255 line;
    ReadFeatureSection(id, line);
    struct TKey {
        const char* key;
        int16_t kind;
        int values;
    };
    for (const TKey& k :
         {TKey{"TASCHE", FeaturePocket, 0}, TKey{"BOHRUN", FeatureDrilling, 1},
          TKey{"SPIRBO", FeatureSpiralDrilling, 3}, TKey{"SENKUN", FeatureCountersink, 4}}) {
        if (line.view().substr(0, 6) != k.key) continue;
        f.Kind = k.kind;
        Str255 rest = GetFeatureParams(line.view(), k.key);
        for (int i = 0; i < k.values; ++i) f.Value[i] = TakeNumber(rest, 0.0f);
        return f;
    }
    return f;
}

// The rest keeps the blank after the key, so "BOHRUN 8.5" gives " 8.5"; the Take functions skip
// it. A different key gives an empty string, from which they return their fallbacks.
Str255 GetFeatureParams(std::string_view line, std::string_view key) {
    if (line.substr(0, key.size()) != key) return Str255();
    return Str255(line.substr(key.size()));
}

// Skips to the first character that can belong to a number and takes the whole run: "8.5 X-3"
// gives 8.5 on the first call and -3 on the next. Without such a character the fallback is
// returned and rest stays as it is.
float TakeNumber(Str255& rest, float fallback) {
    const std::string_view r = rest.view();
    size_t a = 0;
    while (a < r.size() && !IsNumberChar(r[a])) ++a;
    if (a == r.size()) return fallback;
    size_t b = a;
    while (b < r.size() && IsNumberChar(r[b])) ++b;
    // The run is copied before rest is changed, because r looks into the characters of rest.
    const std::string run(r.substr(a, b - a));
    // The run is used up even if it turns out to be no number, so the values after it keep their
    // places.
    rest = r.substr(b);
    // A comma does not separate values here: "3,5" is one run and gives the fallback.
    if (run.find(',') != std::string::npos) return fallback;
    char* end = nullptr;
    const double v = std::strtod(run.c_str(), &end);
    if (end == run.c_str() || *end != '\0') return fallback;
    // A run of digits too long for a float is no number either.
    if (!(std::fabs(v) <= std::numeric_limits<float>::max())) return fallback;
    return static_cast<float>(v);
}

uint8_t TakeByte(Str255& rest) {
    return TakeByteOr(rest, 0);
}

// A number outside 0 to 255 gives the fallback instead of being cut to a byte: 300 does not become
// 44.
uint8_t TakeByteOr(Str255& rest, uint8_t fallback) {
    const double v = RoundHalfEven(TakeNumber(rest, fallback));
    return v < 0 || v > 255 ? fallback : static_cast<uint8_t>(v);
}

int16_t TakeInt16(Str255& rest) {
    const double v = RoundHalfEven(TakeNumber(rest, 0));
    // The limits themselves are refused too, so results run from -32766 to 32766 and anything
    // beyond gives 0.
    return std::fabs(v) >= 32767 ? int16_t(0) : static_cast<int16_t>(v);
}

// Takes the next word, or a quoted text that may hold blanks: from "AB C" in quotes followed by 5
// it returns AB C and leaves the blank and the 5. A text without a closing quote runs to the end
// of the line.
Str255 TakeText(Str255& rest) {
    const std::string_view r = rest.view();
    size_t a = 0;
    while (a < r.size() && r[a] == ' ') ++a;
    if (a == r.size()) {
        rest = "";
        return Str255();
    }
    Str255 text;
    if (r[a] == '"') {
        const size_t close = r.find('"', a + 1);
        if (close == std::string_view::npos) {
            // The text is taken before rest is cleared, since r still points into rest.
            text = r.substr(a + 1);
            rest = "";
        } else {
            text = r.substr(a + 1, close - a - 1);
            rest = r.substr(close + 1);
        }
        return text;
    }
    const size_t blank = r.find(' ', a);
    if (blank == std::string_view::npos) {
        text = r.substr(a);
        rest = "";
    } else {
        text = r.substr(a, blank - a);
        rest = r.substr(blank);
    }
    return text;
}

// An empty rest, or an empty pair of quotes, gives the zero character.
char TakeLetter(Str255& rest) {
    const Str255 t = TakeText(rest);
    return t.Empty() ? '\0' : t[1];
}

// TakeText stops at the next quote, so the text must not contain one if it is to be read back
// whole.
Str255 QuoteText(std::string_view text) {
    Str255 q("\"");
    q += text;
    q += "\"";
    return q;
}

void WriteInsertReliefSection(int32_t id, std::string_view values) {
    Str255 line;
    SetFeatureLine(line, "RELIEF", values);
    WriteFeatureSection(id, line);
}

// Moves the generator's grid to the relief file named after the feature. If there is no grid, an
// existing relief file of that feature is deleted, so that it cannot be taken for the result of
// the new parameters.
void KeepFeatureReliefBackup(int32_t id) {
    if (id <= 0) return;
    const Str255 grid = WorkFile(kGeneratorGridFile), target = MakeFeatureReliefName(id);
    if (FileExistsChecked(grid.view()))
        MoveFileReplacing(grid.view(), target.view());
    else
        DeleteFileIfExists(target.view());
}

// Gives every path of the file the same parameter line. A path that already has an id keeps it and
// has its section rewritten; any other gets a new id, put into its start record. The file is
// changed in place, block by block.
void WriteFeatureLines(std::string_view file, std::string_view key, std::string_view values,
                       bool keepRelief) {
    TFile f;
    AssignFileChecked(f, file);
    if (!GuardedCall([&] { ResetFileChecked(f, 13, 2); })) return;
    const int32_t total = FileSizeChecked(f);
    Str255 line;
    SetFeatureLine(line, key, values);
    constexpr uint32_t kBlock = 5000;
    std::vector<TVectorRecord> block(kBlock);
    // nextId stays 0 until the first new id is needed. After that, ids are counted up without
    // asking the store again.
    int32_t position = 0, paths = 0, nextId = 0, firstId = 0, lastId = 0;
    bool stop = false;
    while (!stop) {
        uint32_t got = 0;
        SeekChecked(f, position);
        BlockReadLongChecked(f, block.data(), kBlock, got);
        if (got == 0) break;
        for (uint32_t i = 0; i < got && !stop; ++i) {
            TVectorRecord& r = block[i];
            if (r.Op != OpMove) continue;
            // Files with fewer than ten paths show no progress.
            if (++paths == 10) StartProgress(total);
            if (paths >= 10) UpdateProgress(position + static_cast<int32_t>(i));
            int32_t id = DecodeFeatureId(r.Z);
            if (id < 0) {
                id = nextId == 0 ? NextFeatureId() : nextId + 1;
                if (id <= 0 || id > kMaxFeatureId) {
                    // No id can be handed out: the path stays unlinked and the user hears why.
                    if (id > kMaxFeatureId) ShowErrorByNumber(kNoFreeFeatureIdMessage);
                    stop = true;
                    break;
                }
                nextId = id;
                // A 13-byte record leaves Z unaligned for a float reference, so the id is encoded
                // through a local variable.
                float z = r.Z;
                EncodeFeatureId(z, id);
                r.Z = z;
            }
            WriteFeatureSection(id, line);
            if (firstId == 0) firstId = id;
            lastId = id;
            if (keepRelief) KeepFeatureReliefBackup(id);
            // The check comes after the section is written, so a cancelled run leaves the current
            // path with both its link and its parameters.
            if (CheckEscCancel()) stop = true;
        }
        // Reading has moved the file position past the block, so it is set back before writing.
        // This also runs after a stop, otherwise sections written for this block would have no
        // path pointing to them.
        SeekChecked(f, position);
        uint32_t put = 0;
        BlockWriteLongChecked(f, block.data(), got, put);
        position += static_cast<int32_t>(got);
        if (got < kBlock) break;
    }
    CloseFileChecked(f);
    if (firstId > 0)
        JournalFinished(std::string(key) + " #" + std::to_string(firstId) +
                        (lastId != firstId ? "-" + std::to_string(lastId) : std::string()));
}

// ---- Sections in drawing files ---------------------------------------------------------------

namespace {
std::unordered_map<int32_t, size_t> CollectedIndex; // id -> entry, for the writer's dedupe
VUMO_STATE(CollectedIndex, Drawing);
} // namespace

// Must run before the first CollectFeatureId of a drawing, or ids left from an earlier one would
// be written with it.
void BeginFeatureIdTable() {
    FeatureIds = TFeatureIdTable{};
    FeatureIds.Active = true;
    CollectedIndex.clear();
}

void EndFeatureIdTable() {
    FeatureIds = TFeatureIdTable{};
    CollectedIndex.clear();
}

// Enters each id once, in the order in which the paths first show it. Start records without a
// feature id are passed over.
void CollectFeatureId(float startZ) {
    const int32_t id = DecodeFeatureId(startZ);
    if (id < 1 || CollectedIndex.count(id)) return;
    CollectedIndex.emplace(id, FeatureIds.OldIds.size());
    FeatureIds.OldIds.push_back(id);
    FeatureIds.NewIds.push_back(id);
}

// Builds the sections of the collected ids in the order of collection. An id with no section or no
// parameters in the store still gets its marker, so it is not lost from the drawing.
std::string FeatureSectionsText() {
    std::string out;
    if (FeatureIds.OldIds.empty()) return out;
    // One pass over the store: the parameter line of every marker.
    std::vector<std::string> lines;
    ReadTextLines(StoreName().view(), lines);
    std::unordered_map<int32_t, std::string> sections;
    for (size_t i = 0; i < lines.size(); ++i) {
        int32_t id = 0;
        // Keeping the first section of an id matches what ReadFeatureSection returns.
        if (!ParseFeatureMarker(lines[i], id) || sections.count(id)) continue;
        const bool hasLine = i + 1 < lines.size() && !IsMarker(lines[i + 1]);
        sections.emplace(id, hasLine ? lines[i + 1] : std::string());
    }
    for (int32_t id : FeatureIds.OldIds) {
        out += FeatureSectionMarker(id).view();
        out += "\r\n";
        const auto it = sections.find(id);
        if (it != sections.end() && !it->second.empty()) {
            out += it->second;
            out += "\r\n";
        }
    }
    return out;
}

// Sizes are passed in bytes, so the file must be open with a record size of 1 and stand at the
// place where the sections belong. Having nothing to write counts as success; a short write gives
// false.
bool WriteFeatureSectionsToFile(TFile& file) {
    const std::string text = FeatureSectionsText();
    if (text.empty()) return true;
    uint32_t put = 0;
    BlockWriteLongChecked(file, text.data(), static_cast<uint32_t>(text.size()), put);
    return put == text.size();
}

// Without merge the sections become the store as they are and the old store becomes the backup.
// With merge each section is added, and an id that already has parameters gets a new one: if id 3
// is taken and the highest is 7, the section goes to 8 and MergedFeatureId(3) gives 8.
void ReadFeatureSections(std::string_view sectionE, bool merge) {
    if (!merge) {
        const Str255 store = StoreName();
        if (FileExistsChecked(store.view())) MoveFileReplacing(store.view(), BackupName().view());
        SaveBytes(store.view(), sectionE.data(), sectionE.size());
        return;
    }
    const Str255 dat = WorkFile(kMergedFeatureSections);
    SaveBytes(dat.view(), sectionE.data(), sectionE.size());
    FeatureIds.OldIds.clear();
    FeatureIds.NewIds.clear();
    std::vector<std::string> lines;
    if (!ReadTextLines(dat.view(), lines)) return;
    for (size_t i = 0; i < lines.size(); ++i) {
        int32_t oldId = 0;
        if (!ParseFeatureMarker(lines[i], oldId)) continue;
        Str255 line;
        if (i + 1 < lines.size() && !IsMarker(lines[i + 1])) line = lines[++i];
        Str255 present;
        ReadFeatureSection(oldId, present);
        int32_t newId = oldId;
        // An id that is absent from the store, or present without parameters, can be used
        // unchanged.
        if (!present.Empty()) {
            newId = NextFeatureId();
            if (newId > kMaxFeatureId) {
                ShowErrorByNumber(kNoFreeFeatureIdMessage);
                // The pair is still entered with 0, so that MergedFeatureId does not lead the path
                // to the other feature that holds the old id.
                newId = 0;
            }
        }
        FeatureIds.OldIds.push_back(oldId);
        FeatureIds.NewIds.push_back(newId);
        // Written before the next marker is handled, because NextFeatureId finds the highest id in
        // the store; otherwise two conflicts in a row would get the same id.
        if (newId > 0) WriteFeatureSection(newId, line);
    }
}

// The range runs from the byte at from up to, but not including, to. An empty range is passed on
// as well, so without merge the old store still gives way.
void ReadFeatureSectionsFromFile(TFile& file, int32_t from, int32_t to, bool merge) {
    std::string bytes;
    if (to > from) {
        bytes.resize(static_cast<size_t>(to - from));
        SeekChecked(file, from);
        uint32_t got = 0;
        BlockReadLongChecked(file, bytes.data(), static_cast<uint32_t>(bytes.size()), got);
        // After a short read only the bytes received are kept, so no zero bytes get into the
        // store.
        bytes.resize(got);
    }
    ReadFeatureSections(bytes, merge);
}

// An id that is not in the table comes back unchanged. A result of 0 means that no id was free,
// and EncodeFeatureId then leaves Z as it is.
int32_t MergedFeatureId(int32_t oldId) {
    for (size_t i = 0; i < FeatureIds.OldIds.size(); ++i)
        if (FeatureIds.OldIds[i] == oldId) return FeatureIds.NewIds[i];
    return oldId;
}

} // namespace vumo
