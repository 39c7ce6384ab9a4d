"""The universal chess interface, end to end over pipes: the handshake (by a first line uci
and by -u), isready while thinking, positions with castling, en passant and promotion in
their move lists, every kind of go, stop and ponderhit, repetitions seen through the move
list, options, and bad lines. Every bestmove is checked against the rules."""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Engine  # noqa: E402
import harness  # noqa: E402
import unittest  # noqa: E402
from test_play import Rules, name  # noqa: E402

BESTMOVE = re.compile(r"^bestmove (\S+)(?: ponder (\S+))?$")
INFO = re.compile(r"^info depth (?P<depth>\d+) seldepth (?P<seldepth>\d+)(?: multipv (?P<multipv>\d+))? "
                  r"score (?P<score>cp -?\d+|mate -?\d+)(?: (?P<bound>lowerbound|upperbound))? "
                  r"nodes (?P<nodes>\d+) nps (?P<nps>\d+) hashfull (?P<hashfull>\d+) time (?P<time>\d+) "
                  r"pv(?P<pv>( [a-h][1-8][a-h][1-8][qrbn]?)+)$")
# Once a second without another info line, the root move being searched.
PROGRESS = re.compile(r"^info depth (?P<depth>\d+) seldepth (?P<seldepth>\d+) nodes (?P<nodes>\d+) "
                      r"nps (?P<nps>\d+) hashfull (?P<hashfull>\d+) time (?P<time>\d+) "
                      r"currmove (?P<currmove>[a-h][1-8][a-h][1-8][qrbn]?) currmovenumber (?P<number>\d+)$")
PATIENCE = 60  # seconds any answer may take on a busy machine


def uci_text(move):
    """A move of the rules keeper in UCI coordinates: castling as the king's move."""
    s, t, extra = move
    return name(s) + name(t) + (extra if extra in ("q", "r", "b", "n") else "")


def uci_moves(rules):
    return {uci_text(m) for m in rules.legal_moves()}


def play_uci(rules, text):
    for move in rules.legal_moves():
        if uci_text(move) == text:
            rules.play(move)
            return
    raise AssertionError("%s is not legal here" % text)


def legal_texts(moves):
    """The rules keeper after the moves from the start."""
    rules = Rules()
    for move in moves:
        play_uci(rules, move)
    return rules


class Uci(Engine):
    def __init__(self, args=("-u",), handshake=True, **kwargs):
        super().__init__(args=args, **kwargs)
        if handshake:
            self.send("uci")
            self.expect("uciok", timeout=PATIENCE)

    def best(self, timeout=PATIENCE):
        return BESTMOVE.match(self.expect(lambda l: l.startswith("bestmove"), timeout=timeout))


class Handshake(unittest.TestCase):
    def check_handshake(self, engine):
        start = len(engine.lines) - 1
        while not engine.lines[start].startswith("id name"):
            start -= 1
        seen = engine.lines[start:]
        self.assertEqual(seen[0], "id name Velmarch 1.0")
        self.assertTrue(seen[1].startswith("id author "))
        options = [l for l in seen if l.startswith("option name ")]
        for name in ("Hash type spin", "Clear Hash type button", "Ponder type check",
                     "OwnBook type check", "Contempt type spin", "Random type check",
                     "Position File type check"):
            self.assertTrue(any(l.startswith("option name " + name) for l in options), name)
        self.assertEqual(seen[-1], "uciok")
        engine.send("isready")
        engine.expect("readyok", timeout=PATIENCE)

    def test_first_line_uci_chooses_the_protocol(self):
        engine = Uci(args=())
        try:
            self.check_handshake(engine)
            # From now on console commands are unknown words.
            engine.send("bd")
            engine.expect("info string unknown command bd", timeout=PATIENCE)
            self.assertEqual(engine.close(), 0)
        finally:
            engine.release()

    def test_option_u_speaks_uci_from_the_start_without_the_banner(self):
        engine = Uci()
        try:
            self.check_handshake(engine)
            engine.send("quit")
            self.assertEqual(engine.close(), 0)
            self.assertFalse(any(l.startswith("Velmarch chess") for l in engine.lines))
        finally:
            engine.release()

    def test_uci_later_in_a_console_session_is_no_protocol_switch(self):
        out, _, status = harness.run("bd\nuci\nquit\n")
        self.assertEqual(status, 0)
        self.assertNotIn("uciok", out)


class Positions(unittest.TestCase):
    LINES = {
        # castling both ways, en passant, promotion with capture, underpromotion
        "castling": "e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 e1g1 d7d6 d2d3 c8e6 b1c3 d8d7 c1e3 e8c8",
        "en passant": "e2e4 a7a6 e4e5 d7d5 e5d6",
        "promotion": "e2e4 d7d5 e4d5 g8f6 f1b5 c7c6 d5c6 b8d7 c6b7 a7a6 b7a8q",
        "underpromotion": "e2e4 d7d5 e4d5 g8f6 f1b5 c7c6 d5c6 b8d7 c6b7 a7a6 b7a8n",
    }

    def test_a_move_list_is_played_and_the_answer_is_legal(self):
        engine = Uci()
        try:
            for name, line in self.LINES.items():
                moves = line.split()
                engine.send("position startpos moves " + line)
                engine.send("go depth 3")
                best = engine.best()
                rules = legal_texts(moves)
                self.assertIn(best.group(1), uci_moves(rules), name)
                if best.group(2):
                    play_uci(rules, best.group(1))
                    self.assertIn(best.group(2), uci_moves(rules), name + " (ponder move)")
        finally:
            engine.release()

    def test_fen_with_moves_and_a_mate_in_one(self):
        engine = Uci()
        try:
            engine.send("position fen 6k1/p4ppp/8/8/8/8/5PPP/2R3K1 w - - 0 1 moves c1d1 a7a6")
            engine.send("go depth 4")
            info = engine.expect(lambda l: l.startswith("info depth"), timeout=PATIENCE)
            self.assertRegex(info, INFO)
            self.assertIn("score mate 1", info)
            self.assertEqual(engine.best().group(1), "d1d8")
        finally:
            engine.release()

    def test_a_mated_or_stalemated_side_answers_0000(self):
        engine = Uci()
        try:
            for fen in ("k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", "k7/8/1Q6/8/8/8/8/7K b - - 0 1"):
                engine.send("position fen " + fen)
                engine.send("go depth 3")
                self.assertEqual(engine.best().group(1), "0000", fen)
        finally:
            engine.release()

    def test_a_third_repetition_in_the_move_list_is_seen(self):
        # After the knights go out and back twice the position after 1. e4 e5 stands for
        # the third time: the program claims the draw and plays no move there, so it names
        # no reply to ponder, while the same position seen twice gets one.
        shuffle = "e2e4 e7e5 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8"
        engine = Uci()
        try:
            engine.send("setoption name OwnBook value false")
            engine.send("position startpos moves " + shuffle)
            engine.send("go depth 4")
            repeated = engine.best()
            self.assertIn(repeated.group(1), uci_moves(legal_texts(shuffle.split())))
            self.assertIsNone(repeated.group(2))
            engine.send("position startpos moves " + " ".join(shuffle.split()[:6]))
            engine.send("go depth 4")
            self.assertIsNotNone(engine.best().group(2))
        finally:
            engine.release()


class Go(unittest.TestCase):
    def setUp(self):
        self.engine = Uci()
        self.engine.send("setoption name OwnBook value false")
        self.engine.send("position startpos moves e2e4 e7e5")

    def tearDown(self):
        self.engine.release()

    def legal_best(self, best):
        self.assertIn(best.group(1), uci_moves(legal_texts(["e2e4", "e7e5"])))

    def test_depth_ends_at_that_depth(self):
        self.engine.send("go depth 5")
        best = self.engine.best()
        self.legal_best(best)
        depths = [int(INFO.match(l).group("depth")) for l in self.engine.lines if INFO.match(l)]
        self.assertEqual(max(depths), 5)

    def test_nodes_stop_the_search_near_the_count(self):
        self.engine.send("go nodes 3000")
        self.legal_best(self.engine.best())
        counts = [int(INFO.match(l).group("nodes")) for l in self.engine.lines if INFO.match(l)]
        # The count is looked at when the root finds a new best move and after each
        # iteration: the search ends with the first of them at or past it (the end of the
        # iteration cut short is reported too).
        self.assertGreaterEqual(counts[-1], 3000)
        self.assertLessEqual(len([c for c in counts if c >= 3000]), 2, counts)

    def test_movetime_and_clocks_answer_in_time(self):
        for go, allowed in (("go movetime 1000", 10), ("go wtime 20000 btime 20000 movestogo 20", 10),
                            ("go wtime 30000 btime 30000 winc 1000 binc 1000", 10),
                            ("go wtime 5000 btime 60000", 6), ("go wtime -300 btime 1000", 6)):
            started = time.time()
            self.engine.send(go)
            self.legal_best(self.engine.best(timeout=PATIENCE))
            self.assertLess(time.time() - started, allowed + PATIENCE / 2, go)

    def test_searchmoves_restricts_the_root(self):
        self.engine.send("go depth 4 searchmoves a2a3 h2h3")
        self.assertIn(self.engine.best().group(1), ("a2a3", "h2h3"))

    def test_the_book_answers_again_after_a_restricted_search(self):
        engine = Uci(book=True)
        try:
            engine.send("position startpos")
            engine.send("go depth 3 searchmoves a2a3")
            self.assertEqual(engine.best().group(1), "a2a3")
            engine.send("position startpos")
            engine.send("go depth 3")
            engine.best()
            # A book move is played without a search: no info line before it.
            restricted = max(i for i, l in enumerate(engine.lines) if l.startswith("bestmove a2a3"))
            answer = engine.lines[restricted + 1:]
            self.assertFalse(any(l.startswith("info depth") for l in answer), answer)
        finally:
            engine.release()

    def test_infinite_waits_for_stop_and_isready_is_answered_meanwhile(self):
        # A king and pawn ending: the search would reach its depth limit at once.
        self.engine.send("position fen 8/8/8/4k3/8/8/4P3/4K3 w - - 0 1")
        self.engine.send("go infinite")
        self.engine.expect(lambda l: l.startswith("info depth"), timeout=PATIENCE)
        time.sleep(2)
        for _ in range(3):
            self.engine.send("isready")
            self.engine.expect("readyok", timeout=PATIENCE)
            time.sleep(0.5)
        self.assertFalse(any(l.startswith("bestmove") for l in self.engine.lines))
        self.engine.send("stop")
        best = self.engine.best(timeout=PATIENCE)
        self.assertIn(best.group(1), ("e1d1", "e1f1", "e1d2", "e1f2", "e2e3", "e2e4"))

    def test_isready_during_a_search_does_not_stop_it(self):
        self.engine.send("go infinite")
        self.engine.expect(lambda l: l.startswith("info depth"), timeout=PATIENCE)
        self.engine.send("isready")
        self.engine.expect("readyok", timeout=PATIENCE)
        depth_then = max(int(INFO.match(l).group("depth")) for l in self.engine.lines if INFO.match(l))
        deadline = time.time() + PATIENCE
        while time.time() < deadline:
            self.engine.read_for(0.5)
            depths = [int(INFO.match(l).group("depth")) for l in self.engine.lines if INFO.match(l)]
            if max(depths) > depth_then + 1:
                break
        self.assertGreater(max(depths), depth_then + 1, "the search stopped at isready")
        self.engine.send("stop")
        self.legal_best(self.engine.best())

    def test_stop_is_answered_promptly_with_a_legal_move(self):
        self.engine.send("go wtime 3600000 btime 3600000")
        self.engine.expect(lambda l: l.startswith("info depth"), timeout=PATIENCE)
        started = time.time()
        self.engine.send("stop")
        self.legal_best(self.engine.best(timeout=PATIENCE))
        self.assertLess(time.time() - started, PATIENCE / 2)

    def test_ponderhit_goes_on_and_stop_answers_for_the_pondered_position(self):
        moves = ["e2e4", "e7e5", "g1f3"]
        self.engine.send("position startpos moves " + " ".join(moves))
        self.engine.send("go ponder wtime 4000 btime 4000")
        self.engine.expect(lambda l: l.startswith("info depth"), timeout=PATIENCE)
        self.engine.send("isready")
        self.engine.expect("readyok", timeout=PATIENCE)
        self.assertFalse(any(l.startswith("bestmove") for l in self.engine.lines))
        self.engine.send("ponderhit")
        best = self.engine.best(timeout=PATIENCE)
        self.assertIn(best.group(1), uci_moves(legal_texts(moves)))

        self.engine.send("position startpos moves " + " ".join(moves))
        self.engine.send("go ponder wtime 4000 btime 4000")
        self.engine.expect(lambda l: l.startswith("info depth"), timeout=PATIENCE)
        time.sleep(1)
        self.engine.send("stop")
        best = self.engine.best(timeout=PATIENCE)
        self.assertIn(best.group(1), uci_moves(legal_texts(moves)))


class BadInput(unittest.TestCase):
    def test_bad_lines_are_refused_and_the_program_goes_on(self):
        engine = Uci()
        try:
            for line in ("", "   ", "xyzzy", "position", "position startpos moves e2e5",
                         "position fen not a fen", "position startpos moves e7e5",
                         "go depth", "go depth many", "go wtime -5 movestogo x",
                         "setoption", "setoption name Hash value lots", "setoption name Nothing",
                         "setoption name Contempt value 99999999999999999999999",
                         "go searchmoves zz", "position startpos moves " + "g1f3 g8f6 f3g1 f6g8 " * 120,
                         "\x01\x02\xff", "x" * 5000):
                engine.send(line)
                engine.send("isready")
                engine.expect("readyok", timeout=PATIENCE)
            # After a refused position there is nothing to think about: no move.
            engine.send("position startpos moves e2e5")
            engine.send("go depth 2")
            self.assertEqual(engine.best().group(1), "0000")
            engine.send("position startpos moves e2e4")
            engine.send("go depth 2")
            self.assertIn(engine.best().group(1), uci_moves(legal_texts(["e2e4"])))
            engine.send("quit")
            self.assertEqual(engine.close(), 0)
            refusals = [l for l in engine.lines if l.startswith("info string")]
            self.assertTrue(any("illegal move e2e5" in l for l in refusals))
            self.assertTrue(any("unknown command xyzzy" in l for l in refusals))
        finally:
            engine.release()

    def test_options_are_taken(self):
        engine = Uci()
        try:
            for line in ("setoption name Hash value 4", "setoption name Clear Hash",
                         "setoption name contempt value 30", "setoption name Random value true",
                         "setoption name Position File value false", "setoption name Ponder value true"):
                engine.send(line)
            engine.send("isready")
            engine.expect("readyok", timeout=PATIENCE)
            self.assertFalse(any(l.startswith("info string option refused") for l in engine.lines))
            engine.send("position startpos")
            engine.send("go depth 3")
            self.assertIn(engine.best().group(1), uci_moves(legal_texts([])))
        finally:
            engine.release()

    def test_the_end_of_input_ends_the_program_also_while_thinking(self):
        engine = Uci()
        try:
            engine.send("position startpos")
            engine.send("go infinite")
            engine.expect(lambda l: l.startswith("info depth"), timeout=PATIENCE)
            self.assertEqual(engine.close(timeout=PATIENCE), 0)
        finally:
            engine.release()


if __name__ == "__main__":
    harness.main()
