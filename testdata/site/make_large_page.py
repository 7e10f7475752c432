#!/usr/bin/env python3
"""Writes a large HTML page for trying the browser and the word index on big input.

Usage: make_large_page.py OUTPUT [MEGABYTES] [--word WORD --occurrences N]
The page has paragraphs of ordinary words; with --word, that word is spread evenly through it
N times. Pages over a megabyte are generated, not committed.
"""
import argparse
import random

WORDS = ("harbour tide boat sail wind rope anchor chart compass keel mast deck hull port "
         "starboard bow stern gale calm wave shore light buoy channel current depth").split()

def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("output")
    parser.add_argument("megabytes", nargs="?", type=float, default=10)
    parser.add_argument("--word", default="")
    parser.add_argument("--occurrences", type=int, default=0)
    args = parser.parse_args()
    rng = random.Random(7)
    target = int(args.megabytes * 1024 * 1024)
    paragraphs = []
    size = 0
    while size < target:
        words = [rng.choice(WORDS) for _ in range(rng.randint(40, 120))]
        text = "<p>" + " ".join(words) + ".</p>\n"
        paragraphs.append(text)
        size += len(text)
    if args.word and args.occurrences:
        for k in range(args.occurrences):
            i = k * len(paragraphs) // args.occurrences
            paragraphs[i] = paragraphs[i].replace("<p>", "<p>" + args.word + " ", 1)
    with open(args.output, "w", encoding="utf-8") as out:
        out.write("<html><head><title>Large page</title></head><body>\n")
        out.writelines(paragraphs)
        out.write("</body></html>\n")

if __name__ == "__main__":
    main()
