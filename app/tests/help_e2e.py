#!/usr/bin/env python3
"""Help on the running editor under Wine: started with a help path of 1,100 characters (-h), F1 and the
Help button show the warning that the help location is too long, open nothing, and the editor keeps
running and closes normally; the same for F1 with a web address of 2,000 characters.

    help_e2e.py BUILD_DIR      (environment of scripts/wine-env; app/tests/help_e2e sets it up)
"""
import os, sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import journeys as j   # noqa: E402  (helpers of the end-to-end journeys)

HELP_TITLE = "Help"
TOO_LONG = "longer than Windows allows"     # from the en-US text of the warning


def warning_shown():
    box = j.wait_for(HELP_TITLE, timeout=20)
    texts = " ".join(c["text"] for c in box.controls.values() if c["class"] == "Static")
    j.check(TOO_LONG in texts, "the Help box says %r" % texts)
    j.screenshot("help-too-long", HELP_TITLE)
    j.focus(HELP_TITLE)
    j.keys("Return")
    j.wait_gone(HELP_TITLE)


def main():
    win, unix = j.c_path("e2e_help", "long_help.xpb")   # no "-h" in the path: it would be taken for the option
    os.makedirs(os.path.dirname(unix), exist_ok=True)
    if os.path.exists(unix):
        os.remove(unix)
    j.make_book(win, 5, 0)
    help_path = "C:\\" + "h" * 1090 + "\\%s.htm"     # 1,100 characters before the topic goes in
    editor = j.Editor("-f", win, "-h", help_path)
    try:
        main_window = j.wait_for(j.MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 5)
        j.focus(j.MAIN_TITLE)
        j.keys("F1")
        warning_shown()
        j.click(*main_window.centre(j.HELP))
        warning_shown()
        j.check(j.inspect(j.MAIN_TITLE) is not None, "the editor is gone after help")
        code = editor.close()
        j.check(code == 0, "exit code %s after closing" % code)
    finally:
        editor.kill()
    # A web address of 2,000 characters: below the URL limit, but Wine's shell overruns its stack on it.
    editor = j.Editor("-f", win, "-h", "https://help.example/" + "a" * 1960 + "?t=%s")
    try:
        j.wait_for(j.MAIN_TITLE, condition=lambda w: len(w.list_rows()) == 5)
        j.focus(j.MAIN_TITLE)
        j.keys("F1")
        warning_shown()
        code = editor.close()
        j.check(code == 0, "exit code %s after closing" % code)
    finally:
        editor.kill()
    print("PASS long help path")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except j.JourneyFailed as error:
        print("FAIL long help path: %s" % error)
        try:
            j.screenshot("failed-long-help-path")
        except Exception:
            pass
        sys.exit(1)
