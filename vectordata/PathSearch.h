// Picking in vector files: the distances of the picking rules, the nearest record of a file or
// of the shown layers, and the extraction of the path or tool path at a point.
#pragma once

#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// Distances of the picking rules (extended precision, stored as float32).
float VertexDistance(const TH2RRecord& q, const TVectorRecord& r, bool withMoveAddition);
float SegmentDistance(const TH2RRecord& q, const TVectorRecord& a, const TVectorRecord& b);
float PickRadius(); // 20 pixels in millimetres
void FindNearestRecord(std::string_view file, TH2RRecord& point, int32_t& index, uint8_t flags);
void FindNearestRecordFull(std::string_view file, TVectorRecord& rec, int32_t& index,
                           uint8_t flags);
// Flags and 0x18: 8 the shown layer files, 0x10 the tool-path files; the result is the op found.
uint8_t FindNearestOnLayers(TH2RRecord& point, uint8_t flags);
void FindNearestRecordOnLayers(TVectorRecord& rec, uint8_t flags);
void NearestSegmentInFile(std::string_view file, const TH2RRecord& point, int32_t& index,
                          float& distance);
// The distance from the point to the nearest segment of the file's paths, from 10000 mm down;
// found tells whether a segment lay nearer.
float NearestContourDistance(std::string_view file, const TH2RRecord& point, bool& found);
void SelectPathAtPoint(std::string_view source, const TH2RRecord& point, uint8_t flags,
                       bool& found);
void SelectPathsInWindow(std::string_view source, const TExtentsPairH2R& window, uint8_t flags,
                         bool& found);
void ExtractNearestPath(std::string_view source, std::string_view target, const TH2RRecord& point,
                        float maxDistance, uint8_t flags, uint8_t& found);
// The extent of the path that starts at index in a, as extraction takes it (the index after it).
int32_t PathEnd(const TVectorRecord* a, int32_t count, int32_t start);

} // namespace vumo
