#!/usr/bin/env python3
"""Whole-process speed of `quillex index` against a reference Python counting script.

Usage: index_vs_counter.py [--megabytes 40] [--runs 3] [--quillex PATH]

Generates a text of made-up words with a Zipf-like frequency (mixed case, contractions,
numbers, punctuation and line breaks), then runs, one after the other in the same run,
`quillex index --by count TEXT` and a script that counts the same text with Python's
collections.Counter and prints it sorted the same way. Each is timed as a whole process (start,
read, count, sort, print, exit), best of the runs, and the ratios are printed: of wall time, and
of processor time, which stays meaningful on a busy machine. The quillex binary
defaults to the release build (scripts/bench builds it).
"""
import argparse
import itertools
import os
import random
import resource
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Reads the text, counts every word of two or more letters and digits (an apostrophe inside a
# word joins it), lower case, and prints 'word<TAB>count' lines, most frequent first.
REFERENCE = r"""
import collections, re, sys
with open(sys.argv[1], encoding="latin-1") as f:
    text = f.read()
counts = collections.Counter(re.findall(r"[a-z0-9][a-z0-9']+", text.lower()))
out = sys.stdout
for word, count in sorted(counts.items(), key=lambda item: (-item[1], item[0])):
    out.write(f"{word}\t{count}\n")
"""


def generate_text(path, megabytes):
    rng = random.Random(11)
    syllables = ("ka lo mi ren sto the qua vi nor pel ing ed ab tion er ou str an el ly").split()
    vocabulary = []
    for i in range(50000):
        word = "".join(rng.choice(syllables) for _ in range(rng.randint(1, 4)))
        if i % 97 == 0:
            word += str(i)
        vocabulary.append(word)
    weights = list(itertools.accumulate(1.0 / (rank + 1) for rank in range(len(vocabulary))))
    target = int(megabytes * 1024 * 1024)
    size = 0
    with open(path, "w", encoding="ascii", newline="") as out:
        while size < target:
            words = rng.choices(vocabulary, cum_weights=weights, k=100000)
            parts = []
            capital = True
            for word in words:
                roll = rng.randrange(100)
                if capital or roll < 8:
                    word = word.capitalize()
                elif roll == 8:
                    word = word.upper()
                elif roll == 9:
                    word += "'s"
                elif roll == 10:
                    word += "n't"
                elif roll == 11:
                    word = str(rng.randrange(3000))
                punctuation = rng.randrange(100)
                capital = punctuation < 6
                parts.append(word + (". " if capital else ", " if punctuation < 10 else "\r\n" if punctuation < 12 else " "))
            chunk = "".join(parts)
            out.write(chunk)
            size += len(chunk)
    return size


def best_times(command, runs, env):
    """The best wall time and the best processor time (user and system) of the runs."""
    wall = cpu = None
    for _ in range(runs):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, env=env)
        elapsed = time.perf_counter() - start
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        used = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        wall = elapsed if wall is None else min(wall, elapsed)
        cpu = used if cpu is None else min(cpu, used)
    return wall, cpu


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--megabytes", type=float, default=40)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--quillex", default=os.path.join(ROOT, "build", "release", "tools", "quillex", "quillex"))
    args = parser.parse_args()
    if not os.access(args.quillex, os.X_OK):
        sys.exit(f"no quillex program at {args.quillex} (build the release build first: scripts/bench)")
    with tempfile.TemporaryDirectory(prefix="quillex-index-bench-") as folder:
        text = os.path.join(folder, "text.txt")
        size = generate_text(text, args.megabytes) / (1 << 20)
        # The user's own dictionaries stay out of it: an empty home of our own.
        env = dict(os.environ, QUILLEX_HOME=os.path.join(folder, "home"))
        quillex = best_times([args.quillex, "index", "--by", "count", text], args.runs, env)
        reference = best_times([sys.executable, "-c", REFERENCE, text], args.runs, env)
    print(f"text {size:.1f} MB, best of {args.runs} runs (wall time; processor time)")
    for name, (wall, cpu) in (("quillex index --by count", quillex), ("Python Counter script", reference)):
        print(f"{name + ':':26}{wall:7.3f} s ({size / wall:6.1f} MB/s); {cpu:7.3f} s")
    print(f"quillex is {reference[0] / quillex[0]:.1f}x faster in wall time, "
          f"{reference[1] / quillex[1]:.1f}x in processor time")


if __name__ == "__main__":
    main()
