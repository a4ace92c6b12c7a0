#!/usr/bin/env python3
"""End-to-end tests of the files zr-tarrow reads and writes: sample formats as their headers
state them or a clear refusal, damaged inputs, outputs beyond 4 GiB, thousands of inputs, file
names that are not UTF-8, and recordings made by SoX and ffmpeg.

    test_input_files.py BUILD_DIR
"""
import json
import os
import resource
import shutil
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_zr_tarrow as base  # noqa: E402  (takes BUILD_DIR from the arguments)

RATE = base.RATE
# The volume cases (gigabytes, ten thousand files) test no memory or thread use of their own that
# the smaller ones do not: a sanitizer build, many times slower, leaves them to the ordinary one.
VOLUME = unittest.skipIf(os.environ.get("VORN_SANITIZED"), "volume: the ordinary build runs it")


def extensible(channels, container, valid, data, tag=1):
    """A WAVE_FORMAT_EXTENSIBLE file whose header states `valid` bits in its bits field, as some
    writers do, with samples in `container` bytes."""
    align = channels * container
    fmt = struct.pack("<HHIIHHHHI", 0xFFFE, channels, RATE, RATE * align, align, valid, 22, valid, 0)
    fmt += struct.pack("<H", tag) + bytes([0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71])
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def plain(channels, bits, align, data, tag=1):
    fmt = struct.pack("<HHIIHH", tag, channels, RATE, RATE * align, align, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


class InputFiles(base.InstalledTool):
    def run_tool(self, *args, **kwargs):
        return subprocess.run([self.binary, *args], cwd=self.dir, env=self.env,
                              capture_output=True, timeout=600, **kwargs)

    def write(self, name, raw):
        with open(self.path(name), "wb") as f:
            f.write(raw)

    def speech(self, name="take.wav"):
        """0.5 s silence, 1 s tone, 0.7 s silence, 0.8 s tone, 0.5 s silence, 16-bit."""
        base.write_wav(self.path(name), [base.bursts([(0.5, 0), (1.0, 0.5), (0.7, 0), (0.8, 0.5), (0.5, 0)])])
        return name

    def untrimmed(self, name, *extra):
        """The input as the tool reads it: rendered untrimmed as 24-bit integers."""
        result = self.run_tool("render", "--no-trim", "--bits", "24", *extra, "-o", "out.wav", name)
        self.assertEqual(result.returncode, 0, result.stderr)
        return base.read_any(self.path("out.wav"))[0]

    def sox(self, *args):
        subprocess.run(["sox", *args], cwd=self.dir, check=True, capture_output=True)

    def test_sample_sizes_of_odd_bits_read_as_stored_and_unreadable_headers_are_refused(self):
        values = base.full_scale(4800, 12, 3)
        cases = [
            # 12 valid bits at the top of 16; 20 of 24; 13 of 16 in a plain PCM header
            ("12in16.wav", extensible(1, 2, 12, b"".join(struct.pack("<h", v << 4) for v in values)), 1 << 12),
            ("20in24.wav", extensible(1, 3, 20, b"".join((v << 12).to_bytes(3, "little", signed=True) for v in values)), 4096),
            ("13.wav", plain(1, 13, 2, b"".join(struct.pack("<h", v << 4) for v in values)), 1 << 12),
        ]
        for name, raw, scale in cases:
            self.write(name, raw)
            self.assertEqual(self.untrimmed(name), [[v * scale for v in values]], name)

        refusals = [
            ("float16.wav", plain(1, 16, 2, bytes(9600), tag=3), "16-bit floating-point"),
            ("adpcm.wav", plain(1, 4, 256, bytes(9600), tag=2), "compressed"),
            ("nobits.wav", plain(1, 0, 2, bytes(9600)), "0 bits per sample"),
        ]
        for name, raw, message in refusals:
            self.write(name, raw)
            result = self.run_tool("render", "-o", "refused.wav", name)
            self.assertEqual(result.returncode, 1, name)
            self.assertIn(b"cannot read '" + name.encode() + b"'", result.stderr)
            self.assertIn(message.encode(), result.stderr)
            self.assertFalse(os.path.exists(self.path("refused.wav")))

    def test_damaged_flac_warns_where_and_stops_render_and_export_unless_accepted(self):
        self.sox(self.speech(), "whole.flac")
        whole = contents = base.contents(self.path("whole.flac"))
        self.write("half.flac", contents[:len(contents) // 2])
        damaged = bytearray(whole)
        damaged[len(damaged) // 2:len(damaged) // 2 + 200] = bytes(200)
        self.write("hole.flac", bytes(damaged))
        expected = self.untrimmed("whole.flac")[0]
        os.remove(self.path("out.wav"))

        for name, warning in (("half.flac", b"the audio ends at "), ("hole.flac", b"decoding error at ")):
            result = self.run_tool("analyse", name)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertIn(b"warning: '" + name.encode() + b"': " + warning, result.stderr)
            self.assertRegex(result.stderr.decode(), r"at \d+\.\d{3} s \(sample \d+\)")
            for command in (["render", "-o", "out.wav"], ["export", "--out-dir", "out"]):
                result = self.run_tool(*command, name)
                self.assertEqual(result.returncode, 1, (command, name))
                self.assertIn(b"--accept-short", result.stderr)
                self.assertFalse(os.path.exists(self.path("out.wav")))
                self.assertFalse(os.path.exists(self.path("out")) and os.listdir(self.path("out")))
            got = self.untrimmed(name, "--accept-short")[0]
            self.assertEqual(len(got), len(expected))
            # What was read is the recording; what was lost is silence, not something else.
            differing = [i for i, (a, b) in enumerate(zip(got, expected)) if a != b]
            self.assertTrue(differing, name)
            self.assertTrue(all(got[i] == 0 for i in differing), name)
            if name == "half.flac":
                self.assertEqual(got[:differing[0]], expected[:differing[0]])
                self.assertTrue(all(v == 0 for v in got[differing[0]:]))
            os.remove(self.path("out.wav"))

    @VOLUME
    def test_a_render_beyond_4_gib_is_rf64_to_a_file_and_to_standard_output(self):
        # 47 minutes of 8 silent channels, as a sparse file: 32-bit float makes 4.3 GB of them.
        frames = (1 << 32) // 32 + RATE
        data_bytes = frames * 8 * 2
        with open(self.path("long.wav"), "wb") as f:
            f.write(plain(8, 16, 16, b"")[:-4] + struct.pack("<I", data_bytes))
            f.truncate(44 + data_bytes)
        header = None
        expected_size = None
        for out in ("-", "big.wav"):
            if out == "-":
                process = subprocess.Popen([self.binary, "render", "--bits", "32f", "--no-trim", "-o", "-",
                                            "long.wav"], cwd=self.dir, env=self.env,
                                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                header = process.stdout.read(4096)
                size = len(header)
                while True:
                    chunk = process.stdout.read(1 << 22)
                    if not chunk:
                        break
                    size += len(chunk)
                self.assertEqual(process.wait(), 0, process.stderr.read())
                expected_size = size
            else:
                if shutil.disk_usage(self.dir).free < 6 << 30:
                    self.skipTest("needs 6 GB free for the file")
                result = self.run_tool("render", "--bits", "32f", "--no-trim", "-o", out, "long.wav")
                self.assertEqual(result.returncode, 0, result.stderr)
                with open(self.path(out), "rb") as f:
                    self.assertEqual(f.read(4096), header)
                self.assertEqual(os.path.getsize(self.path(out)), expected_size)
                probe = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=duration_ts,channels",
                                        "-of", "json", out], cwd=self.dir, capture_output=True, text=True)
                stream = json.loads(probe.stdout)["streams"][0]
                self.assertEqual((stream["channels"], int(stream["duration_ts"])), (8, frames))
                os.remove(self.path(out))
        self.assertEqual(header[:4], b"RF64")
        self.assertEqual(header[8:16], b"WAVEds64")
        riff, data, count = struct.unpack("<QQQ", header[20:44])
        self.assertEqual((riff, data, count), (expected_size - 8, frames * 32, frames))
        self.assertGreater(data, 1 << 32)

    @VOLUME
    def test_ten_thousand_inputs_are_analysed_and_exported_and_too_many_open_files_says_so(self):
        os.makedirs(self.path("takes"))
        names = []
        for i in range(10000):
            name = "takes/%05d.wav" % i
            self.write(name, plain(1, 16, 2, struct.pack("<80h", *([0] * 20 + [8000, -8000] * 20 + [0] * 20))))
            names.append(name)
        limits = lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (1024, resource.getrlimit(resource.RLIMIT_NOFILE)[1]))
        result = self.run_tool("analyse", "--json", "--threshold", "-30", *names, preexec_fn=limits)
        self.assertEqual(result.returncode, 0, result.stderr[-2000:])
        clips = json.loads(result.stdout)
        self.assertEqual(len(clips), 10000)
        self.assertEqual({len(c["segments"]) for c in clips}, {1})
        result = self.run_tool("export", "-j", "1", "--threshold", "-30", "--out-dir", "out", *names,
                               preexec_fn=limits)
        self.assertEqual(result.returncode, 0, result.stderr[-2000:])
        self.assertEqual(len(os.listdir(self.path("out"))), 10000)

        # With a hard limit of a few files, some run finds none left to check an input with.
        for most in range(4, 40, 2):
            result = self.run_tool("analyse", *names[:20],
                                   preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (most, most)))
            self.assertNotIn(b"permission denied", result.stderr)
            if b"too many open files" in result.stderr:
                break
        else:
            self.fail("no run said: too many open files")

    def test_names_that_are_not_utf8_keep_their_bytes(self):
        for raw in (b"caf\xe9", b"n\x80\x96"):
            name = raw + b".wav"
            base.write_wav(os.fsdecode(os.path.join(os.fsencode(self.dir), name)),
                           [base.bursts([(0.3, 0), (0.5, 0.4), (0.2, 0), (0.5, 0.4), (0.2, 0)])])
            result = self.run_tool("export", "--mode", "all", "--out-dir", "out", name)
            self.assertEqual(result.returncode, 0, result.stderr)
            result = self.run_tool("export", "--mode", "all", "--close-gaps", "--out-dir", "closed", name)
            self.assertEqual(result.returncode, 0, result.stderr)
            result = self.run_tool("render", "--close-gaps", "-o", b"out " + name, name)
            self.assertEqual(result.returncode, 0, result.stderr)
            result = self.run_tool("analyse", "--json", name)
            self.assertEqual(result.returncode, 0, result.stderr)
            clip = json.loads(result.stdout)[0]
            self.assertEqual(os.fsencode(clip["name"]), raw)
            self.assertEqual(os.fsencode(clip["file"]), os.path.join(os.fsencode(self.dir), name))
        self.assertEqual(sorted(os.listdir(os.fsencode(self.path("out")))),
                         [b"caf\xe9 vorn.wav", b"n\x80\x96 vorn.wav"])
        self.assertEqual(sorted(os.listdir(os.fsencode(self.path("closed")))),
                         [b"caf\xe9 vorn.timemap.tsv", b"caf\xe9 vorn.wav", b"n\x80\x96 vorn.timemap.tsv",
                          b"n\x80\x96 vorn.wav"])
        for raw in (b"caf\xe9", b"n\x80\x96"):
            self.assertTrue(os.path.exists(os.path.join(os.fsencode(self.dir), b"out " + raw + b".timemap.tsv")))

    def test_formats_made_by_sox_and_ffmpeg_and_standard_input(self):
        reference = self.untrimmed(self.speech("ref.wav"))
        self.sox("ref.wav", "ref.w64")
        self.sox("ref.wav", "-b", "64", "-e", "float", "f64.wav")
        self.sox("ref.wav", "-e", "u-law", "mulaw.wav")
        self.sox("ref.wav", "-e", "a-law", "alaw.wav")
        for name in ("mulaw", "alaw"):
            self.sox(name + ".wav", "-b", "16", "-e", "signed", name + "-16.wav")
        cases = [("ref.w64", reference), ("f64.wav", reference),
                 ("mulaw.wav", self.untrimmed("mulaw-16.wav")), ("alaw.wav", self.untrimmed("alaw-16.wav"))]
        for name, expected in cases:
            self.assertEqual(self.untrimmed(name), expected, name)
        self.assertNotEqual(cases[2][1], reference)  # the companding shows: not just 16-bit PCM

        subprocess.run(["ffmpeg", "-loglevel", "error", "-i", "ref.wav", "-c:a", "libmp3lame", "-b:a", "128k",
                        "ref.mp3"], cwd=self.dir, check=True)
        got = self.untrimmed("ref.mp3")[0]
        delay = next(i for i, v in enumerate(got) if abs(v) > 1 << 20)
        start = next(i for i, v in enumerate(reference[0]) if abs(v) > 1 << 20)
        self.assertLess(abs(delay - start), 2500)  # the encoder's delay, at most a frame or two
        self.assertLess(abs(len(got) - len(reference[0])), 3 * 1152)

        # Standard input, whole or as ffmpeg streams it (no length in the header).
        streamed = subprocess.run(["ffmpeg", "-loglevel", "error", "-i", "ref.wav", "-f", "wav", "-"],
                                  cwd=self.dir, check=True, capture_output=True).stdout
        self.assertEqual(streamed[4:8], b"\xff\xff\xff\xff")
        for raw in (base.contents(self.path("ref.wav")), streamed):
            result = self.run_tool("render", "--no-trim", "--bits", "24", "-o", "out.wav", "-", input=raw)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertNotIn(b"warning", result.stderr)
            self.assertEqual(base.read_any(self.path("out.wav"))[0], reference)
        result = self.run_tool("analyse", "--json", "-", input=streamed)
        self.assertEqual(result.returncode, 0, result.stderr)
        clip = json.loads(result.stdout)[0]
        self.assertEqual((clip["file"], clip["name"], clip["samples"]), ("-", "stdin", len(reference[0])))
        result = self.run_tool("export", "--out-dir", "out", "-", input=streamed)
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"standard input", result.stderr)


if __name__ == "__main__":
    unittest.main()
