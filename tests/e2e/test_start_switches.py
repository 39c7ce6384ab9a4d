"""The search switches of the command line (+p, -E, -e) across new games. Under UCI nothing
else can set them, so they hold for the whole run: a search after ucinewgame is the search of
the first game. At the console and under CECP a new game resets them, as it resets the
commands that toggle them; xboard sends new before every game. The node counts of a fixed
depth tell which switches the search ran with."""
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Engine  # noqa: E402
import harness  # noqa: E402

PATIENCE = 60  # seconds any answer may take on a busy machine
# go depth 5 from the starting position, without a book: nodes and the move chosen.
UCI_DEFAULT = (7875, "d2d4")
UCI_WITH = {"+p": (8491, "e2e4"), "-E": (7682, "d2d4"), "-e": (6278, "d2d4")}
CONSOLE_NODES = re.compile(r"^Generated \d+, nodes (\d+),")


class Uci(unittest.TestCase):
    def search(self, engine):
        engine.send("position startpos")
        engine.send("go depth 5")
        engine.expect(lambda l: l.startswith("bestmove"), PATIENCE)
        info = [l for l in engine.lines if l.startswith("info depth 5 ")][-1]
        best = engine.lines[engine.cursor - 1].split()[1]
        return int(re.search(r" nodes (\d+) ", info).group(1)), best

    def searches_of_two_games(self, args, handshake="uci"):
        engine = Engine(args=args)
        try:
            engine.send(handshake)
            engine.expect("uciok", PATIENCE)
            first = self.search(engine)
            engine.send("ucinewgame")
            engine.send("isready")
            engine.expect("readyok", PATIENCE)
            second = self.search(engine)
            engine.send("quit")
            self.assertEqual(engine.close(), 0)
        finally:
            engine.release()
        return first, second

    def test_a_switch_of_the_command_line_holds_after_ucinewgame(self):
        for switch, figures in UCI_WITH.items():
            with self.subTest(switch=switch):
                self.assertEqual(self.searches_of_two_games([switch, "-u"]), (figures, figures))

    def test_the_same_when_the_first_line_is_uci(self):
        figures = UCI_WITH["+p"]
        self.assertEqual(self.searches_of_two_games(["+p"]), (figures, figures))

    def test_without_switches_both_games_search_alike(self):
        self.assertEqual(self.searches_of_two_games(["-u"]), (UCI_DEFAULT, UCI_DEFAULT))


class Console(unittest.TestCase):
    def nodes_of_reply(self, engine):
        engine.send("sd 3")
        engine.send("e2e4")
        return int(CONSOLE_NODES.match(engine.expect(CONSOLE_NODES.match, PATIENCE)).group(1))

    def replies_of_two_games(self, args):
        engine = Engine(args=args)
        try:
            engine.send("post")
            first = self.nodes_of_reply(engine)
            engine.send("new")
            second = self.nodes_of_reply(engine)
            engine.send("quit")
            self.assertEqual(engine.close(), 0)
        finally:
            engine.release()
        return first, second

    def test_new_resets_the_switches_of_the_command_line(self):
        plain, _ = self.replies_of_two_games([])
        with_pvs, after_new = self.replies_of_two_games(["+p"])
        self.assertNotEqual(with_pvs, plain)
        self.assertEqual(after_new, plain)


if __name__ == "__main__":
    harness.main()
