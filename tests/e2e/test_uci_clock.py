"""The clock under UCI, end to end: movetime honoured to the centisecond, a go without the
side to move's clock answered after a short fixed time, depth and nodes as the only limits,
and info times read from the same clock. Times are checked from below (the program may not
answer early) and with a generous ceiling (the machine is shared)."""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

BESTMOVE = re.compile(r"^bestmove \S+")
INFO = re.compile(r"^info depth (\d+) .*?nodes (\d+) .*?time (\d+)")
PATIENCE = 60
MIDDLEGAME = "position fen r2q1rk1/pp1bbppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R1BQ1RK1 w - - 0 10"


class UciClock(harness.EngineSession):
    opening = ("uci",)

    def setUp(self):
        super().setUp()
        self.engine.expect("uciok")

    def go(self, command, position=MIDDLEGAME, patience=PATIENCE):
        """The go's info lines and the seconds until its bestmove."""
        self.engine.send(position)
        self.engine.send("isready")
        self.engine.expect("readyok")
        start = time.time()
        self.engine.send(command)
        first = len(self.engine.lines)
        self.engine.expect(lambda l: BESTMOVE.match(l) is not None, timeout=patience)
        took = time.time() - start
        infos = [INFO.match(l) for l in self.engine.lines[first:] if INFO.match(l)]
        return infos, took

    def test_movetime_is_used_and_not_passed(self):
        for milliseconds in (100, 300, 1000):
            with self.subTest(movetime=milliseconds):
                infos, took = self.go("go movetime %d" % milliseconds)
                # A whole-second clock answered anywhere from 0.05 s to 0.97 s.
                self.assertGreaterEqual(took, 0.95 * milliseconds / 1000)
                self.assertLess(took, milliseconds / 1000 + 2.0)
                # Info times are read off the same clock, so none is later than the bestmove
                # (a slow build may pass the time by a clock check's 4000 moves).
                for info in infos:
                    self.assertLessEqual(int(info.group(3)), took * 1000 + 50)

    def test_a_tenth_of_a_second_is_not_cut_short(self):
        # Two readings of a centisecond clock may differ by one more than the milliseconds
        # between them: measured from the millisecond the interval began, none ends early.
        for _ in range(12):
            _, took = self.go("go movetime 100")
            self.assertGreaterEqual(took, 0.095)
            self.assertLess(took, 2.0)

    def test_info_time_is_read_to_the_centisecond(self):
        infos, took = self.go("go movetime 2000")
        times = [int(info.group(3)) for info in infos]
        self.assertTrue(any(t % 1000 != 0 for t in times), times)
        self.assertLessEqual(max(times), took * 1000 + 50)
        # The rate is the nodes over that same time (a whole-second clock once gave
        # "time 1000 nps 1922737" for 255 ms at 7.5 M/s).
        for line in self.engine.lines:
            found = re.match(r"^info depth \d+ .*?nodes (\d+) nps (\d+) .*?time (\d+)", line)
            if found and int(found.group(3)) >= 50:
                nodes, nps, ms = map(int, found.groups())
                self.assertAlmostEqual(nps, nodes * 1000 // ms, delta=nps // 100 + 1, msg=line)

    def test_a_go_without_the_clock_of_the_side_to_move_searches_a_second(self):
        # White is to move in each.
        for command in ("go btime 1000", "go winc 1000", "go wtime abc", "go"):
            with self.subTest(command=command):
                infos, took = self.go(command)
                self.assertGreaterEqual(took, 0.95)
                self.assertLess(took, 5.0)

    def test_a_short_clock_is_still_searched(self):
        # A second on the clock: a whole-second clock less a second left nothing.
        infos, took = self.go("go wtime 1000 btime 1000 winc 100 binc 100")
        # The budget is some 50 ms: a program built fast reaches the third iteration in it, a
        # sanitizer build may still be in the second, but has searched for a good part of it.
        deepest = max(int(i.group(1)) for i in infos)
        searched = int(infos[-1].group(3))
        self.assertTrue(deepest >= 3 or searched >= 20, (deepest, searched))
        self.assertLess(took, 1.0)

    def test_depth_and_nodes(self):
        for plies in (1, 3):
            with self.subTest(depth=plies):
                infos, _ = self.go("go depth %d" % plies)
                self.assertEqual(int(infos[-1].group(1)), plies)
                self.assertTrue(all(int(i.group(1)) <= plies for i in infos))
        for moves in (10000, 100000):
            with self.subTest(nodes=moves):
                infos, _ = self.go("go nodes %d" % moves)
                counted = int(infos[-1].group(2))
                self.assertGreaterEqual(counted, moves)
                self.assertLessEqual(counted, moves * 1.01)


if __name__ == "__main__":
    harness.main()
