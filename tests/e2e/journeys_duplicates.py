"""Journeys of duplicates: a number typed in the national form finds its international form; Find
Duplicates lists a person entered twice, the merge keeps the values chosen, and the book holds exactly that."""
import os

from journeys import (PBTOOL, book_details as details, BOOK_MENU, LIST, MAIN_TITLE, SEARCH, Editor, c_path, check, click, focus, keys, run, screenshot,
                      tool, type_text, wait_for, wait_gone)

DUPLICATES_TITLE = "Duplicates"
# Controls of the duplicates dialog.
GROUPS, ENTRIES, FAX_CHOICE, MERGE = 1501, 1503, 1508, 1519


def make_list(win_path, *items):
    """A current-format book of the items, each "name|fax|organisation" (an entry) or "[name]:i,j" (a group of
    the entries at those places, from 0), written with the store's own tool."""
    entries, lines = [], ["format: current"]
    for item in items:
        if item.startswith("["):
            name, _, members = item[1:].partition("]:")
            lines.append("group: " + name)
            for i in (int(m) for m in members.split(",") if m):
                lines.append("  member: %s | %s" % entries[i])
        else:
            name, fax, organisation = (item.split("|") + ["", ""])[:3]
            entries.append((name, fax))
            lines.append("entry: " + name)
            if fax:
                lines.append("  fax: " + fax)
            if organisation:
                lines.append("  organisation: " + organisation)
    r = run(["wine", PBTOOL, "make", win_path], input=("\n".join(lines) + "\n").encode("utf-8"))
    check(r.returncode == 0, "cannot make %s: %s" % (win_path, r.stderr.decode(errors="replace")))


def choose_region(region):
    """The region of national numbers, as the duplicates dialog remembers it for the user."""
    r = run(["wine", "reg", "add", "HKCU\\Software\\Pellam\\PhoneBookEditor", "/v", "NumberRegion", "/d", region,
             "/f"])
    check(r.returncode == 0, "cannot set the region: %s" % r.stderr.decode(errors="replace"))


def journey_find_and_merge_duplicates():
    win, unix = c_path("e2e-journeys", "duplicates.xpb")
    os.makedirs(os.path.dirname(unix), exist_ok=True)
    make_list(win, "Smith, John|030 5550951|Acme", "John Smith|+49 30 5550951|", "Lee|040 888|",
              "[Customers]:1,2")
    choose_region("DE")
    editor = Editor("-f", win)
    try:
        main = wait_for(MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 4)
        # The national form finds both Smiths.
        click(*main.centre(SEARCH))
        type_text("030 5550951")
        main = wait_for(MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 2)
        keys("ctrl+a", "BackSpace")
        main = wait_for(MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 4)

        click(*main.centre(BOOK_MENU))
        keys("d")
        dialog = wait_for(DUPLICATES_TITLE, condition=lambda w: GROUPS in w.controls and len(w.list_rows(GROUPS)) == 1)
        check(len(dialog.list_rows(ENTRIES)) == 2, "the group does not list both entries: %r" % dialog.list_rows(ENTRIES))
        screenshot("duplicates", DUPLICATES_TITLE)
        # Keep the first entry ("Smith, John", Acme) with the international number of the second.
        click(*dialog.centre(FAX_CHOICE))
        keys("Down", "Return")
        click(*dialog.centre(MERGE))
        keys("Return")  # the question before the merge
        wait_for(DUPLICATES_TITLE, condition=lambda w: GROUPS in w.controls and len(w.list_rows(GROUPS)) == 0)
        keys("Escape")
        wait_for(MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 3)
        check(editor.close() == 0, "the editor did not end cleanly")
    finally:
        editor.kill()
        choose_region("")
    held = details(win)
    check(held == sorted(["Smith, John|+49 30 5550951|Acme|||", "Lee|040 888||||", "[Customers]:Lee,Smith, John"]),
          "the book holds %r" % held)


def journey_duplicates_in_hebrew():
    """The duplicates dialog in he-IL, laid out right to left: build/e2e-duplicates-he_IL.png."""
    from journeys_mainux import start_in_language
    win, unix = c_path("e2e-journeys", "duplicates-he.xpb")
    os.makedirs(os.path.dirname(unix), exist_ok=True)
    make_list(win, "\u05db\u05d4\u05df, \u05de\u05e9\u05d4|03-555-1234|", "\u05de\u05e9\u05d4 \u05db\u05d4\u05df|+972 3-555-1234|",
              "Lee|040 888|")
    choose_region("IL")
    title = "\u202aduplicates-he.xpb\u202c - \u05e1\u05e4\u05e8 \u05d8\u05dc\u05e4\u05d5\u05e0\u05d9\u05dd \u05dc\u05e4\u05e7\u05e1"
    editor = start_in_language("he_IL", "-f", win)
    try:
        main = wait_for(title, condition=lambda w: len(w.list_rows()) == 3)
        click(*main.centre(BOOK_MENU))
        # The ninth item of the book menu (Undo, Redo, New, Open, Save a copy, Import, Export, Export selected,
        # Find duplicates; the arrow keys pass the separators and stop on greyed items).
        keys(*(["Down"] * 9), "Return")
        hebrew_title = "\u05db\u05e4\u05d9\u05dc\u05d5\u05d9\u05d5\u05ea"
        dialog = wait_for(hebrew_title, condition=lambda w: GROUPS in w.controls and len(w.list_rows(GROUPS)) == 1)
        check(len(dialog.list_rows(ENTRIES)) == 2, "the group does not list both entries: %r" % dialog.list_rows(ENTRIES))
        screenshot("duplicates-he_IL", hebrew_title)
        keys("Escape")
        wait_gone(hebrew_title)
        check(editor.close(title) == 0, "the editor did not end cleanly")
    finally:
        editor.kill()
        choose_region("")
