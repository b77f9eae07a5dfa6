// Length-prefixed strings of fixed capacity, the text type of the whole program.
// Bytes are in the program's own code page; conversion happens only at the host boundary.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vumo {

#pragma pack(push, 1)
template <int N> struct ShortString {
    static_assert(N >= 1 && N <= 255, "short strings hold 1..255 characters");
    uint8_t len = 0;
    char s[N] = {};

    ShortString() = default;
    ShortString(const char* text) { Assign(std::string_view(text ? text : "")); }
    ShortString(std::string_view text) { Assign(text); }
    ShortString(const std::string& text) { Assign(std::string_view(text)); }
    template <int M> ShortString(const ShortString<M>& other) { Assign(other.view()); }

    ShortString& operator=(std::string_view text) {
        Assign(text);
        return *this;
    }
    ShortString& operator=(const char* text) {
        Assign(std::string_view(text ? text : ""));
        return *this;
    }
    ShortString& operator=(const std::string& text) {
        Assign(std::string_view(text));
        return *this;
    }
    template <int M> ShortString& operator=(const ShortString<M>& other) {
        Assign(other.view());
        return *this;
    }

    static constexpr int Capacity() { return N; }
    int Length() const { return len; }
    bool Empty() const { return len == 0; }
    const char* data() const { return s; }
    char* data() { return s; }
    // A length byte above the capacity (from a damaged file) never reaches past the text.
    std::string_view view() const { return std::string_view(s, std::min<int>(len, N)); }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(view()); }

    // Pascal indexing: [1] is the first character, [0] the length byte.
    char& operator[](int i) { return i == 0 ? reinterpret_cast<char&>(len) : s[i - 1]; }
    char operator[](int i) const { return i == 0 ? static_cast<char>(len) : s[i - 1]; }

    void Assign(std::string_view text) {
        len = static_cast<uint8_t>(std::min<size_t>(text.size(), N));
        if (len) std::memmove(s, text.data(), len);
    }
    // Sets the length byte; bytes beyond the old length keep whatever they held.
    void SetLength(int n) { len = static_cast<uint8_t>(std::clamp(n, 0, N)); }
    ShortString& Append(std::string_view text) {
        size_t room = N - len;
        size_t n = std::min(room, text.size());
        std::memmove(s + len, text.data(), n);
        len = static_cast<uint8_t>(len + n);
        return *this;
    }
    ShortString& Append(char c) { return Append(std::string_view(&c, 1)); }
    template <int M> ShortString& Append(const ShortString<M>& o) { return Append(o.view()); }
    ShortString& operator+=(std::string_view text) { return Append(text); }
    ShortString& operator+=(char c) { return Append(c); }
    template <int M> ShortString& operator+=(const ShortString<M>& o) { return Append(o.view()); }

    bool operator==(std::string_view other) const { return view() == other; }
    template <int M> bool operator==(const ShortString<M>& o) const { return view() == o.view(); }
};
#pragma pack(pop)

using Str255 = ShortString<255>;
static_assert(sizeof(ShortString<40>) == 41, "short strings take capacity + 1 bytes");

// Concatenation as the program does it: the result is cut to 255 characters.
template <int N> Str255 operator+(const ShortString<N>& a, std::string_view b) {
    Str255 r(a.view());
    r.Append(b);
    return r;
}
template <int N> Str255 operator+(std::string_view a, const ShortString<N>& b) {
    Str255 r(a);
    r.Append(b.view());
    return r;
}
template <int N, int M> Str255 operator+(const ShortString<N>& a, const ShortString<M>& b) {
    Str255 r(a.view());
    r.Append(b.view());
    return r;
}
template <int N> Str255 operator+(const ShortString<N>& a, char c) {
    Str255 r(a.view());
    r.Append(c);
    return r;
}

// Substring with the usual rule: index from 1, count clipped at the end.
inline Str255 CopyStr(std::string_view text, int index, int count) {
    if (index < 1) index = 1;
    if (count <= 0 || index > static_cast<int>(text.size())) return Str255();
    size_t start = static_cast<size_t>(index - 1);
    return Str255(text.substr(start, static_cast<size_t>(count)));
}
// Position (from 1) of the first occurrence of sub in text, 0 when absent.
inline int PosStr(std::string_view sub, std::string_view text) {
    if (sub.empty()) return 0;
    size_t p = text.find(sub);
    return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

} // namespace vumo
