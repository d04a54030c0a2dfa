#!/bin/bash
# Checks the merge window's three saves over real pairs of units: every pair
# of same-named .pas, .pp and .inc files in two different folders of the
# Free Pascal sources. The files of one name are sorted by path and each is
# paired with the next one, the earlier as the old text and the later as the
# new one. For each pair the merge road runs headless (tests/tools/MergeRoad)
# and the script checks that:
#   - "Save new version" gives the new file's lines,
#   - "Save old version" gives the old file's lines,
#   - the merged version read with NEW_VER defined gives the new file's
#     lines and without it the old file's, and its conditional directives
#     nest, as a compiler reads them.
# The saves end every line with CR LF, so the files are compared line by
# line: a file's lines are its text split at CR LF, LF and CR.
# Prints the counts; exits with 1 when any pair fails a check.
# Usage: scripts/check-merge-saves.sh [SOURCE-FOLDER]   (needs python3)
set -euo pipefail
cd "$(dirname "$0")/.."
source_root=${1:-/usr/share/fpcsrc/3.2.2}
driver=${MERGE_ROAD:-build/tests/merge_road}
[ -d "$source_root" ] || { echo "no Pascal sources in $source_root (apt-get install fpc-source-3.2.2)"; exit 1; }
[ -x "$driver" ] || cmake --build build --target merge_road >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work} QT_QPA_PLATFORM=offscreen

exec python3 - "$source_root" "$driver" "$work" <<'PYTHON'
import collections, os, re, subprocess, sys

root, driver, work = sys.argv[1:4]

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

def lines_of(data):
    lines = re.split(rb'\r\n|\r|\n', data)
    if lines and lines[-1] == b'':
        lines.pop()
    return lines

def read(path):
    with open(path, 'rb') as f:
        return f.read()

def as_saved(lines):
    return b''.join(line + b'\r\n' for line in lines)

# The conditional directives of one line, as a compiler finds them: in
# brace and parenthesis-star comments that begin with "$", outside strings
# and other comments. State carries an open comment to the next line.
DIRECTIVE = re.compile(rb'\$([A-Za-z]*)')
OPENERS = {b'IF', b'IFDEF', b'IFNDEF', b'IFOPT'}
MIDDLES = {b'ELSE', b'ELSEIF'}
CLOSERS = {b'ENDIF', b'IFEND'}
CODE_STOP = re.compile(rb"'|//|\{|\(\*")

def directives(line, state):
    events, pos = [], 0
    while pos <= len(line):
        if state != 'code':
            closer = b'}' if state == 'brace' else b'*)'
            end = line.find(closer, pos)
            if end < 0:
                return events, state
            pos, state = end + len(closer), 'code'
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
            pos, state = m.end(), 'brace' if token == b'{' else 'ansi'
    return events, state

# Whether a file's own conditional directives pair up and it ends outside
# comments; only then can the merged version nest.
def balances(lines):
    depth, state = 0, 'code'
    for line in lines:
        events, state = directives(line, state)
        for event in events:
            if event == 'open':
                depth += 1
            elif depth == 0:
                return False
            elif event == 'close':
                depth -= 1
    return depth == 0 and state == 'code'

OURS = {b'{$IFDEF NEW_VER}': True, b'{$IFNDEF NEW_VER}': False}

# The merged version as a compiler reads it: the text seen with NEW_VER
# defined or not, and whether the directives nest. The header's four lines
# (two comments, the definition of NEW_VER and an empty line) are dropped.
def evaluate(merged, defined):
    lines = lines_of(merged)
    if len(lines) < 4 or lines[2] != b'{$DEFINE NEW_VER}':
        return None, 'no header'
    out, stack, state, fault = [], [], 'code', None
    for line in lines[4:]:
        taken = all(active for ours, active in stack if ours)
        ours_else = stack and stack[-1][0] and line in (b'{$ELSE}', b'{$ENDIF}')
        if line in OURS or ours_else:
            if state != 'code':
                fault = fault or 'a NEW_VER directive inside a comment'
            if line in OURS:
                stack.append((True, OURS[line] == defined))
            elif line == b'{$ELSE}':
                stack[-1] = (True, not stack[-1][1])
            else:
                stack.pop()
            continue
        events, state = directives(line, state)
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
            out.append(line)
    if any(ours for ours, _ in stack):
        fault = fault or 'a NEW_VER branch is not closed'
    return out, fault

pairs = pairs_of(root)
counts = collections.Counter()
failures = []
road = subprocess.Popen([driver], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
for number, (old, new) in enumerate(pairs):
    prefix = os.path.join(work, 'pair')
    road.stdin.write(f'{old}\t{new}\t{prefix}\n'.encode())
    road.stdin.flush()
    answer = road.stdout.readline().decode().strip()
    old_lines, new_lines = lines_of(read(old)), lines_of(read(new))
    counts['pairs'] += 1
    if old_lines == new_lines:
        counts['pairs with the same lines'] += 1
    if answer == 'empty':
        # Both texts empty: the merge command opens no window.
        counts['pairs of two empty files (no merge window)'] += 1
        continue
    if answer != 'ok':
        counts['pairs the merge road fails on'] += 1
        failures.append((old, new, answer))
        continue
    checks = {
        'new version equals the new file': read(prefix + '.new') == as_saved(new_lines),
        'old version equals the old file': read(prefix + '.old') == as_saved(old_lines),
    }
    merged = read(prefix + '.merged')
    seen_new, fault_new = evaluate(merged, True)
    seen_old, fault_old = evaluate(merged, False)
    checks['merged version with NEW_VER equals the new file'] = seen_new == new_lines
    checks['merged version without NEW_VER equals the old file'] = seen_old == old_lines
    if balances(old_lines) and balances(new_lines):
        checks['merged version nests'] = fault_new is None and fault_old is None
    else:
        counts['pairs whose files do not balance their own directives (nesting not checked)'] += 1
    for check, held in checks.items():
        if held:
            counts[check] += 1
    failed = [check for check, held in checks.items() if not held]
    if failed:
        failures.append((old, new, '; '.join(failed + [f for f in (fault_new, fault_old) if f])))
    else:
        counts['pairs where every check holds'] += 1
    for suffix in ('.new', '.old', '.merged'):
        os.remove(prefix + suffix)
road.stdin.close()
road.wait()

for old, new, why in failures[:20]:
    print(f'FAILED {old} -> {new}: {why}', file=sys.stderr)
order = ['pairs', 'pairs with the same lines', 'pairs of two empty files (no merge window)',
         'pairs the merge road fails on',
         'new version equals the new file', 'old version equals the old file',
         'merged version with NEW_VER equals the new file',
         'merged version without NEW_VER equals the old file',
         'pairs whose files do not balance their own directives (nesting not checked)',
         'merged version nests',
         'pairs where every check holds']
for key in order:
    print(f'{counts[key]:6d}  {key}')
print(f'{len(failures):6d}  pairs failing a check')
sys.exit(1 if failures else 0)
PYTHON
