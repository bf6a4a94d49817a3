"""The sources at the edges of what the syllable walk takes, in one table for
every test that tries them: the extraction, a press of the button, songgen's
messages and the comparison with the model.

Each row: a name, the bytes of "source.txt" (None: no such file), the
refusal the extraction gives it (a SourceRefusal name, "kSourceUsable" when
it is taken), and the tick and key to compose with.

Run as a script, it writes the table as a C++ header:
    source_rows.py OUT.h
rows_json() gives it as JSON (the bytes in hex, null for no file), for the
browser edition's tests.
"""
import json
import random
import sys
from typing import NamedTuple, Optional

CRLF = b"\r\n"
USABLE = "kSourceUsable"
NOT_OPENED = "kSourceNotOpened"
TOO_SMALL = "kSourceTooSmall"
TOO_LARGE = "kSourceTooLarge"
NO_LINE_END = "kSourceNoLineEnd"
NO_LINE_CHANGE = "kSourceNoLineChange"
BAD_ENCODING = "kSourceBadEncoding"


class Row(NamedTuple):
    name: str
    source: Optional[bytes]
    refusal: str
    tick: int = 5
    key: int = 0


def sjis(text):
    return text.encode("cp932")


def one_line_among(count, text, at=0):
    """count lines, all empty but the one at index at."""
    return b"".join((sjis(text) if i == at else b"") + CRLF for i in range(count))


def garbage(size, with_cr):
    """Bytes of a fixed random stream, with or without CR among them."""
    data = random.Random(20261222).randbytes(size)
    return data if with_cr else data.replace(b"\r", b"r")


LINE12 = sjis("あいうえお\r\n")
ROWS = [
    Row("missing", None, NOT_OPENED),
    Row("5 bytes", b"abc\r\n", TOO_SMALL),
    Row("9 bytes", sjis("あい\r\nう\r\n")[:9], TOO_SMALL),
    Row("10 bytes in two lines", sjis("あい\r\nう\r\n"), USABLE),
    Row("10000 bytes", LINE12 * 833 + sjis("あ\r\n"), USABLE),
    Row("10001 bytes", LINE12 * 833 + sjis("あ\r\n") + b"x", TOO_LARGE),
    Row("kana without line ends", sjis("あいうえおかきくけこ"), NO_LINE_END),
    Row("LF line ends", sjis("あいう\nかきく\n"), NO_LINE_END),
    Row("binary garbage without a CR", garbage(5000, False), NO_LINE_END),
    Row("CR line ends", sjis("あいう\rかきく\r"), USABLE),
    Row("one line", sjis("あいうえおかき\r\n"), NO_LINE_CHANGE),
    Row("one line end at the start", CRLF + sjis("さくらさくら"), NO_LINE_CHANGE),
    Row("five empty lines", CRLF * 5, NO_LINE_CHANGE),
    Row("empty lines and a lone CR", CRLF * 6 + b"\r", NO_LINE_CHANGE),
    Row("only CR bytes", b"\r" * 12, NO_LINE_CHANGE),
    Row("text only after the 999th CR", one_line_among(1000, "あいう", 999) + b"xx",
        NO_LINE_CHANGE, 12, 5),
    Row("one line with text among empty ones", sjis("あいうえお") + CRLF * 6, USABLE),
    Row("one line longer than the song", sjis("か") * 1001 + CRLF, USABLE),
    Row("single-byte lines", b"abc\r\nde\r\nfghi\r\n", USABLE),
    Row("odd lines stepping over CRs", sjis("あ") + b"x" + CRLF + sjis("い") + b"y" + CRLF, USABLE),
    Row("odd bytes up to the end", b"a\r\nb\r\ncdefghijklm", USABLE),
    Row("odd line before the last", sjis("あい\r\nかき\r\nさし") + b"a\r\n" + sjis("た"), USABLE, 9, 2),
    Row("an odd line runs into a character cut by the end",
        sjis("あいう\r\n") + b"x" + sjis("えお\r\n") + b"\x82", USABLE),
    Row("ends inside a character", sjis("あい\r\nきゃ\r\nか")[:-1], USABLE, 77, 3),
    Row("small kana at the very end", sjis("あい\r\nきゃ\r\nきゃ"), USABLE, 77, 3),
    Row("ends in a lone CR", sjis("あい\r\nかき\r\nさし\r"), USABLE, 9, 2),
    Row("first line drawn empty", sjis("\r\nあい\r\nかき\r\n"), USABLE, 2, 0),
    Row("999 lines", sjis("あ\r\n") * 999, USABLE),
    Row("1000 lines", sjis("あ\r\n") * 1000, USABLE),
    Row("1001 lines", sjis("あ\r\n") * 1001, USABLE),
    Row("text only on the 999th line", one_line_among(999, "あいう", 998), USABLE, 12, 5),
    # over 2^20 draws in all, yet far fewer for each syllable's line change
    Row("one syllable among 999 lines", one_line_among(999, "あ"), USABLE, 131, 0),
    Row("2500 CR bytes", (b"\r" * 5 + sjis("あ") + CRLF) * 400 + sjis("い") + CRLF, USABLE),
    Row("NUL bytes", b"\0" * 8 + CRLF + b"\0" * 4 + CRLF, USABLE),
    Row("NUL inside syllables", b"\x82\x00\x82\xa0\r\n\x00\x82\x82\xe1\r\n", USABLE, 3, 1),
    Row("binary garbage", garbage(5000, True), USABLE),
    Row("UTF-8 text, converted", "さくら\r\nきょうは\r\nはれ\r\n".encode("utf-8"), USABLE),
    Row("UTF-8 without a mark, LF", "さくら\nきょうは\nｶﾞ~".encode(), USABLE),
    Row("UTF-16LE text, converted", "\ufeffあ\nい\n".encode("utf-16-le"), USABLE),
    Row("UTF-16BE with a mark", "\ufeffさくら\r\nは\u309aれ".encode("utf-16-be"), USABLE),
    Row("a UTF-8 byte order mark before CP932", b"\xef\xbb\xbf" + sjis("さくら\r\nはれ\r\n"),
        BAD_ENCODING),
    Row("UTF-16 of an odd length", "\ufeffさくら\r\nはれ\r\n".encode("utf-16-be") + b"x",
        BAD_ENCODING),
    Row("10000 bytes once converted", ("あ" + "a" * 4998 + "\n").encode(), USABLE, 7, 1),
    Row("10002 bytes once converted", ("あ" + "a" * 4999 + "\n").encode(), TOO_LARGE, 7, 1),
    Row("half-width katakana", sjis("ｻｸﾗ\r\nｷｮｳﾊ\r\nﾊﾚ\r\n"), USABLE),
]


def c_string(data):
    """data as C string literals of at most 32 bytes each, one a line.

    Three-digit octal escapes, as a hex escape would swallow a hex digit after it."""
    def char(b):
        if 0x20 <= b < 0x7F and b not in b'\\"?':
            return chr(b)
        return "\\%03o" % b
    pieces = ['"' + "".join(char(b) for b in data[i:i + 32]) + '"'
              for i in range(0, len(data), 32)] or ['""']
    return "\n         ".join(pieces)


def header():
    rows = []
    for row in ROWS:
        name = row.name.replace("\\", "\\\\").replace('"', '\\"')
        data = "nullptr" if row.source is None else c_string(row.source)
        size = 0 if row.source is None else len(row.source)
        rows.append(f'    {{"{name}", {size}u, {row.refusal}, {row.tick}u, {row.key},\n'
                    f'         {data}}},\n')
    return ("// Made from tests/source_rows.py, which holds the table; edit that.\n"
            "#ifndef RANDOMSONG_TESTS_SOURCE_ROWS_H\n"
            "#define RANDOMSONG_TESTS_SOURCE_ROWS_H\n\n"
            "#include <cstddef>\n#include <cstdint>\n\n"
            '#include "common/globals.h"\n\n'
            "struct SourceRow {\n"
            "    const char* name;\n"
            "    std::size_t size;       // bytes of the source\n"
            "    SourceRefusal refusal;  // kSourceUsable when it is taken\n"
            "    std::uint32_t tick;\n"
            "    int key;\n"
            "    const char* bytes;      // null when there is no source.txt\n"
            "};\n\n"
            "inline const SourceRow kSourceRows[] = {\n" + "".join(rows) + "};\n\n"
            "#endif  // RANDOMSONG_TESTS_SOURCE_ROWS_H\n")


def rows_json():
    return json.dumps([{**row._asdict(), "source": None if row.source is None else row.source.hex()}
                       for row in ROWS], ensure_ascii=False)


if __name__ == "__main__":
    with open(sys.argv[1], "w", encoding="utf-8") as out:
        out.write(header())
