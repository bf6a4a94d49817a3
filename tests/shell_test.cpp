/*
 * Runs the output file functions and the main dialog's procedure against real files and a headless
 * dialog. Both fixtures hold a ScratchDir, which is built before SetUp and destroyed after
 * TearDown, so relative names such as tmp.txt land in a folder of the test's own. The dialog tests
 * send messages straight to MainDlgProc, then read back control texts and files. Globals such as
 * g_keyState and g_generating outlive a test, so the code here sets or clears them itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/globals.h"
#include "music/key_scale.h"
#include "platform/headless_ui.h"
#include "shell/main_dialog.h"
#include "shell/output_file.h"
#include "shell/resource.h"
#include "testkit.h"

namespace fs = std::filesystem;

class OutputFileTest : public ::testing::Test {
protected:
    // Creates name, writes bytes and closes it; true when name now holds them.
    static bool WriteOutput(const char* name, const std::string& bytes) {
        HANDLE file = OpenOutputFile(name);
        DWORD written = 0;
        // WriteFile can succeed with fewer bytes than asked, so the count must match too before
        // the file is closed as whole.
        const bool whole =
            WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
            written == bytes.size();
        return CloseOutputFile(file, whole);
    }
    ScratchDir dir_;
};

TEST_F(OutputFileTest, ReplacesAnExistingFile) {
    // The old content is far longer than the new, so any of its 5000 bytes left after the three
    // new ones would show.
    WriteBytes("tmp.txt", std::string(5000, 'o'));
    ASSERT_TRUE(WriteOutput("tmp.txt", "new"));
    EXPECT_EQ(ReadBytes("tmp.txt"), "new");
}

TEST_F(OutputFileTest, CreatesMissingDirectoriesLevelByLevel) {
    ASSERT_TRUE(WriteOutput("songs\\2026\\dec\\tmp.txt", "deep"));
    EXPECT_EQ(ReadBytes(fs::path("songs") / "2026" / "dec" / "tmp.txt"), "deep");
    // songs\2026 exists by now and only jan is missing, so existing and new levels meet in one
    // path.
    ASSERT_TRUE(WriteOutput("songs\\2026\\jan\\random.mid", "beside"));
    EXPECT_EQ(ReadBytes(fs::path("songs") / "2026" / "jan" / "random.mid"), "beside");
}

TEST_F(OutputFileTest, ShowsDeathOnceWhenTheFileCannotBeMade) {
    struct Case {
        const char* name;
        const char* directory;  // made beforehand so that the name cannot be a file
    };
    const Case cases[] = {
        {"tmp.txt", "tmp.txt"},
        {"random.mid", "random.mid"},
        // Every directory exists, so each pass would retry the same file.
        {"a\\b\\random.mid", "a/b/random.mid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(c.directory);
        // Taken before the call, so that boxes from earlier rows do not count.
        const unsigned deaths = HeadlessMessageBoxCount("death");
        EXPECT_FALSE(WriteOutput(c.name, "lost"));
        EXPECT_EQ(HeadlessMessageBoxCount("death"), deaths + 1);
        // The failed attempt must leave the directory that blocks the name in place.
        EXPECT_TRUE(fs::is_directory(c.directory));
    }
}

// The main dialog's procedure over a dialog that keeps its texts.
class MainDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = HeadlessCreateDialog();
        g_keyState.keyIndex = 0;
        SetWindowTextA(GetDlgItem(window_, IDC_RESULT), "\x8C\x8B\x89\xCA\x8F\x6F\x97\xCD");
    }
    void TearDown() override {
        HeadlessDestroyDialog(window_);
        // WM_INITDIALOG stores the window here, and the pointer must not outlive the dialog.
        g_dialog = nullptr;
    }
    INT_PTR Command(int id) { return MainDlgProc(window_, WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    HWND window_ = nullptr;
    ScratchDir dir_;
};

TEST_F(MainDialogTest, StartShowsTheKeyOfC) {
    EXPECT_TRUE(MainDlgProc(window_, WM_INITDIALOG, 0, 0));
    EXPECT_EQ(g_dialog, window_);
    EXPECT_EQ(ControlText(window_, IDC_KEY_NAME), Sjis("Ｃ"));
    EXPECT_EQ(ControlText(window_, IDC_SCALE_NOTES), "57 60 62 64 67 69 72 74 ");
    EXPECT_EQ(ControlText(window_, IDC_RESULT), Sjis("結果出力"));
}

TEST_F(MainDialogTest, CommandsByTheirLowWord) {
    MainDlgProc(window_, WM_INITDIALOG, 0, 0);
    struct Case {
        const char* name;
        WPARAM wParam;
        INT_PTR handled;
        const char* key;
    };
    // The rows share one dialog, so each starts from the key the row before left: C down to B,
    // which wraps below index 0, down to B flat, up to B, then no change.
    const Case cases[] = {
        {"-", MAKEWPARAM(IDC_KEY_DOWN, 0), FALSE, "Ｂ"},
        {"- with a notification code", MAKEWPARAM(IDC_KEY_DOWN, 1), FALSE, "Ｂ♭"},
        {"+", MAKEWPARAM(IDC_KEY_UP, 0), FALSE, "Ｂ"},
        {"unknown command", MAKEWPARAM(4242, 0), FALSE, "Ｂ"},
        {"OK", MAKEWPARAM(IDOK, 0), TRUE, "Ｂ"},
        {"Cancel", MAKEWPARAM(IDCANCEL, 0), TRUE, "Ｂ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MainDlgProc(window_, WM_COMMAND, c.wParam, 0), c.handled);
        EXPECT_EQ(ControlText(window_, IDC_KEY_NAME), Sjis(c.key));
    }
    EXPECT_FALSE(MainDlgProc(window_, WM_CLOSE, 0, 0));
}

TEST_F(MainDialogTest, GenerateFillsTheResultBoxOrLeavesIt) {
    MainDlgProc(window_, WM_INITDIALOG, 0, 0);
    // There is no source.txt yet, so the command must leave the result box as SetUp filled it.
    EXPECT_FALSE(Command(IDC_GENERATE));
    EXPECT_EQ(ControlText(window_, IDC_RESULT), Sjis("結果出力"));
    EXPECT_FALSE(fs::exists("tmp.txt"));

    WriteBytes("source.txt", ReadBytes(SourcePath("examples/source.txt")));
    Command(IDC_GENERATE);
    EXPECT_EQ(ControlText(window_, IDC_RESULT), ReadBytes("tmp.txt"));
    EXPECT_EQ(SongFileFault(ReadBytes("random.mid")), "");
}

TEST_F(MainDialogTest, CommandsWaitWhileAGenerationIsUnderWay) {
    MainDlgProc(window_, WM_INITDIALOG, 0, 0);
    // With a source present, a missing one cannot be the reason that no files appear.
    WriteBytes("source.txt", ReadBytes(SourcePath("examples/source.txt")));
    g_generating = true;  // as while one of its message boxes is shown
    Command(IDC_KEY_UP);
    Command(IDC_GENERATE);
    // Cleared before the checks, since the flag is global and would block later tests.
    g_generating = false;
    EXPECT_EQ(ControlText(window_, IDC_KEY_NAME), Sjis("Ｃ"));
    EXPECT_FALSE(fs::exists("tmp.txt"));
    EXPECT_FALSE(fs::exists("random.mid"));
}
