#!/usr/bin/env python3
"""Runs the shell examples of Markdown files and compares what they print with the text.

Usage: run_examples.py --cli PATH --root DIR [--without FEATURE]... [--update] FILE...

The rule (docs/testing.md, "Examples in the documentation"):

- Every fenced block of commands, ```sh or ```r, follows a marker line, with only blank lines
  between them:
      <!-- example: run in FOLDER -->            run, in a copy of FOLDER (relative to DIR)
      <!-- example: run in FOLDER; exit N -->    the same, ending with exit status N
      <!-- example: run in FOLDER; needs plot --> skipped when run with --without plot
      <!-- example: not run (REASON) -->         not run; the reason is required
  A block fenced as bash, shell, console or zsh is refused: commands are written as sh.
- A run example is followed by its output block, a ```text fence (only blank lines between),
  holding exactly what the commands print, standard output and standard error together.
- A ```text block that follows an unmarked command block is refused, and so is a marker that
  no command block follows.

Each run example is run by `bash -e` in a fresh temporary copy of its folder, with the folder
of the talvane-cli given first on PATH (so `talvane-cli` is that program), LC_ALL=C.UTF-8,
HOME set to the temporary folder and no standard input. Every failure is reported with its file
and line; a changed output with a diff of the text against what was printed.

--update writes what an example printed into its output block when only the output differs
(never the exit status): for the writer of a guide, who then reads the diff. The tests never
pass it.
"""

import argparse
import difflib
import os
import re
import shutil
import subprocess
import sys
import tempfile

MARKER = re.compile(r"^\s*<!--\s*example:\s*(.*?)\s*-->\s*$")
FENCE_OPEN = re.compile(r"^( *)(`{3,}|~{3,})\s*([^\s`]*)[^`]*$")
SHELL_NAMES = {"bash", "shell", "console", "zsh", "shell-session"}
COMMAND_LANGUAGES = {"sh", "r"}
EXAMPLE_TIMEOUT_SECONDS = 600


class Block:
    def __init__(self, language, start, lines, end):
        self.language = language  # the info string's first word, lower case ('' when none)
        self.start = start        # line number of the opening fence (1-based)
        self.lines = lines        # the content, indentation of the fence removed
        self.end = end            # line number of the closing fence


class Example:
    def __init__(self, path, marker_line, marker, block, output):
        self.path = path
        self.marker_line = marker_line
        self.marker = marker
        self.block = block
        self.output = output      # the following ```text Block, or None


def parse(path, text):
    """Returns the fenced blocks and markers of a file, in order: ('block', Block) or
    ('marker', line, text), and ('blank',) / ('other', line) for what stands between them."""
    items = []
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    i = 0
    while i < len(lines):
        line = lines[i]
        opened = FENCE_OPEN.match(line)
        if opened:
            indent, fence, info = len(opened.group(1)), opened.group(2), opened.group(3)
            closing = re.compile(r"^ *" + re.escape(fence[0]) + "{" + str(len(fence)) +
                                 r",}\s*$")
            content = []
            j = i + 1
            while j < len(lines) and not closing.match(lines[j]):
                body = lines[j]
                strip = min(indent, len(body) - len(body.lstrip(" ")))
                content.append(body[strip:])
                j += 1
            if j == len(lines):
                raise SyntaxError(f"{path}:{i + 1}: a fence opened here is never closed")
            items.append(("block", Block(info.lower(), i + 1, content, j + 1)))
            i = j + 1
            continue
        marked = MARKER.match(line)
        if marked:
            items.append(("marker", i + 1, marked.group(1)))
        elif line.strip() == "":
            items.append(("blank",))
        else:
            items.append(("other", i + 1))
        i += 1
    return items


def next_block(items, k):
    """The block that follows item k with only blank lines between, and its index; else None."""
    k += 1
    while k < len(items) and items[k][0] == "blank":
        k += 1
    if k < len(items) and items[k][0] == "block":
        return items[k][1], k
    return None, k


def collect(path, text):
    """The file's examples, and the problems of its markup (each 'file:line: what')."""
    problems = []
    examples = []
    try:
        items = parse(path, text)
    except SyntaxError as error:
        return [], [str(error)]
    marked_blocks = set()
    for k, item in enumerate(items):
        if item[0] != "marker":
            continue
        block, b = next_block(items, k)
        if block is None or block.language not in COMMAND_LANGUAGES:
            problems.append(f"{path}:{item[1]}: the marker is not followed by a ```sh or ```r "
                            "block")
            continue
        output, _ = next_block(items, b)
        if output is not None and output.language != "text":
            output = None
        marked_blocks.add(block.start)
        examples.append(Example(path, item[1], item[2], block, output))
    for k, item in enumerate(items):
        if item[0] != "block":
            continue
        block = item[1]
        if block.language in SHELL_NAMES:
            problems.append(f"{path}:{block.start}: a ```{block.language} block: write commands "
                            "as ```sh, marked as an example")
        elif block.language in COMMAND_LANGUAGES and block.start not in marked_blocks:
            output, _ = next_block(items, k)
            followed = output is not None and output.language == "text"
            problems.append(f"{path}:{block.start}: a ```{block.language} block without an "
                            "example marker" + (" (its output block would go unchecked)"
                                                if followed else ""))
    return examples, problems


def read_marker(example, root):
    """(folder, exit status, needs) of a run marker, None for 'not run'; raises ValueError."""
    text = example.marker
    if text.startswith("not run"):
        if not re.fullmatch(r"not run \(\S.*\)", text):
            raise ValueError("'not run' needs its reason in brackets: not run (REASON)")
        return None
    options = [option.strip() for option in text.split(";")]
    run = re.fullmatch(r"run in (\S+)", options[0])
    if not run:
        raise ValueError(f"unknown marker '{text}': 'run in FOLDER' or 'not run (REASON)'")
    folder = run.group(1)
    source = os.path.realpath(os.path.join(root, folder))
    if not (source == os.path.realpath(root) or
            source.startswith(os.path.realpath(root) + os.sep)) or not os.path.isdir(source):
        raise ValueError(f"the folder '{folder}' is not a folder of the source tree")
    status = 0
    needs = []
    for option in options[1:]:
        if re.fullmatch(r"exit \d+", option):
            status = int(option.split()[1])
        elif re.fullmatch(r"needs \w+", option):
            needs.append(option.split()[1])
        else:
            raise ValueError(f"unknown marker option '{option}': 'exit N' or 'needs FEATURE'")
    return source, status, needs


def run(example, source, cli):
    """Runs an example in a copy of its folder: (exit status, what it printed)."""
    scratch = tempfile.mkdtemp(prefix="talvane-example-")
    try:
        work = os.path.join(scratch, os.path.basename(source.rstrip(os.sep)) or "root")
        shutil.copytree(source, work, symlinks=True)
        env = dict(os.environ)
        env["PATH"] = os.path.dirname(os.path.abspath(cli)) + os.pathsep + env.get("PATH", "")
        env["LC_ALL"] = "C.UTF-8"
        env["HOME"] = scratch
        script = "\n".join(example.block.lines) + "\n"
        try:
            done = subprocess.run(["bash", "--noprofile", "--norc", "-e", "-c", script],
                                  cwd=work, env=env, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  timeout=EXAMPLE_TIMEOUT_SECONDS)
        except subprocess.TimeoutExpired:
            return None, f"(no end after {EXAMPLE_TIMEOUT_SECONDS} s)\n"
        return done.returncode, done.stdout.decode("utf-8", errors="replace")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--cli", required=True, help="the talvane-cli that examples run")
    parser.add_argument("--root", required=True, help="the source tree, where folders are")
    parser.add_argument("--without", action="append", default=[],
                        help="a feature this build lacks: examples that need it are skipped")
    parser.add_argument("--update", action="store_true",
                        help="write a changed output into the file's text")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    if not os.access(args.cli, os.X_OK):
        print(f"run_examples: {args.cli} is not a program", file=sys.stderr)
        return 2

    failures = []
    counts = {"run": 0, "not run": 0, "skipped": 0}
    for path in args.files:
        with open(path, encoding="utf-8", newline="") as file:
            text = file.read()
        shown = os.path.relpath(path, args.root) if os.path.isabs(path) else path
        examples, problems = collect(shown, text)
        failures.extend(problems)
        updates = []
        for example in examples:
            where = f"{shown}:{example.block.start}"
            try:
                marker = read_marker(example, args.root)
            except ValueError as error:
                failures.append(f"{shown}:{example.marker_line}: {error}")
                continue
            if marker is None:
                counts["not run"] += 1
                continue
            source, expected_status, needs = marker
            if example.block.language != "sh":
                failures.append(f"{where}: only ```sh examples can run")
                continue
            if example.output is None:
                failures.append(f"{where}: a run example needs its ```text output block after it")
                continue
            missing = [need for need in needs if need in args.without]
            if missing:
                counts["skipped"] += 1
                print(f"{where}: skipped, this build has no {', '.join(missing)}")
                continue
            counts["run"] += 1
            status, printed = run(example, source, args.cli)
            expected = "".join(line + "\n" for line in example.output.lines)
            report = []
            if (args.update and status == expected_status and printed != expected and
                    printed.endswith("\n")):
                updates.append((example.output, printed))
                print(f"{where}: output written into the text")
                continue
            if status != expected_status:
                report.append(f"exit status {status}, the marker says {expected_status}")
            if printed != expected:
                diff = difflib.unified_diff(
                    expected.splitlines(keepends=True), printed.splitlines(keepends=True),
                    fromfile=f"{shown}:{example.output.start + 1} (the text)",
                    tofile="printed", lineterm="\n")
                # A carriage return is shown as \r, so that a difference in it is seen.
                report.append("the output differs from the text:\n" +
                              "".join(line.replace("\r", "\\r") if line.endswith("\n")
                                      else line.replace("\r", "\\r") + "\n\\ no newline\n"
                                      for line in diff).rstrip("\n"))
            if report:
                failures.append(f"{where}: " + "; ".join(report))
        if updates:
            lines = text.split("\n")
            for output, printed in sorted(updates, key=lambda u: -u[0].start):
                indent = " " * (len(lines[output.start - 1]) -
                                len(lines[output.start - 1].lstrip(" ")))
                lines[output.start:output.end - 1] = [
                    (indent + line if line else line) for line in printed[:-1].split("\n")]
            with open(path, "w", encoding="utf-8", newline="") as file:
                file.write("\n".join(lines))

    def place(failure):
        file, line = failure.split(":")[:2]
        return file, int(line)

    for failure in sorted(failures, key=place):
        print(f"FAILED {failure}")
    print(f"examples: {counts['run']} run, {counts['not run']} marked not run, "
          f"{counts['skipped']} skipped; {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
