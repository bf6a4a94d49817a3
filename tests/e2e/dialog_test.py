"""End-to-end tests of the randomsong dialog on an X display.

Run under `xvfb-run -a dbus-run-session --`, so that the program and the
accessibility bus share a display:

    dialog_test.py --program build/shell/randomsong --artifacts build/artifacts \
        [--build-dir build] [Test.name]
"""

import argparse
import configparser
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import mido

from desktop import (CAPTION, DEFAULT_CAPTION, GENERATE, KEY_DOWN, KEY_NAME, KEY_UP, RESULT,
                     SCALE_NOTES, SOURCE_FAILURE_CAPTION, RunningProgram, wait_for,
                     windows_named)

PROGRAM = None
ARTIFACTS = None
BUILD_DIR = None
SHELL_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "shell")

SCALE_C = [57, 60, 62, 64, 67, 69, 72, 74]
SCALE_B = [59, 61, 63, 66, 68, 71, 73, 75]

SOURCE_LINES = ["さくらさくら", "やよいのそらは", "みわたすかぎり", "かすみかくもか",
                "においぞいずる", "いざやいざや", "みにゆかん", "きょうはいいてんき"]


def write_source(folder, line_end="\r\n"):
    text = "".join(line + line_end for line in SOURCE_LINES)
    with open(os.path.join(folder, "source.txt"), "wb") as f:
        f.write(text.encode("cp932"))


def read_bytes(folder, name):
    path = os.path.join(folder, name)
    if not os.path.isfile(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def scale_text(scale):
    return "".join("%d " % note for note in scale)


def mul_div(number, numerator, denominator):
    return (number * numerator + denominator // 2) // denominator


class DialogTestCase(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="randomsong-e2e-")
        self.program = None

    def tearDown(self):
        if self.program is not None:
            self.program.kill()
        shutil.rmtree(self.folder, ignore_errors=True)

    def start(self):
        self.program = RunningProgram(PROGRAM, self.folder)
        return self.program

    def wait_text(self, number, expected):
        wait_for("%r in control %s" % (expected, number),
                 lambda: self.program.text(number) == expected)

    def wait_focus(self, number):
        wait_for("the focus on control " + number, lambda: self.program.focused(number))

    def assert_closes_with_zero(self):
        status = self.program.wait_exit()
        output = self.program.output()
        self.assertEqual(status, 0, output)
        self.assertNotRegex(output, r"-CRITICAL \*\*", "the toolkit saw a misuse")

    def assert_song(self, scale):
        """tmp.txt and random.mid form one whole song in scale, shown in the result box."""
        lyrics = read_bytes(self.folder, "tmp.txt")
        self.assertIsNotNone(lyrics)
        self.assertEqual(lyrics.count(b"\r\n"), 9)
        self.assertEqual(self.program.text(RESULT), lyrics.decode("cp932"))

        song = mido.MidiFile(os.path.join(self.folder, "random.mid"))
        self.assertEqual((song.type, len(song.tracks), song.ticks_per_beat), (1, 1, 120))
        track = song.tracks[0]
        notes = [m.note for m in track if m.type == "note_on" and m.velocity > 0]
        self.assertEqual(len(notes), 256)
        self.assertLessEqual(set(notes), set(scale))
        sung = b"".join(m.text.encode("latin-1") for m in track if m.type == "lyrics")
        self.assertEqual(sung, lyrics.replace(b"/", b"").replace(b"\r\n", b""))
        self.assertEqual(track[-1].type, "end_of_track")


class StartAndKeysTest(DialogTestCase):
    def test_labels_at_start_and_after_key_steps(self):
        program = self.start()
        self.assertEqual(program.text(KEY_NAME), "Ｃ")
        self.assertEqual(program.text(SCALE_NOTES), scale_text(SCALE_C))
        self.assertEqual(program.text(RESULT), "結果出力")
        self.assertEqual([program.text(n) for n in (KEY_DOWN, GENERATE, KEY_UP)],
                         ["-", "生成", "+"])

        program.focus_dialog()
        self.wait_focus(KEY_DOWN)
        program.keys("space")
        self.wait_text(KEY_NAME, "Ｂ")
        self.assertEqual(program.text(SCALE_NOTES), scale_text(SCALE_B))
        program.keys("Tab", "Tab", "Return")  # "+" by Enter
        self.wait_text(KEY_NAME, "Ｃ")
        self.assertEqual(program.text(SCALE_NOTES), scale_text(SCALE_C))
        program.click(KEY_UP)
        self.wait_text(KEY_NAME, "Ｄ♭")

        program.keys("Escape")
        self.assert_closes_with_zero()

    def test_tab_and_arrows_move_the_focus_in_template_order(self):
        program = self.start()
        program.focus_dialog()
        self.wait_focus(KEY_DOWN)
        # Tab goes round the three buttons; an arrow stays within the group:
        # "-" and "生成" follow the key label, "+" follows the scale label.
        for key, expected in [("Tab", GENERATE), ("Tab", KEY_UP), ("Tab", KEY_DOWN),
                              ("shift+Tab", KEY_UP), ("shift+Tab", GENERATE),
                              ("shift+Tab", KEY_DOWN), ("Right", GENERATE), ("Down", KEY_DOWN),
                              ("Left", GENERATE), ("Tab", KEY_UP), ("Right", KEY_UP),
                              ("shift+Tab", GENERATE)]:
            with self.subTest(key=key, expected=expected):
                program.keys(key)
                self.wait_focus(expected)
        self.assertEqual(program.text(KEY_NAME), "Ｃ")
        program.keys("Escape")
        self.assert_closes_with_zero()

    def test_without_a_display_the_program_ends_at_once_with_zero(self):
        environment = {k: v for k, v in os.environ.items()
                       if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        ended = subprocess.run([PROGRAM], cwd=self.folder, env=environment,
                               capture_output=True, timeout=30)
        self.assertEqual((ended.returncode, ended.stdout, ended.stderr), (0, b"", b""))
        self.assertEqual(os.listdir(self.folder), [])

    def test_close_box_ends_the_program(self):
        program = self.start()
        program.focus_dialog()
        self.wait_focus(KEY_DOWN)
        program.close_box()
        self.assert_closes_with_zero()


class GenerateTest(DialogTestCase):
    def test_generate_without_then_with_a_source(self):
        program = self.start()
        program.focus_dialog()
        self.wait_focus(KEY_DOWN)
        program.keys("space")
        self.wait_text(KEY_NAME, "Ｂ")

        program.click(GENERATE)
        wait_for("the source failure box", program.alert)
        self.assertEqual(len(windows_named(SOURCE_FAILURE_CAPTION)), 1)
        program.dismiss_alert(SOURCE_FAILURE_CAPTION)
        self.assertEqual(sorted(os.listdir(self.folder)), [])
        self.assertEqual(program.text(RESULT), "結果出力")

        write_source(self.folder)
        program.click(GENERATE)
        wait_for("the lyrics in the result box",
                 lambda: program.text(RESULT) != "結果出力" and program.alert() is None)
        self.assertEqual(program.text(KEY_NAME), "Ｂ")
        self.assert_song(SCALE_B)
        program.screenshot(os.path.join(ARTIFACTS, "dialog-linux.png"))

        # A source with LF line ends is refused; the last song stays.
        before = {name: read_bytes(self.folder, name) for name in ("tmp.txt", "random.mid")}
        shown = program.text(RESULT)
        write_source(self.folder, line_end="\n")
        program.keys("space")  # the focus stayed on "生成" after the click
        wait_for("the source failure box", program.alert)
        program.dismiss_alert(SOURCE_FAILURE_CAPTION)
        self.assertEqual({name: read_bytes(self.folder, name) for name in before}, before)
        self.assertEqual(program.text(RESULT), shown)

        # The same lines as another editor saves them, UTF-8 without a final
        # line end, give a song of their own kana.
        with open(os.path.join(self.folder, "source.txt"), "wb") as f:
            f.write("\n".join(SOURCE_LINES).encode("utf-8"))
        program.keys("space")
        wait_for("the lyrics of the UTF-8 source",
                 lambda: program.text(RESULT) != shown and program.alert() is None)
        self.assert_song(SCALE_B)
        self.assertLessEqual(set(program.text(RESULT)) - set("/\r\n"), set("".join(SOURCE_LINES)))

        program.keys("Escape")
        self.assert_closes_with_zero()

    def test_lyrics_longer_than_the_box_are_cut_and_the_window_keeps_its_size(self):
        # One syllable with a small kana per line: a "/" after every one, so
        # that each row wraps and the rows run past the bottom of the box.
        lines = ["きょ", "しゃ", "ちゅ", "にょ", "りゃ", "ぴゅ"]
        with open(os.path.join(self.folder, "source.txt"), "wb") as f:
            f.write("".join(line + "\r\n" for line in lines).encode("cp932"))
        program = self.start()
        holder = program.controls[RESULT].parent.parent
        sizes = (program.extents(program.frame), program.extents(holder))
        program.click(GENERATE)
        wait_for("the lyrics in the result box", lambda: program.text(RESULT) != "結果出力")
        self.assertEqual(program.text(RESULT).count("/"), 256)
        self.assertEqual((program.extents(program.frame), program.extents(holder)), sizes)
        program.screenshot(os.path.join(ARTIFACTS, "dialog-linux-long-lyrics.png"))
        program.keys("Escape")
        self.assert_closes_with_zero()

    def test_commands_wait_while_a_box_of_the_generation_is_shown(self):
        write_source(self.folder)
        os.mkdir(os.path.join(self.folder, "tmp.txt"))  # "death" when the lyrics are written
        program = self.start()
        program.click(GENERATE)
        wait_for("the death box", program.alert)
        self.assertEqual(len(windows_named(DEFAULT_CAPTION)), 1)
        program.screenshot(os.path.join(ARTIFACTS, "screen-linux-with-box.png"), whole_screen=True)

        program.click(KEY_UP)
        program.click(GENERATE)
        program.keys("Tab", "space")
        # Let the commands arrive: a key step is seen at once when it is not ignored.
        program.keys("shift+Tab")
        self.assertEqual(program.text(KEY_NAME), "Ｃ")
        self.assertEqual(program.text(SCALE_NOTES), scale_text(SCALE_C))
        self.assertEqual(program.text(RESULT), "結果出力")
        self.assertEqual(len(windows_named(DEFAULT_CAPTION)), 1)
        self.assertIsNone(read_bytes(self.folder, "random.mid"))

        program.dismiss_alert(DEFAULT_CAPTION)
        wait_for("the lyrics in the result box", lambda: program.text(RESULT) != "結果出力")
        song = read_bytes(self.folder, "random.mid")
        self.assertIsNotNone(song)
        notes = [m.note for m in mido.MidiFile(os.path.join(self.folder, "random.mid")).tracks[0]
                 if m.type == "note_on" and m.velocity > 0]
        self.assertEqual(len(notes), 256)
        self.assertLessEqual(set(notes), set(SCALE_C))

        # Escape while the next box is up hides the dialog; the generation
        # finishes when the box goes, and then the program ends.
        os.remove(os.path.join(self.folder, "random.mid"))
        program.click(GENERATE)
        wait_for("the death box", program.alert)
        program.keys("Escape")
        wait_for("the dialog to hide", lambda: not windows_named(CAPTION))
        self.assertIsNone(program.process.poll())
        program.dismiss_alert(DEFAULT_CAPTION)
        self.assert_closes_with_zero()
        self.assertEqual(len(mido.MidiFile(os.path.join(self.folder, "random.mid")).tracks), 1)


def read_template():
    """The controls of the dialog template header: (id, class, x, y, w, h) in order."""
    with open(os.path.join(SHELL_DIR, "resource.h"), encoding="utf-8") as f:
        numbers = dict(re.findall(r"#define (IDC_\w+) (\d+)", f.read()))
    with open(os.path.join(SHELL_DIR, "dialog_template.h"), encoding="utf-8") as f:
        text = f.read().replace("\\\n", " ")
    size = tuple(int(re.search(r"#define MAIN_DIALOG_%s (\d+)" % n, text).group(1))
                 for n in ("X", "Y", "WIDTH", "HEIGHT"))
    row = re.compile(r'X\("[^"]*",\s*(\w+),\s*"(\w+)",[^,]+,\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)\)')
    controls = [(numbers[m[0]], m[1]) + tuple(int(v) for v in m[2:]) for m in row.findall(text)]
    return size, controls


class LayoutTest(DialogTestCase):
    def test_window_and_controls_sit_where_the_template_says(self):
        (dialog_x, dialog_y, width, height), controls = read_template()
        self.assertEqual(len(controls), 6)
        program = self.start()
        frame_x, frame_y, frame_width, frame_height = program.extents(program.frame)
        # The base units that give the window its size; a 10 point font at 96 dpi.
        base_x = next(b for b in range(1, 40) if mul_div(width, b, 4) == frame_width)
        base_y = next(b for b in range(1, 40) if mul_div(height, b, 8) == frame_height)
        self.assertIn(base_x, range(6, 9))
        self.assertIn(base_y, range(12, 17))
        self.assertEqual((frame_x, frame_y),
                         (mul_div(dialog_x, base_x, 4), mul_div(dialog_y, base_y, 8)))

        for number, kind, x, y, w, h in controls:
            with self.subTest(control=number):
                accessible = program.controls[number]
                if kind == "Static":  # the label sits in a holder of the control's size
                    accessible = accessible.parent.parent
                left, top, got_w, got_h = program.extents(accessible)
                self.assertEqual((left - frame_x, top - frame_y, got_w, got_h),
                                 (mul_div(x, base_x, 4), mul_div(y, base_y, 8),
                                  mul_div(w, base_x, 4), mul_div(h, base_y, 8)))

        hints = subprocess.run(["xprop", "-id", str(program.window), "WM_NORMAL_HINTS",
                                "_MOTIF_WM_HINTS"], capture_output=True, text=True).stdout
        minimum = re.search(r"minimum size: (\d+) by (\d+)", hints)
        maximum = re.search(r"maximum size: (\d+) by (\d+)", hints)
        self.assertEqual(minimum.groups(), maximum.groups(), hints)
        motif = [int(v, 16) for v in re.search(r"_MOTIF_WM_HINTS\(\w+\) = (.*)", hints)
                 .group(1).split(", ")]
        functions = motif[1]
        self.assertEqual(functions & (0x02 | 0x08 | 0x10), 0, "resize, minimize or maximize")
        self.assertEqual(functions & (0x04 | 0x20), 0x04 | 0x20, "move and close")
        program.keys("Escape")
        self.assert_closes_with_zero()


class InstallTest(DialogTestCase):
    def test_installed_menu_entry_starts_the_installed_program(self):
        if BUILD_DIR is None:
            self.skipTest("no --build-dir given")
        prefix = tempfile.mkdtemp(prefix="randomsong-prefix-")
        self.addCleanup(shutil.rmtree, prefix, True)
        subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", prefix], check=True,
                       capture_output=True)
        icons = ["share/icons/hicolor/%dx%d/apps/randomsong.png" % (n, n)
                 for n in (16, 32, 48, 256)]
        for path in ["bin/randomsong", "bin/songgen", "share/applications/randomsong.desktop",
                     "share/icons/hicolor/scalable/apps/randomsong.svg"] + icons:
            with self.subTest(path=path):
                self.assertTrue(os.path.isfile(os.path.join(prefix, path)))

        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(os.path.join(prefix, "share/applications/randomsong.desktop"),
                   encoding="utf-8")
        desktop_entry = entry["Desktop Entry"]
        self.assertEqual([desktop_entry[key] for key in ("Type", "Name", "Exec", "Icon")],
                         ["Application", CAPTION, "randomsong", "randomsong"])

        write_source(self.folder)
        self.program = RunningProgram(os.path.join(prefix, "bin", desktop_entry["Exec"]),
                                      self.folder)
        self.program.click(GENERATE)
        wait_for("the lyrics in the result box", lambda: self.program.text(RESULT) != "結果出力")
        self.assert_song(SCALE_C)
        self.program.keys("Escape")
        self.assert_closes_with_zero()


def main():
    global PROGRAM, ARTIFACTS, BUILD_DIR
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--build-dir")
    options, rest = parser.parse_known_args()
    PROGRAM = os.path.abspath(options.program)
    ARTIFACTS = os.path.abspath(options.artifacts)
    BUILD_DIR = options.build_dir and os.path.abspath(options.build_dir)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
