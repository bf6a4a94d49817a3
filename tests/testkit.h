// Helpers for tests that use real files: a fresh temporary working folder
// and whole-file reads and writes.
#ifndef RANDOMSONG_TESTS_TESTKIT_H
#define RANDOMSONG_TESTS_TESTKIT_H

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/winapi.h"
#include "tests/songcheck/song_file_fault.h"

// Makes a new empty folder and enters it; leaves and removes it at the end.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

// A path inside the project's source tree.
std::filesystem::path SourcePath(const std::string& relative);

// A test in a fresh folder of its own, whose g_dialog is a dialog that keeps
// the texts set on its controls.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    ScratchDir dir_;
};

std::string ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);

// A work buffer whose 1000 records are all あ, with phrase ends after the
// given syllables.
std::vector<std::uint8_t> MakeWorkBuffer(const std::vector<int>& phraseEnds);

// The text a control of dialog shows.
std::string ControlText(HWND dialog, int id);

// CP932 bytes of UTF-8 text; the test fails if some character has none.
std::string Sjis(const std::string& utf8);

#endif  // RANDOMSONG_TESTS_TESTKIT_H
