"""Journeys of the entry editor, the group editor and the add-members dialog: the real editor under Wine,
driven with real keys and clicks, checked through what its windows show and what the book holds."""
import os
import time

from journeys import (book_details as details, DUPLICATE_ENTRY_TITLE, EDIT, LIST, MAIN_TITLE, SEARCH, Editor, answer_message, c_path, check,
                      click, focus, inspect, keys, make_book, screenshot, type_text, wait_for, wait_gone,
                      xdotool)

NEW_ENTRY_TITLE = "New Entry"
EDIT_ENTRY_TITLE = "Edit Entry"
NEW_GROUP_TITLE = "New Group"
EDIT_GROUP_TITLE = "Edit Group"
ADD_MEMBERS_TITLE = "Add Members to Group"
REQUIRED_TITLE = "Required Information Missing"
FULL_TITLE = "Phone Book Full"

# The same windows in the he-IL text library.
HE_MAIN_TITLE = "ספר טלפונים לפקס"
HE_TITLES = {"new-entry": "רשומה חדשה", "edit-entry": "עריכת רשומה", "new-group": "קבוצה חדשה",
             "edit-group": "עריכת קבוצה", "add-members": "הוספת חברים לקבוצה"}

# Controls of the editors.
ENTRY_NAME, ENTRY_FAX, ENTRY_ORGANISATION, ENTRY_NEXT = 1226, 1227, 1228, 1250
GROUP_NAME, GROUP_MEMBERS, GROUP_ADD = 1259, 1262, 1046
ADD_SEARCH, ADD_ENTRIES, ADD_MEMBERS, ADD_ADD, ADD_REMOVE = 1027, 1279, 1280, 1046, 1018

# The sample book's first entries (make_book): name, fax number, organisation.
SAMPLE = [("Adams, Alice", "+49 30 5550100"), ("Berger, Bruno", "+49 30 5550107"), ("Costa, Clara", "+49 30 5550114"),
          ("Dubois, Dmitri", "+49 30 5550121"), ("Eriksen, Emma", "+49 30 5550128"),
          ("Fischer, Farid", "+49 30 5550135"), ("Garcia, Greta", "+49 30 5550142"),
          ("Hansen, Hiro", "+49 30 5550149")]


def fresh_book(name, entries, groups=0):
    win, unix = c_path("e2e-editors", name)
    os.makedirs(os.path.dirname(unix), exist_ok=True)
    if os.path.exists(unix):
        os.remove(unix)
    make_book(win, entries, groups)
    return win


def entry_line(win, name):
    lines = [line for line in details(win) if line.startswith(name + "|")]
    check(len(lines) == 1, "%d entries named \"%s\" in the book" % (len(lines), name))
    return lines[0]


def text_of(window, control):
    return window.controls[control]["text"]


def first_row(window, control=LIST):
    """Screen point of the first row of a list (below its header)."""
    x, y, w, h = window.controls[control]["rect"]
    return x + w // 4, y + 30


def select_main_rows(main, first, count=1):
    """Selects count rows of the main list from row first on, with the keyboard after one click."""
    focus(MAIN_TITLE)
    click(*first_row(main))
    for _ in range(first):
        keys("Down")
    for _ in range(count - 1):
        keys("shift+Down")
    return wait_for(MAIN_TITLE, condition=lambda w: len(w.selected_rows()) == count)


def journey_editors_new_entry():
    """Ctrl+R, the six fields typed with Tab between them, Enter: the entry is stored with all six fields and
    its row appears in its sorted place."""
    win = fresh_book("new-entry.xpb", 3)
    editor = Editor("-f", win)
    try:
        wait_for(MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 3)
        focus(MAIN_TITLE)
        keys("ctrl+r")
        dialog = wait_for(NEW_ENTRY_TITLE)
        check(not dialog.controls[ENTRY_NEXT]["visible"], "next button shown for a new entry")
        for i, text in enumerate(["Baker, Bea", "+49 40 1234", "Bakery Ltd", "040 99", "bea@bakery.example", "12"]):
            if i:
                keys("Tab")
            type_text(text)
        wait_for(NEW_ENTRY_TITLE, condition=lambda w: text_of(w, 1231) == "12")
        screenshot("editor-new-entry", NEW_ENTRY_TITLE)
        keys("Return")
        wait_gone(NEW_ENTRY_TITLE)
        main = wait_for(MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 4)
        check(main.list_rows()[1] == "Baker, Bea|+49 40 1234", "rows after the addition: %s" % main.list_rows())
        line = entry_line(win, "Baker, Bea")
        check(line == "Baker, Bea|+49 40 1234|Bakery Ltd|040 99|bea@bakery.example|12", "stored: %s" % line)

        # A name without a fax number: the warning, Enter closes it, the editor stays open.
        focus(MAIN_TITLE)
        keys("ctrl+r")
        wait_for(NEW_ENTRY_TITLE)
        type_text("Nofax")
        keys("Return")
        wait_for(REQUIRED_TITLE)
        screenshot("editor-warning", REQUIRED_TITLE)
        keys("Return")
        wait_gone(REQUIRED_TITLE)
        wait_for(NEW_ENTRY_TITLE)
        keys("Escape")
        wait_gone(NEW_ENTRY_TITLE)
        check(not any(line.startswith("Nofax") for line in details(win)), "an entry without fax number was stored")
    finally:
        editor.kill()


def journey_editors_edit_next_duplicate():
    """Enter on a row edits it; a double-click does too; next after a change saves the change and shows the
    next row; a duplicate keeps the editor open with the focus in the name field; Cancel stores nothing."""
    win = fresh_book("edit.xpb", 4)
    editor = Editor("-f", win)
    try:
        main = wait_for(MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 4)
        main = select_main_rows(main, 1)
        keys("Return")
        dialog = wait_for(EDIT_ENTRY_TITLE)
        check(text_of(dialog, ENTRY_NAME) == SAMPLE[1][0], "Enter opened %s" % text_of(dialog, ENTRY_NAME))
        screenshot("editor-edit-entry", EDIT_ENTRY_TITLE)
        # Tab to the organisation (its text is selected) and replace it, then next.
        keys("Tab", "Tab")
        type_text("Harbour Two")
        click(*dialog.centre(ENTRY_NEXT))
        dialog = wait_for(EDIT_ENTRY_TITLE, condition=lambda w: text_of(w, ENTRY_NAME) == SAMPLE[2][0])
        check(entry_line(win, SAMPLE[1][0]).split("|")[2] == "Harbour Two", "next did not save the change")

        # Costa becomes a duplicate of Adams: the store's message, then the editor is still open on Costa.
        focus(EDIT_ENTRY_TITLE)
        click(*dialog.centre(ENTRY_NAME))
        keys("ctrl+a")
        type_text(SAMPLE[0][0])
        keys("Tab")
        type_text(SAMPLE[0][1])
        keys("Return")
        answer_message(DUPLICATE_ENTRY_TITLE)
        wait_for(EDIT_ENTRY_TITLE)
        # The focus is in the name field with its text selected: typing replaces the name.
        type_text("Costa, Clara")
        dialog = wait_for(EDIT_ENTRY_TITLE, condition=lambda w: text_of(w, ENTRY_NAME) == "Costa, Clara")
        keys("Escape")
        wait_gone(EDIT_ENTRY_TITLE)
        check(entry_line(win, SAMPLE[2][0]).startswith("%s|%s|" % SAMPLE[2]), "Costa changed in the book")
        check(len([l for l in details(win) if l.startswith(SAMPLE[0][0])]) == 1, "a second Adams was stored")

        # A double-click on a row edits it; a change then Cancel stores nothing.
        before = details(win)
        main = wait_for(MAIN_TITLE)
        x, y = first_row(main)
        xdotool("mousemove", "--sync", x, y)
        xdotool("click", "--repeat", 2, "--delay", 80, 1)
        dialog = wait_for(EDIT_ENTRY_TITLE)
        check(text_of(dialog, ENTRY_NAME) == SAMPLE[0][0], "the double-click opened %s" % text_of(dialog, ENTRY_NAME))
        keys("Tab", "Tab")
        type_text("Not kept")
        keys("Escape")
        wait_gone(EDIT_ENTRY_TITLE)
        check(details(win) == before, "Cancel changed the book")
    finally:
        editor.kill()


def journey_editors_group_and_members():
    """Ctrl+G with three entries selected makes a group of those three; Enter on the group opens it; in the
    add-members dialog a search, two added, one removed, OK, OK: the store's group has the expected members.
    A new group cancelled leaves the book as it was."""
    win = fresh_book("group.xpb", 8)
    editor = Editor("-f", win)
    try:
        main = wait_for(MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 8)
        select_main_rows(main, 3, 3)            # Dubois, Eriksen, Fischer
        keys("ctrl+g")
        dialog = wait_for(NEW_GROUP_TITLE)
        rows = sorted(r.split("|")[0] for r in dialog.list_rows(GROUP_MEMBERS))
        check(rows == [SAMPLE[3][0], SAMPLE[4][0], SAMPLE[5][0]], "new group starts with %s" % rows)
        type_text("Team")
        screenshot("editor-new-group", NEW_GROUP_TITLE)
        keys("Return")
        wait_gone(NEW_GROUP_TITLE)
        team = "[Team]:%s,%s,%s" % (SAMPLE[3][0], SAMPLE[4][0], SAMPLE[5][0])
        check(team in details(win), "the group in the book: %s" % [l for l in details(win) if l.startswith("[")])

        # Open the group (its row sorts first: brackets do not count, "Team" after the names... find it).
        main = wait_for(MAIN_TITLE, condition=lambda w: any(r.startswith("[Team]") for r in w.list_rows()))
        select_main_rows(main, [r.split("|")[0] for r in main.list_rows()].index("[Team]"))
        keys("Return")
        dialog = wait_for(EDIT_GROUP_TITLE, condition=lambda w: len(w.list_rows(GROUP_MEMBERS)) == 3)
        check(text_of(dialog, GROUP_NAME) == "Team", "group name shown: %s" % text_of(dialog, GROUP_NAME))
        screenshot("editor-edit-group", EDIT_GROUP_TITLE)
        click(*dialog.centre(GROUP_ADD))
        adding = wait_for(ADD_MEMBERS_TITLE, condition=lambda w: len(w.list_rows(ADD_ENTRIES)) == 8)
        check(len(adding.list_rows(ADD_MEMBERS)) == 3, "add-members starts with %s" % adding.list_rows(ADD_MEMBERS))
        # The search field has the focus; its prompt is a grey cue, so typing gives exactly what was typed.
        check(text_of(adding, ADD_SEARCH) == "", "add-members search starts with %r" % text_of(adding, ADD_SEARCH))
        type_text("blue")
        adding = wait_for(ADD_MEMBERS_TITLE, condition=lambda w: text_of(w, ADD_SEARCH) == "blue")
        adding = wait_for(ADD_MEMBERS_TITLE, condition=lambda w: len(w.list_rows(ADD_ENTRIES)) == 2)
        names = sorted(r.split("|")[0] for r in adding.list_rows(ADD_ENTRIES))
        check(names == [SAMPLE[1][0], SAMPLE[6][0]], "\"blue\" found %s" % names)
        click(*first_row(adding, ADD_ENTRIES))
        keys("shift+Down")
        adding = wait_for(ADD_MEMBERS_TITLE, condition=lambda w: len(w.selected_rows(ADD_ENTRIES)) == 2)
        click(*adding.centre(ADD_ADD))
        adding = wait_for(ADD_MEMBERS_TITLE, condition=lambda w: len(w.list_rows(ADD_MEMBERS)) == 5)
        screenshot("editor-add-members", ADD_MEMBERS_TITLE)
        removed = adding.list_rows(ADD_MEMBERS)[0].split("|")[0]
        click(*first_row(adding, ADD_MEMBERS))
        adding = wait_for(ADD_MEMBERS_TITLE, condition=lambda w: w.enabled(ADD_REMOVE))
        click(*adding.centre(ADD_REMOVE))
        adding = wait_for(ADD_MEMBERS_TITLE, condition=lambda w: len(w.list_rows(ADD_MEMBERS)) == 4)
        click(*adding.centre(1))
        wait_gone(ADD_MEMBERS_TITLE)
        wait_for(EDIT_GROUP_TITLE, condition=lambda w: len(w.list_rows(GROUP_MEMBERS)) == 4)
        focus(EDIT_GROUP_TITLE)
        keys("Return")
        wait_gone(EDIT_GROUP_TITLE)
        kept = sorted({SAMPLE[1][0], SAMPLE[6][0]} - {removed}) + [SAMPLE[3][0], SAMPLE[4][0], SAMPLE[5][0]]
        expected = "[Team]:" + ",".join(sorted(kept))
        groups = [l for l in details(win) if l.startswith("[")]
        check(groups == [expected], "group after add-members: %s, expected %s" % (groups, expected))
        # The search typed in add-members was that dialog's own: the main list, whose search field is
        # empty, shows the whole book again (8 entries and the group), not the "blue" rows.
        main = wait_for(MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 9 and not text_of(w, SEARCH))

        # A new group typed and cancelled: nothing stored.
        before = details(win)
        main = wait_for(MAIN_TITLE)
        select_main_rows(main, 0, 2)
        keys("ctrl+g")
        wait_for(NEW_GROUP_TITLE)
        type_text("Dropped")
        keys("Escape")
        wait_gone(NEW_GROUP_TITLE)
        check(details(win) == before, "a cancelled group changed the book")
    finally:
        editor.kill()


def journey_editors_right_to_left():
    """Every editor in the he-IL language: mirrored twins, Hebrew texts; screenshots for a look."""
    win = fresh_book("rtl.xpb", 5, 1)
    saved = {k: os.environ.get(k) for k in ("LANG", "LC_ALL")}
    os.environ["LANG"] = os.environ["LC_ALL"] = "he_IL.UTF-8"
    try:
        editor = Editor("-f", win)
    finally:
        for k, v in saved.items():
            if v is None:
                os.environ.pop(k, None)
            else:
                os.environ[k] = v
    try:
        main = wait_for(HE_MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 6)
        focus(HE_MAIN_TITLE)
        keys("ctrl+r")
        wait_for(HE_TITLES["new-entry"])
        screenshot("editor-new-entry-he", HE_TITLES["new-entry"])
        keys("Escape")
        wait_gone(HE_TITLES["new-entry"])
        names = [r.split("|")[0] for r in main.list_rows()]
        focus(HE_MAIN_TITLE)
        click(*first_row(main))
        for _ in range(next(i for i, n in enumerate(names) if not n.startswith("["))):
            keys("Down")
        keys("ctrl+e")
        wait_for(HE_TITLES["edit-entry"])
        screenshot("editor-edit-entry-he", HE_TITLES["edit-entry"])
        keys("Escape")
        wait_gone(HE_TITLES["edit-entry"])
        focus(HE_MAIN_TITLE)
        keys("ctrl+g")
        wait_for(HE_TITLES["new-group"])
        screenshot("editor-new-group-he", HE_TITLES["new-group"])
        keys("Escape")
        wait_gone(HE_TITLES["new-group"])
        focus(HE_MAIN_TITLE)
        click(*first_row(main))
        for _ in range(next(i for i, n in enumerate(names) if n.startswith("["))):
            keys("Down")
        keys("ctrl+e")
        dialog = wait_for(HE_TITLES["edit-group"])
        screenshot("editor-edit-group-he", HE_TITLES["edit-group"])
        click(*dialog.centre(GROUP_ADD))
        wait_for(HE_TITLES["add-members"])
        screenshot("editor-add-members-he", HE_TITLES["add-members"])
        keys("Escape")
        wait_gone(HE_TITLES["add-members"])
        focus(HE_TITLES["edit-group"])
        keys("Escape")
        wait_gone(HE_TITLES["edit-group"])
    finally:
        editor.kill()


def journey_editors_full_book():
    """With 1000 records in the list, Ctrl+R and Ctrl+G show the full-book message and open no editor."""
    win = fresh_book("full.xpb", 1000)
    editor = Editor("-f", win)
    try:
        wait_for(MAIN_TITLE, timeout=60, condition=lambda w: len(w.list_rows()) == 1000)
        for key, title in (("ctrl+r", NEW_ENTRY_TITLE), ("ctrl+g", NEW_GROUP_TITLE)):
            focus(MAIN_TITLE)
            keys(key)
            answer_message(FULL_TITLE)
            time.sleep(1.0)
            check(inspect(title) is None, "\"%s\" opened on a full book" % title)
        check(len(details(win)) == 1000, "the full book changed")
    finally:
        editor.kill()
