"""Resources over a long session, end to end: games saved and loaded a hundred times (also
damaged and missing ones, positions and list files) leave the program with the same open
descriptors, and the game comes back unchanged every time."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Engine  # noqa: E402
import harness  # noqa: E402
import unittest  # noqa: E402

ROUNDS = 100
OPENING = ["e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5c6", "d7c6", "e1g1", "f7f6"]


def open_descriptors(pid):
    """The program's open descriptors with what each refers to."""
    found = {}
    base = "/proc/%d/fd" % pid
    for entry in os.listdir(base):
        try:
            found[int(entry)] = os.readlink(os.path.join(base, entry))
        except OSError:
            pass  # closed while we looked
    return found


class FileHandles(unittest.TestCase):
    def board(self, engine):
        """The board as the program prints it; also waits until the commands before it ran."""
        engine.send("bd")
        engine.expect(lambda l: l.startswith("Clocks:"))
        return [engine.expect(lambda l: True) for _ in range(8)]

    def test_hundred_saves_and_loads_leave_no_descriptor_open(self):
        # With the book, whose binary file stays open for the whole session.
        engine = Engine(args=("-l", "game.lst"), book=True)
        try:
            engine.send("force")
            for move in OPENING:
                engine.send(move)
            engine.send("save")
            engine.send("full.gam")
            engine.expect(harness.language_texts()[70])
            played = self.board(engine)
            with open(os.path.join(engine.workdir, "full.gam")) as saved:
                lines = saved.read().splitlines(keepends=True)
            with open(os.path.join(engine.workdir, "short.gam"), "w") as short:
                short.writelines(lines[:9])  # ends inside the board
            with open(os.path.join(engine.workdir, "good.pos"), "w") as good:
                good.write("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR b\n")
            with open(os.path.join(engine.workdir, "bad.pos"), "w") as bad:
                bad.write("rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w\n")

            # (command, file name): every path through the game and position readers.
            session = [("get", "full.gam"), ("save", "round.gam"), ("get", "round.gam"),
                       ("get", "short.gam"), ("get", "missing.gam"), ("getpos", "good.pos"),
                       ("getpos", "bad.pos"), ("getpos", "missing.pos"), ("list", None),
                       ("save", "no/such/dir/x.gam"), ("get", "full.gam")]
            baseline = None
            for number in range(1, ROUNDS + 1):
                for command, name in session:
                    engine.send(command)
                    if name is not None:
                        engine.send(name)
                board = self.board(engine)
                if number % 10 == 1 or number == ROUNDS:
                    self.assertEqual(board, played, "round %d: the loaded game differs" % number)
                    descriptors = open_descriptors(engine.proc.pid)
                    if baseline is None:
                        baseline = descriptors
                    self.assertEqual(descriptors, baseline, "round %d: descriptors differ" % number)
            with open(os.path.join(engine.workdir, "round.gam")) as again:
                self.assertEqual(again.read().splitlines(keepends=True), lines)
            # Every command of every round ran and reported as it should.
            self.assertEqual(engine.lines.count(harness.language_texts()[70]), ROUNDS + 1)
            self.assertEqual(engine.lines.count(harness.language_texts()[48]), ROUNDS)
            self.assertEqual(sum("is damaged" in l for l in engine.lines), 2 * ROUNDS)
            self.assertTrue(os.path.exists(os.path.join(engine.workdir, "game.lst")))
            engine.send("quit")
            engine.expect(lambda l: l.endswith(". quit"))
            self.assertEqual(engine.close(), 0)
            self.assertEqual(engine.proc.stderr.read().count(b"ERROR: "), 0)
        finally:
            engine.release()



if __name__ == "__main__":
    harness.main()
