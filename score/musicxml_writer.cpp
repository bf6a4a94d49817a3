/*
 * Lays a SongScore out as MusicXML text, bar by bar. EncodeMusicXml writes the score's head, opens
 * measure 1 with its attributes, then lets FillRests close the gap before each note and
 * OpenMeasureIfDue cross a due bar line, and at the end pads the last bar. A Layout carries the
 * position in ticks and the byte total between these steps. The Put functions return byte counts,
 * which their callers add up to find where the next piece goes. No choice here depends on whether
 * dst is null, so measuring and writing the same score take the same path.
 */
#include "score/musicxml_writer.h"

#include "music/melody.h"
#include "score/song_title.h"
#include "score/text_put.h"
#include "score/xml_text.h"
#include "smf/smf_writer.h"

namespace {

constexpr std::uint8_t kPitchesPerOctave = 12;
// The low four bits of a note-on status byte are its channel counted from 0, so a nibble of 1
// becomes channel 2.
constexpr std::int32_t kSongChannel = (kNoteOnChannel2 & 0x0F) + 1;  // channels count from 1 here

// The rests that a bar is filled with besides a whole measure, longest first.
constexpr std::uint32_t kQuarter = kTicksPerQuarter;
// RestTicks takes the first length that fits, so the order must stay longest first.
const std::uint32_t kRestLengths[] = {2 * kQuarter, kQuarter, kQuarter / 2};

// The index is the pitch class, 0 for C. The octave 0 in both tables is a placeholder that
// SpellPitch overwrites in its own copy.
const SpelledPitch kSharpNames[kPitchesPerOctave] = {
    {'C', 0, 0}, {'C', 1, 0}, {'D', 0, 0}, {'D', 1, 0}, {'E', 0, 0}, {'F', 0, 0},
    {'F', 1, 0}, {'G', 0, 0}, {'G', 1, 0}, {'A', 0, 0}, {'A', 1, 0}, {'B', 0, 0},
};
const SpelledPitch kFlatNames[kPitchesPerOctave] = {
    {'C', 0, 0}, {'D', -1, 0}, {'D', 0, 0}, {'E', -1, 0}, {'E', 0, 0}, {'F', 0, 0},
    {'G', -1, 0}, {'G', 0, 0}, {'A', -1, 0}, {'A', 0, 0}, {'B', -1, 0}, {'B', 0, 0},
};

const char kScoreHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
    "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 3.1 Partwise//EN\"\n"
    "  \"http://www.musicxml.org/dtds/partwise.dtd\">\n"
    "<score-partwise version=\"3.1\">\n";

const char kIdentification[] =
    "  <identification>\n"
    "    <encoding>\n"
    "      <software>randomsong</software>\n"
    "    </encoding>\n"
    "  </identification>\n";

// The part's name, which notation programs and the page's engraver print
// before the first staff, is in the language of the tool's own texts: 歌,
// its UTF-8 bytes written out so that no compiler's source charset matters.
const char kPartList[] =
    "  <part-list>\n"
    "    <score-part id=\"P1\">\n"
    "      <part-name>\xE6\xAD\x8C</part-name>\n"
    "      <score-instrument id=\"P1-I1\">\n"
    "        <instrument-name>\xE6\xAD\x8C</instrument-name>\n"
    "      </score-instrument>\n"
    "      <midi-instrument id=\"P1-I1\">\n"
    "        <midi-channel>";

// The key of an index; C for an index out of range.
const KeyInfo& KeyOf(std::int8_t keyIndex) {
    return kKeys[keyIndex >= 0 && keyIndex < static_cast<std::int8_t>(kKeyCount) ? keyIndex : 0];
}

// The note type of a length in ticks, or null for a length that has none here.
const char* TypeOf(std::uint32_t ticks) {
    // A dotted length such as 180 ticks falls to null too, since no dot is written here.
    switch (ticks) {
    case 4 * kQuarter: return "whole";
    case 2 * kQuarter: return "half";
    case kQuarter: return "quarter";
    case kQuarter / 2: return "eighth";
    default: return nullptr;
    }
}

// <name>value</name> with a number as its value.
std::uint32_t PutNumberElement(std::uint8_t* dst, const char* open, std::int32_t value,
                               const char* close) {
    // open and close are copied as they stand, so callers also put neighbouring tags, or an
    // attribute's quotes, into them.
    std::uint32_t n = PutLiteral(dst, open);
    n += PutDecimal(At(dst, n), value);
    return n + PutLiteral(At(dst, n), close);
}

std::uint32_t PutPitch(std::uint8_t* dst, std::uint8_t pitch, std::int8_t keyIndex) {
    const SpelledPitch spelled = SpellPitch(pitch, keyIndex);
    // PutLiteral reads up to a NUL, so the single letter needs a terminator of its own.
    const char step[] = {spelled.step, '\0'};
    std::uint32_t n = PutLiteral(dst, "        <pitch><step>");
    n += PutLiteral(At(dst, n), step);
    n += PutLiteral(At(dst, n), "</step>");
    // A natural gets no alter element. MusicXML fixes the order step, alter, octave.
    if (spelled.alter != 0) n += PutNumberElement(At(dst, n), "<alter>", spelled.alter, "</alter>");
    return n + PutNumberElement(At(dst, n), "<octave>", spelled.octave, "</octave></pitch>\n");
}

// The length, the voice and the note type of a note or rest.
std::uint32_t PutLength(std::uint8_t* dst, std::uint32_t ticks, bool typed) {
    std::uint32_t n = PutNumberElement(dst, "        <duration>", static_cast<std::int32_t>(ticks),
                                       "</duration>\n        <voice>1</voice>\n");
    // A whole-measure rest comes with typed false, or its 480 ticks would be named a whole note.
    // Without a type the duration alone gives the length.
    const char* type = typed ? TypeOf(ticks) : nullptr;
    if (type == nullptr) return n;
    n += PutLiteral(At(dst, n), "        <type>");
    n += PutLiteral(At(dst, n), type);
    return n + PutLiteral(At(dst, n), "</type>\n");
}

std::uint32_t PutLyric(std::uint8_t* dst, const ScoreNote& note) {
    std::uint32_t n = PutLiteral(dst, "        <lyric number=\"1\"><syllabic>single</syllabic><text>");
    // The lyric is not terminated, so its size has to go along with it.
    n += PutXmlEscaped(At(dst, n), note.lyric, note.lyricSize);
    return n + PutLiteral(At(dst, n), "</text></lyric>\n");
}

// Where the score stands while it is laid out.
struct Layout {
    // Stays at the start of the buffer; only total moves, and At joins the two for the next write.
    std::uint8_t* dst;        // null while measuring
    std::uint32_t total;      // bytes so far
    std::uint32_t pos;        // ticks from the start of the song
    std::uint32_t measureEnd; // the tick of the current measure's bar line
    std::int32_t measure;     // its number, from 1
};

void OpenMeasureIfDue(Layout* layout) {
    // A measure is opened only when something is about to go into it, so a song that ends on a bar
    // line gets no empty measure after it. One call crosses at most one bar line.
    if (layout->pos < layout->measureEnd) return;
    layout->total += PutMeasureEnd(At(layout->dst, layout->total), false);
    layout->measureEnd += kBarTicks;
    layout->total += PutMeasureStart(At(layout->dst, layout->total), ++layout->measure);
}

// The longest rest that starts at p ticks into a bar, fits in remaining and
// starts on a multiple of its own length, so that the beats stay visible.
std::uint32_t RestTicks(std::uint32_t p, std::uint32_t remaining) {
    if (p == 0 && remaining >= kBarTicks) return kBarTicks;
    // From tick 60 to the bar's end at 480 this yields 60, then 120 at tick 120, then 240 at tick
    // 240.
    for (std::uint32_t ticks : kRestLengths) {
        if (p % ticks == 0 && ticks <= remaining) return ticks;
    }
    constexpr auto kGrid = static_cast<std::uint32_t>(kNoteTicks);
    // Reached off the grid or with less than a grid step left. At p 70 with 100 remaining the
    // result is 50, which lands on 120; with 30 remaining it is 30. It is above 0 whenever
    // remaining is, which FillRests needs to finish.
    const std::uint32_t toGrid = kGrid - p % kGrid;
    return remaining < toGrid ? remaining : toGrid;
}

// Rests from the current position up to target, split at bar lines.
void FillRests(Layout* layout, std::uint32_t target) {
    // A target at or before pos adds nothing, so adjoining notes get no rest between them.
    while (layout->pos < target) {
        OpenMeasureIfDue(layout);
        // From 420 to a target of 600, the first pass stops at the bar line with a rest of 60, and
        // the second puts 120 into the new measure.
        const std::uint32_t end = target < layout->measureEnd ? target : layout->measureEnd;
        const std::uint32_t ticks = RestTicks(layout->pos % kBarTicks, end - layout->pos);
        layout->total += PutRestElement(At(layout->dst, layout->total), ticks);
        layout->pos += ticks;
    }
}

}  // namespace

SpelledPitch SpellPitch(std::uint8_t pitch, std::int8_t keyIndex) {
    const SpelledPitch* names = KeyOf(keyIndex).fifths < 0 ? kFlatNames : kSharpNames;
    SpelledPitch spelled = names[pitch % kPitchesPerOctave];
    // Neither table has a C flat or a B sharp, so no name crosses into another octave and the
    // division is enough: 60 / 12 - 1 is 4, and 59 gives B in octave 3.
    spelled.octave = pitch / kPitchesPerOctave - 1;
    return spelled;
}

std::uint32_t PutScoreStart(std::uint8_t* dst, const std::string& title) {
    std::uint32_t n = PutLiteral(dst, kScoreHead);
    // MusicXML wants work, identification, credit and part-list in this order, which is why the
    // title is written in two separate places.
    if (!title.empty()) n += PutWorkTitle(At(dst, n), title);
    n += PutLiteral(At(dst, n), kIdentification);
    if (!title.empty()) n += PutTitleCredit(At(dst, n), title);
    n += PutLiteral(At(dst, n), kPartList);
    // kPartList ends just inside the midi-channel tag, so the number follows with no opening text.
    n += PutNumberElement(At(dst, n), "", kSongChannel, "</midi-channel>\n");
    n += PutNumberElement(At(dst, n), "        <midi-program>", kSongProgram, "</midi-program>\n");
    return n + PutLiteral(At(dst, n),
                          "      </midi-instrument>\n"
                          "    </score-part>\n"
                          "  </part-list>\n"
                          "  <part id=\"P1\">\n");
}

std::uint32_t PutWorkTitle(std::uint8_t* dst, const std::string& title) {
    std::uint32_t n = PutLiteral(dst, "  <work>\n    <work-title>");
    // The title is song text, not markup, so it must be escaped: a bare ampersand or less-than
    // sign would make the document malformed.
    n += PutXmlEscaped(At(dst, n), title.data(), title.size());
    return n + PutLiteral(At(dst, n), "</work-title>\n  </work>\n");
}

std::uint32_t PutTitleCredit(std::uint8_t* dst, const std::string& title) {
    std::uint32_t n = PutLiteral(dst,
                                 "  <credit page=\"1\">\n"
                                 "    <credit-type>title</credit-type>\n"
                                 "    <credit-words justify=\"center\" valign=\"top\" font-size=\"24\">");
    n += PutXmlEscaped(At(dst, n), title.data(), title.size());
    return n + PutLiteral(At(dst, n), "</credit-words>\n  </credit>\n");
}

std::uint32_t PutMeasureStart(std::uint8_t* dst, std::int32_t number) {
    return PutNumberElement(dst, "    <measure number=\"", number, "\">\n");
}

std::uint32_t PutAttributes(std::uint8_t* dst, std::int8_t keyIndex, std::int32_t quartersPerMinute) {
    const std::int8_t fifths = KeyOf(keyIndex).fifths;
    // Divisions give durations their meaning: at 120 per quarter, a duration of 60 is an eighth.
    // The elements inside attributes have a fixed order, with divisions first.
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
    // The metronome mark is what is printed and the sound's tempo is what is played; both take the
    // same number so that they agree.
    return n + PutNumberElement(At(dst, n), "        <sound tempo=\"", quartersPerMinute,
                                "\"/>\n      </direction>\n");
}

std::uint32_t PutNoteElement(std::uint8_t* dst, const ScoreNote& note, std::int8_t keyIndex) {
    std::uint32_t n = PutLiteral(dst, "      <note>\n");
    n += PutPitch(At(dst, n), note.pitch, keyIndex);
    n += PutLength(At(dst, n), note.ticks, true);
    // Notations must come after the note type and before the lyric in a MusicXML note.
    if (note.phraseEnd) {
        n += PutLiteral(At(dst, n),
                        "        <notations><articulations><breath-mark/></articulations></notations>\n");
    }
    if (note.lyricSize != 0) n += PutLyric(At(dst, n), note);
    return n + PutLiteral(At(dst, n), "      </note>\n");
}

std::uint32_t PutRestElement(std::uint8_t* dst, std::uint32_t ticks) {
    // Only a rest of exactly one bar is marked as a measure rest; it is then written without a
    // type.
    const bool wholeMeasure = ticks == kBarTicks;
    std::uint32_t n = PutLiteral(dst, wholeMeasure ? "      <note>\n        <rest measure=\"yes\"/>\n"
                                                   : "      <note>\n        <rest/>\n");
    n += PutLength(At(dst, n), ticks, !wholeMeasure);
    return n + PutLiteral(At(dst, n), "      </note>\n");
}

std::uint32_t PutMeasureEnd(std::uint8_t* dst, bool last) {
    std::uint32_t n = 0;
    if (last) {
        // The bar line belongs inside the measure, so it goes before the end tag.
        n += PutLiteral(dst, "      <barline location=\"right\"><bar-style>light-heavy</bar-style></barline>\n");
    }
    return n + PutLiteral(At(dst, n), "    </measure>\n");
}

std::uint32_t PutScoreEnd(std::uint8_t* dst) {
    return PutLiteral(dst, "  </part>\n</score-partwise>\n");
}

std::uint32_t EncodeMusicXml(std::uint8_t* dst, const SongScore& score) {
    const std::uint32_t tempo = SongTempo(score);
    // Adding half the divisor rounds to the nearest whole number: 700000 microseconds give 86,
    // where plain division would give 85. SongTempo never returns 0, so the division is defined.
    const auto quartersPerMinute =
        static_cast<std::int32_t>((kMicrosecondsPerMinute + tempo / 2) / tempo);
    // The first measure is opened by hand below, so measureEnd already stands at its bar line and
    // measure at 1.
    Layout layout = {dst, 0, 0, kBarTicks, 1};
    layout.total += PutScoreStart(dst, SongTitleUtf8(score));
    layout.total += PutMeasureStart(At(dst, layout.total), layout.measure);
    layout.total += PutAttributes(At(dst, layout.total), score.keyIndex, quartersPerMinute);
    // The second bound keeps the index inside notes even if noteCount is too large.
    for (std::uint32_t i = 0; i < score.noteCount && i < kSongSyllables; ++i) {
        const ScoreNote& note = score.notes[i];
        FillRests(&layout, note.onset);
        // FillRests stops at a bar line without opening the next measure, so a note that starts
        // right there needs this call.
        OpenMeasureIfDue(&layout);
        layout.total += PutNoteElement(At(dst, layout.total), note, score.keyIndex);
        // Unlike a rest, a note is never split at a bar line. That relies on ReadSongFile
        // accepting only 60-tick notes on the 60-tick grid, eight of which fill a bar exactly.
        layout.pos += note.ticks;
    }
    // Fills up the open measure. Without notes this is one rest of 480; after a note that ends on
    // the bar line it adds nothing.
    FillRests(&layout, layout.measureEnd);
    layout.total += PutMeasureEnd(At(dst, layout.total), true);
    return layout.total + PutScoreEnd(At(dst, layout.total));
}
