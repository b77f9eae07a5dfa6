// STL models (ASCII or binary) converted into the program's triangle files: a plain sequence of
// 39-byte records, three corners each, with the model's 3D bounds and a one-line description.
#pragma once

#include "state/Progress.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>

namespace vumo {

#pragma pack(push, 1)
struct TTriangleRecord {
    TVectorRecord Corner[3]; // op 12, X, Y, Z in mm
};
#pragma pack(pop)
static_assert(sizeof(TTriangleRecord) == 39, "a triangle record is three 13-byte corners");

enum class TStlError : uint8_t {
    None,
    Cancelled,     // Esc; the triangles read so far are in the file
    CannotRead,    // the file could not be read or the triangle file not written
    ShortFile,     // a binary file shorter than its declared facet count needs; nothing read
    NoFacets,      // no facet declared, or none with usable coordinates
    FacetsDropped, // facets with coordinates that are not numbers or lie far off were left out
};

// Reads the STL file into the triangle file (created anew) and returns the bounds, started at
// {1, 100000, 100000, 1000000} {5, -100000, -100000, -1000000} and widened by every corner, and
// the description ("STL - ASCII " + the SOLID line, or "STL - Binär " + the facet count of the
// header, " Faces " and the header text), cut to maxDescription characters. A binary file is read
// to its end once it holds at least the facets it declares (ShortFile otherwise, NoFacets when it
// declares none). Facets with a corner that is not finite or lies beyond 1e9 mm
// are left out. ResultCode 0, or 1 when the user cancelled with Esc; the triangles read so far are
// in the file.
TStlError ConvertStlToTriangles(std::string_view stlFile, std::string_view triangleFile,
                                TExtentsPair& bounds, int maxDescription, Str255& description);
// The same with the progress in bytes read and its cancel asked after every line or facet.
TStlError ConvertStlToTriangles(std::string_view stlFile, std::string_view triangleFile,
                                TExtentsPair& bounds, int maxDescription, Str255& description,
                                TProgress& progress);

// ASCII when the first line begins with "solid" and the second with "facet normal" (any case,
// leading blanks skipped).
bool IsAsciiStl(std::string_view stlFile);

} // namespace vumo
