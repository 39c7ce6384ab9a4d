"""The installed program: cmake --install into a temporary prefix puts every file in its place,
and the program, with its prefix moved elsewhere, runs from an unrelated folder with the
installed language file and book. The Debian package (when dpkg-deb is present) holds the same
files under /usr, with its name, section and library dependencies."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import harness

# Every file an installation holds, relative to its prefix. The manual page is compressed when
# the build found gzip.
INSTALLED = {
    "bin/velmarch",
    "share/velmarch/velmarch.lang",
    "share/velmarch/velmarch.book",
    "share/games/plugins/xboard/velmarch.eng",
}
MANUAL = ("share/man/man6/velmarch.6", "share/man/man6/velmarch.6.gz")
REPLY = re.compile(r"^\(your turn after my (\S+)\)$", re.M)


def build_dir():
    return os.path.dirname(harness.BINARY)


def files_below(top):
    found = set()
    for folder, _, names in os.walk(top):
        found.update(os.path.relpath(os.path.join(folder, name), top) for name in names)
    return found


def with_manual(files, listed):
    """files with the manual page's name as listed (plain or compressed)."""
    pages = [page for page in MANUAL if page in listed]
    return files | set(pages[:1] or MANUAL[:1])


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
        cls.prefix = os.path.join(cls.top, "prefix")
        done = subprocess.run(["cmake", "--install", build_dir(), "--prefix", cls.prefix],
                              capture_output=True, text=True, timeout=300)
        assert done.returncode == 0, done.stdout + done.stderr

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.top, ignore_errors=True)

    def test_every_file_in_its_place(self):
        found = files_below(self.prefix)
        self.assertEqual(found, with_manual(INSTALLED, found))
        self.assertTrue(os.access(os.path.join(self.prefix, "bin", "velmarch"), os.X_OK))
        for name in ("velmarch.lang", "velmarch.book"):
            with open(os.path.join(harness.SOURCE, "misc", name), "rb") as shipped, \
                    open(os.path.join(self.prefix, "share", "velmarch", name), "rb") as installed:
                self.assertEqual(shipped.read(), installed.read(), name)
        # xboard adds an engine whose entry gives its plugin format line, the command and the variants.
        with open(os.path.join(self.prefix, "share", "games", "plugins", "xboard", "velmarch.eng")) as entry:
            lines = entry.read().splitlines()
        self.assertRegex(lines[0], r"^plugin [a-z]{4} 0\.0$")  # xboard scans "plugin %s %d.%d"
        self.assertEqual(lines[1], "velmarch")
        self.assertTrue(len(lines) >= 3 and lines[2].strip(), lines)

    def play_e4(self, prefix, work, args=()):
        """Plays e4 with the program installed in prefix, started in work; returns the reply,
        checked to come from the book."""
        words = harness.language_texts()
        session = "e4\n%s\n%s\n" % (words[171], words[180])  # list, quit
        proc = subprocess.run([os.path.join(prefix, "bin", "velmarch"), *args, "-l", "game.lst", "5"],
                              input=session.encode(), capture_output=True, cwd=work, timeout=120)
        out = proc.stdout.decode(errors="replace")
        self.assertEqual(proc.returncode, 0, out + proc.stderr.decode(errors="replace"))
        self.assertTrue(out.startswith(words[43]), out)
        reply = REPLY.search(out)
        self.assertIsNotNone(reply, out)
        with open(os.path.join(work, "game.lst")) as handle:
            listing = handle.read()
        self.assertRegex(listing, r"(?m)^\s*e2e4 .*\s%s\s+-?\d+\s+Book\s" % re.escape(reply.group(1)))
        return reply.group(1)

    def test_moved_prefix_runs_from_an_unrelated_folder_and_answers_from_the_book(self):
        moved = os.path.join(self.top, "moved", "elsewhere")
        shutil.copytree(self.prefix, moved, symlinks=True)
        work = harness.make_workdir(lang=False)
        self.play_e4(moved, work)
        # The installed data folder is only read: what the program writes stays in the working
        # directory.
        self.assertIn("velmarch.dat", os.listdir(work))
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
        self.assertEqual(listed, with_manual(INSTALLED, listed))

    def test_control_fields(self):
        fields = {name: self.dpkg_deb("--field", name).strip()
                  for name in ("Package", "Section", "Depends", "Description", "Architecture")}
        self.assertEqual(fields["Package"], "velmarch")
        self.assertEqual(fields["Section"], "games")
        for library in ("libc6", "libstdc++6"):
            self.assertIn(library, fields["Depends"])
        self.assertGreater(len(fields["Description"].splitlines()), 1, fields["Description"])


if __name__ == "__main__":
    harness.main()
