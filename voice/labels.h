// An utterance's phonemes as the voice's full-context labels, without times:
//   p1^p2-p3+p4=p5/A:a1+a2+a3/B:b1-b2_b3/C:c1_c2+c3/D:d1+d2_d3
//   /E:e1_e2!e3_e4-e5/F:f1_f2#f3_f4@f5_f6|f7_f8/G:g1_g2%g3_g4_g5/H:h1_h2
//   /I:i1-i2@i3+i4&i5-i6|i7+i8/J:j1_j2/K:k1+k2-k3   (one line, no spaces)
// p3 is the phoneme, p1 p2 the two before it, p4 p5 the two after, xx past
// the utterance's ends. The utterance, with a sil at each end, is one
// breath group, one flat accent phrase (accent type 0) and one word, a
// common noun (02); each note is a mora. A holds the mora's place in the
// accent phrase; E G, H J and B D the accent phrase, breath group and word
// before and after, which only the sil lines have. Counts and places are
// capped at kMaxLabelCount, a1 at -kMaxLabelCount, so that each stays two
// digits; a field that does not apply is xx.
#ifndef RANDOMSONG_VOICE_LABELS_H
#define RANDOMSONG_VOICE_LABELS_H

#include <cstddef>

#include "voice/utterance_phonemes.h"

constexpr unsigned kMaxLabelCount = 99;
constexpr std::size_t kContextLabelCapacity = 256;  // bytes of one line, its terminator included

// Puts line number line of the labels of p[0..count) at dst, which holds
// kContextLabelCapacity bytes, and terminates it: line 0 is the leading sil,
// lines 1 to count the phonemes, line count + 1 the trailing sil. Returns
// its length in bytes, the terminator left out; 0, with nothing written,
// for a line past count + 1.
std::size_t PutContextLabel(char* dst, const SungPhoneme* p, std::size_t count, std::size_t line);

// Puts the count + 2 lines of the labels of p[0..count) at dst, which holds
// capacity bytes (dst may be null when capacity is 0), each ended by LF and
// none terminated. Returns their length in bytes; when that is more than
// capacity, nothing is written.
std::size_t PutContextLabels(char* dst, std::size_t capacity, const SungPhoneme* p,
                             std::size_t count);

#endif  // RANDOMSONG_VOICE_LABELS_H
