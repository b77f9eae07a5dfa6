// Outside files read whole: each reader gives the largest size that a file of its kind can have,
// and a larger file is refused before any memory is taken for it.
#pragma once

#include "vectordata/DrawingIo.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vumo {

// Outside files that the imports read whole: no drawing, plot, program, picture or font that
// they take comes near this.
constexpr int64_t kMaxImportFileBytes = int64_t{256} << 20;

// LoadBytes for a file of at most limit bytes: a larger one is not read (false, out empty).
bool LoadBytesUpTo(std::string_view name, std::string& out, int64_t limit);
bool LoadBytesUpTo(std::string_view name, TFileBytes& out, int64_t limit);

} // namespace vumo
