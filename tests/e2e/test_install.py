"""The installed program: cmake --install into a temporary prefix puts every file in its place,
and the program, with its prefix moved elsewhere, runs from an unrelated folder with the
installed language file and book, in either language, also from a folder it cannot write. The
Debian package (when dpkg-deb is present) holds the same files under /usr, the program in
/usr/games, with its name, section and library dependencies, and passes lintian."""
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

import harness

# Every file an installation holds, relative to its prefix. The manual page is compressed when
# the build found gzip.
DATA = {
    "share/velmarch/velmarch.lang",
    "share/velmarch/velmarch.book",
    "share/velmarch/velmarch.dat",
    "share/games/plugins/xboard/velmarch.eng",
    "share/man/man6/velmarch.6.gz",
    "share/doc/velmarch/copyright",
    "share/doc/velmarch/changelog.gz",
}
INSTALLED = DATA | {"bin/velmarch", "share/doc/velmarch/LICENSE"}
PACKAGED = DATA | {"games/velmarch"}  # Debian's games folder; the licence is Debian's own copy
REPLY = re.compile(r"^\(your turn after my (\S+)\)$", re.M)


def build_dir():
    return os.path.dirname(harness.BINARY)


def files_below(top):
    found = set()
    for folder, _, names in os.walk(top):
        found.update(os.path.relpath(os.path.join(folder, name), top) for name in names)
    return found


def nobody(command):
    """The command run as a user who may write nowhere here (root can write anywhere)."""
    if os.geteuid() != 0:
        return command
    if not shutil.which("setpriv"):
        raise unittest.SkipTest("needs setpriv to run as another user")
    return ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", *command]


def version():
    """The version option -v prints, e.g. 1.0."""
    _, err, status = harness.run("", args=["-v"])
    found = re.search(r"(\d+\.\d+)", err)
    assert status == 1 and found, err
    return found.group(1)


def need(tools, build_file):
    """Skips the tests of a class without the tools or the build folder's file."""
    missing = [tool for tool in tools if not shutil.which(tool)]
    if missing or not os.path.exists(os.path.join(build_dir(), build_file)):
        raise unittest.SkipTest("needs %s and %s in the build folder" % (", ".join(tools), build_file))


class Install(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        need(["cmake"], "cmake_install.cmake")
        cls.top = tempfile.mkdtemp(prefix="velmarch-install-")
        os.chmod(cls.top, 0o755)  # readable by the user the folder tests run as
        cls.prefix = os.path.join(cls.top, "prefix")
        cls.started = time.time()
        done = subprocess.run(["cmake", "--install", build_dir(), "--prefix", cls.prefix],
                              capture_output=True, text=True, timeout=300)
        assert done.returncode == 0, done.stdout + done.stderr

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.top, ignore_errors=True)

    def test_every_file_in_its_place(self):
        found = files_below(self.prefix)
        self.assertEqual(found, INSTALLED)
        self.assertTrue(os.access(os.path.join(self.prefix, "bin", "velmarch"), os.X_OK))
        for name in ("velmarch.lang", "velmarch.book"):
            with open(os.path.join(harness.SOURCE, "misc", name), "rb") as shipped, \
                    open(os.path.join(self.prefix, "share", "velmarch", name), "rb") as installed:
                self.assertEqual(shipped.read(), installed.read(), name)
        # xboard adds an engine whose entry gives its plugin format line, the command and the variants.
        with open(os.path.join(self.prefix, "share", "games", "plugins", "xboard", "velmarch.eng")) as entry:
            lines = entry.read().splitlines()
        self.assertRegex(lines[0], r"^plugin [a-z]{4} 0\.0$")  # xboard scans "plugin %s %d.%d"
        self.assertEqual(lines[1:], ["velmarch", "chess"])
        # xboard takes an entry newer than the user's settings: it carries the install's time.
        entry = os.path.join(self.prefix, "share", "games", "plugins", "xboard", "velmarch.eng")
        self.assertGreaterEqual(os.stat(entry).st_mtime, self.started - 2)

    def play_e4(self, prefix, work, args=(), language="eng", wrap=lambda command: command,
                errors=""):
        """Plays e4 with the program installed in prefix, started in work; returns the reply,
        checked to come from the book, and checks what the error output said."""
        words = harness.language_texts(language)
        session = "e4\n%s\n%s\n" % (words[171], words[180])  # list, quit
        # The list file goes to a folder anyone may write: the folder under test may be read-only.
        lists = os.path.join(self.top, "lists")
        os.makedirs(lists, exist_ok=True)
        os.chmod(lists, 0o777)
        listing = os.path.join(lists, "%d.lst" % len(os.listdir(lists)))
        command = [os.path.join(prefix, "bin", "velmarch"), "-L", language, *args, "-l", listing, "5"]
        proc = subprocess.run(wrap(command), input=session.encode(), capture_output=True, cwd=work,
                              timeout=120, env=dict(os.environ, HOME=os.path.join(self.top, "home")))
        out = proc.stdout.decode()
        err = proc.stderr.decode()
        self.assertEqual((proc.returncode, err), (0, errors), out)
        self.assertTrue(out.startswith(words[43]), out)
        self.assertNotIn("matches = ", out)  # no diagnostic of the book reader
        reply = re.search(r"^" + re.escape(words[83].rstrip("\n")).replace(r"%s", r"(\S+)") + r"$", out, re.M)
        self.assertIsNotNone(reply, out)
        # The list of the game marks the reply as a book move.
        with open(listing) as handle:
            self.assertRegex(handle.read(), r"(?m)^\s*e2e4 .*\s%s\s+-?\d+\s+Book\s" % re.escape(reply.group(1)))
        return reply.group(1)

    def book_replies(self, prefix, work, **kwargs):
        """The replies the book gives to 1. e4 over several starts (chosen at random)."""
        return {self.play_e4(prefix, work, **kwargs) for _ in range(3)}

    def test_a_fresh_folder_plays_the_installed_book_in_both_languages(self):
        english_work = harness.make_workdir(lang=False)
        german_work = harness.make_workdir(lang=False)
        self.book_replies(self.prefix, english_work)
        self.book_replies(self.prefix, german_work, language="deu")
        # Neither start leaves a file behind: the installed binary book is read as it is.
        self.assertEqual(os.listdir(english_work) + os.listdir(german_work), [])

    def test_a_folder_that_cannot_be_written_plays_from_the_installed_or_a_cached_book(self):
        readonly = harness.make_workdir(lang=False)
        os.chmod(readonly, 0o555)
        self.play_e4(self.prefix, readonly, wrap=nobody)
        # A text book of its own goes to the user's cache folder, said once on the error output.
        own = harness.make_workdir(lang=False, files={"velmarch.book": "1. e4 a6\n"})
        os.chmod(own, 0o555)
        home = os.path.join(self.top, "home")
        os.makedirs(home, exist_ok=True)
        os.chmod(home, 0o777)
        out = subprocess.run(nobody([os.path.join(self.prefix, "bin", "velmarch"), "-h", "5"]),
                             input=b"quit\n", capture_output=True, cwd=own, timeout=60,
                             env=dict(os.environ, HOME=home))
        cached = [name for name in os.listdir(os.path.join(home, ".cache", "velmarch"))]
        self.assertEqual(len(cached), 1, cached)
        place = os.path.join(home, ".cache", "velmarch", cached[0])
        texts = harness.language_texts()
        self.assertEqual(out.stderr.decode(), harness.printed(texts[292], "velmarch.dat", place))
        self.assertEqual(self.play_e4(self.prefix, own, wrap=nobody,
                                      errors=harness.printed(texts[292], "velmarch.dat", place)), "a7a6")
        # With no cache folder to be had either, the program says it plays without a book.
        out = subprocess.run(nobody([os.path.join(self.prefix, "bin", "velmarch"), "-L", "deu", "-h", "5"]),
                             input=b"quit\n", capture_output=True, cwd=own, timeout=60,
                             env=dict(os.environ, HOME="/nonexistent"))
        self.assertEqual(out.stderr.decode(), harness.printed(harness.language_texts("deu")[294], "velmarch.dat"))

    def test_moved_prefix_runs_from_an_unrelated_folder_and_answers_from_the_book(self):
        moved = os.path.join(self.top, "moved", "elsewhere")
        shutil.copytree(self.prefix, moved, symlinks=True)
        work = harness.make_workdir(lang=False)
        self.play_e4(moved, work)
        # The installed data folder is only read.
        self.assertEqual(files_below(moved), files_below(self.prefix))

    def test_a_language_file_in_the_working_directory_comes_before_the_installed_one(self):
        with open(os.path.join(harness.SOURCE, "misc", "velmarch.lang")) as handle:
            texts = handle.read() + "043:eng:{texts of the working directory\\n}\n"
        work = harness.make_workdir(lang=False, files={"velmarch.lan": texts})
        proc = subprocess.run([os.path.join(self.prefix, "bin", "velmarch")], cwd=work, timeout=60,
                              input=(harness.language_texts()[180] + "\n").encode(), capture_output=True)
        self.assertEqual(proc.returncode, 0)
        self.assertTrue(proc.stdout.startswith(b"texts of the working directory\n"), proc.stdout)

    def test_a_text_book_in_the_working_directory_or_named_comes_before_the_installed_one(self):
        cases = [
            ({"velmarch.book": "1. e4 a6\n"}, [], "a7a6"),
            ({"mine.book": "1. e4 h6\n"}, ["-b", "mine.book"], "h7h6"),
            ({"velmarch.book": "1. e4 a6\n"}, ["-b", "missing.book"], "a7a6"),
        ]
        for files, args, reply in cases:
            with self.subTest(files=files, args=args):
                work = harness.make_workdir(lang=False, files=files)
                self.assertEqual(self.play_e4(self.prefix, work, args), reply)


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        need(["dpkg-deb", "dpkg", "cpack"], "CPackConfig.cmake")
        cls.out = tempfile.mkdtemp(prefix="velmarch-package-")
        done = subprocess.run(["cpack", "--config", os.path.join(build_dir(), "CPackConfig.cmake"),
                               "-G", "DEB", "-B", cls.out], capture_output=True, text=True, timeout=600)
        assert done.returncode == 0, done.stdout + done.stderr
        arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True).stdout.strip()
        cls.deb = os.path.join(cls.out, "velmarch_%s_%s.deb" % (version(), arch))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.out, ignore_errors=True)

    def dpkg_deb(self, option, *fields):
        done = subprocess.run(["dpkg-deb", option, self.deb, *fields], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        return done.stdout

    def test_the_package_holds_the_installed_files_under_usr(self):
        self.assertTrue(os.path.exists(self.deb), os.listdir(self.out))
        listed = set()
        for line in self.dpkg_deb("--contents").splitlines():
            mode, path = line.split()[0], line.split()[-1]
            if not mode.startswith("d"):
                listed.add(os.path.relpath(path, "./usr"))
        self.assertEqual(listed, PACKAGED)

    def test_control_fields(self):
        fields = {name: self.dpkg_deb("--field", name).strip()
                  for name in ("Package", "Section", "Depends", "Description", "Architecture")}
        self.assertEqual(fields["Package"], "velmarch")
        self.assertEqual(fields["Section"], "games")
        for library in ("libc6", "libstdc++6"):
            self.assertIn(library, fields["Depends"])
        self.assertGreater(len(fields["Description"].splitlines()), 1, fields["Description"])
        self.assertNotIn("localhost", self.dpkg_deb("--field", "Maintainer"))

    def test_lintian_finds_no_error(self):
        if not shutil.which("lintian"):
            self.skipTest("needs lintian")
        done = subprocess.run(["lintian", self.deb], capture_output=True, text=True, timeout=600)
        self.assertEqual([line for line in done.stdout.splitlines() if line.startswith("E:")], [],
                         done.stdout)


if __name__ == "__main__":
    harness.main()
