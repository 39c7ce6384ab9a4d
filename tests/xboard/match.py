#!/usr/bin/env python3
"""Plays a match of Velmarch against HoiChess under xboard -noGUI and reports what went wrong.

    match.py [--games N] [--minutes M] [--moves K] [--increment S] [--keep DIR] BINARY SOURCE_DIR

Prints the score and every illegal move, crash, protocol error and loss on time found in
xboard's debug file and the PGN file, and the program's resident size after each game.
Exits 0 when every game ended by a rule of chess or by adjudication with none of these faults,
1 otherwise, and 77 when xboard, Xvfb or HoiChess is missing.
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

XBOARD = "/usr/games/xboard"
HOICHESS = "/usr/games/hoichess"


def resident_kib(pid):
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def find_engine_pids(binary):
    pids = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/cmdline" % entry, "rb") as handle:
                    argv0 = handle.read().split(b"\0")[0].decode(errors="replace")
                if os.path.basename(argv0) == os.path.basename(binary) and os.path.realpath(argv0) == os.path.realpath(binary):
                    pids.append(int(entry))
            except OSError:
                pass
    return pids


def count_games(pgn_path):
    try:
        with open(pgn_path, errors="replace") as pgn:
            return len(re.findall(r'^\[Result "', pgn.read(), re.M))
    except OSError:
        return 0


def parse_games(pgn_path):
    """(white, black, result, last comment) of every game in the PGN file."""
    games = []
    try:
        text = open(pgn_path, errors="replace").read()
    except OSError:
        return games
    for block in re.split(r'(?=^\[Event )', text, flags=re.M):
        if not block.strip():
            continue
        white = re.search(r'^\[White "([^"]*)"', block, re.M)
        black = re.search(r'^\[Black "([^"]*)"', block, re.M)
        result = re.search(r'^\[Result "([^"]*)"', block, re.M)
        comments = re.findall(r'\{([^}]*)\}', block)
        games.append((white.group(1) if white else "?", black.group(1) if black else "?",
                      result.group(1) if result else "?", comments[-1] if comments else ""))
    return games


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--games", type=int, default=2)
    parser.add_argument("--minutes", default="1")
    parser.add_argument("--moves", type=int, default=40)
    parser.add_argument("--increment", help="seconds per move (xboard then ignores --moves)")
    parser.add_argument("--keep", help="directory to keep the PGN and debug files in")
    parser.add_argument("binary")
    parser.add_argument("source")
    args = parser.parse_args()

    for tool in (XBOARD, HOICHESS, shutil.which("xvfb-run")):
        if not tool or not os.path.exists(tool):
            print("xboard match skipped: %s is not installed" % (tool or "xvfb-run"))
            return 77

    binary = os.path.abspath(args.binary)
    work = args.keep or tempfile.mkdtemp(prefix="velmarch-xboard-")
    os.makedirs(work, exist_ok=True)
    engine_dir = os.path.join(work, "engine")
    os.makedirs(engine_dir, exist_ok=True)
    shutil.copy(os.path.join(args.source, "misc", "velmarch.lang"), os.path.join(engine_dir, "velmarch.lan"))
    book = os.path.join(args.source, "misc", "velmarch.book")
    if os.path.exists(book):
        shutil.copy(book, os.path.join(engine_dir, "velmarch.book"))
    pgn = os.path.join(work, "games.pgn")
    debug = os.path.join(work, "debug.txt")
    for stale in (pgn, debug):
        if os.path.exists(stale):
            os.remove(stale)

    command = ["xvfb-run", "-a", XBOARD, "-noGUI", "-saveSettingsOnExit", "false",
               "-fcp", binary, "-fd", engine_dir,
               "-scp", HOICHESS + " -x", "-sd", work,
               "-mg", str(args.games), "-tc", str(args.minutes), "-mps", str(args.moves),
               "-sgf", pgn, "-debug", "-nameOfDebugFile", debug]
    if args.increment is not None:
        command += ["-inc", str(args.increment)]
    log_path = os.path.join(work, "xboard.out")
    log = open(log_path, "w")
    proc = subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT, cwd=work, start_new_session=True)
    per_game = 2 * 60 * (float(args.minutes.split(":")[0]) + 1) + 120 * float(args.increment or 0)
    deadline = time.time() + args.games * per_game + 120
    finished = 0
    rss = []
    try:
        while time.time() < deadline and proc.poll() is None:
            time.sleep(1)
            games = count_games(pgn)
            if games > finished:
                for _ in range(games - finished):
                    sizes = [resident_kib(p) for p in find_engine_pids(binary)]
                    rss.append(max([s for s in sizes if s] or [0]))
                finished = games
            with open(log_path, errors="replace") as out:
                text = out.read()
            if "final score" in text or "Can't have a match" in text:
                break
    finally:
        try:
            os.killpg(proc.pid, signal.SIGTERM)
            time.sleep(1)
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.wait()
        log.close()

    out = open(log_path, errors="replace").read()
    faults = []
    if "Can't have a match" in out:
        faults.append("xboard refused the match (a stale ~/.xboardrc is the likely cause)")
    score = re.search(r"final score (\S+)", out)
    games = parse_games(pgn)
    ours = "Velmarch"
    wins = losses = draws = 0
    for number, (white, black, result, comment) in enumerate(games, 1):
        we_are_white = white.startswith(ours)
        if result == "1/2-1/2":
            draws += 1
        elif result in ("1-0", "0-1"):
            if (result == "1-0") == we_are_white:
                wins += 1
            else:
                losses += 1
                if "on time" in comment or "time forfeit" in comment.lower():
                    faults.append("game %d: lost on time (%s)" % (number, comment))
        else:
            faults.append("game %d: unfinished (%s %s)" % (number, result, comment))
        lowered = comment.lower()
        for word in ("illegal", "crash", "disconnect", "exited", "false", "stalled"):
            if word in lowered:
                faults.append("game %d: %s" % (number, comment))
                break
    if len(games) < args.games:
        faults.append("only %d of %d games finished" % (len(games), args.games))
    try:
        debug_lines = open(debug, errors="replace").read().splitlines()
    except OSError:
        debug_lines = []
        faults.append("no debug file")
    for line in debug_lines:
        if re.search(r"illegal move|Illegal move", line):
            faults.append("debug: " + line.strip())
        elif line.startswith("<first") and re.search(r":\s*(Error|feature .*rejected)", line):
            faults.append("debug: " + line.strip())
        elif "protocol" in line.lower() and "error" in line.lower():
            faults.append("debug: " + line.strip())
    print("xboard match: %d games, Velmarch %d wins, %d losses, %d draws%s" %
          (len(games), wins, losses, draws, (" (xboard: %s)" % score.group(1)) if score else ""))
    for number, (white, black, result, comment) in enumerate(games, 1):
        size = ("  resident %d KiB" % rss[number - 1]) if number <= len(rss) and rss[number - 1] else ""
        print("  game %d: %s - %s %s {%s}%s" % (number, white, black, result, comment, size))
    for fault in faults[:50]:
        print("FAULT " + fault)
    print("files kept in %s" % work)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
