// The data of a .htsvoice that the engine reads without checking it: the
// questions and trees of a model, its PDFs, a window, the option lines.
// Each check reads only the bytes it is given and passes them only when the
// engine, reading them its own way, stays inside them, finds every node,
// question and PDF its trees name, and allocates no more than they hold.
#ifndef RANDOMSONG_VOICE_VOICE_MODELS_H
#define RANDOMSONG_VOICE_VOICE_MODELS_H

#include <cstdint>

constexpr std::uint32_t kVoiceMaxVectorLength = 256;  // values a frame of a stream; the voice has 35 at most
constexpr std::uint32_t kVoiceMaxWindowWidth = 15;    // coefficients of a window; the voice has 3 at most

// Bytes from at up to end.
struct VoiceBytes {
    const std::uint8_t* at;
    const std::uint8_t* end;
};

// What a model's PDFs hold: vectorLength values a window, windows windows,
// a voicing weight more when msd. states is the number of the voice's
// states that look the model up (1 for durations and GV, every state for a
// stream's own model).
struct ModelShape {
    std::uint32_t vectorLength;
    std::uint32_t windows;
    bool msd;
    std::uint32_t states;
};

// A model's trees (tree; at == end for none) and its PDFs: each state that
// looks the model up (2 to states + 1) has a tree for every label, each
// tree's nodes are defined once, before or after they are named, with
// questions defined before, and each leaf names one of the PDFs of its
// tree, whose counts and values fill pdf exactly.
bool CheckModel(VoiceBytes tree, VoiceBytes pdf, const ModelShape& shape);

// A window: its number of coefficients, odd and at most
// kVoiceMaxWindowWidth, then as many of them.
bool CheckWindow(VoiceBytes window);

// The value of a GV_OFF_CONTEXT line: short enough for the engine's
// buffer once it is made a question, and a question it reads to its end.
bool CheckGvOffContext(VoiceBytes value);

// The value of the spectrum stream's OPTION line: its GAMMA, if any, a
// digit; its ALPHA, if any, a decimal number between -1 and 1.
bool CheckSpectrumOption(VoiceBytes value);

#endif  // RANDOMSONG_VOICE_VOICE_MODELS_H
