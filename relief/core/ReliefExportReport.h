// What a relief export says when it wrote nothing. Every relief export (meshes, VDA-FS, scanner
// points, RLF, ISO points, TIFF and the pictures) writes its file whole or not at all; after a
// cancel or a failure the user learns that no file was written and that a file of the chosen name
// is as it was.
#pragma once

namespace vumo {

enum class TExportOutcome : unsigned char {
    Written,
    Cancelled, // stopped by the user: the cancel is left pending (the journal marks the command)
    Failed,    // a failure of the file layer, which has shown it and left it pending
};

// Shows the box for an export that wrote nothing; nothing for one that was written.
void ReportReliefExport(TExportOutcome outcome);

} // namespace vumo
