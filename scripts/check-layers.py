#!/usr/bin/env python3
"""Holds the includes of src/ to the library graph.

The graph is what the folders' CMakeLists.txt say: each tolvek_library(NAME ... DEPS ...) links the
libraries it names. A file in a folder may include its own folder's headers and those of every folder
its library reaches through DEPS, nothing else: an include the wrong way up fails, as does a circle
in the DEPS themselves. The game's executable (add_executable in src/CMakeLists.txt) may include what
it links. SDL's headers belong to platform/ alone, the operating system's to platform/ and
platform/os/.

    check-layers.py [SRC]      (SRC defaults to the src/ beside this script)
"""
import os
import re
import sys

LIBRARY = re.compile(r"tolvek_library\(\s*(\w+)(.*?)\)", re.S)
EXECUTABLE = re.compile(r"add_executable\(\s*(\w+)\s+([^)]*)\)")
LINKS = re.compile(r"target_link_libraries\(\s*(\w+)\s+(?:PRIVATE|PUBLIC)?([^)]*)\)")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SYSTEM_INCLUDE = re.compile(r"^\s*#\s*include\s+<([^>]+)>", re.M)
# Who may include which system headers: SDL only the SDL layer, the operating system only the
# platform folders.
SDL_HEADER = re.compile(r"^SDL2?[/_.]|^SDL$|^emscripten")
OS_HEADER = re.compile(r"^(unistd|dlfcn|fcntl|pthread|windows|X11/.*|sys/.*)\.h$")
PLATFORM = {"platform"}
OS_FOLDERS = {"platform", "platform/os"}


def strip_comments(text):
    return re.sub(r"#[^\n]*", "", text)


def folder_of(path, folders):
    """The deepest library folder holding path (a path relative to src/)."""
    best = None
    for f in folders:
        if path == f or path.startswith(f + "/"):
            if best is None or len(f) > len(best):
                best = f
    return best


def main():
    src = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src"))
    libs = {}  # library name -> (folder, [deps])
    executables = {}  # file relative to src -> [deps]
    for root, _, files in os.walk(src):
        if "CMakeLists.txt" not in files:
            continue
        folder = os.path.relpath(root, src).replace(os.sep, "/")
        text = strip_comments(open(os.path.join(root, "CMakeLists.txt")).read())
        for name, rest in LIBRARY.findall(text):
            deps = []
            if "DEPS" in rest.split():
                deps = [d[len("tolvek_"):] for d in rest.split()[rest.split().index("DEPS") + 1:]
                        if d.startswith("tolvek_")]
            libs[name] = (folder, deps)
        for name, sources in EXECUTABLE.findall(text):
            linked = [d[len("tolvek_"):] for t, ds in LINKS.findall(text) if t == name
                      for d in ds.split() if d.startswith("tolvek_")]
            for s in sources.split():
                executables[os.path.normpath(os.path.join(folder, s)).replace(os.sep, "/")] = linked

    errors = []
    for name, (_, deps) in libs.items():
        for d in deps:
            if d not in libs:
                errors.append(f"tolvek_{name} links tolvek_{d}, which src/ does not build")

    def reach(start):
        seen, todo = set(), list(start)
        while todo:
            d = todo.pop()
            if d in seen or d not in libs:
                continue
            seen.add(d)
            todo.extend(libs[d][1])
        return seen

    for name in libs:
        if name in reach(libs[name][1]):
            errors.append(f"tolvek_{name} reaches itself through its DEPS: the graph has a circle")

    folders = {f for f, _ in libs.values()}
    # What each folder's files may include: the folders of every library its libraries reach.
    allowed = {}
    for name, (folder, deps) in libs.items():
        allowed.setdefault(folder, {folder}).update(libs[d][0] for d in reach(deps))

    checked = 0
    for root, _, files in os.walk(src):
        for f in sorted(files):
            if not f.endswith((".cpp", ".h", ".inc", ".in")):
                continue
            rel = os.path.relpath(os.path.join(root, f), src).replace(os.sep, "/")
            home = folder_of(rel, folders)
            if home is None:
                errors.append(f"src/{rel}: in no library's folder")
                continue
            may = allowed.get(home, {home})
            if rel in executables:
                may = may | {home} | {libs[d][0] for d in reach(executables[rel])}
            text = open(os.path.join(root, f), errors="replace").read()
            for inc in SYSTEM_INCLUDE.findall(text):
                line = text[: text.find(f"<{inc}>")].count("\n") + 1
                if SDL_HEADER.search(inc) and home not in PLATFORM:
                    errors.append(f"src/{rel}:{line}: includes <{inc}>: SDL and the browser belong to platform/ alone")
                elif OS_HEADER.search(inc) and home not in OS_FOLDERS:
                    errors.append(f"src/{rel}:{line}: includes <{inc}>: the operating system is called "
                                  f"from platform/ and platform/os/ only")
            for inc in INCLUDE.findall(text):
                if "/" not in inc:
                    continue  # a file beside it or a generated one
                target = folder_of(inc, folders)
                checked += 1
                if target is not None and target not in may:
                    line = text[: text.find(f'"{inc}"')].count("\n") + 1
                    errors.append(f"src/{rel}:{line}: includes {inc}, but {home}/ does not link {target}/ "
                                  f"(it may include: {', '.join(sorted(may))})")
    if checked == 0:
        errors.append("no includes found: is " + src + " the source folder?")
    for e in errors:
        print(e)
    if errors:
        print(f"{len(errors)} include(s) or link(s) against the library graph")
        return 1
    print(f"{checked} includes in {len(folders)} library folders keep to the graph")
    return 0


if __name__ == "__main__":
    sys.exit(main())
