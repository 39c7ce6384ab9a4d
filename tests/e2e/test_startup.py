"""Start-up end to end: the language file and every loading error with its exit status, the
check of the printed texts against their values, the options, the time-control arguments,
the time-control and clock commands, and the two signals."""
import os
import signal
import time
import unittest

import harness


def shipped_text():
    with open(os.path.join(harness.SOURCE, "misc", "velmarch.lang")) as handle:
        return handle.read()


class Texts(dict):
    """The English texts, read once the harness knows the source folder."""

    def __missing__(self, number):
        self.update(harness.language_texts())
        return dict.__getitem__(self, number)


TEXT = Texts()
USAGE_MESSAGES = (295, 296, 297, 298, 299, 383, 307, 308, 309)


def usage():
    return "".join(TEXT[k] for k in USAGE_MESSAGES)


def refusal():
    """What a wrong option prints on standard error: the refusal, then the usage text."""
    return TEXT[113] + usage()
QUIT = "quit\n"  # messages 180 and 166 of the shipped file
STATUS = "status\n"


def run_with_language(content, stdin_text=QUIT, args=()):
    return harness.run(stdin_text, args=args, lang=False, files={"velmarch.lan": content})


def clock_lines(out):
    return [line for line in out.splitlines() if line.startswith("Clock running:")]


class LanguageFileErrors(unittest.TestCase):
    def test_each_fault_stops_loading_with_its_text_and_status(self):
        good = "180:eng:{quit}\n"
        cases = [
            # (file content, exact standard output, exit status)
            # A short line is shown with its line end.
            (good + "\n", "Langfile format error \n\n", 1),
            (good + "abc\n", "Langfile format error abc\n\n", 1),
            (good + "180:eng:{quit\n", "{ error in constfile\n", 1),
            (good + "180:eng:}quit and more\n", "{ error in constfile\n", 1),
            (good + "180-eng:{quit}\n", "Langfile format error 180-eng:{quit\n", 1),
            (good + "180:eng;{quit}\n", "Langfile format error 180:eng;{quit\n", 1),
            (good + "180:eng:(quit}\n", "Langfile format error 180:eng:(quit\n", 1),
            (good + "400:eng:{too far}\n", "Langfile number error\n", 1),
            (good + "-01:eng:{too low}\n", "Langfile number error\n", 1),
            # A line longer than 511 characters is read in pieces; the first has no brace.
            (good + "181:eng:{" + "x" * 600 + "}\n", "{ error in constfile\n", 1),
            (good + "181:eng:{text}\r\n", None, 0),
            # Another language's lines are checked for their form, not for their number.
            (good + "400:deu:{x}\n", None, 0),
            (good + "400:deu;{x}\n", "Langfile format error 400:deu;{x\n", 1),
        ]
        for content, expected, status in cases:
            with self.subTest(content=content):
                out, err, code = run_with_language(content)
                self.assertEqual(code, status, out + err)
                if expected is not None:
                    self.assertEqual(out, expected)

    def test_without_a_language_file_every_place_tried_is_named(self):
        work = os.path.realpath(harness.make_workdir(lang=False))
        out, _, code = harness.run(QUIT, workdir=work)
        data = os.path.normpath(os.path.join(os.path.dirname(os.path.realpath(harness.BINARY)),
                                             "..", "share", "velmarch"))
        self.assertEqual((out, code), (
            "NO LANGFILE (file velmarch.lang not found)\n"
            "  not found: %s/velmarch.lan\n"
            "  not found: %s/misc/velmarch.lang\n"
            "  not found: %s/velmarch.lang\n" % (work, os.path.dirname(work), data), 1))

    def test_the_file_beside_the_working_directory_is_the_second_choice(self):
        work = harness.make_workdir(lang=False)
        os.mkdir(os.path.join(work, "misc"))
        with open(os.path.join(work, "misc", "velmarch.lang"), "w") as handle:
            handle.write(shipped_text())
        inner = os.path.join(work, "play")
        os.mkdir(inner)
        out, _, code = harness.run(QUIT, workdir=inner)
        self.assertEqual(code, 0)
        self.assertTrue(out.startswith(TEXT[43]), out)


class FormatCheck(unittest.TestCase):
    """A text whose conversions do not fit the values it is printed with never reaches printf."""

    def run_text(self, number, text):
        content = shipped_text() + "%03d:eng:{%s}\n" % (number, text)
        return run_with_language(content)

    def test_texts_that_do_not_fit_are_refused_by_number(self):
        refused = [
            (75, "Illegal move: %d"),       # a text where a number is asked
            (75, "Illegal move %s %s"),     # more conversions than values
            (72, "Hint: %n"),
            (72, "Hint: %*s"),
            (72, "Hint: %1$s"),
            (72, "Hint: %ls"),
            (72, "Hint: %s %"),             # a lone percent sign at the end
            (43, "Velmarch %s"),            # printed without values
            (43, "100% sure"),
            (89, "%d %ld %d %d %d %d %d %d %d"),  # int values take no l
            (89, "%lld"),
            (71, "%ld %ld %ld %ld %ld %ld"),
            (109, "%d of %ld"),
            (117, "%ld %ld %ld %ld"),
            (51, "%ld %d"),
            (116, "%f"),
            (220, "wrong %s"),
            (9, "Error %d"),
        ]
        for number, text in refused:
            with self.subTest(number=number, text=text):
                out, _, code = self.run_text(number, text)
                self.assertEqual(code, 1)
                self.assertEqual(out, "Langfile format error in message %d: its conversions do not fit "
                                      "its values\n" % number)

    def test_fitting_texts_are_accepted(self):
        accepted = [
            (72, "Hint: %s\\n"),
            (72, "Hint: %-8s|%%\\n"),
            (72, "no move shown\\n"),       # fewer conversions than values
            (89, "%9d %-3d %d %x %u %d %d %d %d\\n"),
            (71, "%d %d %d %d %d %d\\n"),
            (109, "%d of %d\\n"),
            (116, "%02d:%02d %+d:%c\\n"),
            (43, "100%% sure\\n"),
            (117, "%ld %d\\n%ld %d\\nend\\n"),
        ]
        for number, text in accepted:
            with self.subTest(number=number, text=text):
                out, err, code = self.run_text(number, text)
                self.assertEqual(code, 0, out + err)


class LanguageChoice(unittest.TestCase):
    def test_the_first_language_found_or_the_one_asked(self):
        content = "180:tst:{ende}\n043:tst:{Willkommen\\n}\n" + shipped_text()
        out, _, code = run_with_language(content, "ende\n")
        self.assertEqual(code, 0)
        self.assertEqual(out.splitlines()[:2], ["Willkommen", "1. ende"])
        out, _, code = run_with_language(content, QUIT, args=("-L", "eng"))
        self.assertEqual(code, 0)
        self.assertTrue(out.startswith(TEXT[43]))
        self.assertIn("1. quit", out)

    def test_a_language_the_file_does_not_hold_is_refused(self):
        # With every text empty no command word could ever be typed.
        for code in ("fra", "de", "ENG"):
            with self.subTest(code=code):
                out, err, code_ = harness.run(QUIT, args=("-L", code))
                self.assertEqual((out, err, code_),
                                 ("Langfile language error: no texts for %s; the file holds eng deu\n" % code, "", 1))

    def test_german_starts_a_game_in_german(self):
        out, err, code = harness.run("ende\n", args=("-L", "deu", "10"))
        self.assertEqual(code, 0, err)
        self.assertTrue(out.startswith("Velmarch Schach, Version 1.0."), out)
        self.assertIn("1. ende", out)

    def test_the_language_option_is_only_known_first(self):
        out, err, code = harness.run(QUIT, args=("-h", "-L", "eng"))
        self.assertEqual((out, err, code), ("", refusal(), 1))


class Options(unittest.TestCase):
    def status_of(self, args, commands=""):
        out, err, code = harness.run(commands + STATUS + QUIT, args=args)
        self.assertEqual(code, 0, err)
        return out

    def test_version_and_wrong_options_go_to_standard_error(self):
        long_name = "g" * 128
        cases = [
            (("-v",), "Velmarch version 1.0\n"),
            (("-q",), refusal()),
            (("-",), refusal()),
            (("+L",), refusal()),
            (("-L",), refusal()),           # the language option needs its code
            (("-c",), refusal()),           # -c without its count would start a game
            (("-s", long_name), refusal()),  # a name cut to fit would name another file
            (("-l", long_name), refusal()),
            (("-S", "0"), refusal()),        # a book needs a slot, and its size 32 bits
            (("-S", "200000000"), refusal()),
            (("-T", "-5"), refusal()),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                out, err, code = harness.run(QUIT, args=args)
                self.assertEqual((out, err, code), ("", expected, 1))

    def test_help_prints_the_usage_and_succeeds(self):
        for args in (("--help",), ("-?",), ("-L", "eng", "--help"), ("-a", "-?")):
            with self.subTest(args=args):
                out, err, code = harness.run("", args=args)
                self.assertEqual((out, err, code), (usage(), "", 0))
        text = usage()
        for option in ("-L", "-u", "-M", "-a", "-b", "-B", "-c", "-e", "-h", "-l", "-p", "-r", "-s",
                       "-t", "-v", "-xN", "-A", "-D", "-E", "-F", "-H", "-N", "-P", "-S", "-T", "-V",
                       "--help", "UCI", "CECP", "xboard", "velmarch.lang", ".cache/velmarch"):
            self.assertIn(option, text)
        german, err, code = harness.run("", args=("-L", "deu", "--help"))
        self.assertEqual((err, code), ("", 0))
        self.assertTrue(german.startswith("Aufruf: velmarch"), german)

    def test_accepted_values(self):
        for args in [("-s", "g" * 127), ("-l", "l" * 127), ("-S", "100"), ("-T", "100"), ("-r", "12"),
                     ("-A", "4"), ("-H", "99999999"), ("-P", "-3"), ("-x60",), ("-D", "+F", "-N", "+V"),
                     ("-b",)]:  # a value option without its value ends the options
            with self.subTest(args=args):
                out, err, code = harness.run(QUIT, args=args)
                self.assertEqual(code, 0, err)
                self.assertTrue(out.startswith(TEXT[43]))

    def test_switches_and_what_a_new_game_keeps(self):
        ponder = TEXT[173].split("%s")[0]
        hash_off = TEXT[174].split("%s")[0]
        out = self.status_of(())
        self.assertIn(ponder + "no", out)
        self.assertIn(hash_off + "no", out)
        out = self.status_of(("-a", "-h"))
        self.assertIn(ponder + "yes", out)
        self.assertIn(hash_off + "yes", out)
        self.assertIn(ponder + "no", self.status_of(("+a",)))
        # A new game thinks only on its own time again, and keeps the hash table switched off.
        out = self.status_of(("-a", "-h"), TEXT[172] + "\n")
        self.assertIn(ponder + "no", out)
        self.assertIn(hash_off + "yes", out)

    def test_position_file_options_end_before_play(self):
        work = harness.make_workdir()
        out, err, code = harness.run(QUIT, args=("-t",), workdir=work)
        self.assertEqual((out, code), ("", 0))
        for count, records in [("0", 1), ("-3", 1), ("2", 4), ("30", 30)]:
            with self.subTest(count=count):
                work = harness.make_workdir()
                out, err, code = harness.run(QUIT, args=("-c", count), workdir=work)
                self.assertEqual(code, 0, err)
                self.assertNotIn(TEXT[43], out)
                self.assertEqual(os.path.getsize(os.path.join(work, "velmarch.has")), 38 * records)


class TimeControlArguments(unittest.TestCase):
    def clock_of(self, args, stdin_text=""):
        out, err, code = harness.run(stdin_text + STATUS + QUIT, args=args)
        self.assertEqual(code, 0, err)
        return out

    def test_time_controls_and_times_per_move(self):
        out = self.clock_of(())
        self.assertEqual(clock_lines(out), ["Clock running: yes  moves left 40, time left 300 s, increment 0 s, depth 34"])
        out = self.clock_of(("2:30",))
        self.assertIn("fixed time per move 150 s", out)
        self.assertTrue(clock_lines(out)[0].startswith("Clock running: no"))
        self.assertIn("fixed time per move 45 s", self.clock_of(("45",)))
        out = self.clock_of(("30", "10", "20", "5:30"))
        self.assertEqual(clock_lines(out), ["Clock running: yes  moves left 30, time left 600 s, increment 0 s, depth 34"])
        out = self.clock_of(("-a", "40", "5:30"))
        self.assertIn("time left 330 s", out)

    def test_a_game_without_a_move_count_stays_one(self):
        # Compiling the book at the first new game must not forget the running period.
        sudden = "Clock running: yes  time left 300 s for the game, increment 0 s, depth 34"
        self.assertEqual(clock_lines(self.clock_of(("0", "5"))), [sudden])
        self.assertEqual(clock_lines(self.clock_of(("0",), "5\n")), [sudden])

    def test_no_time_at_all_asks_for_a_time_control(self):
        for args in [("0",), ("abc",), ("5", "0")]:
            with self.subTest(args=args):
                out = self.clock_of(args, "40 5\n")
                self.assertIn(TEXT[61], out)
                self.assertEqual(clock_lines(out)[0], "Clock running: yes  moves left 40, time left 300 s, "
                                                      "increment 0 s, depth 34")

    def test_wrong_arguments(self):
        line = TEXT[220] + "\n"
        cases = [
            # A later pair without time or moves: the text as a format, no line end added.
            (("40", "5", "20", "0"), TEXT[220]),
            (("40", "5", "0", "5"), TEXT[220]),
            # A wrong count or a value out of range: the text as a line.
            (("40", "5", "20"), line),
            (tuple(["40", "5"] * 4), line),
            (("40", "-5"), line),
            (("40", "5", "20", "-1"), line),
            (("99999999999",), line),
            (("5000001",), line),
            (("83334:0",), line),
            (("10", "83334"), line),
            (("1:-30",), line),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                out, err, code = harness.run(QUIT, args=args)
                self.assertEqual((out, code), (expected, 1))

    def test_a_time_per_move_has_one_limit_in_seconds_and_in_minutes(self):
        # 90000 seconds and 1500 minutes are the same time: both are accepted.
        for args in [("90000",), ("1500:0",), ("5000000",), ("83333:20",)]:
            with self.subTest(args=args):
                out, err, code = harness.run(QUIT, args=args)
                self.assertEqual(code, 0, out)
                self.assertNotIn(TEXT[220], out)


class TimeControlCommands(unittest.TestCase):
    def test_period_forms_refusals_and_the_prompt(self):
        level = TEXT[169]
        commands = [level + " 40 5 0", level + " 0 2 12", level + " 40 0:30 0", level + " -5",
                    level + " 40 99999999999", TEXT[217] + " 30 10", level, "5"]
        text = "".join(c + "\n" + (STATUS if c != level else "") for c in commands) + QUIT
        out, err, code = harness.run(text)
        self.assertEqual(code, 0, err)
        self.assertEqual(clock_lines(out), [
            "Clock running: yes  moves left 40, time left 300 s, increment 0 s, depth 34",
            "Clock running: yes  time left 120 s for the game, increment 12 s, depth 34",
            "Clock running: yes  moves left 40, time left 30 s, increment 0 s, depth 34",
            "Clock running: yes  moves left 40, time left 30 s, increment 0 s, depth 34",  # refused
            "Clock running: yes  moves left 40, time left 30 s, increment 0 s, depth 34",  # refused
            "Clock running: yes  moves left 30, time left 600 s, increment 0 s, depth 34",
            "Clock running: yes  time left 300 s for the game, increment 0 s, depth 34",
        ])
        self.assertEqual(out.count(TEXT[220] + "\n"), 2)
        self.assertEqual(out.count(TEXT[61]), 1)

    def test_clock_commands_set_the_clocks(self):
        board = TEXT[131] + "\n"
        own = TEXT[197]
        text = (own + " 30000\n" + board + own + " 0:05\n" + board + own + " 0\n" + board +
                own + " 99999999999\n" + board + TEXT[157] + "\n" + TEXT[228] + " 20000\ne2e4\n" + board + QUIT)
        out, err, code = harness.run(text)
        self.assertEqual(code, 0, err)
        clocks = [line for line in out.splitlines() if line.startswith("Clocks:")]
        self.assertEqual(clocks[:4], ["Clocks: white 5:00  black 5:00", "Clocks: white 5:00  black 0:05",
                                      "Clocks: white 5:00  black 0:00", "Clocks: white 5:00  black 0:00"])
        self.assertEqual(out.count(TEXT[220] + "\n"), 1)
        # The opponent's clock comes out as set when its move is booked, less the moment
        # the move took to arrive.
        self.assertIn(clocks[4], ["Clocks: white 3:20  black 0:00", "Clocks: white 3:19  black 0:00",
                                  "Clocks: white 3:18  black 0:00"])


class Signals(unittest.TestCase):
    def test_interrupt_leaves_the_program_running(self):
        engine = harness.Engine()
        try:
            engine.send(TEXT[166])  # the status listing installs the handler at its end
            engine.send(TEXT[131])
            engine.expect(lambda line: line.startswith("Clocks:"))
            engine.signal(signal.SIGINT)
            time.sleep(0.3)
            engine.send(TEXT[131])
            engine.expect(lambda line: line.startswith("Clocks:"))
            engine.send(TEXT[180])
            engine.expect("1. " + TEXT[180])
            self.assertEqual(engine.close(), 0)
        finally:
            engine.release()

    def test_termination_ends_the_program_at_once_with_status_0(self):
        engine = harness.Engine(args=("30",))  # thirty seconds a move
        try:
            engine.send("e2e4")
            engine.expect("1. e2e4")
            started = time.time()
            engine.signal(signal.SIGTERM)
            engine.proc.wait(timeout=10)
            self.assertEqual(engine.proc.returncode, 0)
            self.assertLess(time.time() - started, 10)
        finally:
            engine.release()


if __name__ == "__main__":
    harness.main()
