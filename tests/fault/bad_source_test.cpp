// Sources that no bytes can stand for, each pressed once as "生成" would be:
// a file of another kind, one the user may not read, and one that changes
// between its size and its read. A refused one shows the source-failure box
// and touches nothing; an accepted one writes both files whole. Sources
// that are only bytes are tried with the other tests' table of sources.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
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

// The row's name, where a test's listing would show its bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

const Case kCases[] = {
    {"a directory", [] { fs::create_directory("source.txt"); }, kSourceNotOpened},
    {"a FIFO", [] { ASSERT_EQ(mkfifo("source.txt", 0644), 0); }, kSourceNotOpened},
    {"a character device", [] { fs::create_symlink("/dev/zero", "source.txt"); },
     kSourceNotOpened},
    {"the null device", [] { fs::create_symlink("/dev/null", "source.txt"); }, kSourceNotOpened},
    {"a socket", SourceSocket, kSourceNotOpened},
    {"a dangling link", [] { fs::create_symlink("nowhere.txt", "source.txt"); },
     kSourceNotOpened},
    // Root reads it all the same, so this press runs in a child without root.
    {"unreadable",
     [] {
         Source(ExampleSource());
         ASSERT_EQ(chmod("source.txt", 0), 0);
         ASSERT_EQ(chmod(".", 0755), 0);  // the child must reach the folder
     },
     kSourceNotOpened, true},
    {"shrinks between its size and its read",
     [] { SourceThatBecomes(ExampleSource().substr(0, 100)); }, kSourceShortRead},
    {"empties between its size and its read", [] { SourceThatBecomes(""); }, kSourceShortRead},
    {"grows between its size and its read",
     [] { SourceThatBecomes(ExampleSource() + ExampleSource()); }, kSourceShortRead},
    {"changes within its size",
     [] { SourceThatBecomes(Sjis("かわった") + ExampleSource().substr(8)); }, kSourceUsable},
    {"UTF-8 where iconv has no CP932",
     [] {
         Source("さくら\r\nきょうは\r\nはれ\r\n");
         FailNextConverterOpen(true);
     },
     kSourceNoConverter},
    {"CP932 where iconv has no CP932",
     [] {
         Source(ExampleSource());
         FailNextConverterOpen(true);
     },
     kSourceUsable},
};

class BadSourceTest : public DialogTest, public ::testing::WithParamInterface<Case> {};

}  // namespace

TEST_P(BadSourceTest, IsRefusedWithTheBoxOrWrittenWhole) {
    const Case& c = GetParam();
    c.make();
    SetWindowTextA(GetDlgItem(g_dialog, IDC_RESULT), "earlier text");
    HeadlessForgetMessageBoxes();
    const Outputs earlier = PlantEarlierOutputs();
    const unsigned handles = CountOpenHandles();
    Boxes boxes = {};
    SourceRefusal refusal = kSourceUsable;
    // A source that blocks its reader must fail the test, not hang it.
    alarm(60);
    const bool pressed = PressFor(c, &boxes, &refusal);
    alarm(0);
    FailNextConverterOpen(false);  // a CP932 source needs no converter
    if (!pressed) GTEST_SKIP() << "no unprivileged child can be made here";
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
    EXPECT_NE(now.lyrics, earlier.lyrics);
    EXPECT_EQ(ShownText(), now.lyrics);
    EXPECT_FALSE(fs::exists(std::string("tmp.txt") + kTempSuffix));
    EXPECT_FALSE(fs::exists(std::string("random.mid") + kTempSuffix));
}

INSTANTIATE_TEST_SUITE_P(Sources, BadSourceTest, ::testing::ValuesIn(kCases),
                         [](const auto& each) { return TestNameOf(each.param.name); });
