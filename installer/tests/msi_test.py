#!/usr/bin/env python3
"""The MSI of a build folder under Wine, as a user meets it:

  1. msiexec /i quietly: every file that ships lands in Program Files\\Pellam\\Fax Phone Book, byte for byte,
     with a Start-menu shortcut;
  2. the .xpb and .pb associations name the installed editor with -f "%1", and opening a user's book
     through the shell (as a double-click does) starts the editor on that book;
  3. the registry help path points at an existing page for every help topic;
  4. msiexec /x quietly: the installed files, the shortcut, the associations and the help path are gone,
     and the user's books (in the Documents folder, and one saved into the program's folder) are untouched;
  5. the portable zip, unpacked into another folder, starts on a book.

    msi_test.py BUILD_DIR      (environment of scripts/wine-env: WINEPREFIX, DISPLAY, a running wineserver)
"""
import glob, hashlib, os, re, shutil, subprocess, sys, time, zipfile

BUILD = os.path.abspath(sys.argv[1])
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import journeys as j   # noqa: E402  (helpers of the end-to-end journeys: run, tool, inspect, xdotool)

PREFIX = os.environ["WINEPREFIX"]
DIST = os.path.join(BUILD, "dist")
INSTALL = os.path.join(PREFIX, "drive_c", "Program Files", "Pellam", "Fax Phone Book")
INSTALL_WIN = r"C:\Program Files\Pellam\Fax Phone Book"
# The shortcut belongs in the common Start menu (the package installs for all users); Wine's installer puts
# per-machine shortcuts into the installing user's Start menu instead, so either place is taken.
SHORTCUTS = [os.path.join(PREFIX, "drive_c", "ProgramData", "Microsoft", "Windows", "Start Menu", "Programs",
                          "Fax Phone Book.lnk")] + [
    os.path.join(user, "AppData", "Roaming", "Microsoft", "Windows", "Start Menu", "Programs", "Fax Phone Book.lnk")
    for user in glob.glob(os.path.join(PREFIX, "drive_c", "users", "*"))]
HELP_KEY = r"HKLM\Software\Pellam\PhoneBookAppHelpPath"
failures = []


def expect(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message)
    return condition


def wine(*args, timeout=300):
    return j.run(["wine", *args], timeout=timeout)


def reg_value(key, name=None):
    """A registry string of the 64-bit view, or None."""
    # reg.exe now and then fails on a loaded machine although the value is there: ask up to three times.
    for _ in range(3):
        r = wine("reg", "query", key, *(["/v", name] if name else ["/ve"]), timeout=60)
        if r.returncode == 0:
            break
        time.sleep(1)
    else:
        return None
    for line in r.stdout.decode("utf-8", errors="replace").splitlines():
        m = re.match(r"\s+(\S.*?|\(Default\))\s+REG_(?:EXPAND_)?SZ\s+(.*)$", line)
        if m:
            return m.group(2).strip()
    return None


def unix_path(windows_path):
    if not re.match(r"^[A-Za-z]:\\", windows_path):
        return None
    drive = windows_path[0].lower()
    rest = windows_path[3:].replace("\\", "/")
    return os.path.join(PREFIX, "drive_c" if drive == "c" else "dosdevices/%s:" % drive, rest)


def digest(path):
    return hashlib.sha256(open(path, "rb").read()).hexdigest()


def editor_processes():
    """(pid, command line) of every editor process of this Wine prefix."""
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            command = open("/proc/%s/cmdline" % pid, "rb").read()
            environment = open("/proc/%s/environ" % pid, "rb").read().split(b"\0")
        except OSError:
            continue
        if b"PhoneBookEditor.exe" in command and ("WINEPREFIX=" + PREFIX).encode() in environment:
            found.append((int(pid), command))
    return found


def kill_editors():
    for pid, _ in editor_processes():
        try:
            os.kill(pid, 9)
        except OSError:
            pass


def main():
    msi = sorted(glob.glob(os.path.join(DIST, "PhoneBookEditor-*.msi")))
    archive = sorted(glob.glob(os.path.join(DIST, "PhoneBookEditor-*-portable.zip")))
    if not msi or not archive:
        print("msi_test: no packages in %s (scripts/package --no-build makes them)" % DIST)
        return 1
    msi, archive = msi[-1], archive[-1]
    msi_win = "Z:" + msi.replace("/", "\\")
    shipped = [n.split("/", 1)[1] for n in zipfile.ZipFile(archive).namelist() if not n.endswith("/")]

    # A clean start: remove what an earlier, interrupted run may have left installed.
    wine("msiexec", "/x", msi_win, "/qn")

    # The user's books: one in the Documents folder, and (after installing) one saved into the program's folder.
    users = [u for u in glob.glob(os.path.join(PREFIX, "drive_c", "users", "*")) if os.path.basename(u) != "Public"]
    user = os.path.basename(users[0])
    book_win = r"C:\users\%s\Documents\Phone Books\Customers.xpb" % user
    book = unix_path(book_win)
    os.makedirs(os.path.dirname(book), exist_ok=True)
    if os.path.exists(book):
        os.remove(book)
    j.make_book(book_win, 7, 1)

    started = time.time()
    r = wine("msiexec", "/i", msi_win, "/qn")
    print("msiexec /i: exit %d in %.1f s" % (r.returncode, time.time() - started))
    if not expect(r.returncode == 0, "msiexec /i failed: %s" % r.stderr.decode(errors="replace")[-500:]):
        return 1

    bin_dir = os.path.join(BUILD, "bin")
    for f in shipped:
        target = os.path.join(INSTALL, f)
        if expect(os.path.isfile(target), "not installed: %s" % f):
            expect(digest(target) == digest(os.path.join(bin_dir, f)), "installed %s differs from the build's" % f)
    expect(any(os.path.isfile(s) for s in SHORTCUTS), "no Start-menu shortcut")

    # The associations, and a book opened through them as Explorer opens it.
    program_ids = {ext: reg_value(r"HKLM\Software\Classes\%s" % ext) for ext in (".xpb", ".pb")}
    expect(program_ids[".xpb"] and program_ids[".xpb"] == program_ids[".pb"],
           "the .xpb and .pb books are not associated with one program: %s" % program_ids)
    command = reg_value(r"HKLM\Software\Classes\%s\shell\open\command" % program_ids[".xpb"])
    expect(command == '"%s\\PhoneBookEditor.exe" -f "%%1"' % INSTALL_WIN, "open command is %r" % command)

    saved_in_program_folder = os.path.join(INSTALL, "Saved here.xpb")
    j.make_book(INSTALL_WIN + r"\Saved here.xpb", 3, 0)
    books = {book: digest(book), saved_in_program_folder: digest(saved_in_program_folder)}

    opener = subprocess.Popen(["wine", "start", "/unix", book], stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = j.wait_for(j.MAIN_TITLE, timeout=60)
        rows = window.list_rows()
        expect(len(rows) == 8, "the editor opened through the association shows %d rows, not the book's 8" % len(rows))
        expect(any(b"Program Files" in command for _, command in editor_processes()),
               "the editor that opened the book is not the installed one")
        j.screenshot("installed-editor", j.MAIN_TITLE)
        j.focus(j.MAIN_TITLE)
        j.keys("alt+F4")
        j.wait_gone(j.MAIN_TITLE, timeout=20)
    except Exception as error:
        expect(False, "opening the book through the association: %s" % error)
    finally:
        opener.wait(timeout=30)
        kill_editors()

    # The help path that the installer wrote: a page for every topic of the shipped help.
    help_path = reg_value(HELP_KEY, "HelpPath")
    print("registry help path: %r" % help_path)
    if expect(help_path and help_path.count("%s") == 1, "the help path %r has no place for the topic" % help_path):
        topics = [os.path.basename(p)[:-4] for p in glob.glob(os.path.join(bin_dir, "Help", "en-US", "*.htm"))]
        for topic in sorted(topics):
            page = unix_path(help_path.replace("%s", topic))
            expect(page and os.path.isfile(page), "the help path leads to no page for %s (%s)" % (topic, page))

    started = time.time()
    r = wine("msiexec", "/x", msi_win, "/qn")
    print("msiexec /x: exit %d in %.1f s" % (r.returncode, time.time() - started))
    expect(r.returncode == 0, "msiexec /x failed")
    left = [f for f in shipped if os.path.exists(os.path.join(INSTALL, f))]
    expect(not left, "left installed after removal: %s" % left[:5])
    expect(not any(os.path.exists(s) for s in SHORTCUTS), "the Start-menu shortcut is left")
    expect(reg_value(r"HKLM\Software\Classes\.xpb") is None, "the .xpb association is left")
    expect(reg_value(HELP_KEY, "HelpPath") is None, "the registry help path is left")
    for path, before in books.items():
        if expect(os.path.isfile(path), "removal deleted the user's book %s" % path):
            expect(digest(path) == before, "removal changed the user's book %s" % path)
    if os.path.exists(saved_in_program_folder):
        os.remove(saved_in_program_folder)

    # The portable zip: unpacked anywhere (here a folder with blanks on another path), the editor starts on a
    # book with its texts (the window title comes from the text library beside it).
    portable = os.path.join(PREFIX, "drive_c", "users", user, "Desktop", "Unpacked here")
    if os.path.exists(portable):
        shutil.rmtree(portable)
    zipfile.ZipFile(archive).extractall(portable)
    editor = glob.glob(os.path.join(portable, "*", "PhoneBookEditor.exe"))
    if expect(len(editor) == 1, "the zip holds no PhoneBookEditor.exe in one folder"):
        editor_win = "C:\\" + os.path.relpath(editor[0], os.path.join(PREFIX, "drive_c")).replace("/", "\\")
        process = subprocess.Popen(["wine", j.TOOL, "run", editor_win, "-f", book_win], stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            window = j.wait_for(j.MAIN_TITLE, timeout=60)
            expect(len(window.list_rows()) == 8, "the unpacked editor shows %d rows" % len(window.list_rows()))
            j.focus(j.MAIN_TITLE)
            j.keys("alt+F4")
            j.wait_gone(j.MAIN_TITLE, timeout=20)
        except Exception as error:
            expect(False, "the unpacked editor: %s" % error)
        finally:
            process.wait(timeout=30)
            kill_editors()
    shutil.rmtree(portable, ignore_errors=True)

    print("%d failure(s)" % len(failures) if failures else "installer: all good")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
