/*
 * Walks a cycle of semitone steps up from a key's sixth degree and keeps the notes within a fixed
 * range. BuildScale stores them in g_keyState, where ComposeMelody reads them, while KeyScaleText
 * formats a local copy. BuildScale does not set the key index, so a key step stores that first,
 * then refreshes scale and name.
 */
#include "music/key_scale.h"

#include "common/globals.h"
#include "platform/winapi.h"
#include "shell/resource.h"

namespace {

// Semitone steps of the scale, used in a cycle.
const std::uint8_t kPentatonicSteps[kScaleStepCount] = {3, 2, 2, 3, 2};

constexpr int kWalkStart = 45;  // an A: the walk starts on the key's sixth degree
constexpr int kLowestNote = 57;
constexpr int kNoteLimit = 76;  // the walk stops before this note

}  // namespace

std::uint8_t ScaleNotes(std::int8_t keyIndex, std::uint8_t stepCount,
                        std::uint8_t (&notes)[kScaleCapacity]) {
    std::int8_t note = static_cast<std::int8_t>(kWalkStart + keyIndex);
    std::uint8_t step = 0;
    std::uint8_t count = 0;
    // Key 0 passes 45 48 50 52 55 unkept, keeps 57 60 62 64 67 69 72 74 and stops at 76.
    while (note < kNoteLimit) {
        // count stays below 9 for keys 0 to 11, well inside notes.
        if (note >= kLowestNote && count < kScaleCapacity) {
            notes[count] = static_cast<std::uint8_t>(note);
            ++count;
        }
        note = static_cast<std::int8_t>(note + kPentatonicSteps[step]);
        ++step;
        if (step >= stepCount || step >= sizeof kPentatonicSteps) step = 0;
    }
    return count;
}

void FormatScale(const std::uint8_t* notes, std::uint8_t count, char (&text)[kScaleTextSize]) {
    text[0] = '\0';
    int textLength = 0;
    // At most 4 bytes a note: kScaleCapacity of them fit in text.
    for (std::uint8_t i = 0; i < count; ++i) {
        // The returned length leaves out the NUL, so the next note overwrites it.
        textLength += wsprintfA(text + textLength, "%d ", notes[i]);
    }
}

const char* KeyName(std::int8_t keyIndex) {
    return kKeys[keyIndex].name;
}

void KeyScaleText(std::int8_t keyIndex, char (&text)[kScaleTextSize]) {
    std::uint8_t notes[kScaleCapacity];
    // ScaleNotes runs as an argument, so notes is filled before FormatScale reads it.
    FormatScale(notes, ScaleNotes(keyIndex, kScaleStepCount, notes), text);
}

void BuildScale(std::int8_t keyIndex, std::uint8_t stepCount) {
    const std::uint8_t count = ScaleNotes(keyIndex, stepCount, g_keyState.scaleNotes);
    // NextDegree clamps to this index, so it must match the notes just stored.
    g_keyState.highestIndex = static_cast<std::int8_t>(count - 1);
    char text[kScaleTextSize];
    FormatScale(g_keyState.scaleNotes, count, text);
    SetWindowTextA(GetDlgItem(g_dialog, IDC_SCALE_NOTES), text);
}

void BuildScale(std::int8_t keyIndex) {
    BuildScale(keyIndex, kScaleStepCount);
}

void ShowKeyName() {
    SetWindowTextA(GetDlgItem(g_dialog, IDC_KEY_NAME), KeyName(g_keyState.keyIndex));
}

void StepKeyDown() {
    // The sum is unsigned: adding 11 takes key 0 to 11, where subtracting 1 would wrap and give 3.
    g_keyState.keyIndex = static_cast<std::int8_t>((g_keyState.keyIndex + kKeyCount - 1) % kKeyCount);
    BuildScale(g_keyState.keyIndex);
    ShowKeyName();
}

void StepKeyUp() {
    g_keyState.keyIndex = static_cast<std::int8_t>((g_keyState.keyIndex + 1) % kKeyCount);
    BuildScale(g_keyState.keyIndex);
    ShowKeyName();
}
