"""Languages and PGN end to end: a short game played in German command words (moves, board,
undo, saving and loading a PGN and a game file, quitting), and a PGN game carried from one
run to the next."""
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import Engine, make_workdir, run  # noqa: E402

MOVE_LINE = re.compile(r"^\d+\. \.\.\. (\S+)$")


def board(engine):
    """Waits for a board and returns its eight ranks, rank 8 first."""
    engine.expect(lambda line: line.startswith("Uhren: Weiß"))
    return [engine.expect(lambda line: len(line) == 16) for _ in range(8)]


class German(unittest.TestCase):
    def test_a_short_game_in_german_command_words(self):
        engine = Engine(args=("-L", "deu", "5"))
        try:
            engine.expect(lambda line: line.startswith("Velmarch Schach, Version"))
            engine.send("depth 2")
            engine.send("e4")
            first = MOVE_LINE.match(engine.expect(lambda line: MOVE_LINE.match(line) is not None)).group(1)
            engine.expect("(mein Zug war %s; Sie sind am Zug)" % first)
            engine.send("Sf3")  # the knight's German letter
            engine.expect(lambda line: MOVE_LINE.match(line) is not None)
            engine.send("Xz9")
            engine.expect("Illegal move (unbekannt oder mehrdeutig): Xz9")
            engine.send("brett")
            before_undo = board(engine)
            self.assertEqual(before_undo[5].split(), ["-", "-", "-", "-", "-", "s", "-", "-"])
            self.assertEqual(before_undo[7].split(), ["t", "s", "l", "d", "k", "l", "-", "t"])
            engine.send("undo")  # the program's second move goes; the protocol's word stays
            engine.send("brett")
            after_undo = board(engine)
            self.assertNotEqual(after_undo, before_undo)
            for name in ("partie.pgn", "partie.gam"):
                engine.send("speichern")
                engine.expect("Dateiname:")
                engine.send(name)
                engine.expect("Partie gespeichert.")
            for name in ("partie.pgn", "partie.gam"):
                engine.send("new")
                engine.send("laden")
                engine.expect("Dateiname:")
                engine.send(name)
                engine.send("brett")
                self.assertEqual(board(engine), after_undo, name)
            engine.send("ende")
            engine.expect(lambda line: line.endswith(". ende"))
            self.assertEqual(engine.close(), 0)
            with open(os.path.join(engine.workdir, "partie.pgn"), encoding="utf-8") as handle:
                pgn = handle.read()
            # PGN keeps the English piece letters in every language.
            self.assertRegex(pgn, r"\n1\. e4 \S+ 2\. Nf3 \*\n$")
        finally:
            engine.release()


class TypedForms(unittest.TestCase):
    """Castling with zeros or capital O and moves written with a dash read in both languages;
    a refused word is named as it was typed."""

    CASES = {
        "eng": (["e2-e4", "e7-e5", "Ng1-f3", "Ng8-f6", "Bf1-c4", "Bf8xc5", "0-0", "O-O"], "bd",
                [" p p p p - p p p", " r n b q - r k -"]),
        "deu": (["e2-e4", "e7-e5", "Sg1-f3", "Sg8-f6", "Lf1-c4", "Lf8xc5", "0-0", "O-O"], "brett",
                [" b b b b - b b b", " t s l d - t k -"]),
    }

    def test_castling_and_long_forms_in_both_languages(self):
        for language, (moves, board_word, white_ranks) in self.CASES.items():
            with self.subTest(language=language):
                words = harness.language_texts(language)
                session = ["force", *moves, "exit", board_word, words[180]]
                out, err, status = run("\n".join(session) + "\n", args=("-L", language, "5"))
                self.assertEqual(status, 0, err)
                echoes = [line for line in out.splitlines() if re.match(r"^\d+\. ", line)]
                self.assertEqual(echoes, ["%d. %s" % (i + 1, word)
                                          for i, word in enumerate([*moves, words[180]])])
                self.assertIn(harness.printed(words[75], "exit").rstrip("\n"), out.splitlines())
                lines = out.splitlines()
                self.assertEqual(lines[-4:-2], white_ranks, out)

    def test_a_game_file_of_another_language_is_named_as_such(self):
        work = make_workdir()
        out, err, status = run("force\ne4\ne5\nspeichern\npartie.gam\nende\n", args=("-L", "deu", "5"),
                               workdir=work)
        self.assertEqual(status, 0, err)
        for language, save, load in (("eng", "save", "get"), ("deu", "speichern", "laden")):
            words = harness.language_texts(language)
            out, err, status = run("%s\npartie.gam\n%s\n" % (load, words[180]), args=("-L", language, "5"),
                                   workdir=work)
            self.assertEqual(status, 0, err)
            if language == "eng":
                self.assertIn(harness.printed(words[301], "partie.gam"), out)
            else:
                self.assertNotIn("Fehler", out)


class PgnAcrossRuns(unittest.TestCase):
    def test_a_saved_pgn_game_is_played_on_in_the_next_run(self):
        work = make_workdir()
        out, err, status = run("force\ne4\ne5\nNf3\nsave\ngames.pgn\nquit\n", args=("5",), workdir=work)
        self.assertEqual(status, 0, err)
        out, err, status = run("force\nd4\nsave\ngames.pgn\nquit\n", args=("5",), workdir=work)
        self.assertEqual(status, 0, err)
        # The first game has Black to move: the program answers for White after Nc6.
        out, err, status = run("get\ngames.pgn:1\ndepth 2\nNc6\nget\ngames.pgn:7\nquit\n", args=("5",),
                               workdir=work)
        self.assertEqual(status, 0, err)
        self.assertIsNotNone(re.search(r"^\d+\. \.\.\. \S+$", out, re.M), out)
        self.assertIn("Error (file): games.pgn holds no game 7", out)

    def test_a_match_game_written_by_xboard_loads_and_plays_on(self):
        with open(os.path.join(harness.SOURCE, "tests", "fuzz", "corpus", "pgn", "xboard_match.pgn")) as handle:
            match = handle.read()
        work = make_workdir(files={"match.pgn": match})
        # 98 moves of each side but the last: Black is to move, and the program answers for White.
        out, err, status = run("get\nmatch.pgn\ndepth 2\nKg4\nsave\nagain.pgn\nquit\n", args=("5",), workdir=work)
        self.assertEqual(status, 0, err)
        self.assertIn("1. Kg4", out)
        self.assertIsNotNone(re.search(r"^1\. \.\.\. \S+$", out, re.M), out)
        with open(os.path.join(work, "again.pgn")) as handle:
            again = handle.read()
        self.assertIn("98. Nxd5 Kg4 99. ", again)
        self.assertIn('[White "Velmarch 1.0"]', again)
        # The second game ended in mate: the result comes back from the board.
        out, err, status = run("get\nmatch.pgn:2\nsave\nmate.pgn\nquit\n", args=("5",), workdir=work)
        self.assertEqual(status, 0, err)
        with open(os.path.join(work, "mate.pgn")) as handle:
            mate = handle.read()
        self.assertIn('[Result "0-1"]', mate)
        self.assertRegex(mate, r" Ra8#\s+\{Black mates\}\s+0-1\n$")


if __name__ == "__main__":
    harness.setup_from_argv()
    unittest.main(verbosity=2)
