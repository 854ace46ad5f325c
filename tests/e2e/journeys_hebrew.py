"""Journeys of the main window and its dialogs in Hebrew (he-IL): the conversion prompt, the count and the
empty list, the book menu, the delete question, the entry editor's arrows and the About box, each with a
screenshot (build/e2e-he-*.png) for a look at its reading order."""
import os
import re
import subprocess

import journeys
from journeys import (BOOK_MENU, LIST, SEARCH, Editor, c_path, check, click, focus, keys, make_book, screenshot,
                      type_text, wait_for, wait_gone, xdotool)

COUNT = 1580        # the count below the list
ENTRY_PREVIOUS, ENTRY_NEXT = 1248, 1250


def he_text(text_id):
    """A text of the he-IL library as its .rc files hold it."""
    folder = os.path.join(journeys.HERE, "..", "..", "libs", "texts", "he-IL")
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            for line in f:
                m = re.match(r'\s*%d,\s*"(.*)"' % text_id, line)
                if m:
                    return m.group(1).replace('""', '"')
    raise journeys.JourneyFailed("no text %d in the he-IL library" % text_id)


def start_in_hebrew(*args):
    editor = Editor.__new__(Editor)
    environment = dict(os.environ, LANG="he_IL.UTF-8", LC_ALL="he_IL.UTF-8")
    editor.process = subprocess.Popen(["wine", journeys.TOOL, "run", journeys.EDITOR, *args], stdin=subprocess.DEVNULL,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=environment)
    return editor


def journey_hebrew_main_window_and_dialogs():
    """An old-format book opened in Hebrew: the conversion prompt (No keeps the old book), the main window with
    its count, a search that finds nothing, the book menu, the delete question, the entry editor and About."""
    win, unix = c_path("e2e-journeys", "he-office.pb")
    os.makedirs(os.path.dirname(unix), exist_ok=True)
    sibling = unix[:-2] + "xpb"
    if os.path.exists(sibling):
        os.remove(sibling)
    make_book(win, 6, 1, old=True)
    main_title = he_text(1707)
    editor = start_in_hebrew("-f", win)
    try:
        prompt = wait_for(he_text(3808), timeout=60)
        screenshot("he-conversion-prompt", he_text(3808))
        click(*prompt.centre(7))    # No: the old book stays open
        main = wait_for(main_title, timeout=30, condition=lambda w: len(w.list_rows()) == 7)
        count = main.controls[COUNT]
        check(count["visible"] and count["text"].startswith("7 "), "count below the list: %r" % count["text"])
        list_x = main.controls[LIST]["rect"][0]
        check(count["rect"][0] < list_x + main.controls[LIST]["rect"][2] // 2,
              "the count is not on the left-hand side of a right-to-left window")
        screenshot("he-main-window", main_title)

        focus(main_title)
        click(*main.centre(SEARCH))
        type_text("zzz")
        main = wait_for(main_title, condition=lambda w: len(w.list_rows()) == 0)
        screenshot("he-main-window-no-match", main_title)
        keys("Escape")
        main = wait_for(main_title, condition=lambda w: len(w.list_rows()) == 7)

        # The book menu, the pointer resting on its button.
        click(*main.centre(BOOK_MENU))
        screenshot("he-book-menu")
        keys("Escape")

        # The delete question for the first entry.
        names = [r.split("|")[0] for r in main.list_rows()]
        first_entry = next(i for i, n in enumerate(names) if not n.startswith("["))
        x, y, w, h = main.controls[LIST]["rect"]
        focus(main_title)
        click(x + w // 2, y + 30)
        for _ in range(first_entry):
            keys("Down")
        keys("Delete")
        wait_for(he_text(3035), timeout=15)
        screenshot("he-delete-question", he_text(3035))
        keys("Escape")
        wait_gone(he_text(3035))

        # The entry editor: Previous points right, Next left.
        focus(main_title)
        keys("ctrl+e")
        entry = wait_for(he_text(4157), timeout=15)
        check(entry.controls[ENTRY_NEXT]["rect"][0] < entry.controls[ENTRY_PREVIOUS]["rect"][0],
              "Next is not left of Previous in a right-to-left editor")
        screenshot("he-entry-editor", he_text(4157))
        keys("Escape")
        wait_gone(he_text(4157))

        # About, the book menu's last item.
        main = wait_for(main_title)
        click(*main.centre(BOOK_MENU))
        keys("Up")
        keys("Return")
        about = wait_for(he_text(3225), timeout=15)
        screenshot("he-about-box", he_text(3225))
        click(*about.centre(1))
        wait_gone(he_text(3225))
        code = editor.close(main_title)
        check(code == 0, "exit code %s after closing" % code)
    finally:
        editor.kill()
