#!/usr/bin/env python3
"""Checks the help pages that the build puts beside the program (bin/Help/<language>/).

  check_help.py topics SOURCE_ROOT HELP_DIR
      Every topic that the program's code asks for (the string literals handed to ShowHelpTopic, read from
      the sources) has a page in every language that has a text library; every language has the same pages,
      an index that links every topic, the one stylesheet and no scripts; every link and file the pages name
      exists inside the help folder.

  check_help.py browser HELP_DIR SHOT_DIR
      Opens every page in headless Chromium: the stylesheet loads, no link or image is broken, right-to-left
      languages (dir="rtl") are laid out right to left and the others left to right. Writes a screenshot of
      every page into SHOT_DIR/<language>/<page>.png.

Exit status 0 when everything holds, 1 with a list of faults otherwise."""
import base64, glob, html.parser, json, os, re, shutil, subprocess, sys, tempfile, urllib.parse, urllib.request

RIGHT_TO_LEFT = {"he", "ar", "fa", "ur", "yi"}
faults = []


def fault(message):
    faults.append(message)
    print("FAULT: " + message)


# ---------------------------------------------------------------------------------------------------------
# Topics asked for by the code

CALL = re.compile(r"\bShowHelpTopic\s*\(")
LITERAL = re.compile(r'L?"((?:[^"\\\n]|\\.)*)"')
IDENTIFIER = re.compile(r"\b[A-Za-z_]\w*\b")


def call_argument(text, start):
    """The text between the parenthesis at start and its partner."""
    depth = 0
    for i in range(start, len(text)):
        if text[i] == "(":
            depth += 1
        elif text[i] == ")":
            depth -= 1
            if depth == 0:
                return text[start + 1:i]
    return ""


def topics_in_code(root):
    """{topic: [file:line, ...]} for every string literal handed to ShowHelpTopic, directly or through a
    named constant of the same file. Tests, the build and the declaration of ShowHelpTopic are skipped."""
    topics = {}
    sources = []
    for folder, dirs, names in os.walk(root):
        rel_folder = os.path.relpath(folder, root)
        # Not the program: build folders (with their Wine prefixes), tests, benchmarks, the libraries.
        dirs[:] = [d for d in dirs if not (d.startswith(("build", ".")) or d in ("tests", "bench")
                                           or (rel_folder == "." and d == "libs"))]
        sources += [os.path.join(folder, n) for n in names if n.endswith((".cpp", ".h"))]
    for path in sorted(sources):
        rel = os.path.relpath(path, root)
        text = open(path, encoding="utf-8", errors="replace").read()
        for call in CALL.finditer(text):
            argument = call_argument(text, call.end() - 1)
            if re.match(r"\s*const\s+wchar_t\s*\*", argument):
                continue   # the declaration or definition itself
            line = text.count("\n", 0, call.start()) + 1
            found = LITERAL.findall(argument)
            for name in IDENTIFIER.findall(LITERAL.sub("", argument)):
                # A named constant: kTopic[] = L"..."; or ... kTopic = L"...";
                for m in re.finditer(r"\b%s\b[^;=]*=\s*([^;]*);" % re.escape(name), text):
                    found += LITERAL.findall(m.group(1))
            if not found:
                fault("%s:%d: cannot tell which topic this ShowHelpTopic call opens" % (rel, line))
            for topic in sorted(set(found)):
                topics.setdefault(topic, []).append("%s:%d" % (rel, line))
    return topics


class PageParser(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.links, self.sheets, self.scripts, self.ids, self.html_attrs = [], [], 0, set(), {}

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "html":
            self.html_attrs = a
        if "id" in a:
            self.ids.add(a["id"])
        if tag == "script" or any(k.startswith("on") for k in a):
            self.scripts += 1
        if tag == "link" and a.get("rel") == "stylesheet":
            self.sheets.append(a.get("href", ""))
        for key in ("href", "src"):
            if key in a and tag != "link":
                self.links.append(a[key])
            elif key in a and tag == "link":
                self.links.append(a[key])


def check_topics(root, help_dir):
    topics = topics_in_code(root)
    if "wi_fax_phonebook" not in topics:
        fault("the main window's topic wi_fax_phonebook was not found in the code: the topic search is broken")
    text_languages = sorted(os.path.basename(p) for p in glob.glob(os.path.join(root, "libs", "texts", "*-*")))
    help_languages = sorted(d for d in os.listdir(help_dir) if os.path.isdir(os.path.join(help_dir, d)))
    print("topics in the code: " + ", ".join(sorted(topics)))
    print("languages: text libraries %s, help %s" % (text_languages, help_languages))
    for language in text_languages:
        if language not in help_languages:
            fault("no help pages for the language %s" % language)
    stylesheet = os.path.join(help_dir, "help.css")
    if not os.path.isfile(stylesheet):
        fault("the stylesheet help.css is missing")
    reference = None
    for language in help_languages:
        folder = os.path.join(help_dir, language)
        pages = sorted(os.path.basename(p) for p in glob.glob(os.path.join(folder, "*.htm")))
        if reference is None:
            reference = (language, pages)
        elif pages != reference[1]:
            fault("%s has the pages %s, %s has %s" % (language, pages, reference[0], reference[1]))
        for topic, where in sorted(topics.items()):
            if topic + ".htm" not in pages:
                fault("%s: no page %s.htm for the topic asked for at %s" % (language, topic, ", ".join(where)))
        if "index.htm" not in pages:
            fault("%s: no index.htm" % language)
        for page in pages:
            path = os.path.join(folder, page)
            parser = PageParser()
            parser.feed(open(path, encoding="utf-8").read())
            name = "%s/%s" % (language, page)
            if parser.scripts:
                fault("%s holds a script" % name)
            if parser.html_attrs.get("lang") != language:
                fault("%s: lang is %r" % (name, parser.html_attrs.get("lang")))
            want_dir = "rtl" if language.split("-")[0] in RIGHT_TO_LEFT else "ltr"
            if parser.html_attrs.get("dir") != want_dir:
                fault("%s: dir is %r, the language reads %s" % (name, parser.html_attrs.get("dir"), want_dir))
            if [os.path.normpath(os.path.join(folder, s)) for s in parser.sheets] != [os.path.normpath(stylesheet)]:
                fault("%s does not use the one stylesheet (it names %s)" % (name, parser.sheets))
            for link in parser.links:
                url = urllib.parse.urlsplit(link)
                if url.scheme or url.netloc:
                    fault("%s links outside the help: %s" % (name, link))
                    continue
                target = os.path.normpath(os.path.join(folder, urllib.parse.unquote(url.path))) if url.path else path
                if not target.startswith(os.path.normpath(help_dir) + os.sep) or not os.path.isfile(target):
                    fault("%s: broken link %s" % (name, link))
                elif url.fragment:
                    other = PageParser()
                    other.feed(open(target, encoding="utf-8").read())
                    if url.fragment not in other.ids:
                        fault("%s: link %s names no element of its page" % (name, link))
            if page == "index.htm":
                linked = {os.path.basename(urllib.parse.urlsplit(l).path) for l in parser.links}
                for other in pages:
                    if other != "index.htm" and other not in linked:
                        fault("%s: the index does not link %s" % (language, other))


# ---------------------------------------------------------------------------------------------------------
# Headless Chromium, driven through its DevTools protocol on a pipe (one browser for every page)

class Browser:
    def __init__(self, profile):
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()

        def wire():
            # The browser reads commands on descriptor 3 and writes answers on 4. Copies first, since the
            # pipe's own descriptors may be 3 or 4 themselves (and marked close-on-exec).
            read_end, write_end = os.dup(to_browser_r), os.dup(from_browser_w)
            os.dup2(read_end, 3)
            os.dup2(write_end, 4)

        executable = shutil.which("/usr/lib/chromium/chromium") or shutil.which("chromium") or shutil.which("chromium-browser") or shutil.which("google-chrome")
        if not executable:
            raise RuntimeError("chromium is not installed (Debian package chromium, see scripts/setup)")
        self.process = subprocess.Popen(
            [executable, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--disable-extensions", "--disable-background-networking", "--disable-component-update",
             "--disable-sync", "--hide-scrollbars", "--allow-file-access-from-files",
             "--remote-debugging-pipe", "--user-data-dir=" + profile, "about:blank"],
            preexec_fn=wire, close_fds=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            env=dict(os.environ, DBUS_SESSION_BUS_ADDRESS="disabled:"))
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.buffer = b""
        self.next_id = 0
        self.events = []
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        self.call("Page.enable", session=True)

    def send(self, method, session, params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        return self.next_id

    def receive(self):
        while b"\0" not in self.buffer:
            chunk = os.read(self.from_browser, 1 << 20)
            if not chunk:
                raise RuntimeError("chromium ended")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, session=False, **params):
        wanted = self.send(method, session, params)
        while True:
            message = self.receive()
            if message.get("id") == wanted:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            if "method" in message:
                self.events.append(message["method"])

    def open(self, url):
        self.events = []
        self.call("Page.navigate", session=True, url=url)
        while "Page.loadEventFired" not in self.events:
            message = self.receive()
            if "method" in message:
                self.events.append(message["method"])

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", session=True, expression=expression, returnByValue=True)
        if "exceptionDetails" in result:
            raise RuntimeError("script failed: %s" % result["exceptionDetails"])
        return result["result"].get("value")

    def screenshot(self, path, width, height):
        self.call("Emulation.setDeviceMetricsOverride", session=True, width=width, height=height,
                  deviceScaleFactor=1, mobile=False)
        data = self.call("Page.captureScreenshot", session=True, format="png")["data"]
        open(path, "wb").write(base64.b64decode(data))

    def close(self):
        try:
            self.send("Browser.close", False, {})
            self.process.wait(timeout=20)
        except Exception:
            self.process.kill()
            self.process.wait()


LAYOUT = r"""
(() => {
  const d = document;
  const text = (element) => { const r = d.createRange(); r.selectNodeContents(element); return r.getBoundingClientRect(); };
  const box = (element) => element.getBoundingClientRect();
  const sheets = Array.from(d.querySelectorAll('link[rel=stylesheet]')).map(l => {
    if (!l.sheet) return -1;
    try { return l.sheet.cssRules.length; } catch (e) { return -2; }
  });
  const h1 = text(d.querySelector('h1')), main = box(d.querySelector('main')), nav = box(d.querySelector('nav'));
  const firstParagraph = d.querySelector('main p');
  return {
    direction: getComputedStyle(d.body).direction,
    sheets: sheets,
    h1: [h1.left, h1.right], main: [main.left, main.right], nav: [nav.left, nav.right],
    paragraph: firstParagraph ? [text(firstParagraph).left, text(firstParagraph).right] : null,
    width: d.documentElement.clientWidth,
    height: d.documentElement.scrollHeight,
    links: Array.from(d.querySelectorAll('a[href]')).map(a => a.href),
    images: Array.from(d.images).map(i => [i.src, i.complete && i.naturalWidth > 0]),
    scripts: d.scripts.length,
  };
})()
"""


def check_browser(help_dir, shot_dir):
    profile = tempfile.mkdtemp(prefix="pb-help-chromium-")
    width = 1000
    browser = Browser(profile)
    try:
        for language in sorted(os.listdir(help_dir)):
            folder = os.path.join(help_dir, language)
            if not os.path.isdir(folder):
                continue
            rtl = language.split("-")[0] in RIGHT_TO_LEFT
            os.makedirs(os.path.join(shot_dir, language), exist_ok=True)
            for path in sorted(glob.glob(os.path.join(folder, "*.htm"))):
                page = os.path.basename(path)
                name = "%s/%s" % (language, page)
                browser.call("Emulation.setDeviceMetricsOverride", session=True, width=width, height=800,
                             deviceScaleFactor=1, mobile=False)
                browser.open("file://" + urllib.request.pathname2url(os.path.abspath(path)))
                info = browser.evaluate(LAYOUT)
                if info["sheets"] != [n for n in info["sheets"] if n > 0] or not info["sheets"]:
                    fault("%s: the stylesheet did not load (%s)" % (name, info["sheets"]))
                for link in info["links"]:
                    url = urllib.parse.urlsplit(link)
                    target = urllib.request.url2pathname(url.path)
                    if url.scheme != "file" or not os.path.isfile(target):
                        fault("%s: broken link %s" % (name, link))
                for src, loaded in info["images"]:
                    if not loaded:
                        fault("%s: image %s did not load" % (name, src))
                if info["scripts"]:
                    fault("%s runs scripts" % name)
                # Reading order: the text of the heading and of the first paragraph start at the reading
                # side of the content column, and the topic list stands on the reading side of the content.
                main_left, main_right = info["main"]
                h1_left, h1_right = info["h1"]
                if rtl:
                    ok = (info["direction"] == "rtl" and info["nav"][0] >= main_right - 1
                          and main_right - h1_right < 48 and h1_left - main_left > 48)
                    if info["paragraph"]:
                        ok = ok and main_right - info["paragraph"][1] < 48
                else:
                    ok = (info["direction"] == "ltr" and info["nav"][1] <= main_left + 1
                          and h1_left - main_left < 48 and main_right - h1_right > 48)
                    if info["paragraph"]:
                        ok = ok and info["paragraph"][0] - main_left < 48
                if not ok:
                    fault("%s is not laid out %s: %s" % (name, "right to left" if rtl else "left to right",
                                                         {k: info[k] for k in ("direction", "nav", "main", "h1", "paragraph")}))
                shot = os.path.join(shot_dir, language, page[:-4] + ".png")
                browser.screenshot(shot, width, max(400, min(int(info["height"]), 4000)))
                if os.path.getsize(shot) < 1000:
                    fault("%s: the screenshot is empty" % name)
                print("%s: %s, %d links, screenshot %s" % (name, info["direction"], len(info["links"]), shot))
    finally:
        browser.close()
        shutil.rmtree(profile, ignore_errors=True)


def main(argv):
    if len(argv) == 4 and argv[1] == "topics":
        check_topics(argv[2], argv[3])
    elif len(argv) == 4 and argv[1] == "browser":
        check_browser(argv[2], argv[3])
    else:
        print(__doc__)
        return 2
    if faults:
        print("%d fault(s)" % len(faults))
        return 1
    print("all good")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
