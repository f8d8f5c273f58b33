#!/usr/bin/env python3
"""Counts how often each window of a program under wine was placed, from wine's
trace of its window calls (WINEDEBUG=+win): once when it is created, and once
more for each later change of its rectangle, by the program or by the controls
themselves (a selector lays out its parts again whenever its font or an item
height changes). Prints one line per window class and a total line:

    placements.py TRACE  ->  CLASS windows N placements P
                             total windows N placements P placed-more-than-once M
"""

import collections
import re
import sys

# The trace's lines, with or without a timestamp in front.
CREATING = re.compile(r'([0-9a-f]{4}):trace:win:WIN_CreateWindowEx .*? L"([^"]*)"(?:->L"[^"]*")? ex=')
CREATED = re.compile(r'([0-9a-f]{4}):trace:win:NtUserCreateWindowEx hwnd (0x[0-9a-f]+) cs ')
PLACED = re.compile(r':trace:win:calc_winpos hwnd (0x[0-9a-f]+), .* current (\S+) style \S+ new (\S+)')


def main():
    creating = {}  # thread -> class of the window it is creating
    class_of = {}
    placements = collections.Counter()
    with open(sys.argv[1], errors="replace") as trace:
        for line in trace:
            if m := CREATING.search(line):
                creating[m.group(1)] = m.group(2)
            elif (m := CREATED.search(line)) and m.group(1) in creating:
                class_of[m.group(2)] = creating.pop(m.group(1))
                placements[m.group(2)] += 1
            elif (m := PLACED.search(line)) and m.group(2) != m.group(3):
                if m.group(1) in class_of:
                    placements[m.group(1)] += 1
    by_class = collections.defaultdict(lambda: [0, 0])
    for window, name in class_of.items():
        by_class[name][0] += 1
        by_class[name][1] += placements[window]
    for name, (windows, placed) in sorted(by_class.items()):
        print(f"{name} windows {windows} placements {placed}")
    print(f"total windows {len(class_of)} placements {sum(placements.values())} "
          f"placed-more-than-once {sum(1 for w in class_of if placements[w] > 1)}")


if __name__ == "__main__":
    main()
