// The CAM data editor (command 858): the tool-path objects of the active layer (a tool block, its
// path and the op-9 record that closes it) listed with their tools; stepping through them,
// reordering, deleting, copying to another layer, adding and removing cut depths, editing the
// tools, sorting by a tool value, views of one object, and the operation stored with an object
// shown or run again.
#pragma once

#include "platform/DefaultRecords.h"
#include "state/ShortString.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

constexpr int16_t kToolPathObjectSlots = 200;
constexpr int16_t kListedObjectLimit = 199;

struct TToolPathObject {
    TToolRecord Tool{};
    int32_t FirstRecord = 0; // the op-1 record that opens the object's tool block
    int32_t LastRecord = 0;  // the op-9 record that closes its path
};

void RunCamDataEditor();

// Reads the objects of a vector file into the table (200 entries); the number listed (at most
// 199: later objects go into the last entry uncounted). With draw, the file is drawn.
int16_t ReadToolPathObjects(std::string_view file, std::vector<TToolPathObject>& objects,
                            bool draw);
// Draws one object; a negative colour draws it in its own.
void DrawToolPathObject(std::string_view file, const TToolPathObject& object, int16_t colour);
// Records FirstRecord .. LastRecord of the object into a new target file.
bool ExtractToolPathObject(std::string_view file, std::string_view target,
                           const TToolPathObject& object);
// The object's records replaced by the whole replacement file (an empty name removes them).
bool ReplaceToolPathObject(std::string_view file, std::string_view replacement,
                           const TToolPathObject& object);
// Rebuilds the file with the listed objects in table order: the records before the last listed
// object that belong to none of them come first, the records after it stay at the end. False
// (message 58, the file as it was) when the result would list a different number of objects or
// hold a different number of records.
bool RewriteLayerInObjectOrder(std::string_view file, const std::vector<TToolPathObject>& objects,
                               int16_t count);
// Moves the entry at current to index target; the entries between shift by one.
void MoveObjectTo(std::vector<TToolPathObject>& objects, int16_t& current, int16_t target);
// Copies the object into the other file; a stored operation is copied with its own queue file,
// so that deleting one object never takes the contours of the other.
bool CopyToolPathObjectTo(std::string_view file, const TToolPathObject& object,
                          std::string_view target);
// Deletes the object; its queue file goes only when no other object of the file links to the
// same store entry. False when only one object is listed (nothing deleted).
bool DeleteToolPathObject(std::string_view file, std::vector<TToolPathObject>& objects,
                          int16_t& count, int16_t& current);

} // namespace vumo
