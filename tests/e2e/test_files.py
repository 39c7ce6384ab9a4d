"""Files and positions end to end: the persistent position file (-c, -t, records found again
by a second run), a game saved and loaded in another run, the editor as a front end drives it,
and a FEN position loaded and played on."""
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import Engine, make_workdir, run  # noqa: E402

RECORD = 38


def msg(k, *args):
    """Message k formatted as the program's printf would."""
    return harness.printed(harness.language_texts().get(k, ""), *args)


def board_lines(path):
    with open(path) as handle:
        lines = handle.read().split("\n")
    return lines[6:14]


def move_lines(path):
    with open(path) as handle:
        lines = handle.read().split("\n")
    return [line for line in lines[17:] if line.strip()]


MOVE_LINE = re.compile(r"^\d+\. \.\.\. (\S+)$")


class PositionFileOptions(unittest.TestCase):
    def test_create_and_list(self):
        work = make_workdir()
        out, err, status = run("", args=["-c", "10"], workdir=work)
        self.assertEqual((out, status), (msg(66), 0))
        self.assertEqual(os.path.getsize(os.path.join(work, "velmarch.has")), 1024 * RECORD)
        out, err, status = run("", args=["-t"], workdir=work)
        self.assertEqual((out, status), (msg(49) + msg(109, 0, 1024) + "\n", 0))

        # Records of depths 3 and 7 are counted by depth.
        with open(os.path.join(work, "velmarch.has"), "r+b") as handle:
            for slot, depth in ((5, 3), (9, 3), (100, 7)):
                handle.seek(slot * RECORD)
                handle.write(b"\x88" * 35 + bytes([depth]) + b"\x00\x10")
        out, err, status = run("", args=["-t"], workdir=work)
        self.assertEqual((out, status), (msg(49) + msg(109, 3, 1024) + " 3:2 7:1\n", 0))

        # A depth no search reaches means the file is damaged.
        with open(os.path.join(work, "velmarch.has"), "r+b") as handle:
            handle.seek(7 * RECORD + 35)
            handle.write(bytes([36]))
        out, err, status = run("", args=["-t"], workdir=work)
        self.assertEqual((out, status), (msg(49) + "ERROR\n", 1))

    def test_record_counts(self):
        for argument, records in (("30", 30), ("-1", 1), ("0", 1), ("4", 16)):
            work = make_workdir()
            out, err, status = run("", args=["-c", argument], workdir=work)
            self.assertEqual(status, 0, argument)
            self.assertEqual(os.path.getsize(os.path.join(work, "velmarch.has")), records * RECORD, argument)

    def test_missing_short_and_unusable_files(self):
        work = make_workdir()
        self.assertEqual(run("", args=["-t"], workdir=work)[0:3:2], ("", 0))
        with open(os.path.join(work, "velmarch.has"), "wb") as handle:
            handle.write(b"\x01" * (RECORD - 1))
        self.assertEqual(run("", args=["-t"], workdir=work)[0:3:2], ("", 0))
        # A game runs without a file shorter than one record, and leaves it alone.
        out, err, status = run("force\ne2e4\nquit\n", workdir=work)
        self.assertEqual(status, 0)
        self.assertEqual(os.path.getsize(os.path.join(work, "velmarch.has")), RECORD - 1)

        work = make_workdir()
        os.mkdir(os.path.join(work, "velmarch.has"))
        out, err, status = run("", args=["-c", "4"], workdir=work)
        self.assertEqual(out, msg(50, "velmarch.has"))
        self.assertEqual(run("", args=["-t"], workdir=work)[0], "")


class DeepResultsPersist(unittest.TestCase):
    def test_second_run_finds_the_stored_records(self):
        work = make_workdir()
        self.assertEqual(run("", args=["-c", "14"], workdir=work)[2], 0)
        pattern = re.escape(msg(71, 111111, 222222, 333333, 0, 444444, 555555).rstrip("\n"))
        for number in ("111111", "222222", "333333", "444444", "555555"):
            pattern = pattern.replace(number, r"(\d+)")
        stats = re.compile("^" + pattern + "$")
        found = []
        for attempt in range(2):
            engine = Engine(args=["30"], workdir=work)
            try:
                for line in ("post", "depth", "6", "go"):
                    engine.send(line)
                # The announcement ends with the turn line; the statistics stand before it.
                engine.expect(lambda l: l.startswith(msg(83, "")[:-2]), timeout=120)
                engine.send("quit")
                self.assertEqual(engine.close(), 0)
            finally:
                engine.release()
            lines = [l for l in engine.lines if stats.match(l)]
            self.assertEqual(len(lines), 1, "\n".join(engine.lines))
            found.append([int(x) for x in stats.match(lines[0]).groups()])
        first, second = found  # table stores, hits, collisions, file hits, file stores
        self.assertGreater(first[4], 0, "the first run stores records")
        self.assertGreater(second[3], 0, "the second run finds them")
        out = run("", args=["-t"], workdir=work)[0]
        used = int(re.search(r"(\d+)", out[len(msg(49)):]).group(1))
        self.assertGreater(used, 0)
        self.assertLessEqual(used, first[4] + second[4])  # a deeper result rewrites its record


class GameFiles(unittest.TestCase):
    def test_saved_game_loads_in_a_new_run_and_undoes_to_the_start(self):
        work = make_workdir()
        moves = ["e2e4", "e7e5", "g1f3", "b8c6", "f1c4"]
        script = ["force", "save", "p0.gam"]
        for number, move in enumerate(moves, 1):
            script += [move, "save", "p%d.gam" % number]
        out, err, status = run("\n".join(script + ["quit"]) + "\n", workdir=work)
        self.assertEqual(status, 0, out)
        self.assertEqual(out.count(msg(70)), 6, out)
        for number in range(6):
            self.assertEqual(len(move_lines(os.path.join(work, "p%d.gam" % number))), number)

        # A new run loads the game; the user (Black) moves and the program answers.
        engine = Engine(workdir=work)
        try:
            for line in ("get", "p5.gam", "g8f6"):
                engine.send(line)
            reply = engine.expect(lambda l: MOVE_LINE.match(l) is not None, timeout=120)
            self.assertRegex(MOVE_LINE.match(reply).group(1), r"^[a-h][1-8][a-h][1-8]$|^o-o")
            # Undo walks back through the saved positions one by one.
            engine.send("force")
            script = ["undo", "undo"]
            for number in range(5, 0, -1):
                script += ["save", "u%d.gam" % number, "undo"]
            script += ["save", "u0.gam", "quit"]
            for line in script:
                engine.send(line)
            self.assertEqual(engine.close(), 0)
        finally:
            engine.release()
        self.assertNotIn("Illegal", "\n".join(engine.lines))
        for number in range(6):
            saved = os.path.join(work, "p%d.gam" % number)
            undone = os.path.join(work, "u%d.gam" % number)
            self.assertEqual(board_lines(undone), board_lines(saved), "after undo to move %d" % number)
            self.assertEqual(move_lines(undone), move_lines(saved), "after undo to move %d" % number)

    def test_an_empty_answer_to_the_file_name_prompt_takes_the_default(self):
        # Save: Enter gives the default name, and the next line is read as a command again.
        work = make_workdir()
        out, err, status = run("force\ne2e4\nsave\n\nquit\n", workdir=work)
        self.assertEqual(status, 0, out)
        self.assertEqual(out.count(msg(70)), 1, out)
        self.assertIn("2. quit", out)
        self.assertTrue(os.path.exists(os.path.join(work, msg(137))), os.listdir(work))
        self.assertFalse(os.path.exists(os.path.join(work, "quit")))
        self.assertEqual(move_lines(os.path.join(work, msg(137)))[0].split()[0], "e2e4")

        # Load: Enter loads the default file and the move after it is played on the loaded game;
        # a blank answer (only spaces) is empty as well.
        for answer in ("", "   "):
            out, err, status = run("get\n%s\nforce\ne7e5\nsave\nafter.gam\nquit\n" % answer, workdir=work)
            self.assertEqual(status, 0, out)
            self.assertNotIn("Illegal", out)
            self.assertEqual([line.split()[0] for line in move_lines(os.path.join(work, "after.gam"))],
                             ["e2e4", "e7e5"], out)

    def test_damaged_game_file_keeps_the_game_in_play(self):
        files = {"bad.gam": "Roles(black,white): computer human irreversible 1 ep -1\n" + "x" * 400 + "\n",
                 "empty.gam": ""}
        work = make_workdir(files=files)
        os.mkdir(os.path.join(work, "folder.gam"))
        script = "force\ne2e4\nget\nbad.gam\nget\nempty.gam\nget\nfolder.gam\nget\nmissing.gam\n" \
                 "e7e5\nsave\nafter.gam\nquit\n"
        out, err, status = run(script, workdir=work)
        self.assertEqual(status, 0)
        for name in ("bad.gam", "empty.gam", "folder.gam"):
            self.assertRegex(out, r"Error \(file\): %s is damaged" % re.escape(name))
        self.assertNotIn("missing.gam", out)
        self.assertEqual(len(move_lines(os.path.join(work, "after.gam"))), 2)

    def test_list_file(self):
        work = make_workdir()
        out, err, status = run("force\ne2e4\ne7e5\ng1f3\nlist\nquit\n", workdir=work)
        self.assertEqual(status, 0)
        names = [n for n in os.listdir(work) if n.startswith("CLp")]
        self.assertEqual(len(names), 1, os.listdir(work))
        # Three moves typed in force mode leave the program with White.
        self.assertRegex(names[0], r"^CLp\d+\.[A-Z][a-z]{2}\d{2}-\d{6}" + msg(118)[0] + "$")
        with open(os.path.join(work, names[0])) as handle:
            text = handle.read()
        self.assertTrue(text.startswith(msg(161, "0") + msg(10) + msg(11)), text)
        lines = text[len(msg(161, "0") + msg(10) + msg(11)):].split("\n")
        self.assertEqual(lines[0].split()[0::5], ["e2e4", "e7e5"])
        self.assertEqual(lines[1].split()[0], "g1f3")
        self.assertEqual(lines[2:], ["", ""])

        # A list file that cannot be written is reported and the game goes on.
        out, err, status = run("force\ne2e4\nlist\ne7e5\nquit\n", args=["-l", "no/such/place"], workdir=work)
        self.assertEqual(status, 0)
        self.assertIn(msg(219, "no/such/place"), out)
        self.assertIn("2. e7e5", out)


class PositionEntry(unittest.TestCase):
    def test_editor_as_a_front_end_drives_it_then_search(self):
        engine = Engine(args=["5"])
        try:
            for line in ("new", "force", "edit", "#", "Ke1", "Pa2", "c", "Ke8", ".", "go"):
                engine.send(line)
            reply = engine.expect(lambda l: MOVE_LINE.match(l) is not None, timeout=60)
            self.assertIn(MOVE_LINE.match(reply).group(1),
                          ["a2a3", "a2a4", "e1d1", "e1d2", "e1e2", "e1f2", "e1f1"])
            engine.send("quit")
            self.assertEqual(engine.close(), 0)
        finally:
            engine.release()

    def test_position_without_two_kings_is_refused(self):
        out, err, status = run("edit\n#\nKe1\nPa2\n.\ngo\nedit\nc\nKe8\nKd8\n.\ngo\nquit\n", args=["5"])
        self.assertEqual(status, 0)
        self.assertEqual(out.count(msg(9)), 2, out)
        self.assertIsNone(re.search(r"^\d+\. \.\.\. ", out, re.M), out)

    def test_fen_position_is_loaded_and_played_on(self):
        # The program plays White ('w') and mates on the back rank.
        work = make_workdir(files={"mate.pos": "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1\n"})
        engine = Engine(args=["5"], workdir=work)
        try:
            for line in ("getpos", "mate.pos", "play"):
                engine.send(line)
            reply = engine.expect(lambda l: MOVE_LINE.match(l) is not None, timeout=60)
            self.assertEqual(MOVE_LINE.match(reply).group(1), "a1a8")
            engine.send("quit")
            self.assertEqual(engine.close(), 0)
        finally:
            engine.release()

    def test_read_position_then_play(self):
        # Upper-case letters (message 2) are Black's here, lower-case (message 1) White's.
        ranks = ["....K...", "", "", "", "", "", "p.......", "....k..."]
        script = "read\nheading\n" + "\n".join(ranks) + "\nforce\na2a4\nsave\nread.gam\nquit\n"
        work = make_workdir()
        out, err, status = run(script, workdir=work)
        self.assertEqual(status, 0)
        self.assertIn(msg(106), out)
        self.assertIn("1. a2a4", out)
        self.assertEqual(board_lines(os.path.join(work, "read.gam")),
                         # A square counts as moved (10) when it differs from the start position.
                         ["8 ....K... 10 10 10 10 0 10 10 10", "7 ........ 10 10 10 10 10 10 10 10",
                          "6 ........ 0 0 0 0 0 0 0 0", "5 ........ 0 0 0 0 0 0 0 0",
                          "4 p....... 0 0 0 0 0 0 0 0", "3 ........ 0 0 0 0 0 0 0 0",
                          "2 ........ 1 10 10 10 10 10 10 10", "1 ....k... 10 10 10 10 0 10 10 10"])


if __name__ == "__main__":
    harness.main()
