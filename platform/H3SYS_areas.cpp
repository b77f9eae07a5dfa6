/*
 * Saves and restores parts of the current drawing surface, dims the screen behind modal windows
 * and draws pictures fetched by name from two archives. The drawing layer owns the saved areas and
 * loaded pictures; callers here hold only TBitmap handles, where 0 means no bitmap. A named
 * picture goes from key to archive entry, to decoded BMP, to memory bitmap, then through
 * BlitToGlobal onto GlobalDC. Areas keeps the opened archives between calls, and also the one
 * screen backup that DimScreen makes and UndimScreen or DiscardDimBackup gives up.
 */
#include "platform/H3SYS_areas.h"

#include "platform/H3SYS.h"
#include "platform/LanguageWords.h"
#include "platform/host/HostPng.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vumo {

TAreasState Areas;
VUMO_STATE(Areas, Program);

namespace {

// The index matters: LoadNamedBitmapSuffixed picks 0 for keys that begin with "_" and 1 for the
// others.
constexpr const char* kArchiveNames[2] = {"Resourc0.DAT", "Resourc1.DAT"};

// Opens the archive on first use. The tried flag is set before the attempt, so an archive that
// cannot be opened is not looked for again on every picture; FreeResourceLibrary clears the flag.
const TPictureArchive& Archive(int which) {
    if (!Areas.ArchiveTried[which]) {
        Areas.ArchiveTried[which] = true;
        Str255 path = Program.ProgramFolder + kArchiveNames[which];
        OpenPictureArchive(path.view(), Areas.Archives[which]);
    }
    return Areas.Archives[which];
}

void JournalMissing(const std::string& name) {
    // insert().second is false for a name already in the set, so a button redrawn many times
    // leaves one journal line. FreeResourceLibrary does not empty this set.
    if (!Areas.MissingJournaled.insert(name).second) return;
    WriteLogEntry(0, LanguageWord(kWordPictureMissing) + " " + name);
}

} // namespace

// ---- Saved areas ---------------------------------------------------------------------------

void CopyScreenToBitmap(int16_t x1, int16_t y1, int16_t x2, int16_t y2, TBitmap& bitmap) {
    // Both corners belong to the area, hence the + 1: x1 = 10 and x2 = 19 give a width of 10. The
    // handle in bitmap is overwritten without being deleted, so the caller must have freed an
    // earlier one.
    const int w = std::abs(x2 + 1 - x1), h = std::abs(y2 + 1 - y1);
    const host::Framebuffer* screen = GlobalDC.target;
    const int sx = GlobalDC.originX + x1, sy = GlobalDC.originY + y1;
    // The pixel limit is the one CreateMemoryBitmapFrom applies, so no buffer is taken for a size
    // it would refuse.
    if (screen && x2 >= x1 && y2 >= y1 && sx >= 0 && sy >= 0 && sx + w <= screen->width &&
        sy + h <= screen->height && static_cast<int64_t>(w) * h <= (1LL << 28)) {
        // The whole area lies on the screen (the usual case: the screen saved under a popup):
        // its rows are copied as they are.
        TLargeArray<uint32_t> pixels = TakePixelBuffer(static_cast<size_t>(w) * h);
        // TakePixelBuffer may hand back a used buffer with its old pixels, so each row has to be
        // written in full.
        for (int y = 0; y < h; ++y)
            std::memcpy(pixels.data() + static_cast<size_t>(y) * w,
                        screen->pixels.data() + static_cast<size_t>(sy + y) * screen->width + sx,
                        sizeof(uint32_t) * static_cast<size_t>(w));
        bitmap = CreateMemoryBitmapFrom(w, h, std::move(pixels));
        return;
    }
    bitmap = CreateMemoryBitmap(w, h);
    host::Framebuffer* dst = BitmapSurface(bitmap);
    // dst is null when the size was refused; bitmap is then 0 and later draws of it do nothing.
    if (!dst || !GlobalDC.target) return;
    // The source's clip does not limit the copy; pixels beyond its surface stay black.
    host::RasterTarget t;
    t.fb = dst;
    t.clip = host::Rect{0, 0, w, h};
    host::Blit(t, 0, 0, w, h, *GlobalDC.target, GlobalDC.originX + x1, GlobalDC.originY + y1,
               host::RopSrcCopy);
}

// Draws at the bitmap's own size and keeps it. A handle of 0 or of a deleted bitmap has no surface
// and draws nothing.
void DrawSavedBitmap(int16_t x, int16_t y, TBitmap bitmap) {
    if (Gfx.GraphicsState == 0) return;
    if (host::Framebuffer* src = BitmapSurface(bitmap))
        BlitToGlobal(x, y, src->width, src->height, *src, 0, 0, host::RopSrcCopy);
}

void DrawAndFreeSavedBitmap(int16_t x, int16_t y, TBitmap& bitmap) {
    // Before graphics are opened nothing is drawn or deleted, and the caller keeps its handle.
    if (Gfx.GraphicsState == 0) return;
    DrawSavedBitmap(x, y, bitmap);
    DeleteBitmap(bitmap);
    bitmap = 0;
}

void FreeSavedBitmap(TBitmap& bitmap) {
    if (Gfx.GraphicsState == 0) return;
    DeleteBitmap(bitmap);
    bitmap = 0;
}

// ---- Dimming -------------------------------------------------------------------------------

void DimRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t opacity) {
    if (!GlobalDC.target) return;
    // The tint is already in the framebuffer's layout, red 80, green 90, blue 100, so it needs no
    // ToFb.
    const uint32_t tile = (80u << 16) | (90u << 8) | 100u;
    const host::RasterTarget t = GlobalTarget();
    int y = y1;
    do {
        int x = x1;
        do {
            host::AlphaBlendColour(t, x, y, 64, 64, tile, opacity);
            x += 64;
        } while (x < x2);
        y += 64;
    } while (y < y2);
    ScreenTouched();
}

void DimScreen(uint8_t opacity) {
    // A backup already exists, so a window further out has dimmed the screen. Saving again would
    // store the dimmed picture and lose the clean one; the owner flag is cleared instead, to tell
    // the next UndimScreen that it closes the inner window.
    if (Areas.SavedScreen != 0) {
        Areas.DimOwner = 0;
        return;
    }
    Areas.DimOwner = 1;
    if (opacity > 254 || Win.WindowsVersionCode < 622) {
        Areas.SavedScreen = 0;
        return;
    }
    // The copy must come before the tint, or UndimScreen would put back a dimmed screen.
    CopyScreenToBitmap(0, 0, Win.ScreenMaxX, Win.ScreenMaxY, Areas.SavedScreen);
    DimRect(0, 0, Win.ScreenMaxX, Win.ScreenMaxY, opacity);
}

// Pairs with DimScreen. With two nested windows the outer DimScreen saves (owner 1) and the inner
// one sets owner 0; the inner UndimScreen only sets the owner back to 1, and the outer one then
// draws the backup and frees it.
void UndimScreen() {
    if (Areas.DimOwner == 1) {
        if (Areas.SavedScreen != 0) {
            DrawSavedBitmap(0, 0, Areas.SavedScreen);
            DeleteBitmap(Areas.SavedScreen);
            Areas.SavedScreen = 0;
        }
    } else if (Areas.SavedScreen != 0) {
        Areas.DimOwner = 1;
    }
}

// Drops the backup without drawing it, for when the saved picture must not come back. The next
// DimScreen then saves afresh.
void DiscardDimBackup() {
    if (Areas.SavedScreen == 0) return;
    DeleteBitmap(Areas.SavedScreen);
    Areas.SavedScreen = 0;
}

// ---- Named bitmaps -------------------------------------------------------------------------

namespace {

// The archive entry of a key: upper case, the umlauts and the sharp s of the program's code page
// spelled out (AE, OE, UE, SS), so that the archives hold plain names.
std::string ArchiveEntryName(const std::string& key) {
    std::string entry;
    for (const char ch : key) {
        switch (static_cast<unsigned char>(ch)) {
        case 0x84:
        case 0x8E:
            entry += "AE";
            break;
        case 0x94:
        case 0x99:
            entry += "OE";
            break;
        case 0x81:
        case 0x9A:
            entry += "UE";
            break;
        case 0xE1:
            entry += "SS";
            break;
        default:
            // toupper needs a value in the range of unsigned char; a plain negative char would be
            // undefined.
            entry += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        }
    }
    return entry;
}

// The picture of the key with the given size suffix ("@32", "@72x48"; empty: none), else the
// key's own picture.
TBitmap LoadNamedBitmapSuffixed(const Str255& name, const std::string& suffix) {
    std::string key(name.view());
    const int which = (!key.empty() && key[0] == '_') ? 0 : 1;
    // The underscore only selects the archive and is not part of the entry name: "_ok" is looked
    // up as "OK" in archive 0.
    std::string entry = which == 0 ? key.substr(1) : key;
    entry = ArchiveEntryName(entry);
    const TPictureArchive& archive = Archive(which);
    // The suffix is added after the upper-casing, so the "x" in "@72x48" stays lower case. A
    // drawing missing at that size is no error and is not journaled; the plain entry is tried
    // next.
    int index = suffix.empty() ? -1 : FindPictureEntry(archive, entry + suffix);
    if (index < 0) index = FindPictureEntry(archive, entry);
    std::vector<uint8_t> bytes;
    host::Framebuffer picture;
    if (index < 0 || !ReadPictureEntry(archive, index, bytes) ||
        !host::DecodeBmp(bytes.data(), bytes.size(), picture)) {
        JournalMissing(key);
        return 0;
    }
    TBitmap bitmap = CreateMemoryBitmap(picture.width, picture.height);
    // The new bitmap has the decoded picture's width and height, so its pixel buffer can be
    // replaced whole.
    if (host::Framebuffer* fb = BitmapSurface(bitmap)) fb->pixels = std::move(picture.pixels);
    return bitmap;
}

} // namespace

TBitmap LoadNamedBitmap(const Str255& name, int16_t size) {
    return LoadNamedBitmapSuffixed(name, size == 32 ? "@32" : "");
}

TBitmap LoadNamedBitmapFor(const Str255& name, int16_t width, int16_t height) {
    // 32 x 32 uses the short suffix "@32" and 16 x 16 none at all; other sizes spell out both
    // numbers, as in "@24x24".
    if (width == 32 && height == 32) return LoadNamedBitmap(name, 32);
    if (width == 16 && height == 16) return LoadNamedBitmap(name, 16);
    return LoadNamedBitmapSuffixed(name,
                                   "@" + std::to_string(width) + "x" + std::to_string(height));
}

void BlitAndFreeBitmap(TBitmap& bitmap, int16_t x, int16_t y, int16_t width, int16_t height,
                       uint32_t rop3) {
    host::Framebuffer* src = BitmapSurface(bitmap);
    // Without a surface there is nothing to draw or free; this is the path after a picture could
    // not be loaded.
    if (!src) return;
    BlitToGlobal(x, y, width, height, *src, 0, 0, rop3);
    DeleteBitmap(bitmap);
    bitmap = 0;
}

void DrawNamedBitmap(int16_t x, int16_t y, int16_t width, int16_t height, const Str255& name,
                     uint32_t rop3) {
    TBitmap bitmap = LoadNamedBitmapFor(name, width, height);
    BlitAndFreeBitmap(bitmap, x, y, width, height, rop3);
}

// Works on a copy of the requested size, exchanges one colour in it and then draws it. The loaded
// picture may have another size, as LoadNamedBitmapFor can fall back to the key's plain drawing.
void DrawNamedBitmapKeyed(int16_t x, int16_t y, int16_t width, int16_t height, const Str255& name,
                          uint32_t keyColour, uint32_t replacement) {
    TBitmap loaded = LoadNamedBitmapFor(name, width, height);
    host::Framebuffer* src = BitmapSurface(loaded);
    if (!src) return;
    TBitmap part = CreateMemoryBitmap(width, height);
    if (host::Framebuffer* dst = BitmapSurface(part)) {
        host::RasterTarget t;
        t.fb = dst;
        t.clip = host::Rect{0, 0, dst->width, dst->height};
        host::Blit(t, 0, 0, width, height, *src, 0, 0, host::RopSrcCopy);
        // The replacement works in a buffer of at most 5160 pixels; larger pictures keep
        // their colours.
        if (static_cast<int32_t>(width) * height <= 5160) {
            // Pixels are compared as whole values, so only exact matches change. For the size
            // limit, 72 x 71 = 5112 pixels are still recoloured, while 72 x 72 = 5184 are not.
            keyColour &= 0xFFFFFF;
            for (auto& p : dst->pixels)
                if (p == keyColour) p = replacement & 0xFFFFFF;
        }
        BlitToGlobal(x, y, width, height, *dst, 0, 0, host::RopSrcCopy);
    }
    DeleteBitmap(part);
    DeleteBitmap(loaded);
}

void FreeResourceLibrary() {
    for (int i = 0; i < 2; ++i) {
        Areas.Archives[i] = TPictureArchive{};
        Areas.ArchiveTried[i] = false;
    }
}

} // namespace vumo
