#!/usr/bin/env python3
"""End-to-end tests of what zr-tarrow offers people who edit spoken word: gaps closed or
shortened, cut lists, the settings it used, output formats and batches.

    test_spoken_word.py BUILD_DIR
"""
import csv
import io
import json
import math
import os
import random
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_zr_tarrow as base  # noqa: E402  (takes BUILD_DIR from the arguments)

RATE = base.RATE
ROOM = 0.002  # room tone, well below the threshold


def talk(layout, seed):
    """[(seconds, level)...] into samples: tone bursts at level over seeded room tone."""
    rng = random.Random(seed)
    samples = base.bursts(layout)
    return [v + rng.uniform(-ROOM, ROOM) for v in samples]


def largest_step(samples):
    return max(abs(b - a) for a, b in zip(samples, samples[1:]))


def time_map(path):
    with open(path) as f:
        lines = f.read().splitlines()
    assert lines[0] == "output\tinput\tlength", lines[0]
    return [tuple(round(float(v) * RATE) for v in line.split("\t")) for line in lines[1:]]


class SpokenWord(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.TemporaryDirectory()
        prefix = os.path.join(cls.root.name, "prefix")
        subprocess.run(["cmake", "--install", base.BUILD, "--prefix", prefix], check=True,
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
        result = subprocess.run([self.binary, *args], cwd=self.dir, env=self.env,
                                capture_output=True, text=True, timeout=300)
        self.assertEqual(result.returncode, 0, (args, result.stderr))
        return result

    def takes(self):
        """Two takes with known bursts; in "all" mode the 0.25 s pause stays (below the minimum
        silence) and the longer ones are cut."""
        layouts = [[(0.3, 0), (0.6, 0.5), (0.9, 0), (0.4, 0.4), (0.25, 0), (0.7, 0.6), (0.4, 0)],
                   [(0.2, 0), (0.5, 0.3), (1.2, 0), (0.3, 0.5), (0.3, 0)]]
        names = []
        for i, layout in enumerate(layouts):
            names.append("take%d.wav" % (i + 1))
            base.write_wav(self.path(names[-1]), [talk(layout, i)])
        return names

    def segments(self, *args):
        result = self.run_tool("analyse", "--json", *args)
        return [[tuple(s) for s in clip["segments"]] for clip in json.loads(result.stdout)]

    def expected(self, plugin, kept):
        """The plug-in's render of the kept parts back to back."""
        out, points = [], []
        for start, end in kept:
            points.append((len(out), start, end - start))
            out += plugin[start:end]
        return out, points

    def check_closed(self, output, expected, points, source_step):
        self.assertEqual(len(output), len(expected))
        for k, (a, b) in enumerate(zip(output, expected)):
            self.assertAlmostEqual(a, b, delta=2e-7, msg="sample %d" % k)
        for at, _, _ in points[1:]:
            self.assertLessEqual(abs(output[at] - output[at - 1]), source_step, "a join steps")

    def test_closed_gaps_keep_the_plugins_render_and_join_without_clicks(self):
        names = self.takes()
        sources = [base.read_wav16(self.path(n))[0] for n in names]
        step = max(largest_step(s) for s in sources)
        clips = self.segments("--mode", "all", *names)
        self.assertEqual(len(clips[0]), 2, "the short pause stays, the long gaps are cut")
        kept = clips[0] + [(s + len(sources[0]), e + len(sources[0])) for s, e in clips[1]]
        # A depth changes the fades the kept parts are joined at, not where they are.
        for depth in ("off", "-20"):
            with self.subTest(depth=depth):
                self.check_closing(names, ["--mode", "all", "--float", "--depth", depth], clips,
                                   kept, step)

    def check_closing(self, names, settings, clips, kept, step):
        self.run_tool("render", *settings, "-o", "whole.wav", *names)
        plugin = base.read_any(self.path("whole.wav"))[0][0]
        self.run_tool("export", *settings, "--out-dir", "whole", *names)
        exported = [base.read_any(self.path("whole/take%d vorn.wav" % (i + 1)))[0][0]
                    for i in range(2)]

        for options in (["--close-gaps"], ["--max-gap", "0"]):
            with self.subTest(options=options):
                self.run_tool("render", *settings, *options, "-o", "closed.wav", *names)
                output = base.read_any(self.path("closed.wav"))[0][0]
                expected, points = self.expected(plugin, kept)
                self.check_closed(output, expected, points, step)
                self.assertEqual(time_map(self.path("closed.timemap.tsv")), points)
                self.assertEqual(len(output), sum(e - s for s, e in kept))

                self.run_tool("export", *settings, *options, "--out-dir", "closed", *names)
                for i, name in enumerate(names):
                    stem = self.path("closed/take%d vorn" % (i + 1))
                    output = base.read_any(stem + ".wav")[0][0]
                    expected, points = self.expected(exported[i], clips[i])
                    self.check_closed(output, expected, points, step)
                    self.assertEqual(time_map(stem + ".timemap.tsv"), points)

    def pauses_heard(self, samples):
        """The quiet stretches between sounds, in whole milliseconds below the -45 dB threshold,
        and the number of samples of sound (far above the room tone)."""
        threshold, step = 10 ** (-45 / 20), RATE // 1000
        quiet = [max(abs(v) for v in samples[k:k + step]) < threshold
                 for k in range(0, len(samples) - step + 1, step)]
        runs, run = [], 0
        for q in quiet:
            if q:
                run += 1
            elif run:
                runs.append(run)
                run = 0
        first = 1 if quiet and quiet[0] else 0
        return runs[first:], sum(1 for v in samples if abs(v) > 0.1)

    def check_recording_runs_through(self, output, source, points, fades):
        """Every line of the time map is the recording as it is, but for the crossfade it may
        begin with and the plug-in's fades at the very start and end (fades samples), and room
        tone never drops in level anywhere between."""
        crossfade = round(0.01 * RATE)
        for n, (out, at, length) in enumerate(points):
            first = fades if n == 0 else crossfade
            last = length - (fades if n == len(points) - 1 else 0)
            self.assertEqual(output[out + first:out + last], source[at + first:at + last],
                             "line %d of the time map" % n)
        self.assertEqual(sum(length for _, _, length in points), len(output))
        window = RATE // 500  # 2 ms: a hole where fades meet shows plainly
        room = ROOM / math.sqrt(3)
        for k in range(fades, len(output) - fades - window, window):
            rms = math.sqrt(sum(v * v for v in output[k:k + window]) / window)
            self.assertGreater(rms, room / 2, "room tone drops at %.4f s" % (k / RATE))

    def test_max_gap_is_the_longest_pause_heard_and_room_tone_runs_through_it(self):
        # Pauses of 0.3 s (below the minimum silence: the plug-in keeps it), 0.5, 0.9, 1.6 and
        # 2.5 s between tones, over room tone; the default tail and pre-roll.
        layout = [(0.4, 0), (0.5, 0.5), (0.3, 0), (0.4, 0.4), (0.5, 0), (0.3, 0.5), (0.9, 0),
                  (0.6, 0.4), (1.6, 0), (0.5, 0.5), (2.5, 0), (0.4, 0.4), (0.5, 0)]
        base.write_wav(self.path("talk.wav"), [talk(layout, 3)])
        base.write_wav(self.path("more.wav"), [talk(layout[::-1], 4)])
        source = base.read_wav16(self.path("talk.wav"))[0]
        track = source + base.read_wav16(self.path("more.wav"))[0]
        pauses, sound = self.pauses_heard(track)
        self.assertEqual([round(p / 100) for p in pauses], [3, 5, 9, 16, 25, 10, 25, 16, 9, 5, 3])
        fade = round(0.005 * RATE)
        settings = ["--mode", "all", "--float"]
        for options, limit in ((["--max-gap", "400"], lambda p: min(p, 400)),
                               (["--compress-gaps", "50"], lambda p: p / 2),
                               (["--compress-gaps", "40", "--max-gap", "500"],
                                lambda p: min(p * 0.4, 500))):
            with self.subTest(options=options):
                self.run_tool("render", *settings, *options, "-o", "out.wav", "talk.wav",
                              "more.wav")
                output = base.read_any(self.path("out.wav"))[0][0]
                heard, kept_sound = self.pauses_heard(output)
                # A pause shorter than the minimum silence with tail and pre-roll is inside a
                # kept part and stays as it is.
                expected = [p if p < 360 else limit(p) for p in pauses]
                self.assertEqual(len(heard), len(expected), heard)
                for got, want in zip(heard, expected):
                    self.assertAlmostEqual(got, want, delta=2, msg=(heard, expected))
                self.assertEqual(kept_sound, sound, "every sample of sound stays")
                points = time_map(self.path("out.timemap.tsv"))
                self.check_recording_runs_through(output, track, points, fade)

                self.run_tool("export", *settings, *options, "--out-dir", "out", "talk.wav")
                output = base.read_any(self.path("out/talk vorn.wav"))[0][0]
                self.assertEqual(self.pauses_heard(output)[0], heard[:5])
                points = time_map(self.path("out/talk vorn.timemap.tsv"))
                self.check_recording_runs_through(output, source, points, fade)

    def test_max_gap_shortens_only_the_longer_gaps(self):
        # Digital silence between the bursts, so that every gap is a run of zeros.
        base.write_wav(self.path("talk.wav"), [base.bursts(
            [(0.3, 0), (0.5, 0.5), (0.4, 0), (0.5, 0.5), (1.5, 0), (0.5, 0.5), (0.6, 0),
             (0.5, 0.5), (0.2, 0)])])
        settings = ["--mode", "all", "--pre-roll", "0", "--tail", "0", "--min-silence", "20"]
        (kept,) = self.segments(*settings, "talk.wav")
        gaps = [b[0] - a[1] for a, b in zip(kept, kept[1:])]
        self.assertEqual(gaps, [19200, 72000, 28800])
        self.run_tool("render", *settings, "--max-gap", "500", "-o", "out.wav", "talk.wav")
        output = base.read_any(self.path("out.wav"))[0][0]
        runs, run = [], 0
        for v in output:
            if v == 0:
                run += 1
                continue
            if run > 100:
                runs.append(run)
            run = 0
        # Each run of zeros is the gap as it comes out, with the same few faded samples that
        # round to zero at its edges: the 400 ms gap as it was, the others 500 ms.
        self.assertEqual(len(runs), 3, runs)
        edges = [run - min(gap, 24000) for run, gap in zip(runs, gaps)]
        self.assertEqual(len(set(edges)), 1, runs)
        self.assertTrue(0 <= edges[0] <= 2 * round(0.005 * RATE), runs)
    def test_label_tracks_and_csv_match_the_json(self):
        names = self.takes()
        os.rename(self.path(names[1]), self.path("b, \"2\".wav"))
        names[1] = "b, \"2\".wav"
        settings = ["--mode", "all"]
        clips = json.loads(self.run_tool("analyse", "--json", *settings, *names).stdout)
        self.run_tool("analyse", *settings, "--labels", "kept.txt", *names)
        self.run_tool("analyse", *settings, "--labels", "cut.txt", "--cuts", *names)
        csv_text = self.run_tool("analyse", "--csv", *settings, *names).stdout

        kept, cut, rows, offset = [], [], [], 0
        for clip in clips:
            edge = 0
            for start, end in clip["segments"]:
                kept.append((offset + start, offset + end, clip["name"]))
                if start > edge:
                    cut.append((offset + edge, offset + start, clip["name"]))
                rows.append([clip["name"], str(start), str(end), "%.6f" % (start / RATE),
                             "%.6f" % (end / RATE)])
                edge = end
            if edge < clip["samples"]:
                cut.append((offset + edge, offset + clip["samples"], clip["name"]))
            offset += clip["samples"]

        def labels(name):
            with open(self.path(name)) as f:
                return [(round(float(a) * RATE), round(float(b) * RATE), label)
                        for a, b, label in (line.split("\t") for line in f.read().splitlines())]

        self.assertEqual(labels("kept.txt"), kept)
        self.assertEqual(labels("cut.txt"), cut)
        self.assertEqual(len(kept), 4)
        self.assertEqual(list(csv.reader(io.StringIO(csv_text))),
                         [["clip", "start", "end", "start_seconds", "end_seconds"]] + rows)

    def test_every_command_says_which_settings_it_used_and_where_they_came_from(self):
        config = os.path.join(self.env["XDG_CONFIG_HOME"], "Pelwick")
        os.makedirs(config, exist_ok=True)
        settings_file = os.path.join(config, "Vorn.settings")
        with open(settings_file, "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n'
                    '  <VALUE name="preRoll" val="40.0"/>\n  <VALUE name="fade" val="nonsense"/>\n'
                    '  <VALUE name="all" val="1"/>\n</PROPERTIES>\n')
        self.addCleanup(os.remove, settings_file)
        names = self.takes()
        used = ("threshold -30 dB (option), pre-roll 40 ms (saved), tail 150 ms (default), "
                "min-silence 200 ms (default), fade 5 ms (default), mode all (saved)")
        line = "settings: " + used
        options = ["--threshold", "-30"]
        for command, stream in ((["analyse"], "stdout"), (["analyse", "--json"], "stderr"),
                                (["analyse", "--csv"], "stderr"),
                                (["export", "--out-dir", "out"], "stdout"),
                                (["render", "-o", "out.wav"], "stdout"),
                                (["render", "-o", "-"], "stderr")):
            with self.subTest(command=command):
                result = subprocess.run([self.binary, *command, *options, *names], cwd=self.dir,
                                        env=self.env, capture_output=True, timeout=300)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn(line, getattr(result, stream).decode(), command)
        table = self.run_tool("--print-settings", *options).stdout
        self.assertEqual(table, self.run_tool("render", "--print-settings", *options).stdout)
        rows = [row.split() for row in table.splitlines()]
        self.assertEqual([" ".join(row[:-1]) + " (" + row[-1] + ")" for row in rows],
                         used.split(", "))
        auto = self.run_tool("--print-settings", "--threshold", "auto").stdout.splitlines()
        self.assertEqual(auto[0].split(), ["threshold", "auto", "option"])

    def test_outputs_keep_the_inputs_depth_or_take_the_one_asked_for_and_flac_by_name(self):
        tone = [round(v * 30000) for v in talk([(0.2, 0), (0.5, 0.5), (0.2, 0)], 7)]
        base.write_ints(self.path("s16.wav"), [tone], 16)
        base.write_ints(self.path("s24.wav"), [[v * 256 + 17 for v in tone]], 24)
        base.write_floats(self.path("f32.wav"), [[v / 32768 for v in tone]])
        cases = [  # inputs, options, (bits, float) of the output
            (["s16.wav"], [], (16, False)),
            (["s24.wav"], [], (24, False)),
            (["f32.wav"], [], (32, True)),
            (["s16.wav", "s24.wav"], [], (24, False)),
            (["s24.wav"], ["--bits", "16"], (16, False)),
            (["s16.wav"], ["--bits", "32f"], (32, True)),
            (["s16.wav"], ["--float"], (32, True)),
            (["f32.wav"], ["--bits", "24"], (24, False)),
        ]
        for inputs, options, expected in cases:
            with self.subTest(inputs=inputs, options=options):
                self.run_tool("render", *options, "-o", "out.wav", *inputs)
                self.assertEqual(base.read_any(self.path("out.wav"))[2:], expected)
                self.run_tool("export", *options, "--out-dir", "out", *inputs)
                for name in inputs:
                    stored = {"s16": (16, False), "s24": (24, False), "f32": (32, True)}
                    own = expected if options else stored[name[:3]]
                    exported = base.read_any(self.path("out/%s vorn.wav" % name[:3]))
                    self.assertEqual(exported[2:], own)

        # FLAC by the output's name, bit for bit what the WAV holds
        for name, bits in (("s16.wav", 16), ("s24.wav", 24), ("f32.wav", 24)):
            with self.subTest(flac=name):
                self.run_tool("render", "-o", "out.flac", name)
                with open(self.path("out.flac"), "rb") as f:
                    self.assertEqual(f.read(4), b"fLaC")
                self.run_tool("render", "--bits", str(bits), "-o", "out.wav", name)
                self.run_tool("render", "--no-trim", "--bits", str(bits), "-o", "back.wav",
                              "out.flac")
                self.assertEqual(base.read_any(self.path("back.wav")),
                                 base.read_any(self.path("out.wav")))
        result = subprocess.run([self.binary, "render", "--bits", "32f", "-o", "no.flac",
                                 "s16.wav"], cwd=self.dir, env=self.env, capture_output=True,
                                text=True)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("FLAC holds 16- or 24-bit samples", result.stderr)
        self.assertFalse(os.path.exists(self.path("no.flac")))

    def test_a_batch_exports_each_file_as_it_would_be_exported_alone(self):
        names = []
        for i in range(200):  # short takes at two rates, each with a seeded burst
            rate = 16000 if i % 3 else 22050
            rng = random.Random(i)
            samples = [0.0] * int(0.3 * rate)
            start = rng.randrange(len(samples) // 4)
            for k in range(start, start + rng.randrange(len(samples) // 4, len(samples) // 2)):
                samples[k] = 0.4 * rng.uniform(-1, 1)
            names.append("take %03d.wav" % i)
            base.write_wav(self.path(names[-1]), [samples], rate=rate)
        batch = self.run_tool("export", "-j", "2", "--mode", "all", "--out-dir", "batch", *names)
        lines = batch.stdout.splitlines()
        self.assertEqual(lines[:200], [self.path("batch/%s vorn.wav" % n[:-4]) for n in names])
        self.assertTrue(lines[200].startswith("settings: "))
        self.assertEqual(len(lines), 401)
        for name in names:
            self.run_tool("export", "-j", "1", "--mode", "all", "--out-dir", "alone", name)
            exported = name[:-4] + " vorn.wav"
            self.assertEqual(base.contents(self.path("batch/" + exported)),
                             base.contents(self.path("alone/" + exported)), name)

        clips = json.loads(self.run_tool("analyse", "--json", *names[:3]).stdout)
        self.assertEqual([c["sampleRate"] for c in clips], [22050, 16000, 16000])
        result = subprocess.run([self.binary, "render", "-o", "out.wav", *names[:2]], cwd=self.dir,
                                env=self.env, capture_output=True, text=True)
        self.assertEqual(result.returncode, 1)
        self.assertIn("must share one sample rate (export writes each clip at its own)",
                      result.stderr)
        self.assertFalse(os.path.exists(self.path("out.wav")))


if __name__ == "__main__":
    unittest.main(verbosity=2)
