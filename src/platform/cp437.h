#pragma once
// Code page 437: the system's texts stand as UTF-8 in the source and are turned into code page
// 437 bytes at compile time with the _cp437 literal ("drücken"_cp437). A character that code page
// 437 lacks is a compile error.
#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace cp437 {

// Unicode code points of the characters 128 to 255.
inline constexpr std::array<char32_t, 128> kUpperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr char32_t toUnicode(uint8_t c) {
    return c < 128 ? char32_t{c} : kUpperHalf[c - 128u];
}

// The code page 437 byte of a code point, or -1 when the code page lacks it.
constexpr int fromUnicode(char32_t u) {
    if (u < 128) {
        return static_cast<int>(u);
    }
    for (std::size_t i = 0; i < kUpperHalf.size(); ++i) {
        if (kUpperHalf[i] == u) {
            return static_cast<int>(128 + i);
        }
    }
    return -1;
}

// Decodes one UTF-8 sequence at text[i], advancing i; a malformed sequence gives U+FFFD.
constexpr char32_t decodeUtf8(const char* text, std::size_t length, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    int extra = lead < 0x80         ? 0
                : (lead >> 5) == 6  ? 1
                : (lead >> 4) == 14 ? 2
                : (lead >> 3) == 30 ? 3
                                    : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= length) {
        ++i;
        return 0xFFFD;
    }
    char32_t u = extra == 0 ? lead : lead & (0x3Fu >> extra);
    for (int k = 1; k <= extra; ++k) {
        const unsigned char next = byte(i + static_cast<std::size_t>(k));
        if ((next & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        u = (u << 6) | (next & 0x3Fu);
    }
    // A longer form than the code point needs (C0 80 for NUL), a surrogate or beyond Unicode is
    // no character: taking it would let one text pass for another.
    constexpr char32_t kShortest[] = {0, 0x80, 0x800, 0x10000};
    if (u < kShortest[extra] || (u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF) {
        ++i;
        return 0xFFFD;
    }
    i += static_cast<std::size_t>(extra) + 1;
    return u;
}

// What a PC screen shows for the control codes 0 to 31 and for 127.
inline constexpr std::array<char32_t, 32> kControlGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
inline constexpr char32_t kDeleteGlyph = 0x2302;

// The character a screen cell holding c shows.
constexpr char32_t shownCharacter(uint8_t c) {
    return c < kControlGlyphs.size() ? kControlGlyphs[c] : c == 127 ? kDeleteGlyph : toUnicode(c);
}

// The UTF-8 bytes of the character a screen cell shows, for showing it outside the machine.
inline std::string toUtf8(uint8_t c) {
    const char32_t u = shownCharacter(c);
    std::string out;
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
    return out;
}

template <std::size_t N>
struct Utf8Literal {
    char text[N]{};
    constexpr Utf8Literal(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) {
            text[i] = s[i];
        }
    }
    constexpr std::size_t codePoints() const {
        std::size_t count = 0;
        for (std::size_t i = 0; i < N - 1; ++count) {
            decodeUtf8(text, N - 1, i);
        }
        return count;
    }
};

// A NUL-terminated code page 437 text.
template <std::size_t N>
struct Text {
    char bytes[N]{};
    constexpr const char* c_str() const { return bytes; }
    constexpr operator const char*() const { return bytes; }
    static constexpr std::size_t size() { return N - 1; }
};

}  // namespace cp437

template <cp437::Utf8Literal S>
consteval auto operator""_cp437() {
    cp437::Text<S.codePoints() + 1> out{};
    std::size_t i = 0;
    std::size_t k = 0;
    while (i < sizeof(S.text) - 1) {
        const int c = cp437::fromUnicode(cp437::decodeUtf8(S.text, sizeof(S.text) - 1, i));
        if (c < 0) {
            throw std::logic_error("character not in code page 437");
        }
        out.bytes[k++] = static_cast<char>(c);
    }
    return out;
}
