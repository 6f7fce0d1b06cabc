#!/usr/bin/env python3
"""Checks the target tables of an architecture page against the build's link graph.

    architecture_links.py PAGE LINK_GRAPH

A target table is any Markdown table whose first columns are `folder | target | may use`.
Each row names a folder from the top of the tree (`src/frame/`), the target built there
and the targets it links directly, by folder name (`frame`), folder path or target name,
or "nothing". The public headers and the build's option targets are open to every target
and need not be listed. The graph holds one line per library target of the build:
"target|folder|link;link;...".

Fails, naming each difference, when a row's target does not exist or lives in another
folder, when its links differ from its `may use`, or when a folder beside the table's
folders builds a target but has no row.
"""
import re
import sys
from pathlib import PurePosixPath

OPEN_TO_ALL = {"vexlar_headers", "vexlar_options", "vexlar_strict_options"}
NAMED = {"nothing": set(), "public headers": {"vexlar_headers"}}


def read_graph(path):
    graph = {}
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            line = line.rstrip("\n")
            if not line:
                continue
            target, folder, links = line.split("|")
            graph[target] = (folder, {link for link in links.split(";") if link})
    return graph


def cells(line):
    return [cell.strip().strip("`").strip() for cell in line.strip().strip("|").split("|")]


def folder_of(cell):
    return str(PurePosixPath(cell.strip("/"))) if cell.strip("/") else "."


def read_tables(path):
    """The target tables of the page: a list of rows (line, folder, target, uses text)."""
    tables, rows = [], None
    with open(path, encoding="utf-8") as page:
        for number, line in enumerate(page, 1):
            if not line.lstrip().startswith("|"):
                rows = None
                continue
            row = cells(line)
            if rows is None:
                if [c.lower() for c in row[:3]] == ["folder", "target", "may use"]:
                    rows = []
                    tables.append(rows)
                else:
                    rows = False  # another kind of table
                continue
            if rows is False or all(re.fullmatch(r":?-+:?", c) for c in row):
                continue
            # A row that says "(native only)" names a target the Windows build leaves out.
            native_only = len(row) > 3 and "(native only)" in row[3]
            rows.append((number, folder_of(row[0]), row[1], row[2], native_only))
    return tables


def resolve(text, graph, targets_by_folder):
    """The targets that a `may use` cell names, and the names it could not resolve."""
    names, unknown = set(), []
    for token in re.split(r",|\band\b", text):
        token = token.strip().strip("`").strip()
        if not token:
            continue
        if token.lower() in NAMED:
            names |= NAMED[token.lower()]
        elif token in graph:
            names.add(token)
        elif folder_of(token) in targets_by_folder:
            names.add(targets_by_folder[folder_of(token)])
        else:
            matches = [t for f, t in targets_by_folder.items() if PurePosixPath(f).name == token.strip("/")]
            if len(matches) == 1:
                names.add(matches[0])
            else:
                unknown.append(token)
    return names, unknown


def main(page, graph_file):
    graph = read_graph(graph_file)
    tables = read_tables(page)
    if not tables:
        print(f"{page}: no table with the columns folder | target | may use")
        return 1
    targets_by_folder = {folder: target for rows in tables for _, folder, target, _, _ in rows}
    problems = []
    for rows in tables:
        for line, folder, target, uses, native_only in rows:
            where = f"{page}:{line}: {target}"
            if target not in graph:
                if not native_only:
                    problems.append(f"{where}: no such target in the build")
                continue
            built_in, links = graph[target]
            if built_in != folder:
                problems.append(f"{where}: built in {built_in}/, the table says {folder}/")
            stated, unknown = resolve(uses, graph, targets_by_folder)
            for token in unknown:
                problems.append(f"{where}: '{token}' names no folder or target of the tables")
            missing = sorted((links - OPEN_TO_ALL) - stated)
            extra = sorted((stated - OPEN_TO_ALL) - links)
            if missing:
                problems.append(f"{where}: links {', '.join(missing)}, which 'may use' does not list")
            if extra:
                problems.append(f"{where}: 'may use' lists {', '.join(extra)}, which it does not link")
        folders = {folder for _, folder, _, _, _ in rows}
        parents = {str(PurePosixPath(folder).parent) for folder in folders}
        for target, (folder, _) in sorted(graph.items()):
            if str(PurePosixPath(folder).parent) in parents and folder not in folders:
                problems.append(f"{page}: {folder}/ builds {target} but has no row in the table beside it")
    for problem in problems:
        print(problem)
    if not problems:
        count = sum(len(rows) for rows in tables)
        print(f"{count} rows in {len(tables)} tables match the links")
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
