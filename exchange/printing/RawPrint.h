// Raw print files: a file sent unchanged to a printer of the printing service, for engravers
// that are installed as printers and take their own command language.
#pragma once

#include <string_view>

namespace vumo {

// True when the printing service took the job; an empty printer name fails.
bool SendFileToPrinter(std::string_view file, std::string_view printer);
// The printer chooser; a printer whose name begins with "Roland" is stored as the printer of
// the HP-GL settings, any other leaves the stored one as it is.
void StoreRolandPrinter();
// Sends the file to the stored printer; "Printer error!" when that fails.
bool SendFileToConfiguredPrinter(std::string_view file);

} // namespace vumo
