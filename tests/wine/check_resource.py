"""Checks the resources compiled into randomsong.exe, as the resource
compiler reads them back from the program file:

    check_resource.py WINDRES PROGRAM ICON_FILE
"""
import re
import struct
import subprocess
import sys

WS_CHILD = 0x40000000
WS_VISIBLE = 0x10000000
WS_CAPTION = 0x00C00000
WS_BORDER = 0x00800000
WS_SYSMENU = 0x00080000
WS_GROUP = 0x00020000
WS_TABSTOP = 0x00010000
DS_MODALFRAME = 0x80
DS_SETFONT = 0x40
SS_LEFT = 0x0
SS_LEFTNOWORDWRAP = 0xC
BS_PUSHBUTTON = 0x0

JAPANESE = "17, 1"  # LANG_JAPANESE, SUBLANG_DEFAULT

DIALOG = [
    "103 DIALOG 22, 17, 269, 161",
    "STYLE 0x%x" % (DS_MODALFRAME | WS_CAPTION | WS_SYSMENU | DS_SETFONT),
    'CAPTION "ホロミナ2.0"',
    'FONT 10, "ＭＳ ゴシック"',
    "BEGIN",
]
CONTROLS = [
    # text, id, class, style, x, y, width, height
    ("調の名前", 1000, "STATIC", SS_LEFT | WS_GROUP, 5, 5, 40, 8),
    ("-", 1002, "BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 55, 5, 15, 10),
    ("生成", 1003, "BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 135, 5, 25, 10),
    ("60 62 64 65...", 1004, "STATIC", SS_LEFTNOWORDWRAP | WS_GROUP, 5, 20, 150, 8),
    ("+", 1009, "BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 75, 5, 15, 10),
    ("結果出力", 1010, "STATIC", SS_LEFT | WS_BORDER | WS_GROUP, 5, 35, 260, 120),
]
for text, number, cls, style, x, y, w, h in CONTROLS:
    DIALOG.append('CONTROL "%s", %d, "%s", 0x%x, %d, %d, %d, %d'
                  % (text, number, cls, WS_CHILD | WS_VISIBLE | style, x, y, w, h))
DIALOG.append("END")


def decode_strings(line):
    """Turns the resource compiler's L"\\x30db..." literals into plain text."""
    def wide(match):
        body = re.sub(r"\\x([0-9a-fA-F]{4})", lambda m: chr(int(m.group(1), 16)), match.group(1))
        return '"' + body + '"'
    return re.sub(r'L"((?:[^"\\]|\\.)*)"', wide, line)


def resources(listing):
    """(language, name, type line, body lines) of every resource listed."""
    found = []
    language = None
    lines = [l.rstrip() for l in listing.splitlines()]
    i = 0
    while i < len(lines):
        line = lines[i].strip()
        if line.startswith("LANGUAGE "):
            language = line[len("LANGUAGE "):]
        elif re.match(r"^\d+ ", line):
            body = []
            j = i + 1
            while j < len(lines) and lines[j].strip() != "END":
                body.append(lines[j].strip())
                j += 1
            found.append((language, line.split()[0], line, body))
            i = j
        i += 1
    return found


def icon_sizes(path):
    """Byte sizes of the images of an .ico file, in file order."""
    with open(path, "rb") as f:
        data = f.read()
    _, kind, count = struct.unpack_from("<HHH", data, 0)
    assert kind == 1, "not an icon file"
    return [struct.unpack_from("<I", data, 6 + 16 * n + 8)[0] for n in range(count)]


def main():
    windres, program, icon_file = sys.argv[1:4]
    listing = subprocess.run([windres, "-i", program, "-O", "rc"], check=True,
                             capture_output=True, text=True).stdout
    failures = []
    found = resources(listing)
    dialogs = [r for r in found if " DIALOG " in r[2] or " DIALOGEX " in r[2]]
    if len(dialogs) != 1:
        failures.append("expected one dialog, found %d" % len(dialogs))
    else:
        language, _, head, body = dialogs[0]
        head = re.sub(r" (MOVEABLE|FIXED|PURE|IMPURE|PRELOAD|LOADONCALL|DISCARDABLE)\b", "", head)
        got = [head] + [decode_strings(l) for l in body] + ["END"]
        if got != DIALOG:
            failures.append("dialog differs:\n  got:\n    %s\n  expected:\n    %s"
                            % ("\n    ".join(got), "\n    ".join(DIALOG)))
        if language != JAPANESE:
            failures.append("dialog language %s, expected %s" % (language, JAPANESE))
    sizes = icon_sizes(icon_file)
    for name in ("107", "108"):
        groups = [r for r in found if r[1] == name and "RT_GROUP_ICON" in r[2]]
        if len(groups) != 1:
            failures.append("icon group %s: found %d" % (name, len(groups)))
            continue
        entries = [l for l in groups[0][3] if l.startswith('"')]
        got = [int(re.search(r"0x([0-9a-fA-F]+)L", l).group(1), 16) for l in entries]
        if got != sizes:
            failures.append("icon group %s holds images of %s bytes, the icon file %s"
                            % (name, got, sizes))
        if groups[0][0] != JAPANESE:
            failures.append("icon group %s language %s" % (name, groups[0][0]))
    for failure in failures:
        print("FAIL: " + failure)
    if not failures:
        print("resources as expected: dialog 103, icon groups 107 and 108")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
