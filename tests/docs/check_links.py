#!/usr/bin/env python3
"""Checks that every relative link of Markdown files resolves.

Usage: check_links.py --root DIR FILE...

A link is an inline link or image, [text](target) or ![alt](target), a reference definition
([name]: target) or an HTML src="..." / href="...". Links with a scheme (https:, mailto:) are
left alone; any other must name a file or folder inside DIR, relative to the file that holds the
link. An anchor (#name) must be the anchor of a heading of the Markdown file it points into (as
GitHub makes them: lower case, punctuation dropped, blanks as hyphens, -1, -2... for repeats);
#Lnn or #Lnn-Lmm into another file must name lines it has. Links inside code are not links.
Each broken link is reported with its file and line.
"""

import argparse
import os
import re
import sys
import urllib.parse

FENCE = re.compile(r"^\s*(`{3,}|~{3,})")
CODE_SPAN = re.compile(r"(`+)(?:(?!\1).)+?\1")
INLINE = re.compile(r"\]\(\s*<?([^)\s>]+)>?(?:\s+(?:\"[^\"]*\"|'[^']*'))?\s*\)")
REFERENCE = re.compile(r"^\s{0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s|$)")
HTML = re.compile(r"(?:src|href)\s*=\s*\"([^\"]+)\"")
HEADING = re.compile(r"^\s{0,3}(#{1,6})\s+(.*?)\s*#*\s*$")
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")


def prose_lines(text, blank_code_spans=True):
    """(line number, text) of each line outside fenced code, code spans blanked if asked."""
    fence = None
    for number, line in enumerate(text.split("\n"), start=1):
        opened = FENCE.match(line)
        if fence is None and opened:
            fence = opened.group(1)
            continue
        if fence is not None:
            if re.match(r"^\s*" + re.escape(fence[0]) + "{" + str(len(fence)) + r",}\s*$", line):
                fence = None
            continue
        yield number, (CODE_SPAN.sub(lambda m: " " * len(m.group(0)), line)
                       if blank_code_spans else line)


def slug(heading):
    """The anchor GitHub gives a heading's text."""
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", heading)  # a link's text stays
    text = re.sub(r"<[^>]+>", "", text)                          # HTML tags go
    text = text.lower()
    text = "".join(c for c in text if c.isalnum() or c in " -_")
    return text.replace(" ", "-")


def anchors(path, cache={}):
    if path not in cache:
        found = set()
        seen = {}
        with open(path, encoding="utf-8") as file:
            for _, line in prose_lines(file.read(), blank_code_spans=False):
                heading = HEADING.match(line)
                if not heading:
                    continue
                base = slug(heading.group(2).replace("`", ""))
                count = seen.get(base, 0)
                seen[base] = count + 1
                found.add(base if count == 0 else f"{base}-{count}")
        cache[path] = found
    return cache[path]


def line_count(path):
    with open(path, "rb") as file:
        data = file.read()
    return data.count(b"\n") + (0 if data.endswith(b"\n") or not data else 1)


def check(path, shown, root, raw_text):
    problems = []
    links = []
    for number, line in prose_lines(raw_text):
        for pattern in (INLINE, HTML):
            links.extend((number, m.group(1)) for m in pattern.finditer(line))
        reference = REFERENCE.match(line)
        if reference:
            links.append((number, reference.group(1)))
    for number, target in links:
        if SCHEME.match(target) or target.startswith("//"):
            continue
        where = f"{shown}:{number}: {target}"
        path_text, _, anchor = target.partition("#")
        path_text = urllib.parse.unquote(path_text)
        if path_text == "":
            resolved = path
        elif path_text.startswith("/"):
            resolved = os.path.normpath(os.path.join(root, path_text.lstrip("/")))
        else:
            resolved = os.path.normpath(os.path.join(os.path.dirname(path), path_text))
        real_root = os.path.realpath(root)
        if not (os.path.realpath(resolved) + os.sep).startswith(real_root + os.sep):
            problems.append(f"{where}: outside the source tree")
            continue
        if not os.path.exists(resolved):
            problems.append(f"{where}: no such file or folder")
            continue
        if not anchor:
            continue
        anchor = urllib.parse.unquote(anchor)
        if resolved.endswith(".md") and os.path.isfile(resolved):
            if anchor not in anchors(resolved):
                problems.append(f"{where}: no heading with the anchor #{anchor} in "
                                f"{os.path.relpath(resolved, root)}")
        elif os.path.isfile(resolved) and re.fullmatch(r"L\d+(-L\d+)?", anchor):
            last = max(int(n) for n in re.findall(r"\d+", anchor))
            if last > line_count(resolved):
                problems.append(f"{where}: {os.path.relpath(resolved, root)} has fewer lines")
        else:
            problems.append(f"{where}: an anchor into something that has no headings")
    return problems, len(links)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", required=True)
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    problems = []
    checked = 0
    links = 0
    for path in args.files:
        shown = os.path.relpath(path, args.root)
        with open(path, encoding="utf-8") as file:
            text = file.read()
        found, count = check(os.path.abspath(path), shown, os.path.abspath(args.root), text)
        problems.extend(found)
        checked += 1
        links += count
    for problem in problems:
        print(f"BROKEN {problem}")
    print(f"links: {links} in {checked} files; {len(problems)} broken")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
