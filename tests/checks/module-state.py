#!/usr/bin/env python3
"""Fails when the library holds mutable state that is not registered with the state registry.

Lists the mutable globals and function-local statics of the built library (the symbols in its
.data and .bss sections, and the guard variables of local statics, in namespace vumo) and
requires each to be registered (state/ModuleState.h: VUMO_STATE next to the definition makes an
entry StateEntry_<name> in the same scope of the same object file), unless the allow list below
says why it is not module state. Usage: module-state.py LIBRARY.a
"""
import re
import subprocess
import sys

# What is not module state, each with the reason.
ALLOWED = [
    # The registry itself.
    r'^vumo::\(anonymous namespace\)::StateRegistry\(\)::first$',
    # The host layer lies below the registry; host::Uninstall and host::ClearFileFaults reset
    # what a test leaves in it.
    r'^vumo::host::',
    # How the process ends, set by whoever runs the program before it starts (the tests).
    r'^vumo::\(anonymous namespace\)::gTerminate$',
    # Constants (the k prefix) and constant tables that need code to initialise, so that the
    # compiler puts them into .data or .bss.
    r'::k[A-Z]\w*(\[abi:cxx11\])?$',
    r'^vumo::(ImportMenuTable|ExportMenuTable|Roland2DDriver|Roland3DDriver|GravographDriver)$',
    r'^vumo::DispatchedCommands\(\)::commands$',
    r'^vumo::\(anonymous namespace\)::ToggleLabel\(int\)::labels$',
    # The NC dialects' tables, built on first use and constant after.
    r'^vumo::.*(NcApproachKinds|NcRetractKinds|NcPlungeKinds|KindOf|NcEndScripts|NcHeaderScripts|'
    r'NcDialectTables|DialectValueTable|DialectValue|NcToolChangeScripts|ToolChangeScript|Actions|'
    r'Tokens|Conditions|DialectHas|DialectTraitTable|NcDialectTraits)(\[abi:cxx11\])?\([^)]*\)::\w+(\[abi:cxx11\])?$',
    # The glyph renderer's scratch buffer: emptied before each glyph, it carries nothing over.
    r'^vumo::\(anonymous namespace\)::SplineAccumulator\(\)::acc$',
    # The lock round the Fourier transform library's planner: it carries nothing over.
    r'^vumo::\(anonymous namespace\)::PlannerLock\(\)::m$',
    # The network library's set-up, once for the process.
    r'^vumo::\(anonymous namespace\)::InitCurlOnce\(\)::once$',
]

MUTABLE = re.compile(r'^\.(data|bss|tdata|tbss)(\.|$)')
ENTRY = re.compile(r'^(.*::)StateEntry_(\w+)$')
NAME = re.compile(r'^(.*::)(\w+)(\[abi:cxx11\])?$')


def symbols(library):
    """(member, section, name) of every object symbol in a mutable data section."""
    out = subprocess.run(['objdump', '-t', library], capture_output=True, text=True, check=True)
    member, rows, count = None, [], 0
    for line in out.stdout.splitlines():
        m = re.match(r'^(\S+):\s+file format', line)
        if m:
            count += 1
            member = (count, m.group(1))
            continue
        parts = line.split()
        if ' O ' not in line or len(parts) < 5:
            continue
        section, name = parts[-3], parts[-1]
        if MUTABLE.match(section) and not section.startswith('.data.rel.ro'):
            rows.append((member, name))
    names = subprocess.run(['c++filt'], input='\n'.join(n for _, n in rows), capture_output=True,
                           text=True, check=True).stdout.splitlines()
    return [(member, name) for (member, _), name in zip(rows, names)]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    rows = symbols(sys.argv[1])
    registered = {}
    for member, name in rows:
        m = ENTRY.match(name)
        if m:
            registered.setdefault(member, set()).add(m.group(1) + m.group(2))
    allowed = [re.compile(p) for p in ALLOWED]
    escaped = set()
    for member, name in rows:
        name = name.removeprefix('guard variable for ')
        if not name.startswith('vumo::') or ENTRY.match(name):
            continue
        m = NAME.match(name)
        if m and m.group(1) + m.group(2) in registered.get(member, ()):
            continue
        if any(a.search(name) for a in allowed):
            continue
        escaped.add(f'{member[1]}: {name}')
    for e in sorted(escaped):
        print(f'not registered: {e}')
    if escaped:
        print(f'{len(escaped)} mutable globals or local statics are not registered: add '
              'VUMO_STATE(name, lifetime) after the definition (state/ModuleState.h)')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
