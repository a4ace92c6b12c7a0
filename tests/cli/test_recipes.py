#!/usr/bin/env python3
"""Runs the README's zr-tarrow recipes and the examples of zr-tarrow --help as they stand, on
generated recordings, with the installed zr-tarrow first on the PATH.

    test_recipes.py BUILD_DIR
"""
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_zr_tarrow as base  # noqa: E402  (takes BUILD_DIR from the arguments)

README = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "README.md")


def recipes():
    """The shell blocks of the README's recipe section."""
    with open(README) as f:
        text = f.read()
    section = text.split("### Recipes", 1)[1].split("\n## ", 1)[0]
    return re.findall(r"```sh\n(.*?)```", section, re.S)


class Recipes(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.TemporaryDirectory()
        prefix = os.path.join(cls.root.name, "prefix")
        subprocess.run(["cmake", "--install", base.BUILD, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL)
        home = os.path.join(cls.root.name, "home")
        os.makedirs(home)
        cls.env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                       XDG_STATE_HOME=os.path.join(home, ".local", "state"),
                       PATH=os.path.join(prefix, "bin") + os.pathsep + os.environ["PATH"])

    @classmethod
    def tearDownClass(cls):
        cls.root.cleanup()

    def setUp(self):
        self.dir = tempfile.mkdtemp(dir=self.root.name)
        base.write_wav(os.path.join(self.dir, "episode.wav"), [base.bursts(
            [(0.6, 0), (1.2, 0.5), (0.9, 0), (0.7, 0.4), (1.5, 0), (0.8, 0.5), (0.5, 0)])])
        os.makedirs(os.path.join(self.dir, "takes"))
        for i, rate in enumerate((48000, 48000, 44100)):
            base.write_wav(os.path.join(self.dir, "takes", "take %d.wav" % (i + 1)),
                           [[0.0] * 4000 + [0.3] * 6000 + [0.0] * 5000], rate=rate)

    def run_shell(self, script):
        result = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", script], cwd=self.dir,
                                env=self.env, capture_output=True, text=True, timeout=300)
        self.assertEqual(result.returncode, 0, (script, result.stderr))

    def test_the_readme_recipes_run_as_they_stand(self):
        blocks = recipes()
        self.assertEqual(len(blocks), 4)
        for block in blocks:
            with self.subTest(block=block):
                self.run_shell(block)
        for made in ("episode-tight.wav", "episode-tight.timemap.tsv", "episode-paced.flac",
                     "episode-paced.timemap.tsv", "trimmed/take 1 vorn.wav", "trimmed/take 3 vorn.wav",
                     "episode-labels.txt", "episode-cuts.txt"):
            self.assertTrue(os.path.isfile(os.path.join(self.dir, made)), made)

    def test_the_help_examples_run_as_they_stand(self):
        text = subprocess.run(["zr-tarrow", "--help"], env=self.env, capture_output=True,
                              text=True, check=True).stdout
        examples = [line.strip() for line in text.split("Examples:\n", 1)[1].split("\n\n")[0]
                    .splitlines()]
        self.assertGreaterEqual(len(examples), 6)
        for example in examples:
            with self.subTest(example=example):
                self.run_shell(example)


if __name__ == "__main__":
    unittest.main(verbosity=2)
