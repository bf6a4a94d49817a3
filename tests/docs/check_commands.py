#!/usr/bin/env python3
"""Checks the command blocks of README.md and docs/*.md without running them.

Each document's ```sh blocks are read in order as one session on a fresh
clone of a Debian 12 machine: every command must name a script, preset,
target, file or folder that exists, and come after the set-up that it needs
(the package lists installed, the voice fetched, the preset configured and
built, the npm folder installed). A command this check does not know fails
it, so that a new kind of command gets a rule here before it is documented.

    check_commands.py ROOT          check ROOT's README.md and docs/*.md
    check_commands.py --self-test   check the rules on made documents
"""
import json
import re
import shlex
import sys
from pathlib import Path

# What each script does of the set-up before its own work.
SCRIPT_SETUP = {
    "run.sh": {"lists": {"packages.txt"}, "voice": True, "built": {"default"}},
    "web.sh": {"lists": {"packages.txt", "packages-web.txt", "packages-npm.txt"}, "voice": True,
               "built": {"web"}},
    "test.sh": {"lists": {"packages.txt", "packages-test.txt", "packages-web.txt", "packages-npm.txt"},
                "voice": True, "locale": True, "built": {"default", "web", "asan", "windows"}},
    "pictures.sh": {"lists": {"packages.txt", "packages-test.txt", "packages-web.txt", "packages-npm.txt"},
                    "voice": True, "built": {"default", "web"}},
    "fetch-voice.sh": {"voice": True},
    "setup-locale.sh": {"locale": True},
}
# The package lists a script needs installed before it runs.
SCRIPT_NEEDS = {"fuzz.sh": {"packages.txt", "packages-test.txt"}}
# The package lists each configure preset needs (all need the voice).
PRESET_LISTS = {
    "default": {"packages.txt"},
    "asan": {"packages.txt"},
    "fuzz": {"packages.txt", "packages-test.txt"},
    "windows": {"packages.txt", "packages-test.txt"},
    "web": {"packages.txt", "packages-web.txt"},
}


class Tree:
    """What the source tree offers: scripts, presets, targets, files."""

    def __init__(self, root):
        self.root = Path(root)
        presets = json.loads((self.root / "CMakePresets.json").read_text(encoding="utf-8"))
        self.configure = {p["name"]: p.get("binaryDir", "").replace("${sourceDir}/", "")
                          for p in presets["configurePresets"]}
        self.build = {p["name"]: p["configurePreset"] for p in presets["buildPresets"]}
        self.test = {p["name"]: p["configurePreset"] for p in presets["testPresets"]}
        self.targets = {"package", "all", "install"}
        for path in list(self.root.rglob("CMakeLists.txt")) + list(self.root.glob("cmake/*.cmake")):
            if "build" in path.relative_to(self.root).parts[0]:
                continue
            text = path.read_text(encoding="utf-8")
            self.targets |= set(re.findall(r"add_(?:executable|custom_target|library)\(\s*([A-Za-z_][\w]*)", text))

    def exists(self, rel):
        return (self.root / rel).exists()


class Session:
    """The state of one fresh clone as a document's commands run."""

    def __init__(self, tree):
        self.tree = tree
        self.lists = set()
        self.voice = False
        self.locale = False
        self.npm_folders = set()
        self.configured = set()
        self.built = set()
        self.packaged = set()
        self.web_libs = False
        self.guarded = set()  # commands a `command -v X || install` line made sure of

    def has_npm(self):
        return "packages-npm.txt" in self.lists or "npm" in self.guarded


def preset_of_path(tree, path):
    """The configure preset whose binary folder holds `path`, or None."""
    top = path.split("/", 1)[0]
    for name, folder in tree.configure.items():
        if folder == top:
            return name
    return None


def run_script(session, name, args, fail):
    tree = session.tree
    if not tree.exists(f"scripts/{name}"):
        return fail(f"scripts/{name} does not exist")
    if name == "install-deps.sh":
        lists = [Path(a).name for a in args] or ["packages.txt"]
        for a in args:
            if not tree.exists(a):
                return fail(f"{a} does not exist")
        session.lists |= set(lists)
        return None
    missing = SCRIPT_NEEDS.get(name, set()) - session.lists
    if missing:
        return fail(f"scripts/{name} before {', '.join(sorted(missing))} are installed")
    if name == "web-libs.sh" and "web" not in session.configured:
        return fail("scripts/web-libs.sh before cmake --preset web")
    if name == "web-tests.sh":
        if not {"default", "web"} <= session.built:
            return fail("scripts/web-tests.sh before the default and web builds")
        if "tests/web" not in session.npm_folders:
            return fail("scripts/web-tests.sh before npm ci --prefix tests/web")
    setup = SCRIPT_SETUP.get(name, {})
    session.lists |= setup.get("lists", set())
    session.voice |= setup.get("voice", False)
    session.locale |= setup.get("locale", False)
    session.built |= setup.get("built", set())
    session.configured |= setup.get("built", set())
    session.web_libs |= name in ("web-libs.sh", "web.sh", "test.sh")
    if name in ("test.sh", "pictures.sh"):
        session.npm_folders.add("tests/web")
    if name == "npm-ci.sh":
        if not args or not tree.exists(f"{args[0]}/package-lock.json"):
            return fail(f"scripts/npm-ci.sh {' '.join(args)}: no package-lock.json there")
        session.npm_folders.add(args[-1])
    return None


def run_cmake(session, args, fail):
    tree = session.tree
    if args[:1] == ["--preset"] and len(args) == 2:
        preset = args[1]
        if preset not in tree.configure:
            return fail(f"no configure preset {preset}")
        missing = PRESET_LISTS.get(preset, {"packages.txt"}) - session.lists
        if missing:
            return fail(f"cmake --preset {preset} before {', '.join(sorted(missing))} are installed")
        if not session.voice:
            return fail(f"cmake --preset {preset} before scripts/fetch-voice.sh")
        session.configured.add(preset)
        return None
    if args[:2] == ["--build", "--preset"] and len(args) >= 3:
        preset = args[2]
        if preset not in tree.build:
            return fail(f"no build preset {preset}")
        if tree.build[preset] not in session.configured:
            return fail(f"cmake --build --preset {preset} before cmake --preset {tree.build[preset]}")
        if preset == "web" and not session.web_libs:
            return fail("cmake --build --preset web before scripts/web-libs.sh")
        rest = args[3:]
        if rest[:1] == ["--target"]:
            if len(rest) < 2 or rest[1] not in tree.targets:
                return fail(f"no target {' '.join(rest[1:2])}")
            if rest[1] == "package":
                session.packaged.add(preset)
        elif rest:
            return fail(f"unknown cmake --build arguments {rest}")
        session.built.add(preset)
        return None
    if args[:1] == ["--install"] and len(args) >= 2:
        preset = preset_of_path(tree, args[1])
        if preset is None or preset not in session.built:
            return fail(f"cmake --install {args[1]} before that build")
        return None
    return fail(f"unknown cmake command {args}")


def run_ctest(session, args, fail):
    if args[:1] != ["--preset"] or len(args) < 2:
        return fail(f"unknown ctest command {args}")
    preset = args[1]
    if preset not in session.tree.test:
        return fail(f"no test preset {preset}")
    if session.tree.test[preset] not in session.built:
        return fail(f"ctest --preset {preset} before its build")
    if preset == "windows" and not session.locale:
        return fail("ctest --preset windows before scripts/setup-locale.sh")
    return None


def run_node(session, args, fail):
    files = [a for a in args if not a.startswith("-")]
    if not files:
        return fail("node without a file")
    for pattern in files[:1] if "--test" not in args else files:
        if not list(session.tree.root.glob(pattern)):
            return fail(f"{pattern} matches no file")
        folder = "bench/lighthouse" if "lighthouse" in pattern else "tests/web"
        if pattern.startswith(("bench/", "tests/web/")) and folder not in session.npm_folders:
            return fail(f"node {pattern} before npm ci --prefix {folder}")
    if "--test" in args and "web" not in session.built:
        return fail("the web tests before the web build")
    return None


def run_built(session, path, fail):
    preset = preset_of_path(session.tree, path)
    if preset is None:
        return fail(f"{path} is in no build folder")
    if preset not in session.built:
        return fail(f"{path} before cmake --build --preset {preset}")
    name = Path(path).name
    if name not in session.tree.targets or not session.tree.exists(str(Path(*Path(path).parts[1:-1]))):
        return fail(f"{path} is no target of the tree")
    return None


def run_command(session, words, fail):
    if not words:
        return None
    head, args = words[0], words[1:]
    if head == "sudo":
        return run_command(session, args, fail)
    if head == "xvfb-run":
        if not session.lists & {"packages-test.txt", "packages-bench.txt"}:
            return fail("xvfb-run before xvfb is installed")
        return run_command(session, [a for a in args if a != "-a"], fail)
    if head.startswith("scripts/"):
        return run_script(session, head[len("scripts/"):], args, fail)
    if head == "cmake":
        return run_cmake(session, args, fail)
    if head == "ctest":
        return run_ctest(session, args, fail)
    if head == "node":
        return run_node(session, args, fail)
    if head == "npm" and args[:2] == ["ci", "--prefix"] and len(args) >= 3:
        if not session.has_npm():
            return fail("npm ci before npm is installed")
        if not session.tree.exists(f"{args[2]}/package-lock.json"):
            return fail(f"{args[2]} has no package-lock.json")
        session.npm_folders.add(args[2])
        return None
    if head == "apt" and args[:1] == ["install"]:
        if "default" not in session.packaged:
            return fail("apt install of the package before it is made")
        return None
    if head == "/usr/bin/python3" and args:
        head, args = args[0], args[1:]
    if head.startswith("bench/") and head.endswith(".py"):
        if not session.tree.exists(head):
            return fail(f"{head} does not exist")
        built = [a for a in args if a.startswith("build")]
        if head.endswith("press_ratio.py"):
            built.append("build/bench/press_floor")
        for path in built:
            error = run_built(session, path, fail)
            if error:
                return error
        return None
    if head.startswith("build"):
        return run_built(session, head, fail)
    return fail(f"no rule for the command {head}")


def run_line(session, line, fail):
    """One shell line: `A && B`, or `command -v X >/dev/null || B` (B runs
    unless X is there, so X counts as there afterwards)."""
    guard = re.fullmatch(r"command -v (\S+) >/dev/null \|\| (.*)", line)
    if guard:
        session.guarded.add(guard.group(1))
        line = guard.group(2)
    for part in line.split("&&"):
        error = run_command(session, shlex.split(part, comments=True), fail)
        if error:
            return error
    return None


def sh_blocks(text):
    return re.findall(r"^```sh\n(.*?)^```", text, flags=re.M | re.S)


def check_document(tree, text):
    """The faults of one document's command blocks, as strings."""
    session = Session(tree)
    faults = []
    for block in sh_blocks(text):
        for line in block.splitlines():
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            error = run_line(session, line.strip(), lambda why, line=line: f"{line}: {why}")
            if error:
                faults.append(error)
    return faults


def check_tree(root):
    tree = Tree(root)
    faults = []
    documents = [tree.root / "README.md"] + sorted((tree.root / "docs").glob("*.md"))
    for doc in documents:
        text = doc.read_text(encoding="utf-8")
        faults += [f"{doc.relative_to(tree.root)}: {f}" for f in check_document(tree, text)]
    readme = documents[0].read_text(encoding="utf-8")
    for command in ("scripts/run.sh", "scripts/test.sh"):
        if not any(command in block.split() for block in sh_blocks(readme)):
            faults.append(f"README.md: no command block gives {command}")
    return faults


# Made documents: a fault the rules must find, or None for a good one.
SELF_CASES = [
    ("the two commands", "scripts/run.sh\nscripts/test.sh\n", None),
    ("a build before its set-up", "cmake --preset default\n", "before packages.txt"),
    ("configure without the voice", "scripts/install-deps.sh\ncmake --preset default\n", "fetch-voice"),
    ("the web build without its libraries",
     "scripts/install-deps.sh scripts/packages.txt scripts/packages-web.txt\nscripts/fetch-voice.sh\n"
     "cmake --preset web\ncmake --build --preset web\n", "web-libs"),
    ("a preset that does not exist", "scripts/install-deps.sh\nscripts/fetch-voice.sh\ncmake --preset nosuch\n",
     "no configure preset"),
    ("a target that does not exist", "scripts/install-deps.sh\nscripts/fetch-voice.sh\ncmake --preset default\n"
     "cmake --build --preset default --target nosuch\n", "no target"),
    ("a script that does not exist", "scripts/nosuch.sh\n", "does not exist"),
    ("a benchmark before the build", "build/bench/song_bench\n", "before cmake --build"),
    ("npm guarded by command -v", "command -v npm >/dev/null || scripts/install-deps.sh scripts/packages-npm.txt\n"
     "npm ci --prefix tests/web\n", None),
    ("Wine's tests without the locale", "scripts/install-deps.sh scripts/packages.txt scripts/packages-test.txt\n"
     "scripts/fetch-voice.sh\ncmake --preset windows\ncmake --build --preset windows\nctest --preset windows\n",
     "setup-locale"),
    ("an unknown command", "make\n", "no rule"),
]


def self_test(root):
    tree = Tree(root)
    failed = 0
    for name, block, want in SELF_CASES:
        faults = check_document(tree, f"```sh\n{block}```\n")
        ok = (not faults) if want is None else any(want in f for f in faults)
        if not ok:
            failed += 1
            print(f"self-test {name!r}: wanted {want!r}, got {faults}")
    return failed


def main():
    root = Path(__file__).resolve().parents[2]
    if sys.argv[1:] == ["--self-test"]:
        sys.exit(1 if self_test(root) else 0)
    faults = check_tree(Path(sys.argv[1]) if len(sys.argv) > 1 else root)
    for fault in faults:
        print(fault)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
