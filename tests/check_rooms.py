#!/usr/bin/env python3
"""Checks the rooms of the source tree. Fails on

1. an include that reaches up: a room includes a header of a room above it;
2. a circle of includes inside a room: module a (a.h and a.cpp) includes b.h, and b, perhaps
   through others, includes a.h again;
3. a write to a global from outside its owner: a global declared `extern` in room/x.h, or
   an alias of a field of a record declared there (`inline constexpr auto& name = ...;`),
   is owned by room/x.cpp; an assignment to it (=, +=, ++, --, ...; not ==), or a reference
   or pointer that is not const bound to it (T& e = x[i], for (T& e : x)), from another
   engine file is a fault unless ALLOWED_WRITERS below names that file with a reason.

The rooms, from the bottom: base, position, eval, search, book, game, shell; tools/ and
tests/ stand on top of them all and may write what they like. A room may include its own
headers and those of the rooms below.

usage: check_rooms.py [SOURCE_DIR]   (default: the tree this script stands in)
       check_rooms.py --stale [SOURCE_DIR]   (lists the allowed writers no longer needed)
       check_rooms.py --self-test    (runs the checks on small planted trees)
"""

import pathlib
import re
import sys
import tempfile

ROOMS = ["base", "position", "eval", "search", "book", "game", "shell", "tools", "tests"]
ENGINE_ROOMS = ROOMS[:7]
# Rooms that may be missing from a tree (a room being built elsewhere).
OPTIONAL_ROOMS = {"game"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"(([^"/]+)/([^"/]+))"')

# Writes to a global from outside its owning module that the tree has today, grouped by
# global: (the globals, the reason, the files that write them). Each entry is a debt: shrink
# the list, never grow it without a reason a reader would accept.
ALLOWED_WRITERS = [
    # owned by base/settings.cpp
    ("BAwindow BBwindow WAwindow WBwindow binaryBookName bookMaxPlies bookSize colorName "
     "computerTimeSlot hashdepth opponentTimeSlot startTime textBookName ttableAgeStep",
     "start-up and the new game: the options and the values a new game resets",
     "game/newgame.cpp shell/startup.cpp shell/mainloop.cpp"),
    ("computerMoveTimes",
     "the program's move times: the clock books each move and corrects the last one to a front "
     "end's clock",
     "search/clock.cpp"),
    ("contempt",
     "options: start-up and the UCI option set the draw score",
     "game/newgame.cpp shell/uci.cpp"),
    ("depth",
     "the depth limit: the depth command, its prompt, start-up and UCI go set it",
     "shell/commands.cpp shell/console.cpp game/newgame.cpp shell/uci.cpp"),
    ("opponentMoveTimes",
     "the user's move times: the clock books each user move",
     "search/clock.cpp"),
    ("randomMode",
     "options: the random command, start-up and the UCI option set it",
     "shell/commands.cpp game/newgame.cpp shell/uci.cpp"),
    ("settings",
     "the settings record: each command that changes a setting, the search's stop flags (the "
     "stop flag watched through a pointer too)",
     "search/clock.cpp search/search.cpp search/searchstop.cpp search/selection.cpp "
     "game/playmove.cpp shell/commands.cpp game/takeback.cpp shell/editor.cpp game/gamefile.cpp "
     "game/pgnreader.cpp game/newgame.cpp shell/startup.cpp shell/signals.cpp shell/uci.cpp"),
    ("ttableProbeLimit",
     "the table's sizes: start-up and the table itself set them",
     "search/ttable.cpp shell/startup.cpp"),
    ("ttableSize",
     "the table's sizes: start-up, the table command and the table itself set them",
     "search/ttable.cpp shell/startup.cpp shell/tablesize.cpp"),
    ("xwndw",
     "the aspiration window: its command, a loaded game and start-up set it",
     "shell/commands.cpp game/gamefile.cpp game/newgame.cpp"),
    # owned by book/binarybook.cpp
    ("bookBytes bookFile bookSlots bookUsed",
     "the open book's header values: the merge counts records, opening the book sets them",
     "book/compiler.cpp"),
    # owned by book/compiler.cpp
    ("stopOnDamagedBook",
     "start-up: the book-check option",
     "shell/startup.cpp"),
    # owned by eval/pieces.cpp
    ("enPrise",
     "the driver clears the scorers' hanging tally before each full evaluation",
     "eval/evaluate.cpp"),
    # owned by eval/stage.cpp
    ("stage",
     "the stage: the driver and move selection force a recomputation",
     "eval/evaluate.cpp search/selection.cpp"),
    # owned by position/board.cpp
    ("castled",
     "the board's writers: the move maker and the position reader",
     "position/fen.cpp position/makemove.cpp"),
    ("colorAt pieceAt",
     "the board's writers: the move maker, the position reader and the legality tests",
     "position/fen.cpp position/legality.cpp position/makemove.cpp"),
    ("colorBits material pawnMaterial pawnsOnFile pieceBits pieceCount repetitionCount",
     "the incremental sums: the move maker",
     "position/makemove.cpp"),
    ("epSquare",
     "the en passant square: the move maker and the position reader",
     "position/fen.cpp position/makemove.cpp"),
    ("gameLength",
     "the game record's length: the move maker, which passes for the null move too",
     "position/makemove.cpp"),
    ("gameRecord",
     "the game record's entries: the move maker (the null move's pass too), the clock books the "
     "times of the moves",
     "position/makemove.cpp search/clock.cpp"),
    ("hashCheck hashKey",
     "the hash words: the move maker and the position reader",
     "position/fen.cpp position/makemove.cpp"),
    ("lastDestination positionalDelta",
     "the last move's traces: the move maker, the legality tests, the search and move "
     "selection",
     "position/legality.cpp position/makemove.cpp search/search.cpp search/selection.cpp"),
    ("lastIrreversible",
     "the fifty-move start: the move maker",
     "position/makemove.cpp"),
    ("moveTree",
     "the move tree: the book, the move picker, the search and move selection order and mark "
     "root moves, the program's move marks the chosen one drawn",
     "book/lookup.cpp search/movepick.cpp search/search.cpp search/selection.cpp "
     "game/playmove.cpp"),
    ("movedCount",
     "the board's writers: the move maker and the position reader",
     "position/fen.cpp position/makemove.cpp"),
    ("pieceSlot pieceSquares",
     "the piece lists: the move maker and the legality tests",
     "position/legality.h position/makemove.cpp"),
    ("plyStart",
     "the move tree's plies: the generators, the search and move selection",
     "position/movegen.cpp search/search.cpp search/selection.cpp"),
    ("squareScore",
     "the square scores: the move maker moves them, the evaluation fills them",
     "eval/evaluate.cpp eval/pieces.cpp position/makemove.cpp"),
    # owned by position/geometry.cpp
    ("moveBias",
     "the move generator learns the bias it orders moves by",
     "position/movegen.cpp"),
    # owned by position/movegen.cpp
    ("history",
     "the search counts the moves that cut off, which the generator orders by",
     "search/search.cpp"),
    ("generatedMoves",
     "the statistics: move selection clears the count",
     "search/selection.cpp"),
    ("hashMove",
     "the table's probe hands the generator its best move",
     "search/ttable.cpp"),
    ("killer1 killer2 mateKiller",
     "the move memories: the search keeps them, move selection clears them",
     "search/search.cpp search/selection.cpp"),
    ("predictedMove",
     "the predicted move: the search, move selection and both tables set it for the "
     "generator",
     "search/posfile.cpp search/search.cpp search/selection.cpp search/ttable.cpp"),
    # owned by search/clock.cpp shell/timecontrol.cpp
    ("AddTime ResponseTime budgetCeiling",
     "the time budget: move selection adjusts it after each iteration",
     "search/selection.cpp"),
    ("ExtraTime TCcount",
     "the time budget: the search and move selection extend it",
     "search/search.cpp search/selection.cpp"),
    ("MaxResponseTime singleMovePeriod",
     "time controls: start-up and a new game set them",
     "game/newgame.cpp shell/startup.cpp"),
    ("clockStart",
     "the clock's start: the game commands, a new game and UCI's ponderhit",
     "shell/commands.cpp game/newgame.cpp shell/uci.cpp"),
    ("moveTimeCharge",
     "a loaded game charges its move times",
     "game/gamefile.cpp"),
    ("movesLeft",
     "the moves left: move selection plans them",
     "search/selection.cpp"),
    ("tcIncrement tcMinutes tcMoves tcNextPeriod tcPeriods tcSeconds",
     "start-up: the time-control arguments",
     "game/newgame.cpp shell/startup.cpp"),
    ("timeControlActive",
     "time controls: the depth prompt, the game files and start-up",
     "game/gamefile.cpp shell/console.cpp shell/startup.cpp"),
    ("timeLeft",
     "the time left: the time commands set the clocks",
     "shell/timecontrol.cpp"),
    # owned by search/search.cpp
    ("backgroundSearch deepestPly inNullSearch onPrincipalPath plyLimit rootStage",
     "the search's state: move selection sets it up before each search",
     "search/selection.cpp"),
    ("expectedScore nodeCount",
     "the search's counters: move selection clears them",
     "search/selection.cpp"),
    ("nextTimeCheck",
     "the clock check: the clock and move selection move it on",
     "search/selection.cpp"),
    # owned by search/selection.cpp
    ("depthOneSearched multiPv searchSingleMove",
     "UCI go and its options set the root search's mode",
     "shell/uci.cpp"),
    ("extensionGranted",
     "the search's extension flag: the search grants it",
     "search/search.cpp"),
    # owned by the game room's files that name them
    ("loadedGame",
     "the game loaded last (declared in pgnloaded.h alone): the PGN reader sets it, the PGN "
     "room's other changes of the game forget it",
     "game/pgn.cpp game/pgnreader.cpp"),
    ("generatedMoves hashMove positionState",
     "the snapshot puts the whole position record back as one copy",
     "game/snapshot.cpp"),
    # owned by search/bestlines.cpp, search/search.cpp and search/clock.cpp
    ("bestLinesFound lineInSearch",
     "move selection runs the search for each further best line and counts those found",
     "search/selection.cpp"),
    ("extensionGranted",
     "move selection clears the search's extension of the budget before each move",
     "search/selection.cpp"),
    ("resultText",
     "how the game ended: the search names a draw it finds at the root, move selection a "
     "stalemate, the program's move the rest",
     "search/selection.cpp game/playmove.cpp"),
    # a helper thread of a parallel search
    ("ageCountdown ageNow backgroundSearch deepestPly expectedScore inNullSearch killer1 killer2 "
     "lastDestination lateStage mateKiller moveTree nextTimeCheck nodeCount onPrincipalPath "
     "plyLimit positionState predictedMove rootStage stage",
     "a helper thread sets up its own record of the root, as move selection does for the "
     "program's thread",
     "search/threads.cpp"),
]

# Circles of includes allowed, each with its reason (the modules of the circle): none today.
ALLOWED_CIRCLES = {}

# ---------------------------------------------------------------------------------------------
# Reading the sources


def engine_sources(root):
    for room in ENGINE_ROOMS:
        folder = root / room
        if not folder.is_dir():
            continue
        for source in sorted(folder.glob("*")):
            if source.suffix in (".h", ".cpp"):
                yield room, source


def blank_comments_and_strings(text):
    """The text with comments, string and character literals blanked out, line breaks
    kept, so that line numbers and columns still match the file."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            out.append(" " * (end - i))
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:end]))
            i = end
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (min(j, n) - i - 1) + (c if j < n else ""))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


# ---------------------------------------------------------------------------------------------
# 1. Includes that reach up


def upward_includes(root):
    faults = []
    for room, source in engine_sources(root):
        level = ROOMS.index(room)
        for number, line in enumerate(source.read_text().splitlines(), 1):
            found = INCLUDE.match(line)
            if found is None or found.group(2) not in ROOMS:
                continue
            if ROOMS.index(found.group(2)) > level:
                faults.append(f"{source.relative_to(root)}:{number}: {room}/ includes "
                              f"{found.group(2)}/, a room above it")
    return faults


# ---------------------------------------------------------------------------------------------
# 2. Circles of includes inside a room


def module_includes(root):
    """For each module room/stem, the modules of the same room whose header it includes,
    with the file and line of the first such include."""
    edges = {}
    for room, source in engine_sources(root):
        module = f"{room}/{source.stem}"
        edges.setdefault(module, {})
        for number, line in enumerate(source.read_text().splitlines(), 1):
            found = INCLUDE.match(line)
            if found is None or found.group(2) != room:
                continue
            target = f"{room}/{pathlib.Path(found.group(3)).stem}"
            if target != module:
                edges[module].setdefault(target, f"{source.relative_to(root)}:{number}")
    return edges


def include_circles(root, allowed):
    edges = module_includes(root)
    faults, reported = [], {frozenset(circle) for circle in allowed}
    state = {}  # module -> "open" while on the path, "done" after

    def visit(module, path):
        state[module] = "open"
        path.append(module)
        for target in sorted(edges.get(module, {})):
            if state.get(target) == "open":
                circle = path[path.index(target):]
                key = frozenset(circle)
                if key not in reported:
                    reported.add(key)
                    steps = [f"{a} ({edges[a][b]})" for a, b in zip(circle, circle[1:] + [target])]
                    faults.append("circle of includes: " + " -> ".join(steps) + f" -> {target}")
            elif target not in state:
                visit(target, path)
        path.pop()
        state[module] = "done"

    for module in sorted(edges):
        if module not in state:
            visit(module, [])
    return faults


# ---------------------------------------------------------------------------------------------
# 3. Writes to a global outside its owner

# A global: extern, perhaps the searching thread's own (constinit thread_local).
EXTERN = re.compile(r"^\s*extern\s+(?:(?:constinit|thread_local)\s+)*([^;(]*);")
# A name for a part of the position record: a reference to it, or an accessor object.
ALIAS = re.compile(r"^\s*inline\s+(?:thread_local\s+)?constexpr\s+"
                   r"(?:auto\s*&|PositionPart<[^>]*>)\s*(\w+)\s*(?:=|\{)")
ASSIGN = re.compile(r"\s*(=(?!=)|\+=|-=|\*=|/=|%=|&=|\|=|\^=|<<=|>>=|\+\+|--)")
# A name right after one of these words is a declaration of a local, not a write.
NOT_A_TYPE = {"return", "else", "do", "case", "throw", "co_return"}


def owned_globals(root):
    """Each global's name mapped to its owning source file (room/x.cpp)."""
    owners = {}
    for room, header in engine_sources(root):
        if header.suffix != ".h":
            continue
        owner = f"{room}/{header.stem}.cpp"
        for line in blank_comments_and_strings(header.read_text()).splitlines():
            found = EXTERN.match(line)
            if found:
                first, *others = found.group(1).split(",")
                named = re.match(r"(.*?)(\w+)\s*(\[.*)?$", first.strip())
                constant = named.group(1).startswith("const") and "*" not in named.group(1)
                if not constant:
                    owners[named.group(2)] = owner
                    for declarator in others:
                        owners[re.match(r"\s*[*&]*\s*(\w+)", declarator).group(1)] = owner
            found = ALIAS.match(line)
            if found:
                owners[found.group(1)] = owner
    return owners


def skip_subscripts_and_fields(code, i):
    """Index just past any [..] subscripts and .field / ->field selections from code[i]."""
    while True:
        j = i
        while j < len(code) and code[j] in " \t":
            j += 1
        if j < len(code) and code[j] == "[":
            level = 0
            while j < len(code):
                level += {"[": 1, "]": -1}.get(code[j], 0)
                j += 1
                if level == 0:
                    break
            i = j
        elif code.startswith(".", j) or code.startswith("->", j):
            field = re.match(r"(\.|->)\s*\w+", code[j:])
            if not field:
                return i
            i = j + field.end()
        else:
            return i


def function_starts(code):
    """For each offset of code, where the outermost definition around it begins (just past
    the last ; or } outside any function body). Namespace braces do not count as bodies."""
    starts, start, kinds = [0] * (len(code) + 1), 0, []
    for i, c in enumerate(code):
        starts[i] = start
        if c == "{":
            opened = re.search(r"\bnamespace\b[\w\s:]*$", code[start:i]) is not None
            kinds.append("namespace" if opened else "body")
            if opened:
                start = i + 1
        elif c == "}":
            if kinds:
                kinds.pop()
            if "body" not in kinds:
                start = i + 1
        elif c == ";" and "body" not in kinds:
            start = i + 1
    starts[len(code)] = start
    return starts


def declares(text, name):
    """True when text declares a local or parameter of that name (a type word before it)."""
    for found in re.finditer(rf"([\w>]+)[\s*&]+{name}\s*[,)=;\[{{:]", text):
        if found.group(1) not in NOT_A_TYPE:
            return True
    return False


# A reference or pointer that can write the global, bound to it: "T& e = name[i]",
# "T* p = &name[i]", "for (T& e : name)" (a const one cannot write).
BINDING = re.compile(r"(?:\bconst\s+)?[\w:]+(?:<[^<>]*>)?\s*[&*]\s*\w+\s*(?:=\s*&?|:)\s*$")


def writes_in(code, name):
    """Offsets in code where the global name is written, leaving out writes to a local or a
    parameter of the same name."""
    starts = None
    for found in re.finditer(rf"(?<![\w.>:])(?<!->){name}\b", code):
        before = code[:found.start()].rstrip()
        prefix = before.endswith(("++", "--"))
        statement = code[max(0, found.start() - 120):found.start()]
        statement = re.split(r"[;{}]", statement)[-1]
        binding = BINDING.search(statement)
        bound = binding is not None and not re.search(r"\bconst\b", binding.group(0))
        assigned = ASSIGN.match(code, skip_subscripts_and_fields(code, found.end()))
        if not (prefix or bound or assigned):
            continue
        typed = re.search(r"([\w>]+)[\s*&]+$", code[max(0, found.start() - 80):found.start()])
        if typed and typed.group(1) not in NOT_A_TYPE:
            continue  # the declaration of a local of the same name
        starts = starts or function_starts(code)
        if declares(code[starts[found.start()]:found.start()], name):
            continue
        yield found.start()


def foreign_writes(root, allowed):
    owners = owned_globals(root)
    faults = []
    for room, source in engine_sources(root):
        relative = source.relative_to(root).as_posix()
        code = blank_comments_and_strings(source.read_text())
        for name, owner in sorted(owners.items()):
            if relative in (owner, owner[:-4] + ".h") or name not in code:
                continue
            if relative in allowed.get(name, ("", ()))[1]:
                continue
            for offset in writes_in(code, name):
                number = code.count("\n", 0, offset) + 1
                faults.append(f"{relative}:{number}: writes {name}, which {owner} owns")
    return faults


# ---------------------------------------------------------------------------------------------


def check(root, allowed_writes, allowed_circles):
    return (upward_includes(root) + include_circles(root, allowed_circles) +
            foreign_writes(root, allowed_writes))


def self_test():
    """Plants an include that reaches up, a circle and a foreign write in a small tree and
    checks that each is found, and that a clean tree passes."""
    files = {
        "base/flags.h": ('extern int ready;\nextern int count[4], total;\n'
                         'extern constinit thread_local int busy;\n'
                         'inline constexpr PositionPart<&PositionState::side> side{};\n'),
        "base/flags.cpp": ('#include "base/flags.h"\n'
                           'int ready = 0;\nvoid setReady() { ready = 1; }\n'),
        "position/a.h": '#include "position/b.h"\n',
        "position/b.h": "",
        "position/b.cpp": '#include "position/c.h"\n',
        "position/c.h": '#include "position/b.h"\n',
        "eval/reader.cpp": ('#include "base/flags.h"\n'
                            'int f(int ready) { int total = ready == 1; return total; }\n'
                            'int g() { return ready == 2 ? count[1] : 0; }  // ready = 3\n'
                            'const char* h() { return "total = 4"; }\n'
                            'void k(int total) { total = 5; }\n'
                            'void m() { const int& c = count[1]; for (const int& v : count) {}\n'
                            '  const int* q = &total; }\n'),
        "eval/writer.cpp": ('#include "base/flags.h"\n'
                            'void w() {\n  count[ready] += 2;\n  ++total;\n'
                            '  busy = 1;\n  side ^= 1;\n  int& r = count[2];\n'
                            '  for (int& c : count) c = 0;\n  int* p = &total;\n}\n'),
        "search/up.cpp": '#include "shell/x.h"\n',
    }
    expected = [
        "search/up.cpp:1: search/ includes shell/, a room above it",
        "circle of includes: position/b (position/b.cpp:1) -> position/c (position/c.h:1)"
        " -> position/b",
        "eval/writer.cpp:5: writes busy, which base/flags.cpp owns",
        "eval/writer.cpp:3: writes count, which base/flags.cpp owns",
        "eval/writer.cpp:7: writes count, which base/flags.cpp owns",
        "eval/writer.cpp:8: writes count, which base/flags.cpp owns",
        "eval/writer.cpp:6: writes side, which base/flags.cpp owns",
        "eval/writer.cpp:4: writes total, which base/flags.cpp owns",
        "eval/writer.cpp:9: writes total, which base/flags.cpp owns",
    ]
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        for room in ENGINE_ROOMS:
            (root / room).mkdir()
        for name, text in files.items():
            (root / name).write_text(text)
        found = check(root, {}, {})
        failures = []
        if found != expected:
            failures.append("planted faults: found\n  " + "\n  ".join(found) +
                            "\nexpected\n  " + "\n  ".join(expected))
        allowed = {"count": ("a test", ("eval/writer.cpp",)),
                   "busy": ("a test", ("eval/writer.cpp",)),
                   "side": ("a test", ("eval/writer.cpp",)),
                   "total": ("a test", ("eval/writer.cpp",))}
        (root / "search/up.cpp").unlink()
        (root / "position/c.h").write_text("")
        found = check(root, allowed, {})
        if found:
            failures.append("clean tree: found\n  " + "\n  ".join(found))
    for failure in failures:
        print("check_rooms self-test: " + failure)
    return 1 if failures else 0


def allowed_writers():
    """ALLOWED_WRITERS as a map from each global to its (reason, writers)."""
    allowed = {}
    for names, reason, writers in ALLOWED_WRITERS:
        for name in names.split():
            earlier = allowed.get(name, ("", ()))[1]
            allowed[name] = (reason, earlier + tuple(writers.split()))
    return allowed


def main():
    arguments = sys.argv[1:]
    if arguments == ["--self-test"]:
        return self_test()
    # --strict leaves the allowed exceptions out: it lists every debt of the tree.
    strict = "--strict" in arguments
    stale = "--stale" in arguments
    arguments = [argument for argument in arguments if argument not in ("--strict", "--stale")]
    root = pathlib.Path(arguments[0]) if arguments else pathlib.Path(__file__).resolve().parents[1]
    needed = [room for room in ENGINE_ROOMS if room not in OPTIONAL_ROOMS]
    if not all((root / room).is_dir() for room in needed):
        print(f"check_rooms: {root} does not hold the rooms {', '.join(needed)}")
        return 2
    if stale:
        written = {(fault.split()[2].rstrip(","), fault.split(":")[0])
                   for fault in foreign_writes(root, {})}
        unneeded = [f"{name} by {writer}"
                    for name, (_, writers) in sorted(allowed_writers().items())
                    for writer in writers if (name, writer) not in written]
        for entry in unneeded:
            print(f"allowed but no longer written: {entry}")
        return 0
    if strict:
        faults = check(root, {}, {})
    else:
        faults = check(root, allowed_writers(), ALLOWED_CIRCLES)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
