"""Journeys of the store binding and the open flow: a conversion that cannot complete says so; paths
outside the ANSI code page open."""
import os
import shutil
import tempfile
import time

from journeys import (CONVERT_TITLE, MAIN_TITLE, NEW_ENTRY, PREFIX, Editor, c_path, check, click, inspect, make_book, run,
                      wait_for, wait_gone)

CONVERT_FAILED_START = "The phone book could not be converted"


def journey_full_drive_conversion():
    """An old-format book on a nearly full drive (a small file system as drive E:): Yes to the conversion
    brings a message that names the system's reason, the old book is shown again, and nothing is left on
    the drive. Needs the right to mount; skipped without it."""
    mount_point = tempfile.mkdtemp(prefix="pb-e2e-full-")
    drive = os.path.join(PREFIX, "dosdevices", "e:")
    mounted = run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", mount_point]).returncode == 0
    if not mounted:
        os.rmdir(mount_point)
        print("SKIP full_drive_conversion: cannot mount a file system here")
        return
    editor = None
    try:
        win, unix = c_path("e2e-journeys", "full.pb")
        os.makedirs(os.path.dirname(unix), exist_ok=True)
        make_book(win, 200, 2, old=True)
        shutil.copy(unix, mount_point)
        # Fill the drive, then free a little: room to begin the new book, none to finish it.
        filler = os.path.join(mount_point, "filler.bin")
        fd = os.open(filler, os.O_WRONLY | os.O_CREAT, 0o644)
        try:
            while True:
                os.write(fd, b"\0" * 4096)
        except OSError:
            pass
        finally:
            os.close(fd)
        with open(filler, "r+b") as f:
            f.truncate(max(0, os.path.getsize(filler) - 8192))
        if os.path.lexists(drive):
            os.remove(drive)
        os.symlink(mount_point, drive)

        editor = Editor("-f", "E:\\full.pb")
        prompt = wait_for(CONVERT_TITLE, condition=lambda w: 6 in w.controls)
        click(*prompt.centre(6))

        def failure_message(w):
            return any(c["text"].startswith(CONVERT_FAILED_START) for c in w.controls.values())

        box = wait_for(CONVERT_TITLE, timeout=60, condition=failure_message)
        text = " ".join(c["text"] for c in box.controls.values() if c["text"].startswith(CONVERT_FAILED_START))
        reason = text[text.find(".", len(CONVERT_FAILED_START)) + 1:].strip()
        check(reason and "code" not in reason, "the message gives no system reason: %r" % text)
        check("space" in reason.lower() or "full" in reason.lower(), "the reason is not a full drive: %r" % text)
        buttons = [cid for cid, c in box.controls.items() if c["class"] == "Button"]
        click(*box.centre(buttons[0]))
        main = wait_for(MAIN_TITLE, timeout=30, condition=lambda w: len(w.list_rows()) == 202)
        time.sleep(1)
        left = sorted(f for f in os.listdir(mount_point) if f not in ("full.pb", "filler.bin"))
        check(left == [], "the failed conversion left files on the drive: %s" % left)
        check(inspect(CONVERT_TITLE) is None, "a second conversion question or message followed")
        code = editor.close()
        check(code == 0, "exit code %s after closing" % code)
    finally:
        if editor:
            editor.kill()
        if os.path.lexists(drive):
            os.remove(drive)
        run(["umount", mount_point])
        os.rmdir(mount_point)


def journey_unicode_path():
    """A -f book (and a -p book) in a folder whose name lies outside the ANSI code page: the book opens with
    every row and is editable."""
    folder = "\u041a\u043d\u0438\u0433\u0438 \u4e66"
    win, unix = c_path("e2e-journeys", folder, "book.xpb")
    personal_win, personal_unix = c_path("e2e-journeys", folder, "personal.xpb")
    os.makedirs(os.path.dirname(unix), exist_ok=True)
    make_book(win, 7, 1)
    make_book(personal_win, 0, 0)
    editor = Editor("-f", win, "-p", personal_win)
    try:
        main = wait_for(MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 8)
        check(main.enabled(NEW_ENTRY), "the book is not editable")
        code = editor.close()
        check(code == 0, "exit code %s after closing" % code)
    finally:
        editor.kill()
        shutil.rmtree(os.path.dirname(unix), ignore_errors=True)
