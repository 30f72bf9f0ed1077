#!/usr/bin/env python3
"""Writes the R package's test fixture: what talvane-cli gives for each case of the package's
tests, which compare every number, text and refusal of the R functions with it.

Usage: scripts/r-fixtures.py TALVANE_CLI > r/talvane/tests/testthat/fixtures/cli_results.tsv

Each case names an R function and its arguments; the script runs talvane-cli with the same
inputs (numbers as the shortest fixed-point text that reads back to the double, as the package
passes them; raw scores as a file named as the package names them in its messages) and with
--json, and writes, tab-separated:
  case    NAME  FUNCTION  R-ARGUMENTS
  field   NAME  PATH  KIND  TEXT    the JSON field under the function's part of the output, its
                                    kind (number, string, bool, null; list for an empty
                                    list, its text []) and its JSON text (a string's value)
  report  NAME  LINE                the report's lines that print() shows, in order
  error   NAME  MESSAGE             a refused input's or failed analysis's message, line
                                    breaks as \\n
  csv     NAME  LINE                for batch(): talvane-cli batch's CSV output, a line each,
                                    without its CR LF
"""

import json
import os
import subprocess
import sys
import tempfile
from decimal import Decimal

SCORES_FILE = "the controls' scores"

OPTIONS = {"mean_x": "--mean-x", "sd_x": "--sd-x", "mean_y": "--mean-y", "sd_y": "--sd-y",
           "r": "--correlation", "n": "--n", "case_x": "--case-x", "case_y": "--case-y"}


def fixed(value):
    """The shortest fixed-point text that reads back to `value`, as the package writes it."""
    if isinstance(value, str):
        return value
    text = format(Decimal(repr(float(value))), "f")
    if "." in text:
        text = text.rstrip("0").rstrip(".")
    return text


def r_value(value):
    if isinstance(value, list):
        return "c(" + ", ".join(r_value(v) for v in value) + ")"
    if value is None:
        return "NA"
    if isinstance(value, str):
        return '"' + value + '"'
    return repr(value)


README = dict(mean_x=100, sd_x=15, mean_y=50, sd_y=10, r=0.6, n=30, case_x=95, case_y=40)
DEFICITS = dict(mean_x=60, sd_x=7, mean_y=24, sd_y=4.8, r=0.68, n=20, case_x=33, case_y=15)
CONTROLS_X = [40, 58, 39, 54, 47.5, 51, 44, 62, 49, 55, 42, 50.5]
CONTROLS_Y = [19.5, 21.5, 17.5, 27, 22, 24.5, 18, 29, 23, 25.5, 20, 22.5]
RAW = dict(controls_x=CONTROLS_X, controls_y=CONTROLS_Y, case_x=30, case_y=24)
FAR = dict(mean_x=0, sd_x=1, mean_y=0, sd_y=1, r=0, n=2147483647, case_x=5, case_y=0)


SUMMARY_FILE = "the summary statistics"
EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "docs", "examples")
TESTTHAT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "r", "talvane", "tests",
                        "testthat")


def named_columns():
    """docs/examples/controls_named.csv's columns of scores, by name."""
    with open(os.path.join(EXAMPLES, "controls_named.csv")) as f:
        rows = [line.strip().split(",") for line in f if line.strip()]
    return {name: [float(row[i]) for row in rows[1:]] for i, name in enumerate(rows[0])
            if name not in ("id", "group")}


NAMED = named_columns()
SUMMARY_MEANS = {"memory": 50, "speed": 30, "age": 68, "education": 12}
SUMMARY_SDS = {"memory": 10, "speed": 6, "age": 9, "education": 3}
SUMMARY_CORRELATIONS = [[1, 0.5, -0.4, 0.3], [0.5, 1, -0.5, 0.2], [-0.4, -0.5, 1, -0.2],
                        [0.3, 0.2, -0.2, 1]]

# The golden table's analyses of named variables at the case's covariate values: name, the
# case's scores and covariate values, the controls (raw: the tests' columns and the covariates'
# of controls_named.csv; or the summary file's statistics), the options.
COVARIATE_CASES = [
    ("covariates_summary", dict(case_x=35, case_y=28), {"age": 80, "education": 8}, "summary",
     {"deficits": True}),
    ("covariates_raw_calibrated", dict(case_x=28, case_y=20), {"age": 78, "education": 8},
     ("memory", "speed", ["age", "education"]), {"prior": "calibrated", "limits": "one-sided-lower"}),
    ("covariates_raw_outside", dict(case_x=30, case_y=50), {"age": 90},
     ("speed", "memory", ["age"]), {"deficits": True, "worse_y": "higher"}),
]
# The Bayesian tests for a deficit at the case's covariate values (btd_cov), as --deficits runs
# them there: name, case, covariate values, controls, options.
BTD_COV_CASES = [
    ("btd_cov_summary", dict(case_x=35, case_y=28), {"age": 80, "education": 8}, "summary", {}),
    ("btd_cov_raw", dict(case_x=30, case_y=50), {"age": 90}, ("speed", "memory", ["age"]),
     {"worse_y": "higher"}),
]
COVARIATE_REFUSALS = [
    ("refused_covariate_unknown", dict(case_x=35, case_y=28), {"height": 170}, "summary", {}),
    ("refused_covariate_value", dict(case_x=35, case_y=28), {"age": "old"}, "summary", {}),
]


# Profiles: name, the case's scores by test, the controls ("summary", or the named columns of
# controls_named.csv).
PROFILE_CASES = [
    ("profile_summary", {"memory": 35, "speed": 28, "age": 80, "education": 8}, "summary"),
    ("profile_raw", {"memory": 28, "speed": 20, "age": 78}, "raw"),
    ("profile_two_tests", {"speed": 20, "memory": 61.5}, "raw"),
]
PROFILE_REFUSALS = [
    ("refused_profile_unknown", {"memory": 35, "height": 170}, "summary"),
    ("refused_profile_value", {"memory": 35, "speed": "fast"}, "raw"),
]


def summary_file():
    names = list(SUMMARY_MEANS)
    lines = ["variable,mean,sd," + ",".join(names)]
    for name, row in zip(names, SUMMARY_CORRELATIONS):
        lines.append(",".join([name, repr(float(SUMMARY_MEANS[name])),
                               repr(float(SUMMARY_SDS[name]))] + [repr(float(v)) for v in row]))
    return "\n".join(lines) + "\n"


def summary_r_args():
    vector = lambda d: "c(" + ", ".join(f"{k} = {r_value(v)}" for k, v in d.items()) + ")"
    flat = [v for row in SUMMARY_CORRELATIONS for v in row]
    return [f"means = {vector(SUMMARY_MEANS)}", f"sds = {vector(SUMMARY_SDS)}",
            f"cor_mat = matrix({r_value(flat)}, 4)", "n = 40"]


def named_raw_controls(x, y, others):
    """The R arguments, talvane-cli's arguments and the file for controls given as the raw
    scores of controls_named.csv's columns x and y (the tests) and `others` (the covariates)."""
    r_args = [f"controls_x = {r_value(NAMED[x])}", f"controls_y = {r_value(NAMED[y])}",
              "covariates = data.frame(" + ", ".join(f"{c} = {r_value(NAMED[c])}"
                                                    for c in others) + ")"]
    columns = [NAMED[x], NAMED[y]] + [NAMED[c] for c in others]
    rows = [",".join(["x", "y"] + others)]
    rows += [",".join(repr(float(v)) for v in row) for row in zip(*columns)]
    files = {SCORES_FILE: "\n".join(rows) + "\n"}
    return r_args, ["--controls=" + SCORES_FILE, "--x=x", "--y=y"], files


def profile_arguments(scores, controls):
    """talvane-cli profile's arguments, the R call's arguments and the file to write."""
    r_args = ["case_scores = list(" + ", ".join(f"{k} = {r_value(v)}" for k, v in scores.items())
              + ")"]
    args = ["profile", "--tests=" + ",".join(scores)]
    args += [f"--case={k}={fixed(v)}" for k, v in scores.items()]
    if controls == "summary":
        r_args += summary_r_args()
        args += ["--summary=" + SUMMARY_FILE, "--n=40"]
        files = {SUMMARY_FILE: summary_file()}
    else:
        r_args.append("controls = data.frame(" + ", ".join(f"{c} = {r_value(NAMED[c])}"
                                                           for c in NAMED) + ")")
        args.append("--controls=" + SCORES_FILE)
        rows = [",".join(NAMED)] + [",".join(repr(float(v)) for v in row)
                                   for row in zip(*NAMED.values())]
        files = {SCORES_FILE: "\n".join(rows) + "\n"}
    return args, ", ".join(r_args), files


def covariate_arguments(case, covariates, controls, options, function="bsdt_cov"):
    """talvane-cli's arguments, the R call's arguments and the file to write for the case."""
    r_args = [f"case_x = {r_value(case['case_x'])}", f"case_y = {r_value(case['case_y'])}",
              "case_covariates = list(" + ", ".join(f"{k} = {r_value(v)}"
                                                  for k, v in covariates.items()) + ")"]
    args = [f"--case-x={fixed(case['case_x'])}", f"--case-y={fixed(case['case_y'])}"]
    args += [f"--covariate={k}={fixed(v)}" for k, v in covariates.items()]
    if controls == "summary":
        r_args += summary_r_args()
        args += ["--summary=" + SUMMARY_FILE, "--n=40", "--x=memory", "--y=speed"]
        files = {SUMMARY_FILE: summary_file()}
    else:
        more_r_args, more_args, files = named_raw_controls(*controls)
        r_args += more_r_args
        args += more_args
    args.append("--effect-size")
    if function == "btd_cov":
        args.append("--deficits")
    for key, value in options.items():
        r_args.append(f"{key} = {r_value(value) if not isinstance(value, bool) else 'TRUE'}")
    if options.get("deficits"):
        args.append("--deficits")
    if options.get("worse_y") == "higher":
        args.append("--higher-is-worse=y")
    if "prior" in options:
        args.append("--prior=" + options["prior"])
    if "limits" in options:
        args.append("--limits=" + options["limits"])
    return args, ", ".join(r_args), files


# Batches (batch), as talvane-cli batch runs a file of the same cells: name, the cases'
# columns (None an empty cell), the shared controls ("summary": the README's statistics;
# "raw": CONTROLS_X and CONTROLS_Y; "named summary": the summary file of SUMMARY_MEANS...;
# ("speed", "memory", ["age"]): those columns of controls_named.csv; None: the rows' own), and
# the options.
BATCH_CASES = [
    ("batch_example", {
        "id": ["P1", "P2", "own", "some", "bad test"],
        "group": ["a", "b", "a", "b", "a, b"],
        "case_x": [95, 70, 30, 95, 95], "case_y": [40, 52, 20, 40, 40],
        "mean_x": [None, None, 50, 100, None], "sd_x": [None, None, 10, 15, None],
        "mean_y": [None, None, 20, None, None], "sd_y": [None, None, 5, 10, None],
        "correlation": [None, None, 0.7, 0.6, None], "n": [None, None, 25, 30, None],
        "test": [None, None, "unstandardized", None, "robust"],
        "limits": [None, "one-sided-upper", "one-sided-lower", None, None]},
     "summary", {"deficits": True, "frequentist": True, "dissociation": True}),
    ("batch_raw", {"id": ["r1", "r2", "r3"], "case_x": ["30", "9x", "61.5"],
                   "case_y": ["24", "24", "20"]},
     "raw", {"prior": "calibrated", "limits": "one-sided-lower", "worse_y": "higher",
             "deficits": True}),
    ("batch_own_controls", {"case_x": [33, 12], "case_y": [15, 20],
                            "mean_x": [60, 50], "sd_x": [7, 10], "mean_y": [24, 20],
                            "sd_y": [4.8, 5], "correlation": [0.68, 0.5], "n": [20, 12]},
     None, {"test": "unstandardized", "dissociation": True, "dissociation_tests": "frequentist"}),
    ("batch_covariates", {"id": ["c1", "c2", "c3"], "case_x": [35, 28, 45],
                          "case_y": [28, 20, 31], "covariate:age": [80, 78, 60],
                          "covariate:education": [8, None, 14]},
     "named summary", {"deficits": True}),
    ("batch_covariates_raw", {"id": ["o1", "o2"], "case_x": [30, 45], "case_y": [50, 60],
                              "covariate:age": [90, 70]},
     ("speed", "memory", ["age"]), {"limits": "one-sided-upper"}),
]
BATCH_REFUSALS = [
    ("refused_batch_columns", {"id": ["a"], "case_x": [1]}, "summary", {}),
    ("refused_batch_covariate", {"case_x": [35], "case_y": [28], "covariate:height": [170]},
     "named summary", {}),
]


def batch_arguments(columns, controls, options):
    """talvane-cli batch's arguments, the R call's arguments and the files to write."""
    def r_column(values):
        if all(v is None for v in values):
            return "NA"
        return "c(" + ", ".join(r_value(v) for v in values) + ")"
    frame = ", ".join(f"`{name}` = {r_column(values)}" for name, values in columns.items())
    r_args = [f"cases = data.frame({frame}, check.names = FALSE)"]
    rows = [",".join(columns)]
    for i in range(len(next(iter(columns.values())))):
        cells = ["" if values[i] is None else fixed(values[i]) for values in columns.values()]
        rows.append(",".join('"' + c + '"' if "," in c else c for c in cells))
    files = {"cases": "\n".join(rows) + "\n"}
    args = ["batch", "cases"]
    keep = [name for name in columns if name not in (
        "id", "case_x", "case_y", "mean_x", "sd_x", "mean_y", "sd_y", "correlation", "n", "test",
        "limits") and not name.startswith("covariate:")]
    args += [f"--keep={name}" for name in keep]
    if controls == "summary":
        r_args += [f"{key} = {r_value(README[key])}" for key in OPTIONS if key in README and
                   not key.startswith("case")]
        args += [f"{OPTIONS[key]}={fixed(README[key])}" for key in OPTIONS
                 if not key.startswith("case")]
    elif controls == "raw":
        r_args += [f"controls_x = {r_value(CONTROLS_X)}", f"controls_y = {r_value(CONTROLS_Y)}"]
        args.append("--controls=" + SCORES_FILE)
        files[SCORES_FILE] = "".join(f"{repr(float(a))},{repr(float(b))}\n"
                                     for a, b in zip(CONTROLS_X, CONTROLS_Y))
    elif controls == "named summary":
        r_args += summary_r_args()
        args += ["--summary=" + SUMMARY_FILE, "--n=40", "--x=memory", "--y=speed"]
        files[SUMMARY_FILE] = summary_file()
    elif controls is not None:
        more_r_args, more_args, more_files = named_raw_controls(*controls)
        r_args += more_r_args
        args += more_args
        files.update(more_files)
    for key, value in options.items():
        r_args.append(f"{key} = {'TRUE' if value is True else r_value(value)}")
        if value is True:
            args.append("--" + key)
        elif key == "worse_y":
            args.append("--higher-is-worse=y")
        elif key == "test":
            args.append("--" + value)
        else:
            args.append("--" + key.replace("_", "-") + "=" + value)
    return args, ", ".join(r_args), files


def golden(**inputs):
    return inputs


# The golden table's analyses of summary statistics (tests/cli/golden/cases.txt).
GOLDEN = [
    ("example", "bsdt", README, {}),
    ("example_unstandardized", "budt", README, {}),
    ("one_sided_lower", "bsdt", dict(README, case_x=70, case_y=52), {"limits": "one-sided-lower"}),
    ("one_sided_upper_unstandardized", "budt", dict(README, case_x=70, case_y=52),
     {"limits": "one-sided-upper"}),
    ("n3", "bsdt", golden(mean_x=10, sd_x=2, mean_y=12, sd_y=3, r=0.5, n=3, case_x=6, case_y=13), {}),
    ("r_near_plus_one", "bsdt",
     golden(mean_x=50, sd_x=10, mean_y=50, sd_y=10, r=0.999, n=25, case_x=35, case_y=50), {}),
    ("r_near_minus_one_unstandardized", "budt",
     golden(mean_x=50, sd_x=10, mean_y=50, sd_y=10, r=-0.999, n=25, case_x=35, case_y=50), {}),
    ("folded_far_above", "bsdt", dict(README, case_x=130, case_y=40), {}),
    ("tiny_scale", "bsdt", golden(mean_x=0.0001, sd_x=0.00002, mean_y=0.0003, sd_y=0.00005, r=0.3,
                                  n=12, case_x=0.00005, case_y=0.00031), {}),
    ("huge_scale", "budt", golden(mean_x=900000, sd_x=150000, mean_y=500000, sd_y=80000, r=0.45,
                                  n=40, case_x=600000, case_y=520000), {}),
    ("negative_values", "bsdt", golden(mean_x=-50, sd_x=8, mean_y=-20, sd_y=4, r=-0.2, n=18,
                                       case_x=-70, case_y=-19), {"limits": "one-sided-lower"}),
    ("large_n", "bsdt", golden(mean_x=100, sd_x=15, mean_y=100, sd_y=15, r=0.7, n=100000,
                               case_x=80, case_y=110), {"limits": "one-sided-upper"}),
]

# name, function, inputs, the function's options, the JSON part it gives, the report's part.
CASES = []
for name, function, inputs, options in GOLDEN:
    CASES.append((name, function, inputs, options, "", "all"))
CASES += [
    ("calibrated", "bsdt", README, {"prior": "calibrated"}, "", "all"),
    ("calibrated_smallest_n", "bsdt", dict(README, n=4), {"prior": "calibrated"}, "", "all"),
    ("standard_named", "budt", README, {"prior": "standard"}, "", "all"),
    ("raw", "bsdt", RAW, {}, "", "all"),
    ("raw_unstandardized", "budt", RAW, {"limits": "one-sided-upper"}, "", "all"),
    ("td", "td", DEFICITS, {}, "deficits.x.frequentist", " Test X, the t test"),
    ("td_higher", "td", dict(DEFICITS, case_x=80), {"worse": "higher"}, "deficits.x.frequentist",
     " Test X, the t test"),
    ("td_raw", "td", dict(controls_x=CONTROLS_X, case_x=30), {}, "deficits.x.frequentist",
     " Test X, the t test"),
    ("btd", "btd", DEFICITS, {}, "deficits.x.bayesian", " Test X, the Bayesian test"),
    ("btd_higher", "btd", dict(DEFICITS, case_x=80), {"worse": "higher"}, "deficits.x.bayesian",
     " Test X, the Bayesian test"),
    ("btd_raw", "btd", dict(controls_x=CONTROLS_X, case_x=30), {}, "deficits.x.bayesian",
     " Test X, the Bayesian test"),
    # So far out in so large a sample that the non-central t cannot give the intervals: null,
    # with the note saying why.
    ("td_interval_note", "td", FAR, {}, "deficits.x.frequentist", " Test X, the t test"),
    ("udt_interval_note", "udt", FAR, {}, "frequentist.unstandardized",
     " The unstandardized difference"),
    ("rsdt", "rsdt", DEFICITS, {}, "frequentist.revised_standardized",
     " The revised standardized"),
    ("rsdt_readme", "rsdt", README, {}, "frequentist.revised_standardized",
     " The revised standardized"),
    ("udt", "udt", DEFICITS, {}, "frequentist.unstandardized", " The unstandardized difference"),
    ("udt_raw", "udt", RAW, {}, "frequentist.unstandardized", " The unstandardized difference"),
    ("dissociation", "dissociation", DEFICITS, {}, "dissociation", " Dissociation summary:"),
    ("dissociation_frequentist", "dissociation", DEFICITS, {"tests": "frequentist"},
     "dissociation", " Dissociation summary:"),
    ("dissociation_unstandardized_higher", "dissociation", dict(DEFICITS, case_y=30),
     {"difference": "unstandardized", "worse_y": "higher"}, "dissociation",
     " Dissociation summary:"),
    ("dissociation_readme", "dissociation", README, {}, "dissociation", " Dissociation summary:"),
]

# Refused inputs and failed analyses: name, function, inputs, options.
REFUSALS = [
    ("refused_sd", "bsdt", dict(README, sd_x=-1), {}),
    ("refused_r", "budt", dict(README, r=1.5), {}),
    ("refused_n", "bsdt", dict(README, n=2.5), {}),
    ("refused_empty", "bsdt", dict(README, mean_y=None), {}),
    ("refused_calibrated_n", "bsdt", dict(README, n=3), {"prior": "calibrated"}),
    ("refused_raw_na", "bsdt", dict(RAW, controls_x=CONTROLS_X[:3] + [None] + CONTROLS_X[4:]), {}),
    ("refused_raw_same", "budt", dict(RAW, controls_y=[5] * len(CONTROLS_Y)), {}),
    ("refused_raw_few", "bsdt", dict(RAW, controls_x=CONTROLS_X[:2], controls_y=CONTROLS_Y[:2]), {}),
    ("refused_td_sd", "td", dict(DEFICITS, sd_x=0), {}),
    ("refused_td_raw_na", "td", dict(controls_x=CONTROLS_X[:2] + [None] + CONTROLS_X[3:],
                                     case_x=30), {}),
    ("refused_rsdt_r", "rsdt", dict(DEFICITS, r=-1), {}),
    # An analysis that fails (talvane-cli's exit status 1) rather than refused input.
    ("failed_extreme", "bsdt", dict(FAR, n=5, case_x=100000), {}),
]


# Power curves (power_curve), as talvane-cli power computes them: name, the test, the inputs,
# the sizes (the R call's n and talvane-cli's --n), the other choices by their R names. The
# fields are the points of the JSON output (points.I.n, points.I.power, ...), the report its
# table.
POWER_CASES = [
    ("power_deficit", "deficit", dict(mean_x=60, sd_x=7, case_x=40), ("5:30:5", "5:30:5"),
     {"target_power": 0.8}),
    ("power_deficit_sizes", "deficit", dict(mean_x=60, sd_x=7, case_x=75),
     ([3, 6, 9, 12], "3:12:3"), {"two_tailed": True, "alpha": 0.01, "step": 0.01}),
    ("power_unstandardized", "unstandardized", DEFICITS, ("10:40:10", "10:40:10"), {}),
    ("power_bayesian_deficit", "bayesian-deficit", dict(mean_x=60, sd_x=7, case_x=75),
     ([5, 15], "5:15:10"),
     {"higher_is_worse": True, "studies": 200, "iterations": 5000, "seed": 7}),
    ("power_revised_standardized", "revised-standardized", DEFICITS, ("4:8:4", "4:8:4"),
     {"studies": 150, "iterations": 5000}),
]
POWER_REFUSALS = [
    ("refused_power_target", "deficit", dict(mean_x=60, sd_x=7, case_x=58), ("10", "10"),
     {"target_power": 0.99}),
    ("refused_power_studies", "deficit", dict(mean_x=60, sd_x=7, case_x=45), ("10", "10"),
     {"studies": 100}),
    ("refused_power_least_n", "bayesian-standardized", DEFICITS, ("2:10:2", "2:10:2"),
     {"iterations": 5000}),
    ("refused_power_case", "bayesian-deficit", dict(mean_x=60, sd_x=7, case_x="4,5"),
     ("10", "10"), {}),
]
POWER_OPTIONS = {"alpha": "--alpha", "target_power": "--target-power", "step": "--step",
                 "studies": "--studies", "iterations": "--iterations", "seed": "--seed"}


def power_arguments(test, inputs, sizes, options):
    """talvane-cli power's arguments for the case, and the text of the R call's arguments."""
    args = ["power", test]
    r_args = [f'test = "{test}"']
    for key, value in inputs.items():
        if test in ("deficit", "bayesian-deficit") and key not in ("mean_x", "sd_x", "case_x"):
            continue
        if key == "n":
            continue
        r_args.append(f"{key} = {r_value(value)}")
        args.append(f"{OPTIONS[key]}={fixed(value)}")
    r_args.append(f"n = {r_value(sizes[0])}")
    args.append("--n=" + sizes[1])
    for key, value in options.items():
        if isinstance(value, bool):
            r_args.append(f"{key} = TRUE")
            args.append("--" + key.replace("_", "-"))
        else:
            r_args.append(f"{key} = {r_value(value)}")
            args.append(f"{POWER_OPTIONS[key]}={fixed(value)}")
    return args, ", ".join(r_args)


# How many low scores are normal (battery), as talvane-cli battery computes them: name and the
# R call's arguments, each the option of the same name (tests_count as --tests-count; tests and
# higher_is_worse as A,B; case as --case NAME=VALUE each). The fields are the JSON's battery
# object, the report its table.
# The summary file is a copy of docs/examples/battery.csv among the package's test fixtures: the
# package's tests, which run in tests/testthat, name it by this path, and so does talvane-cli
# here, in its report and messages.
BATTERY_SUMMARY = "fixtures/battery.csv"
BATTERY_TESTS = ["recall", "recognition", "naming", "fluency", "trails"]
BATTERY_CASES = [
    ("battery_count", dict(tests_count=10, mean_correlation=0.3, case_low=2)),
    ("battery_binomial_score", dict(tests_count=6, mean_correlation=0, cutoff_score=7,
                                    scale_mean=10, scale_sd=3, case_low=0)),
    ("battery_cutoff_z", dict(tests_count=4, mean_correlation=0.55, cutoff_z=-1.2)),
    ("battery_summary", dict(summary=BATTERY_SUMMARY, tests=BATTERY_TESTS,
                             higher_is_worse=["trails"],
                             case=dict(recall=34, recognition=45, naming=36, fluency=48,
                                       trails=88),
                             iterations=20000, seed=7, jobs=2)),
    # None of the case's scores is low: its low tests are an empty list.
    ("battery_summary_none_low", dict(summary=BATTERY_SUMMARY, tests=["trails", "recall", "naming"],
                                      cutoff_percentile=10, higher_is_worse=["trails"],
                                      case=dict(trails=61.5, recall=47, naming=52.25),
                                      iterations=15000, jobs=1)),
]
BATTERY_REFUSALS = [
    ("refused_battery_count", dict(tests_count=0, mean_correlation=0.3)),
    ("refused_battery_correlation", dict(tests_count=5, mean_correlation=1)),
    ("refused_battery_scale", dict(tests_count=5, mean_correlation=0.3, cutoff_score=7,
                                   scale_mean=10)),
    ("refused_battery_iterations", dict(tests_count=5, mean_correlation=0.3, iterations=1000)),
    ("refused_battery_case_low", dict(tests_count=3, mean_correlation=0.2, case_low=4)),
    ("refused_battery_test", dict(summary=BATTERY_SUMMARY, tests=["recall", "memory"])),
    ("refused_battery_case", dict(summary=BATTERY_SUMMARY, tests=["recall", "naming"],
                                  case=dict(recall=34))),
    ("refused_battery_file", dict(summary="fixtures/no_such_battery.csv", tests=["recall"])),
]


def battery_arguments(options):
    """talvane-cli battery's arguments, the text of the R call's arguments and the files to
    write (the summary file at the path the package's tests give)."""
    args, r_args, files = ["battery"], [], {}
    for key, value in options.items():
        if isinstance(value, dict):
            r_args.append(f"{key} = c(" + ", ".join(f"{k} = {r_value(v)}"
                                                    for k, v in value.items()) + ")")
            args += [f"--{key}={k}={fixed(v)}" for k, v in value.items()]
        else:
            r_args.append(f"{key} = {r_value(value)}")
            text = ",".join(value) if isinstance(value, list) else fixed(value)
            args.append(f"--{key.replace('_', '-')}={text}")
    if options.get("summary") == BATTERY_SUMMARY:
        with open(os.path.join(TESTTHAT, BATTERY_SUMMARY)) as f:
            files[BATTERY_SUMMARY] = f.read()
    return args, ", ".join(r_args), files


def arguments(function, inputs, options):
    """talvane-cli's arguments for the case, and the text of the R call's arguments."""
    args, r_args = [], []
    single = function in ("td", "btd")
    for key, value in inputs.items():
        if not single or key in ("case_x", "mean_x", "sd_x", "n", "controls_x"):
            r_args.append(f"{key} = {r_value(value)}")
        if key in OPTIONS:
            args.append(f"{OPTIONS[key]}={fixed(value) if value is not None else ''}")
    if "controls_x" in inputs:
        args.append("--controls=" + SCORES_FILE)
        if "case_y" not in inputs:
            args.append("--case-y=0")
    for key, value in options.items():
        r_args.append(f'{key} = "{value}"')
    if function in ("bsdt", "budt", "dissociation"):
        args.append("--effect-size")
    if function == "budt" or options.get("difference") == "unstandardized":
        args.append("--unstandardized")
    if "limits" in options:
        args.append("--limits=" + options["limits"])
    if "prior" in options:
        args.append("--prior=" + options["prior"])
    if function in ("td", "btd"):
        args.append("--deficits")
        if options.get("worse") == "higher":
            args.append("--higher-is-worse=x")
    if function in ("rsdt", "udt"):
        args.append("--frequentist")
    if function == "dissociation":
        args.append("--dissociation")
        args.append("--dissociation-tests=" + options.get("tests", "bayesian"))
        worse = [t for t in ("x", "y") if options.get("worse_" + t) == "higher"]
        if worse:
            args.append("--higher-is-worse=" + ("both" if len(worse) == 2 else worse[0]))
    return args, ", ".join(r_args)


def run(cli, args, inputs, files=None):
    with tempfile.TemporaryDirectory() as folder:
        for name, content in (files or {}).items():
            os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
            with open(os.path.join(folder, name), "w") as f:
                f.write(content)
        if "controls_x" in inputs:
            # A test for a deficit from raw scores reads Test X's column alone.
            y = inputs.get("controls_y", CONTROLS_Y)
            with open(os.path.join(folder, SCORES_FILE), "w") as f:
                for a, b in zip(inputs["controls_x"], y):
                    f.write(("" if a is None else repr(float(a))) + "," +
                            ("" if b is None else repr(float(b))) + "\n")
        return subprocess.run([cli] + args, cwd=folder, capture_output=True, text=True)


def flatten(value, path, out):
    if isinstance(value, dict):
        for key, item in value.items():
            flatten(item, f"{path}.{key}" if path else key, out)
    elif isinstance(value, list) and not value:
        out.append((path, "list", "[]"))
    elif isinstance(value, list):
        for i, item in enumerate(value, 1):
            flatten(item, f"{path}.{i}", out)
    elif value is None:
        out.append((path, "null", "null"))
    elif isinstance(value, bool):
        out.append((path, "bool", "true" if value else "false"))
    elif isinstance(value, str) and value.startswith("\x00"):
        out.append((path, "number", value[1:]))
    else:
        out.append((path, "string", value))


def number(text):
    # The number's own text, marked apart from strings.
    return "\x00" + text


def part(data, prefix):
    for key in prefix.split(".") if prefix else []:
        data = data[key]
    return data


def block(report, start):
    """The lines of the test's block: its heading and the lines indented under it; the
    dissociation summary's to the report's end."""
    if start == "all":
        return report
    at = next(i for i, line in enumerate(report) if line.startswith(start))
    if start == " Dissociation summary:":
        return report[at:]
    lines = [report[at]]
    for line in report[at + 1:]:
        if not line.startswith("   "):
            break
        lines.append(line)
    return lines


def main():
    # The cases run in temporary folders: a relative path is taken from where the script starts.
    cli = os.path.abspath(sys.argv[1])
    out = sys.stdout
    for name, function, inputs, options, prefix, report_part in CASES:
        args, r_args = arguments(function, inputs, options)
        result = run(cli, args + ["--json"], inputs)
        if result.returncode != 0:
            sys.exit(f"{name}: talvane-cli {' '.join(args)}: {result.stderr}")
        data = json.loads(result.stdout, parse_float=number, parse_int=number)
        report = data.pop("report")
        fields = []
        flatten(part(data, prefix), "", fields)
        if function in ("td", "btd"):
            flatten({"worse": data["deficits"]["x"]["worse"]}, "", fields)
        if prefix == "":
            for extra in ("deficits", "frequentist", "dissociation"):
                fields = [f for f in fields if not f[0].startswith(extra + ".")]
        elif function != "dissociation":
            flatten({"version": data["version"]}, "", fields)
            if "controls" in data and function in ("rsdt", "udt"):
                flatten({"controls": data["controls"]}, "", fields)
        out.write(f"case\t{name}\t{function}\t{r_args}\n")
        for path, kind, text in fields:
            out.write(f"field\t{name}\t{path}\t{kind}\t{text}\n")
        for line in block(report, report_part):
            out.write(f"report\t{name}\t{line}\n")
    for name, case, covariates, controls, options in COVARIATE_CASES:
        args, r_args, files = covariate_arguments(case, covariates, controls, options)
        result = run(cli, args + ["--json"], {}, files)
        if result.returncode != 0:
            sys.exit(f"{name}: talvane-cli {' '.join(args)}: {result.stderr}")
        data = json.loads(result.stdout, parse_float=number, parse_int=number)
        report = data.pop("report")
        fields = []
        flatten(data, "", fields)
        out.write(f"case\t{name}\tbsdt_cov\t{r_args}\n")
        for path, kind, text in fields:
            out.write(f"field\t{name}\t{path}\t{kind}\t{text}\n")
        for line in report:
            out.write(f"report\t{name}\t{line}\n")
    for name, case, covariates, controls, options in BTD_COV_CASES:
        args, r_args, files = covariate_arguments(case, covariates, controls, options, "btd_cov")
        result = run(cli, args + ["--json"], {}, files)
        if result.returncode != 0:
            sys.exit(f"{name}: talvane-cli {' '.join(args)}: {result.stderr}")
        data = json.loads(result.stdout, parse_float=number, parse_int=number)
        fields = []
        for test in ("x", "y"):
            deficit = data["deficits"][test]
            flatten({test: dict({"worse": deficit["worse"]}, **deficit["bayesian"])}, "", fields)
        flatten({key: data[key] for key in ("conditioned_on", "covariate_outside_range",
                                            "version")}, "", fields)
        report = block(data["report"], " Test X, the Bayesian test") + \
            block(data["report"], " Test Y, the Bayesian test")
        out.write(f"case\t{name}\tbtd_cov\t{r_args}\n")
        for path, kind, text in fields:
            out.write(f"field\t{name}\t{path}\t{kind}\t{text}\n")
        for line in report:
            out.write(f"report\t{name}\t{line}\n")
    for name, case, covariates, controls, options in COVARIATE_REFUSALS:
        args, r_args, files = covariate_arguments(case, covariates, controls, options)
        result = run(cli, args, {}, files)
        if result.returncode != 2:
            sys.exit(f"{name}: talvane-cli {' '.join(args)} was not refused: {result.stdout}")
        message = result.stderr.rstrip("\n").removeprefix("talvane-cli: ")
        # The package is given statistics, not a file, and names them so.
        message = message.replace("the summary file " + SUMMARY_FILE, SUMMARY_FILE)
        out.write(f"case\t{name}\tbsdt_cov\t{r_args}\n")
        out.write(f"error\t{name}\t{message.replace(chr(10), chr(92) + 'n')}\n")
    for name, scores, controls in PROFILE_CASES:
        args, r_args, files = profile_arguments(scores, controls)
        result = run(cli, args + ["--json"], {}, files)
        if result.returncode != 0:
            sys.exit(f"{name}: talvane-cli {' '.join(args)}: {result.stderr}")
        data = json.loads(result.stdout, parse_float=number, parse_int=number)
        fields = []
        flatten(data["profile"], "", fields)
        flatten({"version": data["version"]}, "", fields)
        report = run(cli, args, {}, files).stdout.rstrip("\n").split("\n")
        out.write(f"case\t{name}\tmtd\t{r_args}\n")
        for path, kind, text in fields:
            out.write(f"field\t{name}\t{path}\t{kind}\t{text}\n")
        for line in report:
            out.write(f"report\t{name}\t{line}\n")
    for name, scores, controls in PROFILE_REFUSALS:
        args, r_args, files = profile_arguments(scores, controls)
        result = run(cli, args, {}, files)
        if result.returncode != 2:
            sys.exit(f"{name}: talvane-cli {' '.join(args)} was not refused: {result.stdout}")
        message = result.stderr.rstrip("\n").removeprefix("talvane-cli: ")
        message = message.replace("the summary file " + SUMMARY_FILE, SUMMARY_FILE)
        out.write(f"case\t{name}\tmtd\t{r_args}\n")
        out.write(f"error\t{name}\t{message.replace(chr(10), chr(92) + 'n')}\n")
    for name, test, inputs, sizes, options in POWER_CASES:
        args, r_args = power_arguments(test, inputs, sizes, options)
        result = run(cli, args + ["--json", "--jobs=2"], {})
        if result.returncode != 0:
            sys.exit(f"{name}: talvane-cli {' '.join(args)}: {result.stderr}")
        data = json.loads(result.stdout, parse_float=number, parse_int=number)
        fields = []
        flatten({"points": data["power"]["points"]}, "", fields)
        table = run(cli, args + ["--jobs=2"], {}).stdout
        out.write(f"case\t{name}\tpower_curve\t{r_args}\n")
        for path, kind, text in fields:
            out.write(f"field\t{name}\t{path}\t{kind}\t{text}\n")
        for line in table.removesuffix("\n").split("\n"):
            out.write(f"report\t{name}\t{line}\n")
    for name, test, inputs, sizes, options in POWER_REFUSALS:
        args, r_args = power_arguments(test, inputs, sizes, options)
        result = run(cli, args, {})
        if result.returncode != 2:
            sys.exit(f"{name}: talvane-cli {' '.join(args)} was not refused: {result.stdout}")
        message = result.stderr.rstrip("\n").removeprefix("talvane-cli: ")
        out.write(f"case\t{name}\tpower_curve\t{r_args}\n")
        out.write(f"error\t{name}\t{message.replace(chr(10), chr(92) + 'n')}\n")
    for name, options in BATTERY_CASES:
        args, r_args, files = battery_arguments(options)
        result = run(cli, args + ["--json"], {}, files)
        if result.returncode != 0:
            sys.exit(f"{name}: talvane-cli {' '.join(args)}: {result.stderr}")
        data = json.loads(result.stdout, parse_float=number, parse_int=number)
        fields = []
        flatten(data["battery"], "", fields)
        table = run(cli, args, {}, files).stdout
        out.write(f"case\t{name}\tbattery\t{r_args}\n")
        for path, kind, text in fields:
            out.write(f"field\t{name}\t{path}\t{kind}\t{text}\n")
        for line in table.removesuffix("\n").split("\n"):
            out.write(f"report\t{name}\t{line}\n")
    for name, options in BATTERY_REFUSALS:
        args, r_args, files = battery_arguments(options)
        result = run(cli, args, {}, files)
        if result.returncode != 2:
            sys.exit(f"{name}: talvane-cli {' '.join(args)} was not refused: {result.stdout}")
        message = result.stderr.rstrip("\n").removeprefix("talvane-cli: ")
        out.write(f"case\t{name}\tbattery\t{r_args}\n")
        out.write(f"error\t{name}\t{message.replace(chr(10), chr(92) + 'n')}\n")
    for name, columns, controls, options in BATCH_CASES:
        args, r_args, files = batch_arguments(columns, controls, options)
        result = run(cli, args + ["--jobs=2"], {}, files)
        # A batch with a refused row ends with 1; its CSV is whole all the same.
        if result.returncode not in (0, 1) or not result.stdout:
            sys.exit(f"{name}: talvane-cli {' '.join(args)}: {result.stderr}")
        out.write(f"case\t{name}\tbatch\t{r_args}\n")
        # Read as text, its CR LF line ends are LF; no cell of these holds a line break.
        for line in result.stdout.removesuffix("\n").split("\n"):
            out.write(f"csv\t{name}\t{line}\n")
    for name, columns, controls, options in BATCH_REFUSALS:
        args, r_args, files = batch_arguments(columns, controls, options)
        result = run(cli, args, {}, files)
        if result.returncode != 2:
            sys.exit(f"{name}: talvane-cli {' '.join(args)} was not refused: {result.stdout}")
        message = result.stderr.rstrip("\n").removeprefix("talvane-cli: ")
        # The package is given statistics and scores, not files, and names them so.
        message = message.replace("the summary file " + SUMMARY_FILE, SUMMARY_FILE)
        message = message.replace("the controls file " + SCORES_FILE, SCORES_FILE)
        out.write(f"case\t{name}\tbatch\t{r_args}\n")
        out.write(f"error\t{name}\t{message.replace(chr(10), chr(92) + 'n')}\n")
    for name, function, inputs, options in REFUSALS:
        args, r_args = arguments(function, inputs, options)
        result = run(cli, args, inputs)
        if result.returncode not in (1, 2):
            sys.exit(f"{name}: talvane-cli {' '.join(args)} was not refused: {result.stdout}")
        message = result.stderr.rstrip("\n")
        if message.startswith("talvane-cli: "):
            message = message[len("talvane-cli: "):]
        out.write(f"case\t{name}\t{function}\t{r_args}\n")
        out.write(f"error\t{name}\t{message.replace(chr(10), chr(92) + 'n')}\n")


if __name__ == "__main__":
    main()
