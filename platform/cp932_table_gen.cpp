// Writes the CP932 table of platform/cp932_table.h as a C++ source, from
// the host's iconv, for a build whose own C library has no CP932:
//     cp932_table_gen OUT.cpp
// Built and run on the build machine. Fails, writing nothing, when the
// host's converter does not fit the table's layout.
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/cp932_table.h"

namespace {

// Both values lie past U+10FFFF, the last code point, so no decoded character equals them, and a
// test against 0xFFFE turns them away too.
constexpr std::uint32_t kNoCharacter = 0x110000;
constexpr std::uint32_t kIncomplete = 0x110001;

// The one code point that bytes decode to, kIncomplete when they only start
// a character, else kNoCharacter.
std::uint32_t Decode(iconv_t cd, const std::uint8_t* bytes, std::size_t size) {
    char in[2] = {static_cast<char>(bytes[0]), static_cast<char>(size > 1 ? bytes[1] : 0)};
    unsigned char out[8];
    char* src = in;
    char* dst = reinterpret_cast<char*>(out);
    std::size_t srcLeft = size;
    std::size_t dstLeft = sizeof out;
    // Returns the converter to its initial state, so that nothing of an earlier failed or
    // unfinished sequence affects this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) {
        // EINVAL is iconv's report that the input ends inside a character, which is how a lead
        // byte on its own shows itself.
        return errno == EINVAL ? kIncomplete : kNoCharacter;
    }
    // UTF-32 takes four bytes per code point, so any other count means none or several.
    if (sizeof out - dstLeft != 4) return kNoCharacter;
    return out[0] | out[1] << 8 | out[2] << 16 | static_cast<std::uint32_t>(out[3]) << 24;
}

// The CP932 code of c (a single byte below 0x100), or kCp932None.
std::uint16_t Encode(iconv_t cd, std::uint32_t c) {
    char in[4];
    for (int i = 0; i < 4; ++i) in[i] = static_cast<char>(c >> (8 * i) & 0xFF);
    unsigned char out[8];
    char* src = in;
    char* dst = reinterpret_cast<char*>(out);
    std::size_t srcLeft = sizeof in;
    std::size_t dstLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) return kCp932None;
    const std::size_t n = sizeof out - dstLeft;
    if (n == 1) return out[0];
    // The lead byte goes into the high half: 82 A0 becomes 0x82A0, the form in which
    // ForEachCp932Code passes its codes.
    if (n == 2) return static_cast<std::uint16_t>(out[0] << 8 | out[1]);
    return kCp932None;
}

// FillDecoding fills single and doubles; FillExceptions then reads both to work out exceptions, so
// the two must run in that order.
struct Table {
    std::uint16_t single[256];
    std::uint16_t doubles[kCp932LeadCount][kCp932TrailCount];
    std::vector<Cp932Exception> exceptions;
};

// The result is false in every case, so that a caller can report and give up in one return
// statement.
bool Fail(const char* what, unsigned code) {
    std::fprintf(stderr, "cp932_table_gen: %s: %04X\n", what, code);
    return false;
}

bool FillDecoding(iconv_t cd, Table* t) {
    for (unsigned b = 0; b < 256; ++b) {
        const std::uint8_t byte = static_cast<std::uint8_t>(b);
        const std::uint32_t c = Decode(cd, &byte, 1);
        const bool lead = Cp932LeadIndex(byte) >= 0;
        // Tested both ways: a byte that starts a character must have a lead index, and a byte with
        // a lead index must start one. The index used for doubles below relies on this.
        if (lead != (c == kIncomplete)) return Fail("a lead byte outside the layout", b);
        t->single[b] = c <= 0xFFFE ? static_cast<std::uint16_t>(c) : kCp932None;
        if (!lead) continue;
        // All 256 trail bytes are tried, not just those of the layout, so that a character outside
        // it ends the run instead of being dropped.
        for (unsigned trail = 0; trail < 256; ++trail) {
            const std::uint8_t pair[2] = {byte, static_cast<std::uint8_t>(trail)};
            const std::uint32_t d = Decode(cd, pair, 2);
            const bool inLayout = trail >= kCp932FirstTrail && trail <= kCp932LastTrail;
            if (d <= 0xFFFE && !inLayout) return Fail("a trail byte outside the layout", b << 8 | trail);
            // From U+FFFF up to U+10FFFF a character would not fit a 16-bit entry or would read as
            // kCp932None. The two markers pass this test and are stored as kCp932None.
            if (d > 0xFFFE && d < kNoCharacter) return Fail("a code beyond U+FFFE", b << 8 | trail);
            if (inLayout) {
                t->doubles[Cp932LeadIndex(byte)][trail - kCp932FirstTrail] =
                    d <= 0xFFFE ? static_cast<std::uint16_t>(d) : kCp932None;
            }
        }
    }
    return true;
}

// The lowest code that decodes to each character, as the table's reader
// takes it, against which the converter's own choices are listed.
std::vector<std::uint16_t> LowestCodes(const Table& t) {
    std::vector<std::uint16_t> lowest(0x10000, kCp932None);
    ForEachCp932Code(t.single, t.doubles, [&](std::uint16_t c, std::uint16_t code) {
        // Codes arrive in rising order, so the first one seen for a character is its lowest and
        // later ones leave it alone.
        if (lowest[c] == kCp932None) lowest[c] = code;
    });
    return lowest;
}

void FillExceptions(iconv_t cd, Table* t) {
    const std::vector<std::uint16_t> lowest = LowestCodes(*t);
    for (std::uint32_t c = 0; c <= 0xFFFE; ++c) {
        // Surrogates are no characters of their own and have no valid UTF-32 form.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const std::uint16_t code = Encode(cd, c);
        // If 0xED40 and 0xFA5C decode to the same character and the converter encodes it as
        // 0xFA5C, lowest holds 0xED40 and the character is listed with 0xFA5C. A character that
        // only encodes, or only decodes, differs from lowest as well and is listed too.
        if (code != lowest[c]) t->exceptions.push_back({static_cast<std::uint16_t>(c), code});
    }
}

void PutValues(std::string* out, const std::uint16_t* values, std::size_t count) {
    char hex[16];
    for (std::size_t i = 0; i < count; ++i) {
        // Twelve values to a line; the longest piece, with its line break and indent, is 12
        // characters and a null.
        std::snprintf(hex, sizeof hex, "%s0x%04X,", i % 12 == 0 ? "\n    " : " ", values[i]);
        *out += hex;
    }
    *out += "\n";
}

std::string Source(const Table& t) {
    std::string out =
        "// Made by cp932_table_gen from the build machine's iconv; not to be edited.\n"
        "#include \"platform/cp932_table.h\"\n\n"
        "const std::uint16_t kCp932SingleBytes[256] = {";
    PutValues(&out, t.single, 256);
    out += "};\n\nconst std::uint16_t kCp932DoubleBytes[kCp932LeadCount][kCp932TrailCount] = {\n";
    for (const auto& row : t.doubles) {
        out += "  {";
        PutValues(&out, row, kCp932TrailCount);
        out += "  },\n";
    }
    out += "};\n\nconst Cp932Exception kCp932EncodeExceptions[] = {\n";
    char pair[32];
    for (const Cp932Exception& e : t.exceptions) {
        std::snprintf(pair, sizeof pair, "    {0x%04X, 0x%04X},\n", e.character, e.code);
        out += pair;
    }
    out += "};\nconst std::size_t kCp932EncodeExceptionCount = " +
           std::to_string(t.exceptions.size()) + ";\n";
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: cp932_table_gen OUT.cpp\n", stderr);
        return 2;
    }
    iconv_t decoder = iconv_open("UTF-32LE", "CP932");
    iconv_t encoder = iconv_open("CP932", "UTF-32LE");
    if (decoder == reinterpret_cast<iconv_t>(-1) || encoder == reinterpret_cast<iconv_t>(-1)) {
        std::fputs("cp932_table_gen: the host's iconv has no CP932\n", stderr);
        return 1;
    }
    static Table table;
    // Checking, filling and formatting all come before fopen, which would empty an existing file.
    if (!FillDecoding(decoder, &table)) return 1;
    FillExceptions(encoder, &table);
    const std::string source = Source(table);
    // Binary mode keeps each LF as it is on any host.
    std::FILE* out = std::fopen(argv[1], "wb");
    const bool ok = out != nullptr && std::fwrite(source.data(), 1, source.size(), out) == source.size();
    // Buffered bytes may reach the disk only in fclose, so a failure there counts as a failed
    // write.
    if (out != nullptr && std::fclose(out) != 0) return 1;
    return ok ? 0 : 1;
}
