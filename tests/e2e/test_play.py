"""The program at play, end to end: answering a typed move within its time per move, mates,
stalemate and repetition, a whole game against itself with every move checked against the
rules, stopping its thinking when input or the interrupt signal comes, and thinking on the
reply it expects. A small rules keeper in this file checks the program's moves."""
import os
import re
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Engine  # noqa: E402
import harness  # noqa: E402
import unittest  # noqa: E402

FILES = "abcdefgh"
KNIGHT_STEPS = [(1, 2), (2, 1), (2, -1), (1, -2), (-1, -2), (-2, -1), (-2, 1), (-1, 2)]
KING_STEPS = [(1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1)]
DIAGONALS = [(1, 1), (1, -1), (-1, 1), (-1, -1)]
LINES = [(1, 0), (-1, 0), (0, 1), (0, -1)]
ANNOUNCED = re.compile(r"^(\d+)\. \.\.\. (\S+)$")
PROGRESS = re.compile(r"^\s*(\d+)[.&+-] ")
DRAW = "1/2-1/2 {Draw}"


def name(square):
    return FILES[square % 8] + str(square // 8 + 1)


class Rules:
    """The position of a game and its legal moves, in the program's coordinate texts."""

    def __init__(self):
        back = "rnbqkbnr"
        self.board = [None] * 64
        for f in range(8):
            self.board[f] = ("w", back[f])
            self.board[8 + f] = ("w", "p")
            self.board[48 + f] = ("b", "p")
            self.board[56 + f] = ("b", back[f])
        self.side = "w"
        self.castling = set("KQkq")
        self.ep = None
        self.quiet = 0  # half-moves since a capture or pawn move
        self.seen = {}
        self.remember()

    def key(self):
        # A repetition is the same board with the same side to move.
        return (tuple(self.board), self.side)

    def remember(self):
        self.seen[self.key()] = self.seen.get(self.key(), 0) + 1

    def attacked(self, square, by):
        r, f = divmod(square, 8)
        ahead = -1 if by == "w" else 1  # pawns of `by` stand one rank behind the square
        for df in (-1, 1):
            rr, ff = r + ahead, f + df
            if 0 <= rr < 8 and 0 <= ff < 8 and self.board[rr * 8 + ff] == (by, "p"):
                return True
        for steps, kinds, slide in ((KNIGHT_STEPS, "n", False), (KING_STEPS, "k", False),
                                    (DIAGONALS, "bq", True), (LINES, "rq", True)):
            for dr, df in steps:
                rr, ff = r + dr, f + df
                while 0 <= rr < 8 and 0 <= ff < 8:
                    piece = self.board[rr * 8 + ff]
                    if piece is not None:
                        if piece[0] == by and piece[1] in kinds:
                            return True
                        break
                    if not slide:
                        break
                    rr, ff = rr + dr, ff + df
        return False

    def king(self, side):
        return self.board.index((side, "k"))

    def pseudo_moves(self):
        me, them = self.side, "b" if self.side == "w" else "w"
        for s, piece in enumerate(self.board):
            if piece is None or piece[0] != me:
                continue
            r, f = divmod(s, 8)
            kind = piece[1]
            if kind == "p":
                step = 1 if me == "w" else -1
                last = 7 if me == "w" else 0
                targets = []
                one = s + 8 * step
                if 0 <= one < 64 and self.board[one] is None:
                    targets.append(one)
                    two = one + 8 * step
                    if r == (1 if me == "w" else 6) and self.board[two] is None:
                        targets.append(two)
                for df in (-1, 1):
                    if 0 <= f + df < 8 and 0 <= r + step < 8:
                        t = (r + step) * 8 + f + df
                        if (self.board[t] is not None and self.board[t][0] == them) or t == self.ep:
                            targets.append(t)
                for t in targets:
                    if t // 8 == last:
                        for promoted in "qrbn":
                            yield (s, t, promoted)
                    else:
                        yield (s, t, None)
                continue
            steps = {"n": KNIGHT_STEPS, "k": KING_STEPS, "b": DIAGONALS, "r": LINES,
                     "q": DIAGONALS + LINES}[kind]
            slide = kind in "brq"
            for dr, df in steps:
                rr, ff = r + dr, f + df
                while 0 <= rr < 8 and 0 <= ff < 8:
                    target = self.board[rr * 8 + ff]
                    if target is None or target[0] == them:
                        yield (s, rr * 8 + ff, None)
                    if target is not None or not slide:
                        break
                    rr, ff = rr + dr, ff + df
        home = 4 if me == "w" else 60
        if self.board[home] == (me, "k") and not self.attacked(home, them):
            for right, rook, passes in (("K", home + 3, (home + 1, home + 2)),
                                        ("Q", home - 4, (home - 1, home - 2, home - 3))):
                if (right if me == "w" else right.lower()) not in self.castling:
                    continue
                if self.board[rook] != (me, "r") or any(self.board[p] is not None for p in passes):
                    continue
                if self.attacked(passes[0], them) or self.attacked(passes[1], them):
                    continue
                yield (home, passes[1], "castle")

    def play(self, move):
        s, t, extra = move
        me = self.side
        piece = self.board[s]
        capture = self.board[t] is not None
        if extra == "castle":
            rook_from, rook_to = (s + 3, s + 1) if t > s else (s - 4, s - 1)
            self.board[rook_to], self.board[rook_from] = self.board[rook_from], None
        if piece[1] == "p" and t == self.ep:
            self.board[t - 8 if me == "w" else t + 8] = None
            capture = True
        self.board[t], self.board[s] = piece, None
        if extra in ("q", "r", "b", "n"):
            self.board[t] = (me, extra)
        self.ep = (s + t) // 2 if piece[1] == "p" and abs(t - s) == 16 else None
        for square, right in ((4, "KQ"), (60, "kq"), (0, "Q"), (7, "K"), (56, "q"), (63, "k")):
            if s == square or t == square:
                self.castling -= set(right)
        self.quiet = 0 if capture or piece[1] == "p" else self.quiet + 1
        self.side = "b" if me == "w" else "w"
        self.remember()

    def legal_moves(self):
        moves = []
        for move in list(self.pseudo_moves()):
            saved = (list(self.board), self.side, set(self.castling), self.ep, self.quiet,
                     dict(self.seen))
            mover = self.side
            self.play(move)
            if not self.attacked(self.king(mover), self.side):
                moves.append(move)
            self.board, self.side, self.castling, self.ep, self.quiet, self.seen = saved
        return moves

    @staticmethod
    def text(move):
        s, t, extra = move
        if extra == "castle":
            return "o-o" if t > s else "o-o-o"
        return name(s) + name(t) + (extra or "")

    def play_text(self, text):
        """Plays the legal move written as text; raises AssertionError when there is none."""
        for move in self.legal_moves():
            if self.text(move) == text:
                self.play(move)
                return move
        raise AssertionError("illegal move %s for %s in %s" % (text, self.side, self.board))

    def in_check(self):
        return self.attacked(self.king(self.side), "b" if self.side == "w" else "w")

    def repeated_three_times(self):
        return self.seen[self.key()] >= 3

    def bare_material(self):
        """No mate is possible: no pawns, and a lone minor piece against a bare king, or a
        bishop each on squares of one colour."""
        minors = []
        for side in "wb":
            pieces = [(s, p[1]) for s, p in enumerate(self.board)
                      if p is not None and p[0] == side and p[1] != "k"]
            if len(pieces) > 1 or any(p not in "nb" for _, p in pieces):
                return False
            minors += pieces
        if len(minors) < 2:
            return True
        shades = {(s % 8 + s // 8) % 2 for s, _ in minors}
        return all(p == "b" for _, p in minors) and len(shades) == 1


def finish(engine):
    engine.kill()
    for stream in (engine.proc.stdin, engine.proc.stdout, engine.proc.stderr):
        try:
            stream.close()
        except (BrokenPipeError, OSError):
            pass


def announced_moves(lines):
    return [m.group(2) for m in (ANNOUNCED.match(line) for line in lines) if m]


class Play(unittest.TestCase):
    def test_answers_a_typed_move_within_its_time_per_move(self):
        engine = Engine(args=("2",))
        try:
            start = time.time()
            engine.send("e4")
            engine.expect("1. e4")
            line = engine.expect(lambda l: ANNOUNCED.match(l) is not None, timeout=30)
            elapsed = time.time() - start
            self.assertLess(elapsed, 2 + 8, "the answer took %.1f s" % elapsed)
            rules = Rules()
            rules.play_text("e2e4")
            rules.play_text(ANNOUNCED.match(line).group(2))
            engine.send("quit")
            self.assertEqual(engine.close(), 0)
        finally:
            finish(engine)

    def force_then_go(self, moves, args=("3",)):
        engine = Engine(args=args)
        engine.send("force")
        for move in moves:
            engine.send(move)
        engine.send("go")
        return engine

    def test_mate_in_one(self):
        engine = self.force_then_go(["e4", "e5", "Qf3", "Nc6", "Bc4", "d6"])
        try:
            engine.expect("1. ... f3f7")
            engine.expect("White mates!")
            engine.send("quit")
            self.assertEqual(engine.close(), 0)
        finally:
            finish(engine)

    def test_mate_in_two(self):
        # A knight leaves the queen to the bishop: Bxf7+ Ke7 and Nd5 mates.
        moves = ["e4", "e5", "Nf3", "d6", "Bc4", "Bg4", "Nc3", "g6", "Nxe5", "Bxd1"]
        engine = self.force_then_go(moves, args=("5",))
        try:
            rules = Rules()
            for move in ("e2e4", "e7e5", "g1f3", "d7d6", "f1c4", "c8g4", "b1c3", "g7g6", "f3e5",
                         "g4d1"):
                rules.play_text(move)
            first = engine.expect(lambda l: ANNOUNCED.match(l) is not None, timeout=60)
            rules.play_text(ANNOUNCED.match(first).group(2))
            replies = rules.legal_moves()
            self.assertTrue(replies)
            engine.send(Rules.text(replies[0]))
            rules.play(replies[0])
            second = engine.expect(lambda l: ANNOUNCED.match(l) is not None, timeout=60)
            rules.play_text(ANNOUNCED.match(second).group(2))
            self.assertEqual(rules.legal_moves(), [])
            self.assertTrue(rules.in_check())
            engine.expect("White mates!")
            engine.send("quit")
            self.assertEqual(engine.close(), 0)
        finally:
            finish(engine)

    def test_stalemate_on_the_board_is_a_draw(self):
        # The shortest known stalemate: Black, to move, has no move and is not in check.
        moves = ["e2e3", "a7a5", "d1h5", "a8a6", "h5a5", "h7h5", "h2h4", "a6h6", "a5c7", "f7f6",
                 "c7d7", "e8f7", "d7b7", "d8d3", "b7b8", "d3h7", "b8c8", "f7g6", "c8e6"]
        rules = Rules()
        for move in moves:
            rules.play_text(move)
        self.assertEqual(rules.legal_moves(), [])
        self.assertFalse(rules.in_check())
        engine = self.force_then_go(moves)
        try:
            engine.expect(DRAW)
            engine.send("quit")
            engine.expect(lambda l: l.endswith(". quit"))
            self.assertEqual(engine.close(), 0)
            self.assertEqual(announced_moves(engine.lines), [])
        finally:
            finish(engine)

    def test_third_repetition_is_a_draw_and_nothing_is_played(self):
        shuffle = ["Nf3", "Nf6", "Ng1", "Ng8"]
        engine = self.force_then_go(["e4", "e5"] + shuffle * 2)
        try:
            engine.expect(DRAW)
            engine.send("go")  # the game is over: the program makes no move
            engine.send("quit")
            engine.expect(lambda l: l.endswith(". quit"))
            self.assertEqual(engine.close(), 0)
            self.assertEqual(announced_moves(engine.lines), [])
        finally:
            finish(engine)

    def test_game_against_itself_keeps_the_rules_and_ends_by_one(self):
        # One second a move and a depth limit that answers well within it.
        engine = Engine(args=("1",))
        endings = (DRAW, "White mates!", "Black mates!")
        try:
            engine.send("depth 3")
            engine.send("both")
            end = engine.expect(lambda l: l in endings, timeout=600)
            engine.send("quit")
            engine.expect(lambda l: l.endswith(". quit"))
            self.assertEqual(engine.close(), 0)
            rules = Rules()
            moves = announced_moves(engine.lines)
            for move in moves:
                rules.play_text(move)
            self.assertGreater(len(moves), 10)
            if end == DRAW:
                self.assertTrue(rules.legal_moves() == [] or rules.repeated_three_times() or
                                rules.quiet >= 100 or len(moves) >= 400 or rules.bare_material(),
                                "a draw without a rule after %d moves" % len(moves))
            else:
                self.assertEqual(rules.legal_moves(), [])
                self.assertTrue(rules.in_check())
                self.assertEqual(end, "White mates!" if rules.side == "b" else "Black mates!")
        finally:
            finish(engine)

    def think_long_then(self, interrupt):
        """The program has a minute for its answer to e4; interrupt cuts it short."""
        engine = Engine(args=("60",))
        try:
            engine.send("e4")
            engine.expect("1. e4")
            engine.expect(lambda l: l.startswith("Response Time: 5970 cs"))
            time.sleep(1.5)
            start = time.time()
            interrupt(engine)
            line = engine.expect(lambda l: ANNOUNCED.match(l) is not None, timeout=30)
            self.assertLess(time.time() - start, 20)
            rules = Rules()
            rules.play_text("e2e4")
            rules.play_text(ANNOUNCED.match(line).group(2))
            engine.send("quit")
            engine.expect(lambda l: l.endswith(". quit"))
            self.assertEqual(engine.close(), 0)
        finally:
            finish(engine)

    def test_input_stops_the_thinking(self):
        self.think_long_then(lambda engine: engine.send("bd"))

    def test_interrupt_signal_stops_the_thinking(self):
        self.think_long_then(lambda engine: engine.signal(signal.SIGINT))

    def first_search_depth_after(self, reply_is_hint):
        """Plays e4, lets the program think on its expected reply for a while, then answers
        with that reply or another one; returns the depth of the first progress line of the
        program's next search."""
        engine = Engine(args=("3",))
        try:
            for line in ("hard", "post", "e4"):
                engine.send(line)
            first = engine.expect(lambda l: ANNOUNCED.match(l) is not None, timeout=60)
            rules = Rules()
            rules.play_text("e2e4")
            rules.play_text(ANNOUNCED.match(first).group(2))
            hint = engine.expect(lambda l: l.startswith("Hint: "))[len("Hint: "):]
            engine.expect("Background - Response Time: 9999999 cs")
            time.sleep(3)
            if reply_is_hint:
                reply = hint
            else:
                reply = next(Rules.text(m) for m in rules.legal_moves() if Rules.text(m) != hint)
            rules.play_text(reply)
            engine.send(reply)
            engine.expect("2. " + reply)
            engine.expect(lambda l: l.startswith("Thinking on move"))
            progress = engine.expect(lambda l: PROGRESS.match(l) is not None)
            depth = int(PROGRESS.match(progress).group(1))
            second = engine.expect(lambda l: ANNOUNCED.match(l) is not None, timeout=60)
            rules.play_text(ANNOUNCED.match(second).group(2))
            engine.send("quit")
            engine.expect(lambda l: l.endswith(". quit"))
            self.assertEqual(engine.close(), 0)
            return depth
        finally:
            finish(engine)

    def test_expected_reply_continues_the_background_search(self):
        self.assertGreater(self.first_search_depth_after(reply_is_hint=True), 2)

    def test_other_reply_starts_afresh(self):
        self.assertEqual(self.first_search_depth_after(reply_is_hint=False), 2)


if __name__ == "__main__":
    harness.main()
