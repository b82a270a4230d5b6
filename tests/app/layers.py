#!/usr/bin/env python3
"""Fails when the includes close a circle of rooms, naming each include that closes one.

A room is a top folder of the code, and each sub-folder of archive/. The Python generators of
tools/ are checked the same way, one module to a room.

  layers.py SOURCE_DIR
"""
import os
import re
import sys

SKIPPED = {"assets", "cmake", "scripts"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
IMPORT = re.compile(r"^\s*(?:import\s+([\w.]+(?:\s+as\s+\w+)?(?:\s*,\s*[\w.]+(?:\s+as\s+\w+)?)*)|from\s+([\w.]+)\s+import\b)")


def code_folders(root):
    return sorted(d for d in os.listdir(root)
                  if os.path.isdir(os.path.join(root, d)) and not d.startswith((".", "build")) and d not in SKIPPED)


def room_of(path):
    """`path` is relative to the root, with forward slashes."""
    parts = path.split("/")
    if parts[0] == "archive" and len(parts) > 2:
        return "archive/" + parts[1]
    return parts[0]


def files(root, folders, suffixes):
    for folder in folders:
        for top, dirs, names in os.walk(os.path.join(root, folder)):
            dirs.sort()
            for name in sorted(names):
                if name.endswith(suffixes):
                    yield os.path.relpath(os.path.join(top, name), root).replace(os.sep, "/")


def include_edges(root, folders):
    """(from room, to room) -> ["file:line #include ..."]"""
    edges = {}
    for path in files(root, folders, (".h", ".hpp", ".cpp", ".inl")):
        here = os.path.dirname(path)
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                name = m.group(1)
                target = None
                if name.split("/")[0] in folders and os.path.exists(os.path.join(root, name)):
                    target = name
                else:
                    near = os.path.normpath(os.path.join(here, name)).replace(os.sep, "/")
                    if not near.startswith("..") and os.path.exists(os.path.join(root, near)):
                        target = near
                if target is None:
                    continue  # a library's header
                a, b = room_of(path), room_of(target)
                if a != b:
                    edges.setdefault((a, b), []).append(f'{path}:{number} #include "{name}"')
    return edges


def import_edges(root):
    """Between the Python modules of tools/: a module imports its own folder's modules."""
    edges = {}
    for path in files(root, ["tools"], (".py",)):
        here = os.path.dirname(path)
        with open(os.path.join(root, path), encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                m = IMPORT.match(line)
                if not m:
                    continue
                names = [m.group(2)] if m.group(2) else [n.split()[0] for n in m.group(1).split(",")]
                for name in names:
                    target = f"{here}/{name.split('.')[0]}.py"
                    if target != path and os.path.exists(os.path.join(root, target)):
                        edges.setdefault((path, target), []).append(f"{path}:{number} {line.strip()}")
    return edges


def circles(nodes, edges):
    """The strongly connected groups of more than one node (Tarjan)."""
    out = {n: sorted(b for (a, b) in edges if a == n) for n in nodes}
    index, low, stack, on, groups = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in out[v]:
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for n in sorted(nodes):
        if n not in index:
            visit(n)
    return groups


def path_between(edges, start, goal):
    """A shortest chain of rooms from start to goal, or None."""
    seen, frontier = {start: None}, [start]
    while frontier:
        nxt = []
        for v in frontier:
            for (a, b) in sorted(edges):
                if a == v and b not in seen:
                    seen[b] = v
                    nxt.append(b)
        frontier = nxt
    if goal not in seen:
        return None
    chain = [goal]
    while chain[-1] != start:
        chain.append(seen[chain[-1]])
    return chain[::-1]


def closing_edges(edges):
    """Within each circle, the lightest edge (fewest includes) that closes it, until none is left."""
    edges = dict(edges)
    found = []
    while True:
        nodes = {n for e in edges for n in e}
        groups = circles(nodes, edges)
        if not groups:
            return found
        group = set(groups[0])
        inside = [e for e in edges if e[0] in group and e[1] in group]
        edge = min(inside, key=lambda e: (len(edges[e]), e))
        back = path_between({e: v for e, v in edges.items() if e != edge}, edge[1], edge[0])
        found.append((edge, back, edges.pop(edge)))


def report(kind, edges):
    failed = False
    for (a, b), back, lines in closing_edges(edges):
        failed = True
        print(f"{a} {kind} {b}, which stands on {a} ({' -> '.join(back)}): the circle closes at")
        for line in lines:
            print("  " + line)
    return failed


def main(root):
    folders = code_folders(root)
    failed = report("includes", include_edges(root, folders))
    failed = report("imports", import_edges(root)) or failed
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
