#!/usr/bin/env python3
"""End-to-end tests of the installed zr-tarrow: real files in, real files out.

    test_zr_tarrow.py BUILD_DIR
installs the build into a temporary prefix and runs the binary from there.
"""
import array
import json
import math
import os
import subprocess
import sys
import tempfile
import unittest
import wave

BUILD = sys.argv.pop(1)
RATE = 48000


def write_wav(path, channels, rate=RATE, width=2):
    """channels: one list of floats per channel, written as 16-bit PCM."""
    frames = len(channels[0]) if channels else 0
    data = array.array("h", [0] * (frames * len(channels)))
    for c, samples in enumerate(channels):
        for i, v in enumerate(samples):
            data[i * len(channels) + c] = max(-32768, min(32767, int(round(v * 32768))))
    with wave.open(path, "wb") as w:
        w.setnchannels(len(channels))
        w.setsampwidth(width)
        w.setframerate(rate)
        w.writeframes(data.tobytes())


def read_wav16(path):
    with wave.open(path, "rb") as w:
        channels, raw = w.getnchannels(), array.array("h", w.readframes(w.getnframes()))
    return [[v / 32768.0 for v in raw[c::channels]] for c in range(channels)]


def read_wav24(path):
    """The samples of a 24-bit WAV as floats, one list per channel, and its rate."""
    with wave.open(path, "rb") as w:
        assert w.getsampwidth() == 3, "not 24-bit"
        n, channels, raw = w.getnframes(), w.getnchannels(), w.readframes(w.getnframes())
        rate = w.getframerate()
    out = [[0.0] * n for _ in range(channels)]
    for i in range(n):
        for c in range(channels):
            o = (i * channels + c) * 3
            v = int.from_bytes(raw[o:o + 3], "little", signed=True)
            out[c][i] = v / 8388608.0
    return out, rate


def contents(path):
    with open(path, "rb") as f:
        return f.read()


def gate(samples, segments, fade):
    """The plug-in's gate: silence outside the segments, a raised-cosine fade inside each edge."""
    out = [0.0] * len(samples)
    for start, end in segments:
        f = min((end - start) // 2, fade)
        f = 1 if f < 2 else f
        for pos in range(max(start, 0), min(end, len(samples))):
            k = 1 + min(pos - start, end - 1 - pos)
            g = 0.5 - 0.5 * math.cos(math.pi * k / (f + 1)) if k <= f else 1.0
            out[pos] = samples[pos] * g
    return out


def bursts(layout):
    """[(seconds, level)...] into samples: a steady tone at level, or silence for 0."""
    samples = []
    for seconds, level in layout:
        n = int(seconds * RATE)
        samples += [level * math.sin(2 * math.pi * 440 * i / RATE) if level else 0.0 for i in range(n)]
    return samples


class ZrTarrow(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.TemporaryDirectory()
        prefix = os.path.join(cls.root.name, "prefix")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL)
        cls.binary = os.path.join(prefix, "bin", "zr-tarrow")
        home = os.path.join(cls.root.name, "home")
        os.makedirs(home)
        cls.env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                       XDG_STATE_HOME=os.path.join(home, ".local", "state"))

    @classmethod
    def tearDownClass(cls):
        cls.root.cleanup()

    def setUp(self):
        self.dir = tempfile.mkdtemp(dir=self.root.name)

    def path(self, name):
        return os.path.join(self.dir, name)

    def run_tool(self, *args):
        return subprocess.run([self.binary, *args], cwd=self.dir, env=self.env,
                              capture_output=True, text=True, timeout=300)

    def speech(self, name="take.wav"):
        # 0.5 s silence, 1 s sound, 0.7 s silence, 0.8 s sound, 0.5 s silence
        write_wav(self.path(name), [bursts([(0.5, 0), (1.0, 0.5), (0.7, 0), (0.8, 0.5), (0.5, 0)])])
        return name

    def test_known_bursts_give_the_expected_segments(self):
        name = self.speech()
        cases = [
            (["--mode", "all"], [[23520, 79200], [105120, 151200]]),
            (["--mode", "ends"], [[23520, 151200]]),
            # the 0.7 s gap less tail and pre-roll (0.54 s) is below a 600 ms minimum silence
            (["--mode", "all", "--min-silence", "600"], [[23520, 151200]]),
            (["--mode", "all", "--pre-roll", "0", "--tail", "0"], [[24000, 72000], [105600, 144000]]),
        ]
        for options, expected in cases:
            result = self.run_tool("analyse", "--json", *options, name)
            self.assertEqual(result.returncode, 0, result.stderr)
            clips = json.loads(result.stdout)
            self.assertEqual(clips[0]["name"], "take")
            self.assertEqual(clips[0]["segments"], expected, options)

    def test_summary_line_per_clip(self):
        name = self.speech()
        result = self.run_tool("analyse", "--mode", "all", name)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("take: 2 segments, kept 2.12 s of 3.50 s", result.stdout)
        self.assertEqual(result.stderr, "", "no progress when standard error is not a terminal")

    def test_export_writes_one_trimmed_file_per_clip(self):
        first, second = self.speech("one.wav"), self.speech("two: b?.wav")
        result = self.run_tool("export", "--mode", "all", "--out-dir", "out", first, second)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(sorted(os.listdir(self.path("out"))), ["one vorn.wav", "two b vorn.wav"])
        audio, rate = read_wav24(self.path("out/one vorn.wav"))
        self.assertEqual((rate, len(audio), len(audio[0])), (RATE, 1, 168000))
        self.assertEqual(max(abs(v) for v in audio[0][:23520]), 0.0)
        self.assertEqual(max(abs(v) for v in audio[0][79200:105120]), 0.0)

    def test_saved_defaults_apply_and_are_never_changed(self):
        config = os.path.join(self.env["XDG_CONFIG_HOME"], "Pelwick")
        os.makedirs(config, exist_ok=True)
        settings = os.path.join(config, "Vorn.settings")
        with open(settings, "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n'
                    '  <VALUE name="all" val="1"/>\n  <VALUE name="preRoll" val="0.0"/>\n'
                    '  <VALUE name="tail" val="0.0"/>\n</PROPERTIES>\n')
        before = contents(settings)
        name = self.speech()
        result = self.run_tool("analyse", "--json", "--threshold", "-40", name)
        self.assertEqual(json.loads(result.stdout)[0]["segments"], [[24000, 72000], [105600, 144000]])
        self.assertEqual(contents(settings), before)
        os.remove(settings)

    def test_saved_controls_are_limited_to_their_ranges(self):
        config = os.path.join(self.env["XDG_CONFIG_HOME"], "Pelwick")
        os.makedirs(config, exist_ok=True)
        settings = os.path.join(config, "Vorn.settings")
        long_exponent = "9999999999999999999999e9999999999"
        name = self.speech()
        cases = [
            # beyond the knob's end: the end (200 ms)
            ({"preRoll": "1e30"}, [[14400, 72000], [96000, 144000]]),
            ({"tail": "-100000"}, [[24000, 72000], [105600, 144000]]),
            # not a finite number: the usual default (150 ms, -45 dB)
            ({"tail": long_exponent}, [[24000, 79200], [105600, 151200]]),
            ({"threshold": long_exponent}, [[24000, 72000], [105600, 144000]]),
        ]
        for stored, expected in cases:
            values = {"all": "1", "preRoll": "0", "tail": "0", **stored}
            with open(settings, "w") as f:
                f.write('<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n')
                for key, value in values.items():
                    f.write('  <VALUE name="%s" val="%s"/>\n' % (key, value))
                f.write("</PROPERTIES>\n")
            self.assertEqual(self.analysed_segments(name), [expected], stored)
        os.remove(settings)

    def test_bad_input_is_refused_with_one_line_and_nothing_written(self):
        self.speech("ok.wav")
        write_wav(self.path("empty.wav"), [[]])
        write_wav(self.path("slow.wav"), [[0.5] * 4410], rate=44100)
        write_wav(self.path("wide.wav"), [[0.5] * 100 for _ in range(9)])
        with open(self.path("text.wav"), "w") as f:
            f.write("this is not audio\n")
        cases = [
            (["nothere.wav"], "no such file"),
            (["text.wav"], "is not audio"),
            (["empty.wav"], "holds no audio"),
            (["ok.wav", "slow.wav"], "must share one sample rate"),
            (["wide.wav"], "at most 8"),
            (["--threshold", "-5", "ok.wav"], "outside -70 to -10"),
            (["--fade", "0.5", "ok.wav"], "outside 1 to 50"),
            (["--min-silence", "abc", "ok.wav"], "needs a number"),
            (["--tail", "9999999999999999999999e9999999999", "ok.wav"], "needs a number"),
            (["--mode", "some", "ok.wav"], "ends or all"),
            (["--frobnicate", "ok.wav"], "unknown option"),
        ]
        for args, message in cases:
            for command in (["analyse"], ["export", "--out-dir", "out"]):
                result = self.run_tool(*command, *args)
                self.assertNotEqual(result.returncode, 0, (command, args))
                self.assertIn(message, result.stderr, (command, args))
                self.assertEqual(len(result.stderr.strip().splitlines()), 1, result.stderr)
                self.assertFalse(os.path.exists(self.path("out")) and os.listdir(self.path("out")),
                                 (command, args))

        result = self.run_tool("export", "--out-dir", "ok.wav/inside", "ok.wav")
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("cannot write to the folder", result.stderr)

    def analysed_segments(self, *args):
        result = self.run_tool("analyse", "--json", *args)
        self.assertEqual(result.returncode, 0, result.stderr)
        return [clip["segments"] for clip in json.loads(result.stdout)]

    def test_render_is_the_source_gated_with_the_clips_segments_and_fades(self):
        name = self.speech()
        source = [v for v in read_wav16(self.path(name))[0]]
        for mode in ("all", "ends"):
            options = ["--mode", mode, "--fade", "4"]
            (segments,) = self.analysed_segments(*options, name)
            result = self.run_tool("render", *options, "-o", "out.wav", name)
            self.assertEqual(result.returncode, 0, result.stderr)
            audio, rate = read_wav24(self.path("out.wav"))
            self.assertEqual((rate, len(audio), len(audio[0])), (RATE, 1, len(source)))
            expected = gate(source, segments, round(4 * 0.001 * RATE))
            worst = max(abs(a - b) for a, b in zip(audio[0], expected))
            self.assertLess(worst, 2.0 / 8388608, mode)

    def test_untrimmed_or_bypassed_render_is_the_source(self):
        name = self.speech()
        source = read_wav16(self.path(name))[0]
        for flag in ("--no-trim", "--bypass"):
            result = self.run_tool("render", flag, "-o", "out.wav", name)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(read_wav24(self.path("out.wav"))[0][0], source, flag)

    def test_clips_render_back_to_back_and_stereo_wins(self):
        mono = self.speech("mono.wav")
        write_wav(self.path("stereo.wav"), [bursts([(0.3, 0), (0.5, 0.4), (0.2, 0)]),
                                            bursts([(0.3, 0), (0.5, -0.3), (0.2, 0)])])
        for name in (mono, "stereo.wav"):
            self.assertEqual(self.run_tool("render", "-o", name + ".out.wav", name).returncode, 0)
        result = self.run_tool("render", "-o", "both.wav", mono, "stereo.wav")
        self.assertEqual(result.returncode, 0, result.stderr)
        both, _ = read_wav24(self.path("both.wav"))
        first, _ = read_wav24(self.path(mono + ".out.wav"))
        second, _ = read_wav24(self.path("stereo.wav.out.wav"))
        self.assertEqual(len(both), 2)
        self.assertEqual(len(both[0]), len(first[0]) + len(second[0]))
        self.assertEqual(both[0][:len(first[0])], first[0], "a mono clip plays on both channels")
        self.assertEqual(both[1][:len(first[0])], first[0])
        self.assertEqual(both[0][len(first[0]):], second[0])
        self.assertEqual(both[1][len(first[0]):], second[1])

    def test_render_refuses_outputs_it_must_not_write(self):
        name = self.speech()
        before = contents(self.path(name))
        for out, message in ((name, "is one of the inputs"),
                             ("missing/out.wav", "cannot write to the folder"),
                             (name + "/out.wav", "cannot write to the folder")):
            result = self.run_tool("render", "-o", out, name)
            self.assertNotEqual(result.returncode, 0, out)
            self.assertIn(message, result.stderr, out)
        self.assertEqual(contents(self.path(name)), before)
        self.assertEqual(sorted(os.listdir(self.dir)), [name])

    def test_help_lists_the_commands_and_refusals(self):
        result = self.run_tool("--help")
        self.assertEqual(result.returncode, 0)
        for text in ("render", "export", "analyse", "--threshold", "--min-silence", "--mode",
                     "--no-trim", "--bypass", "--quiet", "different sample rates", "8 channels"):
            self.assertIn(text, result.stdout)


if __name__ == "__main__":
    unittest.main(verbosity=2)
