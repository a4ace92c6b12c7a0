#!/usr/bin/env python3
"""End-to-end tests of the installed zr-tarrow: real files in, real files out.

    test_zr_tarrow.py BUILD_DIR
installs the build into a temporary prefix and runs the binary from there.
"""
import array
import hashlib
import json
import math
import os
import random
import shutil
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import threading
import time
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


def wav_bytes(channels, bits, data, tag=1, rate=RATE, claimed=None):
    """A WAV file's bytes around raw sample data; claimed: the data size the header states."""
    align = channels * bits // 8
    size = len(data) if claimed is None else claimed
    fmt = struct.pack("<HHIIHH", tag, channels, rate, rate * align & 0xFFFFFFFF, align & 0xFFFF, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", size)
    return b"RIFF" + struct.pack("<I", min(len(body) + size, 0xFFFFFFFF)) + body + data


def write_ints(path, channels, bits):
    """channels: one list of integer samples per channel, written as 16- or 24-bit PCM."""
    width = bits // 8
    frames = []
    for frame in zip(*channels):
        for v in frame:
            frames.append(v.to_bytes(width, "little", signed=True))
    with open(path, "wb") as f:
        f.write(wav_bytes(len(channels), bits, b"".join(frames)))


def write_floats(path, channels):
    data = array.array("f", [v for frame in zip(*channels) for v in frame]).tobytes()
    with open(path, "wb") as f:
        f.write(wav_bytes(len(channels), 32, data, tag=3))


def read_any(path):
    """Any WAV the tool writes, checked for consistent sizes: (samples per channel, rate, bits,
    float?). Integer samples come as integers, in the file's own scale."""
    with open(path, "rb") as f:
        raw = f.read()
    assert raw[:4] == b"RIFF" and raw[8:12] == b"WAVE", "not a WAV file"
    assert struct.unpack("<I", raw[4:8])[0] == len(raw) - 8, "RIFF size is not the file's"
    pos, fmt, data = 12, None, None
    while pos + 8 <= len(raw):
        chunk, size = raw[pos:pos + 4], struct.unpack("<I", raw[pos + 4:pos + 8])[0]
        body = raw[pos + 8:pos + 8 + size]
        if chunk == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
            if fmt[0] == 0xFFFE:
                fmt = (struct.unpack("<H", body[24:26])[0],) + fmt[1:]
        elif chunk == b"data":
            assert len(body) == size, "data size is not what the file holds"
            data = body
        pos += 8 + size + (size & 1)
    tag, channels, rate, _, _, bits = fmt
    if tag == 3:
        values = array.array("f", data)
    elif bits == 16:
        values = array.array("h", data)
    else:
        padded = bytearray(len(data) // 3 * 4)
        for k in range(3):
            padded[k + 1::4] = data[k::3]
        values = [v >> 8 for v in array.array("i", padded)]
    return [list(values[c::channels]) for c in range(channels)], rate, bits, tag == 3


def digest(path):
    """What a path is afterwards: its kind, and for a file its contents."""
    if os.path.islink(path):
        return "link to " + os.readlink(path)
    if not os.path.exists(path):
        return None
    mode = os.stat(path).st_mode
    if stat.S_ISFIFO(mode):
        return "fifo"
    if stat.S_ISCHR(mode):
        return "device"
    if stat.S_ISDIR(mode):
        return "folder: " + ",".join(sorted(os.listdir(path)))
    return hashlib.sha1(contents(path)).hexdigest()


def full_scale(count, bits, seed):
    """Seeded samples over the whole range, both extremes included."""
    top = 1 << (bits - 1)
    rng = random.Random(seed)
    return [top - 1, -top, top // 2 + 1] + [rng.randrange(-top, top) for _ in range(count - 3)]


def is_root():
    return hasattr(os, "geteuid") and os.geteuid() == 0


def mount_tmpfs(test, folder, options):
    """A small tmpfs on folder, unmounted after the test; skips the test where none can be made."""
    os.makedirs(folder, exist_ok=True)
    result = subprocess.run(["mount", "-t", "tmpfs", "-o", options, "tmpfs", folder],
                            capture_output=True, text=True)
    if result.returncode != 0:
        test.skipTest("cannot mount a tmpfs here: " + result.stderr.strip())
    test.addCleanup(subprocess.run, ["umount", folder])


def gate(samples, segments, fade, depth=0.0):
    """The plug-in's gate: the depth's gain outside the segments (0: silence), a raised-cosine
    fade from it to the kept level inside each edge."""
    out = [s * depth for s in samples]
    for start, end in segments:
        f = min((end - start) // 2, fade)
        f = 1 if f < 2 else f
        for pos in range(max(start, 0), min(end, len(samples))):
            k = 1 + min(pos - start, end - 1 - pos)
            g = 0.5 - 0.5 * math.cos(math.pi * k / (f + 1)) if k <= f else 1.0
            out[pos] = samples[pos] * (depth + (1.0 - depth) * g)
    return out


def bursts(layout):
    """[(seconds, level)...] into samples: a steady tone at level, or silence for 0."""
    samples = []
    for seconds, level in layout:
        n = int(seconds * RATE)
        samples += [level * math.sin(2 * math.pi * 440 * i / RATE) if level else 0.0 for i in range(n)]
    return samples


class InstalledTool(unittest.TestCase):
    """The tool installed into a prefix of its own, with a scratch home, and a folder per test."""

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
        self.addCleanup(shutil.rmtree, self.dir, True)

    def path(self, name):
        return os.path.join(self.dir, name)


class ZrTarrow(InstalledTool):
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
        result = self.run_tool("export", "--mode", "all", "--bits", "24", "--out-dir", "out", first,
                               second)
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
            (["wide.wav"], "at most 8"),
            (["--threshold", "-5", "ok.wav"], "outside -70 to -10"),
            (["--fade", "0.5", "ok.wav"], "outside 1 to 50"),
            (["--depth", "-61", "ok.wav"], "outside -60 to 0"),
            (["--depth", "loud", "ok.wav"], "needs a number"),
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
            result = self.run_tool("render", *options, "--bits", "24", "-o", "out.wav", name)
            self.assertEqual(result.returncode, 0, result.stderr)
            audio, rate = read_wav24(self.path("out.wav"))
            self.assertEqual((rate, len(audio), len(audio[0])), (RATE, 1, len(source)))
            expected = gate(source, segments, round(4 * 0.001 * RATE))
            worst = max(abs(a - b) for a, b in zip(audio[0], expected))
            self.assertLess(worst, 2.0 / 8388608, mode)

    def quiet_room(self, name="room.wav"):
        # speech() with a room at -60 dBFS in place of digital silence
        layout = bursts([(0.5, 0), (1.0, 0.5), (0.7, 0), (0.8, 0.5), (0.5, 0)])
        room = [s if s else 0.001 * math.sin(2 * math.pi * 97 * i / RATE) for i, s in enumerate(layout)]
        write_wav(self.path(name), [room])
        return name

    def test_depth_renders_the_cut_parts_at_its_level(self):
        name = self.quiet_room()
        source = read_wav16(self.path(name))[0]
        for depth_db, depth in (("-20", 0.1), ("0", 1.0), ("off", 0.0)):
            options = ["--mode", "all", "--fade", "4", "--depth", depth_db]
            (segments,) = self.analysed_segments(*options, name)
            result = self.run_tool("render", *options, "--bits", "24", "-o", "out.wav", name)
            self.assertEqual(result.returncode, 0, result.stderr)
            said = result.stdout + result.stderr
            self.assertEqual("depth " + depth_db + " dB (option)" in said, depth > 0, said)
            audio = read_wav24(self.path("out.wav"))[0][0]
            expected = gate(source, segments, round(4 * 0.001 * RATE), depth)
            worst = max(abs(a - b) for a, b in zip(audio, expected))
            self.assertLess(worst, 2.0 / 8388608, depth_db)
            self.assertGreaterEqual(max(abs(a) for a in audio[:segments[0][0]]), 0.9 * depth * 0.001)
            # The clip's own export carries the same depth.
            result = self.run_tool("export", *options, "--bits", "24", "--out-dir", "out", name)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(read_wav24(self.path("out/room vorn.wav"))[0][0], audio, depth_db)

    def test_fill_roomtone_plays_the_rooms_own_noise_in_the_cuts_or_says_there_is_none(self):
        # Bursts over a noise floor of about -52 dBFS RMS, with long pauses to take it from.
        rng = random.Random(30)
        layout = bursts([(1.5, 0), (1.0, 0.5), (1.5, 0), (0.8, 0.5), (1.5, 0)])
        noisy = [s + rng.gauss(0.0, 0.0025) for s in layout]
        write_wav(self.path("noisy.wav"), [noisy])
        source = read_wav16(self.path("noisy.wav"))[0]
        options = ["--mode", "all", "--threshold", "-30", "--fade", "5"]
        (segments,) = self.analysed_segments(*options, "noisy.wav")

        def rms(samples):
            return math.sqrt(sum(v * v for v in samples) / len(samples))

        for command in ("render", "export"):
            out = ["-o", "out.wav"] if command == "render" else ["--out-dir", "out"]
            result = self.run_tool(command, *options, "--fill", "roomtone", "--bits", "24", *out,
                                   "noisy.wav")
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertIn("fill room tone (option)", result.stdout + result.stderr)
            self.assertNotIn("no room tone", result.stderr)
            audio = read_wav24(self.path("out.wav" if command == "render" else
                                         "out/noisy vorn.wav"))[0][0]
            first, last = segments[0][0], segments[-1][1]
            cut = audio[:first - 960] + audio[last + 960:]
            floor = source[:first - 960] + source[last + 960:]
            ratio_db = 20 * math.log10(rms(cut) / rms(floor))
            self.assertLess(abs(ratio_db), 1.0, "the fill is at the room's level: %+.2f dB" % ratio_db)
            start, end = segments[0]
            middle = slice(start + 960, end - 960)
            worst = max(abs(a - b) for a, b in zip(audio[middle], source[middle]))
            self.assertLess(worst, 2.0 / 8388608, "the kept parts stay as they were")

        # Digital silence between the words: nothing to fill with, said, and the cuts stay silent.
        name = self.speech()
        result = self.run_tool("render", "--mode", "all", "--fill", "roomtone", "--bits", "24",
                               "-o", "out.wav", name)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("'take' has no room tone to fill its cuts with (", result.stderr)
        self.assertIn("they stay silent", result.stderr)
        (segments,) = self.analysed_segments("--mode", "all", name)
        audio = read_wav24(self.path("out.wav"))[0][0]
        self.assertEqual(max(abs(v) for v in audio[:segments[0][0]]), 0.0)

        result = self.run_tool("render", "--fill", "noise", "-o", "out.wav", name)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("--fill takes roomtone or silence", result.stderr)

    def test_cuts_only_and_the_trimmed_render_add_up_to_the_bypassed_one(self):
        name = self.quiet_room()
        renders = {}
        for what, flags in (("trimmed", []), ("cuts", ["--cuts-only"]), ("bypassed", ["--bypass"])):
            for depth in ("off", "-20"):
                result = self.run_tool("render", "--mode", "all", "--fade", "10", "--depth", depth,
                                       *flags, "--bits", "32f", "-o", "out.wav", name)
                self.assertEqual(result.returncode, 0, result.stderr)
                renders[what, depth] = read_any(self.path("out.wav"))[0][0]
        for depth in ("off", "-20"):
            trimmed, cuts = renders["trimmed", depth], renders["cuts", depth]
            bypassed = renders["bypassed", depth]
            worst = max(abs(a + b - c) for a, b, c in zip(trimmed, cuts, bypassed))
            self.assertLess(worst, 1e-6, depth)
            self.assertGreater(max(abs(v) for v in cuts), 0.0009, "the room is heard")
            self.assertLess(max(abs(v) for v in cuts[int(0.8 * RATE):int(1.2 * RATE)]), 1e-9,
                            "the kept middle is silent")

        result = self.run_tool("render", "--cuts-only", "--close-gaps", "-o", "out.wav", name)
        self.assertIn("cannot close the gaps", result.stderr)

    def test_untrimmed_or_bypassed_render_is_the_source(self):
        name = self.speech()
        source = read_wav16(self.path(name))[0]
        for flag in ("--no-trim", "--bypass"):
            result = self.run_tool("render", flag, "--bits", "24", "-o", "out.wav", name)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(read_wav24(self.path("out.wav"))[0][0], source, flag)

    def test_clips_render_back_to_back_and_stereo_wins(self):
        mono = self.speech("mono.wav")
        write_wav(self.path("stereo.wav"), [bursts([(0.3, 0), (0.5, 0.4), (0.2, 0)]),
                                            bursts([(0.3, 0), (0.5, -0.3), (0.2, 0)])])
        for name in (mono, "stereo.wav"):
            self.assertEqual(self.run_tool("render", "--bits", "24", "-o", name + ".out.wav",
                                           name).returncode, 0)
        result = self.run_tool("render", "--bits", "24", "-o", "both.wav", mono, "stereo.wav")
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

    def state(self):
        """Every path in the test's folder, and what it is."""
        found = {}
        for root, folders, files in os.walk(self.dir):
            for name in folders + files:
                path = os.path.join(root, name)
                found[os.path.relpath(path, self.dir)] = digest(path)
        return found

    def test_integer_recordings_come_back_bit_for_bit_and_float_peaks_are_kept_on_request(self):
        for bits in (16, 24):
            source = [full_scale(9600, bits, bits), full_scale(9600, bits, bits + 1)]
            write_ints(self.path("in.wav"), source, bits)
            for flag in ("--bypass", "--no-trim"):
                result = self.run_tool("render", flag, "-o", "out.wav", "in.wav")
                self.assertEqual(result.returncode, 0, result.stderr)
                audio, _, out_bits, _ = read_any(self.path("out.wav"))
                self.assertEqual(out_bits, bits, "a recording keeps its own depth")
                self.assertEqual(audio, source, (bits, flag))
                self.assertNotIn("clipped", result.stderr)

        loud = [[1.5 * math.sin(i / 7.0) for i in range(4800)]]
        write_floats(self.path("loud.wav"), loud)
        result = self.run_tool("render", "--bypass", "--bits", "24", "-o", "clipped.wav", "loud.wav")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("samples beyond full scale were clipped; --float keeps them", result.stderr)
        self.assertEqual(max(read_any(self.path("clipped.wav"))[0][0]), (1 << 23) - 1)
        for command in (["render", "--float", "-o", "float.wav"],
                        ["export", "--float", "--mode", "ends", "--out-dir", "floats"]):
            result = self.run_tool(*command, "--bypass", "loud.wav")
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertNotIn("clipped", result.stderr)
        audio, _, bits, is_float = read_any(self.path("float.wav"))
        self.assertEqual((bits, is_float), (32, True))
        self.assertEqual(audio[0], list(array.array("f", loud[0])))
        self.assertEqual(read_any(self.path("floats/loud vorn.wav"))[2:], (32, True))

    def test_every_channel_comes_out_in_render_and_export(self):
        for channels in (3, 6, 7, 8):
            source = [[round(3000 * math.sin((i + 1) * (c + 1) / 50.0)) for i in range(9600)]
                      for c in range(channels)]
            write_ints(self.path("wide.wav"), source, 16)
            result = self.run_tool("render", "--no-trim", "--bits", "24", "-o", "out.wav", "wide.wav")
            self.assertEqual(result.returncode, 0, result.stderr)
            audio = read_any(self.path("out.wav"))[0]
            self.assertEqual(audio, [[v * 256 for v in c] for c in source], channels)
            result = self.run_tool("export", "--threshold", "-70", "--out-dir", "out", "wide.wav")
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(len(read_any(self.path("out/wide vorn.wav"))[0]), channels)

    def test_outputs_are_never_what_is_not_the_tools_own(self):
        name = self.speech()
        os.makedirs(self.path("real"))
        os.symlink("real", self.path("alias"))
        os.rename(self.path(name), self.path("real/take.wav"))
        os.symlink("real/take.wav", self.path("take-link.wav"))
        os.link(self.path("real/take.wav"), self.path("take-hard.wav"))
        os.makedirs(self.path("empty"))
        self.speech("other.wav")
        os.symlink("other.wav", self.path("other-link.wav"))
        os.makedirs(self.path("exports"))
        self.speech("exports/b vorn.wav")
        self.speech("b.wav")
        cases = [
            # (arguments, exit code, message, paths expected to change)
            (["render", "-o", "take-link.wav", "real/take.wav"], 1, "is one of the inputs", []),
            (["render", "-o", "real/take.wav", "alias/take.wav"], 1, "is one of the inputs", []),
            (["render", "-o", "take-hard.wav", "real/take.wav"], 1, "is one of the inputs", []),
            (["render", "-o", "empty", "real/take.wav"], 1, "is a folder", []),
            (["render", "--bits", "24", "-o", "other-link.wav", "real/take.wav"], 0, "",
             ["other.wav"]),
            (["render", "-o", "/dev/null", "real/take.wav"], 0, "", []),
            (["export", "--out-dir", "exports", "b.wav", "exports/b vorn.wav"], 1,
             "would replace one of the inputs", []),
        ]
        for args, code, message, changed in cases:
            before = self.state()
            result = self.run_tool(*args)
            self.assertEqual(result.returncode, code, (args, result.stderr))
            self.assertIn(message, result.stderr, args)
            after = self.state()
            self.assertEqual({k for k in before if before[k] != after.get(k)} | (after.keys() - before.keys()),
                             set(changed), args)
            self.assertEqual(digest("/dev/null"), "device")
        self.assertEqual(read_any(self.path("other.wav"))[1], RATE)

    def test_streams_get_the_whole_file_in_one_pass(self):
        name = self.speech()
        self.assertEqual(self.run_tool("render", "-o", "file.wav", name).returncode, 0)
        expected = contents(self.path("file.wav"))

        result = subprocess.run([self.binary, "render", "-o", "-", name], cwd=self.dir,
                                env=self.env, capture_output=True, timeout=300)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, expected)
        self.assertIn(b"take: ", result.stderr, "the summary stays out of the audio")

        os.mkfifo(self.path("pipe"))
        received = []
        reader = threading.Thread(target=lambda: received.append(contents(self.path("pipe"))))
        reader.start()
        result = self.run_tool("render", "-o", "pipe", name)
        reader.join(60)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(received, [expected])
        self.assertEqual(digest(self.path("pipe")), "fifo")

    def test_exports_of_clips_with_the_same_name_each_get_their_own_file(self):
        os.makedirs(self.path("a"))
        os.makedirs(self.path("b"))
        self.speech("a/take.wav")
        write_wav(self.path("b/take.wav"), [bursts([(0.3, 0), (0.5, 0.4), (0.2, 0)])])
        result = self.run_tool("export", "--out-dir", "out", "a/take.wav", "b/take.wav")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(sorted(os.listdir(self.path("out"))), ["take 2 vorn.wav", "take vorn.wav"])
        for written in ("take vorn.wav", "take 2 vorn.wav"):
            self.assertIn(self.path("out/" + written), result.stdout)
        self.assertEqual(len(read_any(self.path("out/take 2 vorn.wav"))[0][0]), RATE)

    def test_headers_that_lie_are_not_trusted(self):
        data = struct.pack("<4800h", *([1000, -1000] * 2400))
        fixtures = {
            "huge.wav": wav_bytes(1, 16, data, claimed=0xFFFFFF00),
            "cut.wav": wav_bytes(1, 16, data + b"\x10", claimed=len(data) * 3),
            "many.wav": wav_bytes(65535, 16, data, rate=8000),
        }
        for fixture, raw in fixtures.items():
            with open(self.path(fixture), "wb") as f:
                f.write(raw)
        for fixture in ("huge.wav", "cut.wav"):
            # Short of what its header says, an input stops a render unless that is accepted.
            result = self.run_tool("render", "--no-trim", "--bits", "24", "-o", "out.wav", fixture)
            self.assertEqual(result.returncode, 1, result.stderr)
            self.assertIn("--accept-short", result.stderr)
            self.assertFalse(os.path.exists(self.path("out.wav")))
            result = self.run_tool("render", "--no-trim", "--bits", "24", "--accept-short", "-o",
                                   "out.wav", fixture)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(result.stderr.count("ends before its header says"), 1, result.stderr)
            self.assertEqual(read_any(self.path("out.wav"))[0][0], [v * 256 for v in [1000, -1000] * 2400])
            os.remove(self.path("out.wav"))
        result = self.run_tool("analyse", "many.wav")
        self.assertEqual(result.returncode, 1)
        self.assertIn("has 65535 channels; at most 8", result.stderr)

    def test_small_things_a_user_meets(self):
        self.speech("-x.wav")
        os.makedirs(self.path("folder.wav"))
        odd = os.fsencode(self.dir) + b"/caf\xe9.wav"
        write_wav(os.fsdecode(odd), [bursts([(0.3, 0), (0.5, 0.4), (0.2, 0)])])

        result = self.run_tool("analyse", "--json", "--", "-x.wav")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertNotIn("\r", result.stdout)
        self.assertEqual(json.loads(result.stdout)[0]["name"], "-x")

        result = self.run_tool("analyse", "folder.wav")
        self.assertIn("is a folder", result.stderr)

        result = subprocess.run([self.binary, "export", "--out-dir", "out", b"caf\xe9.wav"],
                                cwd=self.dir, env=self.env, capture_output=True, timeout=300)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(os.listdir(os.fsencode(self.path("out"))), [b"caf\xe9 vorn.wav"])

    def test_a_read_only_folder_is_refused_before_any_work(self):
        if is_root():
            mount_tmpfs(self, self.path("locked"), "ro,size=64k")
        else:
            os.makedirs(self.path("locked"), mode=0o555)
        # The input is missing too: the output is looked at first.
        result = self.run_tool("render", "-o", "locked/out.wav", "missing.wav")
        self.assertEqual(result.returncode, 1)
        self.assertIn("cannot write to the folder", result.stderr)

    def test_a_full_disk_leaves_the_earlier_file(self):
        if not is_root():
            self.skipTest("needs root to mount a small tmpfs as a full disk")
        name = self.speech()
        self.assertEqual(self.run_tool("render", "-o", "sized.wav", name).returncode, 0)
        # Room for two small files and all but the last page of the new one: the disk fills
        # in the very last write.
        page = 4096
        pages = 2 + (os.path.getsize(self.path("sized.wav")) + page - 1) // page - 1
        disk = self.path("disk")
        mount_tmpfs(self, disk, "size=%d" % (pages * page))
        earlier = b"an earlier render"
        for path in ("disk/out.wav", "disk/take vorn.wav"):
            with open(self.path(path), "wb") as f:
                f.write(earlier)
        for command in (["render", "-o", "disk/out.wav"], ["export", "--out-dir", "disk"]):
            result = self.run_tool(*command, name)
            self.assertEqual(result.returncode, 1, result.stderr)
            self.assertIn("no space left on device" if command[0] == "render" else "Could not write",
                          result.stderr)
            self.assertEqual(sorted(os.listdir(disk)), ["out.wav", "take vorn.wav"])
            for path in ("disk/out.wav", "disk/take vorn.wav"):
                self.assertEqual(contents(self.path(path)), earlier)

    def test_an_interrupted_render_leaves_the_earlier_file_and_no_partial_one(self):
        # Ten minutes of stereo noise, made quickly: long enough to be caught mid-render.
        rng = random.Random(8)
        second = bytes(rng.randrange(256) for _ in range(RATE * 4))
        with open(self.path("long.wav"), "wb") as f:
            f.write(wav_bytes(2, 16, second * 600))
        with open(self.path("out.wav"), "wb") as f:
            f.write(b"an earlier render")
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            process = subprocess.Popen([self.binary, "render", "--threshold", "-70", "-o", "out.wav",
                                        "long.wav"], cwd=self.dir, env=self.env,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            deadline = time.time() + 120
            while time.time() < deadline and process.poll() is None:
                partial = [n for n in os.listdir(self.dir) if n.startswith(".partial-")]
                if partial and os.path.getsize(self.path(partial[0])) > 4 << 20:
                    break
                time.sleep(0.02)
            # Held still while the signal is sent, so that a fast machine cannot finish the
            # render between the look at the partial file and the signal.
            process.send_signal(signal.SIGSTOP)
            self.assertIsNone(process.poll(), "the render ended before it could be interrupted")
            self.assertEqual(contents(self.path("out.wav")), b"an earlier render")
            process.send_signal(sig)
            process.send_signal(signal.SIGCONT)
            process.communicate(timeout=60)
            self.assertEqual(process.returncode, -sig)
            self.assertEqual(sorted(os.listdir(self.dir)), ["long.wav", "out.wav"], sig)
            self.assertEqual(contents(self.path("out.wav")), b"an earlier render")

    def test_a_signal_to_a_batch_ends_its_exports_with_nothing_half_written(self):
        # Two five-minute stereo recordings of noise, made quickly.
        rng = random.Random(9)
        second = bytes(rng.randrange(256) for _ in range(RATE * 4))
        for name in ("a.wav", "b.wav"):
            with open(self.path(name), "wb") as f:
                f.write(wav_bytes(2, 16, second * 300))
        finished = ["a vorn.wav", "b vorn.wav"]
        for options in ([], ["--close-gaps"]):
            out = self.path("out")
            process = subprocess.Popen([self.binary, "export", "-j", "2", "--threshold", "-70",
                                        *options, "--out-dir", "out", "a.wav", "b.wav"],
                                       cwd=self.dir, env=self.env, stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE)
            deadline, children, growing = time.time() + 120, [], []
            while time.time() < deadline and process.poll() is None and not growing:
                # An export under way: a file that is not yet a finished one.
                growing = [n for n in os.listdir(out) if n not in finished] \
                    if os.path.isdir(out) else []
                time.sleep(0.002)
            # The exports are held where they are, so that the signal finds them at work.
            with open("/proc/%d/task/%d/children" % (process.pid, process.pid)) as f:
                children = [int(pid) for pid in f.read().split()]
            for pid in children:
                os.kill(pid, signal.SIGSTOP)
            under_way = [n for n in os.listdir(out) if n not in finished]
            self.assertTrue(under_way, "the exports ended before they could be stopped")
            process.send_signal(signal.SIGTERM)  # to the batch alone, as a service manager does
            time.sleep(0.2)
            for pid in children:
                os.kill(pid, signal.SIGCONT)
            process.communicate(timeout=60)
            self.assertEqual(process.returncode, -signal.SIGTERM, options)
            for pid in children:
                self.assertFalse(os.path.exists("/proc/%d" % pid), "an export still runs")
            # Nothing half written, and no export that was under way went on to the end.
            left = os.listdir(out)
            self.assertLessEqual(len(left), 2 - len(under_way), (options, left))
            for name in left:
                self.assertIn(name, finished)
                self.assertEqual(len(read_any(os.path.join(out, name))[0][0]), RATE * 300)
                os.remove(os.path.join(out, name))

    def test_a_time_map_never_outlives_the_output_it_describes(self):
        name = self.speech()
        self.speech("other.wav")
        runs = [
            (["render", "-o", "out.wav"], ["out.timemap.tsv"]),
            (["export", "--out-dir", "out"], ["out/take vorn.timemap.tsv"]),
            (["export", "-j", "2", "--out-dir", "out", "other.wav"],
             ["out/take vorn.timemap.tsv", "out/other vorn.timemap.tsv"]),
        ]
        for command, maps in runs:
            with self.subTest(command=command):
                result = self.run_tool(*command, "--mode", "all", "--max-gap", "300", name)
                self.assertEqual(result.returncode, 0, result.stderr)
                for made in maps:
                    self.assertTrue(os.path.isfile(self.path(made)), made)
                if command[0] == "render":  # a run that fails replaces nothing
                    result = self.run_tool(*command, name, "missing.wav")
                    self.assertEqual(result.returncode, 1)
                    self.assertTrue(os.path.isfile(self.path(maps[0])))
                result = self.run_tool(*command, "--mode", "all", name)
                self.assertEqual(result.returncode, 0, result.stderr)
                for made in maps:
                    self.assertFalse(os.path.exists(self.path(made)), made)

    def test_output_names_may_be_as_long_as_the_file_system_allows(self):
        longest = "n" * 251  # with ".wav", 255 bytes
        name = self.speech()
        for length in (243, 251):
            with self.subTest(length=length):
                out = longest[:length] + ".wav"
                result = self.run_tool("render", "-o", out, name)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(len(read_any(self.path(out))[0][0]), len(read_wav16(self.path(name))[0]))
        # Its time map would be longer still: refused before any work.
        before = digest(self.path(longest + ".wav"))
        result = self.run_tool("render", "--close-gaps", "-o", longest + ".wav", name)
        self.assertEqual(result.returncode, 1)
        self.assertIn("would have a name longer than 255 bytes", result.stderr)
        self.assertEqual(digest(self.path(longest + ".wav")), before)
        # An export adds " vorn" to the name: 246 bytes of input name make 255 of export.
        os.rename(self.path(name), self.path(longest[:246] + ".wav"))
        for options in ([], ["--bits", "16"]):
            result = self.run_tool("export", *options, "--out-dir", "out", longest[:246] + ".wav")
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(os.listdir(self.path("out")), [longest[:246] + " vorn.wav"])

    def test_a_settings_file_too_large_to_be_one_is_not_read(self):
        config = os.path.join(self.env["XDG_CONFIG_HOME"], "Pelwick")
        os.makedirs(config, exist_ok=True)
        settings = os.path.join(config, "Vorn.settings")
        self.addCleanup(os.remove, settings)
        name = self.speech()

        def saved(entries, extra=""):
            with open(settings, "w") as f:
                f.write('<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n'
                        '  <VALUE name="threshold" val="-30.0"/>\n')
                for i in range(entries):
                    f.write('  <VALUE name="note%d" val="a &amp; b &lt; c%s"/>\n' % (i, extra))
                f.write("</PROPERTIES>\n")
            return os.path.getsize(settings)

        # Under the limit, however many references it holds, the file is read.
        self.assertLess(saved(1200), 64 * 1024)
        result = self.run_tool("analyse", name)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("threshold -30 dB (saved)", result.stdout)
        self.assertEqual(result.stderr, "")
        for entries, extra in ((20000, ""), (40000, "&amp;" * 40)):  # 1 and 10 MB
            size = saved(entries, extra)
            result = subprocess.run([self.binary, "analyse", name], cwd=self.dir, env=self.env,
                                    capture_output=True, text=True, timeout=60)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertIn("threshold -45 dB (default)", result.stdout)
            self.assertEqual(result.stderr,
                             "zr-tarrow: warning: the saved settings '%s' hold %d bytes, more than"
                             " the 64 KiB a settings file may have; they are not read, and the "
                             "usual defaults apply\n" % (settings, size))

    def test_sixteen_bits_from_more_get_tpdf_dither_unless_told_not(self):
        # Between two loud tones, a tone of 0.4 of a 16-bit step in 24 bits: rounding alone
        # leaves nothing of it.
        def tone(level, seconds):
            return [round(level * math.sin(2 * math.pi * 440 * i / RATE))
                    for i in range(int(seconds * RATE))]
        loud, quiet = tone(0.5 * (1 << 23), 0.1), tone(0.4 * 256, 1.0)
        write_ints(self.path("quiet.wav"), [loud + quiet + loud, loud + quiet[::-1] + loud], 24)
        middle = slice(len(loud) + RATE // 100, len(loud) + len(quiet) - RATE // 100)
        steps = [[v / 256 for v in quiet][middle.start - len(loud):middle.stop - len(loud)],
                 [v / 256 for v in quiet[::-1]][middle.start - len(loud):middle.stop - len(loud)]]
        runs = [
            (["render", "-o", "out.wav"], "out.wav"),
            (["render", "-o", "out.flac"], None),
            (["export", "--out-dir", "out"], "out/quiet vorn.wav"),
            (["export", "--close-gaps", "--out-dir", "closed"], "closed/quiet vorn.wav"),
        ]
        for command, written in runs:
            with self.subTest(command=command):
                for dither in (True, False):
                    result = self.run_tool(*command, "--bits", "16",
                                           *([] if dither else ["--no-dither"]), "quiet.wav")
                    self.assertEqual(result.returncode, 0, result.stderr)
                    read = written
                    if read is None:  # FLAC, read back through the tool
                        result = self.run_tool("render", "--no-trim", "--no-dither", "-o",
                                               "flac.wav", "out.flac")
                        self.assertEqual(result.returncode, 0, result.stderr)
                        read = "flac.wav"
                    output, _, bits, _ = read_any(self.path(read))
                    self.assertEqual(bits, 16)
                    output = [channel[middle] for channel in output]
                    if not dither:
                        self.assertEqual(output, [[0] * len(steps[0])] * 2)
                        continue
                    for got, want in zip(output, steps):
                        error = [g - w for g, w in zip(got, want)]
                        self.assertLessEqual(max(abs(e) for e in error), 1.5)
                        # Triangular noise of one step and the rounding: a quarter of a step
                        # squared, and the tone's shape kept in the average.
                        power = sum(e * e for e in error) / len(error)
                        self.assertAlmostEqual(power, 0.25, delta=0.02)
                        kept = sum(g * w for g, w in zip(got, want)) / sum(w * w for w in want)
                        self.assertAlmostEqual(kept, 1.0, delta=0.1)
                    self.assertNotEqual(output[0], output[1][::-1], "each channel its own noise")

    def test_threshold_auto_gives_each_clip_its_own_suggestion(self):
        def over_floor(name, floor_db, level):
            noise = random.Random(name)
            peak = 10 ** (floor_db / 20)
            samples = bursts([(0.5, 0), (1.0, level), (0.7, 0), (0.8, level), (0.5, 0)])
            write_wav(self.path(name), [[v + noise.uniform(-peak, peak) for v in samples]])
        over_floor("hiss.wav", -40, 0.5)  # above the saved -50 dB: nothing would be cut
        over_floor("room.wav", -62, 0.25)
        # Sound 18.5 dB over the noise: any threshold above the noise would cut soft speech.
        over_floor("noisy.wav", -35, 0.15)
        write_wav(self.path("blank.wav"), [[0.0] * RATE])
        config = os.path.join(self.env["XDG_CONFIG_HOME"], "Pelwick")
        os.makedirs(config, exist_ok=True)
        settings = os.path.join(config, "Vorn.settings")
        with open(settings, "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n'
                    '  <VALUE name="threshold" val="-50.0"/>\n</PROPERTIES>\n')
        self.addCleanup(os.remove, settings)
        clips = ["hiss.wav", "room.wav", "noisy.wav", "blank.wav"]

        result = self.run_tool("analyse", "--json", *clips)
        self.assertEqual(result.returncode, 0, result.stderr)
        levels = {c["name"]: c for c in json.loads(result.stdout)}
        text = self.run_tool("analyse", *clips).stdout.splitlines()
        for name, floor, sound in [("hiss", -40, -6), ("room", -62, -12)]:
            clip = levels[name]
            self.assertAlmostEqual(clip["noiseFloorDb"], floor, delta=1.5)
            self.assertAlmostEqual(clip["soundLevelDb"], sound, delta=1.0)
            self.assertTrue(floor < clip["suggestedThresholdDb"] <= floor + 10, clip)
            self.assertIsNone(clip["noSuggestion"])
            self.assertAlmostEqual(clip["marginDb"], clip["soundLevelDb"] - clip["noiseFloorDb"],
                                   delta=0.11)
            self.assertIn("%s: noise floor %.1f dB, sound %.1f dB, margin %.1f dB, suggested threshold"
                          " %.1f dB" % (name, clip["noiseFloorDb"], clip["soundLevelDb"],
                                        clip["marginDb"], clip["suggestedThresholdDb"]), text)
        noisy = levels["noisy"]
        self.assertAlmostEqual(noisy["marginDb"], 35 - 16.5, delta=1.5)
        self.assertIsNone(noisy["suggestedThresholdDb"])
        too_noisy = ("the recording is too noisy to trim safely: a threshold above the noise would"
                     " cut soft speech")
        self.assertEqual(noisy["noSuggestion"], too_noisy)
        self.assertIn("noisy: noise floor %.1f dB, sound %.1f dB, margin %.1f dB, no suggested "
                      "threshold (%s)" % (noisy["noiseFloorDb"], noisy["soundLevelDb"],
                                          noisy["marginDb"], too_noisy), text)
        blank = levels["blank"]
        self.assertEqual([blank[k] for k in ("noiseFloorDb", "soundLevelDb", "marginDb",
                                             "suggestedThresholdDb")], [None] * 4)
        self.assertEqual(blank["noSuggestion"], "the clip is digital silence")
        self.assertIn("blank: no suggested threshold (the clip is digital silence)", text)

        def segments(*args):
            result = self.run_tool("analyse", "--json", "--mode", "all", *args)
            self.assertEqual(result.returncode, 0, result.stderr)
            return [c["segments"] for c in json.loads(result.stdout)], result.stderr

        each_alone = [segments("--threshold", str(levels["hiss"]["suggestedThresholdDb"]), "hiss.wav")[0][0],
                      segments("--threshold", str(levels["room"]["suggestedThresholdDb"]), "room.wav")[0][0],
                      segments("noisy.wav")[0][0], segments("blank.wav")[0][0]]
        self.assertEqual(len(each_alone[0]), 2, "the hiss is cut between the bursts")
        self.assertEqual(len(segments("hiss.wav")[0][0]), 1, "the saved threshold keeps the hiss")
        cases = [
            (["--threshold", "auto"], each_alone,
             "zr-tarrow: warning: 'noisy' has no suggested threshold (%s, the sound %.1f dB above"
             " the noise floor); it keeps -50 dB\n"
             "zr-tarrow: warning: 'blank' has no suggested threshold (the clip is digital silence);"
             " it keeps -50 dB\n" % (too_noisy, noisy["marginDb"])),
            (["--threshold", "auto", "--threshold", "-30"], segments("--threshold", "-30", *clips)[0], ""),
            (["--threshold", "-30", "--threshold", "auto"], each_alone, None),
        ]
        for options, expected, stderr in cases:
            found, warnings = segments(*options, *clips)
            self.assertEqual(found, expected, options)
            if stderr is not None:
                # The settings line goes to standard error beside JSON; the warnings are the rest.
                rest = "".join(line for line in warnings.splitlines(keepends=True)
                               if not line.startswith("settings: "))
                self.assertEqual(rest, stderr, options)

    def test_help_lists_the_commands_and_refusals(self):
        result = self.run_tool("--help")
        self.assertEqual(result.returncode, 0)
        for text in ("render", "export", "analyse", "--threshold", "--min-silence", "--mode",
                     "--no-trim", "--bypass", "--quiet", "different sample rates", "8 channels"):
            self.assertIn(text, result.stdout)


if __name__ == "__main__":
    unittest.main(verbosity=2)
