// Presses whose outputs cannot be written: a full disk, a read-only folder,
// an output name that is a directory or a file someone holds open, and a
// source held open. After each, the earlier "tmp.txt" and "random.mid" are
// whole or replaced whole, the expected boxes were shown, and once the
// fault is gone the next press works.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "common/globals.h"
#include "common/records.h"
#include "fault_kit.h"
#include "platform/headless_ui.h"
#include "platform/winapi.h"
#include "shell/output_file.h"
#include "shell/resource.h"
#include "tests/testkit.h"

namespace fs = std::filesystem;

namespace {

// Where the faulty press runs.
enum class Runner {
    kHere,
    kChild,         // a child process, for limits that must not outlive the press
    kUnprivileged,  // a child that permissions apply to
};

struct Case {
    const char* name;
    Runner runner;
    std::function<void()> inject;  // in the process that presses; for kUnprivileged, before it
    std::function<void()> clear;   // afterwards, in this process; may be empty
    Boxes boxes;
    bool lyricsReplaced;
    bool songReplaced;
};

// Files at most limit bytes long; a longer write fails with EFBIG rather
// than killing the process.
void LimitFileSize(rlim_t limit) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit bound = {limit, limit};
    setrlimit(RLIMIT_FSIZE, &bound);
}

HANDLE g_holder = INVALID_HANDLE_VALUE;  // a handle another program would hold

void Hold(const char* name) {
    g_holder = CreateFileA(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    ASSERT_NE(g_holder, INVALID_HANDLE_VALUE);
}

void Release() {
    CloseHandle(g_holder);
    g_holder = INVALID_HANDLE_VALUE;
}

Boxes PressWith(const Case& c) {
    constexpr unsigned kTick = 777;
    const auto body = [&] {
        c.inject();
        return PackBoxes(Press(kTick));
    };
    switch (c.runner) {
    case Runner::kHere: return UnpackBoxes(body());
    case Runner::kChild: return UnpackBoxes(RunInChild(body));
    case Runner::kUnprivileged: break;
    }
    // Permissions are set here, by the files' owner, and then tried by the child.
    c.inject();
    const int status = RunUnprivileged([] { return PackBoxes(Press(kTick)); });
    if (status < 0) return {98, 98};
    return UnpackBoxes(status);
}

void ExpectOutput(const char* name, const std::string& now, const std::string& earlier,
                  bool replaced) {
    SCOPED_TRACE(name);
    if (!replaced) {
        EXPECT_EQ(now, earlier);
    } else {
        EXPECT_NE(now, earlier);
        EXPECT_FALSE(now.empty());
    }
    EXPECT_FALSE(fs::exists(std::string(name) + kTempSuffix));
}

void LyricsDirectory() {
    fs::remove("tmp.txt");
    fs::create_directory("tmp.txt");
    WriteBytes("tmp.txt/inside", "kept");
}

void SongDirectory() {
    fs::remove("random.mid");
    fs::create_directory("random.mid");
}

void ReadOnlyFolder() {
    // The files themselves stay writable: only a new file cannot be made.
    chmod("tmp.txt", 0666);
    chmod("random.mid", 0666);
    chmod(".", 0555);
}

void Writable() {
    chmod(".", 0777);
    chmod("tmp.txt", 0644);
    chmod("random.mid", 0644);
}

// The row's name, where a test's listing would show its bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

const Case kCases[] = {
    {"a full disk", Runner::kChild, [] { LimitFileSize(0); }, {}, {2, 0}, false, false},
    {"room for the lyrics only", Runner::kChild, [] { LimitFileSize(2000); }, {}, {1, 0}, true,
     false},
    {"tmp.txt is a directory", Runner::kHere, LyricsDirectory, [] { fs::remove_all("tmp.txt"); },
     {1, 0}, false, true},
    {"random.mid is a directory", Runner::kHere, SongDirectory,
     [] { fs::remove_all("random.mid"); }, {1, 0}, true, false},
    {"both are directories", Runner::kHere, [] { LyricsDirectory(); SongDirectory(); },
     [] { fs::remove_all("tmp.txt"); fs::remove_all("random.mid"); }, {2, 0}, false, false},
    {"tmp.txt held open", Runner::kHere, [] { Hold("tmp.txt"); }, Release, {1, 0}, false, true},
    {"random.mid held open", Runner::kHere, [] { Hold("random.mid"); }, Release, {1, 0}, true,
     false},
    {"source.txt held open", Runner::kHere, [] { Hold("source.txt"); }, Release, {0, 1}, false,
     false},
    {"a read-only folder", Runner::kUnprivileged, ReadOnlyFolder, Writable, {2, 0}, false, false},
    {"no memory for the work buffer", Runner::kHere, [] { FailNextAllocation(kWorkBufferSize); },
     [] { FailNextAllocation(0); }, {1, 0}, false, false},
    {"no memory for the track buffer", Runner::kHere,
     [] { FailNextAllocation(kTrackBufferSize); }, [] { FailNextAllocation(0); }, {1, 0}, false,
     false},
    {"read-only files", Runner::kUnprivileged,
     [] {
         chmod("tmp.txt", 0444);
         chmod("random.mid", 0444);
     },
     Writable, {2, 0}, false, false},
};

class OutputFaultTest : public DialogTest {};

class FaultyPressTest : public OutputFaultTest, public ::testing::WithParamInterface<Case> {};

}  // namespace

TEST_P(FaultyPressTest, EarlierFilesSurviveAndTheNextPressWorks) {
    const Case& c = GetParam();
    ASSERT_EQ(chmod(".", 0777), 0);  // a child without root can write here
    WriteBytes("source.txt", ExampleSource());
    const Outputs earlier = PlantEarlierOutputs();
    const unsigned handles = CountOpenHandles();
    const Boxes boxes = PressWith(c);
    if (boxes == Boxes{98, 98}) GTEST_SKIP() << "no unprivileged child can be made here";
    EXPECT_EQ(boxes, c.boxes);
    if (c.clear) c.clear();
    EXPECT_EQ(CountOpenHandles(), handles);
    const Outputs now = ReadOutputs();
    if (fs::is_regular_file("tmp.txt")) ExpectOutput("tmp.txt", now.lyrics, earlier.lyrics, c.lyricsReplaced);
    if (fs::is_regular_file("random.mid")) ExpectOutput("random.mid", now.song, earlier.song, c.songReplaced);
    if (c.songReplaced) {
        EXPECT_EQ(SongFileFault(now.song), "");
    }

    // The fault is gone: the next press writes both files.
    EXPECT_EQ(Press(778), (Boxes{0, 0}));
    EXPECT_EQ(SongFileFault(ReadOutputs().song), "");
    EXPECT_EQ(ShownText(), ReadOutputs().lyrics);
    EXPECT_FALSE(fs::exists(std::string("tmp.txt") + kTempSuffix));
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultyPressTest, ::testing::ValuesIn(kCases),
                         [](const auto& each) { return TestNameOf(each.param.name); });

// Replacing earlier files gives exactly the bytes that a press in a fresh
// folder gives: nothing of the earlier files is left in them.
TEST_F(OutputFaultTest, ReplacedFilesHoldExactlyTheNewSong) {
    WriteBytes("source.txt", ExampleSource());
    ASSERT_EQ(Press(5150), (Boxes{0, 0}));
    const Outputs fresh = ReadOutputs();
    {
        ScratchDir other;
        WriteBytes("source.txt", ExampleSource());
        PlantEarlierOutputs();
        ASSERT_EQ(Press(5150), (Boxes{0, 0}));
        EXPECT_EQ(ReadOutputs().lyrics, fresh.lyrics);
        EXPECT_EQ(ReadOutputs().song, fresh.song);
    }
}
