#!/usr/bin/env python3
"""The example runner and the link checker on fixtures: what passes passes, and each fault is
found at its file and line."""

import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
FIXTURES = os.path.join(HERE, "fixtures")
FAKE_CLI = os.path.join(FIXTURES, "bin", "talvane-cli")
SHOWN = "tests/docs/fixtures"

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def line_of(name, text, after=1):
    """The number of the first line at or after line `after` of a fixture holding text."""
    with open(os.path.join(FIXTURES, name), encoding="utf-8") as file:
        for number, line in enumerate(file, start=1):
            if number >= after and text in line:
                return number
    raise AssertionError(f"{text!r} is not in {name}")


def run(script, *args):
    done = subprocess.run([sys.executable, os.path.join(HERE, script), *args], cwd=ROOT,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return done.returncode, done.stdout


def examples(*args):
    return run("run_examples.py", "--cli", FAKE_CLI, "--root", ROOT, *args)


def expect_line(output, line, what):
    check(line in output.split("\n"), f"{what}: no line {line!r} in:\n{output}")


def folder_listing():
    folder = os.path.join(FIXTURES, "folder")
    return {name: open(os.path.join(folder, name), "rb").read() for name in os.listdir(folder)}


# Examples that pass: the fake talvane-cli is the one on PATH, exit statuses and standard
# error are compared, unrun examples are counted, and the source folder is left as it was.
before = folder_listing()
status, output = examples(f"{SHOWN}/good.md")
check(status == 0, f"good.md: exit status {status}:\n{output}")
expect_line(output, "examples: 5 run, 2 marked not run, 0 skipped; 0 failures", "good.md")
check(folder_listing() == before, "an example changed its folder in the source tree")

status, output = examples("--without", "plot", f"{SHOWN}/good.md")
check(status == 0, f"good.md without plot: exit status {status}:\n{output}")
expect_line(output, "examples: 4 run, 2 marked not run, 1 skipped; 0 failures",
            "good.md without plot")
needs_plot = line_of("good.md", "```sh", line_of("good.md", "needs plot"))
expect_line(output, f"{SHOWN}/good.md:{needs_plot}: skipped, this build has no plot",
            "good.md without plot")

# Examples that fail, each where it stands.
name = "bad_examples.md"
status, output = examples(f"{SHOWN}/{name}")
check(status == 1, f"{name}: exit status {status}, not 1:\n{output}")
changed = line_of(name, "```sh")
expect_line(output, f"FAILED {SHOWN}/{name}:{changed}: the output differs from the text:",
            "a changed output")
expect_line(output, "-one", "the diff of a changed output")
expect_line(output, "+three", "the diff of a changed output")
expect_line(output, f"+++ printed", "the diff of a changed output")
failing = line_of(name, "```sh", changed + 1)
expect_line(output, f"FAILED {SHOWN}/{name}:{failing}: exit status 1, the marker says 0",
            "a command that fails halfway (bash -e)")
unmarked = line_of(name, "echo unmarked") - 1
expect_line(output, f"FAILED {SHOWN}/{name}:{unmarked}: a ```sh block without an example "
            "marker (its output block would go unchecked)", "an unmarked example")
in_bash = line_of(name, "```bash")
expect_line(output, f"FAILED {SHOWN}/{name}:{in_bash}: a ```bash block: write commands as "
            "```sh, marked as an example", "a bash block")
stray = line_of(name, "a marker with nothing after it")
expect_line(output, f"FAILED {SHOWN}/{name}:{stray}: the marker is not followed by a ```sh or "
            "```r block", "a stray marker")
no_output = line_of(name, "echo without its output block") - 1
expect_line(output, f"FAILED {SHOWN}/{name}:{no_output}: a run example needs its ```text "
            "output block after it", "an example without output")
no_reason = line_of(name, "<!-- example: not run -->")
expect_line(output, f"FAILED {SHOWN}/{name}:{no_reason}: 'not run' needs its reason in "
            "brackets: not run (REASON)", "not run without a reason")
outside = line_of(name, "run in ..")
expect_line(output, f"FAILED {SHOWN}/{name}:{outside}: the folder '..' is not a folder of the "
            "source tree", "a folder outside the tree")
r_run = line_of(name, "```r")
expect_line(output, f"FAILED {SHOWN}/{name}:{r_run}: only ```sh examples can run",
            "an R example marked to run")
cr_lf = line_of(name, "printf 'a CR LF line") - 1
expect_line(output, f"FAILED {SHOWN}/{name}:{cr_lf}: the output differs from the text:",
            "a CR LF line end that the text lacks")
expect_line(output, "+a CR LF line\\r", "a carriage return shown in the diff")
expect_line(output, "examples: 3 run, 0 marked not run, 0 skipped; 10 failures", name)

# --update writes a changed output into the text, and nothing else.
scratch = tempfile.mkdtemp()
try:
    copy = os.path.join(scratch, name)
    shutil.copy(os.path.join(FIXTURES, name), copy)
    status, output = examples("--update", copy)
    with open(copy, encoding="utf-8", newline="") as file:
        updated = file.read()
    with open(os.path.join(FIXTURES, name), encoding="utf-8", newline="") as file:
        original = file.read()
    check(updated == original.replace("two\none\n", "two\nthree\n", 1)
          .replace("a CR LF line\n```\n", "a CR LF line\r\n```\n", 1),
          f"--update wrote other than the changed output:\n{updated}")
    status, output = examples(copy)
    check(status == 1 and "examples: 3 run, 0 marked not run, 0 skipped; 8 failures" in output,
          f"after --update, the other failures remain:\n{output}")
finally:
    shutil.rmtree(scratch)

# The runner refuses to run without a program.
status, output = run("run_examples.py", "--cli", os.path.join(FIXTURES, "no-such-program"),
                     "--root", ROOT, f"{SHOWN}/good.md")
check(status == 2, f"a missing talvane-cli: exit status {status}:\n{output}")

# Links.
status, output = run("check_links.py", "--root", ROOT, f"{SHOWN}/good.md")
check(status == 0, f"links of good.md: exit status {status}:\n{output}")
expect_line(output, "links: 9 in 1 files; 0 broken", "links of good.md")

name = "bad_links.md"
status, output = run("check_links.py", "--root", ROOT, f"{SHOWN}/{name}")
check(status == 1, f"links of {name}: exit status {status}, not 1:\n{output}")
for text, problem in [
        ("no-such-file.md", "no-such-file.md: no such file or folder"),
        ("good.md#absent", "good.md#absent: no heading with the anchor #absent in "
                           f"{SHOWN}/good.md"),
        ("#absent-here", "#absent-here: no heading with the anchor #absent-here in "
                         f"{SHOWN}/{name}"),
        ("folder/#x", "folder/#x: an anchor into something that has no headings"),
        ("data.txt#L9", "folder/data.txt#L9: tests/docs/fixtures/folder/data.txt has fewer "
                        "lines"),
        ("outside.md", "../../../../outside.md: outside the source tree"),
        ("missing.png", "folder/missing.png: no such file or folder"),
        ("nowhere.txt", "nowhere.txt: no such file or folder")]:
    expect_line(output, f"BROKEN {SHOWN}/{name}:{line_of(name, text)}: {problem}",
                f"the broken link {text}")
expect_line(output, "links: 9 in 1 files; 8 broken", name)

for failure in failures:
    print(f"FAILED {failure}\n")
print(f"checkers: {len(failures)} failed checks")
sys.exit(1 if failures else 0)
