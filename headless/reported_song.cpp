/*
 * Sets the shared key and scale first, then runs one generation with the callbacks that fill score
 * and leftOut.
 */
#include "headless/reported_song.h"

#include "common/globals.h"
#include "lyrics/source_conversion.h"
#include "music/key_scale.h"

SongReport GenerateReportedSong(std::uint32_t tick, int key, SongScore* score,
                                std::vector<LeftOutLine>* leftOut) {
    g_keyState.keyIndex = static_cast<std::int8_t>(key);
    BuildScale(g_keyState.keyIndex);
    SongObserver observer = {};
    if (score != nullptr) observer = {CaptureSongScore, score};
    // leftOut must not be null: CollectLeftOut uses it unchecked.
    const LeftOutSink sink = {CollectLeftOut, leftOut};
    return GenerateSongFromTick(tick, observer, &sink);
}

