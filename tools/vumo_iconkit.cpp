// Build-time tool: gives every shown key (the command key table and the keys that dialogs and
// side panels show) its picture, and draws the tabs of the icon menu bar.
//
//   vumo_iconkit <pictures folder> <output folder>
//
// For each of the two bitmap archives (Resourc0: keys beginning with "_", stored without it;
// Resourc1: all other keys) the output folder gets a folder of BMP files that the data kit
// packs. A key's picture is, first match: a BMP drawn by hand under <pictures folder>/<archive>;
// the vector drawing <pictures folder>/icons/<key>.svg, which the kit renders itself (librsvg)
// at 16 and 32 pixels and lays on a rounded tile in the colour of the command's family. Every
// key also gets its 32 x 32 picture under "<key>@32" (icon menus draw a key with a leading "1"
// at that size); a hand-drawn 16 x 16 BMP is doubled for it. The silver (192, 192, 192) corners
// are the key colour that the menus replace by their background.
// A key that a dialog or panel shows at another size (a 32 x 16 readout icon, a dialog's
// picture) is listed with that size; its drawing <key>@<w>x<h>.svg is rendered at its own size,
// which must be the listed one, and stored as "<key>@<w>x<h>" (the program asks for that entry
// first when it draws the key at that size).
//
// A shown key without a picture, with a picture of the wrong size, or with a drawing that
// cannot be read stops the build.
#include "frame/HMenue.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Rgb {
    uint8_t r, g, b;
};
constexpr Rgb kSilver{192, 192, 192};
constexpr Rgb kWhite{255, 255, 255};

struct Canvas {
    int w, h;
    std::vector<Rgb> px;
    Canvas(int width, int height, Rgb fill)
        : w(width), h(height), px(static_cast<size_t>(width * height), fill) {}
    void Set(int x, int y, Rgb c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<size_t>(y * w + x)] = c;
    }
    Rgb Get(int x, int y) const { return px[static_cast<size_t>(y * w + x)]; }
};

// 24-bit BMP, rows bottom-up and padded to 4 bytes.
void WriteBmp(const fs::path& path, const Canvas& c) {
    const int row = (c.w * 3 + 3) & ~3;
    std::string data;
    for (int y = c.h - 1; y >= 0; --y) {
        std::string line;
        for (int x = 0; x < c.w; ++x) {
            const Rgb p = c.Get(x, y);
            line += static_cast<char>(p.b);
            line += static_cast<char>(p.g);
            line += static_cast<char>(p.r);
        }
        line.resize(static_cast<size_t>(row), '\0');
        data += line;
    }
    auto put16 = [](std::string& s, uint16_t v) { s.append(reinterpret_cast<const char*>(&v), 2); };
    auto put32 = [](std::string& s, uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); };
    std::string head = "BM";
    put32(head, static_cast<uint32_t>(54 + data.size()));
    put32(head, 0);
    put32(head, 54);
    put32(head, 40);
    put32(head, static_cast<uint32_t>(c.w));
    put32(head, static_cast<uint32_t>(c.h));
    put16(head, 1);
    put16(head, 24);
    put32(head, 0);
    put32(head, static_cast<uint32_t>(data.size()));
    put32(head, 2835);
    put32(head, 2835);
    put32(head, 0);
    put32(head, 0);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << head << data;
    if (!out) throw std::runtime_error(path.string() + ": cannot be written");
}

// Reads a 24-bit BMP as the data kit packs them (the hand-drawn pictures).
bool ReadBmp(const fs::path& path, Canvas& c) {
    std::ifstream in(path, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 54 || b.compare(0, 2, "BM") != 0) return false;
    int32_t off = 0, w = 0, h = 0;
    uint16_t bits = 0;
    std::memcpy(&off, b.data() + 10, 4);
    std::memcpy(&w, b.data() + 18, 4);
    std::memcpy(&h, b.data() + 22, 4);
    std::memcpy(&bits, b.data() + 28, 2);
    if (bits != 24 || w <= 0 || h == 0) return false;
    const bool bottomUp = h > 0;
    h = std::abs(h);
    const int row = (w * 3 + 3) & ~3;
    if (static_cast<size_t>(off) + static_cast<size_t>(row) * h > b.size()) return false;
    c = Canvas(w, h, kSilver);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t at = static_cast<size_t>(off) +
                              static_cast<size_t>((bottomUp ? h - 1 - y : y) * row + x * 3);
            c.Set(x, y,
                  Rgb{static_cast<uint8_t>(b[at + 2]), static_cast<uint8_t>(b[at + 1]),
                      static_cast<uint8_t>(b[at])});
        }
    return true;
}

Canvas Doubled(const Canvas& c) {
    Canvas d(c.w * 2, c.h * 2, kSilver);
    for (int y = 0; y < d.h; ++y)
        for (int x = 0; x < d.w; ++x) d.Set(x, y, c.Get(x / 2, y / 2));
    return d;
}

// ---- Families of commands and their colours ------------------------------------------------

Rgb FamilyColour(int command) {
    const int c = std::abs(command);
    if ((c >= 3000 && c <= 3999) || (c >= 9925 && c <= 9927) || c == 38 || c == 9999 || c == 1311)
        return {40, 90, 170}; // files and output
    if ((c >= 1700 && c <= 1899) || (c >= 9944 && c <= 9950) || c == 6005 ||
        (c >= 1201 && c <= 1204))
        return {140, 90, 50}; // reliefs
    if ((c >= 1300 && c <= 1599) || (c >= 9911 && c <= 9914) || c == 9920 || c == 9921 ||
        (c >= 8970 && c <= 8999))
        return {120, 70, 160}; // text, signs, scales and fonts
    if ((c >= 700 && c <= 899) || c == 944 || (c >= 8800 && c <= 8850) || c == 1003 ||
        (c >= 50 && c <= 56) || (c >= 70 && c <= 73) || c == 83 || c == 1305)
        return {200, 110, 30}; // tool paths and machining
    if ((c >= 8000 && c <= 8299) || c == 9917 || c == 9923)
        return {80, 100, 130}; // pictures and scanning
    if ((c >= 8600 && c <= 8799) || (c >= 9931 && c <= 9943)) return {0, 110, 130}; // projections
    if ((c >= 90 && c <= 399) || (c >= 20 && c <= 35)) return {40, 140, 80};        // construction
    if ((c >= 40 && c <= 89) || (c >= 400 && c <= 699)) return {20, 130, 140};      // editing
    return {90, 90, 110};
}

Rgb Darker(Rgb c) {
    return {static_cast<uint8_t>(c.r * 3 / 5), static_cast<uint8_t>(c.g * 3 / 5),
            static_cast<uint8_t>(c.b * 3 / 5)};
}

// The tile: a rounded rectangle in the family colour with a darker rim, one pixel wide per 16
// pixels of its shorter side; the corners stay silver.
Canvas Tile(int width, int height, Rgb colour) {
    Canvas c(width, height, colour);
    const int s = std::max(1, std::min(width, height) / 16);
    const Rgb rim = Darker(colour);
    for (int k = 0; k < s; ++k) {
        for (int x = 0; x < width; ++x) c.Set(x, k, rim), c.Set(x, height - 1 - k, rim);
        for (int y = 0; y < height; ++y) c.Set(k, y, rim), c.Set(width - 1 - k, y, rim);
    }
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x)
            for (int cx : {0, width - s})
                for (int cy : {0, height - s}) c.Set(cx + x, cy + y, kSilver);
    return c;
}

// ---- The tabs of the icon menu bar -----------------------------------------------------------

// Each tab's picture is the drawing of its key (MenDatei1.svg ...); the key of the tab in front
// ("_...A") shows the same drawing.
struct TabPicture {
    const char* key;
    const char* activeKey;
    Rgb colour;
};
constexpr TabPicture kTabs[5] = {
    {"MenDatei1", "_MenDatei1A", {40, 90, 170}},  {"MenZeichnen3", "_MenZeichnen3A", {40, 140, 80}},
    {"MenWBahn1", "_MenWBahn1A", {200, 110, 30}}, {"MenRelief", "_MenReliefA", {140, 90, 50}},
    {"MenRelVTR", "_MenRelVTRA", {140, 90, 50}},
};

// "_KReiter<n>_8": the five tabs over the first slot row, 172 x 30, tab n in front.
Canvas TabStrip(int active, const std::vector<uint8_t> (&alpha)[5]) {
    Canvas c(172, 30, kSilver);
    for (int i = 0; i < 5; ++i) {
        // The slots lie 7 + 26 i pixels from the picture's left edge, 26 wide.
        const int x1 = 7 + 26 * i, x2 = x1 + 25;
        const bool front = i + 1 == active;
        const int top = front ? 1 : 4;
        const Rgb face = front ? kTabs[i].colour : Rgb{215, 215, 225};
        for (int y = top; y < 30; ++y)
            for (int x = x1; x <= x2; ++x) c.Set(x, y, face);
        const Rgb rim = front ? Darker(face) : Rgb{150, 150, 165};
        for (int x = x1 + 1; x < x2; ++x) c.Set(x, top, rim);
        for (int y = top + 1; y < 30; ++y) c.Set(x1, y, rim), c.Set(x2, y, rim);
        c.Set(x1, top, kSilver);
        c.Set(x2, top, kSilver);
        // The drawing's coverage in one ink: white on the tab in front, the tab's colour behind.
        const Rgb ink = front ? kWhite : kTabs[i].colour;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const int a = alpha[i][static_cast<size_t>(y * 16 + x)];
                auto mix = [&](uint8_t top, uint8_t bottom) {
                    return static_cast<uint8_t>((top * a + bottom * (255 - a) + 127) / 255);
                };
                c.Set(x1 + 5 + x, top + 5 + y,
                      Rgb{mix(ink.r, face.r), mix(ink.g, face.g), mix(ink.b, face.b)});
            }
    }
    // The line under the tabs, open below the front tab.
    for (int x = 0; x < 172; ++x)
        if (x < 7 + 26 * (active - 1) || x > 7 + 26 * (active - 1) + 25)
            c.Set(x, 29, Rgb{150, 150, 165});
    return c;
}

// ---- The key list ----------------------------------------------------------------------------

struct KeyPicture {
    std::string key; // as the program names it
    int command;     // the first row's command, for the colour
    int width = 0;   // the size a dialog shows it at; 0: an icon at 16 and 32 pixels
    int height = 0;
};

// data/pictures/icons/shown-keys.txt: "<key> <command>" a line, or "<key> <command> <w>x<h>"
// for a picture shown at that size only; "#" starts a comment.
std::vector<KeyPicture> ReadShownKeys(const fs::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error(file.string() + ": cannot be read");
    std::vector<KeyPicture> keys;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        char key[64] = {}, size[32] = {}, rest[8] = {};
        int command = 0, width = 0, height = 0;
        const int fields = std::sscanf(line.c_str(), "%63s %d %31s %7s", key, &command, size, rest);
        char tail = 0;
        const bool sized = fields == 3 &&
                           std::sscanf(size, "%dx%d%c", &width, &height, &tail) == 2 && width > 0 &&
                           height > 0 && width <= 640 && height <= 480 &&
                           !(width == height && (width == 16 || width == 32));
        if (fields != 2 && !sized)
            throw std::runtime_error(file.string() + ":" + std::to_string(number) +
                                     ": expected a key, a command number and maybe a size "
                                     "<width>x<height> other than the icons' 16x16 and 32x32");
        keys.push_back({key, command, sized ? width : 0, sized ? height : 0});
    }
    return keys;
}

std::string ArchiveOf(const std::string& key) {
    return key[0] == '_' ? "Resourc0" : "Resourc1";
}
std::string EntryOf(const std::string& key) {
    return key[0] == '_' ? key.substr(1) : key;
}
std::string SizeSuffix(int width, int height) {
    return "@" + std::to_string(width) + "x" + std::to_string(height);
}
std::string Upper(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

// A picture drawn as a vector source under pictures/icons, rendered at 16 and 32 pixels (or at
// its own size). Its pictogram lies on the family tile unless the source asks to stand on its
// own (class="plain": flags and the like), then on the key colour of the menus.
struct DrawnPicture {
    fs::path svg;
    bool plain = false;
    bool ownSize = false; // "<key>@<w>x<h>.svg": drawn at the size it is shown at
};

// The drawing rendered to width x height pixels, as straight (not premultiplied) RGBA. The
// pixels are those of rsvg-convert's PNG ("-w 16 -h 16", or no size for a drawing of its own
// size): the drawing's intrinsic size is scaled to the requested one, the document rendered in
// that natural viewport, and the colours un-premultiplied with cairo's rounding. A drawing of
// its own size must come out at exactly width x height.
std::vector<uint8_t> RenderRgba(const fs::path& svg, int width, int height, bool ownSize) {
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(svg.c_str(), &error);
    if (!handle) {
        const std::string why = error ? error->message : "cannot be read";
        if (error) g_error_free(error);
        throw std::runtime_error(svg.string() + ": " + why);
    }
    double naturalW = 0, naturalH = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &naturalW, &naturalH)) {
        // No width and height in pixels (none, or percentages): the view box gives the size.
        gboolean hasWidth = false, hasHeight = false, hasViewBox = false;
        RsvgLength w{}, h{};
        RsvgRectangle viewBox{};
        rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &w, &hasHeight, &h, &hasViewBox,
                                             &viewBox);
        if (hasViewBox) naturalW = viewBox.width, naturalH = viewBox.height;
    }
    if (!(naturalW > 0) || !(naturalH > 0)) {
        g_object_unref(handle);
        throw std::runtime_error(svg.string() +
                                 ": the drawing has no size (width and height, or a view box)");
    }
    if (ownSize && (std::ceil(naturalW) != width || std::ceil(naturalH) != height)) {
        g_object_unref(handle);
        throw std::runtime_error(svg.string() + ": not a drawing of " + std::to_string(width) +
                                 " x " + std::to_string(height) + " pixels");
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, width / naturalW, height / naturalH);
    const RsvgRectangle viewport{0, 0, naturalW, naturalH};
    const bool rendered = rsvg_handle_render_document(handle, cr, &viewport, &error);
    cairo_destroy(cr);
    g_object_unref(handle);
    if (!rendered) {
        const std::string why = error ? error->message : "cannot be rendered";
        if (error) g_error_free(error);
        cairo_surface_destroy(surface);
        throw std::runtime_error(svg.string() + ": " + why);
    }
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<uint8_t> rgba(static_cast<size_t>(width * height * 4));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t argb = 0; // native-endian premultiplied 0xAARRGGBB
            std::memcpy(&argb, data + static_cast<ptrdiff_t>(y) * stride + x * 4, 4);
            const uint32_t a = argb >> 24;
            uint8_t* p = &rgba[static_cast<size_t>((y * width + x) * 4)];
            for (int k = 0; k < 3; ++k) {
                const uint32_t c = (argb >> (16 - 8 * k)) & 0xff;
                p[k] = a == 0 ? 0 : static_cast<uint8_t>((c * 255 + a / 2) / a);
            }
            p[3] = static_cast<uint8_t>(a);
        }
    cairo_surface_destroy(surface);
    return rgba;
}

// The drawing rendered at the size of the given background (a tile, or the key colour) and
// laid over it.
Canvas ComposeRenderedOn(const DrawnPicture& pic, Canvas c) {
    const std::vector<uint8_t> rgba = RenderRgba(pic.svg, c.w, c.h, pic.ownSize);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            const uint8_t* p = &rgba[static_cast<size_t>((y * c.w + x) * 4)];
            if (p[3] == 0) continue;
            const Rgb under = c.Get(x, y);
            auto mix = [&](uint8_t top, uint8_t bottom) {
                return static_cast<uint8_t>((top * p[3] + bottom * (255 - p[3]) + 127) / 255);
            };
            Rgb px{mix(p[0], under.r), mix(p[1], under.g), mix(p[2], under.b)};
            // The key colour is transparent in the menus: a drawn pixel must never become it.
            if (px.r == kSilver.r && px.g == kSilver.g && px.b == kSilver.b) px.b = 193;
            c.Set(x, y, px);
        }
    return c;
}

Canvas ComposeRendered(const DrawnPicture& pic, int command, int width, int height) {
    return ComposeRenderedOn(pic, pic.plain ? Canvas(width, height, kSilver)
                                            : Tile(width, height, FamilyColour(command)));
}

std::map<std::string, DrawnPicture> FindDrawings(const fs::path& sources) {
    std::map<std::string, DrawnPicture> found; // upper-case key -> drawing
    if (!fs::is_directory(sources)) return found;
    for (const auto& e : fs::directory_iterator(sources)) {
        if (!e.is_regular_file() || Upper(e.path().extension().string()) != ".SVG") continue;
        const std::string stem = e.path().stem().string();
        static const std::regex sizeSuffix("@[0-9]+x[0-9]+$");
        DrawnPicture pic{e.path(), false, std::regex_search(stem, sizeSuffix)};
        std::ifstream in(e.path());
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        pic.plain = text.find("class=\"plain\"") != std::string::npos;
        if (!found.emplace(Upper(stem), pic).second)
            throw std::runtime_error(e.path().string() + ": a second picture of the same key");
    }
    return found;
}

int Run(const fs::path& pictures, const fs::path& out) {
    std::vector<vumo::TCommandKeyRow> rows(vumo::kCommandKeyRowCount);
    vumo::FillCommandKeyTable(rows.data());
    std::vector<KeyPicture> keys;
    std::set<std::string> seen; // archive / upper-case entry
    for (const auto& row : rows) {
        const std::string key(row.key.view());
        if (key.empty()) continue;
        if (seen.insert(ArchiveOf(key) + "/" + Upper(EntryOf(key))).second)
            keys.push_back({key, row.command});
    }
    for (const KeyPicture& m : ReadShownKeys(pictures / "icons" / "shown-keys.txt")) {
        const std::string entry =
            m.width > 0 ? EntryOf(m.key) + SizeSuffix(m.width, m.height) : EntryOf(m.key);
        if (seen.insert(ArchiveOf(m.key) + "/" + Upper(entry)).second) keys.push_back(m);
    }

    for (const char* archive : {"Resourc0", "Resourc1"}) {
        const fs::path dir = out / archive;
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The hand-drawn pictures come first; generated ones only fill the gaps.
        if (fs::is_directory(pictures / archive))
            for (const auto& e : fs::directory_iterator(pictures / archive))
                if (e.is_regular_file() && Upper(e.path().extension().string()) == ".BMP")
                    fs::copy_file(e.path(), dir / e.path().filename(),
                                  fs::copy_options::overwrite_existing);
    }
    std::map<std::string, fs::path> present; // "Resourc1/OEFFNEN" -> file
    for (const char* archive : {"Resourc0", "Resourc1"})
        for (const auto& e : fs::directory_iterator(out / archive))
            present[std::string(archive) + "/" + Upper(e.path().stem().string())] = e.path();

    const std::map<std::string, DrawnPicture> vector = FindDrawings(pictures / "icons");
    std::vector<std::string> missing;
    int fromVector = 0;
    for (const KeyPicture& k : keys) {
        const std::string archive = ArchiveOf(k.key), entry = EntryOf(k.key);
        const fs::path dir = out / archive;
        if (k.width > 0) {
            // One picture at the size shown: a hand-drawn one of that size (under the key's own
            // name or the sized one), else the drawing of that size.
            const std::string suffix = SizeSuffix(k.width, k.height);
            auto own = present.find(archive + "/" + Upper(entry + suffix));
            if (own == present.end()) own = present.find(archive + "/" + Upper(entry));
            auto drawing = vector.find(Upper(k.key + suffix));
            if (drawing != vector.end()) {
                WriteBmp(dir / (entry + suffix + ".bmp"),
                         ComposeRendered(drawing->second, k.command, k.width, k.height));
                ++fromVector;
                continue;
            }
            Canvas drawn(1, 1, kSilver);
            if (own == present.end())
                missing.push_back(k.key + suffix);
            else if (!ReadBmp(own->second, drawn) || drawn.w != k.width || drawn.h != k.height)
                throw std::runtime_error(own->second.string() + ": not a picture of " +
                                         std::to_string(k.width) + " x " +
                                         std::to_string(k.height) + " pixels");
            continue;
        }
        auto own = present.find(archive + "/" + Upper(entry));
        auto drawing = vector.find(Upper(k.key));
        if (own == present.end() && drawing == vector.end()) {
            missing.push_back(k.key);
            continue;
        }
        if (own == present.end()) {
            WriteBmp(dir / (entry + ".bmp"), ComposeRendered(drawing->second, k.command, 16, 16));
            ++fromVector;
        }
        if (present.count(archive + "/" + Upper(entry) + "@32")) continue;
        Canvas small(16, 16, kSilver);
        if (own == present.end())
            WriteBmp(dir / (entry + "@32.bmp"),
                     ComposeRendered(drawing->second, k.command, 32, 32));
        else if (ReadBmp(own->second, small) && small.w == 16 && small.h == 16)
            WriteBmp(dir / (entry + "@32.bmp"), Doubled(small));
        else
            throw std::runtime_error(own->second.string() + ": not a 16 x 16 picture");
    }
    if (!missing.empty()) {
        std::string text = "shown keys without a picture (draw them as icons/<key>.svg, or "
                           "icons/<key>@<w>x<h>.svg for a size of their own):";
        for (const std::string& k : missing) text += " " + k;
        throw std::runtime_error(text);
    }
    std::vector<uint8_t> tabAlpha[5];
    for (int i = 0; i < 5; ++i) {
        const TabPicture& t = kTabs[i];
        auto drawing = vector.find(Upper(t.key));
        if (drawing == vector.end())
            throw std::runtime_error(std::string("the menu bar tab ") + t.key + " has no drawing");
        const std::vector<uint8_t> rgba = RenderRgba(drawing->second.svg, 16, 16, false);
        for (size_t p = 0; p < 256; ++p) tabAlpha[i].push_back(rgba[p * 4 + 3]);
        for (bool active : {false, true}) {
            const std::string key = active ? t.activeKey : t.key;
            for (int size : {16, 32}) {
                const std::string entry = EntryOf(key) + (size == 32 ? "@32" : "");
                if (present.count(ArchiveOf(key) + "/" + Upper(entry))) continue;
                WriteBmp(out / ArchiveOf(key) / (entry + ".bmp"),
                         ComposeRenderedOn(drawing->second, Tile(size, size, t.colour)));
            }
        }
    }
    for (int i = 0; i < 5; ++i) {
        const std::string strip = "KReiter" + std::to_string(i + 1) + "_8";
        if (!present.count("Resourc0/" + Upper(strip)))
            WriteBmp(out / "Resourc0" / (strip + ".bmp"), TabStrip(i + 1, tabAlpha));
    }
    std::printf("vumo_iconkit: %d keys, %d from drawings\n", static_cast<int>(keys.size()),
                fromVector);
    return 0;
}

} // namespace

// librsvg's text layout keeps fontconfig's configuration and caches for the life of the process:
// they are not leaks of the kit (the sanitized build checks for leaks at exit).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vumo_iconkit <pictures folder> <output folder>\n");
        return 2;
    }
    try {
        return Run(argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vumo_iconkit: %s\n", e.what());
        return 1;
    }
}
