// Looking into a vector file before an operation: tool, header, 3D and feature records, closed
// paths and points; stripping tool records and flattening 3D records in place; the question
// about path start codes, the confirmation boxes, and the file an operation works on.

#include "vectordata/ContentChecks.h"

#include "platform/FileUtils.h"
#include "platform/Geometry.h"
#include "platform/H3SYS.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"
#include "state/ProgramState.h"
#include "state/ScreenSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/RamFile.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace vumo {

namespace {
// Streams the whole file; the test returns true to stop (found).
bool AnyRecord(std::string_view file, const std::function<bool(const TVectorRecord&)>& test) {
    // A file that cannot be read gives false, the same answer as a file without a match. Callers
    // that gather a value over the whole file return false from the test for each record and
    // ignore the result.
    TRecordReader rd(file);
    if (!rd.Ok()) return false;
    std::vector<TVectorRecord> buf(kTransferBlock);
    for (size_t n; (n = rd.Next(buf.data(), buf.size())) > 0;)
        for (size_t i = 0; i < n; ++i)
            if (test(buf[i])) return true;
    return false;
}

// Narrower than the range 150 to 157 that FindContentKind and FileContentKinds test: 152, 153 and
// 154 do not count here.
bool IsToolOp(uint8_t op) {
    return op == 150 || op == 151 || op == 155 || op == 156 || op == 157;
}

// Compares the names without regard to case. The lengths are compared first so that one index fits
// both names.
bool IsActiveLayerFile(std::string_view file) {
    const Str255 active = CurrentLayerFileName();
    if (file.size() != active.view().size()) return false;
    for (size_t i = 0; i < file.size(); ++i)
        if (UpperCaseChar(file[i]) != UpperCaseChar(active.view()[i])) return false;
    return true;
}

// Rewrites the file through a record filter (false drops the record); an undo snapshot of the
// active layer comes first when the file is the active layer's.
void RewriteInPlace(std::string_view file, const std::function<bool(TVectorRecord&)>& keep) {
    if (IsActiveLayerFile(file)) SaveUndoSnapshot(UndoActiveLayer);
    std::vector<TVectorRecord> v;
    if (!LoadRecords(file, v)) return;
    size_t out = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        // The filter may change its copy, which is stored only when kept. The write index never
        // passes the read index, so no unread record is overwritten and the order stays.
        TVectorRecord r = v[i];
        if (keep(r)) v[out++] = r;
    }
    v.resize(out);
    if (!SaveRecords(file, v, false)) ShowErrorByNumber(8);
}

// Zero means that the confirmations do not ask about tool records: the operation goes on and the
// records stay.
uint8_t WarnToolRecords() {
    return ReadGroup<TScreenSettings>().StripCheckToolRecords;
}
uint8_t Warn3DRecords() {
    return ReadGroup<TScreenSettings>().StripCheck3DRecords;
}

// The three-button box: 1 cancel, 2 keep the records and go on, 3 delete them and go on.
int16_t AskStripBox(int16_t firstMessage) {
    const std::string text = GetText(firstMessage, -39).str() + "\r\n" + GetText(1083, -39).str();
    // The command number is replaced only while the box is open and must be put back before
    // returning, or the caller would go on under 8501.
    const uint16_t saved = Program.CurrentCommand;
    Program.CurrentCommand = 8501;
    // The callers treat any answer other than 2 and 3 as cancel, so a box that sets no result
    // cancels too.
    int16_t result = 0;
    ShowChoiceDialog(GetText(1505, -39), text, GetText(609, -39), "Abbruch", GetText(1493, -39),
                     "OK", GetText(134, -39), "LOESCHEN", 0, 0, result);
    Program.CurrentCommand = saved;
    return result;
}
} // namespace

// The tests read the whole file: their answer decides whether records are deleted or kept.
bool FileHasToolRecords(std::string_view file) {
    return AnyRecord(file, [](const TVectorRecord& r) { return IsToolOp(r.Op); });
}

bool FileHasFeatureLinks(std::string_view file) {
    return AnyRecord(file, [](const TVectorRecord& r) { return r.Op == OpMove && r.Z < -1000.0f; });
}

bool FileHasAngleRecords(std::string_view file) {
    return AnyRecord(file, [](const TVectorRecord& r) { return r.Op == OpAngles; });
}

// The flags ask for tool records (1), 3D lines (2) and the ops 1, 5, 6, 7 and 9 (8); the user's
// settings can switch each off, with 8 following the tool setting. The first matching record in
// the file decides, not the order of the flags: a 3D line before a tool record gives 2 for flags
// 3.
uint8_t FindContentKind(std::string_view file, uint8_t flags) {
    uint8_t active = 0;
    if ((flags & 1) && WarnToolRecords()) active |= 1;
    if ((flags & 2) && Warn3DRecords()) active |= 2;
    if ((flags & 8) && WarnToolRecords()) active |= 8;
    if (active == 0) return 0;
    uint8_t result = 0;
    AnyRecord(file, [&](const TVectorRecord& r) {
        if ((active & 1) && r.Op >= 150 && r.Op <= 157)
            result = 1;
        else if ((active & 2) && r.Op == OpLine3D)
            result = 2;
        else if ((active & 8) && (r.Op == 1 || r.Op == 5 || r.Op == 6 || r.Op == 7 || r.Op == 9))
            result = 8;
        return result != 0;
    });
    return result;
}

// Follows the user's setting through FindContentKind: with the 3D warning off the answer is false
// whatever the file holds.
bool FileHas3DRecords(std::string_view file) {
    return FindContentKind(file, 2) == 2;
}

// Bit 1 stands for 3D lines or points, bit 2 for ops 150 to 157. Unlike FindContentKind it ignores
// the settings and can report both; reading stops once both are found.
uint8_t FileContentKinds(std::string_view file) {
    uint8_t k = 0;
    AnyRecord(file, [&](const TVectorRecord& r) {
        if (r.Op == OpLine3D || r.Op == OpPoint) k |= 1;
        if (r.Op >= 150 && r.Op <= 157) k |= 2;
        return k == 3;
    });
    return k;
}

// A path is a move and the lines after it; other records are passed over without ending it. Closed
// means more than two points with the last on the first: move A, line B, line A passes, while a
// point made of move A, line A does not. An array without paths counts as closed.
bool AllPathsClosed(const TRecordArray& a) {
    TVectorRecord start{}, last{};
    int points = 0;
    auto closed = [&] { return points == 0 || (points > 2 && SamePointXY(start, last)); };
    for (int32_t i = 0; i < a.Count; ++i) {
        const TVectorRecord& r = a.Items[i];
        if (r.Op == OpMove) {
            if (!closed()) return false;
            start = last = r;
            points = 1;
        } else if (r.Op == OpLine || r.Op == OpLine3D) {
            last = r;
            ++points;
        }
    }
    // No further move follows the last path, so it is checked here.
    return closed();
}

bool FileHasOnlyClosedPaths(std::string_view file) {
    TRecordArray a;
    LoadRecordArray(file, a);
    const bool closed = AllPathsClosed(a);
    FreeRecordArray(a);
    return closed;
}

// Accepts moves and single lines that end where the move before them stands; a second line after
// such a pair already fails. A file without records, or one that cannot be read, gives true.
bool FileHoldsOnlyPoints(std::string_view file) {
    bool ok = true;
    TVectorRecord prev{};
    bool afterMove = false;
    AnyRecord(file, [&](const TVectorRecord& r) {
        if (r.Op == OpMove) {
            prev = r;
            afterMove = true;
        } else if (r.Op == OpLine && afterMove && SamePointXY(prev, r)) {
            afterMove = false;
        } else {
            ok = false;
        }
        return !ok;
    });
    return ok;
}

// Returns flags for the sorts of path that occur. Each run of records goes to the finish step as a
// half-open range: two records in one place are a point, three or more whose ends lie less than
// 0.001 apart in X and in Y are closed, other runs of two or more are open. A single record sets
// no flag.
uint8_t ScanPathFeatureIds(std::string_view file) {
    std::vector<TVectorRecord> v;
    if (!LoadRecords(file, v)) return 0;
    uint8_t flags = 0;
    const auto finish = [&](size_t begin, size_t end) {
        if (end <= begin) return;
        const TVectorRecord &a = v[begin], &b = v[end - 1];
        if (end - begin == 2 && SamePointXY(a, b))
            flags |= PathsPoints;
        else if (end - begin >= 3 && std::fabs(a.X - b.X) < 0.001f && std::fabs(a.Y - b.Y) < 0.001f)
            flags |= PathsClosed;
        else if (end - begin >= 2)
            flags |= PathsOpen;
    };
    size_t begin = 0, end = 0;
    for (; end < v.size(); ++end) {
        const uint8_t op = v[end].Op;
        // A move belongs to the run it starts, so the new run begins at it. A record that is
        // neither move nor line belongs to no run, so the next one begins behind it.
        if (op == OpMove) {
            finish(begin, end);
            begin = end;
        } else if (op != OpLine && op != OpLine3D) {
            finish(begin, end);
            begin = end + 1;
        }
    }
    finish(begin, end);
    return flags;
}

// Mode 2 changes the file: each marked line becomes a move, so move, line, marked line, line turns
// into two paths of two records. Other modes only report whether a mark exists. In mode 2 the
// result tells that marks were found, even if saving failed.
bool FindOrSplitJoinMarks(std::string_view file, uint8_t mode) {
    if (mode != 2)
        return AnyRecord(file,
                         [](const TVectorRecord& r) { return r.Op == OpLine && r.Z <= -10000.0f; });
    bool any = false;
    std::vector<TVectorRecord> v;
    if (!LoadRecords(file, v)) return false;
    for (auto& r : v)
        if (r.Op == OpLine && r.Z <= -10000.0f) {
            r.Op = OpMove;
            r.Z = 0.0f;
            any = true;
        }
    if (any && !SaveRecords(file, v, false)) ShowErrorByNumber(8);
    return any;
}

// The start value doubles as the sign that no 3D line was found, and the depth is then taken as 0.
// A lowest Z of -3 with offset 2 gives -5; without 3D lines the result is -2.
void GetLowestDepth(std::string_view file, float& z, float offset) {
    float low = 9999.999f;
    AnyRecord(file, [&](const TVectorRecord& r) {
        if (r.Op == OpLine3D && r.Z < low) low = r.Z;
        return false;
    });
    if (low == 9999.999f) low = 0.0f;
    z = low - offset;
}

// A plain line counts with the depth last set by an OpTool7 record, a 3D line with its own Z.
// After a block depth of 2, a plain line and a 3D line at 3.5 give 3.5. Negative values never
// lower the result below 0, and a block depth without a plain line after it has no effect.
int32_t GetMaxCutDepth(std::string_view file, float& depth) {
    depth = 0.0f;
    float blockDepth = 0.0f;
    int32_t blocks = 0;
    AnyRecord(file, [&](const TVectorRecord& r) {
        if (r.Op == OpTool7)
            blockDepth = r.Y;
        else if (r.Op == OpLine)
            depth = std::max(depth, blockDepth);
        else if (r.Op == OpLine3D)
            depth = std::max(depth, +r.Z);
        else if (r.Op == OpTool8)
            ++blocks;
        return false;
    });
    return blocks;
}

// CountSplitToolBlocks tests Y of the same records where this tests X, so one block can count in
// both.
int32_t CountTypedToolBlocks(std::string_view file) {
    int32_t n = 0;
    AnyRecord(file, [&](const TVectorRecord& r) {
        n += r.Op == OpTool6 && r.X > 0.0f;
        return false;
    });
    return n;
}

int32_t CountSplitToolBlocks(std::string_view file) {
    int32_t n = 0;
    AnyRecord(file, [&](const TVectorRecord& r) {
        n += r.Op == OpTool6 && r.Y > 0.0f;
        return false;
    });
    return n;
}

void StripHeaderAndToolRecords(std::string_view file) {
    RewriteInPlace(file, [](TVectorRecord& r) { return !IsHeaderOrToolOp(r.Op); });
}

void Flatten3DRecords(std::string_view file) {
    RewriteInPlace(file, [](TVectorRecord& r) {
        // The order matters: a converted 3D line must also pass the second test to lose its Z.
        // Plain lines lose theirs too, including the join marks of FindOrSplitJoinMarks, while
        // moves keep their path start codes.
        if (r.Op == OpLine3D) r.Op = OpLine;
        if (r.Op == OpLine) r.Z = 0.0f;
        return true;
    });
}

// Works on a copy, so nothing reaches the file before the end. The codes -11, -10, -5 and -3 are
// cleared without asking; the first other negative code, such as -7, brings up the question, and
// its answer holds for the rest. False tells the caller to stop, also when the file could not be
// loaded.
bool ClearPathStartCodes(std::string_view file, int16_t colour) {
    std::vector<TVectorRecord> original;
    if (!LoadRecords(file, original)) return false;
    std::vector<TVectorRecord> v = original;
    int answer = 0; // 0 not asked, 1 yes, 2 no
    for (auto& r : v) {
        if (r.Op != OpMove || !(r.Z < 0.0f)) continue;
        const double z = std::nearbyint(static_cast<double>(r.Z));
        if (z == -11 || z == -10 || z == -5 || z == -3) {
            r.Z = 0.0f;
            continue;
        }
        if (answer == 0)
            answer = AskYesNo(GetText(1018, -39) + "\r\n" + GetText(1019, -39)) ? 1 : 2;
        if (answer == 2) break;
        r.Z = 0.0f;
    }
    if (answer == 2) {
        // No leaves the file exactly as it was.
        return false;
    }
    // Both lists have the same length, since records are changed but not removed; an unchanged
    // file is not written again.
    if (!v.empty() &&
        std::memcmp(v.data(), original.data(), v.size() * sizeof(TVectorRecord)) != 0 &&
        !SaveRecords(file, v, false))
        ShowErrorByNumber(8);
    if (answer == 1) DrawVectorFile(Str255(file), 13, colour, 8);
    return true;
}

// Returns 4 when there was nothing to ask, 2 for records kept, 3 for records deleted and 1 for
// cancel.
uint8_t ConfirmToolRecordStrip(std::string_view file) {
    if (!WarnToolRecords() || !FileHasToolRecords(file)) return 4;
    const int16_t a = AskStripBox(1632);
    if (a == 2) return 2;
    if (a == 3) {
        StripHeaderAndToolRecords(file);
        return 3;
    }
    Win.MouseButtons = 4;
    return 1;
}

// Returns 3 both after flattening and when there was nothing to ask. The 11 is 1 + 2 + 8, so with
// the tool warning on, a tool record can bring up the question as well as a 3D line.
uint8_t Confirm3DStrip(std::string_view file) {
    if (!Warn3DRecords() || FindContentKind(file, 11) == 0) return 3;
    const int16_t a = AskStripBox(1633);
    if (a == 2) return 2;
    if (a == 3) {
        Flatten3DRecords(file);
        return 3;
    }
    Win.MouseButtons = 4;
    return 1;
}

// Each flag is dropped unless its warning is on and the file holds such records, so a single box
// covers what remains. With flags 3 and a file that has 3D lines but no tool records, 2 is left
// and message 1633 is shown. The start codes are settled first, and a refusal there ends
// everything before the box. True means go on, whether the records were kept or deleted.
bool ConfirmStripContent(std::string_view file, int16_t colour, uint8_t flags) {
    if ((flags & 1) && !(WarnToolRecords() && FileHasToolRecords(file)))
        flags &= static_cast<uint8_t>(~1);
    if ((flags & 2) && !(Warn3DRecords() && FileHas3DRecords(file)))
        flags &= static_cast<uint8_t>(~2);
    if (flags & 4) {
        if (!ClearPathStartCodes(file, colour)) {
            Win.MouseButtons = 4;
            return false;
        }
        flags &= static_cast<uint8_t>(~4);
    }
    flags &= 3;
    if (flags == 0) return true;
    const int16_t a = AskStripBox(flags == 1 ? 1632 : flags == 2 ? 1633 : 1634);
    if (a == 2) return true;
    if (a == 3) {
        if (flags & 1) StripHeaderAndToolRecords(file);
        if (flags & 2) Flatten3DRecords(file);
        return true;
    }
    Win.MouseButtons = 4;
    return false;
}

// The selection goes back into the layer first, so that the content check and the operation see
// all of its records.
bool PrepareActiveLayerForOperation(uint8_t flags) {
    MergeSelectionIntoActiveLayer();
    if (Drawing.MarkActive) return false; // the selection could not be merged back
    if (LayerRecordCountOf(LayerFiles.ActiveLayer) > 0)
        return ConfirmStripContent(CurrentLayerFileName().view(), CurrentLayerColour(), flags);
    ShowErrorByNumber(42);
    WaitMouseRelease();
    return false;
}

// An active selection with at least one record of 13 bytes goes before the layer, which needs at
// least two. An empty name, after the error box, means that there is nothing to work on.
void OperationSourceFile(Str255& name) {
    const Str255 sel = SelectionFileName();
    if (Drawing.MarkActive && FileSizeBytes(sel.view()) >= 13) {
        name = sel;
        return;
    }
    if (FileSizeBytes(CurrentLayerFileName().view()) >= 26) {
        name = CurrentLayerFileName();
        return;
    }
    ShowErrorByNumber(42);
    name = "";
}

// ---- Text lines and frame -----------------------------------------------------------------------

void GetFrameFileName(Str255& name) {
    const Str255 frame = WorkFile(kFrameFile);
    // The frame counts only when its view option is on and its file is longer than three records;
    // otherwise the name is empty and no error is shown.
    if ((Params.ViewOptionFlags & 0x40) && FileSizeBytes(frame.view()) > 3 * 13)
        name = frame;
    else
        name = "";
}

// The line count is a 16-bit number at the odd offset 35 of the 379-byte header, hence the byte
// copy. A file shorter than the header counts as having no text lines.
bool HasTextLines() {
    const Str255 hs = WorkFile(kTextLinesFile);
    if (FileSizeBytes(hs.view()) < 379) return false;
    char header[379];
    if (!ReadFileStart(hs.view(), header, 379)) return false;
    int16_t lines = 0;
    std::memcpy(&lines, header + 35, 2);
    return lines > 0;
}

} // namespace vumo
