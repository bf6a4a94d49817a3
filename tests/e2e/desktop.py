"""Driving randomsong under X as a person would: the program in a folder of
its own, its window read through AT-SPI, keys and clicks through xdotool."""

import os
import re
import subprocess
import time
import warnings

# pyatspi calls libatspi functions that warn of their own deprecation.
warnings.filterwarnings("ignore", category=DeprecationWarning, module="pyatspi")

import pyatspi  # noqa: E402
from Xlib import X, display, protocol  # noqa: E402

CAPTION = "ホロミナ2.0"
SOURCE_FAILURE_CAPTION = "source.txt読み込み失敗"
DEFAULT_CAPTION = "Error"

# The numbers of the dialog's controls, which the layer gives them as their
# accessible ids.
KEY_NAME, KEY_DOWN, GENERATE, SCALE_NOTES, KEY_UP, RESULT = (
    "1000", "1002", "1003", "1004", "1009", "1010")


# The longest any wait may take: the only clock of these tests, generous
# enough for a small machine that other work keeps busy.
WAIT_SECONDS = 120.0


def wait_for(what, predicate, timeout=WAIT_SECONDS):
    """The first true value of predicate, polled until timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.05)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True,
                          text=True).stdout


def windows_named(name):
    """The ids of the mapped X windows whose name is name."""
    pattern = "^" + re.escape(name) + "$"
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", pattern],
                           capture_output=True, text=True).stdout
    return [int(line) for line in found.split()]


def descendants(accessible):
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


class RunningProgram:
    """randomsong started in folder, with its dialog found on the screen."""

    def __init__(self, program, folder):
        self.folder = folder
        # The accessibility bus and its registry start on first use; bring them
        # up before the program looks for them, or it may start without them.
        pyatspi.Registry.getDesktop(0).childCount
        self.process = subprocess.Popen([program], cwd=folder, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT)
        self.app = wait_for("the program on the accessibility bus", self._find_app)
        self.frame = wait_for("the dialog", lambda: self.toplevel(pyatspi.ROLE_FRAME, CAPTION))
        self.window = wait_for("the dialog's X window", lambda: windows_named(CAPTION))[0]
        self.controls = {}
        for accessible in descendants(self.frame):
            number = accessible.get_accessible_id()
            if number:
                self.controls[number] = accessible

    def _find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == self.process.pid:
                return app
        return None

    def toplevel(self, role, name=None):
        for i in range(self.app.childCount):
            child = self.app.getChildAtIndex(i)
            if child is not None and child.getRole() == role and name in (None, child.name):
                return child
        return None

    def text(self, number):
        accessible = self.controls[number]
        if accessible.getRole() == pyatspi.ROLE_LABEL:
            return accessible.queryText().getText(0, -1)
        return accessible.name

    def focused(self, number):
        accessible = self.controls[number]
        accessible.clear_cache()  # the states are cached, and they change under our eyes
        return accessible.getState().contains(pyatspi.STATE_FOCUSED)

    def extents(self, accessible):
        box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return box.x, box.y, box.width, box.height

    def focus_dialog(self):
        xdotool("windowfocus", "--sync", str(self.window))

    def keys(self, *names):
        self.focus_dialog()
        xdotool("key", "--delay", "60", *names)

    def click(self, number):
        x, y, width, height = self.extents(self.controls[number])
        xdotool("mousemove", str(x + width // 2), str(y + height // 2), "click", "1")

    def alert(self):
        return self.toplevel(pyatspi.ROLE_ALERT)

    def dismiss_alert(self, caption):
        box = wait_for("the box captioned " + caption, lambda: windows_named(caption))[0]
        xdotool("windowfocus", "--sync", str(box))
        xdotool("key", "Return")
        wait_for("the box to go", lambda: self.alert() is None and not windows_named(caption))

    def close_box(self):
        """What a window manager sends when the close box is pressed."""
        screen = display.Display()
        window = screen.create_resource_object("window", self.window)
        protocols = screen.intern_atom("WM_PROTOCOLS")
        delete = screen.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                             data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=X.NoEventMask)
        # A round trip, not a flush: closing the connection straight after a
        # flush now and then lost the request before the server had read it.
        screen.sync()
        screen.close()

    def screenshot(self, path, whole_screen=False):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        window = "root" if whole_screen else str(self.window)
        subprocess.run(["import", "-window", window, path], check=True)

    def wait_exit(self, timeout=WAIT_SECONDS):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise AssertionError("the program did not end: " + self.output())

    def output(self):
        return self.process.stdout.read().decode("utf-8", "replace")

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.process.stdout.close()
