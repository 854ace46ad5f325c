"""Journeys at 96 and 144 dpi: every dialog of the editor shown at both resolutions, with its screenshot in
the build folder (e2e-dpi-<dpi>-<dialog>.png), checked for controls cut off by the dialog's edge and for
image buttons that grow with the resolution."""
import os

from journeys import (ABOUT_TITLE, BOOK_MENU, CONVERT_TITLE, DUPLICATE_ENTRY_TITLE, MAIN_TITLE, Editor, c_path,
                      check, click, focus, keys, make_book, screenshot, type_text, wait_for, wait_gone)
from journeys_mainux import ACCENT_BOOK, forget_window_size, make_described_book, set_dpi

NEW_ENTRY_TITLE = "New Entry"
NEW_GROUP_TITLE = "New Group"
ADD_MEMBERS_TITLE = "Add Members to Group"
IMPORT_TITLE = "Import"
GROUP_ADD = 1046
HELP = 9
IMPEXP_HELP = 1396
# Book menu items, top to bottom: New book, Open book, Save a copy, Import, Export, the recent books, About.
# A negative item counts from the bottom (About is the last, whatever the recent books are).
IMPORT_ITEM, ABOUT_ITEM = 6, -1  # Import after Undo, Redo, New, Open, Save a copy


def scaled(pixels, dpi):
    """A length of pixels at 96 dpi at another resolution, rounded as the program rounds it (MulDiv)."""
    return (pixels * dpi + 48) // 96


def look_at(dpi, name, title, buttons=()):
    """Screenshot of the dialog; every visible control lies inside it, and each image button (control id,
    width and height at 96 dpi) has its size at this resolution."""
    window = wait_for(title, timeout=20)
    screenshot("dpi-%d-%s" % (dpi, name), title)
    wx, wy, ww, wh = window.rect
    for cid, control in window.controls.items():
        if not control["visible"]:
            continue
        x, y, w, h = control["rect"]
        check(x >= wx and y >= wy and x + w <= wx + ww and y + h <= wy + wh,
              "%s at %d dpi: control %d %s cut off by the dialog %s" % (name, dpi, cid, control["rect"], window.rect))
    for cid, width, height in buttons:
        size = window.controls[cid]["rect"][2:]
        check(size == (scaled(width, dpi), scaled(height, dpi)),
              "%s at %d dpi: image button %d is %s" % (name, dpi, cid, size))
    return window


def open_from_book_menu(main, item, title):
    focus(MAIN_TITLE)
    click(*main.centre(BOOK_MENU))
    keys(*(["Down"] * item if item > 0 else ["Up"] * -item))
    keys("Return")
    return wait_for(title, timeout=20)


def journey_dpi_dialogs_at_96_and_144_dpi():
    """The conversion prompt, the entry editor, the message dialog (a duplicate entry), the group editor, the
    add-members dialog, the import dialog and the About box at 96 and at 144 dpi."""
    win, unix = c_path("e2e-dpi", "Sample.xpb")
    make_described_book(win, unix, ACCENT_BOOK)
    old_win, old_unix = c_path("e2e-dpi", "old.pb")
    for leftover in (old_unix, old_unix[:-2] + "xpb"):
        if os.path.exists(leftover):
            os.remove(leftover)
    make_book(old_win, 3, 1, old=True)
    try:
        for dpi in (96, 144):
            set_dpi(dpi if dpi != 96 else None)
            forget_window_size()

            editor = Editor("-f", old_win)
            try:
                prompt = look_at(dpi, "conversion-prompt", CONVERT_TITLE, [(HELP, 21, 22)])
                click(*prompt.centre(7))  # No: the old book stays as it is
                wait_for(MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 4)
                editor.close()
            finally:
                editor.kill()

            editor = Editor("-f", win)
            try:
                main = wait_for(MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 8)
                focus(MAIN_TITLE)
                keys("ctrl+r")
                look_at(dpi, "new-entry", NEW_ENTRY_TITLE, [(HELP, 21, 22)])
                type_text("Adams, Alice")
                keys("Tab")
                type_text("+49 30 5550006")
                keys("Return")
                message = look_at(dpi, "message", DUPLICATE_ENTRY_TITLE)
                buttons = [cid for cid, c in message.controls.items() if c["class"] == "Button"]
                click(*message.centre(buttons[0]))
                wait_gone(DUPLICATE_ENTRY_TITLE)
                focus(NEW_ENTRY_TITLE)
                keys("Escape")
                wait_gone(NEW_ENTRY_TITLE)

                focus(MAIN_TITLE)
                keys("ctrl+g")
                group = look_at(dpi, "new-group", NEW_GROUP_TITLE, [(HELP, 21, 22), (GROUP_ADD, 21, 22)])
                click(*group.centre(GROUP_ADD))
                look_at(dpi, "add-members", ADD_MEMBERS_TITLE, [(HELP, 21, 22), (GROUP_ADD, 21, 22)])
                focus(ADD_MEMBERS_TITLE)
                keys("Escape")
                wait_gone(ADD_MEMBERS_TITLE)
                focus(NEW_GROUP_TITLE)
                keys("Escape")
                wait_gone(NEW_GROUP_TITLE)

                open_from_book_menu(main, IMPORT_ITEM, IMPORT_TITLE)
                look_at(dpi, "import", IMPORT_TITLE, [(IMPEXP_HELP, 24, 25)])
                focus(IMPORT_TITLE)
                keys("Escape")
                wait_gone(IMPORT_TITLE)

                open_from_book_menu(main, ABOUT_ITEM, ABOUT_TITLE)
                about = look_at(dpi, "about", ABOUT_TITLE)
                click(*about.centre(1))
                wait_gone(ABOUT_TITLE)
                code = editor.close()
                check(code == 0, "exit code %s after closing at %d dpi" % (code, dpi))
            finally:
                editor.kill()
    finally:
        set_dpi(None)
