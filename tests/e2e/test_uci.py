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


def rules_from_fen(fen):
    """The rules keeper set up from a FEN (the move counters are not needed)."""
    rules = Rules()
    fields = fen.split()
    rules.board = [None] * 64
    for row, text in enumerate(fields[0].split("/")):
        file = 0
        for c in text:
            if c.isdigit():
                file += int(c)
            else:
                rules.board[(7 - row) * 8 + file] = ("w" if c.isupper() else "b", c.lower())
                file += 1
    rules.side = fields[1]
    rules.castling = set(fields[2]) - {"-"}
    rules.ep = None if fields[3] == "-" else "abcdefgh".index(fields[3][0]) + 8 * (int(fields[3][1]) - 1)
    rules.seen = {}
    rules.remember()
    return rules


def replay(fen, moves):
    """The rules keeper after the moves from the FEN; AssertionError at an illegal one."""
    rules = rules_from_fen(fen)
    for move in moves:
        play_uci(rules, move)
    return rules


def score_value(text):
    """A score of an info line as one number: mates beyond every centipawn score, nearer
    mates further out."""
    kind, value = text.split()
    value = int(value)
    if kind == "cp":
        return value
    return 100000 - value if value > 0 else -100000 - value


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
        "edge files and ranks": "h2h4 a7a5 h4h5 a8a6 h1h4 a6h6",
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


class Reports(unittest.TestCase):
    """What the info lines and the bestmove tell a front end: scores from the side to move,
    mates with their whole line, bounds, promotions, the fields of a line, the progress of a
    long search, and several best lines."""

    def setUp(self):
        self.engine = Uci()
        self.engine.send("setoption name OwnBook value false")

    def tearDown(self):
        self.engine.release()

    def search(self, fen, go):
        """Searches the position in a fresh game; returns its info lines and the bestmove."""
        self.engine.send("ucinewgame")
        self.engine.send("position fen " + fen)
        start = len(self.engine.lines)
        self.engine.send(go)
        best = self.engine.best()
        infos = [INFO.match(l) for l in self.engine.lines[start:] if INFO.match(l)]
        return self.engine.lines[start:], infos, best

    def assert_pv_legal(self, fen, info):
        return replay(fen, info.group("pv").split())

    def test_scores_are_the_side_to_move_s(self):
        cases = (("4k3/pp6/8/8/8/8/3Q2PP/4K3 w - - 0 1", 1), ("4k3/pp1q4/8/8/8/8/6PP/4K3 b - - 0 1", 1),
                 ("4k3/pp1q4/8/8/8/8/6PP/4K3 w - - 0 1", -1), ("4k3/pp6/8/8/8/8/3Q2PP/4K3 b - - 0 1", -1))
        for fen, sign in cases:
            _, infos, _ = self.search(fen, "go depth 4")
            score = infos[-1].group("score")
            self.assertTrue(score.startswith("cp "), fen)
            self.assertGreater(sign * score_value(score), 500, fen)

    def test_mates_are_counted_in_moves_for_the_side_that_mates(self):
        cases = (
            ("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "mate 1", 1),
            ("2r3k1/5ppp/8/8/8/8/3R1PPP/3R2K1 w - - 0 1", "mate 2", 3),
            ("8/3p4/4R3/8/8/7k/5K2/8 w - - 0 1", "mate 4", 7),  # the line outlives its re-search
            ("7k/8/6K1/8/8/8/8/1R5n b - - 0 1", "mate -1", 2),  # every move is mated
            ("k7/2K5/8/8/8/8/8/1R6 b - - 0 1", "mate -1", 2),  # the only move is mated
        )
        for fen, score, length in cases:
            _, infos, best = self.search(fen, "go depth 10")
            final = infos[-1]
            self.assertEqual(final.group("score"), score, fen)
            line = final.group("pv").split()
            self.assertEqual(len(line), length, fen)
            rules = replay(fen, line)
            self.assertTrue(rules.in_check() and not rules.legal_moves(), fen + ": the line ends in mate")
            self.assertEqual(best.group(1), line[0], fen)
            self.assertEqual(best.group(2), line[1] if length > 1 else None, fen)

    def test_a_root_without_a_move_is_scored_before_bestmove_0000(self):
        for fen, score in (("k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", "mate 0"), ("k7/8/1Q6/8/8/8/8/7K b - - 0 1", "cp 0")):
            lines, _, best = self.search(fen, "go depth 3")
            self.assertEqual(best.group(0), "bestmove 0000", fen)
            self.assertEqual(lines[-2], "info depth 0 score " + score, fen)

    def test_a_bound_lies_beyond_the_score_the_window_was_set_around(self):
        # A search that fails high reports a lower bound above the score of the depth before,
        # one that fails low an upper bound below it.
        seen = set()
        for fen in ("8/2P5/8/8/3r4/8/2K5/k7 w - - 0 1", "7k/8/6K1/8/8/8/8/nR6 b - - 0 1"):
            _, infos, _ = self.search(fen, "go depth 6")
            final = {}
            for info in infos:
                depth, bound = int(info.group("depth")), info.group("bound")
                value = score_value(info.group("score"))
                if bound and depth - 1 in final:
                    seen.add(bound)
                    if bound == "lowerbound":
                        self.assertGreater(value, final[depth - 1], info.group(0))
                    else:
                        self.assertLess(value, final[depth - 1], info.group(0))
                elif not bound:
                    final[depth] = value
        self.assertEqual(seen, {"lowerbound", "upperbound"})

    def test_promotions_are_named_as_played(self):
        # Only the rook wins here (a queen stalemates): the move and every line name the piece.
        fen = "8/2P5/8/8/3r4/8/2K5/k7 w - - 0 1"
        _, infos, best = self.search(fen, "go depth 8")
        self.assertEqual(best.group(1), "c7c8r")
        for info in infos:
            self.assert_pv_legal(fen, info)
        self.assertEqual(infos[-1].group("pv").split()[0], "c7c8r")
        # A promotion further down the line: Black queens after any white move.
        fen = "8/8/8/8/8/1K6/p7/1k6 w - - 0 1"
        _, infos, _ = self.search(fen, "go depth 4")
        for info in infos:
            self.assert_pv_legal(fen, info)
        self.assertIn("a2a1q", infos[-1].group("pv").split()[1:])

    def test_info_lines_carry_the_selective_depth_and_the_table_s_fill(self):
        fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"
        _, infos, _ = self.search(fen, "go depth 7")
        for info in infos:
            self.assertGreaterEqual(int(info.group("seldepth")), 1)
            self.assertLessEqual(int(info.group("hashfull")), 1000)
        fills = [int(i.group("hashfull")) for i in infos]
        self.assertEqual(fills, sorted(fills))
        self.assertGreater(fills[-1], fills[0])
        self.assertGreater(max(int(i.group("seldepth")) for i in infos), 7)
        self.engine.send("setoption name Clear Hash")
        _, infos, _ = self.search(fen, "go depth 2")
        self.assertLess(int(infos[0].group("hashfull")), fills[-1])

    def test_a_long_search_tells_its_root_move_about_once_a_second(self):
        moves = "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6".split()
        self.engine.send("position startpos moves " + " ".join(moves))
        start = len(self.engine.lines)
        self.engine.send("go infinite")
        self.engine.read_for(6)
        self.engine.send("stop")
        best = self.engine.best()
        legal = uci_moves(legal_texts(moves))
        self.assertIn(best.group(1), legal)
        times, progress = [], []
        for line in self.engine.lines[start:]:
            info, step = INFO.match(line), PROGRESS.match(line)
            if step:
                progress.append(int(step.group("time")))
                self.assertIn(step.group("currmove"), legal)
                self.assertIn(int(step.group("number")), range(1, len(legal) + 1))
            if info or step:
                times.append(int((info or step).group("time")))
        self.assertGreaterEqual(len(progress), 2, "no currmove lines in a search of six seconds")
        # The times the program reports: a second between currmove lines at least, no more
        # than two between any two lines while the search runs.
        self.assertTrue(all(b - a >= 1000 for a, b in zip(progress, progress[1:])), progress)
        self.assertTrue(all(b - a <= 2000 for a, b in zip(times, times[1:])), times)

    def test_several_best_lines(self):
        moves = ["e2e4", "e7e5", "g1f3"]
        self.engine.send("setoption name MultiPV value 3")
        self.engine.send("position startpos moves " + " ".join(moves))
        start = len(self.engine.lines)
        self.engine.send("go depth 5")
        best = self.engine.best()
        infos = [INFO.match(l) for l in self.engine.lines[start:] if INFO.match(l)]
        rules = legal_texts(moves)
        for depth in range(2, 6):
            # The last three lines of each depth, 1 to 3: three different legal first moves.
            last = {}
            for info in infos:
                if int(info.group("depth")) == depth:
                    last[int(info.group("multipv"))] = info
            self.assertEqual(sorted(last), [1, 2, 3], depth)
            firsts = [last[k].group("pv").split()[0] for k in (1, 2, 3)]
            self.assertEqual(len(set(firsts)), 3, firsts)
            for k in (1, 2, 3):
                self.assertIn(firsts[k - 1], uci_moves(rules))
                play_line = legal_texts(moves)
                for move in last[k].group("pv").split():
                    play_uci(play_line, move)
            self.assertGreaterEqual(score_value(last[2].group("score")), score_value(last[3].group("score")))
        self.assertEqual(best.group(1), last[1].group("pv").split()[0])
        # More lines asked for than there are moves: one a move.
        self.engine.send("setoption name MultiPV value 16")
        lines, infos, _ = self.search("k7/8/2K5/8/8/8/8/7R b - - 0 1", "go depth 3")
        self.assertEqual({int(i.group("multipv")) for i in infos}, {1, 2})
        for value in ("0", "17", "-1", "two"):
            self.engine.send("setoption name MultiPV value " + value)
            self.engine.expect("info string option refused: MultiPV = " + value, timeout=PATIENCE)

    def test_one_best_line_searches_as_the_program_always_has(self):
        # The root captures of this position are ordered as recaptures on the square each
        # was tested on; the count pins that order and the search with a single line.
        fen = "2b3kr/2Q5/3p4/1p4bp/PPn1K3/8/3B1qp1/4R3 b - - 0 28"
        counts = []
        for lines in ("1", "3", "1"):
            self.engine.send("setoption name MultiPV value " + lines)
            _, infos, best = self.search(fen, "go depth 5")
            first = [i for i in infos if i.group("multipv") in (None, "1")]
            counts.append(int(first[-1].group("nodes")))
            self.assertEqual(best.group(1), "c8f5")
            self.assertEqual(first[-1].group("multipv"), None if lines == "1" else "1")
        self.assertEqual(counts[0], 274394)
        self.assertEqual(counts[2], counts[0])
        self.assertGreater(counts[1], counts[0])

    def test_ponderhit_goes_on_thinking(self):
        moves = ["e2e4", "e7e5", "g1f3", "b8c6"]
        self.engine.send("position startpos moves " + " ".join(moves))
        self.engine.send("go ponder depth 30")
        self.engine.expect(lambda l: l.startswith("info depth"), timeout=PATIENCE)
        self.engine.send("ponderhit")
        later = self.engine.read_for(2)
        self.assertFalse(any(l.startswith("bestmove") for l in later), later)
        self.engine.send("stop")
        self.assertIn(self.engine.best().group(1), uci_moves(legal_texts(moves)))

    def test_quit_ends_an_infinite_search(self):
        self.engine.send("position startpos")
        self.engine.send("go infinite")
        self.engine.expect(lambda l: l.startswith("info depth"), timeout=PATIENCE)
        self.engine.send("quit")
        deadline = time.time() + PATIENCE
        while self.engine.proc.poll() is None and time.time() < deadline:
            self.engine.read_for(0.2)
        self.assertEqual(self.engine.proc.poll(), 0, "the program is still thinking after quit")


class Input(unittest.TestCase):
    def test_upper_case_promotion_letters_are_taken(self):
        engine = Uci()
        try:
            moves = "e2e4 d7d5 e4d5 g8f6 f1b5 c7c6 d5c6 b8d7 c6b7 a7a6 b7a8Q".split()
            engine.send("position startpos moves " + " ".join(moves))
            engine.send("go depth 3 searchmoves d8c7")
            self.assertEqual(engine.best().group(1), "d8c7")
            rules = legal_texts([m.lower() for m in moves])
            self.assertEqual(rules.board[56], ("w", "q"))
            self.assertFalse(any(l.startswith("info string") for l in engine.lines), engine.lines)
        finally:
            engine.release()

    def test_searchmoves_without_a_legal_move_searches_every_move(self):
        engine = Uci()
        try:
            engine.send("setoption name OwnBook value false")
            engine.send("position startpos moves e2e4")
            engine.send("go depth 4 searchmoves e2e4 a1a1")
            engine.expect("info string searchmoves names no legal move: all moves are searched", timeout=PATIENCE)
            self.assertIn(engine.best().group(1), uci_moves(legal_texts(["e2e4"])))
        finally:
            engine.release()

    def test_faulty_fens_are_refused_with_the_reason(self):
        engine = Uci()
        try:
            for fen in ("", "8/8/8/8/8/8/8/8 w - - 0 1", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
                        "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                        "rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
                        "4k3/8/8/8/8/8/8/R3K2r b - - 0 1", "P3k3/8/8/8/8/8/8/4K3 w - - 0 1"):
                engine.send("position fen " + fen)
                engine.expect(lambda l: l.startswith("info string position refused: "), timeout=PATIENCE)
                engine.send("go depth 2")
                self.assertEqual(engine.best().group(1), "0000", fen)
        finally:
            engine.release()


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
