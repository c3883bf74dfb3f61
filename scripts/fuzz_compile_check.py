#!/usr/bin/env python3
# Compiles (syntax only, no code, no link) every source of the fuzz build
# with clang, with the very commands that build takes (its
# compile_commands.json), so that a source clang cannot take (qpdf's headers
# as C++20, for one) shows here instead of breaking scripts/fuzz.sh unseen.
# The fuzz build must be configured (scripts/test.sh does it). Qt's moc
# output is not made (its targets would build their dependencies first):
# the build's own generated sources and the few that include moc output
# are left out. Exits non-zero with clang's messages when one fails.
#   fuzz_compile_check.py <source root> <fuzz build folder> [--qpdf-only]
import json, os, re, shlex, subprocess, sys, time
from concurrent.futures import ThreadPoolExecutor

root, build = sys.argv[1], sys.argv[2]
qpdf_only = '--qpdf-only' in sys.argv[3:]
started = time.monotonic()


def includes(path, pattern):
    with open(path, encoding='utf-8', errors='replace') as text:
        return re.search(pattern, text.read(), re.M) is not None


def includes_qpdf(path):
    return includes(path, r'^#include <qpdf/')


def includes_moc(path):
    return includes(path, r'^#include "[^"]*\.moc"')


commands = {}
for entry in json.load(open(os.path.join(build, 'compile_commands.json'))):
    path = os.path.realpath(os.path.join(entry['directory'], entry['file']))
    if path in commands or not path.endswith(('.cpp', '.cc', '.c')):
        continue
    if path.startswith(os.path.realpath(build) + os.sep) or includes_moc(path):
        continue
    if qpdf_only and not includes_qpdf(path):
        continue
    commands[path] = (entry['directory'], shlex.split(entry['command']))

# Every source that includes qpdf's headers is compiled by the fuzz build.
including = set()
for folder, _, files in os.walk(os.path.join(root, 'src')):
    for f in files:
        if f.endswith('.cpp') and includes_qpdf(os.path.join(folder, f)):
            including.add(os.path.realpath(os.path.join(folder, f)))
missing = sorted(including - set(commands))
if missing:
    print('fuzz compile check: not in the fuzz build:', ' '.join(missing), file=sys.stderr)


def check(path):
    directory, args = commands[path]
    out, skip = [], False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ('-o', '-c'):
            skip = a == '-o'
            continue
        out.append(a)
    # The compiler may be called through ccache.
    if os.path.basename(out[0]) == 'ccache':
        out = out[1:]
    r = subprocess.run(out + ['-fsyntax-only', '-w'], cwd=directory, capture_output=True, text=True)
    return path, r.returncode, r.stderr


failed = 0
with ThreadPoolExecutor(max_workers=int(os.environ.get('LUDEX_BUILD_JOBS', os.cpu_count() or 2))) as pool:
    for path, rc, err in pool.map(check, sorted(commands)):
        if rc != 0:
            failed += 1
            print(f'fuzz compile check: {os.path.relpath(path, root)} does not compile with clang:\n{err}',
                  file=sys.stderr)
print(f'fuzz compile check: {len(commands) - failed} of {len(commands)} sources of the fuzz build compile with clang '
      f'({time.monotonic() - started:.0f} s)')
sys.exit(1 if failed or missing else 0)
