"""Journeys of the import/export dialog: the real editor, the book menu, real keys and clicks, the files and
books on disk afterwards, and screenshots of the dialog in en-US and he-IL."""
import os
import re
import subprocess
import time

import journeys
from journeys import (BOOK_MENU, LIST, MAIN_TITLE, Editor, JourneyFailed, c_path, check, click, dump_book, focus,
                      inspect, keys, make_book, screenshot, type_text, wait_for, wait_gone)

IMPORT_TITLE = "Import"
EXPORT_TITLE = "Export"
SUMMARY_START = "The import is finished"

# Controls of the import/export dialog.
FILE, RECORD_DELIM, FIELD_DELIM, FIELDS, MOVE_UP, MOVE_DOWN, OK = 1210, 1216, 1217, 1219, 1221, 1222, 1
RECORD_CUSTOM, FIELD_CUSTOM = 1224, 1225
PREVIEW = 1641

# Book menu items, top to bottom: Undo, Redo, New book, Open book, Save a copy, Import, Export, Find duplicates,
# Print, About.
IMPORT_ITEM, EXPORT_ITEM = 6, 7  # after Undo and Redo (greyed at start, still reached by the arrow keys)


def open_from_book_menu(main, item, title):
    focus(MAIN_TITLE)
    click(*main.centre(BOOK_MENU))
    keys(*(["Down"] * item))
    keys("Return")
    return wait_for(title, timeout=20)


def click_control(window, control, dx=None, dy=None):
    x, y, w, h = window.controls[control]["rect"]
    click(x + (w // 2 if dx is None else dx), y + (h // 2 if dy is None else dy))


def choose_custom(dialog, combo, position, text):
    """Opens the delimiter list, moves to its custom position with the arrow keys, and types the delimiter
    into the edit that appears beside it."""
    click_control(dialog, combo)
    keys(*(["Down"] * position))
    keys("Return")
    type_text(text)


def message_text(window):
    return " ".join(c["text"] for c in window.controls.values() if c["class"] == "Static" and c["text"])


def journey_import_dialog():
    """Book menu -> Import; type the path, choose ";" as a custom field delimiter, move the name below the
    fax number and uncheck the fields after it, OK; the summary counts the blank and the bad record, and the
    book holds the two good ones."""
    win, unix = c_path("e2e-journeys", "import.xpb")
    file_win, file_unix = c_path("e2e-journeys", "import-in.csv")
    os.makedirs(os.path.dirname(unix), exist_ok=True)
    if os.path.exists(unix):
        os.remove(unix)
    make_book(win, 3, 0)
    before = dump_book(win)
    with open(file_unix, "wb") as f:
        f.write("555 1000;Zed Import\r\n555-1001;Y\u00fcksel Import\r\n\r\nbad;Bad Fax\r\n".encode("utf-8"))
    editor = Editor("-f", win)
    try:
        main = wait_for(MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 3)
        dialog = open_from_book_menu(main, IMPORT_ITEM, IMPORT_TITLE)
        check(not dialog.controls[FIELD_CUSTOM]["visible"], "the custom field delimiter shows before it is chosen")
        click_control(dialog, FILE)
        type_text(file_win)
        choose_custom(dialog, FIELD_DELIM, 2, ";")
        dialog = wait_for(IMPORT_TITLE, condition=lambda w: w.controls[FIELD_CUSTOM]["visible"])
        # Uncheck mailbox, e-mail, phone and organisation from the bottom with the keyboard, then move the
        # name (first row) below the fax number.
        click_control(dialog, FIELDS, dy=4)
        keys("End", "space", "Up", "space", "Up", "space", "Up", "space", "Home")
        for _ in range(3):
            click_control(dialog, MOVE_DOWN)
        dialog = wait_for(IMPORT_TITLE)
        check(dialog.enabled(MOVE_UP) and dialog.enabled(MOVE_DOWN), "move buttons disabled with the name in the middle")
        screenshot("import-dialog", IMPORT_TITLE)
        click_control(dialog, OK)
        summary = wait_for(IMPORT_TITLE, timeout=20, condition=lambda w: message_text(w).startswith(SUMMARY_START))
        text = message_text(summary)
        # The inspect tool reports the first line of a text; the rest of the summary is checked in-process.
        check(text.endswith("2 added; 2 not added."), "unexpected summary: %s" % text)
        screenshot("import-summary", IMPORT_TITLE)
        buttons = [cid for cid, c in summary.controls.items() if c["class"] == "Button"]
        click(*summary.centre(buttons[0]))
        wait_gone(IMPORT_TITLE)
        wait_for(MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 5)
        after = dump_book(win)
        added = sorted(set(after) - set(before))
        check(added == ["Y\u00fcksel Import|5551001", "Zed Import|555 1000"], "imported entries: %s" % added)
    finally:
        editor.kill()


def journey_drop_import():
    """Drop a spreadsheet's semicolon CSV (ANSI, a header row) onto the window: the import dialog opens with it,
    its preview shows the records as they will be imported; OK adds them, and the summary adds up."""
    win, unix = c_path("e2e-journeys", "drop-import.xpb")
    file_win, file_unix = c_path("e2e-journeys", "Kontakte.csv")
    os.makedirs(os.path.dirname(unix), exist_ok=True)
    if os.path.exists(unix):
        os.remove(unix)
    make_book(win, 2, 0)
    with open(file_unix, "wb") as f:
        f.write("Vorname;Nachname;Fax;Firma\r\nJ\u00f6rg;M\u00fcller;030/555-1234;B\u00e4ckerei\r\n"
                "Anna;Berg;;\r\n".encode("cp1252"))
    editor = Editor("-f", win)
    dropper = os.path.join(journeys.BUILD, "xdnd_drop")
    try:
        main = wait_for(MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 2)
        wid = journeys.x_window(MAIN_TITLE)
        x, y = main.centre(LIST)
        r = journeys.run([dropper, wid, x, y, file_unix], timeout=30)
        check(r.returncode == 0, "drop failed: %s" % r.stderr.decode(errors="replace"))
        dialog = wait_for(IMPORT_TITLE, timeout=20, condition=lambda w: len(w.list_rows(PREVIEW)) == 2)
        check(dialog.controls[FILE]["text"].endswith("Kontakte.csv"), "the dropped file is not in the dialog")
        rows = dialog.list_rows(PREVIEW)
        check(rows[0].startswith("J\u00f6rg M\u00fcller"), "preview row: %s" % rows[0])
        preview_x = dialog.controls[PREVIEW]["rect"][0]
        check(preview_x > dialog.controls[FIELDS]["rect"][0], "the preview is not beside the choices")
        screenshot("import-preview", IMPORT_TITLE)
        click_control(dialog, OK)
        summary = wait_for(IMPORT_TITLE, timeout=20, condition=lambda w: message_text(w).startswith(SUMMARY_START))
        text = message_text(summary)
        check(text.endswith("1 added; 1 not added."), "unexpected summary: %s" % text)
        screenshot("import-summary-adds-up", IMPORT_TITLE)
        buttons = [cid for cid, c in summary.controls.items() if c["class"] == "Button"]
        click(*summary.centre(buttons[0]))
        wait_gone(IMPORT_TITLE)
        wait_for(MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 3)
        added = sorted(dump_book(win))
        check(any(e.startswith("J\u00f6rg M\u00fcller|0305551234") for e in added), "imported entries: %s" % added)
    finally:
        editor.kill()


def journey_export_dialog():
    """Book menu -> Export; type a path without extension, a custom record delimiter "#" and tab between
    fields, move the fax number above the name and uncheck the rest, OK; the file holds every entry (not the
    group) in that form."""
    win, unix = c_path("e2e-journeys", "export.xpb")
    out_win, out_unix = c_path("e2e-journeys", "export-out")
    os.makedirs(os.path.dirname(unix), exist_ok=True)
    for path in (unix, out_unix + ".csv"):
        if os.path.exists(path):
            os.remove(path)
    make_book(win, 6, 1)
    entries = [line for line in dump_book(win) if not line.startswith("[")]
    editor = Editor("-f", win)
    try:
        main = wait_for(MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 7)
        # The row chosen before the export stays chosen afterwards: the export changes nothing in the book.
        lx, ly, lw, lh = main.controls[LIST]["rect"]
        click(lx + 40, ly + 30)
        keys("Down", "Down")
        main = wait_for(MAIN_TITLE, condition=lambda w: len(w.selected_rows()) == 1 and w.selected_rows()[0] > 0)
        chosen = main.selected_rows()
        dialog = open_from_book_menu(main, EXPORT_ITEM, EXPORT_TITLE)
        check(dialog.controls[1400]["visible"], "no UTF-8 box for a current-format book")
        click_control(dialog, FILE)
        type_text(out_win)
        choose_custom(dialog, RECORD_DELIM, 2, "#")    # from CR LF (1) down to Custom (3)
        click_control(dialog, FIELD_DELIM)
        keys("Down", "Return")                          # Tab
        dialog = wait_for(EXPORT_TITLE)
        click_control(dialog, FIELDS, dy=4)
        keys("End", "space", "Up", "space", "Up", "space", "Up", "space", "Home", "Down")
        click_control(dialog, MOVE_UP)
        dialog = wait_for(EXPORT_TITLE, condition=lambda w: not w.enabled(MOVE_UP))
        screenshot("export-dialog", EXPORT_TITLE)
        click_control(dialog, OK)
        wait_gone(EXPORT_TITLE, timeout=20)
        check(os.path.exists(out_unix + ".csv"), "no file %s.csv" % out_win)
        with open(out_unix + ".csv", "rb") as f:
            written = f.read().decode("utf-8")
        records = written.split("#")
        check(records[-1] == "", "the last record has no delimiter: %r" % written[-20:])
        got = sorted("%s|%s" % tuple(reversed(r.split("\t"))) for r in records[:-1])
        check(got == entries, "exported %s, book holds %s" % (got, entries))
        main = wait_for(MAIN_TITLE)
        check(main.selected_rows() == chosen, "selection after the export %s, before %s" % (main.selected_rows(), chosen))
    finally:
        editor.kill()


def he_il_text(text_id):
    with open(os.path.join(journeys.HERE, "..", "..", "libs", "texts", "he-IL", "texts.rc"), encoding="utf-8") as f:
        for line in f:
            m = re.match(r'\s*%d,\s*"(.*)"' % text_id, line)
            if m:
                return m.group(1)
    raise JourneyFailed("no text %d in the he-IL library" % text_id)


def journey_exchange_hebrew():
    """The import and export dialogs of an editor whose Wine runs in Hebrew (its own prefix and wineserver):
    mirrored, with the Hebrew texts; screenshots of both."""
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
        win, unix = c_path("e2e-journeys", "hebrew.xpb")
        os.makedirs(os.path.dirname(unix), exist_ok=True)
        if os.path.exists(unix):
            os.remove(unix)
        make_book(win, 4, 1)
        file_win, file_unix = c_path("e2e-journeys", "hebrew-in.csv")
        with open(file_unix, "wb") as f:
            f.write("Name,Fax\r\n\u05e9\u05e8\u05d4 \u05dc\u05d5\u05d9,03-5551234\r\nDavid,\r\n".encode("utf-8"))
        title = he_il_text(1707)
        editor = Editor("-f", win)
        main = wait_for(title, timeout=60, condition=lambda w: len(w.list_rows()) == 5)
        for item, text_id, name in ((IMPORT_ITEM, 613, "import"), (EXPORT_ITEM, 1234, "export")):
            caption = he_il_text(text_id)
            focus(title)
            click(*main.centre(BOOK_MENU))
            keys(*(["Down"] * item))
            keys("Return")
            dialog = wait_for(caption, timeout=20)
            list_x = dialog.controls[FIELDS]["rect"][0]
            button_x = dialog.controls[MOVE_UP]["rect"][0]
            check(button_x < list_x, "the %s dialog is not mirrored (move buttons right of the list)" % name)
            if name == "import":
                # The preview stands left of the choices, its rows from the file given.
                click_control(dialog, FILE)
                type_text(file_win)
                keys("Tab")
                dialog = wait_for(caption, timeout=20, condition=lambda w: len(w.list_rows(PREVIEW)) == 2)
                check(dialog.controls[PREVIEW]["rect"][0] < list_x, "the preview is not left of the choices")
            screenshot("%s-dialog-he-IL" % name, caption)
            focus(caption)
            keys("Escape")
            wait_gone(caption)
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
