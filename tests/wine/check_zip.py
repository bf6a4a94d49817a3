"""Makes the Windows zip as a release does and checks it as a user gets it,
then leaves it unpacked for the tests that run the programs from it:

    check_zip.py CPACK CPACK_CONFIG OBJDUMP EXAMPLE_SOURCE VOICE WORK_DIR

The programs must be stripped, randomsong.exe at most 256 KiB and songgen.exe,
which carries the speech engine, at most 384 KiB, and import only DLLs that
every Windows has; songgen.exe's voice lies beside it.
"""
import os
import re
import shutil
import subprocess
import sys
import zipfile

VOICE = "nitech_jp_atr503_m001.htsvoice"
CONTENTS = {"randomsong.exe", "songgen.exe", VOICE, "source.txt", "readme.txt", "LICENSE.txt"}
MAX_PROGRAM_BYTES = {"randomsong.exe": 256 * 1024, "songgen.exe": 384 * 1024}
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll", "advapi32.dll",
               "comctl32.dll", "msvcrt.dll"}
# What the readme must tell a user about, in its own words.
README_TOPICS = ["source.txt", "CP932", "CR LF", "UTF-8", "UTF-16", "tmp.txt", "random.mid",
                 "--tick", "--key", "--wav", "終了コード", "生成"]


def make_zip(cpack, config, work):
    shutil.rmtree(work, ignore_errors=True)
    subprocess.run([cpack, "--config", config, "-B", work], check=True,
                   stdout=subprocess.DEVNULL)
    zips = [f for f in os.listdir(work) if f.endswith(".zip")]
    assert len(zips) == 1, "cpack made %s" % zips
    return os.path.join(work, zips[0])


def program_failures(objdump, path):
    """What is wrong with a program file as shipped."""
    name = os.path.basename(path)
    failures = []
    size = os.path.getsize(path)
    if size > MAX_PROGRAM_BYTES[name]:
        failures.append("%s is %d bytes, over %d" % (name, size, MAX_PROGRAM_BYTES[name]))
    headers = subprocess.run([objdump, "-h", path], check=True, capture_output=True,
                             text=True).stdout
    if ".debug" in headers:
        failures.append("%s still has debug sections" % name)
    imports = subprocess.run([objdump, "-p", path], check=True, capture_output=True,
                             text=True).stdout
    dlls = {d.lower() for d in re.findall(r"DLL Name: (\S+)", imports)}
    if not dlls or dlls - SYSTEM_DLLS:
        failures.append("%s imports %s" % (name, sorted(dlls - SYSTEM_DLLS) or "nothing"))
    print("%s: %d bytes, imports %s" % (name, size, ", ".join(sorted(dlls))))
    return failures


def readme_failures(data):
    if not data.startswith(b"\xef\xbb\xbf"):
        return ["readme.txt has no UTF-8 byte order mark"]
    if data.count(b"\n") != data.count(b"\r\n"):
        return ["readme.txt has line ends other than CR LF"]
    text = data[3:].decode("utf-8")
    return ["readme.txt does not mention %s" % t for t in README_TOPICS if t not in text]


def license_failures(data):
    if data.count(b"\n") != data.count(b"\r\n"):
        return ["LICENSE.txt has line ends other than CR LF"]
    text = data.decode("utf-8")
    wanted = ["MIT License", "Copyright (c) 2026 the randomsong authors", "GCC Runtime Library",
              "mingw-w64", "HTS Engine API", "Neither the name of the HTS working group",
              "HTS Voice NIT ATR503 M001 1.05", "https://creativecommons.org/licenses/by/3.0/"]
    return ["LICENSE.txt does not mention %s" % t for t in wanted if t not in text]


def main():
    cpack, config, objdump, example, voice, work = sys.argv[1:7]
    path = make_zip(cpack, config, work)
    unpacked = os.path.join(work, "unpacked")
    with zipfile.ZipFile(path) as archive:
        names = set(archive.namelist())
        archive.extractall(unpacked)
    failures = []
    if names != CONTENTS:
        failures.append("the zip holds %s, expected %s" % (sorted(names), sorted(CONTENTS)))
    for program in ("randomsong.exe", "songgen.exe"):
        failures += program_failures(objdump, os.path.join(unpacked, program))
    with open(os.path.join(unpacked, "readme.txt"), "rb") as f:
        failures += readme_failures(f.read())
    with open(os.path.join(unpacked, "LICENSE.txt"), "rb") as f:
        failures += license_failures(f.read())
    with open(os.path.join(unpacked, "source.txt"), "rb") as f, open(example, "rb") as g:
        if f.read() != g.read():
            failures.append("source.txt is not the example source")
    with open(os.path.join(unpacked, VOICE), "rb") as f, open(voice, "rb") as g:
        if f.read() != g.read():
            failures.append("%s is not the fetched voice" % VOICE)
    for failure in failures:
        print("FAIL: " + failure)
    if not failures:
        print("%s as expected, unpacked in %s" % (os.path.basename(path), unpacked))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
