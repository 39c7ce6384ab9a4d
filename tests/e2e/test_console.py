"""Console play end to end: moves typed in every notation, undo and remove, sides, the
board and the status listing, the protocol features, refused moves, bad input, and the end
of input. The program runs with a fixed time per move ("5"), so no clock runs in force mode
and the board's clock line stays at zero."""
import os
import random
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import Engine, run  # noqa: E402
import unittest  # noqa: E402

MARK = "!begin"
BLANKS = b" \t\r\f\v"


def form(k, *values):
    """Message k printed with the values, as printf would."""
    return harness.printed(LANG[k], *values)


def session(lines, args=("5",), book=False):
    """Runs the program on the lines; returns the output lines after the marker."""
    stdin = "\n".join([MARK, *lines]) + "\n"
    out, err, status = run(stdin, args=args, book=book)
    assert status == 0, "status %d, stderr %r" % (status, err)
    lines = out.split("\n")
    assert MARK in lines, out
    return lines[lines.index(MARK) + 1:]


def illegal(text):
    return form(75, text).rstrip("\n")


def board(rows, white_clock="0:00", black_clock="0:00"):
    minutes, seconds = (int(part) for part in white_clock.split(":"))
    black_minutes, black_seconds = (int(part) for part in black_clock.split(":"))
    return ["", form(116, minutes, seconds, black_minutes, black_seconds), *rows, ""]


EMPTY_ROW = " - - - - - - - -"


class ConsoleTest(unittest.TestCase):
    maxDiff = None

    def test_language_has_the_usual_letters(self):
        # The typed moves below use them.
        self.assertEqual(LANG[2][:7], " PNBRQK")
        self.assertEqual([LANG[k] for k in (5, 6, 7, 8)], ["o-o", "o-o-o", "O-O", "O-O-O"])

    def test_game_in_every_notation_in_force_mode(self):
        moves = ["e4", "d7d5", "exd5", "c6", "dc", "Ng8f6", "cxb7", "e7e5", "bxa8=Q", "Bfc5",
                 "N1f3", "Nd7", "O-O-O", "O-O", "Bc4", "a5", "o-o", "a4", "d2d3", "a3", "Nc3",
                 "axb2", "Bd2", "bxa1q"]
        refused = {"Nd7": illegal("Nd7"), "O-O-O": illegal("O-O-O")}
        output = session(["force", *moves, "bd", "reverse", "bd", "quit"])
        expected, number = [], 0
        for move in moves:
            if move in refused:
                expected.append(refused[move])
            else:
                number += 1
                expected.append("%d. %s" % (number, move))
        expected += board([" q N B Q - R K -",
                           " - - - - - P P P",
                           " - - - - - N - -",
                           " - - B - P - - -",
                           " - - b - - - - -",
                           " - - n p - n - -",
                           " p - p b - p p p",
                           " Q - - q - r k -"])
        expected += board([" - k r - q - - Q",
                           " p p p - b p - p",
                           " - - n - p n - -",
                           " - - - - - b - -",
                           " - - - P - B - -",
                           " - - N - - - - -",
                           " P P P - - - - -",
                           " - K R - Q B N q"])
        expected += ["%d. quit" % (number + 1), ""]
        self.assertEqual(output, expected)

    def test_undo_and_remove(self):
        output = session(["force", "e4", "e5", "Nf3", "remove", "d5", "undo", "undo", "undo",
                          "d4", "bd", "quit"])
        start_ranks_8_to_5 = [" R N B Q K B N R", " P P P P P P P P", EMPTY_ROW, EMPTY_ROW]
        self.assertEqual(output, [
            "1. e4", "2. e5", "3. Nf3",
            # remove took back Nf3 and e5: Black to move; undo twice reaches the start, and
            # the third undo, with no move left, is read as a move.
            "4. d5", illegal("undo"), "5. d4",
            *board([*start_ranks_8_to_5, " - - - p - - - -", EMPTY_ROW,
                    " p p p - p p p p", " r n b q k b n r"]),
            "6. quit", ""])

    def test_refused_moves_change_nothing(self):
        # Black to move after Nbd2: none of these is a legal move of Black's.
        refused = ["e4", "e7e4", "E7E5", "nc6", "Ke7", "O-O", "o-o-o", "e8g8", "dxe4", "e5q",
                   "threats", "Nd7x"]
        output = session(["force", "d4", "d5", "Nf3", "Nf6", "Nd2", "Nbd2", *refused, "bd"])
        # A refusal names the word as typed (Nd7x: both knights reach d7).
        self.assertEqual(output, [
            "1. d4", "2. d5", "3. Nf3", "4. Nf6",
            illegal("Nd2"), "5. Nbd2",  # both knights reach d2: only the file form decides
            *[illegal(word) for word in refused],
            *board([" R N B Q K B - R", " P P P - P P P P", " - - - - - N - -", " - - - P - - - -",
                    " - - - p - - - -", " - - - - - n - -", " p p p n p p p p", " r - b q k b - r"]),
            ""])  # the end of input ends the program without an echo

    def test_switch_words_are_whole_words(self):
        output = session(["threat", "threata", "pvs", "eval", "null", "noscore", "deepnull",
                          "verydeep", "result", "computer", "?", "xboard", "accepted", "rejected",
                          "quit"])
        self.assertEqual(output, [illegal("threata"), "1. quit", ""])

    def test_protocol_features(self):
        output = session(["xboard", "protover 2", "quit"])
        self.assertEqual(output, [
            "feature ping=0", "feature setboard=0", "feature playother=0", "feature san=0",
            "feature usermove=0", "feature time=1", "feature draw=0", "feature sigint=1",
            "feature sigterm=1", "feature analyze=0", 'feature myname="Velmarch 1.0"',
            "feature name=0", "feature pause=0", "feature memory=1", "feature smp=1", "feature done=1",
            "1. quit",
            ""])

    def status(self, computer, user, depth, no_ponder, use_hash, thinking, random_on,
               book_off=False, material_draw=True, mark=True, table=(2796195, 64, 0)):
        yes, no = LANG[93], LANG[92]
        listing = (form(40) + "-" * 64 + "\n" + form(158) +
                   form(128, no if material_draw else yes) + form(173, no if no_ponder else yes) +
                   form(174, no if use_hash else yes) + form(130) +
                   form(170, yes if book_off else no, 0, 30000) +
                   "".join(form(k) for k in (200, 153, 194, 202, 149)) +
                   form(177, yes if thinking else no) + form(188) + form(181) + "-" * 64 + "\n" +
                   form(46, computer, user) + form(51, depth, 5) +
                   form(99, yes if random_on else no, yes if no_ponder else no) +
                   form(36, yes if mark else no, yes if use_hash else no) + form(240, *table) + form(380, 1) +
                   form(110, no, 0, 0, 0, depth))
        return listing.split("\n")[:-1]

    def test_status_listing_and_switches(self):
        output = session(["status", "post", "hard", "random", "hash", "depth 6", "black", "book",
                          "matdraw", "mark", "status", "white", "nopost", "easy", "random", "hash",
                          "book", "matdraw", "mark", "status", "quit"], book=True)
        white, black = LANG[118], LANG[119]
        self.assertEqual(output, [
            *self.status(black, white, 34, True, True, False, False),
            *self.status(white, black, 6, False, False, True, True, book_off=True,
                         material_draw=False, mark=False),
            *self.status(black, white, 6, True, True, False, False),
            "1. quit", ""])

    def test_switching_sides(self):
        announcement = re.compile(r"^1\. \.\.\. [a-h][1-8][a-h][1-8]$")
        # "black": the user plays Black (here from the start position) and the program White.
        # White is to move: neither White's move nor Black's is the user's, until "play" has
        # the program move first.
        output = session(["depth 2", "black", "e4", "e5", "play", "e5", "quit"])
        self.assertEqual(output[:3], [illegal("e4"), illegal("e5"), "1. play"])
        self.assertTrue(announcement.match(output[5]), output)
        self.assertIn("2. e5", output)
        self.assertEqual(output[-2:], ["3. quit", ""])
        # "go" in force mode: the program takes the side to move, here Black.
        output = session(["depth 2", "force", "e4", "go", "quit"])
        self.assertEqual(output[:2], ["1. e4", "2. go"])
        self.assertTrue(any(announcement.match(line) for line in output), output)
        self.assertEqual(output[-2:], ["3. quit", ""])
        # "switch": the program takes White and moves at once.
        output = session(["depth 2", "switch", "quit"])
        self.assertEqual(output[0], "1. switch")
        self.assertTrue(any(announcement.match(line) for line in output), output)
        self.assertEqual(output[-2:], ["2. quit", ""])

    def test_thinking_on_the_users_time(self):
        engine = Engine(args=("5",))
        try:
            for line in ("hard", "post", "depth 3", "e4"):
                engine.send(line)
            engine.expect("1. e4")
            engine.expect(lambda line: line.startswith("1. ... "))
            # The background search starts with the reply it expects, shown as the hint; when
            # the user plays it, the search goes on from there.
            hint_prefix = form(72, "").rstrip("\n")
            hint = engine.expect(lambda line: line.startswith(hint_prefix))
            hint = hint[len(hint_prefix):]
            engine.send(hint)
            engine.expect("2. " + hint)
            engine.expect(lambda line: line.startswith("2. ... "))
            engine.send("quit")
            engine.expect("3. quit")
            self.assertEqual(engine.close(), 0)
        finally:
            engine.release()

    def test_setting_prompts(self):
        output = session(["force", "depth", "6", "depth seven", "depth", "bad e4", "contempt", "",
                          "  ", "x", "status", "e4", "quit"], book=True)
        listing = self.status(LANG[119], LANG[118], 6, True, True, False, False)
        # Prompts end without a newline; the unreadable answers leave nothing behind, so
        # "e4" and "x" are never taken for moves.
        listing[0] = "depth= depth= contempt= " + listing[0]
        self.assertEqual(output, [*listing, "1. e4", "2. quit", ""])

    def test_echoed_lines(self):
        output = session(["!hello  there", "   !indented line ", "!", "quit"])
        self.assertEqual(output, ["!hello  there", "   !indented line ", "!", "1. quit", ""])

    def test_bad_input_then_a_normal_move(self):
        generator = random.Random(20240611)
        commands = {text.encode("latin-1") for text in LANG.values()}
        noise = []
        for _ in range(40):
            line = bytes(generator.choice([*range(1, 10), *range(11, 256)])
                         for _ in range(generator.randint(1, 120)))
            words = line[:79].split(b"\x00")[0].split()
            if words and not words[0].startswith(b"!") and words[0] not in commands:
                noise.append(line)
        special = [b"", b"   \t  ", b"\r", b"\x00garbage", b"\x01\x02\x03", b"\x1b[2J", b"\xff\xfe",
                   b"hello world", b"Zz9", b"e9", b"#", b"e" * 300, b"a" * 79 + b"e4",
                   b" " * 79 + b"e4", b"=", b"x+x", b"bd\r"]
        stdin = b"\n".join([MARK.encode(), b"force", *special, *noise, b"e4", b"undo", b"undo",
                            b"e4", b"bd", b""])
        out, err, status = run(stdin, args=("5",))
        self.assertEqual(status, 0, err)
        lines = out.split("\n")
        output = lines[lines.index(MARK) + 1:]

        def refusal(line):
            # The refusal names the word as it was typed.
            words = line[:79].split(b"\x00")[0].split()
            if not words:
                return []
            printed = form(75, words[0].decode("latin-1")).rstrip("\n")
            return [printed.encode("latin-1").decode(errors="replace")]

        expected = [text for line in special[:-1] for text in refusal(line)]
        # A line ended by a carriage return still names its command.
        expected += board([" R N B Q K B N R", " P P P P P P P P", EMPTY_ROW, EMPTY_ROW,
                           EMPTY_ROW, EMPTY_ROW, " p p p p p p p p", " r n b q k b n r"])
        expected += [text for line in noise for text in refusal(line)]
        expected += ["1. e4", illegal("undo"), "2. e4"]
        expected += board([" R N B Q K B N R", " P P P P P P P P", EMPTY_ROW, EMPTY_ROW,
                           " - - - - p - - -", EMPTY_ROW, " p p p p - p p p", " r n b q k b n r"])
        expected.append("")
        self.assertEqual(output, expected)

    def test_end_of_input_ends_the_program(self):
        # In the middle of a prompt, and after moves; never a spin, always status 0.
        self.assertEqual(session(["depth"]), ["depth= "])
        engine = Engine(args=("5",))
        try:
            engine.send("force")
            engine.send("e4")
            engine.expect("1. e4")
            self.assertEqual(engine.close(), 0)
            self.assertEqual(engine.lines[engine.cursor:], [])
        finally:
            engine.release()


if __name__ == "__main__":
    harness.setup_from_argv()
    LANG = harness.language_texts()
    unittest.main(verbosity=2)
