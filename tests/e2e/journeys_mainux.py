"""Journeys of the main window as a user meets it: the search prompt, sorting, focus and selection, the keys,
the title, resizing, messages, and screenshots in every language (normal and maximised)."""
import os
import subprocess
import time

from journeys import (BIN, BUILD, EDITOR, LIST, MAIN_TITLE, ABOUT_TITLE, OPEN_DIALOG_TITLE, OPEN_FAILED_TITLE,
                      SEARCH, BOOK_MENU, TOOL, Editor, JourneyFailed, c_path, check, click, dump_book, focus,
                      inspect, keys, make_book, run, screenshot, type_text, wait_for, wait_gone, xdotool)

CONFIRM_DELETE_TITLE = "Confirm Delete"

# A book whose names start with accented letters, so that the sort shows where they stand.
ACCENT_BOOK = """format: current
entry: Zeller, Zoe
  fax: +49 30 5550001
entry: Elias, Eva
  fax: +49 30 5550002
entry: \u00c9mile, Paul
  fax: +49 30 5550003
entry: Celik, Can
  fax: +49 30 5550004
entry: \u00c7elik, Deniz
  fax: +49 30 5550005
entry: Adams, Alice
  fax: +49 30 5550006
entry: Brandt, Bea
  fax: +49 30 5550007
entry: Fischer, Fritz
  fax: +49 30 5550008
"""


def make_described_book(win, unix, description):
    """Writes a book from a description with pbtool (the store library's own tool)."""
    os.makedirs(os.path.dirname(unix), exist_ok=True)
    if os.path.exists(unix):
        os.remove(unix)
    with open(unix + ".txt", "w", encoding="utf-8") as f:
        f.write(description)
    r = run(["wine", os.path.join(BIN, "pbtool.exe"), "make", win, win + ".txt"])
    check(r.returncode == 0, "pbtool make failed: %s" % r.stderr.decode(errors="replace"))


def names(window):
    return [row.split("|")[0] for row in window.list_rows()]


def clipboard():
    """The clipboard's text with CR LF line ends made plain new lines (the tool's output is in text mode)."""
    r = run(["wine", TOOL, "clipboard"])
    text = r.stdout.decode("utf-8", errors="replace") if r.returncode == 0 else ""
    return text.replace("\r", "")


def header_point(window, column):
    x, y, w, h = window.controls[LIST]["rect"]
    return x + w // 4 + column * (w // 2), y + 10


def selected_names(window):
    rows = window.list_rows()
    return [rows[i].split("|")[0] for i in window.selected_rows()]


def journey_mainux_sort_search_and_keys():
    """Locale order with the sort arrow kept while typing; the prompt is never content; Esc clears the search,
    Ctrl+F goes to it; Ctrl+A, Ctrl+C, Del with Cancel and with OK, and the context menu's Copy."""
    win, unix = c_path("e2e-journeys", "keys.xpb")
    make_described_book(win, unix, ACCENT_BOOK)
    editor = Editor("-f", win)
    try:
        main = wait_for(MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 8)
        check(main.title == "keys.xpb - " + MAIN_TITLE, "the title does not name the book: %r" % main.title)
        check(main.controls[SEARCH]["text"] == "", "the search field has content: %r" % main.controls[SEARCH]["text"])
        order = names(main)
        check(order[0] == "Adams, Alice" and order[-1] == "Zeller, Zoe", "not sorted as people read: %s" % order)
        check(abs(order.index("Celik, Can") - order.index("\u00c7elik, Deniz")) == 1, "C cedilla not beside C: %s" % order)
        check(order.index("\u00c9mile, Paul") == order.index("Elias, Eva") + 1, "E acute not after Elias: %s" % order)

        # The prompt is a cue banner: clicking into the field and typing gives just what was typed.
        click(*main.centre(SEARCH))
        type_text("Fisch")
        main = wait_for(MAIN_TITLE, condition=lambda w: names(w) == ["Fischer, Fritz"])
        check(main.controls[SEARCH]["text"] == "Fisch", "search field holds %r" % main.controls[SEARCH]["text"])
        # Esc in the search field clears it: every row is back.
        keys("Escape")
        main = wait_for(MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 8 and w.controls[SEARCH]["text"] == "")

        # A click on the name header sorts descending; typing keeps that order.
        click(*header_point(main, 0))
        main = wait_for(MAIN_TITLE, condition=lambda w: names(w)[0] == "Zeller, Zoe")
        click(*main.centre(SEARCH))
        type_text("e")
        main = wait_for(MAIN_TITLE, condition=lambda w: 0 < len(w.list_rows()) < 8)
        narrowed = names(main)
        check(narrowed == sorted(narrowed, key=lambda n: n.replace("\u00c9", "E").replace("\u00c7", "C").lower(),
                                 reverse=True), "typing lost the descending order: %s" % narrowed)
        keys("Escape")
        main = wait_for(MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 8)
        check(names(main)[0] == "Zeller, Zoe", "clearing the search lost the order: %s" % names(main))
        click(*header_point(main, 0))
        main = wait_for(MAIN_TITLE, condition=lambda w: names(w)[0] == "Adams, Alice")

        # Ctrl+F from the list goes to the search field.
        x, y, w, h = main.controls[LIST]["rect"]
        click(x + w // 4, y + 30)
        keys("ctrl+f")
        type_text("Bra")
        main = wait_for(MAIN_TITLE, condition=lambda w: names(w) == ["Brandt, Bea"])
        keys("Escape")
        main = wait_for(MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 8)

        # Ctrl+A selects every row, Ctrl+C copies them as "name<tab>fax" lines.
        click(x + w // 4, y + 30)
        keys("ctrl+a")
        main = wait_for(MAIN_TITLE, condition=lambda w: len(w.selected_rows()) == 8)
        keys("ctrl+c")
        time.sleep(0.5)
        lines = clipboard().splitlines()
        check(len(lines) == 8 and lines[0] == "Adams, Alice\t+49 30 5550006", "clipboard after Ctrl+C: %r" % lines)

        # Del on the second row: Cancel keeps it selected, OK deletes it and selects the row after it.
        click(x + w // 4, y + 30)
        keys("Down")
        main = wait_for(MAIN_TITLE, condition=lambda w: w.selected_rows() == [1])
        second, third = names(main)[1], names(main)[2]
        keys("Delete")
        question = wait_for(CONFIRM_DELETE_TITLE, timeout=15)
        click(*question.centre(2))
        wait_gone(CONFIRM_DELETE_TITLE)
        main = wait_for(MAIN_TITLE)
        check(selected_names(main) == [second], "Cancel changed the selection: %s" % selected_names(main))
        focus(MAIN_TITLE)
        keys("Delete")
        question = wait_for(CONFIRM_DELETE_TITLE, timeout=15)
        click(*question.centre(1))
        wait_gone(CONFIRM_DELETE_TITLE)
        main = wait_for(MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 7)
        check(selected_names(main) == [third], "after the deletion %s is selected, not %s" % (selected_names(main), third))
        check(all(not line.startswith(second + "|") for line in dump_book(win)), "%s is still in the book" % second)
        # The focus stayed on the list: Down moves the selection on.
        keys("Down")
        main = wait_for(MAIN_TITLE, condition=lambda w: w.selected_rows() == [2])

        # Right-click on the first row: the context menu's third item copies it.
        xdotool("mousemove", "--sync", x + w // 4, y + 30)
        xdotool("click", 3)
        time.sleep(0.8)
        screenshot("mainux-context-menu")
        keys("Down")
        keys("Down")
        keys("Down")
        keys("Return")
        time.sleep(0.5)
        check(clipboard().splitlines() == ["Adams, Alice\t+49 30 5550006"], "context menu Copy gave %r" % clipboard())
        code = editor.close()
        check(code == 0, "exit code %s after closing" % code)
    finally:
        editor.kill()


def journey_mainux_other_book_starts_unsearched():
    """A search typed in one book is not carried to the next book opened (Ctrl+O)."""
    first_win, first_unix = c_path("e2e-journeys", "first-searched.xpb")
    second_win, _ = c_path("e2e-journeys", "second-searched.xpb")
    os.makedirs(os.path.dirname(first_unix), exist_ok=True)
    make_book(first_win, 20, 0)
    make_book(second_win, 12, 1)
    editor = Editor("-f", first_win)
    try:
        main = wait_for(MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 20)
        click(*main.centre(SEARCH))
        type_text("Ada")
        wait_for(MAIN_TITLE, condition=lambda w: 0 < len(w.list_rows()) < 20)
        keys("ctrl+o")
        wait_for(OPEN_DIALOG_TITLE, timeout=20)
        focus(OPEN_DIALOG_TITLE)
        type_text(second_win)
        keys("Return")
        wait_gone(OPEN_DIALOG_TITLE)
        main = wait_for(MAIN_TITLE, condition=lambda w: w.title.startswith("second-searched.xpb"))
        main = wait_for(MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 13)
        check(main.controls[SEARCH]["text"] == "", "the search carried over: %r" % main.controls[SEARCH]["text"])
        code = editor.close()
        check(code == 0, "exit code %s after closing" % code)
    finally:
        editor.kill()


def journey_mainux_resize_and_restore():
    """Dragging the corner grows the list and keeps the buttons at the bottom; the size comes back at the next
    start; a double-click on the caption maximises."""
    win, unix = c_path("e2e-journeys", "resize.xpb")
    os.makedirs(os.path.dirname(unix), exist_ok=True)
    make_book(win, 60, 2)
    editor = Editor("-f", win)
    try:
        main = wait_for(MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 62)
        wx, wy, ww, wh = main.rect
        list_before = main.controls[LIST]["rect"]
        help_before = main.controls[9]["rect"]
        # Drag the bottom-right corner 200 pixels right and 150 down.
        xdotool("mousemove", "--sync", wx + ww - 3, wy + wh - 3)
        xdotool("mousedown", 1)
        time.sleep(0.3)
        xdotool("mousemove", "--sync", wx + ww + 100, wy + wh + 75)
        xdotool("mousemove", "--sync", wx + ww + 197, wy + wh + 147)
        time.sleep(0.3)
        xdotool("mouseup", 1)
        main = wait_for(MAIN_TITLE, condition=lambda w: w.rect[2] > ww + 150)
        lx, ly, lw, lh = main.controls[LIST]["rect"]
        check(lw - list_before[2] == main.rect[2] - ww and lh - list_before[3] == main.rect[3] - wh,
              "the list did not grow with the window: %s -> %s" % (list_before, main.controls[LIST]["rect"]))
        check(main.controls[9]["rect"][1] - help_before[1] == main.rect[3] - wh, "the buttons left the bottom edge")
        size = main.rect[2:]
        screenshot("mainux-resized", MAIN_TITLE)
        code = editor.close()
        check(code == 0, "exit code %s after closing" % code)

        editor = Editor("-f", win)
        main = wait_for(MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 62)
        check(main.rect[2:] == size, "size not restored: %s, closed at %s" % (main.rect[2:], size))
        # Maximise with a double-click on the caption.
        xdotool("mousemove", "--sync", main.rect[0] + main.rect[2] // 2, main.rect[1] + 10)
        xdotool("click", "--repeat", 2, "--delay", 80, 1)
        main = wait_for(MAIN_TITLE, condition=lambda w: w.rect[2] > size[0] + 100)
        code = editor.close()
        check(code == 0, "exit code %s after closing" % code)
    finally:
        editor.kill()


def journey_mainux_messages_fit():
    """A book that does not exist is reported as missing, and Escape closes that message; Escape closes the
    About box."""
    missing_win, _ = c_path("e2e-journeys", "no-such-book.xpb")
    forget_window_size()
    editor = Editor("-f", missing_win)
    try:
        box = wait_for(OPEN_FAILED_TITLE, timeout=20)
        text = " ".join(c["text"] for c in box.controls.values() if c["class"] == "Static")
        check("does not exist" in text and missing_win in text, "message for a missing book: %r" % text)
        check("damaged" not in text, "a missing book is called damaged: %r" % text)
        focus(OPEN_FAILED_TITLE)
        keys("Escape")
        wait_gone(OPEN_FAILED_TITLE)
        main = wait_for(MAIN_TITLE)
        click(*main.centre(BOOK_MENU))
        keys("Up")
        keys("Return")
        wait_for(ABOUT_TITLE, timeout=15)
        focus(ABOUT_TITLE)
        keys("Escape")
        wait_gone(ABOUT_TITLE)
        code = editor.close()
        check(code == 0, "exit code %s after closing" % code)
    finally:
        editor.kill()


def forget_window_size():
    """Removes the size the main window wrote when it last closed: the next start has the template's size."""
    run(["wine", "reg", "delete", "HKCU\\Software\\Pellam\\PhoneBookEditor", "/f"])


def start_in_language(language, *args):
    """An editor run whose Wine process has the given user interface language (LANG, as a Linux locale)."""
    editor = Editor.__new__(Editor)
    environment = dict(os.environ, LANG=language + ".UTF-8", LC_ALL=language + ".UTF-8")
    editor.process = subprocess.Popen(["wine", TOOL, "run", EDITOR, *args], stdin=subprocess.DEVNULL,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=environment)
    return editor


def journey_mainux_screenshots_in_every_language():
    """The main window in en-US, de-DE and he-IL, normal and maximised: build/e2e-mainux-<language>-*.png."""
    win, unix = c_path("e2e-journeys", "Sample.xpb")
    make_described_book(win, unix, ACCENT_BOOK)
    titles = {"en_US": "Sample.xpb - Fax Phone Book", "de_DE": "Sample.xpb - Fax-Telefonbuch",
              "he_IL": "\u202aSample.xpb\u202c - \u05e1\u05e4\u05e8 \u05d8\u05dc\u05e4\u05d5\u05e0\u05d9\u05dd \u05dc\u05e4\u05e7\u05e1"}
    for language, title in titles.items():
        forget_window_size()
        editor = start_in_language(language, "-f", win)
        try:
            main = wait_for(title, condition=lambda w: len(w.list_rows()) == 8)
            screenshot("mainux-%s-normal" % language, title)
            xdotool("mousemove", "--sync", main.rect[0] + main.rect[2] // 2, main.rect[1] + 10)
            xdotool("click", "--repeat", 2, "--delay", 80, 1)
            wait_for(title, condition=lambda w: w.rect[2] > main.rect[2] + 100)
            screenshot("mainux-%s-maximised" % language, title)
            code = editor.close(title)
            check(code == 0, "exit code %s after closing (%s)" % (code, language))
        finally:
            editor.kill()


def set_dpi(dpi):
    """The resolution the next Wine programs of this prefix start with (None: the default, 96 dpi)."""
    for key in ("HKCU\\Control Panel\\Desktop", "HKCC\\Software\\Fonts"):
        if dpi:
            run(["wine", "reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f"])
        else:
            run(["wine", "reg", "delete", key, "/v", "LogPixels", "/f"])


def journey_mainux_screenshots_at_96_and_144_dpi():
    """The main window at 96 and at 144 dpi: build/e2e-mainux-<dpi>dpi.png; at 144 dpi every control is larger
    and the image buttons are 32 x 33 pixels (21 x 22 at 96 dpi), none cut off by the window's edge."""
    win, unix = c_path("e2e-journeys", "Sample.xpb")
    make_described_book(win, unix, ACCENT_BOOK)
    sizes = {}
    try:
        for dpi in (96, 144):
            set_dpi(dpi if dpi != 96 else None)
            forget_window_size()
            editor = Editor("-f", win)
            try:
                main = wait_for(MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 8)
                screenshot("mainux-%ddpi" % dpi, MAIN_TITLE)
                sizes[dpi] = main
                wx, wy, ww, wh = main.rect
                for cid, control in main.controls.items():
                    x, y, w, h = control["rect"]
                    check(x + w <= wx + ww and y + h <= wy + wh, "control %d cut off at %d dpi" % (cid, dpi))
                code = editor.close()
                check(code == 0, "exit code %s after closing at %d dpi" % (code, dpi))
            finally:
                editor.kill()
    finally:
        set_dpi(None)
    help96, help144 = sizes[96].controls[9]["rect"], sizes[144].controls[9]["rect"]
    check(help96[2:] == (21, 22), "help button at 96 dpi is %s" % (help96[2:],))
    check(help144[2:] == (32, 33), "help button at 144 dpi is %s" % (help144[2:],))
    check(sizes[144].controls[LIST]["rect"][2] > sizes[96].controls[LIST]["rect"][2] * 1.3, "the list did not scale")
