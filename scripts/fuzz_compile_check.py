#!/usr/bin/env python3
# Compiles (syntax only) every source that includes qpdf's headers with clang
# and the fuzz build's flags, taken from the normal build's compile commands:
# C++17 for the files the build lists in qpdf_cxx17_sources.txt, C++20 for
# any other. Exits non-zero with clang's messages when one fails.
#   fuzz_compile_check.py <source root> <build folder>
import json, os, re, shlex, subprocess, sys
from concurrent.futures import ThreadPoolExecutor

root, build = sys.argv[1], sys.argv[2]
listed = {os.path.realpath(l.strip()) for l in open(os.path.join(build, 'qpdf_cxx17_sources.txt')) if l.strip()}
including = set()
for folder, _, files in os.walk(os.path.join(root, 'src')):
    for f in files:
        if f.endswith('.cpp'):
            path = os.path.join(folder, f)
            with open(path, encoding='utf-8', errors='replace') as text:
                if re.search(r'^#include <qpdf/', text.read(), re.M):
                    including.add(os.path.realpath(path))
commands = {}
for entry in json.load(open(os.path.join(build, 'compile_commands.json'))):
    path = os.path.realpath(os.path.join(entry['directory'], entry['file']))
    if path in including and path not in commands:
        commands[path] = (entry['directory'], shlex.split(entry['command']))

def check(path):
    directory, args = commands[path]
    out, skip = ['clang++'], False
    for a in args[1:]:
        if skip:
            skip = False
            continue
        if a in ('-o', '-c'):
            skip = a == '-o'
            continue
        if a.startswith('-std='):
            continue
        out.append(a)
    std = ['-std=c++17', '-Wno-c++20-extensions'] if path in listed else ['-std=c++20']
    out += std + ['-fsyntax-only', '-w', '-fsanitize=address,undefined,fuzzer-no-link', path]
    r = subprocess.run(out, cwd=directory, capture_output=True, text=True)
    return path, r.returncode, r.stderr

missing = sorted(including - set(commands))
if missing:
    print('fuzz compile check: not in the build:', ' '.join(missing), file=sys.stderr)
failed = 0
with ThreadPoolExecutor(max_workers=3) as pool:
    for path, rc, err in pool.map(check, sorted(commands)):
        if rc != 0:
            failed += 1
            print(f'fuzz compile check: {os.path.relpath(path, root)} does not compile with clang:\n{err}',
                  file=sys.stderr)
print(f'fuzz compile check: {len(commands) - failed} of {len(commands)} sources with qpdf headers compile with clang')
sys.exit(1 if failed or missing else 0)
