"""Journeys of following other programs' changes: two editors on one book, a change made in one shown in the
other within a second, nothing read while the book is unchanged (the store's call count, from the trace
the editor writes when PB_STORE_TRACE names a file), and an edit conflict between the two."""
import os
import re
import time

from journeys import (book_details as details, MAIN_TITLE, PREFIX, READ_ONLY_TITLE, Editor, c_path, check, click, focus, keys, make_book, screenshot,
                      tool, type_text, wait_for, wait_gone, xdotool)

NEW_ENTRY_TITLE = "New Entry"
EDIT_ENTRY_TITLE = "Edit Entry"
CONFLICT_TITLE = "Entry Changed by Another Program"
ENTRY_ORGANISATION = 1228


def trace_lines(path):
    """The (generation, store calls) pairs the watching editor has traced so far."""
    try:
        with open(path, encoding="ascii", errors="replace") as f:
            text = f.read()
    except OSError:
        return []
    return [(int(g), int(c)) for g, c in re.findall(r"generation (\d+) calls (\d+)", text)]


def editor_cpu_seconds(marker):
    """CPU seconds (user and system) of the editor process of this Wine prefix whose command line holds
    marker, or None."""
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                command = f.read()
            with open("/proc/%s/environ" % pid, "rb") as f:
                environment = f.read().split(b"\0")
            with open("/proc/%s/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if b"PhoneBookEditor.exe" in command and marker.encode() in command and \
                ("WINEPREFIX=" + PREFIX).encode() in environment:
            return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    return None


def start_traced(trace_win, *args):
    """An editor whose binding traces every look at the book's generation into trace_win."""
    os.environ["PB_STORE_TRACE"] = trace_win
    try:
        return Editor(*args)
    finally:
        del os.environ["PB_STORE_TRACE"]


def journey_two_editors_follow_each_other():
    """Two editors on one book of 300 entries: while idle the watching one only looks at the book's generation
    (its store call count stays), a new entry saved in the other shows in it within one second."""
    win, unix = c_path("e2e-journeys", "follow.xpb")
    trace_win, trace_unix = c_path("e2e-journeys", "follow-trace.txt")
    os.makedirs(os.path.dirname(unix), exist_ok=True)
    if os.path.exists(trace_unix):
        os.remove(trace_unix)
    make_book(win, 300, 0)
    watcher = start_traced(trace_win, "-f", win, "-^", "1")
    writer = None
    try:
        wait_for(READ_ONLY_TITLE, timeout=60, condition=lambda w: len(w.list_rows()) == 300)
        writer = Editor("-f", win)
        wait_for(MAIN_TITLE, timeout=60, condition=lambda w: len(w.list_rows()) == 300)

        # Idle: the generation is looked at about twice a second, and nothing else is asked of the store.
        time.sleep(2.0)
        before = trace_lines(trace_unix)
        cpu_before = editor_cpu_seconds("-^")
        time.sleep(5.0)
        after = trace_lines(trace_unix)
        cpu_after = editor_cpu_seconds("-^")
        if cpu_before is not None and cpu_after is not None:
            print("idle: the watching editor used %.2f s of CPU in 5 s" % (cpu_after - cpu_before))
        check(len(before) > 0, "the watching editor traced nothing")
        polls = len(after) - len(before)
        check(polls >= 5, "only %d looks at the generation in 5 s" % polls)
        idle_calls = after[-1][1] - before[-1][1]
        check(idle_calls == 0, "%d store calls while idle" % idle_calls)
        print("idle: %d looks at the generation in 5 s, %d store calls" % (polls, idle_calls))

        # A new entry saved in the writer: the watcher notices within a second and shows it.
        focus(MAIN_TITLE)
        keys("ctrl+r")
        wait_for(NEW_ENTRY_TITLE)
        type_text("Aaron, Abe")
        keys("Tab")
        type_text("+49 30 1")
        generation = after[-1][0]
        xdotool("key", "--clearmodifiers", "Return")
        # The book's last write (the commit's slot) and the trace line of the watcher's look that found the
        # new generation, both by the file system's clock.
        seen = None
        deadline = time.time() + 20
        while time.time() < deadline and seen is None:
            if any(g > generation for g, _ in trace_lines(trace_unix)):
                seen = os.stat(trace_unix).st_mtime_ns
            time.sleep(0.005)
        check(seen is not None, "the watcher did not notice the change")
        latency = (seen - os.stat(unix).st_mtime_ns) / 1e9
        print("the watcher noticed the change %.3f s after the book was written" % latency)
        check(latency < 1.0, "noticed after %.2f s" % latency)
        shown = wait_for(READ_ONLY_TITLE, timeout=5, condition=lambda w: len(w.list_rows()) == 301)
        check("Aaron, Abe|+49 30 1" in shown.list_rows(), "the new entry is not shown: %s" % shown.list_rows()[:3])
        screenshot("follow-watcher", READ_ONLY_TITLE)
        reads = trace_lines(trace_unix)[-1][1] - after[-1][1]
        print("one refill after the change: %d store calls" % reads)
        check(reads > 0, "the change was shown without reading the book")
    finally:
        if writer:
            writer.kill()
        watcher.kill()


def journey_edit_conflict():
    """An entry open in the editor is changed by another program: OK asks, with buttons that say what they do.
    Keep Theirs leaves the other version in the book; the next time, Save Mine writes this window's."""
    win, unix = c_path("e2e-journeys", "conflict.xpb")
    os.makedirs(os.path.dirname(unix), exist_ok=True)
    make_book(win, 5, 0)
    editor = Editor("-f", win)
    try:
        main = wait_for(MAIN_TITLE, timeout=60, condition=lambda w: len(w.list_rows()) == 5)
        for answer, theirs, kept in (("alt+k", "Theirs Ltd", "Theirs Ltd"), ("alt+s", "Theirs Again", "Mine Ltd")):
            focus(MAIN_TITLE)
            x, y, w, h = main.controls[1045]["rect"]
            click(x + w // 4, y + 30)
            chosen = wait_for(MAIN_TITLE, condition=lambda w: len(w.selected_rows()) == 1)
            target = chosen.list_rows()[chosen.selected_rows()[0]].split("|")[0]
            keys("ctrl+e")
            dialog = wait_for(EDIT_ENTRY_TITLE)
            click(*dialog.centre(ENTRY_ORGANISATION))
            keys("ctrl+a")
            type_text("Mine Ltd")
            r = tool("organisation", win, target, theirs)
            check(r.returncode == 0, "the other program could not change the entry: %s" % r.stderr)
            focus(EDIT_ENTRY_TITLE)
            keys("Return")
            try:
                box = wait_for(CONFLICT_TITLE, timeout=15)
            except Exception:
                screenshot("follow-conflict-missing")
                raise
            labels = [c["text"] for c in box.controls.values() if c["class"] == "Button" and c["visible"]]
            check("&Save Mine" in labels and "&Keep Theirs" in labels and "Cancel" in labels,
                  "buttons: %s" % labels)
            if answer == "alt+k":
                screenshot("follow-conflict", CONFLICT_TITLE)
            focus(CONFLICT_TITLE)
            keys(answer)
            wait_gone(CONFLICT_TITLE)
            wait_gone(EDIT_ENTRY_TITLE)
            stored = [line for line in details(win) if line.startswith(target + "|")]
            check(len(stored) == 1 and stored[0].split("|")[2] == kept, "stored after %s: %s" % (answer, stored))
        code = editor.close()
        check(code == 0, "exit code %s" % code)
    finally:
        editor.kill()
