"""Random lyric sources of many shapes, for the comparisons with the model.

Every maker takes a random.Random and returns the bytes of a "source.txt",
or None for a source that is missing from the folder.
"""

import os
import sys

from songmodel import SMALL_KANA

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import source_rows  # noqa: E402  (tests/, above this folder)

CRLF = b"\r\n"
SMALL = sorted(SMALL_KANA)
HIRAGANA = [bytes([0x82, b]) for b in range(0x9F, 0xF2)]
KATAKANA = [bytes([0x83, b]) for b in range(0x40, 0x97) if b != 0x7F]
SOKUON = [bytes.fromhex("82C1"), bytes.fromhex("8362"), bytes.fromhex("82EC")]


def kana(rng):
    """One two-byte kana; small ones often, so that 4-byte syllables occur."""
    roll = rng.random()
    if roll < 0.2:
        return rng.choice(SMALL)
    if roll < 0.25:
        return rng.choice(SOKUON)
    return rng.choice(HIRAGANA if roll < 0.75 else KATAKANA)


def line(rng, chars):
    return b"".join(kana(rng) for _ in range(chars))


def lines(rng, count, longest, empty=0.0):
    """count lines of 1..longest kana (or empty with probability empty)."""
    return [b"" if rng.random() < empty else line(rng, rng.randint(1, longest))
            for _ in range(count)]


def joined(parts, end=CRLF):
    return b"".join(part + end for part in parts)


def fit(rng, source, size):
    """source cut or padded with kana lines to exactly size bytes."""
    while len(source) < size:
        source += line(rng, rng.randint(1, 8)) + CRLF
    return source[:size]


def few_lines(rng):
    return joined(lines(rng, rng.randint(2, 6), 12))


def many_lines(rng):
    return joined(lines(rng, rng.randint(20, 400), 20))


def empty_lines(rng):
    return joined(lines(rng, rng.randint(2, 40), 10, empty=rng.uniform(0.2, 0.8)))


def one_text_line(rng):
    """A single line with text among empty ones: slow, repeated line changes."""
    parts = [b""] * rng.randint(1, 12)
    parts.insert(rng.randrange(len(parts) + 1), line(rng, rng.randint(1, 6)))
    return joined(parts)


def near_smallest(rng):
    return fit(rng, joined(lines(rng, 3, 2)), rng.randint(9, 12))


def near_largest(rng):
    return fit(rng, joined(lines(rng, 300, 20)), rng.randint(9998, 10001))


def no_final_line_end(rng):
    return joined(lines(rng, rng.randint(2, 30), 15))[:-2] + line(rng, rng.randint(0, 5))


def odd_bytes(rng):
    """Lines holding single-byte characters, so the walk runs out of step."""
    parts = lines(rng, rng.randint(2, 30), 12)
    for i in rng.sample(range(len(parts)), rng.randint(1, len(parts))):
        cut = rng.randrange(0, len(parts[i]) + 1, 2)
        parts[i] = parts[i][:cut] + bytes(rng.choice(b"abc /0") for _ in range(
            rng.randint(1, 3))) + parts[i][cut:]
    return joined(parts)


def ends_in_character(rng):
    return joined(lines(rng, rng.randint(2, 20), 10))[:-2] + line(rng, rng.randint(1, 4))[:-1]


def over_999_line_ends(rng):
    return joined(lines(rng, rng.randint(999, 1600), 2, empty=rng.uniform(0, 0.5)))


def single_long_line(rng):
    """One line: long enough for 1000 syllables, or too short and refused."""
    source = line(rng, rng.randint(500, 4990)) + CRLF
    return source if rng.random() < 0.8 else source[:-1] + line(rng, 3)


def all_empty(rng):
    return CRLF * rng.randint(5, 2000)


def one_line_end_only(rng):
    return line(rng, rng.randint(4, 30)) + CRLF + line(rng, rng.randint(0, 30))


def no_cr(rng):
    return joined(lines(rng, rng.randint(1, 20), 10), end=rng.choice([b"", b"\n"]))


def cr_only(rng):
    return joined(lines(rng, rng.randint(2, 30), 10), end=b"\r")


def noise(rng):
    """Any bytes, CR and NUL common: the walk must still stay in the file."""
    pool = list(range(256)) + [0x0D] * 20 + [0x00] * 10 + [0x0A] * 10
    return bytes(rng.choice(pool) for _ in range(rng.randint(10, 3000)))


def missing(rng):
    return None


# Pieces of text as other systems save it: what the conversion must widen,
# join, fix or leave out.
UNICODE_PIECES = [
    "ｶﾞ", "ﾊﾟ", "ｳﾞ", "ｱ", "ｰ", "｡", "ﾞ", "ﾟ", "か\u3099", "ハ\u309a", "ウ\u3099",
    "う\u3099", "\u3099", "\u309a", "a", "Z", "~", "\\", '"', "'", " ", "\t", "\x07",
    "\x00", "\x7f", "\ufeff", "\U0001f600", "\u301c", "\u2016", "\u2212", "\u00a2",
    "\u00a5", "\u203e", "\u2014", "＂", "ⅰ", "∵", "Ⅰ", "\u20ac",
]
LINE_ENDS = ["\r\n", "\n", "\r"]


def unicode_text(rng, count, longest):
    """count lines of kana mixed with UNICODE_PIECES, any line ends."""
    parts = []
    for _ in range(count):
        chars = [rng.choice(UNICODE_PIECES) if rng.random() < 0.3
                 else kana(rng).decode("cp932") for _ in range(rng.randint(0, longest))]
        parts.append("".join(chars) + rng.choice(LINE_ENDS))
    text = "".join(parts)
    return text if rng.random() < 0.8 else text.rstrip("\r\n")


def utf8(rng):
    """UTF-8 with or without its mark; now and then too large once converted."""
    text = unicode_text(rng, rng.randint(2, 40), 12)
    if rng.random() < 0.1:
        text = "あ" + "a" * rng.randint(4990, 5000) + rng.choice(["", "\n"])
    mark = b"\xef\xbb\xbf" if rng.random() < 0.5 else b""
    return mark + text.encode("utf-8")


def utf16(rng):
    """UTF-16 of either order; now and then cut to an odd length or with a
    lone surrogate."""
    codec, mark = rng.choice([("utf-16-le", b"\xff\xfe"), ("utf-16-be", b"\xfe\xff")])
    data = mark + unicode_text(rng, rng.randint(2, 30), 10).encode(codec)
    roll = rng.random()
    if roll < 0.1:
        return data[:-1]
    if roll < 0.2:
        at = rng.randrange(len(mark), len(data) - 1, 2)
        return data[:at] + "\ud83d".encode(codec, "surrogatepass") + data[at:]
    return data


def mark_before_cp932(rng):
    """A byte order mark before CP932 (or random) bytes: refused, mostly."""
    return rng.choice([b"\xef\xbb\xbf", b"\xff\xfe", b"\xfe\xff"]) + rng.choice(
        [few_lines, noise])(rng)


SHAPES = {f.__name__: f for f in (
    few_lines, many_lines, empty_lines, one_text_line, near_smallest,
    near_largest, no_final_line_end, odd_bytes, ends_in_character,
    over_999_line_ends, single_long_line, all_empty, one_line_end_only,
    no_cr, cr_only, noise, missing, utf8, utf16, mark_before_cp932)}


# (name, source, tick, key) of the fixed sources at the edges of the walk,
# the table that the other tests share
EDGES = [(row.name, row.source, row.tick, row.key) for row in source_rows.ROWS]
