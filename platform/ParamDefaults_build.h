// Building one parameter group from its default fields: a zeroed buffer of the group's exact
// size, fields set at their offsets, stored as a whole with WriteParamGroup.
#pragma once

#include "state/VumoPar.h"

#include <string_view>
#include <vector>

namespace vumo {

class TGroupBuilder {
  public:
    explicit TGroupBuilder(int16_t group)
        : group_(group), bytes_(static_cast<size_t>(GetParamGroupSize(group)), 0) {}

    TGroupBuilder& Byte(size_t offset, uint8_t v) { return Put(offset, v); }
    TGroupBuilder& Char(size_t offset, char c) { return Put(offset, static_cast<uint8_t>(c)); }
    TGroupBuilder& I16(size_t offset, int16_t v) { return Put(offset, v); }
    TGroupBuilder& I32(size_t offset, int32_t v) { return Put(offset, v); }
    TGroupBuilder& F32(size_t offset, float v) { return Put(offset, v); }
    // A short string: the length byte, then the characters, at most capacity of them.
    TGroupBuilder& Text(size_t offset, std::string_view text, size_t capacity = 255) {
        size_t n = std::min(text.size(), capacity);
        if (offset + 1 + n > bytes_.size())
            n = bytes_.size() > offset + 1 ? bytes_.size() - offset - 1 : 0;
        bytes_[offset] = static_cast<uint8_t>(n);
        std::memcpy(bytes_.data() + offset + 1, text.data(), n);
        return *this;
    }
    TGroupBuilder& Raw(size_t offset, const void* data, size_t count) {
        if (offset + count <= bytes_.size()) std::memcpy(bytes_.data() + offset, data, count);
        return *this;
    }
    TGroupBuilder& Fill(size_t offset, size_t count, uint8_t v) {
        if (offset + count <= bytes_.size()) std::memset(bytes_.data() + offset, v, count);
        return *this;
    }
    std::vector<uint8_t>& Bytes() { return bytes_; }
    void Store() const {
        WriteParamGroup(group_, bytes_.data(), static_cast<uint16_t>(bytes_.size()));
    }

  private:
    template <class T> TGroupBuilder& Put(size_t offset, T v) {
        PutGroupField<T>(bytes_, offset, v);
        return *this;
    }
    int16_t group_;
    std::vector<uint8_t> bytes_;
};

} // namespace vumo
