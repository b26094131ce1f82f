#!/usr/bin/env python3
"""Generates the sample content: built-in resources and the week packs of all 52 weeks.

  generate.py --out DIR                 everything (and removes files no longer made)
  generate.py --out DIR --week 7        only the week pack of recording 7 (repeatable, or 3,5-9)
  generate.py --out DIR --builtin       only the built-in (non-week) resources
  generate.py --list-keys               print the resource keys a full build makes

Outputs that are up to date are kept; the rest are built in parallel.
"""

import argparse
import os
import sys
import time

sys.dont_write_bytecode = True   # keep the source tree clean when run from the build
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from contentgen import plan, runner, weeks  # noqa: E402


def parse_weeks(values):
    out = set()
    for v in values:
        for part in v.split(","):
            part = part.strip()
            if not part:
                continue
            lo, _, hi = part.partition("-")
            a, b = int(lo), int(hi or lo)
            if not (1 <= a <= b <= weeks.WEEKS):
                raise argparse.ArgumentTypeError(f"week {part} is not within 1..{weeks.WEEKS}")
            out.update(range(a, b + 1))
    return sorted(out)


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", help="output folder; resources go to OUT/resources")
    ap.add_argument("--week", action="append", default=[], metavar="N",
                    help="build this week's pack (1..52, '3,5-9' forms allowed)")
    ap.add_argument("--builtin", action="store_true", help="build the built-in resources")
    ap.add_argument("--jobs", "-j", type=int, default=0, help="worker processes (default: CPUs)")
    ap.add_argument("--force", action="store_true", help="rebuild even what is up to date")
    ap.add_argument("--list-keys", action="store_true", help="print 'key kind' of a full build and stop")
    args = ap.parse_args(argv)

    try:
        week_list = parse_weeks(args.week)
    except (ValueError, argparse.ArgumentTypeError) as e:
        ap.error(str(e))
    full = not week_list and not args.builtin
    if full:
        week_list = list(range(1, weeks.WEEKS + 1))

    tasks = []
    if full or args.builtin:
        tasks += plan.builtin_tasks()
    for n in week_list:
        tasks += plan.week_tasks(n)

    if args.list_keys:
        for t in sorted((t for t in tasks if t.key), key=lambda t: t.key):
            print(t.key, t.kind)
        return 0
    if not args.out:
        ap.error("--out is required")

    out = os.path.abspath(args.out)
    t0 = time.monotonic()
    print(f"content: {len(tasks)} files into {out}", flush=True)
    failures = runner.run(tasks, out, jobs=args.jobs or None, force=args.force,
                          log=lambda s: print(f"content: {s}", flush=True))
    if full and not failures:
        runner.remove_stale(out, tasks, log=lambda s: print(f"content: {s}", flush=True))
    entries = runner.write_manifest(os.path.join(out, "resources"))
    print(f"content: manifest lists {len(entries)} resources; {time.monotonic() - t0:.1f} s", flush=True)
    if failures:
        print(f"content: {failures} files failed", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
