// Presses in a row and presses while a box of a press is up: the dialog
// stays usable under its message boxes, so a press can come at any of them.
// None may leave a handle open, disturb the pending press or block the next;
// the dialog takes no command that would change the press under way.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/globals.h"
#include "fault_kit.h"
#include "platform/headless_ui.h"
#include "shell/main_dialog.h"
#include "shell/output_file.h"
#include "shell/resource.h"
#include "tests/testkit.h"

namespace fs = std::filesystem;

namespace {

// What the hook saw while the boxes were up.
unsigned g_handlesDuringBox = 0;
unsigned g_nestedBoxes = 0;

// Presses of "+" and "生成" in the dialog while the box is up.
void PressDuringBox() {
    HeadlessSetMessageBoxHook(nullptr);  // the nested press must not nest again
    g_handlesDuringBox = CountOpenHandles();
    const unsigned boxes = HeadlessMessageBoxCount(nullptr);
    MainDlgProc(g_dialog, WM_COMMAND, MAKEWPARAM(IDC_KEY_UP, 0), 0);
    MainDlgProc(g_dialog, WM_COMMAND, MAKEWPARAM(IDC_GENERATE, 0), 0);
    g_nestedBoxes = HeadlessMessageBoxCount(nullptr) - boxes;
}

// The files one press with tick gives in a fresh folder, with or without a
// usable source.
Outputs ReferencePress(unsigned tick) {
    ScratchDir fresh;
    WriteBytes("source.txt", ExampleSource());
    Press(tick);
    return ReadOutputs();
}

class ReentryTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_dialog = HeadlessCreateDialog();
        MainDlgProc(g_dialog, WM_INITDIALOG, 0, 0);
    }
    void TearDown() override {
        HeadlessSetMessageBoxHook(nullptr);
        HeadlessDestroyDialog(g_dialog);
        g_dialog = nullptr;
    }
    ScratchDir dir_;
};

}  // namespace

TEST_F(ReentryTest, TwoPressesInARowLeaveNothingOpen) {
    const Outputs second = ReferencePress(2);
    WriteBytes("source.txt", ExampleSource());
    const unsigned handles = CountOpenHandles();
    EXPECT_EQ(Press(1), (Boxes{0, 0}));
    EXPECT_EQ(Press(2), (Boxes{0, 0}));
    EXPECT_EQ(CountOpenHandles(), handles);
    EXPECT_EQ(ReadOutputs().lyrics, second.lyrics);
    EXPECT_EQ(ReadOutputs().song, second.song);
}

TEST_F(ReentryTest, APressDuringABoxIsIgnoredAndTheNextOneWorks) {
    struct Case {
        const char* name;
        const char* directory;  // an output name made a directory, or null
        bool source;
        Boxes boxes;            // of the outer press
    };
    const Case cases[] = {
        {"the source-failure box", nullptr, false, {0, 1}},
        {"the death box of tmp.txt", "tmp.txt", true, {1, 0}},
        {"the death box of random.mid", "random.mid", true, {1, 0}},
    };
    const Outputs reference = ReferencePress(555);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir row;
        if (c.source) WriteBytes("source.txt", ExampleSource());
        if (c.directory != nullptr) fs::create_directory(c.directory);
        const unsigned handles = CountOpenHandles();
        g_handlesDuringBox = 0;
        g_nestedBoxes = 99;
        HeadlessSetMessageBoxHook(PressDuringBox);
        EXPECT_EQ(Press(555), c.boxes);
        HeadlessSetMessageBoxHook(nullptr);

        // No box waits with a file of the press open, and the nested press
        // did nothing at all.
        EXPECT_EQ(g_handlesDuringBox, handles);
        EXPECT_EQ(g_nestedBoxes, 0u);
        EXPECT_EQ(g_keyState.keyIndex, 0);
        EXPECT_EQ(CountOpenHandles(), handles);
        EXPECT_FALSE(g_generating);
        // The pending press wrote what it would have written alone.
        if (c.source && fs::is_regular_file("tmp.txt")) {
            EXPECT_EQ(ReadBytes("tmp.txt"), reference.lyrics);
        }
        if (c.source && fs::is_regular_file("random.mid")) {
            EXPECT_EQ(ReadBytes("random.mid"), reference.song);
        }
        EXPECT_FALSE(fs::exists(std::string("tmp.txt") + kTempSuffix));
        EXPECT_FALSE(fs::exists(std::string("random.mid") + kTempSuffix));

        if (c.directory != nullptr) fs::remove(c.directory);
        WriteBytes("source.txt", ExampleSource());
        EXPECT_EQ(Press(556), (Boxes{0, 0}));
    }
}
