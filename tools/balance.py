#!/usr/bin/env python3
"""How strong each level of the computer is: plays whole matches with `vorlix simulate` and
writes docs/balance.md.

For both rule sets: every level of the computer's search playing the human side (first to
move) against the computer held at every level, the same level on both sides of a two-player
match (the first player's advantage), and the greedy and random policies against each level.

    tools/balance.py [--program build/release/vorlix] [--matches 1000] [--jobs 6]
                     [--out docs/balance.md]
"""
import argparse
import concurrent.futures
import json
import os
import subprocess
import sys

LEVELS = range(1, 6)
RULES = ("classic", "crazy")
SEED = 2024


def simulate(program, matches, args):
    cmd = [program, "simulate", "--matches", str(matches), "--seed", str(SEED)] + args
    out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
    summary = json.loads(out.strip().splitlines()[-1])
    r = summary["results"]
    n = summary["matches"]
    return {"p1": r["1"] / n, "p2": r["2"] / n, "draw": r["3"] / n, "n": n,
            "cmd": " ".join(["vorlix"] + cmd[1:])}


def pct(x):
    return f"{100 * x:.1f}"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--program", default=os.path.join(root, "build", "release", "vorlix"))
    ap.add_argument("--matches", type=int, default=1000)
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--out", default=os.path.join(root, "docs", "balance.md"))
    a = ap.parse_args()

    runs = {}
    for rules in RULES:
        for n in LEVELS:
            for m in LEVELS:
                runs[(rules, f"level:{n}", m)] = ["--rules", rules, "--opponent", "cpu",
                                                  "--policy", f"level:{n}", "--cpu-level", str(m)]
            runs[(rules, f"level:{n}", "2p")] = ["--rules", rules, "--opponent", "2p",
                                                 "--policy", f"level:{n}"]
        for policy in ("greedy", "random"):
            for m in LEVELS:
                runs[(rules, policy, m)] = ["--rules", rules, "--opponent", "cpu", "--policy",
                                            policy, "--cpu-level", str(m)]
    results = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
        futures = {pool.submit(simulate, a.program, a.matches, args): key
                   for key, args in runs.items()}
        for f in concurrent.futures.as_completed(futures):
            results[futures[f]] = f.result()

    lines = ["# The computer's levels, measured", "",
             f"Made by `tools/balance.py` (`vorlix simulate`, {a.matches} matches a cell, seed "
             f"{SEED}); run it again after a change of the search or of the difficulty.", "",
             "Each cell is one run of matches against the computer held at one level "
             "(`--cpu-level M`), the human side played by the computer's own search at level N "
             "(`--policy level:N`, the same moves and special kinds as the computer's) or by "
             "a simple policy. The human side always moves first. A cell reads "
             "*wins / losses / draws* of the human side, in percent.", ""]
    complaints = []
    for rules in RULES:
        lines += [f"## {rules.capitalize()} rules", "",
                  "| human side \\ computer | " + " | ".join(f"level {m}" for m in LEVELS) + " |",
                  "|---|" + "---|" * len(LEVELS)]
        for policy in [f"level:{n}" for n in LEVELS] + ["greedy", "random"]:
            cells = []
            for m in LEVELS:
                r = results[(rules, policy, m)]
                cells.append(f"{pct(r['p1'])} / {pct(r['p2'])} / {pct(r['draw'])}")
            lines.append(f"| {policy} | " + " | ".join(cells) + " |")
        lines += ["", "The same level on both sides of a two-player match (`--opponent 2p "
                  "--policy level:N`): the first player's advantage.", "",
                  "| level | first player wins | second player wins | draws |", "|---|---|---|---|"]
        for n in LEVELS:
            r = results[(rules, f"level:{n}", "2p")]
            lines.append(f"| {n} | {pct(r['p1'])} | {pct(r['p2'])} | {pct(r['draw'])} |")
        lines.append("")
        # A higher level should beat a lower one more often than it loses, whichever side it
        # plays.
        for hi in LEVELS:
            for lo in LEVELS:
                if hi <= lo:
                    continue
                as_human = results[(rules, f"level:{hi}", lo)]
                as_cpu = results[(rules, f"level:{lo}", hi)]
                if as_human["p1"] <= as_human["p2"]:
                    complaints.append(
                        f"{rules}: level {hi} moving first wins {pct(as_human['p1'])} % "
                        f"against level {lo} and loses {pct(as_human['p2'])} %")
                if as_cpu["p2"] <= as_cpu["p1"]:
                    complaints.append(
                        f"{rules}: level {hi} moving second wins {pct(as_cpu['p2'])} % "
                        f"against level {lo} and loses {pct(as_cpu['p1'])} %")
    lines += ["## Where a higher level does not beat a lower one", ""]
    if complaints:
        lines += ["A higher level should win more often than it loses against a lower one. "
                  "Here it does not:", ""] + [f"- {c}" for c in complaints]
    else:
        lines.append("Nowhere: every higher level wins more often than it loses against "
                     "every lower one, moving first or second.")
    lines.append("")
    with open(a.out, "w") as f:
        f.write("\n".join(lines))
    print(f"wrote {a.out}: {len(results)} runs", file=sys.stderr)


if __name__ == "__main__":
    main()
