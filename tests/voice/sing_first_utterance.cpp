// Sings the first utterance of the song that "source.txt" in the current
// folder gives at tick 1000 in C, with the voice named on the command line,
// through the steps songgen --wav takes: the check of the voice, its load,
// the utterance's labels, timing, pitch and samples. For memcheck, where the
// whole song would take minutes. Prints the utterance's sample count; exit
// status 0 when it was sung, 1 when not.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "headless/reported_song.h"
#include "voice/singer.h"
#include "voice/song_voice.h"
#include "voice/syllable_phonemes.h"
#include "voice/voice_file.h"

int main(int argc, char** argv) {
    if (argc != 2) return 1;
    static SongScore score;
    std::vector<LeftOutLine> leftOut;
    GenerateReportedSong(1000, 0, &score, &leftOut);
    std::uint32_t size = 0;
    VoiceFault fault = kVoiceFit;
    VoiceFacts facts = {};
    std::uint8_t* bytes = ReadCheckedVoice(argv[1], kSungPhonemeNames, kSungPhonemeCount, &size, &fault, &facts);
    static SongVoice song;
    bool sung = bytes != nullptr && LoadSinger(bytes, size) && BeginSong(&song, &score, -1);
    std::free(bytes);
    std::vector<std::int16_t> samples(sung ? UtteranceSampleCount(song, 0) : 0);
    sung = sung && SingUtterance(&song, samples.data());
    ReleaseSinger();
    std::printf("%zu samples\n", samples.size());
    return sung ? 0 : 1;
}
