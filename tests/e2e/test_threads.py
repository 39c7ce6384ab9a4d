"""Parallel search end to end: -j, CECP's cores and its smp feature, UCI's Threads and the
status line set and show the count; a search on N threads keeps N threads at work;
stop, quit, the end of input, SIGINT, ?, a move typed while thinking in the background and new
end a threaded search at once, UCI's ponderhit turns it into the program's own, and play goes
on."""
import os
import re
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import Engine  # noqa: E402

# Generous: a stopped search answers within a fraction of a second on an idle machine.
MOMENT = 5
PATIENCE = 60
# Out of the book: moves no opening line plays.
OFF_BOOK = ["a2a3", "h7h6", "h2h3", "a7a6"]
MOVE = re.compile(r"^\d+\. \.\.\. (\S+)$")  # the program's move as a front end reads it
BESTMOVE = re.compile(r"^bestmove (\S+)")
BACKGROUND = "Background - Response Time: 9999999 cs"
# Quiet moves for White, tried in turn until the program takes one.
WHITE_MOVES = ["g1f3", "b1c3", "d2d3", "a2a3", "h2h3", "b2b3", "g2g3", "c2c3", "f2f3", "a2a4"]


def threads_line(count):
    return harness.printed(harness.language_texts()[380], count).rstrip("\n")


def thread_seconds(engine):
    """Processor time each thread of the program has used so far, by thread id."""
    times = {}
    task = "/proc/%d/task" % engine.proc.pid
    for tid in os.listdir(task):
        try:
            with open(os.path.join(task, tid, "stat")) as handle:
                fields = handle.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        times[tid] = (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    return times


def threads_that_worked(before, after):
    """The threads that took processor time between the two readings: on a busy machine
    each gets less than a core, but each searching thread gets some."""
    return sum(1 for tid, seconds in after.items() if seconds - before.get(tid, 0.0) >= 0.1)


def end(test, engine):
    engine.send("quit")
    test.assertEqual(engine.close(), 0)


class Count(unittest.TestCase):
    def test_set_by_the_command_line_and_by_cores_shown_by_status(self):
        cases = [
            ((), [], 1),
            (("-j", "8"), [], 8),
            (("-j", "64"), [], 64),
            ((), ["cores 4"], 4),
            (("-j", "2"), ["cores 0"], 2),  # refused: the count stays
            (("-j", "2"), ["cores 65"], 2),
            ((), ["cores four"], 1),
            ((), ["cores 64"], 64),  # the most
            ((), ["cores +2"], 2),
            ((), ["cores \t3 \t\r"], 3),  # blanks around the count
            (("-j", "2"), ["cores 3x"], 2),
            (("-j", "2"), ["cores 3\v"], 2),  # only space, tab and carriage return after it
            (("-j", "3"), ["new"], 3),  # a new game keeps it
        ]
        for args, commands, count in cases:
            with self.subTest(args=args, commands=commands):
                out, err, status = harness.run("\n".join(commands + ["status", "quit"]) + "\n", args=args)
                self.assertEqual(status, 0, err)
                self.assertIn(threads_line(count), out.splitlines())

    def test_a_count_out_of_range_is_refused(self):
        for value in ("0", "65", "many"):
            with self.subTest(value=value):
                out, err, status = harness.run("quit\n", args=("-j", value))
                self.assertEqual(status, 1)
                self.assertIn("  -j n ", err)
        out, _, _ = harness.run("cores 0\ncores 99\nquit\n")
        lines = out.splitlines()
        for value in ("0", "99"):
            self.assertIn(harness.printed(harness.language_texts()[382], 1, 64, value).rstrip("\n"), lines)

    def test_cecp_announces_smp_before_done_the_rest_unchanged(self):
        out, _, status = harness.run("xboard\nprotover 2\nquit\n")
        self.assertEqual(status, 0)
        features = [l for l in out.splitlines() if l.startswith("feature ")]
        self.assertEqual(features[-4:], ["feature pause=0", "feature memory=1", "feature smp=1",
                                         "feature done=1"])
        self.assertEqual(features[0], "feature ping=0")
        self.assertEqual(len(features), 16)

    def test_uci_offers_threads_and_refuses_counts_out_of_range(self):
        engine = Engine()
        try:
            engine.send("uci")
            engine.expect("option name Threads type spin default 1 min 1 max 64", timeout=PATIENCE)
            engine.expect("uciok", timeout=PATIENCE)
            for value in ("0", "65", "x"):
                engine.send("setoption name Threads value " + value)
                engine.expect("info string option refused: Threads = " + value, timeout=PATIENCE)
            engine.send("setoption name Threads value 64")
            engine.send("isready")
            self.assertEqual(engine.expect(lambda l: l == "readyok" or l.startswith("info string"),
                                           timeout=PATIENCE), "readyok")
            end(self, engine)
        finally:
            engine.release()


class Searching(unittest.TestCase):
    def test_cecp_cores_4_thinks_on_four_threads(self):
        engine = Engine()
        try:
            for line in ["xboard", "protover 2", "cores 4", "new", "force", *OFF_BOOK[:3], "st 4"]:
                engine.send(line)
            engine.expect("feature done=1", timeout=PATIENCE)
            time.sleep(0.5)
            before = thread_seconds(engine)
            engine.send("go")
            engine.expect(lambda l: MOVE.match(l) is not None, timeout=PATIENCE)
            self.assertEqual(threads_that_worked(before, thread_seconds(engine)), 4)
            end(self, engine)
        finally:
            engine.release()

    def test_uci_threads_4_thinks_on_four_threads(self):
        engine = Engine()
        try:
            for line in ["uci", "setoption name Threads value 4", "setoption name OwnBook value false",
                         "isready"]:
                engine.send(line)
            engine.expect("readyok", timeout=PATIENCE)
            before = thread_seconds(engine)
            engine.send("position startpos moves e2e4 c7c5")
            engine.send("go movetime 3000")
            engine.expect(lambda l: l.startswith("bestmove"), timeout=PATIENCE)
            self.assertEqual(threads_that_worked(before, thread_seconds(engine)), 4)
            end(self, engine)
        finally:
            engine.release()

    def infinite_on_8_threads(self):
        engine = Engine()
        for line in ["uci", "setoption name Threads value 8", "setoption name OwnBook value false",
                     "position startpos moves d2d4 g8f6", "go infinite"]:
            engine.send(line)
        engine.expect(lambda l: l.startswith("info depth 6"), timeout=PATIENCE)
        return engine

    def searched(self, threads, go):
        """The nodes of a UCI search (go, its limits) on the given threads, as its last info
        line shows them, and the processor seconds all threads of the program spent on it."""
        engine = Engine()
        try:
            for line in ["uci", "setoption name Threads value %d" % threads,
                         "setoption name OwnBook value false", "isready"]:
                engine.send(line)
            engine.expect("readyok", timeout=PATIENCE)
            before = sum(thread_seconds(engine).values())
            engine.send("position startpos moves e2e4 c7c5 g1f3")
            engine.send("go " + go)
            engine.expect(lambda l: l.startswith("bestmove"), timeout=PATIENCE)
            seconds = sum(thread_seconds(engine).values()) - before
            infos = [l for l in engine.lines if l.startswith("info depth")]
            nodes = int(re.search(r" nodes (\d+) nps (\d+) ", infos[-1]).group(1))
            end(self, engine)
            return nodes, seconds
        finally:
            engine.release()

    def test_uci_reports_the_nodes_of_all_threads(self):
        # Per processor second every thread takes up about as many moves as one thread alone:
        # the program's thread alone would account for a quarter of four threads' time. The
        # rate is a ratio of counts to processor time, so waiting for a core does not move it,
        # but threads sharing caches and cores on a busy machine do: a sanitizer build under
        # the whole suite's load was seen at 0.58 of one thread's rate. Counting the main
        # thread alone gives at most 0.25, so the bound sits between the two.
        # The depth is the first that keeps one thread busy for half a second in this build.
        for depth in range(5, 10):
            nodes, seconds = self.searched(1, "depth %d" % depth)
            if seconds >= 0.5:
                break
        alone = nodes / max(seconds, 0.01)
        nodes, seconds = self.searched(4, "depth %d" % depth)
        self.assertGreater(seconds, 0.5)
        self.assertGreater(nodes / seconds, 0.35 * alone, (nodes, seconds, alone))
        # A limit of nodes counts the moves of all threads too: four threads stop after
        # about the processor time one thread spends on them (up to twice that when they
        # slow each other down), not four times that or more.
        limit = int(alone * 0.5)
        nodes, seconds = self.searched(4, "nodes %d" % limit)
        self.assertLess(seconds, 3.5 * limit / alone, (nodes, seconds, alone))

    def test_stop_quit_and_end_of_input_end_a_search_on_8_threads_at_once(self):
        for how in ("stop", "quit", "end of input"):
            with self.subTest(how=how):
                engine = self.infinite_on_8_threads()
                try:
                    time.sleep(1.0)
                    sent = time.time()
                    if how == "stop":
                        engine.send("stop")
                        best = BESTMOVE.match(engine.expect(lambda l: l.startswith("bestmove"), timeout=PATIENCE))
                        self.assertLess(time.time() - sent, MOMENT)
                        self.assertRegex(best.group(1), r"^[a-h][1-8][a-h][1-8]$")
                        # The program goes on: a second search on the same threads.
                        engine.send("go depth 4")
                        engine.expect(lambda l: l.startswith("bestmove"), timeout=PATIENCE)
                        end(self, engine)
                    else:
                        if how == "quit":
                            engine.send("quit")
                        self.assertEqual(engine.close(timeout=MOMENT), 0)
                        self.assertLess(time.time() - sent, MOMENT)
                finally:
                    engine.release()

    def test_uci_ponder_then_ponderhit_and_ponder_then_stop_on_4_threads(self):
        engine = Engine()
        try:
            for line in ["uci", "setoption name Threads value 4", "setoption name OwnBook value false",
                         "isready"]:
                engine.send(line)
            engine.expect("readyok", timeout=PATIENCE)
            for ending in ("ponderhit", "stop"):
                engine.send("position startpos moves e2e4 e7e5 g1f3")
                engine.send("go ponder wtime 4000 btime 4000")
                engine.expect(lambda l: l.startswith("info depth 5"), timeout=PATIENCE)
                time.sleep(0.5)
                self.assertFalse(any(l.startswith("bestmove") for l in engine.lines[engine.cursor:]))
                sent = time.time()
                engine.send(ending)
                best = BESTMOVE.match(engine.expect(lambda l: l.startswith("bestmove"), timeout=PATIENCE))
                self.assertRegex(best.group(1), r"^[a-h][1-8][a-h][1-8]$")
                if ending == "stop":
                    self.assertLess(time.time() - sent, MOMENT)
            end(self, engine)
        finally:
            engine.release()

    def test_sigint_and_question_mark_end_a_console_search_on_8_threads_at_once(self):
        for how in ("SIGINT", "?"):
            with self.subTest(how=how):
                engine = Engine(args=("-j", "8", "30"))
                try:
                    engine.send("e2e4")
                    engine.expect(lambda l: l.startswith("Response Time: 2970 cs"), timeout=PATIENCE)
                    time.sleep(1.0)
                    sent = time.time()
                    if how == "SIGINT":
                        engine.signal(signal.SIGINT)
                    else:
                        engine.send("?")
                    engine.expect(lambda l: MOVE.match(l) is not None, timeout=PATIENCE)
                    self.assertLess(time.time() - sent, MOMENT)
                    end(self, engine)
                finally:
                    engine.release()

    def test_thinking_in_the_background_on_4_threads_ends_with_the_move_and_with_new(self):
        # One second a move; the program thinks on the opponent's time on four threads.
        engine = Engine(args=("-j", "4", "1"))
        try:
            for line in ("hard", "e2e4"):
                engine.send(line)
            engine.expect(lambda l: MOVE.match(l) is not None and l.startswith("1."), timeout=PATIENCE)
            engine.expect(BACKGROUND, timeout=PATIENCE)
            time.sleep(1.5)
            for reply in WHITE_MOVES:
                sent = time.time()
                engine.send(reply)
                line = engine.expect(lambda l: l.startswith("2. ") or l.startswith("Illegal move"),
                                     timeout=PATIENCE)
                if not line.startswith("Illegal move"):
                    break
            else:
                raise AssertionError("no reply taken:\n" + "\n".join(engine.lines[-40:]))
            engine.expect(lambda l: MOVE.match(l) is not None and l.startswith("2."), timeout=PATIENCE)
            self.assertLess(time.time() - sent, 1 + MOMENT)
            engine.expect(BACKGROUND, timeout=PATIENCE)
            time.sleep(1.0)
            engine.send("new")
            engine.send("e2e4")
            engine.expect(lambda l: MOVE.match(l) is not None and l.startswith("1."), timeout=PATIENCE)
            end(self, engine)
        finally:
            engine.release()

if __name__ == "__main__":
    harness.main()
