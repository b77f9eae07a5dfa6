// Printing through CUPS: raw jobs to a named printer and the list of printers.
#include "platform/host/Host.h"

#include <cups/cups.h>

namespace vumo::host {

bool Backend::PrintRawFile(const std::string& printer, const std::string& path,
                           const std::string& title, std::string* error) {
    cups_option_t* options = nullptr;
    // "raw": the printer's own command language goes through without a filter.
    const int count = cupsAddOption("raw", "true", 0, &options);
    const int job = cupsPrintFile(printer.c_str(), path.c_str(), title.c_str(), count, options);
    cupsFreeOptions(count, options);
    if (job == 0 && error) *error = cupsLastErrorString() ? cupsLastErrorString() : "";
    return job != 0;
}

std::vector<std::string> Backend::PrinterNames() {
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests(&dests);
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
        const std::string name = dests[i].name;
        if (dests[i].is_default)
            names.insert(names.begin(), name);
        else
            names.push_back(name);
    }
    cupsFreeDests(n, dests);
    return names;
}

} // namespace vumo::host
