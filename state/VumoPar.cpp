/*
 * Gives access to the numbered parameter groups inside one in-memory image of the parameter file.
 * Offsets come from a table summed up at compile time, and only ReadParamGroup and WriteParamGroup
 * touch the image bytes; the string and output-route functions go through them. Without
 * Params.Image, reads deliver zeros and writes do nothing.
 */
#include "state/VumoPar.h"

#include "state/ModuleState.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vumo {

TParamState Params;
VUMO_STATE(Params, Program);

namespace {
// Group n starts behind the header and groups 0 .. n-1; entry 84 is the end of the file.
constexpr std::array<int32_t, kParamGroupCount + 1> kOffsets = [] {
    std::array<int32_t, kParamGroupCount + 1> o{};
    o[0] = kParamHeaderSize;
    for (int g = 0; g < kParamGroupCount; ++g)
        o[static_cast<size_t>(g) + 1] = o[static_cast<size_t>(g)] + kParamGroupSizes[g];
    return o;
}();
static_assert(kOffsets[kParamGroupCount] == kParamImageSize, "the groups fill the parameter file");
} // namespace

int32_t GetParamGroupOffset(int16_t n) {
    // A negative number gives the start of the header, one past the last group the end of the
    // image, where nothing is left to copy.
    if (n < 0) return 0;
    return kOffsets[static_cast<size_t>(std::min<int16_t>(n, kParamGroupCount))];
}

int32_t GetParamGroupSize(int16_t n) {
    return n >= 0 && n < kParamGroupCount ? kParamGroupSizes[n] : 0;
}

TParamGroup GetParamGroup(int16_t n) {
    return TParamGroup{n, GetParamGroupOffset(n), GetParamGroupSize(n)};
}

void ReadParamGroup(int16_t n, void* buffer, uint16_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t offset = GetParamGroupOffset(n);
    int32_t avail = Params.Image ? kParamImageSize - offset : 0;
    // The limit is the end of the image, not of the group, so a larger count reads on into the
    // next group; whatever is missing is zeroed.
    int32_t copy = std::min<int32_t>(count, std::max(0, avail));
    if (copy > 0) std::memcpy(out, Params.Image->bytes + offset, static_cast<size_t>(copy));
    if (copy < count) std::memset(out + copy, 0, static_cast<size_t>(count - copy));
}

void WriteParamGroup(int16_t n, const void* buffer, uint16_t count) {
    if (!Params.Image) return;
    int32_t offset = GetParamGroupOffset(n);
    int32_t copy = std::min<int32_t>(count, kParamImageSize - offset);
    if (copy > 0) std::memcpy(Params.Image->bytes + offset, buffer, static_cast<size_t>(copy));
}

std::vector<uint8_t> ReadParamGroupBytes(int16_t n) {
    std::vector<uint8_t> bytes(static_cast<size_t>(GetParamGroupSize(n)));
    if (!bytes.empty()) ReadParamGroup(n, bytes.data(), static_cast<uint16_t>(bytes.size()));
    return bytes;
}

Str255 ReadGroupString(int16_t group, size_t offset) {
    const auto g = ReadParamGroupBytes(group);
    if (offset >= g.size()) return Str255();
    // Clips a damaged length byte to the group: with 10 bytes and offset 4, at most 10 - 4 - 1 = 5
    // characters.
    const uint8_t len = std::min<uint8_t>(
        g[offset], static_cast<uint8_t>(std::min<size_t>(255, g.size() - offset - 1)));
    return Str255(std::string_view(reinterpret_cast<const char*>(g.data() + offset + 1), len));
}

void WriteGroupString(int16_t group, const Str255& text, size_t offset) {
    auto g = ReadParamGroupBytes(group);
    // The string needs its full 256 bytes inside the group, else nothing is written.
    if (offset + 256 > g.size()) return;
    std::memset(g.data() + offset, 0, 256);
    g[offset] = text.len;
    std::memcpy(g.data() + offset + 1, text.s, text.len);
    WriteParamGroup(group, g.data(), static_cast<uint16_t>(g.size()));
}

uint8_t GetOutputRoute() {
    uint8_t group[3];
    ReadParamGroup(69, group, 3);
    return group[0];
}

void SetOutputRoute(uint8_t route) {
    uint8_t group[3];
    // Read first so that the other two bytes go back unchanged.
    ReadParamGroup(69, group, 3);
    group[0] = route;
    WriteParamGroup(69, group, 3);
}

void SetOutputRouteDefault() {
    const uint8_t group[3] = {1, 0, 0};
    WriteParamGroup(69, group, 3);
}

} // namespace vumo
