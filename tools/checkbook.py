#!/usr/bin/env python3
"""Checks a text opening book move by move with a referee engine (Stockfish over UCI).

Every game line of the book is replayed through the program's own book reader
(build/velmarch-bookline, built here when missing), every position reached is searched once by
Stockfish, and the report lists, with the line's title and the move number:

  * every unmarked move that loses more than the threshold against the best move
    (from the mover's side; default 0.5 pawn),
  * every line whose final position is worse than 1.0 pawn for either side (a line with a
    marked "?" move that ends lost for the side that made it is a trap, listed apart),
  * every underpromotion and every move the reader refused,
  * every position where a marked mistake is the only book move.

Evaluations are cached per position and setting (default build/bookcheck-cache.tsv), so a rerun
searches only positions it has not seen. Stockfish runs under `nice -n 19` with one thread and a
small hash table; --jobs runs several of them side by side.

    tools/checkbook.py [--book misc/velmarch.book] [--depth 18 | --nodes N] [--jobs 1]
                       [--mend OUT]

With --mend it also writes the book as it would pass: a flagged move of the first three moves
marked "?" (the program answers that opening but never plays it), any later flagged move cut
with the rest of its line, and each line cut back to a position within the final limit.

Exit status 0 when nothing is flagged, 1 when something is, 2 when the check cannot run.
"""
import argparse
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MATE = 10000  # a mate, in centipawns, whatever its distance


# ---------------------------------------------------------------------------------------------
# The book as the program reads it.

class Line:
    def __init__(self, number, title):
        self.number = number
        self.title = title
        self.moves = []  # (ply, fen, move, bad)
        self.final = None
        self.notes = []  # what the reader said about moves it did not store

    @property
    def trapped_side(self):
        """The side of the line's last marked move ("w" or "b"), None in a line without one."""
        marked = [ply for ply, _, _, bad in self.moves if bad]
        return None if not marked else ("w" if marked[-1] % 2 else "b")


def build_reader(build_dir):
    tool = os.path.join(build_dir, "velmarch-bookline")
    if not os.path.isdir(build_dir):
        subprocess.run(["cmake", "-S", SOURCE, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release"],
                       check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "--target", "velmarch-bookline", "-j4"],
                   check=True, stdout=subprocess.DEVNULL)
    return tool


def read_book(tool, book):
    """The game lines of the book, replayed by the program's reader."""
    with tempfile.TemporaryDirectory(prefix="bookcheck-") as work:
        shutil.copy(os.path.join(SOURCE, "misc", "velmarch.lang"), os.path.join(work, "velmarch.lan"))
        out = subprocess.run([tool, os.path.abspath(book)], cwd=work, check=True,
                             capture_output=True, text=True, errors="replace").stdout
    # The reader's report on a refused move comes after the moves it stored from that line and
    # ends with the line's title; a line refused at its first move has no LINE record.
    lines, current, notes = [], None, []
    for text in out.splitlines():
        fields = text.split("\t")
        if fields[0] == "LINE":
            if notes:
                orphan = Line(0, notes[-1].strip())
                orphan.notes = notes
                lines.append(orphan)
                notes = []
            current = Line(int(fields[1]), fields[2] if len(fields) > 2 else "")
            lines.append(current)
        elif fields[0] == "MOVE":
            current.moves.append((int(fields[1]), fields[2], fields[3], fields[4] == "1"))
        elif fields[0] == "FINAL":
            current.final = fields[1]
            current.notes, notes = notes, []
        elif text.strip():
            notes.append(text)
    if notes:
        orphan = Line(0, notes[-1].strip())
        orphan.notes = notes
        lines.append(orphan)
    return lines


def position_key(fen):
    return " ".join(fen.split()[:4])


# ---------------------------------------------------------------------------------------------
# The referee.

class Referee:
    def __init__(self, path, limit):
        self.limit = limit
        self.proc = subprocess.Popen(["nice", "-n", "19", path], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True, bufsize=1)
        self.send("uci")
        self.name = "stockfish"
        for line in self.lines_until("uciok"):
            if line.startswith("id name "):
                self.name = line[8:].strip()
        self.send("setoption name Threads value 1")
        self.send("setoption name Hash value 16")
        self.send("isready")
        list(self.lines_until("readyok"))

    def send(self, text):
        self.proc.stdin.write(text + "\n")

    def lines_until(self, word):
        for line in self.proc.stdout:
            yield line
            if line.startswith(word):
                return
        raise RuntimeError("the referee ended")

    def search(self, fen, move=None):
        """Score in centipawns for the side to move, and the best move."""
        self.send("position fen " + fen)
        self.send("go " + self.limit + (" searchmoves " + move if move else ""))
        score, best = 0, None
        for line in self.lines_until("bestmove"):
            words = line.split()
            if words[0] == "bestmove":
                best = words[1]
            elif words[0] == "info" and "score" in words and "multipv" not in words[:1]:
                if "lowerbound" in words or "upperbound" in words:
                    continue
                at = words.index("score")
                kind, value = words[at + 1], int(words[at + 2])
                score = value if kind == "cp" else (MATE if value > 0 else -MATE)
        return score, best

    def close(self):
        self.send("quit")
        self.proc.wait()


class Cache:
    """Evaluations by setting and position, one tab-separated line each."""

    def __init__(self, path, setting):
        self.path, self.setting, self.known = path, setting, {}
        if os.path.exists(path):
            with open(path) as handle:
                for text in handle:
                    fields = text.rstrip("\n").split("\t")
                    if len(fields) == 4 and fields[0] == setting:
                        self.known[fields[1]] = (int(fields[2]), fields[3])
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        self.handle = open(path, "a")

    def store(self, key, score, best):
        self.known[key] = (score, best)
        self.handle.write("%s\t%s\t%d\t%s\n" % (self.setting, key, score, best))
        self.handle.flush()


def evaluate(cache, jobs, stockfish, limit, tasks):
    """Searches every (key, fen, move) task not in the cache, with `jobs` referees at once."""
    todo = [t for t in dict.fromkeys(tasks) if t[0] not in cache.known]
    if not todo:
        return
    work, done = queue.Queue(), queue.Queue()
    for task in todo:
        work.put(task)

    def worker():
        referee = Referee(stockfish, limit)
        try:
            while True:
                try:
                    key, fen, move = work.get_nowait()
                except queue.Empty:
                    return
                done.put((key,) + referee.search(fen, move))
        finally:
            referee.close()

    threads = [threading.Thread(target=worker, daemon=True) for _ in range(max(1, min(jobs, len(todo))))]
    for thread in threads:
        thread.start()
    for count in range(1, len(todo) + 1):
        key, score, best = done.get()
        cache.store(key, score, best or "-")
        if count % 1000 == 0 or count == len(todo):
            print("  searched %d of %d positions" % (count, len(todo)), file=sys.stderr)
    for thread in threads:
        thread.join()


# ---------------------------------------------------------------------------------------------
# The report.

def move_label(ply, fen, move):
    """12...Be6 style, from the board of the FEN (no check marks or disambiguation)."""
    rows = fen.split()[0].split("/")
    board = {}
    for r, row in enumerate(rows):
        f = 0
        for c in row:
            if c.isdigit():
                f += int(c)
            else:
                board[(7 - r, f)] = c
                f += 1
    frm = (int(move[1]) - 1, ord(move[0]) - 97)
    to = (int(move[3]) - 1, ord(move[2]) - 97)
    piece = board.get(frm, "?").upper()
    number = "%d%s" % ((ply + 1) // 2, "." if ply % 2 else "...")
    if piece == "K" and abs(frm[1] - to[1]) == 2:
        return number + ("O-O" if to[1] == 6 else "O-O-O")
    capture = to in board or (piece == "P" and frm[1] != to[1])
    if piece == "P":
        text = (move[0] + "x" if capture else "") + move[2:4]
        if len(move) > 4:
            text += "=" + move[4].upper()
    else:
        text = piece + ("x" if capture else "") + move[2:4]
    return number + text


def pawns(cp):
    if abs(cp) >= MATE:
        return "mate" if cp > 0 else "-mate"
    return "%+.2f" % (cp / 100.0)


def table(headers, rows):
    widths = [max(len(str(x)) for x in [h] + [r[i] for r in rows]) for i, h in enumerate(headers)]
    widths[-1] = 0
    out = ["  ".join(str(h).ljust(w) for h, w in zip(headers, widths)).rstrip()]
    out.append("  ".join("-" * max(w, len(h)) for h, w in zip(headers, widths)))
    for r in rows:
        out.append("  ".join(str(x).ljust(w) for x, w in zip(r, widths)).rstrip())
    return "\n".join(out)


# ---------------------------------------------------------------------------------------------
# Mending: a book that passes the check, from the evaluations of this one.

def read_text_lines(path):
    """The book's leading comment lines and its (title, move texts) entries, for a book written
    one game line to a text line with its title above it."""
    header, entries, title = [], [], None
    with open(path) as handle:
        for text in handle:
            text = text.rstrip("\n")
            if not text.strip():
                continue
            if text.startswith(("#", "[", "%")):
                if title is None and not entries and text.startswith("#"):
                    header.append(text)
                else:
                    title = text
                continue
            entries.append([title, [t for t in text.split() if not t.endswith(".")]])
    return header, entries


def mend(path, out_path, lines, played, flagged, score, final_limit, opening_plies):
    """Writes the book with every flagged move of the first `opening_plies` plies marked "?"
    (unless that would leave its position with marked moves only) and every line ended before
    its first other flagged move, then cut back to a position within the final limit."""
    header, entries = read_text_lines(path)
    numbered = [line for line in lines if line.number > 0]
    if len(numbered) != len(entries) or any(len(l.moves) != len(e[1]) for l, e in zip(numbered, entries)):
        print("checkbook: --mend needs a book of one game line to a text line, every move read",
              file=sys.stderr)
        return False
    mark = {key for key in flagged if played[key][1] <= opening_plies}
    book_moves = {}
    for (pos, move), entry in played.items():
        book_moves.setdefault(pos, []).append((move, entry[5]))
    for pos, moves in book_moves.items():
        if all(bad or (pos, move) in mark for move, bad in moves):
            mark -= {(pos, move) for move, _ in moves}
    kept = []
    for line, (title, texts) in zip(numbered, entries):
        marked = []
        for i, (ply, fen, move, bad) in enumerate(line.moves):
            key = (position_key(fen), move)
            if key in mark and not texts[i].endswith("?"):
                texts[i] += "?"
            marked.append(played[key][5] or key in mark)
        end = next((i for i, (ply, fen, move, _) in enumerate(line.moves)
                    if not marked[i] and (position_key(fen), move) in flagged), len(line.moves))
        while end > 0:
            fen = line.moves[end][1] if end < len(line.moves) else line.final
            white = score(fen) if " w " in fen else -score(fen)
            last_marked = [i for i in range(end) if marked[i]]
            trapped = None if not last_marked else ("w" if last_marked[-1] % 2 == 0 else "b")
            if abs(white) <= final_limit or trapped == ("w" if white < 0 else "b"):
                break
            end -= 1
        if end:
            kept.append((title, texts[:end]))
    with open(out_path, "w") as out:
        for text in header:
            out.write(text + "\n")
        for title, texts in kept:
            moves = ["%d. %s" % (i // 2 + 1, t) if i % 2 == 0 else t for i, t in enumerate(texts)]
            out.write("%s\n%s\n" % (title, " ".join(moves)))
    print("mended book written to %s: %d lines" % (out_path, len(kept)), file=sys.stderr)
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--book", default=os.path.join(SOURCE, "misc", "velmarch.book"))
    parser.add_argument("--depth", type=int, default=18, help="search depth (default 18)")
    parser.add_argument("--nodes", type=int, help="a node count per position instead of a depth")
    parser.add_argument("--threshold", type=float, default=0.5, help="pawns a move may lose (0.5)")
    parser.add_argument("--final", type=float, default=1.0, help="pawns a line may end with (1.0)")
    parser.add_argument("--jobs", type=int, default=1, help="referees searching at once (1)")
    parser.add_argument("--build", default=os.path.join(SOURCE, "build"), help="build directory")
    parser.add_argument("--cache", help="evaluation cache (default BUILD/bookcheck-cache.tsv)")
    parser.add_argument("--stockfish", default=shutil.which("stockfish") or "/usr/games/stockfish")
    parser.add_argument("--mend", metavar="OUT", help="write a mended book to OUT (see the README)")
    args = parser.parse_args()

    if not os.path.exists(args.stockfish):
        print("checkbook: Stockfish is not installed; on Debian: sudo apt-get install stockfish",
              file=sys.stderr)
        return 2
    limit = "nodes %d" % args.nodes if args.nodes else "depth %d" % args.depth
    lines = read_book(build_reader(args.build), args.book)

    probe = Referee(args.stockfish, limit)
    setting = "%s; %s" % (probe.name, limit)
    probe.close()
    cache = Cache(args.cache or os.path.join(args.build, "bookcheck-cache.tsv"), setting)

    # 1. Every position reached, once.
    tasks = []
    for line in lines:
        for _, fen, _, _ in line.moves:
            tasks.append((position_key(fen), fen, None))
        if line.final:
            tasks.append((position_key(line.final), line.final, None))
    evaluate(cache, args.jobs, args.stockfish, limit, tasks)

    def score(fen):
        return cache.known[position_key(fen)][0]

    # 2. Moves that lose against the best: first from the two positions' scores, then, for a
    # suspect, from a search of the book move itself in its own position.
    threshold = round(args.threshold * 100)
    played = {}  # (position, move) -> (first line, ply, fen, child fen, lines reaching it)
    for line in lines:
        for i, (ply, fen, move, bad) in enumerate(line.moves):
            child = line.moves[i + 1][1] if i + 1 < len(line.moves) else line.final
            key = (position_key(fen), move)
            if key in played:
                played[key][4].append(line)
                played[key][5] |= bad  # a mark holds wherever the move is played
            elif child:
                played[key] = [line, ply, fen, child, [line], bad]
    suspects = []
    for (pos, move), (line, ply, fen, child, reached, bad) in played.items():
        best, best_move = cache.known[pos]
        if bad or move == best_move:
            continue
        if best + score(child) > threshold:
            suspects.append((pos + " searchmoves " + move, fen, move))
    evaluate(cache, args.jobs, args.stockfish, limit, suspects)
    losing, flagged = [], set()
    for (pos, move), (line, ply, fen, child, reached, bad) in played.items():
        best, best_move = cache.known[pos]
        own = cache.known.get(pos + " searchmoves " + move)
        if bad or move == best_move or own is None:
            continue
        loss = best - own[0]
        if loss > threshold:
            flagged.add((pos, move))
            losing.append((line.number, line.title, move_label(ply, fen, move), "%.2f" % (loss / 100.0),
                           pawns(own[0]), pawns(best), move_label(ply, fen, best_move) if best_move != "-" else "-",
                           len(reached)))
    losing.sort()

    # 3. Lines that end badly.
    ending = []
    traps = []
    for line in lines:
        if not line.final:
            continue
        s = score(line.final)
        white = s if " w " in line.final else -s
        if abs(white) > args.final * 100:
            row = (line.number, line.title, len(line.moves), pawns(white))
            loser = "w" if white < 0 else "b"
            (traps if line.trapped_side == loser else ending).append(row)

    # 4. Underpromotions and refused moves.
    refused = [(line.number, line.title, line.notes[0].strip()) for line in lines if line.notes]
    underpromotions = [r for r in refused if "underpromotion" in r[2]]
    for line in lines:
        for ply, fen, move, _ in line.moves:
            if len(move) > 4 and move[4] != "q":
                underpromotions.append((line.number, line.title, move_label(ply, fen, move)))

    # 5. Positions whose only book moves are marked mistakes.
    by_position = {}
    for (pos, move), entry in played.items():
        by_position.setdefault(pos, []).append(entry)
    only_bad = []
    for pos, entries in by_position.items():
        if all(e[5] for e in entries):
            line, ply, fen = entries[0][0], entries[0][1], entries[0][2]
            only_bad.append((line.number, line.title, ", ".join(move_label(e[1], e[2], m) for (p, m), e in
                                                                 played.items() if p == pos)))
    only_bad.sort()

    print("Book check of %s with %s, threshold %.2f pawn, final %.2f pawn" %
          (os.path.relpath(args.book), setting, args.threshold, args.final))
    print()
    print("Unmarked moves losing more than %.2f pawn (%d):" % (args.threshold, len(losing)))
    if losing:
        print(table(["line", "title", "move", "loss", "its eval", "best eval", "best move", "lines"], losing))
    print()
    print("Lines ending worse than %.2f pawn for one side (%d):" % (args.final, len(ending)))
    if ending:
        print(table(["line", "title", "plies", "final (White)"], ending))
    print()
    print("Lines with a marked mistake that end lost for the side that made it, as meant (%d):" %
          len(traps))
    if traps:
        print(table(["line", "title", "plies", "final (White)"], traps))
    print()
    print("Underpromotions (%d) and other moves the reader refused (%d):" %
          (len(underpromotions), len(refused) - len([r for r in refused if "underpromotion" in r[2]])))
    for row in underpromotions + [r for r in refused if "underpromotion" not in r[2]]:
        print("  line %d %s: %s" % row)
    print()
    print("Positions where a marked mistake is the only book move (%d):" % len(only_bad))
    if only_bad:
        print(table(["line", "title", "moves"], only_bad))
    print()
    depths = [len(line.moves) for line in lines]
    full = sum(1 for d in depths if 23 <= d <= 32)  # the 12th move reached, the 16th the last
    print("Summary: %d lines (%d of 12 to 16 moves), %d positions, %d distinct moves checked; "
          "%d losing moves, %d bad endings, %d underpromotions, %d refused moves, "
          "%d positions with only marked moves" %
          (len(lines), full, len({position_key(f) for l in lines for _, f, _, _ in l.moves}),
           len(played), len(losing), len(ending), len(underpromotions),
           len(refused) - len([r for r in refused if "underpromotion" in r[2]]), len(only_bad)))
    if args.mend and not mend(args.book, args.mend, lines, played, flagged, score, args.final * 100, 6):
        return 2
    found = losing or ending or underpromotions or refused or only_bad
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
