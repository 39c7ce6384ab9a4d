"""The two signals a front end sends, end to end: SIGINT cuts the program's thinking short (on
its own time and on the opponent's) and play goes on; SIGTERM ends the program at once with
status 0, whatever it is doing."""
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
# Quiet moves for White, tried in turn until the program takes one: at least one of them is
# legal in any opening position that is not check.
WHITE_MOVES = ["g1f3", "b1c3", "d2d3", "a2a3", "h2h3", "b2b3", "g2g3", "c2c3", "f2f3", "a2a4",
               "h2h4", "e1e2", "e1d1", "e1f1"]
# Generous: a stopped search answers within a fraction of a second, the full budget is 30 s.
MOMENT = 10


def play_white(engine, number, avoid=()):
    """Plays the first move of WHITE_MOVES the program accepts as White's move `number`."""
    for move in WHITE_MOVES:
        if move in avoid:
            continue
        engine.send(move)
        echo = "%d. %s" % (number, move)
        if engine.expect(lambda l: l == echo or l.startswith("Illegal move")) == echo:
            return move
    raise AssertionError("no quiet move was legal:\n" + "\n".join(engine.lines[-40:]))


def interrupt_and_time_the_answer(engine, number):
    """Sends SIGINT into the running search; returns the seconds until the move came."""
    time.sleep(1.0)
    sent = time.time()
    engine.signal(signal.SIGINT)
    line = engine.expect(lambda l: ANNOUNCED.match(l) is not None, timeout=40)
    elapsed = time.time() - sent
    assert int(ANNOUNCED.match(line).group(1)) == number, line
    return elapsed


def end_with_quit(test, engine):
    engine.send("quit")
    engine.expect(lambda l: l.endswith(". quit"))
    test.assertEqual(engine.close(), 0)


class Interrupt(unittest.TestCase):
    def test_each_search_ends_at_once_and_play_goes_on(self):
        # Three moves in a row: the handler stays in force from one search to the next.
        engine = Engine(args=("30",))
        try:
            for number in (1, 2, 3):
                if number == 1:
                    engine.send("e2e4")
                    engine.expect("1. e2e4")
                else:
                    play_white(engine, number)
                engine.expect(lambda l: l.startswith("Response Time: 2970 cs"))
                self.assertLess(interrupt_and_time_the_answer(engine, number), MOMENT)
            end_with_quit(self, engine)
        finally:
            engine.release()

    def background_interrupt_then_reply(self, reply_is_hint):
        """Thinking on the opponent's time, interrupted: the program must stay alive, take
        the next move and answer it with a search of its own time (and, being allowed to
        think in the background, go on doing so)."""
        engine = Engine(args=("30",))
        try:
            for line in ("hard", "post", "e2e4"):
                engine.send(line)
            engine.expect("1. e2e4")
            engine.expect(lambda l: l.startswith("Response Time: 2970 cs"))
            interrupt_and_time_the_answer(engine, 1)
            hint = engine.expect(lambda l: l.startswith("Hint: "))[len("Hint: "):]
            engine.expect(BACKGROUND)
            time.sleep(1.0)
            engine.signal(signal.SIGINT)
            time.sleep(1.5)
            self.assertIsNone(engine.proc.poll(), "the interrupt ended the program")
            if reply_is_hint:
                engine.send(hint)
                engine.expect("2. " + hint)
            else:
                play_white(engine, 2, avoid=(hint,))
            engine.expect(lambda l: l.startswith("Response Time: 2970 cs"))
            self.assertLess(interrupt_and_time_the_answer(engine, 2), MOMENT)
            engine.expect(BACKGROUND)
            end_with_quit(self, engine)
        finally:
            engine.release()

    def test_during_background_thinking_then_the_expected_reply(self):
        self.background_interrupt_then_reply(reply_is_hint=True)

    def test_during_background_thinking_then_another_reply(self):
        self.background_interrupt_then_reply(reply_is_hint=False)


class Terminate(unittest.TestCase):
    def terminate(self, engine):
        sent = time.time()
        engine.signal(signal.SIGTERM)
        try:
            engine.proc.wait(timeout=MOMENT)
        except Exception:
            raise AssertionError("SIGTERM did not end the program")
        self.assertLess(time.time() - sent, MOMENT)
        self.assertEqual(engine.proc.returncode, 0)

    def test_ends_the_program_at_once_with_status_0(self):
        # (name, arguments, lines to send, line that shows the program is where we want it)
        cases = [
            ("idle at start-up", (), [], lambda l: l.startswith("Velmarch chess")),
            ("idle between commands", (), ["bd"], lambda l: l.startswith("Clocks:")),
            ("searching", ("30",), ["e2e4"], lambda l: l.startswith("Response Time: 2970 cs")),
            ("thinking in the background", ("1",), ["hard", "e2e4"], lambda l: l == BACKGROUND),
        ]
        for name, args, lines, ready in cases:
            with self.subTest(name):
                engine = Engine(args=args)
                try:
                    for line in lines:
                        engine.send(line)
                    engine.expect(ready, timeout=60)
                    time.sleep(0.5)
                    self.terminate(engine)
                finally:
                    engine.release()


if __name__ == "__main__":
    harness.main()
