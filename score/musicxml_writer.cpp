#include "score/musicxml_writer.h"

#include "music/melody.h"
#include "score/xml_text.h"
#include "smf/smf_writer.h"

namespace {

constexpr std::uint8_t kPitchesPerOctave = 12;
constexpr std::int32_t kSongChannel = (kNoteOnChannel2 & 0x0F) + 1;  // channels count from 1 here
constexpr std::uint32_t kMicrosecondsPerMinute = 60000000;
constexpr std::uint32_t kDefaultTempo = 500000;  // MIDI's tempo when a file sets none: 120 a minute

// The rests that a bar is filled with besides a whole measure, longest first.
constexpr std::uint32_t kQuarter = kTicksPerQuarter;
const std::uint32_t kRestLengths[] = {2 * kQuarter, kQuarter, kQuarter / 2};

const SpelledPitch kSharpNames[kPitchesPerOctave] = {
    {'C', 0, 0}, {'C', 1, 0}, {'D', 0, 0}, {'D', 1, 0}, {'E', 0, 0}, {'F', 0, 0},
    {'F', 1, 0}, {'G', 0, 0}, {'G', 1, 0}, {'A', 0, 0}, {'A', 1, 0}, {'B', 0, 0},
};
const SpelledPitch kFlatNames[kPitchesPerOctave] = {
    {'C', 0, 0}, {'D', -1, 0}, {'D', 0, 0}, {'E', -1, 0}, {'E', 0, 0}, {'F', 0, 0},
    {'G', -1, 0}, {'G', 0, 0}, {'A', -1, 0}, {'A', 0, 0}, {'B', -1, 0}, {'B', 0, 0},
};

const char kScoreStart[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
    "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 3.1 Partwise//EN\"\n"
    "  \"http://www.musicxml.org/dtds/partwise.dtd\">\n"
    "<score-partwise version=\"3.1\">\n"
    "  <identification>\n"
    "    <encoding>\n"
    "      <software>randomsong</software>\n"
    "    </encoding>\n"
    "  </identification>\n"
    "  <part-list>\n"
    "    <score-part id=\"P1\">\n"
    "      <part-name>Voice</part-name>\n"
    "      <score-instrument id=\"P1-I1\">\n"
    "        <instrument-name>Voice</instrument-name>\n"
    "      </score-instrument>\n"
    "      <midi-instrument id=\"P1-I1\">\n"
    "        <midi-channel>";

// The key of an index; C for an index out of range.
const KeyInfo& KeyOf(std::int8_t keyIndex) {
    return kKeys[keyIndex >= 0 && keyIndex < static_cast<std::int8_t>(kKeyCount) ? keyIndex : 0];
}

// The note type of a length in ticks, or null for a length that has none here.
const char* TypeOf(std::uint32_t ticks) {
    switch (ticks) {
    case 4 * kQuarter: return "whole";
    case 2 * kQuarter: return "half";
    case kQuarter: return "quarter";
    case kQuarter / 2: return "eighth";
    default: return nullptr;
    }
}

std::uint8_t* At(std::uint8_t* dst, std::uint32_t offset) {
    return dst != nullptr ? dst + offset : nullptr;
}

// <name>value</name> with a number as its value.
std::uint32_t PutNumberElement(std::uint8_t* dst, const char* open, std::int32_t value,
                               const char* close) {
    std::uint32_t n = PutXmlLiteral(dst, open);
    n += PutXmlNumber(At(dst, n), value);
    return n + PutXmlLiteral(At(dst, n), close);
}

std::uint32_t PutPitch(std::uint8_t* dst, std::uint8_t pitch, std::int8_t keyIndex) {
    const SpelledPitch spelled = SpellPitch(pitch, keyIndex);
    const char step[] = {spelled.step, '\0'};
    std::uint32_t n = PutXmlLiteral(dst, "        <pitch><step>");
    n += PutXmlLiteral(At(dst, n), step);
    n += PutXmlLiteral(At(dst, n), "</step>");
    if (spelled.alter != 0) n += PutNumberElement(At(dst, n), "<alter>", spelled.alter, "</alter>");
    return n + PutNumberElement(At(dst, n), "<octave>", spelled.octave, "</octave></pitch>\n");
}

// The length, the voice and the note type of a note or rest.
std::uint32_t PutLength(std::uint8_t* dst, std::uint32_t ticks, bool typed) {
    std::uint32_t n = PutNumberElement(dst, "        <duration>", static_cast<std::int32_t>(ticks),
                                       "</duration>\n        <voice>1</voice>\n");
    const char* type = typed ? TypeOf(ticks) : nullptr;
    if (type == nullptr) return n;
    n += PutXmlLiteral(At(dst, n), "        <type>");
    n += PutXmlLiteral(At(dst, n), type);
    return n + PutXmlLiteral(At(dst, n), "</type>\n");
}

std::uint32_t PutLyric(std::uint8_t* dst, const ScoreNote& note) {
    std::uint32_t n = PutXmlLiteral(dst, "        <lyric number=\"1\"><syllabic>single</syllabic><text>");
    n += PutXmlEscaped(At(dst, n), note.lyric, note.lyricSize);
    return n + PutXmlLiteral(At(dst, n), "</text></lyric>\n");
}

// Where the score stands while it is laid out.
struct Layout {
    std::uint8_t* dst;        // null while measuring
    std::uint32_t total;      // bytes so far
    std::uint32_t pos;        // ticks from the start of the song
    std::uint32_t measureEnd; // the tick of the current measure's bar line
    std::int32_t measure;     // its number, from 1
};

void OpenMeasureIfDue(Layout* l) {
    if (l->pos < l->measureEnd) return;
    l->total += PutMeasureEnd(At(l->dst, l->total), false);
    l->measureEnd += kBarTicks;
    l->total += PutMeasureStart(At(l->dst, l->total), ++l->measure);
}

// The longest rest that starts at p ticks into a bar, fits in remaining and
// starts on a multiple of its own length, so that the beats stay visible.
std::uint32_t RestTicks(std::uint32_t p, std::uint32_t remaining) {
    if (p == 0 && remaining >= kBarTicks) return kBarTicks;
    for (std::uint32_t ticks : kRestLengths) {
        if (p % ticks == 0 && ticks <= remaining) return ticks;
    }
    constexpr auto kGrid = static_cast<std::uint32_t>(kNoteTicks);
    const std::uint32_t toGrid = kGrid - p % kGrid;
    return remaining < toGrid ? remaining : toGrid;
}

// Rests from the current position up to target, split at bar lines.
void FillRests(Layout* l, std::uint32_t target) {
    while (l->pos < target) {
        OpenMeasureIfDue(l);
        const std::uint32_t end = target < l->measureEnd ? target : l->measureEnd;
        const std::uint32_t ticks = RestTicks(l->pos % kBarTicks, end - l->pos);
        l->total += PutRestElement(At(l->dst, l->total), ticks);
        l->pos += ticks;
    }
}

}  // namespace

SpelledPitch SpellPitch(std::uint8_t pitch, std::int8_t keyIndex) {
    const SpelledPitch* names = KeyOf(keyIndex).flats ? kFlatNames : kSharpNames;
    SpelledPitch spelled = names[pitch % kPitchesPerOctave];
    spelled.octave = pitch / kPitchesPerOctave - 1;
    return spelled;
}

std::uint32_t PutScoreStart(std::uint8_t* dst) {
    std::uint32_t n = PutXmlLiteral(dst, kScoreStart);
    n += PutNumberElement(At(dst, n), "", kSongChannel, "</midi-channel>\n");
    n += PutNumberElement(At(dst, n), "        <midi-program>", kSongProgram, "</midi-program>\n");
    return n + PutXmlLiteral(At(dst, n),
                             "      </midi-instrument>\n"
                             "    </score-part>\n"
                             "  </part-list>\n"
                             "  <part id=\"P1\">\n");
}

std::uint32_t PutMeasureStart(std::uint8_t* dst, std::int32_t number) {
    return PutNumberElement(dst, "    <measure number=\"", number, "\">\n");
}

std::uint32_t PutAttributes(std::uint8_t* dst, std::int8_t keyIndex, std::int32_t quartersPerMinute) {
    const std::int8_t fifths = KeyOf(keyIndex).fifths;
    std::uint32_t n = PutNumberElement(dst, "      <attributes>\n        <divisions>",
                                       kDivisionsPerQuarter, "</divisions>\n");
    n += PutNumberElement(At(dst, n), "        <key><fifths>", fifths,
                          "</fifths><mode>major</mode></key>\n"
                          "        <time><beats>4</beats><beat-type>4</beat-type></time>\n"
                          "        <clef><sign>G</sign><line>2</line></clef>\n"
                          "      </attributes>\n"
                          "      <direction placement=\"above\">\n"
                          "        <direction-type>\n"
                          "          <metronome><beat-unit>quarter</beat-unit>");
    n += PutNumberElement(At(dst, n), "<per-minute>", quartersPerMinute,
                          "</per-minute></metronome>\n        </direction-type>\n");
    return n + PutNumberElement(At(dst, n), "        <sound tempo=\"", quartersPerMinute,
                                "\"/>\n      </direction>\n");
}

std::uint32_t PutNoteElement(std::uint8_t* dst, const ScoreNote& note, std::int8_t keyIndex) {
    std::uint32_t n = PutXmlLiteral(dst, "      <note>\n");
    n += PutPitch(At(dst, n), note.pitch, keyIndex);
    n += PutLength(At(dst, n), note.ticks, true);
    if (note.phraseEnd) {
        n += PutXmlLiteral(At(dst, n),
                           "        <notations><articulations><breath-mark/></articulations></notations>\n");
    }
    if (note.lyricSize != 0) n += PutLyric(At(dst, n), note);
    return n + PutXmlLiteral(At(dst, n), "      </note>\n");
}

std::uint32_t PutRestElement(std::uint8_t* dst, std::uint32_t ticks) {
    const bool wholeMeasure = ticks == kBarTicks;
    std::uint32_t n = PutXmlLiteral(dst, wholeMeasure ? "      <note>\n        <rest measure=\"yes\"/>\n"
                                                      : "      <note>\n        <rest/>\n");
    n += PutLength(At(dst, n), ticks, !wholeMeasure);
    return n + PutXmlLiteral(At(dst, n), "      </note>\n");
}

std::uint32_t PutMeasureEnd(std::uint8_t* dst, bool last) {
    std::uint32_t n = 0;
    if (last) {
        n += PutXmlLiteral(dst, "      <barline location=\"right\"><bar-style>light-heavy</bar-style></barline>\n");
    }
    return n + PutXmlLiteral(At(dst, n), "    </measure>\n");
}

std::uint32_t PutScoreEnd(std::uint8_t* dst) {
    return PutXmlLiteral(dst, "  </part>\n</score-partwise>\n");
}

std::uint32_t EncodeScore(std::uint8_t* dst, const SongScore& score) {
    const std::uint32_t tempo = score.tempo != 0 ? score.tempo : kDefaultTempo;
    const auto quartersPerMinute =
        static_cast<std::int32_t>((kMicrosecondsPerMinute + tempo / 2) / tempo);
    Layout l = {dst, 0, 0, kBarTicks, 1};
    l.total += PutScoreStart(dst);
    l.total += PutMeasureStart(At(dst, l.total), l.measure);
    l.total += PutAttributes(At(dst, l.total), score.keyIndex, quartersPerMinute);
    for (std::uint32_t i = 0; i < score.noteCount && i < kSongSyllables; ++i) {
        const ScoreNote& note = score.notes[i];
        FillRests(&l, note.onset);
        OpenMeasureIfDue(&l);
        l.total += PutNoteElement(At(dst, l.total), note, score.keyIndex);
        l.pos += note.ticks;
    }
    FillRests(&l, l.measureEnd);
    l.total += PutMeasureEnd(At(dst, l.total), true);
    return l.total + PutScoreEnd(At(dst, l.total));
}
