#!/usr/bin/env python3
"""Plays a match of Velmarch against HoiChess under xboard -noGUI and reports what went wrong.

    match.py [--games N] [--minutes M] [--moves K] [--increment S] [--keep DIR] [--uci]
             [--opponent CMD] [--engine-args ARGS] [--xboard-args ARGS] BINARY SOURCE_DIR

--opponent names the other engine's command (HoiChess by default, e.g. "/usr/games/phalanx
-l- -b-"), --engine-args are options for Velmarch's command line, --xboard-args more options
for xboard itself (e.g. "-st 1", "-smpCores 4", "-ponder false").

With --uci the program speaks the universal chess interface through Debian's polyglot (the
bridge from UCI to xboard's protocol), started without options so that its first line, uci,
chooses the protocol; polyglot's log of every UCI line is kept as polyglot.log.

Prints the score and every illegal move, crash, protocol error and loss on time found in
xboard's debug file and the PGN file, and the program's resident size after each game.
Exits 0 when every game ended by a rule of chess or by adjudication with none of these faults,
1 otherwise, and 77 when xboard, Xvfb or HoiChess is missing. A match that outlasts the time
its clocks allow (see match_cap) is cut there and reported as cut, not as a fault: it exits 3
when the games played before the cut show no fault.

The soak script beside this one plays many such matches in parallel through play_match().
"""
import argparse
import json
import math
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
POLYGLOT = "/usr/games/polyglot"
OURS = "Velmarch"

# Fault kinds, in the order they are reported.
ILLEGAL = "illegal move"
CRASH = "crash"
PROTOCOL = "protocol error"
TIME_LOSS = "loss on time"
UNFINISHED = "unfinished game"
SETUP = "match not played"
KINDS = (ILLEGAL, CRASH, PROTOCOL, TIME_LOSS, UNFINISHED, SETUP)

# Game endings that are the rules of chess or a fair adjudication.
NORMAL_ENDINGS = ("checkmate", "mate", "stalemate", "repetition", "50-move", "50 move", "move rule", "fifty",
                  "insufficient", "resign", "draw", "material")


def tools_missing(uci=False):
    """The first of xboard, HoiChess, xvfb-run (and polyglot for UCI) that is not installed,
    or None."""
    for tool in (XBOARD, HOICHESS, shutil.which("xvfb-run")) + ((POLYGLOT,) if uci else ()):
        if not tool or not os.path.exists(tool):
            return tool or "xvfb-run"
    return None


def resident_kib(pid):
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def engine_pids(binary, engine_dir):
    """The running copies of binary whose working directory is engine_dir: the engine of
    this match, also when other matches run the same binary at the same time."""
    pids = []
    binary, engine_dir = os.path.realpath(binary), os.path.realpath(engine_dir)
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/cmdline" % entry, "rb") as handle:
                    argv0 = handle.read().split(b"\0")[0].decode(errors="replace")
                if (os.path.realpath(argv0) == binary and
                        os.path.realpath(os.readlink("/proc/%s/cwd" % entry)) == engine_dir):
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


STALL_SECONDS = 300  # a match whose debug file stands still this long has stopped
CUT_STATUS = 3  # exit status of a match cut by its time cap without a fault

# The program declares a game drawn at its 400th ply, so a game lasts at most 200 moves a side.
GAME_MOVES_BOUND = 200
# Seconds a game may take beyond its clocks: starting the engines, the pause between games, the
# part of each move that xboard does not charge to a clock.
GAME_OVERHEAD = 90
MATCH_OVERHEAD = 120  # starting Xvfb and xboard


def control_seconds(minutes):
    """Seconds of a control given as xboard's -tc takes it: minutes, or minutes:seconds."""
    whole, _, seconds = str(minutes).partition(":")
    return 60 * float(whole or 0) + float(seconds or 0)


def match_cap(games, minutes, moves, increment):
    """The longest a match can last with both clocks used up in every game, each game as long
    as a game can be. With moves per control, a longer game reaches the next controls, each
    bringing its time again; with an increment (xboard then ignores the moves), every move
    brings the increment."""
    base = control_seconds(minutes)
    if increment is not None:
        per_side = base + GAME_MOVES_BOUND * float(increment)
    else:
        per_side = base * (math.ceil(GAME_MOVES_BOUND / moves) if moves > 0 else 1)
    return games * (2 * per_side + GAME_OVERHEAD) + MATCH_OVERHEAD


def play(command, work, games, allowed, binary, engine_dir):
    """Runs xboard until the match is over, an engine is gone, nothing happens any more or
    the allowed seconds are up. Returns the resident size of the engine after each game, every
    engine process seen, why the match was stopped early (None when it was not) and whether
    it was cut by the time."""
    log_path = os.path.join(work, "xboard.out")
    pgn = os.path.join(work, "games.pgn")
    debug = os.path.join(work, "debug.txt")
    rss, seen, stopped, cut = [], [], None, False
    with open(log_path, "w") as log:
        proc = subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT, cwd=work,
                                start_new_session=True)
        deadline = time.time() + allowed
        finished = 0
        last_size, last_change = -1, time.time()
        try:
            while proc.poll() is None:
                if time.time() > deadline:
                    stopped = "its time cap of %d s (the longest its clocks allow)" % allowed
                    cut = True
                    break
                time.sleep(1)
                pids = engine_pids(binary, engine_dir)
                seen.extend(p for p in pids if p not in seen)
                played = count_games(pgn)
                if played > finished:
                    sizes = [resident_kib(p) for p in pids]
                    rss.extend([max([s for s in sizes if s] or [0])] * (played - finished))
                    finished = played
                with open(log_path, errors="replace") as out:
                    text = out.read()
                if "final score" in text or "Can't have a match" in text:
                    break
                gone = re.search(r"^.*(first|second) chess program.*$", text, re.M)
                if gone:
                    stopped = "%s is gone (xboard: %s)" % (
                        OURS if gone.group(1) == "first" else "HoiChess", gone.group(0).strip())
                    break
                size = os.path.getsize(debug) if os.path.exists(debug) else 0
                if size != last_size:
                    last_size, last_change = size, time.time()
                elif time.time() - last_change > STALL_SECONDS:
                    stopped = "nothing happened for %d s after game %d" % (STALL_SECONDS, finished)
                    break
        finally:
            try:
                os.killpg(proc.pid, signal.SIGTERM)
                time.sleep(1)
                os.killpg(proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            proc.wait()
    return rss, seen, stopped, cut


def ending_faults(number, white, black, result, comment):
    """The faults a game's result and last comment show, as (game, kind, text)."""
    faults = []
    we_are_white = white.startswith(OURS)
    lowered = comment.lower()
    where = "game %d (%s as %s)" % (number, OURS, "White" if we_are_white else "Black")
    if result not in ("1-0", "0-1", "1/2-1/2"):
        return [(number, UNFINISHED, "%s: result %s {%s}" % (where, result, comment))]
    if "illegal" in lowered:
        faults.append((number, ILLEGAL, "%s: {%s}" % (where, comment)))
    elif any(word in lowered for word in ("crash", "exit", "disconnect", "stall", "abort")):
        faults.append((number, CRASH, "%s: {%s}" % (where, comment)))
    elif "false" in lowered or "claim" in lowered:
        faults.append((number, PROTOCOL, "%s: {%s}" % (where, comment)))
    elif "on time" in lowered or "forfeit" in lowered:
        we_lost = result == ("0-1" if we_are_white else "1-0")
        if we_lost:
            faults.append((number, TIME_LOSS, "%s: {%s}" % (where, comment)))
    elif not any(word in lowered for word in NORMAL_ENDINGS):
        faults.append((number, PROTOCOL, "%s: unusual ending {%s}" % (where, comment)))
    return faults


def debug_faults(debug_lines):
    """Faults in xboard's debug file: moves refused by either engine or by xboard, error
    replies, features xboard rejected; each with the move xboard sent last. Returns (faults,
    notes): what an engine says between the result of a game and the next game is only
    noted (HoiChess refuses a move that arrives after it has seen the game end)."""
    faults, notes = [], []
    last_move = {"first": "", "second": ""}
    over = {"first": False, "second": False}
    game = 1
    for line in debug_lines:
        sent = re.match(r"^\d+ >(first|second)\s*: (.*)$", line)
        said = re.match(r"^\d+ <(first|second)\s*: (.*)$", line)
        if sent:
            engine, text = sent.groups()
            if re.match(r"^[a-h][1-8][a-h][1-8][qrbn]?$", text):
                last_move[engine] = text
            elif text.startswith("result"):
                over[engine] = True
                game += engine == "first"
            elif text == "new":
                over[engine] = False
            elif engine == "first" and text.startswith("rejected"):
                faults.append((game, PROTOCOL, "xboard rejected a feature: " + text))
        elif said:
            engine, text = said.groups()
            if not re.match(r"(Illegal move|Error)", text):
                continue
            after = " (the last move it was sent: %s)" % (last_move[engine] or "none")
            if over[engine]:
                notes.append((game - 1, "after the game %s said %r%s" %
                              (OURS if engine == "first" else "the opponent", text, after)))
            elif engine == "first":
                faults.append((game, PROTOCOL, "%s answered %r%s" % (OURS, text, after)))
            elif text.startswith("Illegal move") and not re.search(r"[a-h][1-8]", text):
                # A command the opponent does not know (Phalanx answers "computer" so).
                notes.append((game, "the opponent said %r" % text))
            else:
                faults.append((game, ILLEGAL, "the opponent refused %r%s" % (text, after)))
        elif re.search(r"illegal move", line, re.I):
            faults.append((game, ILLEGAL, "xboard: " + line.strip()))
        elif re.search(r"exited|terminated|broken pipe|protocol", line, re.I):
            faults.append((game, CRASH if "exit" in line or "termin" in line else PROTOCOL,
                           "xboard: " + line.strip()))
    return faults, notes


def play_match(binary, source, games, minutes, moves, increment, work, display=None, uci=False,
               opponent=None, engine_args="", xboard_args=""):
    """Plays one match in its own directory work; returns a dict with the games (white,
    black, result, comment), the resident size of the engine after each game (KiB), the
    engine processes seen, the faults (game, kind, text), the notes (game, text), the score
    and the directory."""
    binary = os.path.abspath(binary)
    os.makedirs(work, exist_ok=True)
    engine_dir = os.path.join(work, "engine")
    os.makedirs(engine_dir, exist_ok=True)
    shutil.copy(os.path.join(source, "misc", "velmarch.lang"), os.path.join(engine_dir, "velmarch.lan"))
    book = os.path.join(source, "misc", "velmarch.book")
    if os.path.exists(book):
        shutil.copy(book, os.path.join(engine_dir, "velmarch.book"))
    pgn = os.path.join(work, "games.pgn")
    debug = os.path.join(work, "debug.txt")
    for stale in (pgn, debug, os.path.join(work, "engine.json"), os.path.join(engine_dir, "velmarch.dat")):
        if os.path.exists(stale):
            os.remove(stale)

    first = binary + (" " + engine_args if engine_args else "")
    if uci:
        first = "%s -noini -ec %s -ed %s -log true -lf %s" % (
            POLYGLOT, ('"%s"' % first) if engine_args else first, engine_dir, os.path.join(work, "polyglot.log"))
    command = ["xvfb-run", "-a"] + (["-n", str(display)] if display is not None else [])
    command += [XBOARD, "-noGUI", "-saveSettingsOnExit", "false",
                "-fcp", first, "-fd", engine_dir,
                "-scp", opponent or HOICHESS + " -x", "-sd", work,
                "-mg", str(games), "-tc", str(minutes), "-mps", str(moves),
                "-sgf", pgn, "-debug", "-nameOfDebugFile", debug]
    if increment is not None:
        command += ["-inc", str(increment)]
    command += xboard_args.split()
    allowed = match_cap(games, minutes, moves, increment)
    rss, seen, stopped, cut = play(command, work, games, allowed, binary, engine_dir)
    with open(os.path.join(work, "engine.json"), "w") as record:
        json.dump({"games": games, "rss": rss, "pids": seen, "stopped": stopped, "cut": cut}, record)
    return analyse_match(work)


def analyse_match(work):
    """The result of the match played in work, as play_match returns it, read from the files
    it left there."""
    try:
        with open(os.path.join(work, "engine.json")) as record:
            engine = json.load(record)
    except (OSError, ValueError):
        engine = {"games": None, "rss": [], "pids": []}
    rss, seen, stopped, cut = engine["rss"], engine["pids"], engine.get("stopped"), engine.get("cut", False)
    try:
        out = open(os.path.join(work, "xboard.out"), errors="replace").read()
    except OSError:
        out = ""
    faults = []
    if "Can't have a match" in out:
        faults.append((None, SETUP, "xboard refused the match (a stale ~/.xboardrc is the likely cause)"))
    if "Xvfb failed to start" in out:
        faults.append((None, SETUP, "Xvfb failed to start"))
    played = parse_games(os.path.join(work, "games.pgn"))
    notes = []
    if cut:
        # The game under way when the match was cut has no result yet.
        if played and played[-1][2] not in ("1-0", "0-1", "1/2-1/2"):
            played.pop()
        notes.append((len(played) + 1, "match cut after %d games by %s" % (len(played), stopped)))
    elif stopped:
        faults.append((len(played) + 1, CRASH if "gone" in stopped else UNFINISHED,
                       "match stopped: " + stopped))
    for number, game in enumerate(played, 1):
        faults.extend(ending_faults(number, *game))
    games = engine["games"] or len(played)
    if len(played) < games and not cut and not any(kind == SETUP for _, kind, _ in faults):
        faults.append((None, UNFINISHED, "only %d of %d games finished" % (len(played), games)))
    if len(seen) > 1:
        faults.append((None, CRASH, "the engine was started %d times (processes %s)" %
                       (len(seen), " ".join(map(str, seen)))))
    try:
        with open(os.path.join(work, "debug.txt"), errors="replace") as debug:
            found, debug_notes = debug_faults(debug.read().splitlines())
        faults.extend(found)
        notes.extend(debug_notes)
    except OSError:
        if not any(kind == SETUP for _, kind, _ in faults):
            faults.append((None, SETUP, "no debug file"))
    score = re.search(r"final score (\S+)", out)
    return {"games": played, "rss": rss, "pids": seen, "faults": faults, "notes": notes,
            "work": work, "score": score.group(1) if score else None, "cut": cut}


def tally(games):
    """(wins, losses, draws) of Velmarch."""
    wins = losses = draws = 0
    for white, _, result, _ in games:
        if result == "1/2-1/2":
            draws += 1
        elif result in ("1-0", "0-1"):
            if (result == "1-0") == white.startswith(OURS):
                wins += 1
            else:
                losses += 1
    return wins, losses, draws


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--games", type=int, default=2)
    parser.add_argument("--minutes", default="1")
    parser.add_argument("--moves", type=int, default=40)
    parser.add_argument("--increment", help="seconds per move (xboard then ignores --moves)")
    parser.add_argument("--keep", help="directory to keep the PGN and debug files in")
    parser.add_argument("--uci", action="store_true", help="speak UCI through polyglot")
    parser.add_argument("--opponent", help="the other engine's command (default HoiChess)")
    parser.add_argument("--engine-args", default="", help="options for Velmarch's command line")
    parser.add_argument("--xboard-args", default="", help="more options for xboard")
    parser.add_argument("binary")
    parser.add_argument("source")
    args = parser.parse_args()

    missing = tools_missing(args.uci)
    if missing:
        print("xboard match skipped: %s is not installed" % missing)
        return 77
    work = args.keep or tempfile.mkdtemp(prefix="velmarch-xboard-")
    match = play_match(args.binary, args.source, args.games, args.minutes, args.moves,
                       args.increment, work, uci=args.uci, opponent=args.opponent,
                       engine_args=args.engine_args, xboard_args=args.xboard_args)
    wins, losses, draws = tally(match["games"])
    print("xboard match: %d games, Velmarch %d wins, %d losses, %d draws%s" %
          (len(match["games"]), wins, losses, draws,
           (" (xboard: %s)" % match["score"]) if match["score"] else ""))
    rss = match["rss"]
    for number, (white, black, result, comment) in enumerate(match["games"], 1):
        size = ("  resident %d KiB" % rss[number - 1]) if number <= len(rss) and rss[number - 1] else ""
        print("  game %d: %s - %s %s {%s}%s" % (number, white, black, result, comment, size))
    for game, text in match["notes"]:
        print("NOTE game %d: %s" % (game, text))
    for game, kind, text in match["faults"][:50]:
        print("FAULT %s: %s%s" % (kind, "game %d: " % game if game else "", text))
    print("files kept in %s" % work)
    if match["faults"]:
        return 1
    if match["cut"]:
        print("CUT: the match outlasted the time its clocks allow and was cut; the games played "
              "show no fault")
        return CUT_STATUS
    return 0


if __name__ == "__main__":
    sys.exit(main())
