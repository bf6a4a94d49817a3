/*
 * Gives tests a working folder, a headless dialog, byte-exact file access and ready-made song
 * data. ScratchDir changes the current folder of the whole process, so relative paths in tests and
 * in the code they call resolve inside it until it is destroyed.
 */
#include "testkit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "common/globals.h"
#include "common/records.h"
#include "platform/headless_ui.h"
#include "platform/text_codec.h"

ScratchDir::ScratchDir() : previous_(std::filesystem::current_path()) {
    std::random_device seed;
    const auto base = std::filesystem::temp_directory_path();
    // create_directory returns false for a folder that already exists, so a name in use leads to
    // another number; other errors throw.
    do {
        path_ = base / ("randomsong-test-" + std::to_string(seed()));
    } while (!std::filesystem::create_directory(path_));
    std::filesystem::current_path(path_);
}

ScratchDir::~ScratchDir() {
    std::filesystem::current_path(previous_);
    // With an error code remove_all does not throw, which in a destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void DialogTest::SetUp() {
    g_dialog = HeadlessCreateDialog();
}

void DialogTest::TearDown() {
    HeadlessDestroyDialog(g_dialog);
    g_dialog = nullptr;
}

std::filesystem::path SourcePath(const std::string& relative) {
    return std::filesystem::path(RANDOMSONG_SOURCE_DIR) / relative;
}

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Sjis(const std::string& utf8) {
    std::string bytes = Utf8ToCp932(utf8);
    // An empty result counts as failure only when there was text to convert.
    EXPECT_FALSE(bytes.empty() && !utf8.empty()) << "no CP932 for: " << utf8;
    return bytes;
}

std::vector<std::uint8_t> MakeWorkBuffer(const std::vector<int>& phraseEnds) {
    std::vector<std::uint8_t> work(kWorkBufferSize, 0);
    SyllableRecord* rec = RecordsOf(work.data());
    for (unsigned i = 0; i < kRecordCount; ++i) {
        rec[i].length = 2;
        rec[i].text[0] = 0x82;
        rec[i].text[1] = 0xA0;
    }
    // The indexes are not checked: each must lie from 0 to kRecordCount - 1.
    for (int s : phraseEnds) rec[s].phraseEnd = 1;
    return work;
}

std::string ControlText(HWND dialog, int id) {
    // Holds up to 8191 bytes of text and the terminator.
    char text[8192] = "";
    GetWindowTextA(GetDlgItem(dialog, id), text, sizeof text);
    return text;
}
