/*
 * Finds what a relief object is and where its records lie. Two static tables are keyed by the
 * object's code: one gives its names and its edit and recompute entries, the other the settings of
 * the generators on the common frame. The object store works on layer files read whole into record
 * vectors, changed in memory and written back. An object is known there solely by the number coded
 * in the Z of its path starts, so gathering, replacing and counting all go through
 * ReliefObjectNumber, and the first two through ObjectRuns as well. Editing a selection scans its
 * number, looks up the kind and calls that kind's entry.
 */
#include "relief/generators/ReliefObjects.h"

#include "platform/HMessages.h"
#include "relief/core/GeneratorInput.h"
#include "relief/generators/Chain.h"
#include "relief/generators/CharProjection.h"
#include "relief/generators/ContourCylinder.h"
#include "relief/generators/ContourGradient.h"
#include "relief/generators/Cord.h"
#include "relief/generators/DirectionalSurface.h"
#include "relief/generators/DomedSurface.h"
#include "relief/generators/EdgePlane.h"
#include "relief/generators/Ellipse.h"
#include "relief/generators/GuideCurveSurface.h"
#include "relief/generators/Hammer.h"
#include "relief/generators/InsertObjectLayer.h"
#include "relief/generators/InsertRelief.h"
#include "relief/generators/Line3D.h"
#include "relief/generators/LineBlend.h"
#include "relief/generators/LineEngrave.h"
#include "relief/generators/LineGradient.h"
#include "relief/generators/LineSweep.h"
#include "relief/generators/MirrorCrest.h"
#include "relief/generators/MirrorSection.h"
#include "relief/generators/MirrorSurface.h"
#include "relief/generators/OrnamentPoint.h"
#include "relief/generators/PatternAlongLine.h"
#include "relief/generators/PatternInContour.h"
#include "relief/generators/PolyBlend.h"
#include "relief/generators/PolyRadius.h"
#include "relief/generators/ReliefGradient.h"
#include "relief/generators/Sand.h"
#include "relief/generators/ScaleSmooth.h"
#include "relief/generators/Sculpt.h"
#include "relief/generators/Slope.h"
#include "relief/generators/Spiral.h"
#include "relief/generators/Surface.h"
#include "relief/generators/Surface3D.h"
#include "relief/generators/TwistedBand.h"
#include "relief/generators/WallLattice.h"
#include "relief/generators/Weave.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/FeatureExamine.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/Selection.h"

#include <algorithm>
#include <set>

namespace vumo {

// ---- The kinds ---------------------------------------------------------------------------------

namespace {
// The kinds' names in the catalogues: one message per code from the first.
constexpr int16_t kFirstKindCode = -995, kFirstKindName = 5460;
} // namespace

// The position of a row is its key: FindReliefObjectKind computes the index from the code, so the
// rows must run from -995 to -957 without a gap, and a new kind belongs at the end together with a
// wider range check there. Names such as the one of -994 are written as two literals because a hex
// escape takes in every hex digit that follows; unsplit, the "c" of "che" would become part of the
// character code. The table is static and constant, so pointers to its rows stay valid.
const std::vector<TReliefObjectKind>& ReliefObjectKinds() {
    // Type names in the program's code page (ä 0x84, ü 0x81).
    static const std::vector<TReliefObjectKind> kKinds = {
        {-995, "SCHR\x8EG", "Schr\x84ge 3Pt./4Pt.", ReEditClosed, EditSlopeEntry,
         RecomputeSlopeObject},
        {-994, "SPIEGF",
         "Spiegelfl\x84"
         "che",
         ReEditClosed, EditMirrorSurfaceObject, RecomputeMirrorSurfaceObject},
        {-993, "RANDFL",
         "Rand + Planfl\x84"
         "che",
         ReEditClosed, EditEdgePlaneObject, RecomputeEdgePlaneObject},
        {-992, "STRECK", "Strecke / Zylinder", ReEditAny, EditLineSweepObject,
         RecomputeLineSweepObject},
        {-991, "LINIEA", "Linien-Ausgleich", ReEditClosed, EditLineBlendObject,
         RecomputeLineBlendObject},
        {-990, "RELIEF", "Relief einf\x81gen", ReEditClosed, EditInsertReliefEntry,
         RecomputeInsertReliefObject},
        {-989, "ELLIPS", "Ellipse", ReEditPoints, EditEllipseEntry, RecomputeEllipseObject},
        {-988, "VERLAU", "Verlauf", ReEditClosed, EditGradientObject, RecomputeGradientObject},
        {-987, "KOZYLI", "Zylinder in Kontur", ReEditClosed, EditContourCylinderObject,
         RecomputeContourCylinderObject},
        {-986, "LINVER", "Linien-Verlauf", ReEditOpen, EditLineGradientObject,
         RecomputeLineGradientObject},
        {-985, "SURFA2", "Spiegel - Schnitt", ReEditClosed, EditMirrorSectionObject,
         RecomputeMirrorSectionObject},
        {-984, "GITTER", "Gitter", ReEditClosed, EditLatticeObject, RecomputeLatticeObject},
        {-983, "LINGRA", "LINE - Grav", ReEditAny, EditLineEngraveObject,
         RecomputeLineEngraveObject},
        {-982, "SURFA3", "Spiegel - Scheitel", ReEditClosed, EditMirrorCrestObject,
         RecomputeMirrorCrestObject},
        {-981, "RMAUER", "Mauer", ReEditClosed, EditWallObject, RecomputeWallObject},
        {-980, "SURFAS", "Surface", ReEditClosed, EditSurfaceObject, RecomputeSurfaceObject},
        {-979, "SAND__", "Sand", ReEditClosed, EditSandObject, RecomputeSandObject},
        {-978, "ORNPKT", "Ornamentpunkt", ReEditPoints, EditOrnamentPointObject,
         RecomputeOrnamentPointObject},
        {-977, "STREKA", "Char.Projektion", ReEditAny, EditCharProjectionObject,
         RecomputeCharProjectionObject},
        {-976, "RSSKAL", "skalieren / gl\x84tten", ReEditAny, EditScaleSmoothObject,
         RecomputeScaleSmoothObject},
        {-975, "KONTUR", "Kontur-Verlauf", ReEditClosed, EditContourGradientObject,
         RecomputeContourGradientObject},
        {-974, "EINF\x9AG", "Obj.Layer einf\x81gen", ReEditAny, EditInsertObjectLayerObject,
         RecomputeInsertObjectLayerObject},
        {-973, "FLAE3D", "n.u.", ReEditAny, EditSurface3DObject, RecomputeSurface3DObject},
        {-972, "POLYRA", "Polyradius", ReEditAny, EditPolyRadiusObject, RecomputePolyRadiusObject},
        {-971, "SURFAR",
         "Richtungsfl\x84"
         "che",
         ReEditClosed, EditDirectionalSurfaceObject, RecomputeDirectionalSurfaceObject},
        // The stored poly blend carries its net behind the outline: its entry splits it off and
        // tests the outline.
        {-970, "POLYLA", "Poly Ausgleich", ReEditAny, EditPolyBlendObject,
         RecomputePolyBlendObject},
        {-969, "KORDEL", "Kordel", ReEditAny, EditCordObject, RecomputeCordObject},
        {-968, "BALLFL",
         "Ballige Fl\x84"
         "che",
         ReEditAny, EditDomedSurfaceObject, RecomputeDomedSurfaceObject},
        {-967, "LINE3D", "3D-Linie(n)", ReEditAny, EditLine3DObject, RecomputeLine3DObject},
        {-966, "RKETTE", "Kette", ReEditAny, EditChainObject, RecomputeChainObject},
        {-965, "MUSTFL", "Muster in Kontur", ReEditAny, EditPatternInContourObject,
         RecomputePatternInContourObject},
        {-964, "RWEAVE", "Weave", ReEditAny, EditWeaveObject, RecomputeWeaveObject},
        {-963, "RSCHNE", "Schnecke", ReEditAny, EditSpiralObject, RecomputeSpiralObject},
        {-962, "HAMMER", "Hammereffekt", ReEditAny, EditHammerObject, RecomputeHammerObject},
        {-961, "RWEAS1", "Weave 1 Line", ReEditAny, EditWeaveLineObject, RecomputeWeaveLineObject},
        {-960, "MUSTLI", "Muster entlang Linie", ReEditAny, EditPatternAlongLineObject,
         RecomputePatternAlongLineObject},
        {-959, "LEITKU",
         "Leitkurven Fl\x84"
         "che",
         ReEditAny, EditGuideCurveSurfaceObject, RecomputeGuideCurveSurfaceObject},
        {-958, "SCULPT", "n.u.", ReEditAny, EditSculptObject, RecomputeSculptObject},
        {-957, "DREHBA", "Gedrehtes Band", ReEditAny, EditTwistedBandObject,
         RecomputeTwistedBandObject},
    };
    return kKinds;
}

const TReliefObjectKind* FindReliefObjectKind(int16_t code) {
    // Both bounds are needed before the subtraction below is used as an index; the upper one must
    // move with the last row of the table. Other codes give null, which callers in this document
    // test for.
    if (code < -995 || code > -957) return nullptr;
    // Code -995 gives index 0, -970 gives 25 and -957 gives 38, the last of the 39 rows.
    return &ReliefObjectKinds()[static_cast<size_t>(code + 995)];
}

// The message number follows the code in step: -995 reads message 5460, -970 reads 5485 and -957
// reads 5498. The messages must therefore keep the same order as the rows of ReliefObjectKinds. A
// code outside the table asks for no message and becomes "n.u.".
ShortString<20> GetReliefObjectTypeName(int16_t code) {
    const TReliefObjectKind* k = FindReliefObjectKind(code);
    // The catalogue's name in the language of the interface; the table's German one without it.
    std::string name =
        k ? GetText(int16_t(kFirstKindName + code - kFirstKindCode), -20).str() : "n.u.";
    if (k && name.empty()) name = k->TypeName;
    // The result has a fixed width of 20 bytes: shorter names are filled with blanks (the table's
    // "Ellipse" gets 13) and longer ones are cut. "Muster entlang Linie" fills the width exactly.
    name.resize(20, ' ');
    return ShortString<20>(name);
}

// ---- The generators built on the common frame
// ----------------------------------------------------

const std::vector<TGeneratorMember>& GeneratorMembers() {
    // code, commands, help, selection mode, test, value, failure, re-edit only, joining, net file,
    // logic flags, profile, snapshot, preview, cached
    static const std::vector<TGeneratorMember> kMembers = {
        {-992, 1724, 0, 1724, 1, SelectionAnyResult, 0, FailureSilent, false, JoinAfterKernel,
         nullptr, 0, true, true, true, true},
        {-979, 0, 0, 1823, 0, SelectionOnly, 1, FailureError, false, JoinAfterKernel, nullptr, 0,
         false, true, true, true},
        {-994, 1722, 0, 1722, 0, SelectionOnly, 1, FailureInfo, false, JoinBeforeKernel, nullptr,
         384, true, true, true, true},
        // Scale and smooth works on the relief below it: the snapshot keeps the user's relief
        // while its previews smooth a copy, and no raster is replayed.
        {-976, 1773, 0, 1773, 0, SelectionNot, 0, FailureError, false, JoinAfterKernel, nullptr, 0,
         false, true, true, false},
        {-985, 1735, 0, 1735, 0, SelectionOnly, 1, FailureError, false, JoinAfterKernel, nullptr, 0,
         false, true, true, true},
        {-990, 1769, 1829, 0, 0, SelectionOnly, 1, FailureSilent, true, JoinNone, nullptr, 0, false,
         true, true, true},
        // Sculpt replays its raster except for its smoothing method, which its recompute runs
        // afresh every time (it works on the relief below it).
        {-958, 1821, 0, 1821, 1, SelectionAnyResult, 0, FailureSilent, false, JoinAfterKernel,
         nullptr, 448, false, false, false, true},
        {-959, 1820, 0, 0, 0, SelectionAnyResult, 0, FailureSilent, false, JoinNone, nullptr, 0,
         true, true, true, true},
        {-993, 1723, 0, 1723, 0, SelectionOnly, 1, FailureError, false, JoinBeforeKernel, nullptr,
         0, true, true, true, true},
        {-957, 0, 0, 1826, 0, SelectionNot, 2, FailureError, false, JoinAfterKernel, nullptr, 128,
         false, true, true, true},
        {-964, 1817, 0, 1817, 1, SelectionAnyResult, 0, FailureSilent, false, JoinAfterKernel,
         nullptr, 0, true, true, true, true},
        {-961, 1818, 0, 1818, 1, SelectionAnyResult, 0, FailureSilent, false, JoinNone, nullptr, 0,
         true, true, true, true},
        {-962, 1814, 0, 1814, 0, SelectionOnly, 1, FailureInfo, false, JoinBeforeKernel, nullptr, 0,
         false, true, true, true},
        {-963, 0, 0, 0, 0, SelectionOnly, 2, FailureSilent, true, JoinNone, nullptr, 0, true, true,
         true, true},
        {-989, 1727, 0, 0, 0, SelectionOnly, 2, FailureSilent, true, JoinNone, nullptr, 0, false,
         true, true, true},
        {-965, 0, 0, 1816, 0, SelectionOnly, 1, FailureInfo, false, JoinBeforeKernel, nullptr, 384,
         false, true, true, true},
        {-960, 0, 0, 1819, 0, SelectionAnyResult, 0, FailureSilent, false, JoinBeforeKernel,
         nullptr, 384, false, true, true, true},
        {-978, 0, 0, 0, 0, SelectionOnly, 2, FailureSilent, true, JoinNone, nullptr, 0, false, true,
         true, true},
        {-966, 0, 0, 1815, 1, SelectionAnyResult, 0, FailureSilent, false, JoinAfterKernel, nullptr,
         0, false, true, true, true},
        {-967, 1812, 0, 1812, 1, SelectionAnyResult, 0, FailureSilent, false, JoinAfterKernel,
         nullptr, 0, true, true, true, true},
        {-968, 1811, 0, 1811, 0, SelectionOnly, 1, FailureError, false, JoinAfterKernel, nullptr, 0,
         false, true, true, true},
        {-969, 0, 0, 1810, 1, SelectionAnyResult, 0, FailureSilent, false, JoinBeforeKernel,
         nullptr, 0, true, true, true, true},
        {-970, 1809, 0, 1809, 0, SelectionOnly, 1, FailureError, false, JoinNet, kVekAR2, 0, false,
         true, true, true},
        // The poly radius also demands a single line of two points (its own test).
        {-972, 1807, 0, 1807, 0, SelectionOnly, 4, FailureError, false, JoinNone, nullptr, 0, true,
         true, true, true},
        {-973, 1805, 0, 1805, 1, SelectionNot, 0, FailureError, false, JoinAfterKernel, nullptr, 0,
         false, true, true, true},
        {-980, 1726, 0, 1726, 0, SelectionOnly, 1, FailureError, false, JoinNet, kVekAR2, 0, false,
         true, true, true},
        {-982, 1770, 0, 1770, 0, SelectionOnly, 1, FailureError, false, JoinNet, kVekAR3, 384,
         false, true, true, true},
        {-988, 1728, 0, 1728, 1, SelectionOnly, 1, FailureError, false, JoinBeforeKernel, nullptr,
         0, false, false, false, true},
        {-971, 1808, 0, 1808, 0, SelectionOnly, 1, FailureError, false, JoinAfterKernel, nullptr,
         384, true, true, true, true},
        // The character projection takes any selection, open or closed.
        {-977, 1800, 0, 1800, 1, SelectionAnyResult, 0, FailureSilent, false, JoinAfterKernel,
         nullptr, 0, true, true, true, true},
        // The line gradient also demands a single line of two points (its own test).
        {-986, 1717, 0, 1728, 0, SelectionOnly, 4, FailureError, false, JoinNone, nullptr, 0, true,
         true, true, true},
        {-987, 1729, 0, 1729, 0, SelectionOnly, 1, FailureError, false, JoinBeforeKernel, nullptr,
         0, true, true, true, true},
        {-991, 1725, 0, 1725, 0, SelectionOnly, 1, FailureError, false, JoinBeforeKernel, nullptr,
         0, false, true, true, true},
        {-975, 1803, 0, 1803, 0, SelectionOnly, 1, FailureError, false, JoinAfterKernel, nullptr, 0,
         true, true, true, true},
        // The slope's commands choose three or four points, so the workspace calls its edit
        // entry itself.
        {-995, 0, 0, 1721, 0, SelectionOnly, 1, FailureError, false, JoinAfterKernel, nullptr, 128,
         false, true, true, true},
        {-981, 0, 0, 1824, 0, SelectionOnly, 1, FailureError, false, JoinAfterKernel, nullptr, 0,
         true, true, true, true},
        {-984, 0, 0, 1825, 0, SelectionOnly, 1, FailureError, false, JoinAfterKernel, nullptr, 0,
         true, true, true, true},
    };
    return kMembers;
}

// Searches row by row, because unlike the kinds these rows are not sorted by code and can't be
// indexed. Null is a normal answer even for a valid kind: -983 and -974 have a row in
// ReliefObjectKinds but none here, so a caller must test the pointer.
const TGeneratorMember* FindGeneratorMember(int16_t code) {
    for (const TGeneratorMember& m : GeneratorMembers())
        if (m.Code == code) return &m;
    return nullptr;
}

// Separates the net that is stored behind an object's contours in the selection file, so that the
// contours can be examined alone. This concerns the members joined with JoinNet: -970 and -980 use
// kVekAR2 as net file, -982 uses kVekAR3. For other codes, or when the selection can't be loaded,
// nothing is touched.
void SplitObjectNetFile(int16_t code, bool justLoaded) {
    const TGeneratorMember* m = FindGeneratorMember(code);
    if (m == nullptr || m->Joining != JoinNet || m->NetFile == nullptr) return;
    const Str255 selection = WorkFile(kVekAR1);
    std::vector<TVectorRecord> recs;
    if (!LoadRecords(selection.view(), recs)) return;
    // The separator is a draw; a path start of object 9001 codes to the same Z.
    if (std::none_of(recs.begin(), recs.end(), [](const TVectorRecord& r) {
            return r.Op == OpLine && r.Z == kNetSeparatorZ;
        })) {
        // A freshly loaded object without a separator has no net, so the net file is written with
        // zero records; otherwise the net of an object handled earlier would be taken for this
        // one's. Without justLoaded the file is left as it is, since the selection may simply have
        // been split before and its net is still wanted.
        if (justLoaded) SaveRecords(WorkFile(m->NetFile).view(), nullptr, 0, false);
        return;
    }
    SplitMarkedPathFile(selection.view(), WorkFile(m->NetFile).view());
}

// Compares the result of the selection scan with the member's Value in the way its Test asks. The
// line gradient (-986, SelectionOnly, 4) accepts a scan result of 4 and refuses 1; scale and
// smooth (-976, SelectionNot, 0) refuses 0 and accepts the rest.
bool SelectionAccepted(const TGeneratorMember& m, uint8_t scanResult, bool creating) {
    // Members that are re-edit only skip the test while an object is being created; their Value
    // counts only when an existing object is edited again.
    if (m.ReEditOnly && creating) return true;
    switch (m.Test) {
    case SelectionOnly:
        return scanResult == m.Value;
    case SelectionNot:
        return scanResult != m.Value;
    default:
        return true;
    }
}

// ---- The object store
// -----------------------------------------------------------------------------

Str255 ReliefObjectLayerFile() {
    // Params is read on each call, so a change of the relief layer applies from the next call on.
    return LayerFileName(Params.ReliefVectorLayer);
}

// Returns 0 for "no object": for records that are not path starts, whatever their Z, and for path
// starts whose decoded number lies outside 1 to kMaxFeatureId. Lines therefore carry no number of
// their own and belong to the path start before them. Callers use the 0 directly as false.
int32_t ReliefObjectNumber(const TVectorRecord& r) {
    if (r.Op != OpMove) return 0;
    const int32_t n = DecodeFeatureId(r.Z);
    return n >= 1 && n <= kMaxFeatureId ? n : 0;
}

namespace {

// Path starts are left out on purpose: the filters below accept lines by this test and path starts
// by their number, so records of other kinds inside a run can be told apart from the object's own.
bool IsLineRecord(uint8_t op) {
    return op == OpLine || op == OpLine3D;
}

// The runs of object n from record `from` on: [begin, end) ranges, each from a path start with
// its number up to the next path start of another number (or the end).
std::vector<std::pair<size_t, size_t>> ObjectRuns(const std::vector<TVectorRecord>& recs,
                                                  size_t from, int32_t n) {
    // With path starts of objects 5, 5, 7 and 5, each followed by two lines, object 5 has the runs
    // [0, 6) and [9, 12). A plain path ends a run just as another object does. The number must be
    // above 0: records without an object also report 0, so n = 0 would match lines as well.
    std::vector<std::pair<size_t, size_t>> runs;
    size_t i = from;
    while (i < recs.size()) {
        if (ReliefObjectNumber(recs[i]) != n) {
            ++i;
            continue;
        }
        // The test on OpMove has to come along with the number, because lines report 0 and would
        // otherwise end the run right behind its path start.
        size_t j = i + 1;
        while (j < recs.size() && (recs[j].Op != OpMove || ReliefObjectNumber(recs[j]) == n)) ++j;
        runs.emplace_back(i, j);
        i = j;
    }
    return runs;
}

} // namespace

// Numbers are collected in a set, so an object with several paths or runs counts once. A layer
// that can't be loaded counts as 0.
int32_t CountReliefObjects(std::string_view layer) {
    std::vector<TVectorRecord> recs;
    if (!LoadRecords(layer, recs)) return 0;
    std::set<int32_t> numbers;
    for (const TVectorRecord& r : recs)
        if (const int32_t n = ReliefObjectNumber(r)) numbers.insert(n);
    return static_cast<int32_t>(numbers.size());
}

// One step of a walk through the layer: writes the next object not yet taken to the target and
// returns its number, or writes an empty target and returns 0 at the end. The walk must be passed
// on unchanged between calls. With objects 5, 7 and 5 of three records each, the calls return 5
// (records 0 to 2 and 6 to 8), then 7, then 0.
int32_t ExtractNextReliefObject(std::string_view layer, std::string_view target,
                                TReliefObjectWalk& walk) {
    std::vector<TVectorRecord> recs, out;
    LoadRecords(layer, recs);
    int32_t number = 0;
    size_t i = static_cast<size_t>(std::max<int32_t>(walk.Position, 0));
    for (; i < recs.size(); ++i) {
        const int32_t n = ReliefObjectNumber(recs[i]);
        if (n == 0 || std::find(walk.Taken.begin(), walk.Taken.end(), n) != walk.Taken.end())
            continue;
        number = n;
        break;
    }
    if (number == 0) {
        walk.Position = static_cast<int32_t>(recs.size());
        SaveRecords(target, out, false);
        return 0;
    }
    // Runs are gathered from i on, not from the start of the layer. In a walk begun at position 0
    // that is the object's first path start, so nothing of it is missed. The run at i itself is in
    // the list, hence front() below has an element.
    const auto runs = ObjectRuns(recs, i, number);
    for (const auto& [begin, end] : runs)
        for (size_t k = begin; k < end; ++k)
            if (IsLineRecord(recs[k].Op) || ReliefObjectNumber(recs[k]) == number)
                out.push_back(recs[k]);
    // Continues behind the first run, not the last, so that objects lying between two runs are
    // still found. In the example above the position becomes 3, where object 7 starts; the second
    // run of 5 is then passed over because Taken holds its number.
    walk.Position = static_cast<int32_t>(runs.front().second);
    walk.Taken.push_back(number);
    SaveRecords(target, out, false);
    return number;
}

// Puts the selection into the layer, in place of the object whose number z carries, or at the end
// when there is none to replace. The selection's records go in as they stand: their own numbers
// are not compared with z, so the caller has to have set them. False means that a file could not
// be loaded or saved, or that the selection was empty.
bool WriteSelectionToObjectStore(std::string_view layer, std::string_view selection, float z) {
    std::vector<TVectorRecord> recs, sel;
    if (!LoadRecords(layer, recs) || !LoadRecords(selection, sel)) return false;
    // An empty selection would take the object out of the layer without a trace.
    if (sel.empty()) return false;
    TVectorRecord probe{OpMove, 0, 0, z};
    const int32_t number = z == 0 ? 0 : ReliefObjectNumber(probe);
    std::vector<std::pair<size_t, size_t>> runs;
    if (number > 0) runs = ObjectRuns(recs, 0, number);
    // A z of 0, a z without a valid number and a number the layer doesn't hold all end here, and
    // the selection is appended as a new object.
    if (runs.empty()) return SaveRecords(layer, sel, true);
    // The object's own records go (its path starts and lines, in every run); what else lay between
    // them stays, behind the new records.
    std::vector<TVectorRecord> out;
    out.reserve(recs.size() + sel.size());
    // Marks the first layer record not yet copied. Each pass copies the stretch before its run,
    // then jumps to the run's end. Take a plain path (0 to 2), object 5 (3 to 5), object 7 (6 to
    // 8) and object 5 again (9 to 11), with four new records for 5: the result is the plain path,
    // the new records and object 7, ten records in all.
    size_t next = 0;
    for (size_t r = 0; r < runs.size(); ++r) {
        const auto [begin, end] = runs[r];
        out.insert(out.end(), recs.begin() + static_cast<std::ptrdiff_t>(next),
                   recs.begin() + static_cast<std::ptrdiff_t>(begin));
        // The new records go in once, at the first run, which keeps the object's place in the
        // order of the layer; later runs are only removed.
        if (r == 0) out.insert(out.end(), sel.begin(), sel.end());
        for (size_t k = begin; k < end; ++k)
            if (!IsLineRecord(recs[k].Op) && ReliefObjectNumber(recs[k]) != number)
                out.push_back(recs[k]);
        next = end;
    }
    out.insert(out.end(), recs.begin() + static_cast<std::ptrdiff_t>(next), recs.end());
    return SaveRecords(layer, out, false);
}

std::vector<TVectorRecord> ReliefObjectRecords(const std::vector<TVectorRecord>& layer, int32_t n) {
    std::vector<TVectorRecord> out;
    // Refuses 0 before ObjectRuns sees it, where it would match records that belong to no object.
    if (n <= 0) return out;
    for (const auto& [begin, end] : ObjectRuns(layer, 0, n))
        for (size_t k = begin; k < end; ++k)
            if (IsLineRecord(layer[k].Op) || ReliefObjectNumber(layer[k]) == n)
                out.push_back(layer[k]);
    return out;
}

// Completes a selection that holds only some paths of an object: the object's remaining records
// move from the layer to the end of the selection. They are appended without a comparison, so what
// is already selected must have been taken out of the layer beforehand, or it would stand in the
// selection twice.
void TakeWholeReliefObjects(std::vector<TVectorRecord>& layer,
                            std::vector<TVectorRecord>& selection) {
    // The numbers are collected first because the selection grows in the loop below, which would
    // invalidate iterators running over it.
    std::vector<int32_t> numbers;
    for (const TVectorRecord& r : selection)
        if (const int32_t n = ReliefObjectNumber(r))
            if (std::find(numbers.begin(), numbers.end(), n) == numbers.end()) numbers.push_back(n);
    for (const int32_t n : numbers) {
        // The marks are made anew for each object, since removing the previous one has shifted the
        // record indices. Removal waits until all runs are read, as their ranges refer to the
        // unshortened layer.
        std::vector<bool> taken(layer.size(), false);
        for (const auto& [begin, end] : ObjectRuns(layer, 0, n))
            for (size_t k = begin; k < end; ++k)
                if (IsLineRecord(layer[k].Op) || ReliefObjectNumber(layer[k]) == n) {
                    taken[k] = true;
                    selection.push_back(layer[k]);
                }
        std::vector<TVectorRecord> kept;
        kept.reserve(layer.size());
        for (size_t k = 0; k < layer.size(); ++k)
            if (!taken[k]) kept.push_back(layer[k]);
        layer.swap(kept);
    }
}

// A quick test on the head of the file: one path start with a Z below -1000 among the first 500
// records is enough. The number isn't decoded, so this doesn't promise that ReliefObjectNumber
// accepts the record.
bool LayerHoldsReliefObjects(std::string_view file) {
    std::vector<TVectorRecord> recs;
    if (!LoadRecords(file, recs)) return false;
    const size_t head = std::min<size_t>(recs.size(), 500);
    for (size_t i = 0; i < head; ++i)
        if (recs[i].Op == OpMove && recs[i].Z < -1000) return true;
    return false;
}

// Changes the first record alone; further path starts of the selection keep their Z. Zero is the
// value that WriteSelectionToObjectStore takes as "no object". An empty or unreadable selection is
// left as it is.
void ZeroFirstSelectionZ() {
    const Str255 name = WorkFile(kVekAR1);
    std::vector<TVectorRecord> recs;
    if (!LoadRecords(name.view(), recs) || recs.empty()) return;
    recs[0].Z = 0;
    SaveRecords(name.view(), recs, false);
}

// True says that the kind's recompute was called, not that it succeeded, as the call's outcome
// isn't looked at. An unknown code also drops the selection; a kind without a recompute entry
// returns false and leaves it.
bool RecomputeReliefObjectOfKind(int16_t code, int32_t n) {
    const TReliefObjectKind* k = FindReliefObjectKind(code);
    if (k == nullptr) DropSelection();
    if (k == nullptr || k->Recompute == nullptr) return false;
    k->Recompute(n);
    return true;
}

// Takes the object number from the selection file and calls the edit entry of its kind. A
// selection without a number, or with a code outside the table, is dropped.
void EditSelectedReliefObject() {
    const Str255 selection = WorkFile(kVekAR1);
    int32_t n = 0;
    const uint8_t kind = ScanPathFeatureIds(selection.view(), 0, n);
    const TReliefObjectKind* k = n > 0 ? FindReliefObjectKind(GetFeatureCode(n)) : nullptr;
    if (k == nullptr) {
        DropSelection();
        return;
    }
    uint8_t contours = kind;
    if (const TGeneratorMember* m = FindGeneratorMember(k->Code); m && m->Joining == JoinNet) {
        // The second file behind the contours would hide their kind.
        SplitObjectNetFile(k->Code, true);
        // The scan is repeated because the first one saw contours and net together. This decides
        // the outcome for -980 and -982, which demand ReEditClosed; for -970 any result will do.
        contours = ScanPathFeatureIds(selection.view(), 0, n);
    }
    // When the contours don't have the form the kind demands, editing ends without a message here,
    // and the selection is not dropped.
    if (k->ReEdit != ReEditAny && contours != k->ReEdit) return;
    k->Edit(0);
}

} // namespace vumo
