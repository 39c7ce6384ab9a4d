"""The opening book end to end: the shipped book compiles without a message, the program
answers from it without searching and marks the move as a book move, `bk` lists the book
moves, the book command switches it off, and a damaged binary book stops the program."""
import os
import re
import struct
import subprocess
import time
import unittest

import harness

# "%2d%c %6d %4ld %8ld  " followed by the moves: one line per finished iteration.
PROGRESS = re.compile(r"^[ \d]\d[.&-] +-?\d+ +-?\d+ +\d+  ")
REPLY = re.compile(r"^\(your turn after my (\S+)\)$")


def book_lines(lines):
    """The listed book moves of a `bk` answer: (move, next, count) per indented line."""
    return [tuple(line.split("\t")[1:]) for line in lines if line.startswith("\t")]


class ShippedBook(unittest.TestCase):
    def start_to_quit(self, work):
        """Runs the program in work up to its quit command; returns the output and the seconds
        it took."""
        started = time.time()
        out, _, status = harness.run(harness.language_texts()[180] + "\n", workdir=work)
        seconds = time.time() - started
        self.assertEqual(status, 0)
        return out, seconds

    def test_compiles_without_a_message_and_starts_quickly(self):
        work = harness.make_workdir(book=True)
        out, first_start = self.start_to_quit(work)
        self.assertNotIn("matches = ", out)
        self.assertNotIn("Illegal move", out)
        self.assertIn("creating bookfile velmarch.dat  360000 30000\n", out)
        with open(os.path.join(work, "velmarch.dat"), "rb") as handle:
            used, slots, size = struct.unpack("<iii", handle.read(12))
        self.assertGreater(used, 1000)
        self.assertEqual((slots, size), (30000, 360000))

        # The next start merges into the existing binary book: same records, nothing printed.
        out, second_start = self.start_to_quit(work)
        self.assertNotIn("creating bookfile", out)
        self.assertNotIn("matches = ", out)
        with open(os.path.join(work, "velmarch.dat"), "rb") as handle:
            self.assertEqual(struct.unpack("<i", handle.read(4))[0], used)
        print("\nstart-up to quit with the shipped book: %.3f s (new binary book), %.3f s (existing)"
              % (first_start, second_start))

    def test_answers_e4_from_the_book_and_marks_it(self):
        words = harness.language_texts()
        engine = harness.Engine(args=["-l", "game.lst", "5"], book=True)
        try:
            engine.send(words[178])  # thinking output on: an iteration would show
            engine.send(words[22])
            engine.send("e4")
            reply = REPLY.match(engine.expect(lambda l: REPLY.match(l) is not None)).group(1)
            before_reply = list(engine.lines)
            self.assertFalse([l for l in before_reply if PROGRESS.match(l)], "\n".join(before_reply))
            self.assertIn("e4", [move for move, _, _ in book_lines(before_reply)])

            # The book knows the position after the reply, with White to move.
            engine.send(words[22])
            engine.send(words[171])
            engine.send(words[180])
            self.assertEqual(engine.close(), 0)
            after_reply = engine.lines[len(before_reply):]
            self.assertTrue(book_lines(after_reply), "\n".join(after_reply))
            with open(os.path.join(engine.workdir, "game.lst")) as handle:
                listing = handle.read()
            self.assertRegex(listing, r"(?m)^\s*e2e4 .*\s%s\s+-?\d+\s+Book\s" % re.escape(reply))
        finally:
            engine.release()

    def test_a_front_end_gets_the_moves_first_and_the_empty_line_last(self):
        # A front end reads the answer up to its first empty line; at the console the
        # listing begins with one.
        words = harness.language_texts()
        for head, first_is_empty in (([], True), ([words[129]], False)):
            with self.subTest(head=head):
                out, _, status = harness.run("\n".join(head + ["!mark", words[22], words[180]]) + "\n",
                                             book=True)
                self.assertEqual(status, 0)
                lines = out.split("\n")
                answer = lines[lines.index("!mark") + 1:lines.index("1. " + words[180])]
                self.assertEqual(answer[0] == "", first_is_empty, answer)
                self.assertEqual(answer[-1], "", answer)
                moves = answer[1:-1] if first_is_empty else answer[:-1]
                self.assertGreater(len(moves), 3, answer)
                self.assertTrue(all(line.startswith("\t") for line in moves), answer)

    def test_book_switched_off_the_program_searches(self):
        words = harness.language_texts()
        engine = harness.Engine(args=["-l", "game.lst", "1"], book=True)
        try:
            engine.send(words[134])
            engine.send(words[178])
            engine.send("e4")
            engine.expect(lambda l: REPLY.match(l) is not None)
            self.assertTrue([l for l in engine.lines if PROGRESS.match(l)], "\n".join(engine.lines))
            engine.send(words[171])
            engine.send(words[180])
            self.assertEqual(engine.close(), 0)
            with open(os.path.join(engine.workdir, "game.lst")) as handle:
                self.assertNotIn("Book", handle.read())
        finally:
            engine.release()


class OwnBook(unittest.TestCase):
    def test_single_line_book_is_followed_and_listed(self):
        words = harness.language_texts()
        engine = harness.Engine(args=["-b", "mine.book", "-B", "mine.dat", "5"],
                                files={"mine.book": "[one line]\n1. e4 c5 2. Nf3 *\n"})
        try:
            engine.send(words[22])
            engine.send("e4")
            engine.expect("(your turn after my c7c5)")
            engine.send(words[22])
            engine.send(words[180])
            self.assertEqual(engine.close(), 0)
            lines = engine.lines
            first = lines.index("\te4\tc5\t1")
            self.assertEqual(lines[first + 1], "")  # the position's last record closes the answer
            second = lines.index("\tNf3\t\t1")
            self.assertEqual(lines[second + 1], "")
            self.assertTrue(os.path.exists(os.path.join(engine.workdir, "mine.dat")))
        finally:
            engine.release()

    def test_out_of_book_the_program_searches(self):
        words = harness.language_texts()
        engine = harness.Engine(args=["-b", "mine.book", "1"], files={"mine.book": "e2e4 c7c5\n"})
        try:
            engine.send(words[178])
            engine.send("d4")
            engine.expect(lambda l: REPLY.match(l) is not None)
            self.assertTrue([l for l in engine.lines if PROGRESS.match(l)])
            engine.send(words[180])
            self.assertEqual(engine.close(), 0)
        finally:
            engine.release()


class DamagedBinaryBook(unittest.TestCase):
    CASES = {
        "no slots": struct.pack("<iii", 0, 0, 0),
        "negative count": struct.pack("<iii", -1, 1, 12) + bytes(12),
        "inconsistent size": struct.pack("<iii", 0, 2, 12) + bytes(24),
        "short header": b"\x00\x00\x00",
        "empty": b"",
    }

    def test_under_a_front_end_the_program_plays_on_without_a_book(self):
        words = harness.language_texts()
        for what, content in self.CASES.items():
            for text_book in (False, True):
                files = {"velmarch.dat": content}
                if text_book:
                    files["velmarch.book"] = "e2e4 e7e5\n"
                work = harness.make_workdir(files=files)
                out, err, status = harness.run(words[22] + "\ne4\n" + words[180] + "\n", workdir=work)
                self.assertEqual(status, 0, what)
                self.assertEqual(err, words[290] % "velmarch.dat" + words[291], what)
                self.assertIn("1. ... ", out, what)  # a searched reply
                with open(os.path.join(work, "velmarch.dat"), "rb") as handle:
                    self.assertEqual(handle.read(), content, what)  # left for the user to delete

    def test_at_the_console_it_names_the_file_and_stops(self):
        import pty
        words = harness.language_texts()
        for language in ("eng", "deu"):
            texts = harness.language_texts(language)
            work = harness.make_workdir(files={"velmarch.dat": self.CASES["short header"]})
            pid, terminal = pty.fork()
            if pid == 0:
                os.chdir(work)
                os.execv(harness.BINARY, [harness.BINARY, "-L", language])
            seen = b""
            while True:
                try:
                    chunk = os.read(terminal, 4096)
                except OSError:
                    break
                if not chunk:
                    break
                seen += chunk
            _, status = os.waitpid(pid, 0)
            os.close(terminal)
            self.assertEqual(os.waitstatus_to_exitcode(status), 1, language)
            text = seen.decode(errors="replace").replace("\r\n", "\n")
            self.assertIn(texts[290] % "velmarch.dat", text, language)
        self.assertIn("Delete it", words[290])


class ParallelStarts(unittest.TestCase):
    """Starts in one directory at the same time merge one after the other: each waits for the
    lock on the binary book, and none counts a line twice or loses a count."""

    def start_many(self, work, n):
        quit_line = (harness.language_texts()[180] + "\n").encode()
        procs = [subprocess.Popen([harness.BINARY], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, cwd=work) for _ in range(n)]
        outs = []
        for proc in procs:
            out, _ = proc.communicate(quit_line, timeout=120)
            self.assertEqual(proc.returncode, 0, out)
            outs.append(out.decode(errors="replace"))
        return outs

    def binary(self, work):
        with open(os.path.join(work, "velmarch.dat"), "rb") as handle:
            return handle.read()

    def test_parallel_starts_leave_the_book_of_one_start(self):
        one = harness.make_workdir(book=True)
        self.start_many(one, 1)
        many = harness.make_workdir(book=True)
        outs = self.start_many(many, 9)
        self.assertEqual(sum("creating bookfile" in out for out in outs), 1)
        self.assertFalse([out for out in outs if "bad format" in out or "matches = " in out])
        self.assertEqual(self.binary(many), self.binary(one))
        self.assertEqual([name for name in os.listdir(many) if name.startswith("velmarch.dat")],
                         ["velmarch.dat"])

    def test_a_changed_text_is_merged_once_by_parallel_starts(self):
        extra = "[One more]\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6\n"
        works = [harness.make_workdir(book=True) for _ in range(2)]
        for work in works:
            self.start_many(work, 1)
            with open(os.path.join(work, "velmarch.book"), "a") as handle:
                handle.write(extra)
        self.start_many(works[0], 1)
        self.start_many(works[1], 8)
        self.assertEqual(self.binary(works[1]), self.binary(works[0]))


class BookLineReplay(unittest.TestCase):
    """velmarch-bookline, the book checker's view of a text book: every position of every line
    as the program's reader plays it."""

    def test_positions_moves_and_reports(self):
        tool = os.path.join(os.path.dirname(harness.BINARY), "velmarch-bookline")
        book = ("[Open]\n1. e4 e5 ; the open game\n2. Nf3 Nc6?\n"
                "[Knight]\n1. d4 e5 2. dxe5 f6 3. exf6 Kf7 4. fxg7 Kg6 5. gxh8=N+ Qe8\n"
                "[Wrong]\n1. e4 Ke7\n")
        work = harness.make_workdir(files={"lines.book": book})
        out = subprocess.run([tool, "lines.book"], cwd=work, capture_output=True, text=True,
                             timeout=60).stdout.splitlines()
        records = [line.split("\t") for line in out if line.split("\t")[0] in ("LINE", "MOVE", "FINAL")]
        self.assertEqual(records[0], ["LINE", "1", "[Open]"])
        self.assertEqual(records[1], ["MOVE", "1", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                                      "e2e4", "0"])
        self.assertEqual([r[3:] for r in records[1:5]], [["e2e4", "0"], ["e7e5", "0"], ["g1f3", "0"], ["b8c6", "1"]])
        self.assertEqual(records[5][0], "FINAL")
        self.assertEqual(records[6], ["LINE", "2", "[Knight]"])
        self.assertEqual([r[3] for r in records[7:15]], ["d2d4", "e7e5", "d4e5", "f7f6", "e5f6", "e8f7", "f6g7", "f7g6"])
        self.assertEqual(records[15], ["FINAL", "rnbq1bnr/pppp2Pp/6k1/8/8/8/PPP1PPPP/RNBQKBNR w KQ - 1 5"])
        self.assertIn("The book move gh8n is an underpromotion: the rest of the line is not stored", out)
        self.assertEqual([r[0] for r in records[16:]], ["LINE", "MOVE", "FINAL"])
        self.assertTrue([line for line in out if line.startswith("matches = 0")])


if __name__ == "__main__":
    harness.main()
