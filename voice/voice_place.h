// Where songgen finds the voice it sings with when none is named: beside
// the program (the build's tools folder, the Windows zip), else in the
// folder that an installed program's package keeps it in.
#ifndef RANDOMSONG_VOICE_VOICE_PLACE_H
#define RANDOMSONG_VOICE_VOICE_PLACE_H

#include <cstddef>

// The bundled voice's path at path, which holds capacity bytes: the first
// of its places where a file of its name exists, else the one beside the
// program. False when the program's own path cannot be had or the voice's
// does not fit.
bool FindBundledVoice(char* path, std::size_t capacity);

#endif  // RANDOMSONG_VOICE_VOICE_PLACE_H
