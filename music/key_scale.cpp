#include "music/key_scale.h"

#include "common/globals.h"
#include "platform/winapi.h"
#include "shell/resource.h"

namespace {

// Semitone steps of the scale, used in a cycle.
constexpr std::uint8_t kScaleStepCount = 5;
const std::uint8_t kPentatonicSteps[kScaleStepCount] = {3, 2, 2, 3, 2};

constexpr int kWalkStart = 45;  // an A: the walk starts on the key's sixth degree
constexpr int kLowestNote = 57;
constexpr int kNoteLimit = 76;  // the walk stops before this note
constexpr unsigned kScaleTextSize = 128;

}  // namespace

void BuildScale(std::int8_t keyIndex, std::uint8_t stepCount) {
    std::int8_t note = static_cast<std::int8_t>(kWalkStart + keyIndex);
    std::uint8_t step = 0;
    std::uint8_t count = 0;
    char text[kScaleTextSize] = "";
    int textLength = 0;
    g_keyState.highestIndex = -1;
    while (note < kNoteLimit) {
        // count stays below 9 for keys 0 to 11, well inside scaleNotes and text.
        if (note >= kLowestNote && count < kScaleCapacity) {
            g_keyState.scaleNotes[count] = static_cast<std::uint8_t>(note);
            ++count;
            textLength += wsprintfA(text + textLength, "%d ", note);
            ++g_keyState.highestIndex;
        }
        note = static_cast<std::int8_t>(note + kPentatonicSteps[step]);
        ++step;
        if (step >= stepCount || step >= sizeof kPentatonicSteps) step = 0;
    }
    SetWindowTextA(GetDlgItem(g_dialog, IDC_SCALE_NOTES), text);
}

void BuildScale(std::int8_t keyIndex) {
    BuildScale(keyIndex, kScaleStepCount);
}

void ShowKeyName() {
    SetWindowTextA(GetDlgItem(g_dialog, IDC_KEY_NAME), kKeys[g_keyState.keyIndex].name);
}

void StepKeyDown() {
    g_keyState.keyIndex = static_cast<std::int8_t>((g_keyState.keyIndex + kKeyCount - 1) % kKeyCount);
    BuildScale(g_keyState.keyIndex);
    ShowKeyName();
}

void StepKeyUp() {
    g_keyState.keyIndex = static_cast<std::int8_t>((g_keyState.keyIndex + 1) % kKeyCount);
    BuildScale(g_keyState.keyIndex);
    ShowKeyName();
}
