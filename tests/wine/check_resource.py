"""Checks the resources compiled into the program files, as the resource
compiler reads them back from them: the dialog and icons of randomsong.exe,
and the manifest and version resource of every program:

    check_resource.py WINDRES VERSION ICON_FILE PROGRAM...
"""
import os
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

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


# What each program file must carry besides its manifest and version.
PROGRAMS = {
    "randomsong.exe": {"description": "ホロミナ2.0", "dialog": True, "common_controls": True},
    "songgen.exe": {"description": "ホロミナ2.0 コンソール版: source.txt から曲を1つ作ります",
                    "dialog": False, "common_controls": False},
}

SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # Windows 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # Windows 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # Windows 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # Windows 10 and 11
}
RT_MANIFEST = 24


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
            depth = 0
            j = i + 1
            while j < len(lines):  # up to the END of the outermost BEGIN
                text = lines[j].strip()
                depth += (text == "BEGIN") - (text == "END")
                if text == "END" and depth <= 0:
                    break
                body.append(text)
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


def res_name(data, at):
    """(ordinal or text, offset after it) of a type or name field of a .res entry."""
    if struct.unpack_from("<H", data, at)[0] == 0xFFFF:
        return struct.unpack_from("<H", data, at + 2)[0], at + 4
    end = at
    while struct.unpack_from("<H", data, end)[0] != 0:
        end += 2
    return data[at:end].decode("utf-16-le"), end + 2


def binary_resources(windres, program):
    """(type, name, language, bytes) of every resource, from a .res file."""
    with tempfile.TemporaryDirectory() as tmp:
        res = os.path.join(tmp, "program.res")
        subprocess.run([windres, "-i", program, "-O", "res", "-o", res], check=True)
        with open(res, "rb") as f:
            data = f.read()
    found = []
    at = 0
    while at + 8 <= len(data):
        size, header = struct.unpack_from("<II", data, at)
        kind, after = res_name(data, at + 8)
        name, after = res_name(data, after)
        after += (-after) % 4
        language = struct.unpack_from("<H", data, after + 6)[0]
        found.append((kind, name, language, data[at + header:at + header + size]))
        at += header + size
        at += (-at) % 4
    return found


def manifest_failures(xml, version, common_controls):
    """What is wrong with a manifest's XML text."""
    asm1 = "{urn:schemas-microsoft-com:asm.v1}"
    asm3 = "{urn:schemas-microsoft-com:asm.v3}"
    compat = "{urn:schemas-microsoft-com:compatibility.v1}"
    root = ET.fromstring(xml)
    got = {
        "identity version": root.find(asm1 + "assemblyIdentity").get("version"),
        "execution level": [e.get("level") for e in root.iter(asm3 + "requestedExecutionLevel")],
        "supported systems": {e.get("Id") for e in root.iter(compat + "supportedOS")},
        "dpiAware": [e.text for e in root.iter(
            "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}dpiAware")],
        "dpiAwareness": [e.text.replace(" ", "") for e in root.iter(
            "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}dpiAwareness")],
        "dependencies": [(e.get("name"), e.get("version"), e.get("publicKeyToken"))
                         for d in root.iter(asm1 + "dependentAssembly")
                         for e in d.iter(asm1 + "assemblyIdentity")],
    }
    expected = {
        "identity version": version,
        "execution level": ["asInvoker"],
        "supported systems": SUPPORTED_OS,
        "dpiAware": ["true/pm"],
        "dpiAwareness": ["PerMonitorV2,System"],
        "dependencies": [("Microsoft.Windows.Common-Controls", "6.0.0.0", "6595b64144ccf1df")]
                        if common_controls else [],
    }
    return ["manifest %s: %s, expected %s" % (k, got[k], expected[k])
            for k in expected if got[k] != expected[k]]


def four_numbers(version):
    """A version as the four numbers Windows shows: 2.0 is 2.0.0.0."""
    parts = version.split(".")
    return parts + ["0"] * (4 - len(parts))


def version_failures(found, program, version, description):
    """What is wrong with the version resource, as the resource compiler lists it."""
    blocks = [r for r in found if "VERSIONINFO" in r[2]]
    if len(blocks) != 1:
        return ["expected one version resource, found %d" % len(blocks)]
    language, _, _, body = blocks[0]
    numbers = ", ".join(four_numbers(version))
    base = os.path.basename(program)
    expected = [
        "FILEVERSION " + numbers,
        "PRODUCTVERSION " + numbers,
        'BLOCK "041104B0"',
        'VALUE "FileDescription", "%s"' % description,
        'VALUE "FileVersion", "%s"' % ".".join(four_numbers(version)),
        'VALUE "InternalName", "%s"' % base[:-len(".exe")],
        'VALUE "OriginalFilename", "%s"' % base,
        'VALUE "ProductName", "ホロミナ2.0"',
        'VALUE "ProductVersion", "%s"' % version,
        'VALUE "Translation", 0x411, 1200',
    ]
    lines = [decode_strings(l) for l in body]
    failures = ["version resource lacks: " + e for e in expected if e not in lines]
    if language != JAPANESE:
        failures.append("version resource language %s, expected %s" % (language, JAPANESE))
    return failures


def release_failures(windres, program, version, listing):
    """What is wrong with the manifest and the version resource of a program."""
    expected = PROGRAMS[os.path.basename(program)]
    failures = version_failures(resources(listing), program, version, expected["description"])
    manifests = [r for r in binary_resources(windres, program) if r[0] == RT_MANIFEST]
    if [(m[1], m[2]) for m in manifests] != [(1, 0)]:
        return failures + ["expected one manifest, number 1, language neutral: %s"
                           % [(m[1], m[2]) for m in manifests]]
    return failures + manifest_failures(manifests[0][3].decode("utf-8"),
                                        ".".join(four_numbers(version)),
                                        expected["common_controls"])


def dialog_and_icon_failures(found, icon_file):
    """What is wrong with the dialog and the icon groups of randomsong.exe."""
    failures = []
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
    return failures


def main():
    windres, version, icon_file = sys.argv[1:4]
    failures = []
    for program in sys.argv[4:]:
        run = subprocess.run([windres, "-i", program, "-O", "rc"], capture_output=True, text=True)
        if run.returncode != 0:
            failures.append("%s: no resources to read: %s" % (program, run.stderr.strip()))
            continue
        listing = run.stdout
        found = release_failures(windres, program, version, listing)
        if PROGRAMS[os.path.basename(program)]["dialog"]:
            found += dialog_and_icon_failures(resources(listing), icon_file)
        failures += ["%s: %s" % (os.path.basename(program), f) for f in found]
    for failure in failures:
        print("FAIL: " + failure)
    if not failures:
        print("resources as expected: manifests, versions, dialog 103, icon groups 107 and 108")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
