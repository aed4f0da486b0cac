// Build-time generator of the adapter's font tables (platform/fonts.h) from the console fonts.
//
//   fontgen OUT.cpp FONT8x16.psf.gz FONT8x8.psf.gz FALLBACK8x8.psf.gz
//
// The 8 x 16 font carries a Unicode table, so each code page 437 character is looked up by its
// meaning. The 8 x 8 fonts carry none: the main 8 x 8 font is in code page 865 and the fallback in
// code page 850, so the C library's converters tell what each position means. Where the main
// font's glyph means something else than code page 437 has there, the fallback's glyph of the
// right meaning is taken.
#include <iconv.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace {

// Turns three compressed PSF1 fonts into C++ source with two tables of 256 glyphs, one 16 rows
// high and one 8 rows high. Each font is unpacked into memory and split into glyphs, and its
// Unicode table, if present, becomes a map from character to glyph. The glyphs are then put in
// code page 437 order and printed as hex bytes. Helpers report trouble by throwing, and main turns
// that into one line on stderr and exit status 1. The output is opened only after both tables are
// complete, so a bad font leaves an existing output file untouched.
constexpr int kGlyphs = 256;
constexpr uint8_t kPsf1Magic0 = 0x36;
constexpr uint8_t kPsf1Magic1 = 0x04;
constexpr uint8_t kPsf1Mode512 = 0x01;
constexpr uint8_t kPsf1ModeHasTable = 0x02;
constexpr uint8_t kPsf1ModeHasSequences = 0x04;
constexpr uint16_t kPsf1Separator = 0xFFFF;
constexpr uint16_t kPsf1StartSequence = 0xFFFE;

struct PsfFont {
    int height = 0;
    // 256 or 512 entries, each of exactly height bytes, one byte per row of eight pixels.
    std::vector<std::vector<uint8_t>> glyphs;
    std::map<char32_t, int> glyphOf;  // from the Unicode table, when the font has one
};

// Collects the unpacked data in chunks of up to 4096 bytes until gzread returns 0 at the end or a
// negative number on error. zlib passes a file that is not gzipped through unchanged, so a plain
// font file works too.
std::vector<uint8_t> readGzip(const std::string& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) {
        throw std::runtime_error("cannot open " + path);
    }
    std::vector<uint8_t> data;
    std::array<uint8_t, 4096> chunk{};
    int n = 0;
    while ((n = gzread(file, chunk.data(), static_cast<unsigned>(chunk.size()))) > 0) {
        data.insert(data.end(), chunk.begin(), chunk.begin() + n);
    }
    // The result is noted first so that the file is closed before the throw.
    const bool failed = n < 0;
    gzclose(file);
    if (failed) {
        throw std::runtime_error("cannot decompress " + path);
    }
    return data;
}

PsfFont readPsf1(const std::string& path) {
    const std::vector<uint8_t> data = readGzip(path);
    if (data.size() < 4 || data[0] != kPsf1Magic0 || data[1] != kPsf1Magic1) {
        throw std::runtime_error(path + " is not a PSF1 font");
    }
    const uint8_t mode = data[2];
    PsfFont font;
    font.height = data[3];
    const std::size_t count = (mode & kPsf1Mode512) != 0 ? 512 : 256;
    const std::size_t height = static_cast<std::size_t>(font.height);
    std::size_t at = 4;
    // This check must precede the slicing below, which forms iterators without testing them. A
    // 256-glyph font of height 16 needs 4 + 256 * 16 = 4100 bytes.
    if (data.size() < at + count * height) {
        throw std::runtime_error(path + " is cut short");
    }
    for (std::size_t g = 0; g < count; ++g, at += height) {
        font.glyphs.emplace_back(data.begin() + static_cast<std::ptrdiff_t>(at),
                                 data.begin() + static_cast<std::ptrdiff_t>(at + height));
    }
    // Without a table glyphOf stays empty, which suits graphicsFont but makes textFont throw at
    // character 128.
    if ((mode & (kPsf1ModeHasTable | kPsf1ModeHasSequences)) == 0) {
        return font;
    }
    // The glyph loop has left at on the first byte after the bitmaps, where the table starts. It
    // holds one list per glyph, in glyph order, each closed by a separator.
    for (int g = 0; g < static_cast<int>(count); ++g) {
        bool inSequence = false;
        for (;;) {
            if (at + 2 > data.size()) {
                throw std::runtime_error(path + ": Unicode table cut short");
            }
            // Entries are little-endian: the bytes C7 00 give 0x00C7.
            const uint16_t u = static_cast<uint16_t>(data[at] | data[at + 1] << 8);
            at += 2;
            if (u == kPsf1Separator) {
                break;
            }
            if (u == kPsf1StartSequence) {
                // What follows up to the separator spells combinations of several characters, so
                // none of it may be entered as a single character's glyph.
                inSequence = true;
            } else if (!inSequence) {
                // emplace keeps an existing entry, so a character listed for two glyphs stays with
                // the lower-numbered one.
                font.glyphOf.emplace(char32_t{u}, g);
            }
        }
    }
    return font;
}

// What each byte of an 8-bit code page means, by the C library's converter.
std::array<char32_t, kGlyphs> codePage(const char* name) {
    // iconv_open takes the target first. Naming the byte order keeps a byte order mark out of the
    // output, so one character fills exactly the four bytes of out.
    iconv_t cd = iconv_open("UTF-32LE", name);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error(std::string("no converter for ") + name);
    }
    std::array<char32_t, kGlyphs> meaning{};
    for (int c = 0; c < kGlyphs; ++c) {
        char in = static_cast<char>(c);
        std::array<unsigned char, 4> out{};
        char* inPtr = &in;
        char* outPtr = reinterpret_cast<char*>(out.data());
        std::size_t inLeft = 1;
        std::size_t outLeft = out.size();
        // Returns the converter to its initial state, so that a failed byte cannot affect the next
        // one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
            // U+FFFF is not a character, so a byte without a meaning matches no real one in
            // graphicsFont.
            meaning[static_cast<std::size_t>(c)] = 0xFFFF;
            continue;
        }
        meaning[static_cast<std::size_t>(c)] = char32_t{out[0]} | char32_t{out[1]} << 8 |
                                               char32_t{out[2]} << 16 | char32_t{out[3]} << 24;
    }
    iconv_close(cd);
    return meaning;
}

// Positions below 128 are the same in every font of the family (ASCII and the symbols 1 to 31);
// above, the glyph is found by its meaning.
std::vector<std::vector<uint8_t>> textFont(const PsfFont& font) {
    std::vector<std::vector<uint8_t>> out;
    for (int c = 0; c < kGlyphs; ++c) {
        if (c < 128) {
            out.push_back(font.glyphs[static_cast<std::size_t>(c)]);
            continue;
        }
        // The index found may be above 255 in a 512-glyph font. Byte 0x80, for example, is looked
        // up as U+00C7, wherever the font keeps that glyph.
        const auto found = font.glyphOf.find(cp437::toUnicode(static_cast<uint8_t>(c)));
        if (found == font.glyphOf.end()) {
            throw std::runtime_error("8x16 font lacks code page 437 character " +
                                     std::to_string(c));
        }
        out.push_back(font.glyphs[static_cast<std::size_t>(found->second)]);
    }
    return out;
}

// Both fonts need at least 256 glyphs in the order of their named code page, because a glyph's
// position is its only identity here. For example, 0x9B is the cent sign in code page 437 but a
// slashed o in 865, so the glyph comes from position 0xBD of an 850 fallback.
std::vector<std::vector<uint8_t>> graphicsFont(const PsfFont& main, const char* mainCodePage,
                                               const PsfFont& fallback,
                                               const char* fallbackCodePage) {
    const auto mainMeaning = codePage(mainCodePage);
    const auto fallbackMeaning = codePage(fallbackCodePage);
    std::vector<std::vector<uint8_t>> out;
    for (int c = 0; c < kGlyphs; ++c) {
        const char32_t wanted = cp437::toUnicode(static_cast<uint8_t>(c));
        // The lower half skips the comparison because converters read bytes 1 to 31 as control
        // codes, not as the symbols drawn there.
        if (c < 128 || mainMeaning[static_cast<std::size_t>(c)] == wanted) {
            out.push_back(main.glyphs[static_cast<std::size_t>(c)]);
            continue;
        }
        int from = -1;
        for (int d = 128; d < kGlyphs && from < 0; ++d) {
            if (fallbackMeaning[static_cast<std::size_t>(d)] == wanted) {
                from = d;
            }
        }
        if (from < 0) {
            throw std::runtime_error("no 8x8 glyph for code page 437 character " +
                                     std::to_string(c));
        }
        std::printf("fontgen: 8x8 glyph %02X taken from %s position %02X\n", c, fallbackCodePage,
                    from);
        out.push_back(fallback.glyphs[static_cast<std::size_t>(from)]);
    }
    return out;
}

// The size 256 is fixed text, so glyphs must hold one entry per character, as textFont and
// graphicsFont ensure by adding one per pass or throwing.
void writeTable(std::ofstream& out, const char* type, const char* name,
                const std::vector<std::vector<uint8_t>>& glyphs) {
    out << "const std::array<" << type << ", 256> " << name << " = {{\n";
    for (const auto& glyph : glyphs) {
        out << "    {{";
        for (std::size_t i = 0; i < glyph.size(); ++i) {
            // The longest piece, such as ", 0xFF", takes six characters and the terminating NUL.
            char hex[8];
            std::snprintf(hex, sizeof hex, "%s0x%02X", i == 0 ? "" : ", ", glyph[i]);
            out << hex;
        }
        out << "}},\n";
    }
    out << "}};\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: fontgen OUT.cpp FONT8x16 FONT8x8 FALLBACK8x8\n");
        return 2;
    }
    try {
        const PsfFont text = readPsf1(argv[2]);
        const PsfFont main8 = readPsf1(argv[3]);
        const PsfFont fallback8 = readPsf1(argv[4]);
        // The heights decide how many bytes each table row gets, so they must match the glyph
        // types named below.
        if (text.height != 16 || main8.height != 8 || fallback8.height != 8) {
            throw std::runtime_error("unexpected glyph heights");
        }
        const auto text16 = textFont(text);
        // The code page names describe the third and fourth arguments, so swapping those fonts
        // would pass the height check and still pick wrong glyphs.
        const auto graphics8 = graphicsFont(main8, "IBM865", fallback8, "IBM850");
        std::ofstream out(argv[1]);
        out << "// Generated by fontgen from the console fonts.\n"
               "#include \"platform/fonts.h\"\n\nnamespace pc {\n\n";
        writeTable(out, "Glyph8x8", "kFont8x8", graphics8);
        out << "\n";
        writeTable(out, "Glyph8x16", "kFont8x16", text16);
        out << "\n}  // namespace pc\n";
        // A stream stays failed once an operation fails, so a failed opening is noticed here as
        // well.
        if (!out) {
            throw std::runtime_error(std::string("cannot write ") + argv[1]);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fontgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
