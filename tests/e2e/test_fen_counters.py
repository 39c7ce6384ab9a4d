"""FEN positions given over UCI with their counters and en passant squares: the half-move
clock is the fifty-move count the search plays under (castling does not start it again), and
an en passant square that no double step explains is read over rather than refusing the
position."""
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Engine  # noqa: E402
import harness  # noqa: E402

PATIENCE = 60  # seconds any answer may take on a busy machine
SCORE = re.compile(r"\bscore (cp|mate) (-?\d+)")


class Uci(Engine):
    def __init__(self):
        super().__init__(args=("-u",))
        self.send("uci")
        self.expect("uciok", timeout=PATIENCE)

    def search(self, position, go="go depth 3"):
        """The bestmove and the last score reported for the position."""
        self.send(position)
        self.send("isready")
        self.expect("readyok", timeout=PATIENCE)
        self.send(go)
        score = None
        while True:
            line = self.expect(lambda l: l.startswith("info") or l.startswith("bestmove"), timeout=PATIENCE)
            found = SCORE.search(line)
            if found:
                score = (found.group(1), int(found.group(2)))
            if line.startswith("bestmove"):
                return line.split()[1], score


class FenCounters(unittest.TestCase):
    def setUp(self):
        self.engine = Uci()

    def tearDown(self):
        self.engine.release()

    def test_the_half_move_clock_is_the_fifty_move_count(self):
        # A rook up, but 99 half-moves behind: every move there is draws, castling too.
        move, score = self.engine.search("position fen 4k3/8/8/8/8/8/8/R3K3 w Q - 99 80")
        self.assertIn(move, ("a1a2", "a1a3", "a1a4", "a1a5", "a1a6", "a1a7", "a1a8", "a1b1", "a1c1", "a1d1",
                             "e1d1", "e1d2", "e1e2", "e1f1", "e1f2", "e1c1"))
        self.assertEqual(score[0], "cp", score)
        self.assertLess(abs(score[1]), 100, score)
        # The same position with a fresh clock is won.
        move, score = self.engine.search("position fen 4k3/8/8/8/8/8/8/R3K3 w Q - 0 80")
        self.assertTrue(score[0] == "mate" or score[1] > 500, score)
        # A pawn move starts a new count: the only way on to the win.
        move, score = self.engine.search("position fen 4k3/8/8/8/8/8/4P3/R3K3 w Q - 99 80")
        self.assertIn(move, ("e2e3", "e2e4"))
        self.assertTrue(score[0] == "mate" or score[1] > 500, score)
        # The count goes on through the moves that follow the FEN.
        move, score = self.engine.search("position fen 4k3/8/8/8/8/8/8/R3K3 w Q - 97 80 moves a1a2 e8d8")
        self.assertLess(abs(score[1]), 100, score)

    def test_an_en_passant_square_no_pawn_can_use_is_read_over(self):
        for fen in ("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1",
                    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 1",
                    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq e6 0 1"):
            move, _ = self.engine.search("position fen " + fen, "go depth 2")
            self.assertNotEqual(move, "0000", fen)
            self.assertRegex(move, r"^[a-h][1-8][a-h][1-8]$", fen)
        # A square a double step explains is kept: the capture is Black's only move.
        move, _ = self.engine.search(
            "position fen 7k/5K2/5N2/8/3pP3/3P4/8/8 b - e3 0 1", "go depth 3")
        self.assertEqual(move, "d4e3")
        # After the position, its moves still play.
        move, _ = self.engine.search(
            "position fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 1 moves d2d4 e7e5",
            "go depth 2")
        self.assertRegex(move, r"^[a-h][1-8][a-h][1-8]$")


if __name__ == "__main__":
    harness.main()
