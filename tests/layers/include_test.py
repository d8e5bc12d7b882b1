#!/usr/bin/env python3
"""The layers hold: a file reaches another folder's headers only through the
include views the build makes (build/include/<library>/<folder>), which hold
only the folders of the libraries it links.

  include_test.py SOURCE_DIR BUILD_DIR

Fails, naming the place, on
- an include that climbs or starts at the root ("../rules/screens.h",
  "/usr/..."): it would find any folder, whatever the library links;
- an include of a subfolder found beside the including file ("app/x.h" from
  web/): it too passes by the views;
- a compile flag that adds a folder of the sources (not a view) to the
  include path: every header below it would be seen;
- a folder whose sources go into two targets of which neither reaches the
  other's view of it: one of them sees headers it does not link;
- a view whose folder holds another library's folder."""
import json
import os
import re
import shlex
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]*)"', re.MULTILINE)
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".c", ".inc"}


def source_files(root):
    """The C and C++ files of the sources, leaving out build trees."""
    for folder, subfolders, names in os.walk(root):
        here = Path(folder)
        subfolders[:] = [s for s in subfolders
                         if not s.startswith(".") and s != "node_modules"
                         and not (here / s / "CMakeCache.txt").exists()
                         and not (here / s / "CMakeFiles").is_dir()]
        for name in names:
            if Path(name).suffix in SOURCE_SUFFIXES:
                yield here / name


def include_faults(root):
    faults = []
    for path in source_files(root):
        text = path.read_text(errors="replace")
        for match in INCLUDE.finditer(text):
            name = match.group(1)
            line = text.count("\n", 0, match.start(1)) + 1
            where = "%s:%d" % (path.relative_to(root), line)
            parts = Path(name).parts
            if name.startswith("/") or ".." in parts or "." in parts:
                faults.append('%s: #include "%s" passes by the include views' % (where, name))
            elif len(parts) > 1 and (path.parent / name).exists():
                faults.append('%s: #include "%s" is found beside the file, not through a view' % (where, name))
    return faults


def compile_entries(build):
    with open(build / "compile_commands.json") as f:
        for entry in json.load(f):
            args = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
            output = next((args[i + 1] for i, a in enumerate(args[:-1]) if a == "-o"), "")
            target = next((p[:-4] for p in Path(output).parts if p.endswith(".dir")), None)
            dirs = []
            for i, a in enumerate(args):
                for flag in ("-I", "-isystem", "-iquote", "-idirafter"):
                    if a == flag and i + 1 < len(args):
                        dirs.append(args[i + 1])
                    elif a.startswith(flag) and len(a) > len(flag):
                        dirs.append(a[len(flag):])
            yield Path(entry["file"]), target, [Path(entry["directory"], d).resolve() for d in dirs]


def view_folders(views, owner):
    """The source folders that the view of `owner` links, relative to the sources."""
    base = views / owner
    found = {}
    for folder, subfolders, _ in os.walk(base):
        for s in list(subfolders):
            link = Path(folder) / s
            if link.is_symlink():
                found[link.relative_to(base).as_posix()] = link.resolve()
                subfolders.remove(s)
    return found


def build_faults(root, build):
    faults = []
    views = build / "include"
    sources_of = {}   # folder -> targets compiling its sources
    sees = {}         # target -> view owners on its include path
    for file, target, dirs in compile_entries(build):
        try:
            folder = file.resolve().parent.relative_to(root).as_posix()
        except ValueError:
            continue  # a generated source
        for d in dirs:
            try:
                d.relative_to(build)
                continue
            except ValueError:
                pass
            try:
                d.relative_to(root)
            except ValueError:
                continue  # a system folder
            faults.append("%s (%s): -I%s adds a folder of the sources, not a view"
                          % (file.relative_to(root), target, d))
        owners = set()
        for d in dirs:
            try:
                rel = d.relative_to(views.resolve())
            except ValueError:
                continue
            if len(rel.parts) == 1:
                owners.add(rel.parts[0])
        if target:
            sources_of.setdefault(folder, set()).add(target)
            sees.setdefault(target, set()).update(owners)

    viewed = {}  # source folder -> owners of a view of it
    for owner in sorted(p.name for p in views.iterdir()) if views.is_dir() else []:
        for name, real in view_folders(views, owner).items():
            viewed.setdefault(name, set()).add(owner)
    for folder in viewed:
        for other in viewed:
            if other != folder and other.startswith(folder + "/"):
                faults.append("the view of %s/ holds %s/, the folder of %s" %
                              (folder, other, ", ".join(sorted(viewed[other]))))

    for folder, targets in sorted(sources_of.items()):
        if len(targets) < 2:
            continue
        owners = viewed.get(folder, set())
        owner = next((t for t in sorted(targets & owners)
                      if all(t in sees.get(o, set()) for o in targets)), None)
        if owner is None:
            faults.append("%s/ is compiled into %s, and not all of them link the one library of the folder"
                          % (folder, ", ".join(sorted(targets))))
    return faults


def main():
    root = Path(sys.argv[1]).resolve()
    build = Path(sys.argv[2]).resolve()
    faults = include_faults(root) + build_faults(root, build)
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print("every include goes through the views")
    return 0


if __name__ == "__main__":
    sys.exit(main())
