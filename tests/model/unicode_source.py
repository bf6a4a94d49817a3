"""The model of a source saved as UTF-8 or UTF-16: the CP932 text it becomes.

Written with Python's own codecs and Unicode tables (normalisation for the
voiced-sound marks and the half-width forms, the cp932 codec for the bytes),
apart from the engine's own tables.
"""
import re
import unicodedata

MAX_SIZE = 10000
CRLF = "\r\n"

BOMS = ((b"\xef\xbb\xbf", "utf-8"), (b"\xff\xfe", "utf-16-le"), (b"\xfe\xff", "utf-16-be"))

# Forms fixed so that text from any system gives the same bytes.
FIXED = {
    "\u301c": b"\x81\x60", "\u2016": b"\x81\x61", "\u2212": b"\x81\x7c",
    "\u00a2": b"\x81\x91", "\u00a3": b"\x81\x92", "\u00ac": b"\x81\xca",
    "\u2014": b"\x81\x5c", "\u00a5": b"\x81\x8f", "\u203e": b"\x81\x50",
}

COMBINING = {"\u3099": "\u309b", "\u309a": "\u309c"}   # mark: its spacing form
HALF_WIDTH_MARKS = {"\uff9e": "\u3099", "\uff9f": "\u309a"}


def _ibm_codes():
    """Each character of the IBM extensions (FA40..FC4B) and its code there."""
    codes = {}
    for lead in (0xFA, 0xFB, 0xFC):
        for trail in range(0x40, 0xFD):
            try:
                codes.setdefault(bytes([lead, trail]).decode("cp932"), bytes([lead, trail]))
            except UnicodeDecodeError:
                pass
    return codes


IBM = _ibm_codes()


def cp932_form(ch):
    """The two CP932 bytes of ch, or None when it has no two-byte form."""
    if ch in FIXED:
        return FIXED[ch]
    try:
        data = ch.encode("cp932")
    except UnicodeEncodeError:
        return None
    if len(data) != 2:
        return None
    # Python takes the NEC-selected code (ED, EE) where Windows takes the IBM one.
    return IBM.get(ch, data) if data[0] in (0xED, 0xEE) else data


def detect(source):
    """(codec, bytes after the mark) of a decoded source, or None for CP932."""
    for mark, codec in BOMS:
        if source.startswith(mark):
            return codec, source[len(mark):]
    try:
        source.decode("utf-8")
    except UnicodeDecodeError:
        return None
    return ("utf-8", source) if any(b >= 0x80 for b in source) else None


def is_half_width_kana(ch):
    return "\uff66" <= ch <= "\uff9d"


def widen(ch):
    """Half-width kana and ASCII as full width; space and tab as U+3000."""
    if "\uff61" <= ch <= "\uff9f":
        wide = unicodedata.normalize("NFKC", ch)
        return COMBINING.get(wide, wide)   # a lone ﾞ or ﾟ: the spacing mark
    if "!" <= ch <= "~":
        return chr(ord(ch) + 0xFEE0)
    return "\u3000" if ch in " \t" else ch


def join(out, mark):
    """out with mark joined to its last character where the result is CP932."""
    if out and out[-1] not in "\r\n":
        composed = unicodedata.normalize("NFC", out[-1] + mark)
        if len(composed) == 1 and cp932_form(composed):
            out[-1] = composed
            return
    out.append(COMBINING[mark])


def shape(text):
    """The characters after the line-end, mark and width rules."""
    out, previous, joinable = [], "", False
    for ch in re.sub(r"\r\n|\r|\n", CRLF, text):
        mark = ch if ch in COMBINING else None
        if ch in HALF_WIDTH_MARKS and is_half_width_kana(previous):
            mark = HALF_WIDTH_MARKS[ch]
        previous = ch
        if mark:
            if joinable:
                join(out, mark)
            else:
                out.append(COMBINING[mark])
            joinable = False
        else:
            out.append(widen(ch))
            joinable = ch not in "\r\n"
    return out


def to_cp932(source):
    """The text the walk reads: source itself when CP932, the converted
    bytes for UTF-8 and UTF-16, None when refused."""
    found = detect(source)
    if found is None:
        return source
    codec, body = found
    try:
        text = body.decode(codec)
    except UnicodeDecodeError:
        return None
    out = b""
    for ch in shape(text):
        form = ch.encode() if ch in "\r\n" else cp932_form(ch)
        out += form or b""
    if not out.endswith(b"\n"):
        out += b"\r\n"
    return out if len(out) <= MAX_SIZE else None
