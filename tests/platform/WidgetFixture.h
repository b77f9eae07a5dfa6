// A session with the window open for the self-drawn widgets, scripted clicks and keys, and the
// comparison of a drawn picture with its reference PNG.
#pragma once

#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_areas.h"
#include "platform/HCursor.h"
#include "platform/host/HostPng.h"
#include "tests/support/Reference.h"
#include "tests/support/Session.h"

#include <gif_lib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vumo::test {

class WidgetTest : public SessionTest {
  public:
    // The script, for table cases that script their own input.
    host::HeadlessBackend& Script() { return Host(); }

    void SetUp() override {
        SessionTest::SetUp();
        OpenWindow();
        LoadBasePalette();
        Fill(0x00336699);
    }

    host::Framebuffer& Fb() { return host::Current().Fb(); }
    uint32_t Pixel(int x, int y) { return Fb().At(x, y); }
    void Fill(uint32_t colour) { std::fill(Fb().pixels.begin(), Fb().pixels.end(), colour); }
    // A picture of distinct pixels, so that a restore in the wrong place shows.
    void FillPattern() {
        for (int y = 0; y < Fb().height; ++y)
            for (int x = 0; x < Fb().width; ++x)
                Fb().pixels[static_cast<size_t>(y) * Fb().width + x] =
                    (x * 7919u + y * 104729u) & 0xFFFFFF;
    }

    void Move(int x, int y) { Host().ScriptMouseMove(x, y); }
    void Press(host::MouseButton b, int x, int y) {
        Host().ScriptMouseMove(x, y);
        Host().ScriptMouseButton(b, true, x, y);
        Host().ScriptWait(20);
    }
    void Release(host::MouseButton b, int x, int y) {
        Host().ScriptMouseButton(b, false, x, y);
        Host().ScriptWait(20);
    }
    void Click(int x, int y, host::MouseButton b = host::MouseButton::Left) {
        Press(b, x, y);
        Release(b, x, y);
    }
    // The click and the key that end what runs: nothing waits after them, so that the script
    // is done exactly when it ends.
    void FinalClick(int x, int y) {
        Press(host::MouseButton::Left, x, y);
        Host().ScriptMouseButton(host::MouseButton::Left, false, x, y);
    }
    void FinalKey(uint8_t vk, uint8_t scan) { Host().ScriptKey(Key(vk, scan)); }
    // An extended key (arrows, function keys) by its virtual key and scan code.
    void Extended(uint8_t vk, uint8_t scan) {
        Host().ScriptKey(Key(vk, scan, true));
        Host().ScriptWait(20);
    }
    void Plain(uint8_t vk, uint8_t scan) {
        Host().ScriptKey(Key(vk, scan));
        Host().ScriptWait(20);
    }
    void Text(const std::string& utf8) {
        Host().ScriptText(utf8);
        Host().ScriptWait(20);
    }

    // A 24-bit BMP of one colour (0x00RRGGBB) with a light grey (192, 192, 192) left column,
    // the colour that keyed icons replace.
    static std::string SolidBmp(int width, int height, uint32_t colour) {
        const int rowLen = (width * 3 + 3) / 4 * 4;
        std::string f(54 + rowLen * height, '\0');
        auto put32 = [&](int at, uint32_t v) {
            for (int i = 0; i < 4; ++i) f[at + i] = static_cast<char>(v >> (8 * i));
        };
        f[0] = 'B', f[1] = 'M';
        put32(2, static_cast<uint32_t>(f.size()));
        put32(10, 54);
        put32(14, 40);
        put32(18, static_cast<uint32_t>(width));
        put32(22, static_cast<uint32_t>(height));
        f[26] = 1;
        f[28] = 24;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t c = x == 0 ? 0xC0C0C0 : colour;
                const int at = 54 + rowLen * y + 3 * x;
                f[at] = static_cast<char>(c & 0xFF), f[at + 1] = static_cast<char>(c >> 8),
                f[at + 2] = static_cast<char>(c >> 16);
            }
        return f;
    }
    // Replaces the button library "Resourc1.DAT" by one holding these solid icons.
    struct Icon {
        std::string name;
        int width, height;
        uint32_t colour;
    };
    void InstallIcons(const std::vector<Icon>& icons) {
        std::vector<std::pair<std::string, std::string>> entries;
        for (const auto& i : icons)
            entries.push_back({i.name, SolidBmp(i.width, i.height, i.colour)});
        WriteArchive("Resourc1.DAT", entries);
        FreeResourceLibrary();
    }
    // A picture archive of named entries (names are stored upper-cased).
    void WriteArchive(const std::string& fileName,
                      const std::vector<std::pair<std::string, std::string>>& entries) {
        const int n = static_cast<int>(entries.size()) + 1;
        std::string f(11 + 44 * n, '\0');
        auto put32 = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i) f[at + i] = static_cast<char>(v >> (8 * i));
        };
        put32(7, static_cast<uint32_t>(n));
        uint32_t offset = 0;
        for (int k = 0; k < n; ++k) {
            std::string name =
                k < n - 1 ? entries[static_cast<size_t>(k)].first : std::string("END");
            for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            const size_t at = 11 + 44 * static_cast<size_t>(k);
            f[at] = static_cast<char>(name.size());
            name.copy(&f[at + 1], name.size());
            put32(at + 40, offset);
            if (k < n - 1)
                offset += static_cast<uint32_t>(entries[static_cast<size_t>(k)].second.size());
        }
        for (const auto& e : entries) f += e.second;
        WriteFile(fileName, f);
    }

    // A GIF of 8 x 4 pixels: index 0 (white) around a 4 x 2 block of index 1 (red) at (2, 1).
    static std::string MakeGif(const std::filesystem::path& path) {
        int err = 0;
        GifFileType* gif = EGifOpenFileName(path.c_str(), false, &err);
        EXPECT_NE(nullptr, gif);
        GifColorType colours[2] = {{255, 255, 255}, {255, 0, 0}};
        ColorMapObject* map = GifMakeMapObject(2, colours);
        EGifPutScreenDesc(gif, 8, 4, 1, 0, map);
        EGifPutImageDesc(gif, 0, 0, 8, 4, false, nullptr);
        for (int y = 0; y < 4; ++y) {
            GifPixelType row[8] = {};
            for (int x = 0; x < 8; ++x) row[x] = (y >= 1 && y <= 2 && x >= 2 && x <= 5) ? 1 : 0;
            EGifPutLine(gif, row, 8);
        }
        EGifCloseFile(gif, &err);
        GifFreeMapObject(map);
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Compares a rectangle of the screen with a reference PNG under tests/platform/data;
    // VUMO_WRITE_REFERENCE=1 writes the reference instead.
    void ExpectMatchesReference(const std::string& name, int x1, int y1, int x2, int y2) {
        host::Framebuffer part;
        part.Resize(x2 - x1 + 1, y2 - y1 + 1, 0);
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                part.pixels[static_cast<size_t>(y - y1) * part.width + (x - x1)] = Pixel(x, y);
        MatchReferencePicture(part, "tests/platform/data/" + name + ".png");
    }
};

} // namespace vumo::test
