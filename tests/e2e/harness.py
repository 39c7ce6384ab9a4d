"""Drives build/velmarch over standard input, as a person or a front end would.

Each test script is run as: python3 test_x.py BINARY SOURCE_DIR
Every engine runs in a fresh temporary directory holding the language file as velmarch.lan;
the directories are removed when the test script ends.
"""
import atexit
import functools
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

BINARY = None
SOURCE = None


def setup_from_argv():
    global BINARY, SOURCE
    if len(sys.argv) >= 3:
        BINARY = os.path.abspath(sys.argv[1])
        SOURCE = os.path.abspath(sys.argv[2])
        del sys.argv[1:3]
    else:
        here = os.path.dirname(os.path.abspath(__file__))
        SOURCE = os.path.dirname(os.path.dirname(here))
        BINARY = os.path.join(SOURCE, "build", "velmarch")


_MADE = []  # every directory make_workdir made, removed at the end of the script


@atexit.register
def _remove_workdirs():
    for work in _MADE:
        shutil.rmtree(work, ignore_errors=True)


def make_workdir(lang=True, book=False, files=None):
    """A temporary working directory with the language file (and optionally the book)."""
    work = tempfile.mkdtemp(prefix="velmarch-test-")
    _MADE.append(work)
    if lang:
        shutil.copy(os.path.join(SOURCE, "misc", "velmarch.lang"), os.path.join(work, "velmarch.lan"))
    if book:
        shutil.copy(os.path.join(SOURCE, "misc", "velmarch.book"), os.path.join(work, "velmarch.book"))
    for name, content in (files or {}).items():
        mode = "wb" if isinstance(content, bytes) else "w"
        with open(os.path.join(work, name), mode) as handle:
            handle.write(content)
    return work


@functools.lru_cache(maxsize=None)
def language_texts(language=None):
    """The texts of the shipped language file by number, of the given language or the first
    one it holds, with the escapes resolved as the program resolves them: a backslash before
    n is a newline, a backslash before any other character is dropped."""
    texts = {}
    with open(os.path.join(SOURCE, "misc", "velmarch.lang"), encoding="utf-8") as handle:
        for line in handle:
            line = line.rstrip("\n")
            if line.startswith("!") or len(line) < 9:
                continue
            language = language or line[4:7]
            if line[4:7] != language:
                continue
            raw, text, i = line[9:line.rindex("}")], "", 0
            while i < len(raw):
                if raw[i] == "\\" and i + 1 < len(raw):
                    text += "\n" if raw[i + 1] == "n" else raw[i + 1]
                    i += 2
                else:
                    text += raw[i]
                    i += 1
            texts[int(line[0:3])] = text
    return texts


def printed(text, *values):
    """The text as the program's printf prints it with the values."""
    return re.sub(r"%([-#0 +]*\d*)[lh]?([dis])", r"%\1\2", text) % values


def run(stdin_text, args=(), timeout=60, workdir=None, lang=True, book=False, files=None):
    """Runs the program to its end with the given input. Returns (stdout, stderr, status)."""
    work = workdir or make_workdir(lang=lang, book=book, files=files)
    data = stdin_text.encode() if isinstance(stdin_text, str) else stdin_text
    proc = subprocess.run([BINARY, *args], input=data, capture_output=True, cwd=work, timeout=timeout)
    return (proc.stdout.decode(errors="replace"), proc.stderr.decode(errors="replace"), proc.returncode)


class Engine:
    """A running program: send lines, wait for output lines, end it."""

    def __init__(self, args=(), workdir=None, lang=True, book=False, files=None):
        self.workdir = workdir or make_workdir(lang=lang, book=book, files=files)
        self.proc = subprocess.Popen([BINARY, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, cwd=self.workdir)
        os.set_blocking(self.proc.stdout.fileno(), False)
        self.pending = b""
        self.lines = []  # every complete line read so far
        self.cursor = 0  # expect() looks at the lines from here on

    def send(self, line):
        self.proc.stdin.write((line + "\n").encode())
        self.proc.stdin.flush()

    def _read_some(self, deadline):
        import select
        remaining = max(0.0, deadline - time.time())
        ready, _, _ = select.select([self.proc.stdout], [], [], min(remaining, 0.2))
        if ready:
            chunk = self.proc.stdout.read()
            if chunk:
                self.pending += chunk
                while b"\n" in self.pending:
                    line, self.pending = self.pending.split(b"\n", 1)
                    self.lines.append(line.decode(errors="replace"))
                return True
            return chunk is not None and False
        return False

    def expect(self, predicate, timeout=30):
        """Waits for a line satisfying predicate (a string to match exactly, or a function),
        looking at the lines after the one the last expect() matched, so that lines that
        arrived together are all seen in order. Returns the line; raises AssertionError with
        the output seen on time-out."""
        test = (lambda l: l == predicate) if isinstance(predicate, str) else predicate
        start = self.cursor
        deadline = time.time() + timeout
        checked = start
        while True:
            while checked < len(self.lines):
                if test(self.lines[checked]):
                    line = self.lines[checked]
                    self.cursor = checked + 1
                    return line
                checked += 1
            if time.time() > deadline:
                raise AssertionError("timed out waiting for %r; output was:\n%s" %
                                     (predicate, "\n".join(self.lines[start:])))
            if self.proc.poll() is not None and not self._read_some(time.time() + 0.1):
                raise AssertionError("program ended (status %s) while waiting for %r; output:\n%s" %
                                     (self.proc.returncode, predicate, "\n".join(self.lines[start:])))
            self._read_some(deadline)

    def read_for(self, seconds):
        """Collects output for the given time; returns the new lines."""
        start = len(self.lines)
        deadline = time.time() + seconds
        while time.time() < deadline:
            self._read_some(deadline)
        self.cursor = len(self.lines)
        return self.lines[start:]

    def signal(self, number):
        self.proc.send_signal(number)

    def close(self, timeout=30):
        """Closes standard input and waits for the end. Returns the exit status."""
        try:
            self.proc.stdin.close()
        except BrokenPipeError:
            pass
        deadline = time.time() + timeout
        while self.proc.poll() is None and time.time() < deadline:
            self._read_some(time.time() + 0.2)
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
            raise AssertionError("program did not end after its input was closed")
        while self._read_some(time.time() + 0.1):
            pass
        if self.pending:
            self.lines.append(self.pending.decode(errors="replace"))
            self.pending = b""
        return self.proc.returncode

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()

    def release(self):
        """Ends the program if it still runs and closes its pipes."""
        self.kill()
        for stream in (self.proc.stdin, self.proc.stdout, self.proc.stderr):
            try:
                stream.close()
            except (BrokenPipeError, ValueError, OSError):
                pass


class EngineSession(unittest.TestCase):
    """A test case with one program for each test: started and given the lines of
    `opening`, then ended with quit, which must give status 0."""

    opening = ()

    def setUp(self):
        self.engine = Engine()
        for line in self.opening:
            self.engine.send(line)

    def tearDown(self):
        try:
            self.engine.send("quit")
            self.assertEqual(self.engine.close(), 0)
        finally:
            self.engine.release()


def main():
    setup_from_argv()
    unittest.main(verbosity=2)
