"""No side moves twice: the side to move is one fact that every command reads. Each command
that hands over the turn or changes the sides (play, go, switch, white, black, both, force,
undo, remove, edit, a loaded game, a loaded position) is tried after a load, after force, after
edit and after undo, at the console and as a front end sends them, and random command
sequences run between typed moves. Every game is saved; its record must alternate colours at
every move (checked here by taking the moves back one by one from the saved board), and a game
from the start position must replay move by move in a new run."""
import os
import random
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import make_workdir, run  # noqa: E402

PROMOTE, CASTLE, EN_PASSANT, CAPTURE = 0x0008, 0x0010, 0x0020, 0x0200


def lang(k):
    return harness.language_texts()[k]

START_BOARD = ["8 RNBQKBNR", "7 PPPPPPPP", "6 ........", "5 ........",
               "4 ........", "3 ........", "2 pppppppp", "1 rnbqkbnr"]


def square(name):
    return (ord(name[0]) - ord("a")) + 8 * (ord(name[1]) - ord("1"))


class SavedGame:
    """A game file: the board (square -> (colour, piece letter)) and the move lines."""

    def __init__(self, path):
        with open(path) as handle:
            lines = handle.read().split("\n")
        self.board_lines = lines[6:14]
        self.board = {}
        for row in self.board_lines:
            rank = int(row[0]) - 1
            for file, letter in enumerate(row[2:10]):
                if letter == ".":
                    continue
                colour = "white" if letter in lang(1)[1:7] else "black"
                self.board[rank * 8 + file] = (colour, letter.lower())
        self.moves = [line.split() for line in lines[17:] if line.strip()]

    def texts(self):
        return [fields[0] for fields in self.moves]

    def movers(self):
        """The colour that made each move, found by taking the moves back from the saved board
        (castling, en passant, promotion and captures restored from the move lines). Returns
        the colours in game order and the board before the first move."""
        board = dict(self.board)
        movers = []
        for fields in reversed(self.moves):
            text, flags = fields[0], int(fields[5])
            if flags & CASTLE:
                colour = fields[9].lower()
                rank = 0 if colour == lang(118).lower() else 7
                king_to, rook_from, rook_to = ((6, 7, 5) if text == lang(5) else (2, 0, 3))
                board[rank * 8 + 4] = board.pop(rank * 8 + king_to)
                board[rank * 8 + rook_from] = board.pop(rank * 8 + rook_to)
                movers.append("white" if rank == 0 else "black")
                continue
            origin, target = square(text[0:2]), square(text[2:4])
            colour, letter = board.pop(target)
            board[origin] = (colour, "p" if flags & PROMOTE else letter)
            if flags & EN_PASSANT:
                board[target + (-8 if colour == "white" else 8)] = \
                    ("black" if colour == "white" else "white", "p")
            elif flags & CAPTURE:
                taken = "black" if fields[10] == lang(119) else "white"
                board[target] = (taken, fields[9].lower())
            movers.append(colour)
        movers.reverse()
        return movers, board


class Turns(unittest.TestCase):
    maxDiff = None

    def play_and_save(self, lines, work=None, args=("5",), name="end.gam"):
        """Runs the lines (depth 1, so that each search is quick), then saves the game."""
        work = work or make_workdir()
        script = ["depth 1", *lines, "save", name, "quit"]
        out, err, status = run("\n".join(script) + "\n", args=args, workdir=work)
        self.assertEqual(status, 0, out + err)
        return work, out, SavedGame(os.path.join(work, name))

    def assert_alternates(self, game, context):
        movers, before = game.movers()
        for i in range(1, len(movers)):
            self.assertNotEqual(movers[i], movers[i - 1], "%s: %s moves twice at move %d of %s"
                                % (context, movers[i], i + 1, game.texts()))
        return movers, before

    def assert_replays(self, game, context):
        """A game from the start position is typed again in a new run in force mode: every move
        is accepted and the same record and board result."""
        movers, before = self.assert_alternates(game, context)
        start = SavedGame.__new__(SavedGame)
        start.board = {}
        for row in START_BOARD:
            rank = int(row[0]) - 1
            for file, letter in enumerate(row[2:10]):
                if letter != ".":
                    start.board[rank * 8 + file] = ("black" if letter.isupper() else "white", letter.lower())
        if before != start.board or (movers and movers[0] != "white"):
            return False
        work = make_workdir()
        out, err, status = run("\n".join(["force", *game.texts(), "save", "replay.gam", "quit"]) + "\n",
                               workdir=work)
        self.assertEqual(status, 0)
        self.assertNotIn("Illegal", out, "%s: %s" % (context, game.texts()))
        replayed = SavedGame(os.path.join(work, "replay.gam"))
        self.assertEqual(replayed.texts(), game.texts(), context)
        self.assertEqual(replayed.board_lines, game.board_lines, context)
        return True

    # ---- Each command after force, after undo, after edit, after a load ----

    COMMANDS = [["play"], ["go"], ["switch"], ["white"], ["black"], ["undo"], ["remove"],
                ["edit", "."], ["force"], ["new"], ["play", "e5"], ["go", "e5"],
                ["white", "play"], ["black", "play"], ["white", "go"], ["black", "go"],
                ["undo", "play"], ["remove", "go"], ["edit", ".", "play"], ["switch", "d5"]]

    def test_each_command_after_force_and_after_undo(self):
        for before in (["force", "e4"], ["force", "e4", "e5", "Nf3"], ["e4", "undo"],
                       ["e4", "remove"], ["force", "e4", "undo"], ["edit", ".", "force", "d4"]):
            for command in self.COMMANDS:
                context = "%s then %s" % (before, command)
                with self.subTest(context=context):
                    _, out, game = self.play_and_save(before + command + ["a6", "h6"])
                    self.assert_replays(game, context)

    def test_play_after_force_and_a_move_does_not_move_the_same_side_again(self):
        # force, e4, play, d4: play makes no move in force mode and leaves Black to move.
        _, out, game = self.play_and_save(["force", "e4", "play", "d4", "d5"])
        self.assertEqual(game.texts(), ["e2e4", "d7d5"], out)

    def test_each_command_after_a_loaded_game(self):
        # Saved in force mode with White to move and the program playing Black, and with Black
        # to move and the program playing White.
        for typed in (["e4", "e5", "Nf3", "Nc6"], ["e4", "e5", "Nf3"]):
            work, _, saved = self.play_and_save(["force", *typed], name="saved.gam")
            for command in self.COMMANDS + [["e5"], ["d5"], ["h6"], ["a3"]]:
                context = "loaded %s then %s" % (typed, command)
                with self.subTest(context=context):
                    _, out, game = self.play_and_save(["get", "saved.gam", *command, "a6", "h6"],
                                                      work=work)
                    if not set(command) & {"undo", "remove", "edit", "new"}:
                        self.assertEqual(game.texts()[:len(typed)], saved.texts(), context)
                    self.assert_replays(game, context)

    def test_commands_that_hand_over_the_turn_move_the_side_to_move(self):
        # (what comes before, the command, how many moves the record holds before it, the
        # colour the program then moves)
        files = {"w.pos": "4k3/8/8/8/8/8/P7/4K3 w - - 0 1\n", "b.pos": "4k3/p7/8/8/8/8/8/4K3 b - - 0 1\n"}
        cases = [
            (["force", "e4"], "go", 1, "black"),
            (["force", "e4"], "switch", 1, "black"),
            (["e4", "undo"], "play", 1, "black"),  # the reply taken back: Black to move
            (["e4", "remove"], "go", 0, "white"),
            (["black"], "play", 0, "white"),
            (["black"], "go", 0, "white"),
            (["black"], "switch", 0, "white"),
            (["force", "e4", "e5", "white", "force"], "go", 2, "white"),
            (["getpos", "w.pos"], "play", 0, "white"),
            (["getpos", "w.pos"], "go", 0, "white"),
            (["getpos", "b.pos"], "play", 0, "black"),
            (["getpos", "b.pos"], "go", 0, "black"),
            (["getpos", "b.pos"], "switch", 0, "black"),
            (["xboard", "new", "force", "e2e4", "e7e5", "black"], "go", 2, "white"),
        ]
        for before, command, length, colour in cases:
            context = "%s then %s" % (before, command)
            with self.subTest(context=context):
                work = make_workdir(files=files)
                _, out, game = self.play_and_save(before + [command], work=work)
                self.assertEqual(len(game.moves), length + 1, context + "\n" + out)
                movers, _ = self.assert_alternates(game, context)
                self.assertEqual(movers[-1], colour, context)

    def test_play_after_a_long_loaded_game_moves_the_side_to_move(self):
        moves = ["Nf3", "Nf6", "Ng1", "Ng8"] * 3 + ["e4", "e5"]
        work, _, saved = self.play_and_save(["force", *moves], name="long.gam")
        _, out, game = self.play_and_save(["get", "long.gam", "play"], work=work)
        self.assertEqual(len(game.moves), len(moves) + 1, out)
        movers, _ = self.assert_alternates(game, "long game then play")
        self.assertEqual(movers[-1], "white")

    def test_each_command_after_a_loaded_position(self):
        # The colour letter names the side to move and the program's colour.
        files = {"w.pos": "4k3/8/8/8/8/8/P7/4K3 w - - 0 1\n", "b.pos": "4k3/p7/8/8/8/8/8/4K3 b - - 0 1\n"}
        for name, first in (("w.pos", "white"), ("b.pos", "black")):
            for command in self.COMMANDS + [["Kd2"], ["Kd7"], ["a4"], ["a5"]]:
                context = "%s then %s" % (name, command)
                with self.subTest(context=context):
                    work = make_workdir(files=files)
                    _, out, game = self.play_and_save(["getpos", name, *command, "Kf2", "Kf7"], work=work)
                    movers, _ = self.assert_alternates(game, context)
                    if movers and "new" not in command and "edit" not in command \
                            and not (set(command) & {"undo", "remove"}):
                        self.assertEqual(movers[0], first, context)

    def test_the_editor_keeps_the_side_to_move(self):
        # A front end that wants Black to move plays a move in force mode before it edits.
        for prefix, first in (([], "white"), (["force", "a3"], "black")):
            with self.subTest(prefix=prefix):
                _, out, game = self.play_and_save(
                    ["xboard", "new", *prefix, "edit", "#", "Ke1", "Pa2", "c", "Ke8", "Ph7", ".",
                     "go", "force", "Kd2", "Kd7", "Kf2", "Kf7"])
                movers, _ = self.assert_alternates(game, str(prefix))
                self.assertEqual(movers[0], first, out)

    # ---- As a front end sends them ----

    def test_front_end_command_sequences(self):
        head = ["xboard", "protover 2", "new"]
        sequences = [
            ["force", "e2e4", "go"],
            ["force", "e2e4", "e7e5", "go"],
            ["e2e4", "force", "undo", "undo", "go"],
            ["e2e4", "remove", "force", "d2d4", "go"],
            ["force", "e2e4", "force", "e7e5", "g1f3", "go"],  # a second force keeps force mode
            ["force", "e2e4", "black", "go"],
            ["force", "e2e4", "e7e5", "white", "go"],
            ["force", "e2e4", "new", "go"],
            ["go", "force", "e7e5", "go"],
            ["force", "a2a3", "edit", "#", "Ke1", "c", "Ke8", "Pa7", ".", "go"],
        ]
        for sequence in sequences:
            context = str(sequence)
            with self.subTest(context=context):
                _, out, game = self.play_and_save(head + sequence + ["force"])
                self.assert_alternates(game, context)
                if "edit" not in sequence:
                    self.assertTrue(self.assert_replays(game, context), context)

    def test_a_second_force_from_a_front_end_keeps_force_mode(self):
        _, out, game = self.play_and_save(["xboard", "force", "force", "e2e4", "e7e5", "g1f3"])
        self.assertEqual(game.texts(), ["e2e4", "e7e5", "g1f3"], out)
        # At the console force is a toggle: the second one lets the program answer.
        _, out, game = self.play_and_save(["force", "force", "e2e4"])
        self.assertEqual(len(game.moves), 2, out)

    # ---- Random command sequences between typed moves ----

    def test_random_command_sequences(self):
        commands = ["play", "go", "switch", "white", "black", "force", "undo", "remove", "edit\n.",
                    "bd", "new", "both"]
        moves = ["e4", "e5", "d4", "d5", "Nf3", "Nc6", "Nf6", "c4", "c5", "Bb5", "a6", "e6", "g6",
                 "Bg7", "exd5", "dxe4", "cxd4", "Nc3", "Be7", "O-O", "h3", "h6", "a3", "b5", "Qd2"]
        rng = random.Random(20)
        checked = replayed = 0
        for sequence in range(80):
            lines = []
            for _ in range(30):
                lines.append(rng.choice(commands) if rng.random() < 0.3 else rng.choice(moves))
            context = "sequence %d: %s" % (sequence, lines)
            with self.subTest(context=context):
                _, out, game = self.play_and_save(lines)
                checked += len(game.moves)
                replayed += 1 if self.assert_replays(game, context) else 0
        self.assertGreater(checked, 200)
        self.assertGreater(replayed, 10)


if __name__ == "__main__":
    harness.main()
