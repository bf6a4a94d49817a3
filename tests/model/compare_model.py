"""Runs songgen on random sources, ticks and keys and compares its files,
exit status and standard output with the model, byte for byte.

usage: compare_model.py SONGGEN [--cases N] [--seed S]
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

import songmodel
import sources

REFUSAL_CAPTION = "source.txt読み込み失敗".encode()
OUTPUTS = ("tmp.txt", "random.mid")
TICK_EDGES = (0, 1, 1000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF)
# Left in the folder before each run: longer than any output, so a song must
# replace it whole, and a refusal must leave it as it is.
EARLIER = b"earlier output " * 400


def cp932_character(piece):
    """The text of one CP932 character, or None when it is none."""
    if len(piece) == 1 and (piece[0] in (0x80, 0xA0) or piece[0] >= 0xFD):
        return None                     # Python decodes these; iconv does not
    try:
        return piece.decode("cp932")
    except UnicodeDecodeError:
        return None


def cp932_to_utf8(data):
    """Text as songgen prints it: what is not CP932 becomes U+FFFD per byte."""
    out, i = [], 0
    while i < len(data):
        lead = data[i]
        n = 2 if 0x81 <= lead <= 0x9F or 0xE0 <= lead <= 0xFC else 1
        text = cp932_character(data[i:i + n])
        out.append("\ufffd" if text is None else text)
        i += 1 if text is None else n
    return "".join(out).encode()


def run_in(folder, songgen, source, tick, key):
    """(exit status, stdout, stderr, {output name: bytes}) of one run in folder."""
    for name in OUTPUTS:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(EARLIER)
    if source is not None:
        with open(os.path.join(folder, "source.txt"), "wb") as f:
            f.write(source)
    done = subprocess.run([songgen, "--tick", str(tick), "--key", str(key)],
                          cwd=folder, capture_output=True, timeout=60)
    files = {}
    for name in OUTPUTS:
        path = os.path.join(folder, name)
        if os.path.exists(path):
            with open(path, "rb") as f:
                files[name] = f.read()
    return done.returncode, done.stdout, done.stderr, files


def run_songgen(songgen, source, tick, key):
    """run_in a fresh temporary folder."""
    with tempfile.TemporaryDirectory(prefix="songgen-") as folder:
        return run_in(folder, songgen, source, tick, key)


def first_difference(got, want):
    n = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b),
             min(len(got), len(want)))
    return f"first difference at byte {n} (got {len(got)} bytes, want {len(want)})"


def mismatch(run, song):
    """None when the run is what the model says, else what differs."""
    status, stdout, stderr, files = run
    if song is None:
        touched = sorted(name for name in OUTPUTS if files.get(name) != EARLIER)
        if status != 1 or touched or REFUSAL_CAPTION not in stderr:
            return f"want a refusal: status {status}, touched {touched}, stderr {stderr!r}"
        return None
    if status != 0:
        return f"want success: status {status}, stderr {stderr!r}"
    want = {"tmp.txt": song.lyrics, "random.mid": song.midi,
            "stdout": cp932_to_utf8(song.display) + b"\n"}
    got = dict(files, stdout=stdout)
    for name, data in want.items():
        if got.get(name) != data:
            return f"{name}: " + first_difference(got.get(name, b""), data)
    return None


def check(songgen, source, tick, key):
    return mismatch(run_songgen(songgen, source, tick, key),
                    songmodel.generate(source, tick, key))


def shrink(songgen, source, tick, key):
    """A shorter source that still mismatches: drops chunks while it can."""
    if source is None:
        return None
    chunk = len(source) // 2
    while chunk >= 1:
        for start in range(0, len(source), chunk):
            smaller = source[:start] + source[start + chunk:]
            if check(songgen, smaller, tick, key):
                source = smaller
                break
        else:
            chunk //= 2
    return source


def make_case(rng, number):
    shape = rng.choice(sorted(sources.SHAPES))
    tick = rng.choice(TICK_EDGES) if number % 10 == 0 else rng.getrandbits(32)
    return shape, sources.SHAPES[shape](rng), tick, rng.randrange(12)


def report(songgen, case, problem):
    shape, source, tick, key = case
    print(f"MISMATCH ({shape}, tick {tick}, key {key}): {problem}")
    source = shrink(songgen, source, tick, key)
    shown = "missing" if source is None else f"{len(source)} bytes, hex {source.hex()}"
    print(f"  smallest source.txt that still differs: {shown}")
    print(f"  which gives: {check(songgen, source, tick, key)}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("songgen")
    parser.add_argument("--cases", type=int, default=3000)
    parser.add_argument("--seed", type=int, default=20261222)
    args = parser.parse_args()
    args.songgen = os.path.abspath(args.songgen)
    rng = random.Random(args.seed)
    cases = sources.EDGES + [make_case(rng, n) for n in range(args.cases)]
    with ThreadPoolExecutor(max_workers=os.cpu_count() or 4) as pool:
        runs = list(pool.map(lambda c: run_songgen(args.songgen, *c[1:]), cases))
    failures = 0
    for case, run in zip(cases, runs):
        problem = mismatch(run, songmodel.generate(*case[1:]))
        if problem:
            failures += 1
            if failures <= 5:
                report(args.songgen, case, problem)
    refused = sum(1 for run in runs if run[0] == 1)
    print(f"{len(cases)} cases compared ({refused} refusals), {failures} mismatches")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
