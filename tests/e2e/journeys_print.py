"""Journeys of printing: the real editor prints through the system's print dialog to a PostScript printer of
the Wine prefix whose port is a file; the journeys turn the file into PDF (ps2pdf) and read its pages and
text back (pdfinfo, pdftotext)."""
import os
import re
import subprocess
import time

import journeys
from journeys import (BIN, BUILD, HERE, LIST, MAIN_TITLE, TOOL, Editor, JourneyFailed, c_path, check, click, focus,
                      keys, run, screenshot, wait_for, xdotool)

PRINTER = "Journey PostScript"
# The print dialog's title in the languages the journeys use.
PRINT_DIALOG_TITLES = ("Print", "\u05d4\u05d3\u05e4\u05e1\u05d4")


def output_path(name):
    folder = os.path.join(BUILD, "e2e-print")
    os.makedirs(folder, exist_ok=True)
    return os.path.join(folder, name)


def install_printer(port):
    """The journeys' printer, the default one, writing PostScript to port (a host path)."""
    ppd = "Z:" + os.path.join(HERE, "print-test.ppd").replace("/", "\\")
    r = run(["wine", TOOL, "add-printer", PRINTER, port, ppd], timeout=120)
    check(r.returncode == 0, "cannot install the printer: %s" % r.stderr.decode(errors="replace"))


def make_described_book(win, unix, entries):
    """A book of entries (name, fax, organisation, phone) written by pbtool."""
    os.makedirs(os.path.dirname(unix), exist_ok=True)
    if os.path.exists(unix):
        os.remove(unix)
    lines = ["format: current", ""]
    for name, fax, organisation, phone in entries:
        lines += ["entry: " + name, "  fax: " + fax, "  organisation: " + organisation, "  phone: " + phone, ""]
    with open(unix + ".txt", "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    r = run(["wine", os.path.join(BIN, "pbtool.exe"), "make", win, win + ".txt"], timeout=120)
    check(r.returncode == 0, "pbtool make failed: %s" % r.stderr.decode(errors="replace"))


def print_dialog_title(timeout=60):
    deadline = time.time() + timeout
    while time.time() < deadline:
        for title in PRINT_DIALOG_TITLES:
            ids = xdotool("search", "--onlyvisible", "--name", "^%s$" % re.escape(title)).split()
            if ids:
                return title
        time.sleep(0.3)
    raise JourneyFailed("no print dialog within %d s" % timeout)


# The print dialog's page range fields (from, to).
FROM_PAGE, TO_PAGE = 1152, 1153


def print_with_dialog(main_title, screenshot_name):
    """Ctrl+P on the main window, then OK in the print dialog (its default button). Returns the page
    range the dialog offered ("1-23")."""
    focus(main_title)
    keys("ctrl+p")
    title = print_dialog_title()
    dialog = wait_for(title, timeout=30, condition=lambda w: TO_PAGE in w.controls)
    offered = "%s-%s" % (dialog.controls[FROM_PAGE]["text"], dialog.controls[TO_PAGE]["text"])
    screenshot(screenshot_name, title)
    focus(title)
    keys("Return")
    return offered


def read_printout(path, timeout=300):
    """Waits until the PostScript file is complete, converts it and returns (pages, [text of each page])."""
    deadline = time.time() + timeout
    while True:
        if os.path.exists(path):
            with open(path, "rb") as f:
                f.seek(max(0, os.path.getsize(path) - 64))
                if b"%%EOF" in f.read():
                    break
        check(time.time() < deadline, "no complete printout in %s within %d s" % (path, timeout))
        time.sleep(1)
    pdf = path[:-3] + ".pdf"
    r = run(["ps2pdf", path, pdf], timeout=300)
    check(r.returncode == 0, "ps2pdf failed: %s" % r.stderr.decode(errors="replace"))
    info = run(["pdfinfo", pdf]).stdout.decode()
    pages = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
    texts = []
    for page in range(1, pages + 1):
        r = run(["pdftotext", "-f", page, "-l", page, "-enc", "UTF-8", pdf, "-"])
        check(r.returncode == 0, "pdftotext failed on page %d" % page)
        # Without the directional marks that keep numbers and names in order.
        texts.append(re.sub("[\u200e\u200f\u202a-\u202e\u2066-\u2069]", "", r.stdout.decode("utf-8")))
    return pages, texts


def check_pages(pages, texts, book, page_words, names):
    """Every page carries the book's name and its number of pages; every name is printed exactly once, and
    no page but the last has room to spare."""
    check(pages >= 1, "nothing printed")
    for number, text in enumerate(texts, 1):
        check(book in text, "page %d lacks the book's name" % number)
        wanted = page_words % (number, pages)
        check(wanted in text, "page %d lacks \"%s\"" % (number, wanted))
    per_page = [sum(1 for n in names if n in text) for text in texts]
    check(sum(per_page) == len(names), "%d of %d names printed" % (sum(per_page), len(names)))
    missing = [n for n in names if not any(n in text for text in texts)]
    check(not missing, "names not printed: %s" % missing[:5])
    check(all(count == per_page[0] for count in per_page[:-1]) and 0 < per_page[-1] <= per_page[0],
          "uneven pages: %s" % per_page)
    check(pages == (len(names) + per_page[0] - 1) // per_page[0], "%d pages for %s rows a page" % (pages, per_page))


def journey_print_thousand_entries():
    """Ctrl+P on a book of 1000 entries, OK in the print dialog: the printer's file holds every name once,
    the book's name and "Page n of N" on each page, full pages but the last."""
    out = output_path("thousand.ps")
    for stale in (out, out[:-3] + ".pdf"):
        if os.path.exists(stale):
            os.remove(stale)
    install_printer(out)
    win, unix = c_path("e2e-journeys", "print-1000.xpb")
    entries = [("Person%04d, Given" % i, "+49 30 %07d" % (5550000 + i), "Organisation %d" % (i % 37),
                "030 %07d" % (4440000 + i)) for i in range(1000)]
    make_described_book(win, unix, entries)
    names = [e[0] for e in entries]
    editor = Editor("-f", win)
    try:
        wait_for(MAIN_TITLE, timeout=60, condition=lambda w: len(w.list_rows()) == 1000)
        offered = print_with_dialog(MAIN_TITLE, "print-dialog")
        pages, texts = read_printout(out)
        check_pages(pages, texts, "print-1000.xpb", "Page %d of %d", names)
        check(offered == "1-%d" % pages, "the dialog offered pages %s for %d pages" % (offered, pages))
        check("Organisation 36" in "".join(texts) and "030 4440999" in "".join(texts),
              "organisation or phone not printed")
        print("printed 1000 entries on %d pages" % pages)

        code = editor.close()
        check(code == 0, "exit code %s after closing" % code)
    finally:
        editor.kill()


def journey_print_selection():
    """Three rows selected: the print dialog starts on Selection, and only those rows are printed, on one
    page."""
    out = output_path("selection.ps")
    for stale in (out, out[:-3] + ".pdf"):
        if os.path.exists(stale):
            os.remove(stale)
    install_printer(out)
    win, unix = c_path("e2e-journeys", "print-selection.xpb")
    entries = [("Member%02d, Given" % i, "+49 30 %07d" % (5550000 + i), "Club", "030 %07d" % i) for i in range(40)]
    make_described_book(win, unix, entries)
    names = [e[0] for e in entries]
    editor = Editor("-f", win)
    try:
        main = wait_for(MAIN_TITLE, timeout=60, condition=lambda w: len(w.list_rows()) == 40)
        click(*main.centre(LIST))
        keys("shift+Down", "shift+Down")
        main = wait_for(MAIN_TITLE, condition=lambda w: len(w.selected_rows()) == 3)
        chosen = [main.list_rows()[i].split("|")[0] for i in main.selected_rows()]
        print_with_dialog(MAIN_TITLE, "print-dialog-selection")
        pages, texts = read_printout(out)
        check(pages == 1, "%d pages for three rows" % pages)
        printed = [n for n in names if n in texts[0]]
        check(sorted(printed) == sorted(chosen), "printed %s, selected %s" % (printed, chosen))
        check("Page 1 of 1" in texts[0], "no \"Page 1 of 1\"")
        code = editor.close()
        check(code == 0, "exit code %s after closing" % code)
    finally:
        editor.kill()


HEBREW_FIRST = ["\u05d0\u05d1\u05d9", "\u05d3\u05e0\u05d4", "\u05d9\u05d5\u05e1\u05d9", "\u05de\u05d9\u05db\u05dc",
                "\u05e0\u05d5\u05e2\u05d4", "\u05e8\u05d5\u05ea", "\u05e9\u05e8\u05d4", "\u05ea\u05de\u05e8"]
HEBREW_LAST = ["\u05db\u05d4\u05df", "\u05dc\u05d5\u05d9", "\u05de\u05d6\u05e8\u05d7\u05d9",
               "\u05e4\u05e8\u05e5", "\u05d1\u05d9\u05d8\u05d5\u05df", "\u05d0\u05d6\u05d5\u05dc\u05d0\u05d9"]


def journey_print_hebrew():
    """A Hebrew book printed by an editor in he-IL: the Hebrew names, the book's name and the Hebrew page
    numbers ("עמוד n מתוך N") on every page."""
    out = output_path("hebrew.ps")
    for stale in (out, out[:-3] + ".pdf"):
        if os.path.exists(stale):
            os.remove(stale)
    install_printer(out)
    win, unix = c_path("e2e-journeys", "print-hebrew.xpb")
    entries = [("%s %s" % (HEBREW_LAST[i % 6], HEBREW_FIRST[i % 8]) + ("" if i < 48 else " %d" % i),
                "+972 3 %07d" % (5550000 + i), "\u05de\u05e9\u05e8\u05d3 %d" % i, "03 %07d" % i) for i in range(60)]
    make_described_book(win, unix, entries)
    names = [e[0] for e in entries]
    title = "\u202aprint-hebrew.xpb\u202c - \u05e1\u05e4\u05e8 \u05d8\u05dc\u05e4\u05d5\u05e0\u05d9\u05dd \u05dc\u05e4\u05e7\u05e1"
    editor = Editor.__new__(Editor)
    environment = dict(os.environ, LANG="he_IL.UTF-8", LC_ALL="he_IL.UTF-8")
    editor.process = subprocess.Popen(["wine", TOOL, "run", journeys.EDITOR, "-f", win], stdin=subprocess.DEVNULL,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=environment)
    try:
        wait_for(title, timeout=60, condition=lambda w: len(w.list_rows()) == 60)
        print_with_dialog(title, "print-dialog-he-IL")
        pages, texts = read_printout(out)
        page_words = "\u05e2\u05de\u05d5\u05d3 %d \u05de\u05ea\u05d5\u05da %d"
        # Names with a number read as separate runs: the letters are checked, the numbers by the count.
        for number, text in enumerate(texts, 1):
            check("print-hebrew.xpb" in text, "page %d lacks the book's name" % number)
            check("\u05e2\u05de\u05d5\u05d3" in text and "\u05de\u05ea\u05d5\u05da" in text,
                  "page %d lacks its Hebrew page number" % number)
        whole = "".join(texts)
        for name in names[:48]:
            check(name in whole, "%s not printed" % name)
        check(whole.count("+972 3 555") == 60, "%d fax numbers printed, 60 wanted" % whole.count("+972 3 555"))
        print("printed 60 Hebrew entries on %d pages (%s)" % (pages, page_words % (1, pages)))
        code = editor.close(title)
        check(code == 0, "exit code %s after closing" % code)
    finally:
        editor.kill()
