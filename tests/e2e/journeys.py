#!/usr/bin/env python3
"""End-to-end journeys: the real PhoneBookEditor.exe under Wine, driven with real keyboard and mouse input
(xdotool) and real drops (XDND) on the X display, checked through what its windows show and the books on
disk.

    journeys.py BUILD_DIR [NAME ...]

Expects the environment of scripts/wine-env (WINEPREFIX, DISPLAY, a running wineserver); tests/e2e/journeys
sets it up when it is missing. Screenshots go to BUILD_DIR/e2e-*.png. Exit code 0 when every journey passed.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

BUILD = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.abspath("build")
BIN = os.path.join(BUILD, "bin")
EDITOR = os.path.join(BIN, "PhoneBookEditor.exe")
TOOL = os.path.join(BIN, "mainwnd_fixture.exe")
PREFIX = os.environ.get("WINEPREFIX", os.path.join(BUILD, "wineprefix"))
HERE = os.path.dirname(os.path.abspath(__file__))

# Texts of the en-US text library the journeys look for.
MAIN_TITLE = "Fax Phone Book"
READ_ONLY_TITLE = "Fax Phone Book (Read-Only)"
SHARED_TITLE = "Fax Phone Book (Read-Only: on a shared drive)"
CONVERT_TITLE = "Convert Phone Book"
ABOUT_TITLE = "About Fax Phone Book"
OPEN_FAILED_TITLE = "Cannot Open Phone Book"
OPEN_DIALOG_TITLE = "Open Phone Book"
DUPLICATE_ENTRY_TITLE = "Duplicate Entry"

# Controls of the main window.
SEARCH, LIST, HELP, NEW_ENTRY, NEW_GROUP, EDIT, DELETE, BOOK_MENU, COPY = 1027, 1045, 9, 1398, 1399, 1397, 1400, 1409, 1410


class JourneyFailed(Exception):
    pass


def check(condition, message):
    if not condition:
        raise JourneyFailed(message)


def run(args, timeout=60, input=None):
    """Runs a command with its output in files: Wine's service processes, started by a program, inherit its
    output handles and outlive it, so a pipe would not see its end. input (bytes) is its standard input."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err, tempfile.TemporaryFile() as given:
        args = [str(a) for a in args]
        if input is not None:
            given.write(input)
            given.seek(0)
        stdin = given if input is not None else subprocess.DEVNULL
        process = subprocess.run(args, stdout=out, stderr=err, stdin=stdin, timeout=timeout)
        out.seek(0)
        err.seek(0)
        return subprocess.CompletedProcess(args, process.returncode, out.read(), err.read())


def tool(*args, timeout=60):
    return run(["wine", TOOL, *args], timeout=timeout)


def c_path(*parts):
    """Windows path on drive C: and the matching Unix path inside the prefix."""
    win = "C:\\" + "\\".join(parts)
    unix = os.path.join(PREFIX, "drive_c", *parts)
    return win, unix


PBTOOL = os.path.join(BIN, "pbtool.exe")


def make_book(win_path, entries, groups, old=False):
    """Writes the tests' sample book (entries and groups) with the store's own tool."""
    sample = tool("sample", str(entries), str(groups), *(["old"] if old else []))
    check(sample.returncode == 0, "no sample description: %s" % sample.stderr.decode(errors="replace"))
    r = run(["wine", PBTOOL, "make", win_path], input=sample.stdout)
    check(r.returncode == 0, "cannot make %s: %s" % (win_path, r.stderr.decode(errors="replace")))


def read_book(win_path):
    """The book's records as the store's own tool describes them: a list of (kind, name, fields), where
    fields holds an entry's keys (fax, organisation, phone, email, mailbox, ...) or a group's members
    ("name | fax" each, under "member")."""
    r = run(["wine", PBTOOL, "dump", win_path])
    check(r.returncode == 0, "cannot read %s: %s" % (win_path, r.stderr.decode(errors="replace")))
    records = []
    for line in r.stdout.decode("utf-8", errors="replace").replace("\r", "").split("\n"):
        key, _, value = line.strip(" ").partition(": ")
        if key in ("entry", "group"):
            records.append((key, value, {"member": []}))
        elif key == "member" and records:
            records[-1][2]["member"].append(value)
        elif records and key:
            records[-1][2][key] = value
    return records


def dump_book(win_path, old=False):
    """Every record, one a line: "name|fax" for an entry, "[name]:member count" for a group; sorted."""
    lines = []
    for kind, name, fields in read_book(win_path):
        if kind == "entry":
            lines.append("%s|%s" % (name, fields.get("fax", "")))
        else:
            lines.append("[%s]:%d" % (name, len(fields["member"])))
    return sorted(lines)


def book_details(win):
    """Every entry with its six fields ("name|fax|organisation|phone|e-mail|mailbox") and every group with
    its members' names ("[name]:member,member", names sorted); sorted."""
    lines = []
    for kind, name, fields in read_book(win):
        if kind == "entry":
            lines.append("|".join([name] + [fields.get(k, "") for k in ("fax", "organisation", "phone", "email",
                                                                           "mailbox")]))
        else:
            lines.append("[%s]:%s" % (name, ",".join(sorted(m.split(" | ")[0] for m in fields["member"]))))
    return sorted(lines)


class Window:
    """What the inspect command of the fixture tool reports about a visible top-level window."""

    def __init__(self, text):
        self.rect = None
        self.title = ""
        self.controls = {}
        self.rows = {}
        self.selected = {}
        for line in text.splitlines():
            parts = line.split(" ", 1)
            if parts[0] == "window":
                self.rect = tuple(int(v) for v in parts[1].split())
            elif parts[0] == "title":
                self.title = parts[1] if len(parts) > 1 else ""
            elif parts[0] == "control":
                f = parts[1].split(" ", 8)
                self.controls[int(f[0])] = {
                    "class": f[1], "enabled": f[2] == "1", "visible": f[3] == "1",
                    "rect": tuple(int(v) for v in f[4:8]), "text": f[8] if len(f) > 8 else ""}
            elif parts[0] == "row":
                f = parts[1].split(" ", 2)
                self.rows.setdefault(int(f[0]), []).append(f[2] if len(f) > 2 else "")
                if f[1].endswith("*"):
                    self.selected.setdefault(int(f[0]), []).append(int(f[1][:-1]))

    def enabled(self, control):
        return self.controls[control]["enabled"]

    def list_rows(self, control=LIST):
        return self.rows.get(control, [])

    def selected_rows(self, control=LIST):
        return self.selected.get(control, [])

    def centre(self, control=None):
        x, y, w, h = self.controls[control]["rect"] if control else self.rect
        return x + w // 2, y + h // 2


def inspect(title):
    try:
        r = tool("inspect", title, timeout=30)
    except subprocess.TimeoutExpired:
        return None
    if r.returncode != 0:
        return None
    return Window(r.stdout.decode("utf-8", errors="replace"))


def wait_for(title, timeout=30, condition=None):
    deadline = time.time() + timeout
    window = None
    while time.time() < deadline:
        window = inspect(title)
        if window and (condition is None or condition(window)):
            return window
        time.sleep(0.3)
    raise JourneyFailed("no window \"%s\"%s within %d s" % (title, " in the expected state" if window else "", timeout))


def wait_gone(title, timeout=10):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if inspect(title) is None:
            return
        time.sleep(0.3)
    raise JourneyFailed("window \"%s\" did not go away" % title)


def xdotool(*args):
    r = run(["xdotool", *[str(a) for a in args]], timeout=20)
    return r.stdout.decode().strip()


def x_window(title):
    # The main window's title names its book first: "Sample.xpb - Fax Phone Book".
    ids = xdotool("search", "--onlyvisible", "--name", "^(.* - )?%s$" % re.escape(title)).split()
    check(ids, "no X window named \"%s\"" % title)
    return ids[-1]


def click(x, y):
    xdotool("mousemove", "--sync", x, y)
    xdotool("click", 1)
    time.sleep(0.3)


def focus(title):
    wid = x_window(title)
    xdotool("windowfocus", "--sync", wid)
    return wid


def keys(*names):
    xdotool("key", "--clearmodifiers", *names)
    time.sleep(0.3)


def type_text(text):
    xdotool("type", "--delay", 60, text)
    time.sleep(0.5)


def screenshot(name, title=None):
    path = os.path.join(BUILD, "e2e-%s.png" % name)
    time.sleep(1.0)   # let the window finish painting
    target = x_window(title) if title else "root"
    r = run(["import", "-window", target, path], timeout=30)
    check(r.returncode == 0 and os.path.exists(path), "no screenshot %s" % path)
    return path


class Editor:
    """One run of the editor, started through the fixture tool so that its option values keep their quotes."""

    def __init__(self, *args):
        self.process = subprocess.Popen(["wine", TOOL, "run", EDITOR, *args], stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def close(self, title=MAIN_TITLE):
        """Closes the main window as a user does (Alt+F4) and returns the exit code."""
        focus(title)
        keys("alt+F4")
        try:
            return self.process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            raise JourneyFailed("the editor did not end after Alt+F4")

    def kill(self):
        """Ends what is left of this run: the launcher and any editor process of this Wine prefix."""
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    command = f.read()
                with open("/proc/%s/environ" % pid, "rb") as f:
                    environment = f.read().split(b"\0")
            except OSError:
                continue
            if b"PhoneBookEditor.exe" in command and ("WINEPREFIX=" + PREFIX).encode() in environment:
                try:
                    os.kill(int(pid), 9)
                except OSError:
                    pass


def answer_message(title=OPEN_FAILED_TITLE):
    """Waits for the store's message dialog and clicks its only button. Returns its text."""
    box = wait_for(title, timeout=20)
    texts = [c["text"] for c in box.controls.values() if c["class"] == "Static" and c["text"]]
    buttons = [cid for cid, c in box.controls.items() if c["class"] == "Button"]
    check(buttons, "the message \"%s\" has no button" % title)
    click(*box.centre(buttons[0]))
    wait_gone(title)
    return " ".join(texts)


# ---- The journeys ----------------------------------------------------------------------------------------

def journey_search():
    """Start with -f on a current-format book, find an entry by typing part of its name, close: exit 0."""
    win, unix = c_path("e2e-journeys", "search.xpb")
    os.makedirs(os.path.dirname(unix), exist_ok=True)
    make_book(win, 40, 4)
    editor = Editor("-f", win)
    try:
        main = wait_for(MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 44)
        check(main.enabled(NEW_ENTRY) and main.enabled(NEW_GROUP), "new-entry buttons disabled on a local book")
        check(main.selected_rows() == [], "rows selected at start: %s" % main.selected_rows())
        screenshot("main-window", MAIN_TITLE)
        # The search field has the focus with its prompt selected: typing replaces the prompt.
        click(*main.centre(SEARCH))
        keys("ctrl+a")
        type_text("Hans")
        found = wait_for(MAIN_TITLE, condition=lambda w: 0 < len(w.list_rows()) < 44)
        rows = found.list_rows()
        check(all(r.startswith("Hansen") for r in rows), "rows that do not match \"Hans\": %s" % rows)
        check(any(r.startswith("Hansen, Hiro|") for r in rows), "\"Hansen, Hiro\" not found: %s" % rows)
        screenshot("main-window-search", MAIN_TITLE)
        code = editor.close()
        check(code == 0, "exit code %s after closing" % code)
    finally:
        editor.kill()


def journey_convert():
    """Start on an old-format book, accept the conversion, find the new book beside it with every entry and
    group; open the About box from the book menu."""
    win, unix = c_path("e2e-journeys", "office.pb")
    os.makedirs(os.path.dirname(unix), exist_ok=True)
    converted_unix = unix[:-2] + "xpb"
    if os.path.exists(converted_unix):
        os.remove(converted_unix)
    make_book(win, 30, 3, old=True)
    before = dump_book(win, old=True)
    editor = Editor("-f", win)
    try:
        prompt = wait_for(CONVERT_TITLE)
        screenshot("conversion-prompt", CONVERT_TITLE)
        # Escape leaves the question open; Yes converts.
        focus(CONVERT_TITLE)
        keys("Escape")
        prompt = wait_for(CONVERT_TITLE)
        click(*prompt.centre(6))
        main = wait_for(MAIN_TITLE, timeout=60, condition=lambda w: len(w.list_rows()) == 33)
        check(os.path.exists(converted_unix), "no converted book beside the old one")
        check(os.path.exists(unix), "the old book is gone")
        after = dump_book(win[:-2] + "xpb")
        check(after == before, "the converted book differs:\n%s\n%s" % (before, after))
        check(main.enabled(NEW_ENTRY), "the converted book is not editable")

        # Book menu -> About (the last item).
        click(*main.centre(BOOK_MENU))
        keys("Up")
        keys("Return")
        about = wait_for(ABOUT_TITLE, timeout=15)
        screenshot("about-box", ABOUT_TITLE)
        click(*about.centre(1))
        wait_gone(ABOUT_TITLE)
        code = editor.close()
        check(code == 0, "exit code %s after closing" % code)
    finally:
        editor.kill()


def journey_drop():
    """Drop one book onto the window: it opens. Two files or a folder: the previous book stays."""
    first_win, first_unix = c_path("e2e-journeys", "drop-first.xpb")
    second_win, second_unix = c_path("e2e-journeys", "drop-second.xpb")
    os.makedirs(os.path.dirname(first_unix), exist_ok=True)
    make_book(first_win, 5, 0)
    make_book(second_win, 12, 2)
    editor = Editor("-f", first_win)
    dropper = os.path.join(BUILD, "xdnd_drop")
    try:
        main = wait_for(MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 5)
        wid = x_window(MAIN_TITLE)
        x, y = main.centre(LIST)

        r = run([dropper, wid, x, y, second_unix], timeout=30)
        check(r.returncode == 0, "drop failed: %s" % r.stderr.decode(errors="replace"))
        main = wait_for(MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 14)

        run([dropper, wid, x, y, first_unix, second_unix], timeout=30)
        time.sleep(1.5)
        check(inspect(OPEN_FAILED_TITLE) is None, "two dropped files gave a message")
        check(len(inspect(MAIN_TITLE).list_rows()) == 14, "two dropped files changed the list")

        run([dropper, wid, x, y, os.path.dirname(second_unix)], timeout=30)
        answer_message()
        main = wait_for(MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 14)
        check(main.enabled(NEW_ENTRY), "the previous book is not editable again")
        code = editor.close()
        check(code == 0, "exit code %s after closing" % code)
    finally:
        editor.kill()


def journey_shared_drive():
    """A book on drive Z: (the Linux file system, a shared location): shown, but not editable."""
    folder = "/tmp/pb-e2e-%d" % os.getpid()
    os.makedirs(folder, exist_ok=True)
    win = "Z:" + folder.replace("/", "\\") + "\\shared.xpb"
    make_book(win, 8, 1)
    # A personal book to copy to (the copy button is hidden without one).
    editor = Editor("-f", win, "-p", "C:\\e2e-journeys\\shared-personal.xpb")
    try:
        main = wait_for(SHARED_TITLE, condition=lambda w: len(w.list_rows()) == 9)
        check(not main.enabled(NEW_ENTRY) and not main.enabled(NEW_GROUP), "new-entry buttons enabled on Z:")
        # Click the first row: edit and delete stay off, copy to the personal book comes on.
        lx, ly, lw, lh = main.controls[LIST]["rect"]
        click(lx + 40, ly + 30)
        main = wait_for(SHARED_TITLE, condition=lambda w: len(w.selected_rows()) == 1)
        check(not main.enabled(EDIT) and not main.enabled(DELETE), "edit or delete enabled on a shared book")
        check(main.enabled(COPY), "copy to the personal book disabled with a row selected")
        screenshot("main-window-shared", SHARED_TITLE)
        code = editor.close(SHARED_TITLE)
        check(code == 0, "exit code %s after closing" % code)
    finally:
        editor.kill()
        shutil.rmtree(folder, ignore_errors=True)


def journey_bad_start_books():
    """-f with a path that does not exist, a folder, another program's file, a damaged book: the store's
    message, then an empty window that closes with exit code 0."""
    folder_win, folder_unix = c_path("e2e-journeys", "bad")
    os.makedirs(folder_unix, exist_ok=True)
    foreign_win, foreign_unix = c_path("e2e-journeys", "bad", "letter.xpb")
    with open(foreign_unix, "wb") as f:
        f.write(b"Dear reader, this is not a phone book.\r\n" * 20)
    damaged_win, damaged_unix = c_path("e2e-journeys", "bad", "damaged.xpb")
    make_book(damaged_win, 20, 2)
    with open(damaged_unix, "r+b") as f:
        f.seek(16)
        f.write(b"\xff" * 32)
        f.truncate(80)
    missing_win = c_path("e2e-journeys", "bad", "missing.xpb")[0]
    for path in (missing_win, folder_win, foreign_win, damaged_win):
        editor = Editor("-f", path)
        try:
            text = answer_message()
            check(path in text, "the message does not name %s: %s" % (path, text))
            main = wait_for(MAIN_TITLE)
            check(main.list_rows() == [], "rows shown for %s" % path)
            check(not main.enabled(NEW_ENTRY), "new-entry button enabled without a book")
            code = editor.close()
            check(code == 0, "exit code %s for %s" % (code, path))
        finally:
            editor.kill()


def journey_read_only_medium():
    """An old-format book on a read-only medium (a read-only file system as drive E:): shown read-only,
    with no conversion offer that could only fail. Needs the right to mount; skipped without it."""
    mount_point = tempfile.mkdtemp(prefix="pb-e2e-medium-")
    drive = os.path.join(PREFIX, "dosdevices", "e:")
    mounted = run(["mount", "-t", "tmpfs", "-o", "size=2m", "tmpfs", mount_point]).returncode == 0
    if not mounted:
        os.rmdir(mount_point)
        print("SKIP read_only_medium: cannot mount a file system here")
        return
    editor = None
    try:
        win, unix = c_path("e2e-journeys", "medium.pb")
        os.makedirs(os.path.dirname(unix), exist_ok=True)
        make_book(win, 10, 1, old=True)
        shutil.copy(unix, mount_point)
        check(run(["mount", "-o", "remount,ro", mount_point]).returncode == 0, "cannot make the medium read-only")
        if os.path.lexists(drive):
            os.remove(drive)
        os.symlink(mount_point, drive)
        editor = Editor("-f", "E:\\medium.pb")
        main = wait_for(READ_ONLY_TITLE, condition=lambda w: len(w.list_rows()) == 11)
        time.sleep(1)
        check(inspect(CONVERT_TITLE) is None, "a conversion was offered for a book on a read-only medium")
        check(not main.enabled(NEW_ENTRY), "new-entry button enabled on a read-only medium")
        code = editor.close(READ_ONLY_TITLE)
        check(code == 0, "exit code %s after closing" % code)
    finally:
        if editor:
            editor.kill()
        if os.path.lexists(drive):
            os.remove(drive)
        run(["umount", mount_point])
        os.rmdir(mount_point)


def journey_no_book():
    """Started by hand without options and no book used before: an empty window; Ctrl+O (accelerator table)
    opens the open-book dialog, which opens the chosen book; closing ends with exit code 0. Started again
    without options, the book used last opens."""
    win, unix = c_path("e2e-journeys", "by-hand.xpb")
    os.makedirs(os.path.dirname(unix), exist_ok=True)
    make_book(win, 6, 1)
    run(["wine", "reg", "delete", r"HKCU\Software\Pellam\PhoneBookEditor\Recent Books", "/f"])
    editor = Editor()
    try:
        main = wait_for(MAIN_TITLE)
        check(main.list_rows() == [], "rows shown without a book")
        check(not main.enabled(NEW_ENTRY) and not main.enabled(NEW_GROUP), "new-entry buttons enabled without a book")
        focus(MAIN_TITLE)
        keys("ctrl+o")
        wait_for(OPEN_DIALOG_TITLE, timeout=20)
        focus(OPEN_DIALOG_TITLE)
        type_text(win)
        keys("Return")
        wait_gone(OPEN_DIALOG_TITLE)
        main = wait_for(MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 7)
        check(main.enabled(NEW_ENTRY), "the opened book is not editable")
        time.sleep(0.5)  # the recent list is written once the window has painted the book
        code = editor.close(main.title)
        check(code == 0, "exit code %s after closing" % code)
    finally:
        editor.kill()
    editor = Editor()
    try:
        wait_for("by-hand.xpb - " + MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 7)
        code = editor.close("by-hand.xpb - " + MAIN_TITLE)
        check(code == 0, "exit code %s after closing" % code)
    finally:
        editor.kill()


# Every journey_* function of this file, in the order written, then those of each journeys_*.py file beside it
# (a folder's own journeys: they import what they need from this module).
def all_journeys(group=None):
    """group None: every journey; "core": this file's; "editors": those of journeys_editors.py, and so on."""
    found = []
    if group in (None, "core"):
        found = [f for name, f in globals().items() if name.startswith("journey_") and callable(f)]
    import importlib.util
    sys.modules.setdefault("journeys", sys.modules[__name__])
    for file in sorted(os.listdir(HERE)):
        if file.startswith("journeys_") and file.endswith(".py"):
            if group not in (None, file[len("journeys_"):-3]):
                continue
            loader_spec = importlib.util.spec_from_file_location(file[:-3], os.path.join(HERE, file))
            module = importlib.util.module_from_spec(loader_spec)
            loader_spec.loader.exec_module(module)
            found += [f for name, f in vars(module).items() if name.startswith("journey_") and callable(f)]
    return found


def journey_double_click():
    """A double-click on an image button runs its command once: Copy to the personal book copies the
    selected entry once and never follows up with a duplicate-entry message."""
    win, unix = c_path("e2e-journeys", "double.xpb")
    personal, personal_unix = c_path("e2e-journeys", "double-personal.xpb")
    os.makedirs(os.path.dirname(unix), exist_ok=True)
    for path in (unix, personal_unix):
        if os.path.exists(path):
            os.remove(path)
    make_book(win, 5, 0)
    make_book(personal, 0, 0)
    editor = Editor("-f", win, "-p", personal)
    try:
        main = wait_for(MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 5)
        # Select the first row, then double-click the copy button.
        focus(MAIN_TITLE)
        x, y, w, h = main.controls[LIST]["rect"]
        click(x + w // 4, y + 30)
        main = wait_for(MAIN_TITLE, condition=lambda w: len(w.selected_rows()) == 1)
        cx, cy = main.centre(COPY)
        xdotool("mousemove", "--sync", cx, cy)
        xdotool("click", "--repeat", 2, "--delay", 60, 1)
        time.sleep(2.0)
        check(inspect(DUPLICATE_ENTRY_TITLE) is None, "a double-click copied twice: duplicate-entry message shown")
        copied = [line for line in dump_book(personal) if not line.startswith("[")]
        check(len(copied) == 1, "the personal book holds %d entries after one double-click" % len(copied))
    finally:
        if inspect(DUPLICATE_ENTRY_TITLE) is not None:
            answer_message(DUPLICATE_ENTRY_TITLE)
        editor.kill()


def build_dropper():
    out = os.path.join(BUILD, "xdnd_drop")
    source = os.path.join(HERE, "xdnd_drop.c")
    if os.path.exists(out) and os.path.getmtime(out) >= os.path.getmtime(source):
        return
    for cc in (os.environ.get("CC"), "cc", "gcc", "clang"):
        if cc and shutil.which(cc):
            r = run([cc, "-O1", "-o", out, source, "-lX11"], timeout=120)
            if r.returncode == 0:
                return
            raise JourneyFailed("cannot build xdnd_drop: %s" % r.stderr.decode(errors="replace"))
    raise JourneyFailed("no C compiler for xdnd_drop")


def main():
    wanted = set(a for a in sys.argv[2:] if not a.startswith("group="))
    groups = [a[len("group="):] for a in sys.argv[2:] if a.startswith("group=")]
    group = groups[0] if groups else None
    for needed in (EDITOR, TOOL):
        if not os.path.exists(needed):
            print("journeys: %s is missing (build it first)" % needed)
            return 1
    build_dropper()
    failures = 0
    for journey in all_journeys(group):
        name = journey.__name__[len("journey_"):]
        if wanted and name not in wanted:
            continue
        started = time.time()
        try:
            journey()
            print("PASS %s (%.1f s)" % (name, time.time() - started))
        except Exception as error:  # a failed check, a timeout or a broken tool: report and go on
            failures += 1
            print("FAIL %s: %s" % (name, error))
            if not isinstance(error, JourneyFailed):
                traceback.print_exc()
            try:
                screenshot("failed-" + name)
            except Exception:
                pass
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
