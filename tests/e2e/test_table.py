"""The transposition table's size end to end: -T and -M, the protocol's memory command and
UCI's Hash, the status line, the memory really held (resident size), sizes refused, and a
size the process cannot have falling back to a smaller table without ending the game."""
import functools
import os
import resource
import subprocess
import unittest

import harness
from harness import Engine

MB = 1 << 20
ENTRIES = {1: 43683, 8: 349518, 64: 2796195, 96: 4194297, 128: 5592398}  # entries for MB


def entries_for(megabytes):
    return ENTRIES[megabytes]


def table_line(entries, megabytes_text):
    return "Transposition table: %d entries for each side to move, %s MB" % (entries, megabytes_text)


@functools.lru_cache(maxsize=None)
def sanitized():
    """The sanitizer build reserves address space of its own and keeps freed memory for a
    while: resident sizes and address-space limits mean nothing there."""
    with open(harness.BINARY, "rb") as handle:
        return b"__asan_init" in handle.read()


def resident(engine):
    with open("/proc/%d/status" % engine.proc.pid) as handle:
        for line in handle:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) * 1024
    raise AssertionError("no VmRSS")


def status_table(engine):
    engine.send("status")
    return engine.expect(lambda l: l.startswith("Transposition table:"))


class Sizes(unittest.TestCase):
    def test_options_and_the_memory_command_set_the_size_shown(self):
        cases = [
            ((), [], table_line(2796195, "64.0")),
            (("-T", "8001"), [], table_line(8001, "0.2")),
            (("-T", "100"), [], table_line(8001, "0.2")),
            (("-M", "1"), [], table_line(43683, "1.0")),
            (("-M", "8", "-T", "20000"), [], table_line(20000, "0.5")),  # the last one counts
            (("-T", "20000", "-M", "8"), [], table_line(349518, "8.0")),
            (("-T", "8001"), ["memory 8"], table_line(349518, "8.0")),
            (("-M", "8"), ["memory 1", "new"], table_line(43683, "1.0")),  # kept by a new game
        ]
        for args, commands, expected in cases:
            out, err, status = harness.run("\n".join(commands + ["status", "quit"]) + "\n",
                                           args=args)
            self.assertEqual(status, 0, (args, err))
            lines = [l for l in out.splitlines() if l.startswith("Transposition table:")]
            self.assertEqual(lines, [expected], (args, commands))

    def test_sizes_out_of_range_are_refused_and_change_nothing(self):
        refused = harness.language_texts()[113]
        for args in (("-M", "0"), ("-M", "32769"), ("-M", "abc"), ("-M", "-5"),
                     ("-T", "1431655759")):
            out, err, status = harness.run("quit\n", args=args)
            self.assertEqual((status, err.startswith(refused)), (1, True), (args, err))
        out, err, status = harness.run("quit\n", args=("-M", "32768", "-v"))  # the largest is read
        self.assertEqual(status, 1)
        self.assertFalse(err.startswith(refused), err)
        words = ["0", "-5", "abc", "32769", "8 MB", ""]
        out, err, status = harness.run(
            "".join("memory %s\n" % w for w in words) + "status\nquit\n", args=("-M", "1"))
        self.assertEqual(status, 0)
        errors = [l for l in out.splitlines() if l.startswith("Error (table size")]
        self.assertEqual(errors, ["Error (table size from 1 to 32768 MB): %s" % w for w in words])
        self.assertIn(table_line(43683, "1.0"), out.splitlines())

    def test_protover_announces_memory_before_done(self):
        out, _, _ = harness.run("xboard\nprotover 2\nquit\n")
        features = [l for l in out.splitlines() if l.startswith("feature ")]
        self.assertEqual(features[-3:], ["feature memory=1", "feature smp=1", "feature done=1"])


class Memory(unittest.TestCase):
    """The table's memory is held from its allocation on, and given back by a smaller one."""

    def test_the_table_is_resident_from_the_start_and_a_new_size_at_once(self):
        engine = Engine(args=("-M", "96"))
        try:
            self.assertEqual(status_table(engine), table_line(entries_for(96), "96.0"))
            self.assertGreater(resident(engine), 96 * MB)
            engine.send("memory 8")
            self.assertEqual(status_table(engine), table_line(entries_for(8), "8.0"))
            if not sanitized():
                self.assertLess(resident(engine), 64 * MB)
            engine.send("memory 128")
            self.assertEqual(status_table(engine), table_line(entries_for(128), "128.0"))
            self.assertGreater(resident(engine), 128 * MB)
            # The game goes on with the new table.
            engine.send("depth 3")
            engine.send("e4")
            engine.expect(lambda l: l.startswith("1. ... "))
            engine.send("quit")
            self.assertEqual(engine.close(), 0)
        finally:
            engine.release()

    def check_uci_keeps_the_command_line_size(self, args, first_lines):
        engine = Engine(args=args)
        try:
            for line in first_lines:
                engine.send(line)
            engine.expect("uciok")
            engine.send("isready")
            engine.expect("readyok")
            self.assertGreater(resident(engine), 96 * MB, args)
            for value in ("0", "-5", "abc", "32769", ""):
                engine.send("setoption name Hash value %s" % value)
                engine.send("isready")
                refusal = engine.expect(lambda l: l.startswith("info string") or l == "readyok")
                self.assertTrue(refusal.startswith("info string option refused: Hash"), (value, refusal))
                engine.expect("readyok")
            self.assertGreater(resident(engine), 96 * MB, "a refused Hash changed the table")
            engine.send("setoption name Hash value 2")
            engine.send("isready")
            engine.expect("readyok")
            if not sanitized():
                self.assertLess(resident(engine), 64 * MB)
            engine.send("position startpos moves e2e4")
            engine.send("go depth 3")
            engine.expect(lambda l: l.startswith("bestmove "))
            engine.send("quit")
            self.assertEqual(engine.close(), 0)
        finally:
            engine.release()

    def test_uci_keeps_the_command_line_table_until_hash_is_set(self):
        self.check_uci_keeps_the_command_line_size(("-u", "-M", "100"), ["uci"])
        self.check_uci_keeps_the_command_line_size(("-T", "4400000"), ["uci"])  # uci as first line

    def test_uci_hash_sets_the_size(self):
        engine = Engine(args=("-u", "-M", "1"))
        try:
            engine.send("uci")
            handshake = []
            while not handshake or handshake[-1] != "uciok":
                handshake.append(engine.expect(lambda l: True))
            self.assertIn("option name Hash type spin default 64 min 1 max 32768", handshake)
            engine.send("setoption name Hash value 128")
            engine.send("isready")
            engine.expect("readyok")
            self.assertGreater(resident(engine), 128 * MB)
            engine.send("quit")
            self.assertEqual(engine.close(), 0)
        finally:
            engine.release()


class Fallback(unittest.TestCase):
    """Within an address space of 400 MB, 1024 MB cannot be had: the table halves until it
    fits, says so in one line, and the game goes on; the same for a memory command in play."""

    LIMIT = 400 * MB

    def setUp(self):
        if sanitized():
            self.skipTest("the sanitizer build cannot run within a small address space")

    def engine(self, args):
        engine = Engine.__new__(Engine)
        engine.workdir = harness.make_workdir()

        def limit():
            resource.setrlimit(resource.RLIMIT_AS, (self.LIMIT, self.LIMIT))

        engine.proc = subprocess.Popen([harness.BINARY, *args], stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                       cwd=engine.workdir, preexec_fn=limit)
        os.set_blocking(engine.proc.stdout.fileno(), False)
        engine.pending, engine.lines, engine.cursor = b"", [], 0
        return engine

    def test_a_size_that_cannot_be_had_falls_back_without_ending_the_game(self):
        engine = self.engine(("-M", "1024"))
        try:
            told = engine.expect(lambda l: l.startswith("Transposition table:"))
            self.assertTrue(told.startswith("Transposition table: 1024.0 MB could not be had; it holds "),
                            told)
            shown = status_table(engine)
            entries = int(shown.split()[2])
            self.assertTrue(8001 <= entries < 1024 * MB // 24, shown)
            self.assertIn(shown[len("Transposition table: "):], told)
            engine.send("depth 2")
            engine.send("e4")
            engine.expect(lambda l: l.startswith("1. ... "))
            engine.send("memory 2048")
            told = engine.expect(lambda l: l.startswith("Transposition table:"))
            self.assertTrue(told.startswith("Transposition table: 2048.0 MB could not be had"), told)
            engine.send("d4")
            engine.expect(lambda l: l.startswith("2. ... "))
            engine.send("quit")
            self.assertEqual(engine.close(), 0)
        finally:
            engine.release()


if __name__ == "__main__":
    harness.main()
