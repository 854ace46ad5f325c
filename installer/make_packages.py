#!/usr/bin/env python3
"""Builds the Windows installer and the portable zip of the phone-book editor from a build folder.

    make_packages.py BUILD_DIR

Takes what ships from BUILD_DIR/bin (the program, its three libraries, the text libraries under Pellam\\ and
the help pages under Help\\), and writes into BUILD_DIR/dist/:

  PhoneBookEditor-<version>.msi           an x64 Windows Installer package, built with wixl (msitools)
  PhoneBookEditor-<version>-portable.zip  the same files in one folder, to unpack and run anywhere
  PhoneBookEditor-<version>.wxs           the installer's description, for reference

The version is the project version of the build (CMakeLists.txt, project VERSION), the one number that
the About box and the executable's version resource show as well."""
import os, re, shutil, subprocess, sys, uuid, zipfile
from xml.sax.saxutils import quoteattr

PRODUCT = "Fax Phone Book"
MAKER = "Pellam"
FOLDER = "Fax Phone Book"                   # Program Files\Pellam\Fax Phone Book
EXE = "PhoneBookEditor.exe"
LIBRARIES = ["p2utilL8.dll", "p2fpd02.dll", "p2comsL8.dll"]
SHIPPED_TREES = ["Pellam", "Help"]          # text libraries, help pages
# The installer's identity across versions: the same upgrade code lets a newer package replace an older one.
UPGRADE_CODE = "{6A1F3C52-8E0B-4C4D-9B57-3E2A0C7D9F10}"
NAMESPACE = uuid.UUID("0b2f4a4e-5d6c-4f1e-8a3b-7c9d2e1f6a50")   # stable component GUIDs from file paths
HELP_KEY = r"Software\Pellam\PhoneBookAppHelpPath"               # read by the program (foundation/StartupOptions.cpp)
PROG_ID = "Pellam.FaxPhoneBook"
EXTENSIONS = [".xpb", ".pb"]
# The help language written to the registry, by the installing user's interface language (LANGID); others
# get en-US. The program itself chooses by its own interface language when the registry names nothing.
HELP_LANGUAGES = {"de-DE": [1031, 2055, 3079, 4103, 5127], "he-IL": [1037]}


def project_version(build):
    cache = open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8").read()
    m = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(\d+)\.(\d+)\.(\d+)", cache, re.M)
    if not m:
        raise SystemExit("make_packages: no project version in %s/CMakeCache.txt" % build)
    return "%s.%s.%s" % m.groups()


def shipped_files(bin_dir):
    """Paths relative to bin_dir (with forward slashes) of every file that ships, sorted."""
    files = []
    for name in [EXE] + LIBRARIES:
        if not os.path.isfile(os.path.join(bin_dir, name)):
            raise SystemExit("make_packages: %s is missing in %s (build first)" % (name, bin_dir))
        files.append(name)
    for tree in SHIPPED_TREES:
        root = os.path.join(bin_dir, tree)
        if not os.path.isdir(root):
            raise SystemExit("make_packages: %s is missing in %s (build first)" % (tree, bin_dir))
        for folder, _, names in os.walk(root):
            for name in names:
                files.append(os.path.relpath(os.path.join(folder, name), bin_dir).replace(os.sep, "/"))
    return sorted(files)


def ident(prefix, text):
    return prefix + "_" + uuid.uuid5(NAMESPACE, text).hex[:24]


def guid(text):
    return "{%s}" % str(uuid.uuid5(NAMESPACE, text)).upper()


def wxs(version, bin_dir, files):
    """The installer's description: one component per file, in a directory tree under INSTALLDIR. File
    sources are relative to bin_dir."""
    tree = {}
    for f in files:
        node = tree
        for part in f.split("/")[:-1]:
            node = node.setdefault(part, {})
        node.setdefault(None, []).append(f)
    components = []

    def directory(node, path, indent):
        lines = []
        for f in node.get(None, []):
            cid = ident("c", f)
            components.append(cid)
            lines.append('%s<Component Id="%s" Guid="%s" Win64="yes">' % (indent, cid, guid("component:" + f)))
            lines.append('%s  <File Id="%s" Name=%s Source=%s KeyPath="yes"/>' % (
                indent, ident("f", f), quoteattr(os.path.basename(f)), quoteattr(f)))
            lines.append('%s</Component>' % indent)
        for name in sorted(k for k in node if k is not None):
            sub = path + "/" + name if path else name
            lines.append('%s<Directory Id="%s" Name=%s>' % (indent, ident("d", sub), quoteattr(name)))
            lines += directory(node[name], sub, indent + "  ")
            lines.append('%s</Directory>' % indent)
        return lines

    install_tree = "\n".join(directory(tree, "", "            "))

    # The association: each extension names the one program id, whose open verb starts the editor on the
    # file (-f "%1"). Keys under HKLM\Software\Classes, so they serve every user and go with uninstall.
    command = '"[INSTALLDIR]%s" -f "%%1"' % EXE
    association = ['<RegistryValue Root="HKLM" Key="Software\\Classes\\%s" Type="string" Value="%s"/>' % (e, PROG_ID)
                   for e in EXTENSIONS]
    association += [
        '<RegistryValue Root="HKLM" Key="Software\\Classes\\%s" Type="string" Value="%s" KeyPath="yes"/>' % (PROG_ID, PRODUCT),
        '<RegistryValue Root="HKLM" Key="Software\\Classes\\%s\\DefaultIcon" Type="string" Value="[INSTALLDIR]%s,0"/>' % (PROG_ID, EXE),
        '<RegistryValue Root="HKLM" Key="Software\\Classes\\%s\\shell\\open\\command" Type="string" Value=%s/>' % (PROG_ID, quoteattr(command)),
    ]
    association = "\n".join("          " + line for line in association)

    # The help path: a path with %s for the topic, into the pages of the installing user's interface language
    # (HELPLANGUAGE, set before costing by the actions below; en-US unless the language has pages).
    help_xml = '''        <Component Id="HelpPath" Guid="%s" Win64="yes">
          <RegistryValue Root="HKLM" Key="%s" Name="HelpPath" Type="string" Value="[INSTALLDIR]Help\\[HELPLANGUAGE]\\%%s.htm" KeyPath="yes"/>
        </Component>''' % (guid("help path"), HELP_KEY)
    language_actions = "\n".join(
        '    <CustomAction Id="HelpLanguage_%s" Property="HELPLANGUAGE" Value="%s" Execute="immediate"/>' % (l.replace("-", ""), l)
        for l in HELP_LANGUAGES)
    language_sequence = "\n".join(
        '      <Custom Action="HelpLanguage_%s" Before="CostFinalize">%s</Custom>' % (
            l.replace("-", ""), " OR ".join("UserLanguageID = %d" % i for i in ids))
        for l, ids in HELP_LANGUAGES.items())
    help_components = ["HelpPath"]

    refs = "\n".join('      <ComponentRef Id="%s"/>' % c for c in components + help_components + ["Association", "StartMenu"])
    return '''<?xml version="1.0" encoding="utf-8"?>
<!-- Generated by installer/make_packages.py. -->
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="{product_code}" Name="{product}" Language="1033" Version="{version}" Manufacturer="{maker}"
           UpgradeCode="{upgrade}">
    <Package InstallerVersion="500" Compressed="yes" InstallScope="perMachine"
             Description="{product} {version}" Manufacturer="{maker}"/>
    <MajorUpgrade DowngradeErrorMessage="A newer version of {product} is already installed."/>
    <Media Id="1" Cabinet="program.cab" EmbedCab="yes"/>
    <Property Id="HELPLANGUAGE" Value="en-US"/>
{language_actions}
    <InstallExecuteSequence>
{language_sequence}
    </InstallExecuteSequence>
    <Property Id="ARPPRODUCTICON" Value="ProgramIcon"/>
    <Icon Id="ProgramIcon" SourceFile={icon}/>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="ProgramFiles64Folder">
        <Directory Id="MakerFolder" Name="{maker}">
          <Directory Id="INSTALLDIR" Name="{folder}">
{install_tree}
          </Directory>
        </Directory>
        <Component Id="Association" Guid="{assoc_guid}" Win64="yes">
{association}
        </Component>
{help_xml}
      </Directory>
      <Directory Id="ProgramMenuFolder">
        <Component Id="StartMenu" Guid="{menu_guid}" Win64="yes">
          <Shortcut Id="ProgramShortcut" Name="{product}" Description="{product}" Target="[INSTALLDIR]{exe}"
                    WorkingDirectory="INSTALLDIR"/>
          <RegistryValue Root="HKLM" Key="Software\\{maker}\\{product}" Name="StartMenuShortcut" Type="integer" Value="1" KeyPath="yes"/>
        </Component>
      </Directory>
    </Directory>
    <Feature Id="Program" Title="{product}" Level="1">
{refs}
    </Feature>
  </Product>
</Wix>
'''.format(product_code=guid("product:" + version), product=PRODUCT, version=version, maker=MAKER,
           upgrade=UPGRADE_CODE, folder=FOLDER, install_tree=install_tree, assoc_guid=guid("association"),
           association=association, help_xml=help_xml, language_actions=language_actions,
           language_sequence=language_sequence, menu_guid=guid("start menu"), exe=EXE, refs=refs,
           icon=quoteattr(EXE))


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    build = os.path.abspath(argv[1])
    bin_dir = os.path.join(build, "bin")
    version = project_version(build)
    files = shipped_files(bin_dir)
    dist = os.path.join(build, "dist")
    os.makedirs(dist, exist_ok=True)
    base = os.path.join(dist, "PhoneBookEditor-" + version)

    description = base + ".wxs"
    open(description, "w", encoding="utf-8").write(wxs(version, bin_dir, files))
    for stale in (base + ".msi", base + "-portable.zip"):
        if os.path.exists(stale):
            os.remove(stale)
    wixl = shutil.which("wixl")
    if not wixl:
        raise SystemExit("make_packages: wixl is not installed (Debian package wixl, see scripts/setup)")
    # wixl takes the files' sources relative to its working folder.
    subprocess.run([wixl, "-a", "x64", "-o", base + ".msi", description], check=True, cwd=bin_dir)

    with zipfile.ZipFile(base + "-portable.zip", "w", zipfile.ZIP_DEFLATED) as z:
        for f in files:
            z.write(os.path.join(bin_dir, f), FOLDER + "/" + f)
    for path in (base + ".msi", base + "-portable.zip"):
        print("%s (%d files, %d bytes)" % (path, len(files), os.path.getsize(path)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
