"""What a front end, a script or a crafted file must not be able to break: thinking on the
opponent's time across a new game, budgets the clock cannot pay, end of input, and the
position file under SIGTERM."""
import os
import re
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Engine  # noqa: E402
import harness  # noqa: E402
import unittest  # noqa: E402

ANNOUNCED = re.compile(r"^(\d+)\. \.\.\. (\S+)$")
BACKGROUND = "Background - Response Time: 9999999 cs"
BUDGET = re.compile(r"^Response Time: (-?\d+) cs  Time On Clock: (-?\d+) cs  AddTime: (-?\d+) cs$")
MAXTIME = re.compile(r"^MaxTime: (-?\d+) cs")


def announced(line):
    return ANNOUNCED.match(line) is not None


def finish(test, engine):
    engine.send("quit")
    engine.expect(lambda l: l.endswith(". quit"), timeout=60)
    test.assertEqual(engine.close(), 0)


class PonderingEndsWithTheGame(unittest.TestCase):
    """A new game while the program thinks on the opponent's time ends that thinking: the
    first move of the new game gets a fresh search, whatever the old one had predicted."""

    def check_new_game_while_pondering(self, opening, restart, move):
        engine = Engine(args=("-a",) if opening[0] == "xboard" else ())
        try:
            for line in opening:
                engine.send(line)
            engine.expect(announced, timeout=60)
            engine.expect(BACKGROUND, timeout=60)
            time.sleep(1.5)  # let the background search go a few iterations deep
            for line in restart:
                engine.send(line)
            engine.send(move)
            engine.expect("1. " + move, timeout=60)
            engine.expect(lambda l: l.startswith("1. ... "), timeout=120)
            engine.send("bd")
            finish(self, engine)
        finally:
            engine.release()

    def test_at_the_console(self):
        self.check_new_game_while_pondering(["book", "depth 6", "hard", "e4"], ["new"], "e3")

    def test_as_a_front_end_sends_it(self):
        self.check_new_game_while_pondering(
            ["xboard", "protover 2", "new", "hard", "time 30000", "otim 30000", "e2e4"],
            ["force", "new", "hard", "time 30000", "otim 30000"], "e2e3")

    def test_a_loaded_position_ends_it_too(self):
        # The editor's read command sets up a new board from input while the old search waits.
        # (upper case: Black; rank 8 first).
        board = ["RNBQKBNR", "PPPPPPPP", "........", "........", "........", "........",
                 "pppppppp", "rnbqkbnr"]
        self.check_new_game_while_pondering(["book", "depth 6", "hard", "e4"],
                                            ["read", "", *board], "e3")


class EveryMoveHasABudget(unittest.TestCase):
    """A control without base time still bounds the move; the program answers by itself,
    without a further line arriving, and never plans past its clock."""

    def test_controls_without_time(self):
        for control, clock in (("level 0 0 5", "time 500"), ("level 40 0 0", None),
                               ("level 0 0 0", None)):
            with self.subTest(control=control):
                engine = Engine()
                try:
                    engine.send(control)
                    if clock:
                        engine.send(clock)
                    engine.send("e4")
                    budget = BUDGET.match(engine.expect(lambda l: BUDGET.match(l) is not None))
                    maximum = MAXTIME.match(engine.expect(lambda l: MAXTIME.match(l) is not None))
                    on_clock = int(budget.group(2))
                    if clock:
                        self.assertLessEqual(int(budget.group(1)), on_clock - 150)
                        self.assertLessEqual(int(maximum.group(1)), on_clock - 150)
                    # Generous: the budget is a few seconds at most.
                    engine.expect(announced, timeout=60)
                    finish(self, engine)
                finally:
                    engine.release()


class EndOfInput(unittest.TestCase):
    """A script piped in gets full searches: the end of input stops nothing; the program
    finishes its move and ends as at quit."""

    def test_the_last_move_of_a_script_gets_a_full_search(self):
        out, _, status = harness.run("book\npost\ndepth 5\ne4\n", timeout=120)
        self.assertEqual(status, 0)
        self.assertTrue(re.search(r"^ 5\. ", out, re.M), out)
        self.assertTrue(re.search(r"^1\. \.\.\. \S+$", out, re.M), out)

    def test_thinking_on_the_opponents_time_ends_with_the_input(self):
        out, _, status = harness.run("book\nhard\nlevel 40 1\ne4\n", timeout=120)
        self.assertEqual(status, 0)
        self.assertIn(BACKGROUND, out)


class PositionFileUnderSigterm(unittest.TestCase):
    """SIGTERM in the middle of a search leaves a position file whose records are all whole:
    each was written to the file when it was stored."""

    def test_records_survive_the_signal(self):
        work = harness.make_workdir()
        _, _, status = harness.run("", args=("-c", "12"), workdir=work)
        self.assertEqual(status, 0)
        engine = Engine(args=("-H", "1"), workdir=work)
        try:
            for line in ("post", "book", "level 40 5", "e4"):
                engine.send(line)
            engine.expect(lambda l: re.match(r"^ [4-9]\. ", l) is not None, timeout=60)
            engine.signal(signal.SIGTERM)
            deadline = time.time() + 30
            while engine.proc.poll() is None and time.time() < deadline:
                time.sleep(0.1)
            self.assertEqual(engine.proc.returncode, 0)
        finally:
            engine.release()
        out, _, status = harness.run("", args=("-t",), workdir=work)
        self.assertEqual(status, 0, out)
        self.assertNotIn("ERROR", out)
        used = re.search(r"Records in use (\d+) of 4096", out)
        self.assertTrue(used, out)
        self.assertGreater(int(used.group(1)), 0, out)
        with open(os.path.join(work, "velmarch.has"), "rb") as handle:
            content = handle.read()
        self.assertEqual(len(content), 4096 * 38)
        for at in range(0, len(content), 38):
            record = content[at:at + 38]
            if record[35] != 0:  # a used record names a move between two board squares
                self.assertLess(record[32], 64)
                self.assertLess(record[33], 64)
                self.assertIn(record[34] & 7, (1, 2, 4))


def long_force_game():
    """More than 1,000 half-moves of a legal game: knights shuffle 96 plies at a time, and a
    pawn step of each side between the runs keeps fifty moves from ever standing."""
    pushes = []
    for f in "abcdeh":
        pushes += [(f + "2" + f + "3", f + "7" + f + "6"), (f + "3" + f + "4", f + "6" + f + "5")]
    moves = []
    for white, black in pushes:
        moves += ["g1f3", "g8f6", "f3g1", "f6g8"] * 24 + [white, black]
    return moves


class LongGames(unittest.TestCase):
    """A game far past the old 400 half-moves goes on, saves and loads back the same game."""

    def test_a_game_of_more_than_a_thousand_half_moves(self):
        moves = long_force_game()
        self.assertGreater(len(moves), 1000)
        engine = Engine()
        try:
            engine.send("force")
            for move in moves:
                engine.send(move)
            engine.expect("%d. %s" % (len(moves), moves[-1]), timeout=120)
            engine.send("level 40 1")
            engine.send("go")  # the program plays White's next move
            engine.expect(announced, timeout=120)
            for line in ("save", "long.gam", "new", "get", "long.gam", "save", "again.gam"):
                engine.send(line)
            finish(self, engine)
        finally:
            engine.release()
        with open(os.path.join(engine.workdir, "long.gam")) as handle:
            saved = handle.read()
        with open(os.path.join(engine.workdir, "again.gam")) as handle:
            again = handle.read()
        self.assertNotIn("damaged", "\n".join(engine.lines))
        self.assertEqual(saved, again)
        move_lines = saved.splitlines()[17:]
        self.assertEqual(len(move_lines), len(moves) + 1)
        self.assertEqual([line.split()[0] for line in move_lines[:len(moves)]], moves)


if __name__ == "__main__":
    harness.main()
