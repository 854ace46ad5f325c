"""Journeys of undo and redo on the real editor: a deletion of 500 rows and an import undone with Ctrl+Z and
redone with Ctrl+Y, the book on disk compared record by record (every field, every group's members) with
what it held before and after; screenshots of the book menu and the context menu naming the step, in en-US
and he-IL."""
import os
import subprocess
import time

import journeys
from journeys import (book_details as details, BOOK_MENU, LIST, MAIN_TITLE, Editor, c_path, check, click, focus, inspect, keys, make_book,
                      screenshot, tool, wait_for, wait_gone, xdotool)

CONFIRM_DELETE_TITLE = "Confirm Delete"
IMPORT_TITLE = "Import"
FILE, OK = 1210, 1
REMOVE_ONE_TITLE = 3035


def fresh(*parts):
    win, unix = c_path("e2e-journeys", *parts)
    os.makedirs(os.path.dirname(unix), exist_ok=True)
    if os.path.exists(unix):
        os.remove(unix)
    return win, unix


def journey_undo_delete_500():
    """Ctrl+A, Del and OK on a book of 497 entries and 3 groups (500 rows); Ctrl+Z gives back every record with
    every field and every membership, the rows selected; Ctrl+Y deletes them again."""
    win, unix = fresh("undo-500.xpb")
    make_book(win, 497, 3)
    before = details(win)
    check(any("+" in line or ":" in line for line in before if line.startswith("[")) or len(before) == 500,
          "the sample book has no groups: %s" % before[-3:])
    editor = Editor("-f", win)
    try:
        main = wait_for(MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 500)
        focus(MAIN_TITLE)
        x, y, w, h = main.controls[LIST]["rect"]
        click(x + w // 4, y + 30)
        keys("ctrl+a")
        wait_for(MAIN_TITLE, condition=lambda w: len(w.selected_rows()) == 500)
        keys("Delete")
        question = wait_for(CONFIRM_DELETE_TITLE, timeout=15)
        click(*question.centre(1))
        wait_gone(CONFIRM_DELETE_TITLE)
        wait_for(MAIN_TITLE, timeout=60, condition=lambda w: len(w.list_rows()) == 0)
        deleted = details(win)
        check(deleted == [], "the book still holds %d records after the deletion" % len(deleted))

        # The book menu names the step.
        focus(MAIN_TITLE)
        click(*main.centre(BOOK_MENU))
        time.sleep(0.5)
        bx, by, bw, bh = main.controls[BOOK_MENU]["rect"]
        xdotool("mousemove", "--sync", bx + bw + 40, by + bh + 12)  # over the first item, away from the tip
        time.sleep(0.8)
        screenshot("undo-book-menu")
        keys("Escape")

        focus(MAIN_TITLE)
        keys("ctrl+z")
        main = wait_for(MAIN_TITLE, timeout=60, condition=lambda w: len(w.list_rows()) == 500)
        check(details(win) == before, "after Ctrl+Z the book differs from before the deletion")
        check(len(main.selected_rows()) == 500, "%d rows selected after undo, not the 500 restored"
              % len(main.selected_rows()))

        keys("ctrl+y")
        wait_for(MAIN_TITLE, timeout=60, condition=lambda w: len(w.list_rows()) == 0)
        check(details(win) == deleted, "after Ctrl+Y the book differs from after the deletion")
        keys("ctrl+z")
        wait_for(MAIN_TITLE, timeout=60, condition=lambda w: len(w.list_rows()) == 500)
        check(details(win) == before, "the second Ctrl+Z did not give the book back")

        # The list's context menu names the step to redo.
        xdotool("mousemove", "--sync", x + w // 4, y + 30)
        xdotool("click", 3)
        time.sleep(0.8)
        screenshot("undo-context-menu")
        keys("Escape")
        code = editor.close()
        check(code == 0, "exit code %s after closing" % code)
    finally:
        editor.kill()


def journey_undo_import():
    """Book menu -> Import of a file of three entries; Ctrl+Z takes the whole import back, Ctrl+Y brings it
    again."""
    win, unix = fresh("undo-import.xpb")
    file_win, file_unix = c_path("e2e-journeys", "undo-import.csv")
    make_book(win, 4, 1)
    before = details(win)
    with open(file_unix, "wb") as f:
        f.write("Zed Import,555 1000\r\nAmy Import,555 1001\r\nBo Import,555 1002\r\n".encode("utf-8"))
    editor = Editor("-f", win)
    try:
        main = wait_for(MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 5)
        focus(MAIN_TITLE)
        click(*main.centre(BOOK_MENU))
        time.sleep(0.5)
        # Undo, Redo (greyed, still reached by the arrow keys), New, Open, Save a copy, Import.
        keys(*(["Down"] * 6))
        screenshot("undo-import-menu")
        keys("Return")
        dialog = wait_for(IMPORT_TITLE, timeout=20)
        x, y, w, h = dialog.controls[FILE]["rect"]
        click(x + w // 2, y + h // 2)
        journeys.type_text(file_win)
        click(*dialog.centre(OK))
        # A file read whole needs no summary: the dialog closes.
        wait_gone(IMPORT_TITLE, timeout=30)
        wait_for(MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 8)
        imported = details(win)
        check(len(imported) == len(before) + 3, "the import added %d records" % (len(imported) - len(before)))

        focus(MAIN_TITLE)
        keys("ctrl+z")
        wait_for(MAIN_TITLE, timeout=30, condition=lambda w: len(w.list_rows()) == 5)
        check(details(win) == before, "after Ctrl+Z the book differs from before the import")
        keys("ctrl+y")
        wait_for(MAIN_TITLE, timeout=30, condition=lambda w: len(w.list_rows()) == 8)
        check(details(win) == imported, "after Ctrl+Y the book differs from after the import")
    finally:
        editor.kill()


def journey_undo_hebrew():
    """In Hebrew: a deletion undone with Ctrl+Z; the book menu with its mirrored Undo and Redo items."""
    prefix = os.path.join(journeys.BUILD, "wineprefix-he")
    env = dict(os.environ, WINEPREFIX=prefix, LANG="he_IL.UTF-8", LC_ALL="he_IL.UTF-8")
    saved = dict(os.environ)
    os.environ.update(env)
    journeys.PREFIX = prefix
    editor = None
    try:
        if not os.path.exists(os.path.join(prefix, "system.reg")):
            journeys.run(["wineboot", "-i"], timeout=300)
            journeys.run(["wine", "reg", "add", "HKCU\\Software\\Wine\\X11 Driver", "/v", "Managed", "/d", "N", "/f"],
                         timeout=120)
        win, unix = fresh("undo-hebrew.xpb")
        make_book(win, 4, 1)
        before = details(win)
        from journeys_exchange import he_il_text
        title = he_il_text(1707)
        editor = Editor("-f", win)
        main = wait_for(title, timeout=60, condition=lambda w: len(w.list_rows()) == 5)
        focus(title)
        x, y, w, h = main.controls[LIST]["rect"]
        click(x + w // 2, y + 30)
        keys("Delete")
        question = wait_for(he_il_text(REMOVE_ONE_TITLE), timeout=15)
        screenshot("undo-he-IL-question")
        click(*question.centre(1))
        wait_gone(he_il_text(REMOVE_ONE_TITLE))
        wait_for(title, timeout=30, condition=lambda w: len(w.list_rows()) == 4)
        focus(title)
        click(*main.centre(BOOK_MENU))
        time.sleep(0.8)
        screenshot("undo-he-IL-book-menu")
        keys("Escape")
        focus(title)
        keys("ctrl+z")
        wait_for(title, timeout=30, condition=lambda w: len(w.list_rows()) == 5)
        check(details(win) == before, "after Ctrl+Z in Hebrew the book differs from before")
        code = editor.close(title)
        check(code == 0, "exit code %s after closing" % code)
    finally:
        if editor:
            editor.kill()
        os.environ.clear()
        os.environ.update(saved)
        journeys.PREFIX = saved.get("WINEPREFIX", os.path.join(journeys.BUILD, "wineprefix"))
        subprocess.run(["wineserver", "-k"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)
