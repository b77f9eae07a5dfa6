// Relief objects: contours in the relief object layer whose path starts carry the object number n
// as Z = -(1000 + n), a parameter line in section n of the feature property store and a raster
// cache "RO" + six digits + ".TMR". This module holds the tables of the kinds and of the generators
// built on the common frame, and the store side: counting the objects of the layer, taking them out
// one after another, writing an edited object back in place, and the re-edit by kind.
#pragma once

#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

// ---- The kinds ---------------------------------------------------------------------------------

// The path kind that a re-edit demands of the selection (the result of `ScanPathFeatureIds`).
enum TReEditDemand : uint8_t { ReEditAny = 0, ReEditClosed = 1, ReEditPoints = 2, ReEditOpen = 4 };

using TReliefEditEntry = void (*)(uint8_t create);
using TReliefRecomputeEntry = void (*)(int32_t n);

struct TReliefObjectKind {
    int16_t Code;
    const char* Key;      // six letters, in the program's code page
    const char* TypeName; // as lists show it (padded to 20 by GetReliefObjectTypeName)
    TReEditDemand ReEdit;
    // The kind's entries: every kind has both.
    TReliefEditEntry Edit;
    TReliefRecomputeEntry Recompute;
};

// The 39 kinds, codes -995 .. -957 in order.
const std::vector<TReliefObjectKind>& ReliefObjectKinds();
// The kind of a code; nullptr for a code outside the table.
const TReliefObjectKind* FindReliefObjectKind(int16_t code);
// The type name, blanks up to 20 characters; "n.u." for any other code.
ShortString<20> GetReliefObjectTypeName(int16_t code);

// ---- The generators built on the common frame
// ----------------------------------------------------

enum TSelectionTest : uint8_t {
    SelectionAnyResult, // the result is not tested
    SelectionOnly,      // only the result Value
    SelectionNot,       // any result but Value
};
enum TSelectionFailure : uint8_t { FailureError, FailureInfo, FailureSilent };
enum TGeneratorJoining : uint8_t {
    JoinAfterKernel,  // join the selection after the confirming kernel run of a create
    JoinBeforeKernel, // join it before that run
    JoinNet,          // append the net file behind a separator and join, on every confirm
    JoinNone,
};

struct TGeneratorMember {
    int16_t Code;
    uint16_t Command, SecondCommand; // workspace commands that create (0: only from menus)
    uint16_t Help;                   // help text while selecting (0: no selection prepared)
    uint8_t SelectionMode;           // of ScanPathFeatureIds
    TSelectionTest Test;
    uint8_t Value;
    TSelectionFailure Failure;
    bool ReEditOnly; // the test is not run when creating
    TGeneratorJoining Joining;
    const char* NetFile; // the second vector file of JoinNet
    uint16_t LogicFlags; // optional codes of ReliefLogicChoice (64 INVERS, 128 SKAL, 256 AND)
    bool Profile;        // a profile generator
    bool Snapshot;       // the working relief is kept in the snapshot while the dialog runs
    bool Preview;        // the menu has a preview entry
    bool Cached;         // a recompute may replay the raster cache
};

const std::vector<TGeneratorMember>& GeneratorMembers();
// An object of a kind with a second vector file, stored behind its contours after a separator
// record, is split in "VekAR1.TMP": the contours stay, the second file takes the rest. A selection
// without the separator stays as it is; when it was just read from the object (justLoaded) the
// object has no second file, so the second file is emptied rather than left from an earlier run.
void SplitObjectNetFile(int16_t code, bool justLoaded = false);
const TGeneratorMember* FindGeneratorMember(int16_t code);
// Whether the scan result of the selection opens the member's dialog.
bool SelectionAccepted(const TGeneratorMember& m, uint8_t scanResult, bool creating);

// ---- The object store
// -----------------------------------------------------------------------------

// The relief object layer: the layer file of ReliefVectorLayer.
Str255 ReliefObjectLayerFile();

// The object number a path start carries, or 0 (a plain contour).
int32_t ReliefObjectNumber(const TVectorRecord& r);

// The objects of the layer as the rebuild takes them: each object number once, wherever its
// paths lie.
int32_t CountReliefObjects(std::string_view layer);

// Taking the objects out one after another. The walk remembers where the next search starts and
// which numbers were taken: an object whose paths lie in several runs of the layer is taken whole
// at its first run and never again.
struct TReliefObjectWalk {
    int32_t Position = 0;
    std::vector<int32_t> Taken;
};
// Writes the next object's contours (path starts with its number and their line records, every
// run in layer order) into target and returns its number; 0 when none is left (target empty).
int32_t ExtractNextReliefObject(std::string_view layer, std::string_view target,
                                TReliefObjectWalk& walk);

// Writes the selection back into the layer as the object whose path starts carry z: its records
// (every run) are replaced by the selection at the place of its first run, whatever the counts;
// the rest of the layer keeps its order. With z 0, or no such object, the selection is appended.
// False (the layer unchanged) for an empty selection, or when the selection or the layer cannot
// be read or written.
bool WriteSelectionToObjectStore(std::string_view layer, std::string_view selection, float z);
// The first record of the selection gets Z 0, so that its writer numbers it afresh.
void ZeroFirstSelectionZ();

// The records of object n in layer records: its path starts and their line records, every run
// in layer order.
std::vector<TVectorRecord> ReliefObjectRecords(const std::vector<TVectorRecord>& layer, int32_t n);
// Makes objects leave the layer whole: for every object that the selection holds a path of, the
// rest of its records (every run) moves from the layer records to the end of the selection.
void TakeWholeReliefObjects(std::vector<TVectorRecord>& layer,
                            std::vector<TVectorRecord>& selection);
// Whether a path start among the first 500 records of the file carries an object number.
bool LayerHoldsReliefObjects(std::string_view file);

// Runs the recompute entry of the kind for object n, whose contours are in "VekAR1.TMP". False
// when the object contributes nothing: a code of no kind (the selection is dropped) or a kind
// whose generator is not built yet.
bool RecomputeReliefObjectOfKind(int16_t code, int32_t n);

// Re-edits the object in "VekAR1.TMP" by its kind: when the selection's path kind is the kind's
// demand, its edit entry (create 0) runs, or the user hears that it is not available yet; a
// mismatch does nothing; a selection of no kind is dropped.
void EditSelectedReliefObject();

} // namespace vumo
