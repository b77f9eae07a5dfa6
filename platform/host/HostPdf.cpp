// The page picture of a PDF through poppler's C++ interface.
#include "platform/host/HostPdf.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

namespace vumo::host {

namespace {

// poppler tells of every damage it repairs on the error stream; the import reports a damaged
// file itself.
void Quiet(const std::string&, void*) {}

} // namespace

bool RenderPdfPage(std::string_view bytes, int page, int maxWidth, int maxHeight,
                   Framebuffer& picture) {
    picture = Framebuffer{};
    static const bool quiet = (poppler::set_debug_error_function(Quiet, nullptr), true);
    (void)quiet;
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX) || page < 1 || maxWidth < 1 ||
        maxHeight < 1)
        return false;
    // poppler reads the bytes in place: they outlive the document.
    std::unique_ptr<poppler::document> doc(
        poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
    if (!doc || doc->is_locked() || page > doc->pages()) return false;
    std::unique_ptr<poppler::page> p(doc->create_page(page - 1));
    if (!p) return false;
    const poppler::rectf box = p->page_rect(poppler::crop_box);
    double width = box.width(), height = box.height();
    const poppler::page::orientation_enum turn = p->orientation();
    if (turn == poppler::page::landscape || turn == poppler::page::seascape)
        std::swap(width, height);
    if (!(width > 0.01) || !(height > 0.01) || !std::isfinite(width) || !std::isfinite(height))
        return false;
    // Dots per inch that fit the page: a PDF point is 1/72 inch.
    const double dpi = std::min(maxWidth / width, maxHeight / height) * 72.0;
    poppler::page_renderer renderer;
    renderer.set_render_hints(poppler::page_renderer::antialiasing |
                              poppler::page_renderer::text_antialiasing);
    renderer.set_paper_color(0xFFFFFFFF);
    renderer.set_image_format(poppler::image::format_argb32);
    const poppler::image image = renderer.render_page(p.get(), dpi, dpi);
    if (!image.is_valid() || image.format() != poppler::image::format_argb32) return false;
    const int w = std::min(image.width(), maxWidth), h = std::min(image.height(), maxHeight);
    if (w < 1 || h < 1) return false;
    picture.Resize(w, h, 0xFFFFFF);
    const char* rows = image.const_data();
    for (int y = 0; y < h; ++y) {
        const char* row = rows + static_cast<size_t>(y) * image.bytes_per_row();
        uint32_t* out = picture.Row(y);
        for (int x = 0; x < w; ++x) {
            uint32_t argb;
            std::memcpy(&argb, row + static_cast<size_t>(x) * 4, 4);
            out[x] = argb & 0xFFFFFF; // the paper is opaque: no alpha to blend
        }
    }
    return true;
}

} // namespace vumo::host
