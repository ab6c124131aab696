#!/usr/bin/env python3
"""Runs clang-tidy's identifier-naming check (.clang-tidy) over the program's own folders.

Sources come from the compile databases of the native build and, for the window code, of the
Windows build (clang for the mingw-w64 target); each source is checked once.  Sources built with
the same flags are checked in batches: one translation unit that includes a few of them, so the
Windows and library headers are parsed and walked once a batch instead of once a source.  A batch
that does not compile as one unit (two sources defining the same internal name) is split in halves
until each part compiles; a single source is checked through its own compile command.

usage: check_names.py ROOT BUILD_DIR JOBS WORK_DIR   (prints the faults, one a line, sorted)
KAVRA_NAMES_BATCH: sources a unit at most (1: each alone); KAVRA_NAMES_ONLY: a regex of the paths
"""
import json, os, re, shlex, subprocess, sys, time
from concurrent.futures import FIRST_COMPLETED, ThreadPoolExecutor, wait

ROOT, BUILD, JOBS, WORK = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
OWN = os.path.join(ROOT, 'Desktop_Win32', 'ruDiruz1') + os.sep
SKIP = OWN + 'platform' + os.sep
BATCH = int(os.environ.get('KAVRA_NAMES_BATCH', '12'))  # sources a unit at most
ONLY = re.compile(os.environ.get('KAVRA_NAMES_ONLY', ''))  # a regex: check only the sources it finds
TIDY = ['clang-tidy-19', '--quiet', '--config-file=' + os.path.join(ROOT, '.clang-tidy')]
FLAGS = ['-Wno-error', '-Wno-unknown-warning-option', '-Wno-unused-function', '-Wno-unused-variable',
         '-Wno-unused-const-variable', '-Wno-pragma-once-outside-header']
TARGET = {'native': [], 'windows': ['--target=x86_64-w64-mingw32']}
FAULT = re.compile(r'^/.*: (warning|error): .*\[readability-identifier-naming\]$', re.M)


def flags_of(entry):
    """The compile command's flags without the compiler, the output and the source."""
    args = entry.get('arguments') or shlex.split(entry['command'])
    out, skip = [], False
    for a in args[1:]:
        if skip:
            skip = False
        elif a in ('-o', '-MF', '-MT', '-MQ'):
            skip = True
        elif a in ('-c', '-MD', '-MMD', entry['file']) or a.startswith(('-fsanitize', '-Werror')):
            pass
        else:
            out.append(a)
    return tuple(out)


def sources():
    """(config, directory, flags, [files]) groups, each source in the first config that builds it."""
    seen, groups = set(), {}
    for config in ('native', 'windows'):
        db = os.path.join(BUILD, config, 'compile_commands.json')
        if not os.path.exists(db):
            continue
        for e in json.load(open(db)):
            f = os.path.normpath(os.path.join(e['directory'], e['file']))
            if not f.startswith(OWN) or f.startswith(SKIP) or not f.endswith('.cpp') or f in seen or not ONLY.search(f):
                continue
            seen.add(f)
            groups.setdefault((config, e['directory'], flags_of(e)), []).append(f)
    return groups


def run(config, directory, flags, files, serial):
    """Checks FILES as one unit; returns (output, compiled)."""
    unit = os.path.join(WORK, f'unit{serial}.cpp')
    with open(unit, 'w') as u:
        u.write(''.join(f'#include "{f}"\n' for f in files))
    cmd = TIDY + [unit, '--'] + TARGET[config] + list(flags) + FLAGS
    p = subprocess.run(cmd, cwd=directory, capture_output=True, text=True)
    os.unlink(unit)
    compiled = p.returncode == 0 and not re.search(r': error: ', p.stdout)
    return p.stdout, compiled


def single(config, f):
    cmd = TIDY + ['-p', os.path.join(BUILD, config), f] + ['--extra-arg=' + x for x in FLAGS]
    if TARGET[config]:
        cmd += ['--extra-arg-before=' + x for x in TARGET[config]]
    return subprocess.run(cmd, capture_output=True, text=True).stdout


def main():
    groups = sources()
    tasks = []
    for (config, directory, flags), files in groups.items():
        files.sort()
        n = -(-len(files) // BATCH)
        for i in range(n):
            tasks.append((config, directory, flags, files[i::n]))
    # the Windows units are the dearest: start them first
    tasks.sort(key=lambda t: (t[0] != 'windows', -len(t[3])))
    counter = iter(range(1 << 30))
    outputs, units, splits = [], 0, 0
    checked = sum(len(t[3]) for t in tasks)

    def check(task):
        """The unit's output, or None when it must be split."""
        config, directory, flags, files = task
        if len(files) == 1:
            return single(config, files[0])
        out, ok = run(config, directory, flags, files, next(counter))
        return out if ok else None

    start = time.time()
    with ThreadPoolExecutor(max_workers=JOBS) as pool:
        pending = {pool.submit(check, t): t for t in tasks}
        while pending:
            done, _ = wait(pending, return_when=FIRST_COMPLETED)
            for f in done:
                config, directory, flags, files = pending.pop(f)
                units += 1
                out = f.result()
                if out is not None:
                    outputs.append(out)
                    continue
                splits += 1
                half = len(files) // 2
                for part in (files[:half], files[half:]):
                    t = (config, directory, flags, part)
                    pending[pool.submit(check, t)] = t
    faults = set()
    for o in outputs:
        faults.update(m.group(0).replace(ROOT + '/', '') for m in FAULT.finditer(o))
    for line in sorted(faults):
        print(line)
    print(f'{checked} {units} {splits} {time.time() - start:.0f}', file=open(os.path.join(WORK, 'stats'), 'w'))


if __name__ == "__main__":
    main()
