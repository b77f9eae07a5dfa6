// What a relief export says: the journal line of a file written, the box of one that was not. Every
// relief export (meshes, VDA-FS, scanner points, RLF, ISO points, TIFF and the pictures) writes its
// file whole or not at all; after a cancel or a failure the user learns that no file was written
// and that a file of the chosen name is as it was.
#pragma once

#include <string_view>

namespace vumo {

enum class TExportOutcome : unsigned char {
    Written,
    Cancelled, // stopped by the user: the cancel is left pending (the journal marks the command)
    Failed,    // a failure of the file layer, which has shown it and left it pending
};

// A written file gets its "done:" line in the journal; an export that wrote nothing shows its box.
void ReportReliefExport(TExportOutcome outcome, std::string_view file);

} // namespace vumo
