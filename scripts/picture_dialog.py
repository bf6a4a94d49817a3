"""The dialog after one press of 「生成」 on the bundled example, as a PNG.

    picture_dialog.py PROGRAM OUT.png   (on an X display with an accessibility bus)
"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from desktop import GENERATE, RESULT, RunningProgram, wait_for  # noqa: E402


def main(program, out):
    example = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", "source.txt")
    with tempfile.TemporaryDirectory() as folder:
        shutil.copy(example, os.path.join(folder, "source.txt"))
        running = RunningProgram(os.path.abspath(program), folder)
        try:
            before = running.text(RESULT)
            running.click(GENERATE)
            wait_for("the lyrics", lambda: running.text(RESULT) != before, timeout=60)
            running.screenshot(os.path.abspath(out))
        finally:
            running.kill()


if __name__ == "__main__":
    main(*sys.argv[1:3])
