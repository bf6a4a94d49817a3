// The file and time calls as the system relies on them. These run against
// whichever implementation the build links: ours over POSIX, or Windows'.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/text_codec.h"
#include "platform/winapi.h"
#include "testkit.h"
#include "tests/cp932_digests.h"

#ifndef _WIN32
#include <iconv.h>

#include <optional>

#include "platform/cp932_kana.h"
#endif

namespace fs = std::filesystem;

namespace {

// Share mode 0 keeps others from opening the file until this handle is closed, which the sharing
// cases below rely on. OPEN_EXISTING never creates the file.
HANDLE OpenForReading(const char* name) {
    return CreateFileA(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

// CREATE_ALWAYS empties an existing file, so a refusal has to come before anything is truncated.
HANDLE CreateForWriting(const char* name) {
    return CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

}  // namespace

class FileCallsTest : public ::testing::Test {
protected:
    // Built before each test body and removed after it, so the relative names in the tests resolve
    // inside a folder of their own.
    ScratchDir dir_;
};

TEST_F(FileCallsTest, CreateAlwaysReplacesAndSaysWhetherTheFileExisted) {
    HANDLE file = CreateForWriting("out.bin");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // A successful CREATE_ALWAYS also sets the last error: success for a new file,
    // ERROR_ALREADY_EXISTS for one it replaced. It must be read before another call can change it.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, "0123456789", 10, &written, nullptr));
    EXPECT_EQ(written, 10u);
    // The handle was opened unshared, so the file has to be closed before it can be created again.
    EXPECT_TRUE(CloseHandle(file));

    file = CreateForWriting("out.bin");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(WriteFile(file, "ab", 2, &written, nullptr));
    CloseHandle(file);
    // Ten bytes were there before, so a file that was opened without being emptied would read back
    // as "ab23456789".
    EXPECT_EQ(ReadBytes("out.bin"), "ab");
}

TEST_F(FileCallsTest, ReadsWholeFilesAndTellsTheirSize) {
    WriteBytes("in.txt", std::string(1234, 'z'));
    HANDLE file = OpenForReading("in.txt");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Starts at a non-zero value to show that the call writes the high half of the size, even when
    // that half is 0.
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(file, &high), 1234u);
    EXPECT_EQ(high, 0u);
    char buffer[2000] = {};
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(read, 1234u);  // a short read at the end of the file still succeeds
    EXPECT_TRUE(CloseHandle(file));
}

TEST_F(FileCallsTest, RefusalsOfOpening) {
    fs::create_directory("folder");
    WriteBytes("held.txt", "someone else's");
    // Kept open through all the cases below, so that both ways of opening held.txt meet a file in
    // use.
    HANDLE holder = OpenForReading("held.txt");
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
#ifndef _WIN32
    // A link to a device stands in the folder like a file, yet creating over it must be refused.
    fs::create_symlink("/dev/null", "device.txt");
#endif
    struct Case {
        const char* name;
        HANDLE (*open)(const char*);
        DWORD error;
    };
    // The two kinds of absence differ: a missing name in an existing folder is
    // ERROR_FILE_NOT_FOUND, while a missing folder on the way is ERROR_PATH_NOT_FOUND.
    const Case cases[] = {
        {"missing.txt", OpenForReading, ERROR_FILE_NOT_FOUND},
        {"nowhere\\missing.txt", CreateForWriting, ERROR_PATH_NOT_FOUND},
        {"folder", OpenForReading, ERROR_ACCESS_DENIED},
        {"folder", CreateForWriting, ERROR_ACCESS_DENIED},
        {"held.txt", OpenForReading, ERROR_SHARING_VIOLATION},
        {"held.txt", CreateForWriting, ERROR_SHARING_VIOLATION},
#ifndef _WIN32
        {"device.txt", CreateForWriting, ERROR_ACCESS_DENIED},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.open(c.name), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // Released first, so that reading the contents back does not collide with the test's own
    // unshared handle.
    CloseHandle(holder);
    EXPECT_EQ(ReadBytes("held.txt"), "someone else's");  // the refused creation truncated nothing
}

TEST_F(FileCallsTest, InvalidHandleFailsWithoutEffect) {
    // A value the calls would not produce, so the 0 below shows that a failed write still resets
    // the count.
    DWORD done = 99;
    char buffer[4] = {};
    EXPECT_FALSE(WriteFile(INVALID_HANDLE_VALUE, "x", 1, &done, nullptr));
    EXPECT_EQ(done, 0u);
    EXPECT_FALSE(ReadFile(INVALID_HANDLE_VALUE, buffer, 4, &done, nullptr));
    EXPECT_EQ(GetFileSize(INVALID_HANDLE_VALUE, nullptr), INVALID_FILE_SIZE);
#ifndef _WIN32
    // Windows reports success here: the value is also the pseudo handle of
    // the current process, whose closing does nothing.
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
#endif
}

TEST_F(FileCallsTest, DirectoriesWithBackslashes) {
    EXPECT_TRUE(CreateDirectoryA("one", nullptr));
    EXPECT_FALSE(CreateDirectoryA("one", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // One call makes one level: the parent "two" does not exist, so nothing is created. With "one"
    // in place the same form succeeds.
    EXPECT_FALSE(CreateDirectoryA("two\\three", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_TRUE(CreateDirectoryA("one\\three", nullptr));
    EXPECT_TRUE(fs::is_directory(fs::path("one") / "three"));
}

// A move replaces only when asked; writing through changes nothing of what
// it moves, also into a folder named with a backslash.
TEST_F(FileCallsTest, MovesReplaceOnlyWhenAsked) {
    struct Case {
        const char* name;
        const char* to;
        DWORD flags;
        bool moved;
    };
    const Case cases[] = {
        {"onto a file, not replacing", "old.txt", 0, false},
        {"onto a file, replacing", "old.txt", MOVEFILE_REPLACE_EXISTING, true},
        {"replacing, written through", "old.txt", MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH,
         true},
        {"into a folder, written through", "folder\\new.txt", MOVEFILE_WRITE_THROUGH, true},
        {"into a missing folder", "missing\\new.txt", MOVEFILE_WRITE_THROUGH, false},
    };
    fs::create_directory("folder");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are written anew for each case, because a successful move takes new.txt away
        // and may replace old.txt.
        WriteBytes("new.txt", "new");
        WriteBytes("old.txt", "old");
        EXPECT_EQ(MoveFileExA("new.txt", c.to, c.flags) != FALSE, c.moved);
        // The move takes a backslash path, but std::filesystem on POSIX treats a backslash as an
        // ordinary character, so the check needs forward slashes.
        std::string to = c.to;
        std::replace(to.begin(), to.end(), '\\', '/');
        EXPECT_EQ(fs::exists("new.txt"), !c.moved);
        if (c.moved) {
            EXPECT_EQ(ReadBytes(to), "new");
        }
        // old.txt holds "new" just when the move succeeded and was aimed at it. Moving to
        // folder\new.txt succeeds too and must leave "old" here.
        EXPECT_EQ(ReadBytes("old.txt"), to == "old.txt" && c.moved ? "new" : "old");
    }
}

TEST_F(FileCallsTest, AttributesTellFilesFromDirectories) {
    fs::create_directory("folder");
    WriteBytes("folder/song.txt", "la");
    // Other attribute bits, such as archive or normal, can differ between systems, so the
    // comparison is limited to these two.
    const DWORD kKind = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE;
    struct Case {
        const char* name;
        DWORD kind;  // the bits of kKind that are set, or INVALID_FILE_ATTRIBUTES
    };
    const Case cases[] = {
        {"folder", FILE_ATTRIBUTE_DIRECTORY},
        {"folder\\song.txt", 0},
        {"missing.txt", INVALID_FILE_ATTRIBUTES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DWORD attributes = GetFileAttributesA(c.name);
        // The failure value has every bit set, so masking it with kKind would look like a
        // directory and a device at once. It is therefore compared whole.
        if (c.kind == INVALID_FILE_ATTRIBUTES) {
            EXPECT_EQ(attributes, INVALID_FILE_ATTRIBUTES);
            EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
        } else {
            ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
            EXPECT_EQ(attributes & kKind, c.kind);
        }
    }
}

TEST(TimeAndFormatTest, TickCountAdvancesInMilliseconds) {
    const DWORD first = GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const DWORD elapsed = GetTickCount() - first;  // unsigned, so a wrap in between is harmless
    // A count in seconds would give 0 or 1 here and fail. The upper bound is wide, to leave room
    // for a busy machine.
    EXPECT_GE(elapsed, 20u);
    EXPECT_LT(elapsed, 60000u);
}

TEST(TimeAndFormatTest, DecimalFormatting) {
    char out[64];
    // The result counts the characters written without the terminator: "57 " gives 3.
    EXPECT_EQ(wsprintfA(out, "%d ", 57), 3);
    EXPECT_STREQ(out, "57 ");
    EXPECT_EQ(wsprintfA(out, "%d%s", -5, "x"), 3);
    EXPECT_STREQ(out, "-5x");
}

// The conversions songgen prints with; the Linux one over iconv and the
// Windows one over the system's code page tables must agree.
TEST(TextCodecTest, Cp932ToUtf8) {
    struct Case {
        const char* name;
        std::string cp932;
        std::string utf8;
    };
    // Bytes that cannot be decoded become U+FFFD, one for each. In 0x82 0x20 just the lead byte is
    // replaced and the space survives as itself, so a bad lead does not swallow the character
    // after it.
    const Case cases[] = {
        {"kana and a small kana", "\x82\xAB\x82\xE5\x82\xA4", "きょう"},
        {"full-width letters, flat and sharp", "\x82\x62\x81\xF3\x81\xF2", "Ｃ♭♯"},
        {"ASCII and CR LF", "57 60/\r\n", "57 60/\r\n"},
        {"half-width katakana", "\xB1\xDD", "ｱﾝ"},
        {"kanji among kana", "\x82\xA0\x90\xB6\x90\xAC\x82\xF0", "あ生成を"},
        {"a lead byte cut off at the end", "\x82\xA0\x82", "あ\xEF\xBF\xBD"},
        {"a lead byte before a byte that cannot follow it", "\x82\x20\x82\xA0",
         "\xEF\xBF\xBD \xE3\x81\x82"},
        {"single bytes outside CP932", "\x80\xA0\xFD\xFE\xFF",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Cp932ToUtf8(c.cp932.data(), c.cp932.size()), c.utf8);
    }
}

#ifndef _WIN32
namespace {

// What iconv makes of bytes, or nothing when it refuses any of them.
std::optional<std::string> IconvToUtf8(iconv_t cd, std::string bytes) {
    // Roomy enough for the codes tested here, which are one or two bytes long.
    char utf8[16];
    char* in = bytes.data();
    char* out = utf8;
    std::size_t inLeft = bytes.size();
    std::size_t outLeft = sizeof utf8;
    // Null arguments return the converter to its initial state, so a code refused earlier cannot
    // affect this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // A lone lead byte counts as refused as well, because iconv reports incomplete input as an
    // error.
    if (iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) return {};
    // outLeft is what remains of the buffer, so the difference is the length written.
    return std::string(utf8, sizeof utf8 - outLeft);
}

}  // namespace

// The direct path gives iconv's bytes for every code it takes, single or
// double, and takes every kana, so that lyrics never need iconv's module.
TEST(TextCodecTest, KanaPathGivesIconvBytesForEveryCode) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::vector<std::string> codes;
    for (unsigned b = 0; b <= 0xFF; ++b) codes.emplace_back(1, static_cast<char>(b));
    // Lead bytes run from 0x81 to 0x9F and from 0xE0 to 0xFC. The jump passes over the range that
    // holds the single-byte half-width katakana. That makes 60 leads with 256 trails each, plus
    // 256 single bytes: 15616 codes.
    for (unsigned lead = 0x81; lead <= 0xFC; lead = lead == 0x9F ? 0xE0 : lead + 1) {
        for (unsigned trail = 0; trail <= 0xFF; ++trail) {
            codes.push_back({static_cast<char>(lead), static_cast<char>(trail)});
        }
    }
    for (const std::string& code : codes) {
        // The leading x shows that the function appends to the text and does not replace it.
        std::string direct = "x";
        const std::optional<std::string> reference = IconvToUtf8(cd, code);
        if (!Cp932KanaToUtf8(code.data(), code.size(), &direct)) {
            EXPECT_EQ(direct, "x") << "a refused code leaves the text as it was";
            continue;
        }
        // A code taken by the direct path but refused by iconv is an error, and there would be no
        // reference to compare with.
        ASSERT_TRUE(reference.has_value()) << std::hex << code.size() << " bytes, "
                                           << static_cast<unsigned>(code[0] & 0xFF);
        EXPECT_EQ(direct, "x" + *reference);
    }
    iconv_close(cd);
    // The first and last codes of the hiragana and katakana runs and the long vowel mark, in one
    // string. 0x83 0x7E and 0x83 0x80 stand on either side of the trail byte 0x7F, which CP932
    // leaves out.
    const std::string kana = "\x82\x9F\x82\xF1\x83\x40\x83\x7E\x83\x80\x83\x94\x81\x5B";
    std::string utf8;
    EXPECT_TRUE(Cp932KanaToUtf8(kana.data(), kana.size(), &utf8));
    EXPECT_EQ(utf8, "ぁんァミムヴー");
}

#endif

// Every string of one or two bytes decodes to the same text in every build:
// over iconv, over Windows' tables and over the browser edition's table.
TEST(TextCodecTest, EveryBuildDecodesEveryShortCodeAlike) {
    // One digest covers a block of lead bytes, so the traced block number narrows a mismatch to a
    // small range of codes.
    for (unsigned block = 0; block < kCp932BlockCount; ++block) {
        SCOPED_TRACE(block);
        EXPECT_EQ(Cp932DecodingDigest(block * kCp932DecodingLeadsPerBlock),
                  kCp932DecodingDigests[block]);
    }
}

TEST(TextCodecTest, Utf8ToCp932) {
    EXPECT_EQ(Utf8ToCp932("Ｆ♯ さくら"), "\x82\x65\x81\xF2 \x82\xB3\x82\xAD\x82\xE7");
    EXPECT_EQ(Utf8ToCp932(""), "");
    // Text that cannot be converted comes back empty as a whole, so this result looks the same as
    // that of an empty input.
    EXPECT_EQ(Utf8ToCp932("\xE2\x82\xAC"), "") << "the euro sign has no CP932 form";
    EXPECT_EQ(Utf8ToCp932("\xFF\xFE"), "") << "not UTF-8";
}
