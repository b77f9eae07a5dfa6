// The scanner point file commands of the relief import and export menus: a ".DAT" file read as
// the working relief (nearest measured point highest) and the working relief written as one.
#pragma once

namespace vumo {

// The import: asks for the file (folder of parameter group 50), reads it into "RELAR1.TMR" and,
// only when that worked, makes its inversion the working relief (the one before becomes the undo
// copy). A failed import shows "Fehler beim Import!" and leaves the working relief as it was.
void ImportScannerPointFile();
// The export: asks for the file (folder of parameter group 11), inverts the working relief into
// "RELAR1.TMR" (heights become distances) and writes it.
void ExportScannerPointFile();

} // namespace vumo
