/*
 * Keeps the tools in one parameter group and translates tool records from and to other forms. The
 * table is read and written as a whole: each service loads a fresh copy, and a change is lasting
 * once that copy is written back. On top of this sit checks for missing or extreme values, two
 * built-in tools that are put into an entry on demand, and the decoding of tool blocks. Decoding
 * builds a tool up record by record, so the records have to be applied in file order to an
 * initialised tool.
 */
#include "kernel/ToolTable.h"

#include "platform/DisplaySchemes.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_files.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/Rounding.h"
#include "state/VumoPar.h"
#include "vectordata/LayerFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vumo {

void ReadToolTable(TToolTable& table) {
    ReadParamGroup(kToolTableGroup, table);
}
void WriteToolTable(const TToolTable& table) {
    WriteParamGroup(kToolTableGroup, table);
}

namespace {
// The table is too large for the stack of the deeper callers; each service takes its own copy.
std::unique_ptr<TToolTable> LoadTable() {
    auto t = std::make_unique<TToolTable>();
    ReadToolTable(*t);
    return t;
}

// A whole number within 0..255 of a float, else 0 (also for values that are not numbers).
uint8_t KindByte(float v) {
    if (!(v >= 0.0f && v < 256.0f)) return 0;
    // Rounding can reach 256, for example from 255.7, which would wrap to 0 in a byte; the minimum
    // holds it at 255.
    return static_cast<uint8_t>(std::min(255.0f, std::nearbyint(v)));
}

// The ten characters a name record carries: its short string of capacity 11, at most ten taken.
std::string NameRecordText(const TVectorRecord& r) {
    uint8_t bytes[13];
    std::memcpy(bytes, &r, 13);
    // The stored length is normally 11, with a zero as the last character. Limiting it to 10
    // leaves that zero out and keeps a larger length byte from reading past the record.
    const size_t len = std::min<size_t>(bytes[1], 10);
    return std::string(reinterpret_cast<const char*>(bytes + 2), len);
}

bool OutOfRange(float v, float lo, float hi) {
    // Written as a negation so that a value that is not a number, for which both comparisons fail,
    // counts as out of range.
    return !(v >= lo && v <= hi);
}
} // namespace

// ---- Table access --------------------------------------------------------------------------

void GetTool(int16_t index, TToolRecord& tool) {
    // index must be an entry of the table, 0 to kToolCount - 1; the same holds for PutTool.
    auto t = LoadTable();
    tool = t->Tools[index];
}

void PutTool(const TToolRecord& tool, int16_t index) {
    // The whole table is read, changed in one entry and written back. A copy loaded before this
    // call and written after it would bring the old entry back.
    auto t = LoadTable();
    t->Tools[index] = tool;
    WriteToolTable(*t);
}

bool AnyToolDefined(int16_t last) {
    auto t = LoadTable();
    // last is included in the search and may lie beyond the table; a negative last finds nothing.
    for (int n = 0; n <= last && n < kToolCount; ++n)
        if (!IsDefaultTool(t->Tools[n])) return true;
    return false;
}

bool IsDefaultTool(const TToolRecord& t) {
    // Compared exactly, so the smallest edit makes a tool count as defined. The colour and the
    // path and step kinds are not compared: a tool that differs just in colour is still a default
    // one.
    return t.Name.Length() == 0 && t.FEt == 0.0f && t.Off == 1.0f && t.FrS == 0.0f &&
           t.FWi == 0.0f && t.FrK == 0.0f && t.SnR == 2.0f && t.VXY == 2.0f && t.EVZ == 1.0f &&
           t.Spd == 0.0f && t.StZ == 0.0f && t.WSt == 0 && t.SMX == 0.0f && t.Sbh == 0.0f &&
           t.Sof == 0.0f;
}

bool ToolOutOfRange(const TToolRecord& t) {
    if (t.Name.len > 40) return true;
    for (float v : {t.FEt, t.Off, t.FrS, t.FrK, t.SnR, t.VXY, t.EVZ})
        if (OutOfRange(v, 0.0f, 1000.0f)) return true;
    return OutOfRange(t.FWi, 0.0f, 90.0f) || OutOfRange(t.Spd, 0.0f, 500000.0f) || t.WSt > 10000;
}

void UpgradeToolRecord(TToolRecord& tool) {
    // The version is stamped after the fields are cleared, so a second call returns here and
    // leaves values set since then alone.
    if (tool.Version >= 53) return;
    tool.SpanEintWi = 0.0f;
    std::memset(tool.reserved128, 0, sizeof tool.reserved128);
    tool.reserved107 = 0;
    tool.Version = 53;
}

// ---- Checks ----------------------------------------------------------------------------------

uint8_t CheckToolValues(const TToolRecord& t, uint8_t bits) {
    // The result holds the requested bits whose value is missing. The tests are negated
    // comparisons, so a value that is not a number counts as missing too.
    uint8_t flags = 0;
    if ((bits & ToolNeedsDepth) && !(t.FEt > 0.0f)) flags |= ToolNeedsDepth;
    // Either a flat tip or a ball is enough: both must be absent for the bit to be set.
    if ((bits & ToolNeedsTip) && !(t.FrS > 0.0f) && !(t.FrK > 0.0f)) {
        flags |= ToolNeedsTip;
        // At this point flags can hold no bits but those for depth and tip, so the assignment
        // loses none of the later ones.
        if (flags & ToolNeedsDepth) flags = 3;
    }
    if ((bits & ToolNeedsFeed) && !(t.VXY > 0.0f)) flags |= ToolNeedsFeed;
    if ((bits & ToolNeedsPlunge) && !(t.EVZ > 0.0f)) flags |= ToolNeedsPlunge;
    if ((bits & ToolNeedsNumber) && t.WSt == 0) flags |= ToolNeedsNumber;
    return flags;
}

bool ToolComplete(const TToolRecord& tool) {
    return CheckToolValues(tool, ToolNeedsAll) == 0;
}

int16_t ToolIncompleteMessage(uint8_t missing) {
    // One message is chosen for several gaps, in the order depth, tip, feeds, number: a tool
    // without depth and without feed gives 1031, and 1033 appears once the depth is set.
    if (missing == 0) return 0;
    if (missing & ToolNeedsDepth) return 1031;
    if (missing & ToolNeedsTip) return 1032;
    if (missing & (ToolNeedsFeed | ToolNeedsPlunge)) return 1033;
    return 1034;
}

// ---- Active layer ----------------------------------------------------------------------------

float ActiveToolWidth() {
    TToolRecord tool;
    GetTool(LayerFiles.ActiveLayer, tool);
    return ToolWidthAtDepth(tool);
}

bool ActiveToolUsable() {
    TToolRecord t;
    GetTool(LayerFiles.ActiveLayer, t);
    // Stricter on the tip than CheckToolValues, which accepts anything above 0: a tip radius of
    // 0.004 passes there and fails here. The feeds are not looked at.
    return t.WSt != 0 && t.FEt > 0.0f && (t.FrS > 0.005f || t.FrK > 0.005f);
}

// ---- Built-in tools --------------------------------------------------------------------------

bool BuiltInToolFits(const TToolRecord& t) {
    return t.WSt != 0 && t.Off > 0.01f && t.FrS > 0.0002f && t.FWi > 20.0f && t.FrK < 0.001f &&
           t.SnR > 0.1f && t.VXY > 0.01f && t.EVZ > 0.01f && t.Spd > 1000.0f;
}

namespace {
// Whether the entry already is the relief start tool (the fitting test of the raster tool
// refuses every ball-nosed tool, so it cannot tell).
bool IsReliefStartTool(const TToolRecord& t) {
    // These values must match what EnsureReliefStartTool and EnsureBuiltInTool fill in. If one
    // side changes alone, the entry is no longer recognised and is written anew on each call.
    return t.Name == std::string_view("Relief Start") && t.FEt == 0.0f && t.Off == 1.0f &&
           t.FrS == 0.0f && t.FWi == 10.0f && t.FrK == 1.0f && t.SnR == 2.0f && t.VXY == 1.0f &&
           t.EVZ == 0.8f && t.Spd == 20000.0f && t.WSt == 1;
}

// The built-in tools take their entry unless it already holds a tool that fits (or that keep
// accepts); the same common values go with both.
void EnsureBuiltInTool(int16_t index, bool (*keep)(const TToolRecord&),
                       void (*fill)(TToolRecord&)) {
    // An index outside the table falls back to entry 0, which may then be replaced.
    if (index < 0 || index >= kToolCount) index = 0;
    auto table = LoadTable();
    TToolRecord& t = table->Tools[index];
    // Returning here also saves the write of the table. A tool that passes the raster test stays
    // even when the relief start tool was asked for.
    if (BuiltInToolFits(t) || (keep && keep(t))) return;
    InitToolRecord(t, LayerColour(index));
    t.SnR = 2.0f;
    t.VXY = 1.0f;
    t.Spd = 20000.0f;
    t.WSt = 1;
    // Runs after the common values, so a built-in tool can override any of them.
    fill(t);
    WriteToolTable(*table);
}
} // namespace

void EnsureRasterTool(int16_t index) {
    // No keep test is needed, because the tool passes BuiltInToolFits by its own values: its tip
    // of 0.001 is above 0.0002 and its flank of 30 degrees above 20.
    EnsureBuiltInTool(index, nullptr, [](TToolRecord& t) {
        t.Name = "Zembrolit Basic";
        t.FrS = 0.001f;
        t.FWi = 30.0f;
        t.EVZ = 1.0f;
    });
}

void EnsureReliefStartTool(int16_t index) {
    // The entry stays when it already holds the relief start tool: a tool the user put there is
    // not overwritten on every call.
    EnsureBuiltInTool(index, IsReliefStartTool, [](TToolRecord& t) {
        t.Name = "Relief Start";
        t.FrS = 0.0f;
        t.FWi = 10.0f;
        t.FrK = 1.0f;
        t.EVZ = 0.8f;
    });
}

void MakeLaserTool(TToolRecord& tool, int16_t layer, float beamWidth) {
    InitToolRecord(tool, LayerColour(layer));
    tool.Version = 53;
    tool.Name = "Laser";
    tool.FEt = 0.0f;
    // beamWidth is a full width and both fields are radii: a beam of 0.2 gives 0.1 for each, so
    // the tip already reaches the cutter radius. The depth of 0 has to be replaced by the caller
    // where one is needed.
    tool.FrS = beamWidth / 2.0f;
    tool.SnR = beamWidth / 2.0f;
    tool.VXY = 1.0f;
    tool.EVZ = 1.0f;
    tool.WSt = 1;
    tool.Far = LayerColour(layer);
}

// ---- Tool blocks -----------------------------------------------------------------------------

namespace {
// A tool value read from a file, or 0 where it is no number or beyond any tool (the engines
// convert products of these to integers, and a tool of that size has no shape to draw).
float ToolValueWithin(float v, float limit) {
    return std::isfinite(v) && std::fabs(v) <= limit ? v : 0.0f;
}
constexpr float kMostToolSize = 10000; // mm
constexpr float kMostToolAngle = 180;  // degrees
} // namespace

// Changes the fields that this one record carries and leaves the rest, so a full tool takes a run
// of calls. Other ops are ignored.
void ApplyToolBlockRecord(const TVectorRecord& r, TToolRecord& t) {
    switch (r.Op) {
    case OpTool1:
        t.SnR = ToolValueWithin(r.X, kMostToolSize);
        t.FrS = ToolValueWithin(r.Y, kMostToolSize);
        t.FWi = ToolValueWithin(r.Z, kMostToolAngle);
        break;
    case OpTool2:
        t.FrK = ToolValueWithin(r.X, kMostToolSize);
        t.Far = RgbToColourCode(static_cast<uint32_t>(RecordZInt(r)));
        break;
    case OpToolName1:
        t.Name = NameRecordText(r);
        break;
    case OpToolName2: {
        // Appends to the name that OpToolName1 has just set, padding included, so the second part
        // starts at character 10. Applied without that record, it would extend whatever name the
        // tool had.
        std::string name = t.Name.str() + NameRecordText(r);
        if (name.size() > 40) name.resize(40);
        t.Name = name;
        break;
    }
    case OpTool6:
        t.PathKind = KindByte(r.X);
        t.StepKind = KindByte(r.Y);
        t.EVZ = r.Z;
        break;
    case OpTool7:
        t.VXY = r.X, t.FEt = ToolValueWithin(r.Y, kMostToolSize), t.Off = r.Z;
        break;
    case OpTool8:
        t.Spd = r.X, t.StZ = r.Y;
        // The number travels as a float; it is rounded and held within 0 to 65535.
        t.WSt = RoundClamped<uint16_t>(r.Z);
        t.Mark = 0;
        break;
    default:
        break;
    }
}

void ToolFromBlock(const TToolBlock& block, TToolRecord& tool) {
    InitToolRecord(tool, 0);
    for (const TVectorRecord& r : block.Rec) {
        if (r.Op < OpTool1 || r.Op > OpTool8) continue;
        ApplyToolBlockRecord(r, tool);
        // Stops at the last tool record, so the trailer behind it is not examined.
        if (r.Op == OpTool8) break;
    }
    // A zero byte ends the name early: "Ball" followed by zeros gets length 4. Padding blanks stay
    // and are removed by ToolListLine.
    for (uint8_t i = 0; i < tool.Name.len; ++i)
        if (tool.Name.s[i] == '\0') {
            tool.Name.len = i;
            break;
        }
}

void ReadToolBlockOfFile(std::string_view fileName, TToolRecord& tool) {
    // Done before opening, so a file that cannot be opened or holds no tool records still yields
    // an initialised tool.
    InitToolRecord(tool, 0);
    TFile f;
    AssignFileChecked(f, fileName);
    ResetFileChecked(f, sizeof(TVectorRecord), 0);
    if (f.state == FileState::Closed) return;
    std::vector<TVectorRecord> chunk(5000);
    bool done = false;
    uint16_t got = 0;
    do {
        BlockReadChecked(f, chunk.data(), 5000, got);
        // done also ends the scan inside a chunk; otherwise a later block in the same chunk would
        // overwrite the first tool.
        for (uint16_t i = 0; i < got && !done; ++i) {
            const TVectorRecord& r = chunk[i];
            if (r.Op < OpTool1 || r.Op > OpTool8) continue;
            ApplyToolBlockRecord(r, tool);
            done = r.Op == OpTool8;
        }
    } while (got == 5000 && !done);
    CloseFileChecked(f);
}

// ---- Tool list text --------------------------------------------------------------------------

Str255 FormatToolValue(uint8_t width, uint8_t decimals, float value) {
    return FormatFloat(width, decimals, value);
}

void ToolListLine(TToolRecord& tool, Str255& text) {
    // This trims the name in the caller's record as well, not just in the text.
    tool.Name = TrimTrailingSpaces(tool.Name.view());
    std::string s =
        "T" + std::to_string(tool.WSt) + " FrS=" + FormatToolValue(5, 3, tool.FrS).str();
    if (tool.FrK > 0.0f) s += " FrK=" + FormatToolValue(0, 3, tool.FrK).str();
    s += " FWi=" + FormatToolValue(5, 3, tool.FWi).str() +
         " SnR=" + FormatToolValue(5, 3, tool.SnR).str() +
         " FEt=" + FormatToolValue(6, 3, tool.FEt).str() + "  " + tool.Name.str();
    text = std::string_view(s).substr(0, 255);
}

} // namespace vumo
