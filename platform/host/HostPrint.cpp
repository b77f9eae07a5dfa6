// Printing through CUPS: raw jobs to a named printer, the list of printers, the page of a
// printer and rendered pages handed over as PDF jobs.
#include "platform/host/Host.h"

#include <cups/cups.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace vumo::host {

namespace {

// The resolution pages are rendered in when the printer names none, and the highest one used:
// a sheet at a higher resolution would need more memory than the page is worth; the printer
// scales the picture up.
constexpr int kDefaultDpi = 300;
constexpr int kHighestDpi = 600;

void Append(std::vector<uint8_t>& out, const std::string& s) {
    out.insert(out.end(), s.begin(), s.end());
}

// Converts device pixels to PDF points, 72 to the inch, as text with three decimals: 2480 pixels
// at 300 dpi give "595.200". A dpi of zero or less gives "0.000" instead of a division by zero.
std::string Points(double pixels, int dpi) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", dpi > 0 ? pixels * 72.0 / dpi : 0.0);
    return buf;
}

} // namespace

// Builds a one-page PDF in memory. The numbers in references such as "4 0 R" are written by hand
// and rely on the order of the object calls below: 1 catalog, 2 page list, 3 page, 4 content, 5
// image. Moving or inserting a call means renumbering them.
std::vector<uint8_t> PagePdf(const PrinterPage& page, const Framebuffer& picture) {
    // The picture as 8-bit RGB rows from the top, deflated.
    std::vector<uint8_t> rgb;
    rgb.reserve(picture.pixels.size() * 3);
    for (uint32_t c : picture.pixels) {
        // Red sits in bits 16 to 23; the cast keeps the low eight bits, so whatever lies above the
        // colour is dropped.
        rgb.push_back(static_cast<uint8_t>(c >> 16));
        rgb.push_back(static_cast<uint8_t>(c >> 8));
        rgb.push_back(static_cast<uint8_t>(c));
    }
    // compressBound gives the worst-case size, so the buffer cannot be too small; compress2 then
    // overwrites packedSize with the bytes really used, and the resize trims to that.
    uLongf packedSize = compressBound(static_cast<uLong>(rgb.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, rgb.data(), static_cast<uLong>(rgb.size()), 6) !=
        Z_OK)
        packedSize = 0;
    packed.resize(packedSize);

    const std::string paperW = Points(page.paperWidth, page.dpiX);
    const std::string paperH = Points(page.paperHeight, page.dpiY);
    const std::string imageW = Points(picture.width, page.dpiX);
    const std::string imageH = Points(picture.height, page.dpiY);
    const std::string left = Points(page.left, page.dpiX);
    // PDF measures upwards from the bottom edge, while page.top counts down from the top. With a
    // paper height of 3508, a top of 50 and a picture of 3400 rows, 58 pixels remain below,
    // "13.920" points at 300 dpi.
    const std::string bottom = Points(page.paperHeight - page.top - picture.height, page.dpiY);
    // An image fills the unit square in PDF, so the matrix scales it to its size in points and
    // moves it to its lower left corner.
    const std::string content =
        "q " + imageW + " 0 0 " + imageH + " " + left + " " + bottom + " cm /Im0 Do Q\n";

    std::vector<uint8_t> out;
    std::vector<size_t> offsets;
    // The offset is stored before anything is written, because the cross-reference table must
    // point at the object's number; the count after the push is that number, starting at 1.
    auto object = [&](const std::string& head, const std::vector<uint8_t>* stream) {
        offsets.push_back(out.size());
        Append(out, std::to_string(offsets.size()) + " 0 obj\n" + head);
        if (stream) {
            Append(out, "\nstream\n");
            out.insert(out.end(), stream->begin(), stream->end());
            Append(out, "\nendstream");
        }
        Append(out, "\nendobj\n");
    };
    // The four bytes above 127 in the second line mark the file as binary for programs that would
    // otherwise treat it as text.
    Append(out, "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    object("<< /Type /Catalog /Pages 2 0 R >>", nullptr);
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>", nullptr);
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + paperW + " " + paperH +
               "] /Resources << /XObject << /Im0 5 0 R >> >> /Contents 4 0 R >>",
           nullptr);
    const std::vector<uint8_t> contentBytes(content.begin(), content.end());
    // Length counts the stream's bytes alone, without the line breaks that object puts around
    // them.
    object("<< /Length " + std::to_string(contentBytes.size()) + " >>", &contentBytes);
    object("<< /Type /XObject /Subtype /Image /Width " + std::to_string(picture.width) +
               " /Height " + std::to_string(picture.height) +
               " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length " +
               std::to_string(packed.size()) + " >>",
           &packed);
    const size_t xref = out.size();
    // Entry 0 is the head of the free list that the format demands, hence one entry more than
    // there are objects.
    Append(out, "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n");
    for (size_t at : offsets) {
        char line[24];
        // Each entry must be exactly 20 bytes, including the blank before the line break, since
        // readers find entries by multiplication.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", at);
        Append(out, line);
    }
    Append(out, "trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
                    " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
    return out;
}

bool Backend::PrintRawFile(const std::string& printer, const std::string& path,
                           const std::string& title, std::string* error) {
    cups_option_t* options = nullptr;
    // "raw": the printer's own command language goes through without a filter.
    const int count = cupsAddOption("raw", "true", 0, &options);
    const int job = cupsPrintFile(printer.c_str(), path.c_str(), title.c_str(), count, options);
    cupsFreeOptions(count, options);
    // The error string may be null, and a std::string must not be assigned from a null pointer.
    if (job == 0 && error) *error = cupsLastErrorString() ? cupsLastErrorString() : "";
    return job != 0;
}

std::vector<std::string> Backend::PrinterNames() {
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests(&dests);
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
        const std::string name = dests[i].name;
        // The default printer goes to the front, so a caller can take the first name as the
        // preselection; the others keep the order CUPS gives.
        if (dests[i].is_default)
            names.insert(names.begin(), name);
        else
            names.push_back(name);
    }
    cupsFreeDests(n, dests);
    return names;
}

// On failure page stays untouched; on success all its fields are set, in pixels at the resolution
// chosen here.
bool Backend::PrinterPageOf(const std::string& printer, PrinterPage& page, std::string* error) {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr);
    if (!dest) {
        if (error) *error = cupsLastErrorString() ? cupsLastErrorString() : "unknown printer";
        return false;
    }
    // A4 without margins and the default resolution where the printer tells nothing.
    cups_size_t size{};
    std::strcpy(size.media, "iso_a4_210x297mm");
    size.width = 21000, size.length = 29700;
    int dpiX = kDefaultDpi, dpiY = kDefaultDpi;
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        cups_size_t media{};
        // The size is replaced as a whole, so the margins belong to the same sheet as the width
        // and length.
        if (cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, 0, &media) && media.width > 0 &&
            media.length > 0)
            size = media;
        if (ipp_attribute_t* res =
                cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution")) {
            ipp_res_t units = IPP_RES_PER_INCH;
            int y = 0;
            const int x = ippGetResolution(res, 0, &y, &units);
            if (x > 0 && y > 0) {
                // Dots per centimetre become dots per inch: 118 gives 299.72, rounded to 300.
                dpiX = units == IPP_RES_PER_CM ? static_cast<int>(std::lround(x * 2.54)) : x;
                dpiY = units == IPP_RES_PER_CM ? static_cast<int>(std::lround(y * 2.54)) : y;
            }
        }
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
    // Clamping comes before the conversion to pixels, so sizes and margins match the resolution
    // reported. Each axis is limited by itself: 1200 x 600 becomes 600 x 600.
    dpiX = std::clamp(dpiX, 72, kHighestDpi), dpiY = std::clamp(dpiY, 72, kHighestDpi);
    // Sizes and margins come in hundredths of a millimetre.
    auto px = [](int hundredths, int dpi) {
        // An inch has 2540 hundredths of a millimetre: an A4 width of 21000 at 300 dpi is 2480.3,
        // so 2480 pixels.
        return static_cast<int>(std::lround(hundredths / 2540.0 * dpi));
    };
    page.dpiX = dpiX, page.dpiY = dpiY;
    page.paperWidth = px(size.width, dpiX), page.paperHeight = px(size.length, dpiY);
    page.left = px(size.left, dpiX), page.top = px(size.top, dpiY);
    // The printable area is what the margins leave: with 500 on both sides, 59 pixels each at 300
    // dpi, an A4 width keeps 2362.
    page.width = page.paperWidth - page.left - px(size.right, dpiX);
    page.height = page.paperHeight - page.top - px(size.bottom, dpiY);
    return true;
}

bool Backend::PrintPage(const std::string& printer, const PrinterPage& page,
                        const Framebuffer& picture, const std::string& title, std::string* error) {
    const std::vector<uint8_t> pdf = PagePdf(page, picture);
    auto fail = [error] {
        if (error) *error = cupsLastErrorString() ? cupsLastErrorString() : "";
        return false;
    };
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, printer.c_str(), title.c_str(), 0, nullptr);
    if (job == 0) return fail();
    // The final 1 marks this as the job's last document, so the job need not wait for more;
    // CONTINUE means the server is ready for the data.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, printer.c_str(), job, title.c_str(), CUPS_FORMAT_PDF,
                          1) != HTTP_STATUS_CONTINUE)
        return fail();
    const bool written =
        cupsWriteRequestData(CUPS_HTTP_DEFAULT, reinterpret_cast<const char*>(pdf.data()),
                             pdf.size()) == HTTP_STATUS_CONTINUE;
    // The request is finished even after a failed write, so that the shared default connection is
    // not left in the middle of it.
    const ipp_status_t status = cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.c_str());
    // Status codes up to OK_CONFLICTING are successes in which the server may have ignored or
    // replaced some attributes.
    if (!written || status > IPP_STATUS_OK_CONFLICTING) return fail();
    return true;
}

} // namespace vumo::host
