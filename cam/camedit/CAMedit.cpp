/*
 * Edits the tool-path objects of a layer file, each a run of records from an OpExtentsMin to an
 * OpToolEnd. ReadToolPathObjects turns the file into a list of record ranges with their tools, and
 * the functions after it draw, extract, replace, reorder, copy or delete such ranges. The ranges
 * hold only until records move, so the list has to be read again after a rewrite. RunCamDataEditor
 * keeps the list, the current object and the panels in one TEditor and passes menu choices to
 * RunEntry. The scratch file kVekAR1 carries a single object between these steps.
 */
#include "cam/camedit/CAMedit.h"

#include "cam/contour/ContourOperations.h"
#include "cam/milling/LayeredMilling.h"
#include "cam/tools/ToolBlockEdit.h"
#include "cam/tools/ToolBlockSort.h"
#include "cam/tools/ToolEditor.h"
#include "kernel/CamOpRecords.h"
#include "kernel/ToolBlocks.h"
#include "kernel/ToolTable.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_areas.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HStepper.h"
#include "platform/HTrack.h"
#include "platform/SharedDialogs.h"
#include "platform/host/HostRaster.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/CAMeditDB.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/PathReadouts.h"
#include "vectordata/PathViews.h"
#include "vectordata/RamFile.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewFiles.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vumo {

namespace {

// The name lies over the bytes of X, Y and Z: the first byte is the length and the text follows
// it. The length is cut to 10, so a wrong length byte cannot lead the read beyond the 12 copied
// bytes.
Str255 NameOfRecord(const TVectorRecord& r, int part) {
    uint8_t bytes[12];
    std::memcpy(bytes, &r.X, 12);
    const int n = std::min<int>(bytes[0], 10);
    std::string s(reinterpret_cast<const char*>(bytes + 1), static_cast<size_t>(n));
    (void)part;
    return Str255(s);
}

// Brings a float into the range of a byte: 2.6 gives 3, while 0, negative values, values above 255
// and NaN give 0.
int32_t RoundOrZero(float v) {
    return v > 0 && v <= 255 ? static_cast<int32_t>(std::lround(v)) : 0;
}

// A tool is spread over several records, so this is called once for each of them and fills in only
// the fields that the record carries. Fields without a record keep what InitToolRecord gave them.
void ApplyObjectRecord(const TVectorRecord& r, TToolRecord& t) {
    switch (r.Op) {
    case OpTool1:
        t.SnR = r.X, t.FrS = r.Y, t.FWi = r.Z;
        break;
    case OpTool2: {
        t.FrK = r.X;
        t.Far = ToolRecordColourCode(r);
        break;
    }
    case OpToolName1:
        t.Name = ShortString<40>(NameOfRecord(r, 1).view());
        break;
    case OpToolName2: {
        // Appends to the first part of the name, so OpToolName1, which replaces the name, has to
        // come before this record.
        const Str255 whole = Str255(t.Name.view()) + NameOfRecord(r, 2);
        t.Name = ShortString<40>(whole.view());
        break;
    }
    case OpTool6:
        t.PathKind = static_cast<uint8_t>(RoundOrZero(r.X));
        t.StepKind = static_cast<uint8_t>(RoundOrZero(r.Y));
        t.EVZ = r.Z;
        break;
    case OpTool7:
        t.VXY = r.X, t.FEt = r.Y, t.Off = r.Z;
        break;
    case OpTool8:
        t.Spd = r.X, t.StZ = r.Y;
        // Clamped before the narrowing cast: 70000 becomes 65535, where a plain cast to 16 bits
        // would wrap it to 4464.
        t.WSt = static_cast<uint16_t>(std::clamp<long>(std::lround(r.Z), 0, 65535));
        break;
    default:
        break;
    }
}

// A path start: a box marker, or for tool numbers above 1000 a cross with the bits of the number.
void DrawStartMarker(const TVectorRecord& r, uint16_t toolNumber, int16_t colour) {
    if (toolNumber <= 1000) {
        DrawMarker(13, r.X, r.Y);
        return;
    }
    int16_t x, y;
    WorldToScreen(r.X, r.Y, x, y);
    // The callers draw in the graphic view port and go on drawing after this, so its state is
    // saved here and restored at the end.
    const TViewPortState port = SaveViewPortState();
    ResetViewPort(); // screen coordinates
    DrawLine(static_cast<int16_t>(x - 5), y, static_cast<int16_t>(x + 6), y);
    DrawLine(x, static_cast<int16_t>(y - 5), x, y);
    // Tool 1005 gives 5, binary 101, so boxes 0 and 2 get colour 12 and the others 15. Bits 0 to 4
    // run along y from the cross, and bits 5 to 8 turn off to the left.
    const int bits = toolNumber - 1000;
    static const int offsets[9][2] = {{0, 0},   {0, 4},   {0, 8},    {0, 12},  {0, 16},
                                      {-4, 16}, {-8, 16}, {-12, 16}, {-16, 16}};
    for (int b = 0; b < 9; ++b) {
        const int16_t bx = static_cast<int16_t>(x + offsets[b][0]);
        const int16_t by = static_cast<int16_t>(y + offsets[b][1]);
        // Boxes that would cross the left edge of the graphic area are left out; as the row runs
        // to the left, all further ones would cross it too.
        if (bx - 2 < ScreenLayout.GraphicArea.left) break;
        SetFillStyle(1, (bits >> b) & 1 ? 12 : 15);
        SetColour((bits >> b) & 1 ? 12 : 15);
        DrawRectangle(static_cast<int16_t>(bx - 1), static_cast<int16_t>(by - 1),
                      static_cast<int16_t>(bx + 1), static_cast<int16_t>(by + 1));
        SetColour(colour);
        DrawFrame(static_cast<int16_t>(bx - 2), static_cast<int16_t>(by - 2),
                  static_cast<int16_t>(bx + 2), static_cast<int16_t>(by + 2));
    }
    RestoreViewPortState(port);
}

} // namespace

// Builds the list in one pass over the records. The variable count is both the number of finished
// objects and the index of the slot being filled, so records behind the last OpToolEnd land in a
// slot beyond the returned count. With draw set, the paths are drawn in the same pass.
int16_t ReadToolPathObjects(std::string_view file, std::vector<TToolPathObject>& objects,
                            bool draw) {
    // All slots are set back first, so nothing of an earlier read can survive behind the new
    // count.
    objects.assign(kToolPathObjectSlots, TToolPathObject{});
    for (int16_t i = 0; i < kToolPathObjectSlots; ++i)
        InitToolRecord(objects[i].Tool, LayerColour(i));
    std::vector<TVectorRecord> v;
    LoadRecords(file, v);
    int16_t count = 0;
    if (draw) {
        SetGraphViewPort();
        SetDrawModeColour(13, CurrentLayerColour());
    }
    for (int32_t i = 0; i < static_cast<int32_t>(v.size()); ++i) {
        const TVectorRecord& r = v[i];
        TToolPathObject& o = objects[count];
        switch (r.Op) {
        case OpExtentsMin:
            o.FirstRecord = i;
            break;
        case OpToolEnd:
            o.LastRecord = i;
            // At the limit count stays where it is, and further objects overwrite the slot just
            // behind the returned ones. The list therefore needs more slots than
            // kListedObjectLimit.
            if (count < kListedObjectLimit) {
                ++count;
                InitToolRecord(objects[count].Tool, LayerColour(count));
            }
            break;
        case OpLine:
        case OpLine3D:
            if (draw) LineToWorld(r.X, r.Y);
            break;
        case OpMove:
        case OpPoint:
            if (draw) {
                // The marker depends on the tool read so far, which works because the tool block
                // stands before the object's path.
                DrawStartMarker(r, o.Tool.WSt, o.Tool.Far);
                MoveToWorld(r.X, r.Y);
            }
            break;
        case OpLayer:
            // Layer numbers outside 0 to 50 do not change the colour, and numbers above
            // HighestLayer take that layer's colour.
            if (draw && r.X >= 0 && r.X <= 50)
                SetColour(LayerColour(static_cast<int16_t>(
                    std::min<float>(+r.X, static_cast<float>(LayerFiles.HighestLayer)))));
            break;
        default:
            if (r.Op >= OpTool1 && r.Op <= OpTool8) {
                ApplyObjectRecord(r, o.Tool);
                if (r.Op == OpTool2 && draw) SetColour(o.Tool.Far);
            }
            break;
        }
    }
    if (draw) {
        ResetDrawMode();
        ResetViewPort();
    }
    return count;
}

// Draws one object from FirstRecord up to the next OpToolEnd, without using LastRecord. A negative
// colour stands for the tool's own one. The editor passes 12 to highlight an object and -1 to show
// it normally again.
void DrawToolPathObject(std::string_view file, const TToolPathObject& object, int16_t colour) {
    std::vector<TVectorRecord> v;
    LoadRecords(file, v);
    const int16_t c = colour < 0 ? object.Tool.Far : colour;
    SetGraphViewPort();
    SetDrawModeColour(13, c);
    uint16_t tool = 0;
    for (int32_t i = object.FirstRecord; i < static_cast<int32_t>(v.size()); ++i) {
        const TVectorRecord& r = v[i];
        if (r.Op == OpToolEnd) break;
        // The tool number is taken from the file and not from object.Tool; until its record is met
        // it is 0, which gives the plain box marker.
        if (r.Op == OpTool8)
            tool = static_cast<uint16_t>(std::clamp<long>(std::lround(r.Z), 0, 65535));
        if (r.Op == OpLine || r.Op == OpLine3D) LineToWorld(r.X, r.Y);
        if (r.Op == OpMove || r.Op == OpPoint) {
            DrawStartMarker(r, tool, c);
            MoveToWorld(r.X, r.Y);
        }
    }
    ResetDrawMode();
    ResetViewPort();
}

// Writes the object with its OpToolEnd as a file of its own, which can then be read like a layer
// with one object. If no OpToolEnd follows, everything up to the end of the file is taken. The
// result is false when the file cannot be loaded or the target cannot be saved.
bool ExtractToolPathObject(std::string_view file, std::string_view target,
                           const TToolPathObject& object) {
    std::vector<TVectorRecord> v;
    if (!LoadRecords(file, v)) return false;
    std::vector<TVectorRecord> out;
    for (size_t i = static_cast<size_t>(std::max(object.FirstRecord, 0)); i < v.size(); ++i) {
        out.push_back(v[i]);
        if (v[i].Op == OpToolEnd) break;
    }
    return SaveRecords(target, out, false);
}

// Puts the records of another file in the place of the object. An empty replacement name leaves r
// empty, so the object is simply cut out, which is how objects are deleted. The object's range
// must come from the file as it is now.
bool ReplaceToolPathObject(std::string_view file, std::string_view replacement,
                           const TToolPathObject& object) {
    std::vector<TVectorRecord> v, r;
    if (!LoadRecords(file, v)) return false;
    if (!replacement.empty() && !LoadRecords(replacement, r)) return false;
    const size_t first = std::min(static_cast<size_t>(std::max(object.FirstRecord, 0)), v.size());
    // One past the object's last record, and at most the file's size: for an object of records 10
    // to 19 this is 20, and the rest of the file is copied from there.
    const size_t last = std::min(static_cast<size_t>(std::max(object.LastRecord, 0)) + 1, v.size());
    std::vector<TVectorRecord> out(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(first));
    out.insert(out.end(), r.begin(), r.end());
    // Starting at the larger of the two keeps records from being written twice when LastRecord
    // lies before FirstRecord.
    out.insert(out.end(), v.begin() + static_cast<std::ptrdiff_t>(std::max(first, last)), v.end());
    // Written beside the layer and put in its place only when complete.
    const Str255 backup = BackupFileName(Str255(file));
    if (!SaveRecords(backup.view(), out, false)) return false;
    RenameFileIfExists(backup.view(), file);
    return true;
}

// Writes the objects in the order of the list, whose ranges must still be those of the file. Loose
// records before the last object go first, then the objects, then what follows them. With record 0
// loose, A in 1 to 4, B in 5 to 8 and record 9 loose, the order B, A gives 0, 5 to 8, 1 to 4, 9.
bool RewriteLayerInObjectOrder(std::string_view file, const std::vector<TToolPathObject>& objects,
                               int16_t count) {
    std::vector<TVectorRecord> v;
    if (!LoadRecords(file, v)) return false;
    std::vector<bool> listed(v.size(), false);
    int32_t lastListed = -1;
    for (int16_t k = 0; k < count; ++k) {
        const TToolPathObject& o = objects[k];
        for (int32_t i = o.FirstRecord; i <= o.LastRecord && i < static_cast<int32_t>(v.size());
             ++i)
            listed[i] = true;
        // The furthest end of all objects, whatever their new order; records behind it keep their
        // place at the end of the file.
        lastListed = std::max(lastListed, o.LastRecord);
    }
    std::vector<TVectorRecord> out;
    out.reserve(v.size());
    for (int32_t i = 0; i <= lastListed && i < static_cast<int32_t>(v.size()); ++i)
        if (!listed[i]) out.push_back(v[i]);
    // The objects are drawn while they are copied, so they appear on the screen in their new
    // order.
    SetGraphViewPort();
    SetDrawModeColour(13, 12);
    for (int16_t k = 0; k < count; ++k) {
        const TToolPathObject& o = objects[k];
        for (int32_t i = o.FirstRecord; i <= o.LastRecord && i < static_cast<int32_t>(v.size());
             ++i) {
            out.push_back(v[i]);
            if (v[i].Op == OpLine || v[i].Op == OpLine3D)
                LineToWorld(v[i].X, v[i].Y);
            else if (v[i].Op == OpMove)
                MoveToWorld(v[i].X, v[i].Y);
        }
    }
    ResetDrawMode();
    ResetViewPort();
    for (int32_t i = lastListed + 1; i < static_cast<int32_t>(v.size()); ++i) out.push_back(v[i]);
    const Str255 a2 = WorkFile(kVekAR2);
    SaveRecords(a2.view(), out, false);
    std::vector<TToolPathObject> check;
    // The scratch file is read back before it may replace the layer. Both the number of objects
    // and the number of records must be unchanged; a range listed twice, for example, would make
    // the file longer. On a mismatch the layer stays as it was.
    if (ReadToolPathObjects(a2.view(), check, false) != count || out.size() != v.size()) {
        ShowInfo(GetText(58, -40));
        return false;
    }
    RenameFileIfExists(a2.view(), file);
    // The rename took the scratch file away, so an empty one is put in its place.
    CreateEmptyFile(a2.view());
    return true;
}

// Moves one object and shifts those in between by one place. From A B C D, current 3 and target 1
// give A D B C; current 0 and target 2 give B C A D. Afterwards current points to the moved
// object. Negative indexes do nothing, but the caller must keep target below the number of
// objects.
void MoveObjectTo(std::vector<TToolPathObject>& objects, int16_t& current, int16_t target) {
    if (current == target || current < 0 || target < 0) return;
    // Kept aside because the shift overwrites its slot. The two directions need different
    // algorithms, since source and destination overlap.
    const TToolPathObject moved = objects[current];
    if (target < current)
        std::move_backward(objects.begin() + target, objects.begin() + current,
                           objects.begin() + current + 1);
    else
        std::move(objects.begin() + current + 1, objects.begin() + target + 1,
                  objects.begin() + current);
    objects[target] = moved;
    current = target;
}

// Copies the object to another layer together with its stored operation, if it has one. This
// overwrites the scratch file kVekAR1.
bool CopyToolPathObjectTo(std::string_view file, const TToolPathObject& object,
                          std::string_view target) {
    const Str255 a1 = WorkFile(kVekAR1);
    if (!ExtractToolPathObject(file, a1.view(), object)) return false;
    // Counted before the copy is added, so it is the index that the first record of the copy gets.
    const int32_t at = VectorFileRecordCount(target);
    CopyVectorFileEx(a1.view(), target, 0, 12);
    // A negative position means that no operation is stored. Otherwise the operation is stored
    // anew for the copy; if that fails the copy's link is set to -1, so it does not go on pointing
    // to the original's entry and queue file.
    const int32_t position = GetCamOperationLink(file, object.FirstRecord);
    int32_t kind = 0, length = 0;
    Str255 queue;
    std::vector<uint8_t> data(4096);
    if (position >= 0 && ReadCamOperationRecord(position, kind, queue, length, data.data(),
                                                static_cast<int32_t>(data.size()))) {
        // The copy gets an entry and queue file of its own.
        if (!StoreCamOperation(kind, WorkFile(queue.view()).view(), data.data(), length, target,
                               at))
            SetCamOperationLink(target, at, -1);
    }
    return true;
}

// Removes the current object and reads the list again. The result is false only when the object is
// the last one, which has to stay.
bool DeleteToolPathObject(std::string_view file, std::vector<TToolPathObject>& objects,
                          int16_t& count, int16_t& current) {
    if (count <= 1) {
        ShowInfo(GetText(3911, -40) + "\r\n" + GetText(3911, -40));
        return false;
    }
    const TToolPathObject o = objects[current];
    const int32_t position = GetCamOperationLink(file, o.FirstRecord);
    // The queue file goes with the object, but only when no other listed object links to the same
    // stored operation; deleting it then would take that object's data away.
    if (position >= 0) {
        bool shared = false;
        for (int16_t k = 0; k < count && !shared; ++k)
            shared = k != current &&
                     GetCamOperationLink(file, objects[k].FirstRecord) == position &&
                     objects[k].FirstRecord != o.FirstRecord;
        int32_t kind = 0, length = 0;
        Str255 queue;
        std::vector<uint8_t> data(4096);
        if (!shared && ReadCamOperationRecord(position, kind, queue, length, data.data(),
                                              static_cast<int32_t>(data.size())))
            DeleteFileIfExists(WorkFile(queue.view()).view());
    }
    // Drawn before the cut, because the path is read from the file and is gone from it afterwards.
    DrawToolPathObject(file, o, Display.ForegroundColor);
    ReplaceToolPathObject(file, "", o);
    // The records behind the deleted object have moved up, so the old ranges no longer fit.
    count = ReadToolPathObjects(file, objects, false);
    // Deleting the last of three objects leaves count 2, and current goes from 2 to 1.
    if (current >= count) current = static_cast<int16_t>(std::max(count - 1, 0));
    return true;
}

// ---- The editor ----------------------------------------------------------------------------

namespace {

// State shared by the editor's functions. Objects holds ranges of the file Layer, of which the
// first Count are valid, and Current is an index into them. Changed tells the end of the session
// that the layer's count needs a refresh.
struct TEditor {
    std::vector<TToolPathObject> Objects;
    int16_t Count = 0, Current = 0;
    bool Changed = false;
    TPopupWindow ToolPanel, ListPanel;
    Str255 Layer;
};

void OpenToolPanel(TEditor& e) {
    e.ToolPanel = TPopupWindow{};
    e.ToolPanel.x1 = static_cast<int16_t>(Win.ScreenMaxX - 184);
    e.ToolPanel.x2 = Win.ScreenMaxX;
    e.ToolPanel.y1 = 0;
    e.ToolPanel.y2 = static_cast<int16_t>(ScreenLayout.GraphicArea.top + 80);
    // Rounded up to whole text lines: a y2 of 100 gives 7.
    e.ToolPanel.lineCount = static_cast<int16_t>((e.ToolPanel.y2 + 15) / 16);
    OpenPopup(e.ToolPanel);
    DrawPopupFrame(e.ToolPanel, Str255());
}

// Opens the list one pixel below the tool panel and equally wide, so both positions have to change
// together.
void OpenListPanel(TEditor& e) {
    e.ListPanel = TPopupWindow{};
    e.ListPanel.x1 = static_cast<int16_t>(Win.ScreenMaxX - 184);
    e.ListPanel.x2 = Win.ScreenMaxX;
    e.ListPanel.y1 = static_cast<int16_t>(ScreenLayout.GraphicArea.top + 81);
    e.ListPanel.lineCount = 11;
    e.ListPanel.y2 = static_cast<int16_t>(e.ListPanel.y1 + 11 * 16 - 1);
    OpenPopup(e.ListPanel);
    DrawPopupFrame(e.ListPanel, GetText(2116, -39));
}

// Shows up to nine objects, starting four before the current one. With Current 6 these are the
// numbers 3 to 11, as far as they exist; near the start of the list the current one stands higher
// up. The tool panel must be open, since the current tool's profile is drawn into it.
void DrawList(TEditor& e) {
    const int16_t left = static_cast<int16_t>(e.ListPanel.x1 + 2);
    const int16_t top = static_cast<int16_t>(e.ListPanel.y1 + 24);
    SetFillStyle(1, 260);
    SetColour(260);
    DrawRectangle(left, top, static_cast<int16_t>(e.ListPanel.x2 - 2),
                  static_cast<int16_t>(e.ListPanel.y2 - 2));
    int row = 0;
    for (int k = e.Current - 4; k < e.Count && row < 9; ++k) {
        if (k < 0) continue;
        const TToolPathObject& o = e.Objects[k];
        const int16_t y = static_cast<int16_t>(top + row * 16);
        const bool current = k == e.Current;
        if (current) {
            SetFillStyle(1, 15);
            SetColour(15);
            DrawRectangle(left, y, static_cast<int16_t>(e.ListPanel.x2 - 2),
                          static_cast<int16_t>(y + 15));
            DrawToolProfile(static_cast<int16_t>(e.ToolPanel.x1 + 4),
                            static_cast<int16_t>(e.ToolPanel.y1 + 28),
                            static_cast<int16_t>(e.ToolPanel.x2 - 4),
                            static_cast<int16_t>(e.ToolPanel.y2 - 4), o.Tool, 4);
        }
        SetColour(current ? 12 : 274);
        const Str255 number(std::to_string(k + 1));
        DrawTextSmall(left, y, number);
        // At least 20 pixels are kept for the number, so rows with short numbers stay aligned.
        int16_t x = static_cast<int16_t>(left + std::max<int>(20, TextWidthSmall(number) + 4));
        SetFillStyle(1, o.Tool.Far);
        SetColour(o.Tool.Far);
        DrawRectangle(x, static_cast<int16_t>(y + 2), static_cast<int16_t>(x + 13),
                      static_cast<int16_t>(y + 13));
        x = static_cast<int16_t>(x + 16);
        DrawNamedBitmap(x, y, 16, 16, PathKindPictureKey(o.Tool.PathKind), host::RopSrcCopy);
        x = static_cast<int16_t>(x + 18);
        if (o.Tool.StepKind) {
            DrawNamedBitmap(x, y, 16, 16, Str255("SpanTiefen"), host::RopSrcCopy);
            x = static_cast<int16_t>(x + 18);
        }
        // The name has no fixed width left after the pictures, so it loses characters at its end
        // until it fits into the row.
        Str255 name(o.Tool.Name.view());
        TrimTrailingBlanks(name);
        while (name.len > 0 && x + TextWidthSmall(name) > left + 176) --name.len;
        SetColour(current ? 12 : 274);
        DrawTextSmall(x, y, name);
        ++row;
    }
}

// Makes another object the current one: the old one gets its own colour back, then the new one is
// drawn in colour 12. Target must be a valid index.
void Select(TEditor& e, int16_t target) {
    DrawToolPathObject(e.Layer.view(), e.Objects[e.Current], -1);
    e.Current = target;
    DrawToolPathObject(e.Layer.view(), e.Objects[e.Current], 12);
    DrawList(e);
}

// To be called after each change that moves records. Current is pulled back into the list, or to 0
// when the list is empty.
void Reread(TEditor& e, bool draw) {
    e.Count = ReadToolPathObjects(e.Layer.view(), e.Objects, draw);
    if (e.Current >= e.Count) e.Current = static_cast<int16_t>(std::max(e.Count - 1, 0));
}

void FitAndPaint() {
    SetWorldWindow(View.WorkArea);
    DrawDrawingArea();
}

// The stored operation of the current object: its position and kind (0 none).
int32_t StoredKind(TEditor& e, int32_t& position, Str255& queue, std::vector<uint8_t>& data,
                   int32_t& length) {
    position = GetCamOperationLink(e.Layer.view(), e.Objects[e.Current].FirstRecord);
    int32_t kind = 0;
    // The buffer is zeroed, so callers get defined bytes even when nothing could be read. In that
    // case kind stays 0 although position may be valid.
    data.assign(4096, 0);
    length = 0;
    if (position >= 0)
        ReadCamOperationRecord(position, kind, queue, length, data.data(),
                               static_cast<int32_t>(data.size()));
    return kind;
}

// Collects any number of moves on a copy of the list and writes the file once, when OK is chosen.
// Every other way out drops the moves.
void OrderSubmenu(TEditor& e) {
    std::vector<TToolPathObject> copy = e.Objects;
    int16_t current = e.Current;
    bool moved = false;
    for (;;) {
        TIconMenu m;
        InitIconMenuBox(m);
        m.x = static_cast<int16_t>(Win.ScreenMaxX - 184);
        m.y = static_cast<int16_t>(e.ListPanel.y2 + 2);
        m.title = ShortString<49>(GetText(2120, -39).view());
        static const struct {
            int16_t text;
            const char* key;
        } entries[] = {{2117, "Nummer"},   {1491, "KopAusLayer"}, {1492, "LayVersc"},
                       {1500, "Sort1Vor"}, {1501, "Sort1Hinten"}, {787, "OK"}};
        for (int k = 0; k < 6; ++k) {
            m.texts[k] = ShortString<49>(GetText(entries[k].text, -39).view());
            m.keys[k] = ShortString<20>(entries[k].key);
            m.states[k] = 1;
        }
        // OK keeps the state 3 until something has moved, and choosing it before that has no
        // effect.
        m.states[5] = moved ? 1 : 3;
        // DrawList shows the list in e, so the working copy is swapped in for the drawing and
        // swapped out again right after it.
        std::swap(e.Objects, copy);
        std::swap(e.Current, current);
        DrawList(e);
        std::swap(e.Objects, copy);
        std::swap(e.Current, current);
        RunIconMenuBox(m, 20, 0, 0, 176);
        switch (m.result) {
        case 1: {
            // The dialog counts positions from 1, the list from 0: an entered 3 becomes target 2.
            float p = static_cast<float>(current + 1);
            uint8_t result = 0;
            StepperDialog(GetText(845, -39), static_cast<int16_t>(m.x / 8),
                          static_cast<int16_t>(m.y / 16), false, p, 1, static_cast<float>(e.Count),
                          1, 0, result);
            const int16_t target = static_cast<int16_t>(std::lround(p) - 1);
            if (result != 3 && target != current && target >= 0 && target < e.Count) {
                MoveObjectTo(copy, current, target);
                moved = true;
            }
            break;
        }
        case 2:
            if (current >= 1) MoveObjectTo(copy, current, 0), moved = true;
            break;
        case 3:
            if (current < e.Count - 1)
                MoveObjectTo(copy, current, static_cast<int16_t>(e.Count - 1)), moved = true;
            break;
        case 4:
            if (current > 0)
                MoveObjectTo(copy, current, static_cast<int16_t>(current - 1)), moved = true;
            break;
        case 5:
            if (current < e.Count - 1)
                MoveObjectTo(copy, current, static_cast<int16_t>(current + 1)), moved = true;
            break;
        case 6:
            if (!moved) break;
            // The copy still holds the ranges of the unchanged file, as the rewrite needs them.
            // They are outdated once it succeeds, so the list is read again.
            if (RewriteLayerInObjectOrder(e.Layer.view(), copy, e.Count)) {
                e.Current = current;
                Reread(e, false);
                e.Changed = true;
            }
            return;
        default:
            // A repaint only shows the menu again; other results leave without writing.
            if (m.result != IconMenuRepainted) return;
        }
    }
}

// Shows the current object in several views. Most of them read kVekAR1, so the caller must have
// extracted the object into it before.
void ViewSubmenu(TEditor& e) {
    const Str255 a1 = WorkFile(kVekAR1);
    FitAndPaint();
    DrawToolPathObject(e.Layer.view(), e.Objects[e.Current], -1);
    for (;;) {
        TIconMenu m;
        InitIconMenuBox(m);
        m.x = static_cast<int16_t>(Win.ScreenMaxX - 184);
        m.y = static_cast<int16_t>(e.ListPanel.y2 + 2);
        m.title = ShortString<49>(GetText(2118, -39).view());
        static const struct {
            int16_t text;
            const char* key;
        } entries[] = {{1667, "FrSpur"},
                       {1668, "MarkAussp"},
                       {1669, "MarkLevel"},
                       {1670, "ZeigePos3DZ"},
                       {1671, "ProjNormZoom"}};
        for (int k = 0; k < 5; ++k) {
            m.texts[k] = ShortString<49>(GetText(entries[k].text, -39).view());
            m.keys[k] = ShortString<20>(entries[k].key);
            m.states[k] = 1;
        }
        RunIconMenuBox(m, 20, 0, 0, 176);
        switch (m.result) {
        case 1:
            // The view is redrawn without the tool panel; DrawList then fills the reopened panel
            // with the tool's profile again.
            ClosePopup(e.ToolPanel);
            RedrawViewRepeating(a1, 13);
            OpenToolPanel(e);
            DrawList(e);
            break;
        case 2: // the deepest parts in their own colour
            ShowFileDepthView(a1.view(), false);
            break;
        case 3: // the depth bands the user sets
            ShowFileDepthView(a1.view(), true);
            break;
        case 4:
            ShowPositionAlongPath(a1.view());
            break;
        case 5:
            SharedDialogs.Show3DPathView(72);
            break;
        default:
            if (m.result != IconMenuRepainted) return;
        }
    }
}

// Selects the object whose path start lies nearest to the mouse point; the lines themselves do not
// count.
void PickObject(TEditor& e) {
    std::vector<TVectorRecord> v;
    LoadRecords(e.Layer.view(), v);
    int16_t object = 0, best = 0;
    float nearest = 9999.0f;
    const float mx = View.MouseWorldPoint.X, my = View.MouseWorldPoint.Y;
    for (const TVectorRecord& r : v) {
        // Counts objects in the same way and with the same limit as ReadToolPathObjects, so the
        // number fits the list.
        if (r.Op == OpToolEnd && object < kListedObjectLimit) ++object;
        if (r.Op != OpMove && r.Op != OpPoint) continue;
        // The distance is the larger of the two axis distances: a start 3 to the side and 4 up is
        // 4 away, not 5.
        const float d = std::max(std::fabs(r.X - mx), std::fabs(r.Y - my));
        if (d < nearest) nearest = d, best = object;
    }
    // Starts behind the last OpToolEnd count as one object more than the list has, so the index is
    // pulled back.
    if (best >= e.Count) best = static_cast<int16_t>(std::max(e.Count - 1, 0));
    Select(e, best);
}

// Repeats the operation stored with the current object, using its queue file as the input. Without
// a stored position nothing happens, and a position without readable data gives only a message.
void RunStoredOperation(TEditor& e) {
    int32_t position, length;
    Str255 queue;
    std::vector<uint8_t> data;
    const int32_t kind = StoredKind(e, position, queue, data, length);
    if (position < 0) return;
    ClosePopup(e.ToolPanel);
    const Str255 a1 = WorkFile(kVekAR1);
    // A copy, so the range stays at hand whatever happens to the list during the run.
    const TToolPathObject o = e.Objects[e.Current];
    if (kind == 0) {
        ShowInfo(Str255("Keine Daten!"));
    } else if (kind == CamOpLayeredMilling) {
        CopyFileInOneBlock(WorkFile(queue.view()).view(), a1.view());
        // The stored settings become the current ones, so that the run repeats them.
        TLayeredMillingRecord stored{};
        std::memcpy(&stored, data.data(), std::min(data.size(), sizeof stored));
        // Only the five stored fields are replaced, and the rest of the general settings stays.
        // The changed group is written before the run and remains in force after it.
        TGeneralSettings g = ReadGroup<TGeneralSettings>();
        g.DepthOffset = stored.DepthOffset;
        g.DepthStep = stored.DepthStep;
        g.PassRule = stored.PassRule;
        g.EntryAngle = stored.EntryAngle;
        g.PathByPath = stored.PathByPath;
        WriteGroup(g);
        // The old queue file is deleted and the object replaced only when the run succeeds;
        // otherwise the object keeps both.
        if (LayeredMilling(true)) {
            DeleteFileIfExists(WorkFile(queue.view()).view());
            ReplaceToolPathObject(e.Layer.view(), a1.view(), o);
        }
    } else if (kind == CamOpRadiusCorrection) {
        CopyFileInOneBlock(WorkFile(queue.view()).view(), a1.view());
        WriteParamGroup(kCamOpGroup, data.data(), 119);
        // Unlike layered milling, this puts nothing in the place of the old object: it is erased
        // on the screen and cut out of the layer.
        if (RadiusCorrectionForEditor()) {
            DeleteFileIfExists(WorkFile(queue.view()).view());
            DrawToolPathObject(e.Layer.view(), o, Display.ForegroundColor);
            ReplaceToolPathObject(e.Layer.view(), "", o);
            FitAndPaint();
        }
    }
    Reread(e, false);
    OpenToolPanel(e);
    e.Changed = true;
}

// Runs one entry of the main menu, numbered from 1. The reference o points into the list, so it
// must not be used once Reread has filled the list anew.
void RunEntry(TEditor& e, int chosen) {
    const Str255 a1 = WorkFile(kVekAR1);
    TToolPathObject& o = e.Objects[e.Current];
    switch (chosen) {
    case 1:
        if (e.Current > 0) Select(e, 0);
        break;
    case 2:
        if (e.Current < e.Count - 1) Select(e, static_cast<int16_t>(e.Count - 1));
        break;
    case 3:
        if (e.Current > 0) Select(e, static_cast<int16_t>(e.Current - 1));
        break;
    case 4:
        if (e.Current < e.Count - 1) Select(e, static_cast<int16_t>(e.Current + 1));
        break;
    case 5:
        if (e.Count > 1) OrderSubmenu(e);
        break;
    case 6:
        if (DeleteToolPathObject(e.Layer.view(), e.Objects, e.Count, e.Current)) e.Changed = true;
        break;
    case 7: {
        int16_t layer = LayerFiles.ActiveLayer;
        ExtractToolPathObject(e.Layer.view(), a1.view(), o);
        // Choosing the active layer itself makes no copy.
        if (SharedDialogs.ChooseLayer(layer) && layer != LayerFiles.ActiveLayer) {
            CopyToolPathObjectTo(e.Layer.view(), o, LayerFileName(layer).view());
            RefreshLayerCount(layer);
        }
        break;
    }
    case 8:
        // The object goes out to kVekAR1, the milling runs on it, and the file then takes the
        // object's place in the layer.
        ExtractToolPathObject(e.Layer.view(), a1.view(), o);
        ClosePopup(e.ToolPanel);
        LayeredMilling(true);
        ReplaceToolPathObject(e.Layer.view(), a1.view(), o);
        Reread(e, false);
        OpenToolPanel(e);
        e.Changed = true;
        break;
    case 9: {
        // The tool editor gets a full array of kToolCount tools, so the places behind the objects
        // are filled with default tools in the layer colours.
        std::vector<TToolRecord> tools(kToolCount);
        for (int16_t k = 0; k < kToolCount; ++k) {
            if (k < e.Count)
                tools[k] = e.Objects[k].Tool;
            else
                InitToolRecord(tools[k], LayerColour(k));
        }
        int16_t index = e.Current;
        const bool ok = EditToolArray(GetText(1509, -39), tools.data(), index,
                                      static_cast<int16_t>(e.Count - 1), 0);
        if (index >= 0 && index < e.Count) e.Current = index;
        if (ok) {
            // A handle of 0 means that the layer could not be opened; the loop and the closing are
            // then skipped.
            uint16_t handle = 0;
            OpenDataFile(e.Layer.view(), 1, handle, 2);
            for (int16_t k = 0; k < e.Count && handle; ++k) {
                e.Objects[k].Tool = tools[k];
                // The tool block starts with the fifth record of the object and is rewritten in
                // place. The ranges are kept, and only the tools in the list are updated.
                RewriteToolBlock(handle, e.Objects[k].FirstRecord + 4, tools[k]);
            }
            if (handle) CloseDataFile(handle);
            e.Changed = true;
        }
        DrawList(e);
        break;
    }
    case 10:
        SortToolBlocksOfFile(e.Layer.view());
        // Sorting moves whole blocks, so both the ranges and the order of the list are outdated.
        Reread(e, false);
        e.Changed = true;
        break;
    case 11:
        // ViewSubmenu expects the object in this scratch file.
        ExtractToolPathObject(e.Layer.view(), a1.view(), o);
        ClosePopup(e.ListPanel);
        ClosePopup(e.ToolPanel);
        OpenToolPanel(e);
        OpenListPanel(e);
        DrawList(e);
        ViewSubmenu(e);
        ClosePopup(e.ListPanel);
        FitAndPaint();
        DrawVectorFile(e.Layer, 13, CurrentLayerColour(), 0);
        OpenListPanel(e);
        break;
    case 12: {
        const int32_t position = GetCamOperationLink(e.Layer.view(), o.FirstRecord);
        if (position >= 0) ShowCamOperationInfo(position);
        break;
    }
    case 13: {
        int32_t position, length;
        Str255 queue;
        std::vector<uint8_t> data;
        const int32_t kind = StoredKind(e, position, queue, data, length);
        // Only for an object that has both depth steps and a stored operation: the path kept in
        // the queue file takes its place again. The queue file is copied to kVekAR1 before it is
        // deleted.
        if (kind != 0 && o.Tool.StepKind) {
            CopyFileInOneBlock(WorkFile(queue.view()).view(), a1.view());
            DeleteFileIfExists(WorkFile(queue.view()).view());
            ClosePopup(e.ToolPanel);
            ReplaceToolPathObject(e.Layer.view(), a1.view(), o);
            Reread(e, false);
            OpenToolPanel(e);
            e.Changed = true;
        }
        break;
    }
    case 14:
        RunStoredOperation(e);
        break;
    default:
        break;
    }
}

} // namespace

// Runs the editor on the current layer. Each round highlights the current object, builds the menu
// to fit it, turns keys and clicks into entries, and hands the choice to RunEntry. A menu result
// of 0 ends it.
void RunCamDataEditor() {
    TEditor e;
    e.Layer = CurrentLayerFileName();
    // The editor needs at least one object to be current, so a layer without tool records is
    // refused.
    if (!FileHasToolRecords(e.Layer.view())) {
        ShowError(GetText(508, -255));
        return;
    }
    // Marked paths are held in kVekAR1, which the editor uses as scratch, so they go back into the
    // layer before anything overwrites them.
    if (Drawing.MarkActive) {
        CopyVectorFileEx(WorkFile(kVekAR1).view(), e.Layer.view(), 4, CurrentLayerColour());
        DropSelection();
    }
    HideMouseCursor();
    FitAndPaint();
    OpenToolPanel(e);
    OpenListPanel(e);
    e.Count = ReadToolPathObjects(e.Layer.view(), e.Objects, true);
    // Taken once, before the first command can change the file.
    SaveUndoSnapshot(4);
    for (;;) {
        // A command may have drawn over the highlight and the panels, so all are drawn again in
        // each round.
        DrawToolPathObject(e.Layer.view(), e.Objects[e.Current], 12);
        DrawPopupFrame(e.ToolPanel, Str255());
        DrawPopupFrame(e.ListPanel, GetText(2116, -39));
        DrawList(e);
        int32_t position, length;
        Str255 queue;
        std::vector<uint8_t> data;
        const int32_t kind = StoredKind(e, position, queue, data, length);
        const bool depths = e.Objects[e.Current].Tool.StepKind != 0;
        TIconMenu m;
        InitIconMenuBox(m);
        m.dim = 0;
        m.x = static_cast<int16_t>(Win.ScreenMaxX - 184);
        m.y = static_cast<int16_t>(e.ListPanel.y2 + 2);
        // Arrow keys end the menu with IconMenuNavigation and are turned into the entries 1 to 4
        // below.
        m.closeOnArrows = 1;
        m.title = ShortString<49>(GetText(2119, -39).view());
        static const struct {
            int16_t text;
            const char* literal;
            const char* key;
        } entries[] = {{1491, nullptr, "D_Erster"},
                       {1492, nullptr, "D_Letzter"},
                       {1500, nullptr, "D_Vorher"},
                       {1501, nullptr, "D_Naechster"},
                       {2120, nullptr, "SortUmkehr"},
                       {2014, nullptr, "Loeschen"},
                       {2121, nullptr, "Kopieren_W"},
                       {2122, nullptr, "SpanTiefen"},
                       {1683, nullptr, "Werkzeug"},
                       {2622, nullptr, "Werkzeug"},
                       {2118, nullptr, "GRAFIKNEU"},
                       {1455, nullptr, "VumoInfo"},
                       {0, "Spantiefen l\xF6schen", "SpanTiefen"},
                       {0, "Edit", "AUSWAHL"}};
        for (int k = 0; k < 14; ++k) {
            m.texts[k] = entries[k].literal ? ShortString<49>(entries[k].literal)
                                            : ShortString<49>(GetText(entries[k].text, -39).view());
            m.keys[k] = ShortString<20>(entries[k].key);
            m.states[k] = k < 4 ? 1 : k < 11 ? 0x41 : 0x21;
        }
        if (depths) m.states[7] = 0x43;
        // Information and repeating need a stored operation. The entry after information, which
        // removes the depths, needs depth steps as well.
        if (kind == 0) m.states[11] = 0x23, m.states[13] = 0x23;
        if (kind == 0 || !depths) m.states[12] = 0x23;
        RunIconMenuBox(m, 20, -3, 0, 176);
        int chosen = m.result;
        // Home and End go to the first and last object, Up and Page Up to the previous one, and
        // any other navigation key to the next one.
        if (chosen == IconMenuNavigation) {
            const uint8_t key = Track.KeyCode;
            chosen = key == KeyHome                     ? 1
                     : key == KeyEnd                    ? 2
                     : (key == KeyUp || key == KeyPgUp) ? 3
                                                        : 4;
            // Cleared so that the key is not acted on a second time.
            Track.KeyCode = kNoKey;
        }
        // The screen has changed under the menu, so the drawing and the objects are painted again
        // and the list is read with them.
        if (ScreenFrame.ScreenState != 0) {
            FitAndPaint();
            Reread(e, true);
        }
        // A click into the drawing picks an object, a click elsewhere does nothing; in both cases
        // the menu comes back.
        if (chosen == IconMenuClickOutside) {
            const TAreaRecord& g = ScreenLayout.GraphicArea;
            if (Cursor.MouseX >= g.left && Cursor.MouseX <= g.right && Cursor.MouseY >= g.top &&
                Cursor.MouseY <= g.bottom) {
                TrackMouseInView();
                PickObject(e);
            }
            continue;
        }
        if (chosen == 0) break;
        RunEntry(e, chosen);
    }
    ClosePopup(e.ListPanel);
    ClosePopup(e.ToolPanel);
    // The layer's count is refreshed only when a command changed the file.
    if (e.Changed) RefreshCurrentLayerCount();
    RedrawViewKind(2);
}

} // namespace vumo
