// Sources a user might leave in the folder, each pressed once as "生成"
// would be: a refused one shows the source-failure box and touches nothing;
// an accepted one writes both files whole.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "common/globals.h"
#include "fault_kit.h"
#include "music/generate.h"
#include "platform/headless_ui.h"
#include "shell/output_file.h"
#include "shell/resource.h"
#include "tests/testkit.h"

namespace fs = std::filesystem;

namespace {

std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// Bytes that a fixed engine makes the same on every machine.
std::string Garbage(std::size_t size, bool withLineEnds) {
    std::mt19937 engine(20261222);
    std::string bytes(size, '\0');
    for (char& b : bytes) {
        b = static_cast<char>(engine() & 0xFF);
        if (!withLineEnds && b == '\r') b = 'r';
    }
    return bytes;
}

void Source(const std::string& bytes) {
    WriteBytes("source.txt", bytes);
}

void SourceSocket() {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "source.txt");
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);  // the name stays behind as a socket file
}

// A good source that becomes other bytes once its size was taken.
void SourceThatBecomes(const std::string& later) {
    Source(ExampleSource());
    BeforeNextRead([later] { WriteBytes("source.txt", later); });
}

class BadSourceTest : public DialogTest {
};

struct Case {
    const char* name;
    std::function<void()> make;  // leaves "source.txt" in the current folder
    SourceRefusal refusal;       // kSourceUsable for a source that is taken
    bool unprivileged = false;   // pressed in a child that permissions apply to
};

// The press of c, in a child when it needs one; false when that child
// cannot be made here.
bool PressFor(const Case& c, Boxes* boxes, SourceRefusal* refusal) {
    constexpr unsigned kTick = 4242;
    if (!c.unprivileged) {
        *boxes = Press(kTick);
        *refusal = g_sourceRefusal;
        EXPECT_EQ(std::string(HeadlessLastCaption()),
                  c.refusal == kSourceUsable ? "" : kSourceFailureCaption);
        return true;
    }
    const int status = RunUnprivileged([] { return PackBoxes(Press(kTick)) + 16 * g_sourceRefusal; });
    if (status < 0) return false;
    *boxes = UnpackBoxes(status % 16);
    *refusal = static_cast<SourceRefusal>(status / 16);
    return true;
}

// One press on the source of c, checked as a user would see it.
void PressAndCheck(const Case& c) {
    SetWindowTextA(GetDlgItem(g_dialog, IDC_RESULT), "earlier text");
    HeadlessForgetMessageBoxes();
    const Outputs earlier = PlantEarlierOutputs();
    const unsigned handles = CountOpenHandles();
    Boxes boxes = {};
    SourceRefusal refusal = kSourceUsable;
    if (!PressFor(c, &boxes, &refusal)) {
        std::printf("skipped \"%s\": no unprivileged child can be made here\n", c.name);
        return;
    }
    EXPECT_EQ(refusal, c.refusal);
    EXPECT_EQ(CountOpenHandles(), handles);
    EXPECT_FALSE(g_generating);
    const Outputs now = ReadOutputs();
    if (c.refusal != kSourceUsable) {
        EXPECT_EQ(boxes, (Boxes{0, 1}));
        EXPECT_EQ(now.lyrics, earlier.lyrics);
        EXPECT_EQ(now.song, earlier.song);
        EXPECT_EQ(ShownText(), "earlier text");
        return;
    }
    EXPECT_EQ(boxes, (Boxes{0, 0}));
    EXPECT_EQ(SongFileFault(now.song), "");
    EXPECT_GE(now.lyrics.size(), 256u * 2 + 9 * 2);
    EXPECT_NE(now.lyrics, earlier.lyrics);
    if (ReadBytes("source.txt").find('\0') == std::string::npos) {
        EXPECT_EQ(ShownText(), now.lyrics);
    }
    EXPECT_FALSE(fs::exists(std::string("tmp.txt") + kTempSuffix));
    EXPECT_FALSE(fs::exists(std::string("random.mid") + kTempSuffix));
}

}  // namespace

TEST_F(BadSourceTest, EachSourceIsRefusedWithTheBoxOrWrittenWhole) {
    const std::string crlf = "\r\n";
    const std::string good = ExampleSource();
    const Case cases[] = {
        {"missing", [] {}, kSourceNotOpened},
        {"a directory", [] { fs::create_directory("source.txt"); }, kSourceNotOpened},
        {"a FIFO", [] { ASSERT_EQ(mkfifo("source.txt", 0644), 0); }, kSourceNotOpened},
        {"a character device", [] { fs::create_symlink("/dev/zero", "source.txt"); },
         kSourceNotOpened},
        {"the null device", [] { fs::create_symlink("/dev/null", "source.txt"); },
         kSourceNotOpened},
        {"a socket", SourceSocket, kSourceNotOpened},
        {"a dangling link", [] { fs::create_symlink("nowhere.txt", "source.txt"); },
         kSourceNotOpened},
        // Root reads it all the same, so this press runs in a child without root.
        {"unreadable",
         [&] {
             Source(good);
             ASSERT_EQ(chmod("source.txt", 0), 0);
             ASSERT_EQ(chmod(".", 0755), 0);  // the child must reach the folder
         },
         kSourceNotOpened, true},
        {"shrinks between its size and its read",
         [&] { SourceThatBecomes(good.substr(0, 100)); }, kSourceShortRead},
        {"empties between its size and its read", [] { SourceThatBecomes(""); },
         kSourceShortRead},
        {"grows between its size and its read", [&] { SourceThatBecomes(good + good); },
         kSourceShortRead},
        {"changes within its size", [&] { SourceThatBecomes(Sjis("かわった") + good.substr(8)); },
         kSourceUsable},
        {"binary garbage", [] { Source(Garbage(5000, true)); }, kSourceUsable},
        {"binary garbage without a CR", [] { Source(Garbage(5000, false)); }, kSourceNoLineEnd},
        {"UTF-8 text, converted", [] { Source("さくら\r\nきょうは\r\nはれ\r\n"); }, kSourceUsable},
        {"UTF-16 text, converted", [] { Source(std::string("\xFF\xFE\x42\x30\n\0\x44\x30\n\0", 10)); },
         kSourceUsable},
        {"a UTF-8 byte order mark before CP932",
         [&] { Source("\xEF\xBB\xBF" + good); }, kSourceBadEncoding},
        {"over 10000 bytes once converted",
         [] { Source("\xE3\x81\x82" + std::string(4999, 'a') + "\n"); }, kSourceTooLarge},
        {"single-byte characters", [] { Source("sakura\r\nkyou wa\r\nhare\r\n"); },
         kSourceUsable},
        {"half-width katakana", [] { Source(Sjis("ｻｸﾗ\r\nｷｮｳﾊ\r\nﾊﾚ\r\n")); }, kSourceUsable},
        {"lines with odd byte counts", [] { Source("abc\r\nde\r\nfgh\r\n"); }, kSourceUsable},
        {"odd bytes up to the end", [] { Source("a\r\nb\r\ncdefghijklm"); }, kSourceUsable},
        {"ends in the middle of a character",
         [] { Source(Sjis("あいう\r\nえお\r\n") + "\x82"); }, kSourceUsable},
        {"an odd line runs into a character cut by the end",
         [] { Source(Sjis("あいう\r\n") + "x" + Sjis("えお\r\n") + "\x82"); }, kSourceUsable},
        {"LF line ends", [] { Source(Sjis("あいう\nえお\nかき\n")); }, kSourceNoLineEnd},
        {"CR line ends", [] { Source(Sjis("あいう\rえお\rかき\r")); }, kSourceUsable},
        {"999 CR bytes", [&] { Source(Repeat(Sjis("あ") + crlf, 999)); }, kSourceUsable},
        {"1000 CR bytes", [&] { Source(Repeat(Sjis("あ") + crlf, 1000)); }, kSourceUsable},
        {"1001 CR bytes", [&] { Source(Repeat(Sjis("あ") + crlf, 1001)); }, kSourceUsable},
        {"text only after the 999th CR",
         [&] { Source(Repeat(crlf, 999) + Sjis("あいう") + crlf); }, kSourceNoLineChange},
        {"one CR", [] { Source(Sjis("さくらさくら\r\n")); }, kSourceNoLineChange},
        {"one CR at the start", [] { Source("\r\n" + Sjis("さくらさくら")); },
         kSourceNoLineChange},
        {"only empty lines", [&] { Source(Repeat(crlf, 5)); }, kSourceNoLineChange},
        {"only CR bytes", [] { Source(std::string(500, '\r')); }, kSourceNoLineChange},
        {"one line with text among empty ones",
         [&] { Source(Sjis("あいうえお") + Repeat(crlf, 6)); }, kSourceUsable},
        {"zero bytes", [&] { Source(std::string(8, '\0') + crlf + std::string(4, '\0') + crlf); },
         kSourceUsable},
        {"9 bytes", [] { Source(Sjis("あい\r\nう") + "x"); }, kSourceTooSmall},
        {"10001 bytes", [&] { Source(Repeat(Sjis("あい") + crlf, 1666) + "12345"); },
         kSourceTooLarge},
    };
    // A source that blocks its reader must fail the test, not hang it.
    alarm(60);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir row;
        c.make();
        PressAndCheck(c);
    }
    alarm(0);
}
