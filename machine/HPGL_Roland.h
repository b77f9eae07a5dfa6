// The Roland printer export (command 3119): a path file sent to a Roland engraver installed as a
// printer, written in the Roland 3D dialect of the HP-GL writer into the print file and handed
// to the printing service as a raw job.
#pragma once

#include "state/ShortString.h"

#include <string_view>

namespace vumo {

// The export menu: the printer choice, the parameters, the export and the help.
void RunRolandPrinterExport(std::string_view input);
// Park position, lift height and step; the separator becomes ",".
void EditRolandExportParameters();
Str255 ReadRawPrinterName();
// Separator "," and the printer as the output.
void SetRolandPrinterMode();

} // namespace vumo
