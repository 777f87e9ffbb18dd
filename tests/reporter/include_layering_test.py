#!/usr/bin/env python3
"""Checks the reporter's folders against the libraries their CMakeLists.txt link.

Each folder under reporter/ is one or more library targets; what they link is the folder's
contract. A source that includes a header of a folder outside that contract (directly or
through the folders it links), a header of platform/ that includes the reporter, or a cycle
among the folders' links fails the check with the offending file and line.
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
reporter = root / "reporter"

add_library = re.compile(r"add_library\(\s*([\w-]+)")
link_libraries = re.compile(r"target_link_libraries\(\s*([\w-]+)([^)]*)\)", re.S)
reporter_library = re.compile(r"reporter_library\(\s*([\w-]+)([^)]*)\)", re.S)
include = re.compile(r'^\s*#\s*include\s+"(reporter/(\w+)|platform)/[^"]+"', re.M)

folder_of_target = {"platform": "platform"}
links = {}
for cmake in sorted(reporter.glob("*/CMakeLists.txt")):
    folder = cmake.parent.name
    text = cmake.read_text()
    for name in add_library.findall(text):
        folder_of_target[name] = folder
    links.setdefault(folder, set())
    for name, rest in link_libraries.findall(text):
        links[folder].update(rest.split())
    for name, rest in reporter_library.findall(text):
        folder_of_target[name] = folder
        if "LINKS" in rest:
            links[folder].update(rest.split("LINKS", 1)[1].split())

graph = {}
for folder, tokens in links.items():
    graph[folder] = {folder_of_target[t] for t in tokens if t in folder_of_target} - {folder}

failures = []


def reach(start):
    seen, pending = set(), [start]
    while pending:
        for nxt in graph.get(pending.pop(), ()):
            if nxt not in seen:
                seen.add(nxt)
                pending.append(nxt)
    return seen


for folder in graph:
    if folder in reach(folder):
        failures.append(f"reporter/{folder}: its links lead back to itself")

for folder in sorted(graph):
    allowed = reach(folder) | {folder}
    for source in sorted((reporter / folder).glob("*")):
        if source.suffix not in (".h", ".cpp"):
            continue
        text = source.read_text()
        for match in include.finditer(text):
            target = match.group(2) or "platform"
            if target not in allowed:
                line = text.count("\n", 0, match.start()) + 1
                failures.append(f"{source.relative_to(root)}:{line}: includes {match.group(0).split()[-1]}"
                                f" but reporter/{folder} does not link reporter/{target}")

for source in sorted((root / "platform").glob("*")):
    if source.suffix in (".h", ".cpp") and '#include "reporter/' in source.read_text():
        failures.append(f"{source.relative_to(root)}: platform includes the reporter")

if len(graph) < 2:
    failures.append(f"no reporter folders found under {reporter}")

for failure in failures:
    print(failure)
print(f"{len(graph)} folders checked, {len(failures)} violations")
sys.exit(1 if failures else 0)
