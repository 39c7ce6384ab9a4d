"""The clock under a CECP front end, end to end: st and sd (also after level), and the
clocks the front end sends, which already hold a new period's time. The timing lines the
program always prints show each budget."""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

MOVE = re.compile(r"^\(your turn after my (\S+)\)$")
BUDGET = re.compile(r"^Response Time: (-?\d+) cs  Time On Clock: (-?\d+) cs  AddTime: (-?\d+) cs$")
PROGRESS = re.compile(r"^\s*(\d+)[.&+-]?\s")
PATIENCE = 60


class CecpClock(harness.EngineSession):
    opening = ("xboard", "new")

    def reply_to(self, move, patience=PATIENCE):
        """Sends the move; returns the program's move and the seconds it took."""
        start = time.time()
        self.engine.send(move)
        line = self.engine.expect(lambda l: MOVE.match(l) is not None, timeout=patience)
        return MOVE.match(line).group(1), time.time() - start

    def test_a_fixed_time_per_move(self):
        # Before, st was taken for a move: no answer came within 10 s.
        for commands in (["st 1"], ["level 40 5", "st 1"]):
            with self.subTest(commands=commands):
                self.engine.send("new")
                for command in commands:
                    self.engine.send(command)
                _, took = self.reply_to("e2e4")
                self.assertGreaterEqual(took, 0.85)  # a tenth of the second kept for the lag
                self.assertLess(took, 3.0)
                _, took = self.reply_to("d2d4")
                self.assertGreaterEqual(took, 0.85)
                self.assertLess(took, 3.0)
        # A level after st brings the clock back.
        self.engine.send("new")
        self.engine.send("st 1")
        self.engine.send("level 40 5")
        first = len(self.engine.lines)
        self.reply_to("e2e4")
        budgets = [BUDGET.match(l) for l in self.engine.lines[first:] if BUDGET.match(l)]
        self.assertEqual(budgets[0].group(2), "30000")

    def test_a_depth_limit(self):
        for commands in (["sd 4"], ["level 40 5", "sd 4"], ["sd 4", "level 0 2 1"]):
            with self.subTest(commands=commands):
                self.engine.send("new")
                self.engine.send("post")
                for command in commands:
                    self.engine.send(command)
                first = len(self.engine.lines)
                self.reply_to("e2e4")
                depths = [int(PROGRESS.match(l).group(1)) for l in self.engine.lines[first:]
                          if PROGRESS.match(l)]
                self.assertTrue(depths, self.engine.lines[first:])
                self.assertEqual(max(depths), 4, self.engine.lines[first:])
                # Under a time control the clock still runs beside the limit.
                budgets = [BUDGET.match(l) for l in self.engine.lines[first:] if BUDGET.match(l)]
                if "level" in " ".join(commands):
                    self.assertGreater(int(budgets[0].group(2)), 0)

    def test_the_front_ends_clocks_hold_the_new_period(self):
        # Two moves in 10 s, the program White. Before Black's second move (which ends the
        # period) the front end says 19 s: the program's budget is planned on 19 s, not 29.
        self.engine.send("level 2 0:10 0")
        self.engine.send("go")
        self.engine.expect(lambda l: MOVE.match(l) is not None, timeout=PATIENCE)
        self.engine.send("time 950")
        self.engine.send("otim 1000")
        self.reply_to("e7e5")
        self.engine.send("time 1900")
        self.engine.send("otim 1950")
        first = len(self.engine.lines)
        self.reply_to("b8c6")
        budgets = [BUDGET.match(l) for l in self.engine.lines[first:] if BUDGET.match(l)]
        self.assertEqual(budgets[0].group(2), "1900", self.engine.lines[first:])
        self.assertLessEqual(int(budgets[0].group(1)), 1900 * 2 // 3)

    def test_a_fractional_increment(self):
        # 15 s and 0.1 s a move: 75 moves planned, a share of 15 s and half the increment.
        self.engine.send("level 0 0:15 0.1")
        self.engine.send("time 1500")
        self.engine.send("otim 1500")
        first = len(self.engine.lines)
        self.reply_to("e2e4")
        budgets = [BUDGET.match(l) for l in self.engine.lines[first:] if BUDGET.match(l)]
        self.assertEqual(budgets[0].group(1), str(1500 // 75 * 2 // 3 + 5))


if __name__ == "__main__":
    harness.main()
