#!/bin/bash
# Checks the merge window's three saves over real pairs of units, byte for
# byte: every pair of same-named .pas, .pp and .inc files in two different
# folders of the Free Pascal sources. The files of one name are sorted by
# path and each is paired with the next one, the earlier as the old text and
# the later as the new one. For each pair the merge road runs headless
# (tests/tools/MergeRoad, which loads both files as the panes do) and the
# script checks that:
#   - "Save new version" gives the new file's bytes and "Save old version"
#     the old file's (byte-order mark, every line end, the last line's end);
#   - the merged version has a byte-order mark at byte 0 only, and only when
#     the new file has one;
#   - the merged version read with NEW_VER defined gives the new file's
#     bytes (but for the end of its last line when a directive follows it)
#     and read without it the old file's lines;
#   - its conditional directives nest and none of ours lies in a comment,
#     with comments read both ways a compiler reads them: flat (Delphi, and
#     Free Pascal's Delphi mode) and nested (Free Pascal's default and objfpc
#     modes, where "{" inside a brace comment and "(*" inside a
#     parenthesis-star comment open a further level).
# Where fpc and ppudump are installed, a sample of the pairs is compiled:
# the new and the old file alone (an include file inside a unit of its own),
# and for the pairs where both compile, the merged version with NEW_VER
# against the new file and without it (its {$DEFINE NEW_VER} line removed)
# against the old one; the units must be the same to ppudump (file
# positions, names and dates aside).
# Prints the counts; exits with 1 when any pair fails a check.
# Usage: scripts/check-merge-saves.sh [SOURCE-FOLDER]   (needs python3)
#   MERGE_FPC_SAMPLE=N  pairs to compile (default 200; 0: none)
set -euo pipefail
cd "$(dirname "$0")/.."
source_root=${1:-/usr/share/fpcsrc/3.2.2}
driver=${MERGE_ROAD:-build/tests/merge_road}
[ -d "$source_root" ] || { echo "no Pascal sources in $source_root (apt-get install fpc-source-3.2.2)"; exit 1; }
[ -x "$driver" ] || cmake --build build --target merge_road >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work} QT_QPA_PLATFORM=offscreen

exec python3 - "$source_root" "$driver" "$work" "${MERGE_FPC_SAMPLE:-200}" <<'PYTHON'
import collections, concurrent.futures, os, re, shutil, subprocess, sys

root, driver, work, fpc_sample = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
BOM = b'\xef\xbb\xbf'

def pairs_of(root):
    by_name = collections.defaultdict(list)
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            if name.endswith(('.pas', '.pp', '.inc')) and os.path.isfile(path) and not os.path.islink(path):
                by_name[name].append(path)
    pairs = []
    for name in sorted(by_name):
        paths = sorted(by_name[name])
        pairs += zip(paths, paths[1:])
    return pairs

def read(path):
    with open(path, 'rb') as f:
        return f.read()

# A file's lines with their ends: CR LF, LF and CR end a line, and a line
# end at the very end starts no further line. The mark is no part of them.
LINE_END = re.compile(rb'\r\n|\r|\n')

def ended_lines(data):
    if data.startswith(BOM):
        data = data[len(BOM):]
    lines, pos = [], 0
    for m in LINE_END.finditer(data):
        lines.append((data[pos:m.start()], m.group()))
        pos = m.end()
    if pos < len(data):
        lines.append((data[pos:], b''))
    return lines

def lines_of(data):
    return [line for line, _ in ended_lines(data)]

# The conditional directives of one line, as a compiler finds them: in
# brace and parenthesis-star comments that begin with "$", outside strings
# and other comments. State, (comment kind, depth), carries an open comment
# to the next line. Read nested, an opener of the comment's own kind inside
# it opens a further level, and "(*)" closes one, as Free Pascal reads it.
DIRECTIVE = re.compile(rb'\$([A-Za-z]*)')
OPENERS = {b'IF', b'IFDEF', b'IFNDEF', b'IFOPT'}
MIDDLES = {b'ELSE', b'ELSEIF'}
CLOSERS = {b'ENDIF', b'IFEND'}
CODE_STOP = re.compile(rb"'|//|\{|\(\*")
CODE = (None, 0)

def skip_comment(line, pos, state, nested):
    kind, depth = state
    opener, closer = (b'{', b'}') if kind == 'brace' else (b'(*', b'*)')
    while pos < len(line):
        close = line.find(closer, pos)
        opened = line.find(opener, pos) if nested else -1
        if opened >= 0 and (close < 0 or opened < close) and (kind == 'brace' or opened + 1 != close):
            depth, pos = depth + 1, opened + len(opener)
            continue
        if close < 0:
            return len(line), (kind, depth)
        depth, pos = depth - 1, close + len(closer)
        if depth == 0:
            return pos, CODE
    return pos, (kind, depth)

def directives(line, state, nested):
    events, pos = [], 0
    while pos < len(line):
        if state != CODE:
            pos, state = skip_comment(line, pos, state, nested)
            continue
        m = CODE_STOP.search(line, pos)
        if not m:
            break
        token = m.group()
        if token == b"'":
            end = line.find(b"'", m.end())
            if end < 0:
                break
            pos = end + 1
        elif token == b'//':
            break
        else:
            word = DIRECTIVE.match(line, m.end())
            if word:
                kind = word.group(1).upper()
                if kind in OPENERS: events.append('open')
                elif kind in MIDDLES: events.append('else')
                elif kind in CLOSERS: events.append('close')
            pos, state = m.end(), ('brace' if token == b'{' else 'paren', 1)
    return events, state

# Whether a file's own conditional directives pair up and it ends outside
# comments in a reading; only then can the merged version nest in it.
def balances(lines, nested):
    depth, state = 0, CODE
    for line in lines:
        events, state = directives(line, state, nested)
        for event in events:
            if event == 'open':
                depth += 1
            elif depth == 0:
                return False
            elif event == 'close':
                depth -= 1
    return depth == 0 and state == CODE

OURS = {b'{$IFDEF NEW_VER}': True, b'{$IFNDEF NEW_VER}': False}

# The merged version as a compiler reads it in one reading of comments: the
# lines seen with NEW_VER defined or not, with their ends, and whether the
# directives nest. The header's four lines (two comments, the definition of
# NEW_VER and an empty line) are dropped.
def evaluate(merged, defined, nested):
    lines = ended_lines(merged)
    if len(lines) < 4 or lines[2][0] != b'{$DEFINE NEW_VER}':
        return None, 'no header'
    out, stack, state, fault = [], [], CODE, None
    for line, end in lines[4:]:
        taken = all(active for ours, active in stack if ours)
        ours_else = stack and stack[-1][0] and line in (b'{$ELSE}', b'{$ENDIF}')
        if line in OURS or ours_else:
            if state != CODE:
                fault = fault or 'a NEW_VER directive inside a comment'
            if line in OURS:
                stack.append((True, OURS[line] == defined))
            elif line == b'{$ELSE}':
                stack[-1] = (True, not stack[-1][1])
            else:
                stack.pop()
            continue
        events, state = directives(line, state, nested)
        for event in events:
            if event == 'open':
                stack.append((False, True))
            elif stack and stack[-1][0]:
                # A compiler would take it for a NEW_VER directive; the
                # text is still read as the NEW_VER lines mean it.
                fault = fault or 'a directive of the text ends a NEW_VER branch'
            elif event == 'close' and stack:
                stack.pop()
        if taken:
            out.append((line, end))
    if any(ours for ours, _ in stack):
        fault = fault or 'a NEW_VER branch is not closed'
    return out, fault

# The new file's bytes from the merged version with NEW_VER: the lines seen
# with their ends. Where the new file has no last line end, a directive
# after its last line gives that line one.
def same_as_new(seen, new):
    text = (BOM if new.startswith(BOM) else b'') + b''.join(line + end for line, end in seen)
    if text == new:
        return True
    last = seen[-1][1] if seen else b''
    return bool(last) and not new.endswith((b'\r', b'\n')) and text[:-len(last)] == new

def mark_only_at_start(merged, new):
    return merged.find(BOM, 1 if merged.startswith(BOM) else 0) < 0 and merged.startswith(BOM) == new.startswith(BOM)

pairs = pairs_of(root)
counts = collections.Counter()
failures = []
merged_of = {}  # pair -> merged version, for the pairs fpc compiles
sample = set()
if fpc_sample > 0 and shutil.which('fpc') and shutil.which('ppudump'):
    differing = [p for p in pairs if read(p[0]) != read(p[1])]
    step = max(1, len(differing) // fpc_sample)
    sample = set(differing[::step][:fpc_sample])
    for required in (('rtl/haiku/sysconst.inc', 'rtl/netbsd/sysconst.inc'),
                     ('rtl/aros/i386/execd.inc', 'rtl/morphos/execd.inc'),
                     ('compiler/sparcgen/aasmcpu.pas', 'compiler/x86/aasmcpu.pas')):
        pair = tuple(os.path.join(root, path) for path in required)
        if pair in pairs:
            sample.add(pair)
road = subprocess.Popen([driver], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
for number, (old, new) in enumerate(pairs):
    prefix = os.path.join(work, 'pair')
    road.stdin.write(f'{old}\t{new}\t{prefix}\n'.encode())
    road.stdin.flush()
    answer = road.stdout.readline().decode().strip()
    old_bytes, new_bytes = read(old), read(new)
    old_lines, new_lines = lines_of(old_bytes), lines_of(new_bytes)
    counts['pairs'] += 1
    if old_bytes == new_bytes:
        counts['pairs of the same bytes'] += 1
    if answer == 'empty':
        # Both texts empty: the merge command opens no window.
        counts['pairs of two empty files (no merge window)'] += 1
        continue
    if answer != 'ok':
        counts['pairs the merge road fails on'] += 1
        failures.append((old, new, answer))
        continue
    merged = read(prefix + '.merged')
    checks = {
        'new version has the new file\'s bytes': read(prefix + '.new') == new_bytes,
        'old version has the old file\'s bytes': read(prefix + '.old') == old_bytes,
        'merged version has the new file\'s mark at byte 0 only': mark_only_at_start(merged, new_bytes),
    }
    faults = []
    for nested, reading in ((False, 'flat'), (True, 'nested')):
        seen_new, fault_new = evaluate(merged, True, nested)
        seen_old, fault_old = evaluate(merged, False, nested)
        checks[f'merged version with NEW_VER has the new file\'s bytes ({reading})'] = \
            seen_new is not None and same_as_new(seen_new, new_bytes)
        checks[f'merged version without NEW_VER has the old file\'s lines ({reading})'] = \
            seen_old is not None and [line for line, _ in seen_old] == old_lines
        if balances(old_lines, nested) and balances(new_lines, nested):
            checks[f'merged version nests ({reading})'] = fault_new is None and fault_old is None
            faults += [f'{f} ({reading})' for f in (fault_new, fault_old) if f]
        else:
            counts[f'pairs whose files do not balance their own directives ({reading}; nesting not checked)'] += 1
    for check, held in checks.items():
        if held:
            counts[check] += 1
    failed = [check for check, held in checks.items() if not held]
    if failed:
        failures.append((old, new, '; '.join(failed + faults)))
    else:
        counts['pairs where every check holds'] += 1
    if (old, new) in sample:
        merged_of[(old, new)] = merged
    for suffix in ('.new', '.old', '.merged'):
        os.remove(prefix + suffix)
road.stdin.close()
road.wait()

# --- Compiling a sample with Free Pascal ---

FILTERED = re.compile(rb'^(Analyzing |FileSize |Source file |\s*File Pos )')

# Compiles Text as the file Name (from Folder) in a folder of its own and
# gives the unit as ppudump shows it, or None when it does not compile. An
# include file is compiled inside a unit of its own.
def compiled(label, name, text, folder):
    place = os.path.join(work, 'fpc', label)
    os.makedirs(place)
    source = os.path.join(place, name)
    with open(source, 'wb') as f:
        f.write(text)
    main = source
    if name.endswith('.inc'):
        main = os.path.join(place, 'mergecheck.pas')
        with open(main, 'wb') as f:
            f.write(b'unit mergecheck;\ninterface\n{$I ' + name.encode() + b'}\nimplementation\nend.\n')
    try:
        run = subprocess.run(['fpc', '-FU' + place, '-Fu' + folder, '-Fi' + folder, main],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
    except subprocess.TimeoutExpired:
        return None
    stem = os.path.splitext(os.path.basename(main))[0].lower()
    ppu = [f for f in os.listdir(place) if f.lower() == stem + '.ppu']
    if run.returncode != 0 or not ppu:
        return None
    dump = subprocess.run(['ppudump', os.path.join(place, ppu[0])], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL).stdout
    return [line for line in dump.splitlines() if not FILTERED.match(line)]

# The merged version as its second header line says to make the old one:
# without the line that defines NEW_VER.
def without_new_ver(merged):
    lines = merged.splitlines(keepends=True)
    return b''.join(lines[:2] + lines[3:])

def compile_pair(number, old, new, merged):
    name = os.path.basename(new)
    old_unit = compiled(f'{number}-old', name, read(old), os.path.dirname(old))
    new_unit = compiled(f'{number}-new', name, read(new), os.path.dirname(new))
    if old_unit is None or new_unit is None:
        return 'alone', []
    as_new = compiled(f'{number}-merged-new', name, merged, os.path.dirname(new))
    as_old = compiled(f'{number}-merged-old', name, without_new_ver(merged), os.path.dirname(old))
    failed = []
    if as_new != new_unit:
        failed.append('merged version with NEW_VER ' + ('does not compile' if as_new is None else 'compiles to another unit'))
    if as_old != old_unit:
        failed.append('merged version without NEW_VER ' + ('does not compile' if as_old is None else 'compiles to another unit'))
    return 'compared', failed

if merged_of:
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 4) as pool:
        jobs = {pool.submit(compile_pair, n, old, new, merged): (old, new)
                for n, ((old, new), merged) in enumerate(sorted(merged_of.items()))}
        for job in concurrent.futures.as_completed(jobs):
            old, new = jobs[job]
            kind, failed = job.result()
            counts['fpc: pairs compiled'] += 1
            if kind == 'alone':
                counts['fpc: pairs whose old or new file does not compile alone'] += 1
                continue
            counts['fpc: pairs whose files compile'] += 1
            if failed:
                failures.append((old, new, 'fpc: ' + '; '.join(failed)))
            else:
                counts['fpc: merged version compiles as the new and as the old file'] += 1

for old, new, why in failures[:20]:
    print(f'FAILED {old} -> {new}: {why}', file=sys.stderr)
order = ['pairs', 'pairs of the same bytes', 'pairs of two empty files (no merge window)',
         'pairs the merge road fails on',
         'new version has the new file\'s bytes', 'old version has the old file\'s bytes',
         'merged version has the new file\'s mark at byte 0 only']
for reading in ('flat', 'nested'):
    order += [f'merged version with NEW_VER has the new file\'s bytes ({reading})',
              f'merged version without NEW_VER has the old file\'s lines ({reading})',
              f'pairs whose files do not balance their own directives ({reading}; nesting not checked)',
              f'merged version nests ({reading})']
order += ['pairs where every check holds', 'fpc: pairs compiled',
          'fpc: pairs whose old or new file does not compile alone', 'fpc: pairs whose files compile',
          'fpc: merged version compiles as the new and as the old file']
for key in order:
    print(f'{counts[key]:6d}  {key}')
print(f'{len(failures):6d}  pairs failing a check')
sys.exit(1 if failures else 0)
PYTHON
