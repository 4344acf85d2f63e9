#!/usr/bin/env python3
"""Fails when a source file includes a file of a folder below its own in docs/layers.txt.

Only quoted includes that name a file of the tree count: a path from the top of the
tree, or a name beside the including file. Prints every wrong include and exits 1.
"""
import os
import re
import subprocess
import sys

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCES = ('.h', '.hpp', '.c', '.cc', '.cpp', '.inc')


def read_order():
    with open(os.path.join(root, 'docs', 'layers.txt')) as f:
        folders = [line.strip() for line in f if line.strip() and not line.startswith('#')]
    return {folder: rank for rank, folder in enumerate(folders)}


def folder_of(path, order):
    """The longest listed folder that holds the path; None for a file outside them."""
    parts = path.split('/')[:-1]
    while parts:
        folder = '/'.join(parts)
        if folder in order:
            return folder
        parts.pop()
    return None


def main():
    order = read_order()
    files = subprocess.check_output(['git', 'ls-files'], cwd=root, text=True).split()
    tracked = set(files)
    errors = []
    for path in files:
        if not path.endswith(SOURCES):
            continue
        own = folder_of(path, order)
        if own is None:
            if '/' in path:
                errors.append(f'{path}: its folder is not in docs/layers.txt')
            continue
        with open(os.path.join(root, path), errors='replace') as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                name = m.group(1)
                beside = os.path.normpath(os.path.join(os.path.dirname(path), name))
                target = name if name in tracked else beside if beside in tracked else None
                if target is None:
                    continue  # an engine, system or generated header
                theirs = folder_of(target, order)
                if theirs is not None and order[theirs] > order[own]:
                    errors.append(f'{path}:{number}: includes {target} ({own} must not use {theirs}, '
                                  'which comes later in docs/layers.txt)')
    for error in errors:
        print(error)
    if errors:
        print(f'{len(errors)} include(s) break the order of folders', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
