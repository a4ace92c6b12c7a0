#!/usr/bin/env python3
"""zr-tarrow edit playing through a JACK server on its dummy backend, recorded with jack_rec.

    test_edit_jack.py BUILD_DIR

Two recordings opened in the app on a virtual display, Space pressed, the app's first output
port recorded; the transport's position readout moves meanwhile (pixels seen from outside); the
recording, once its start is aligned, equals `zr-tarrow render` of the same clips sample for
sample: nothing missing, nothing doubled. Exits 77 (skipped) only when a tool
it needs is not installed; every process it starts is ended on every way out.
"""
import array
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_edit_app as app_test  # noqa: E402  (its display, processes and recordings)

RATE = 48000


def samples(path):
    """The first channel as 32-bit floats, through sox."""
    raw = subprocess.run(["sox", path, "-t", "f32", "-", "remix", "1"], capture_output=True,
                         check=True).stdout
    values = array.array("f")
    values.frombytes(raw)
    return values


def first_sound(values, level=0.01):
    for i, value in enumerate(values):
        if abs(value) > level:
            return i
    app_test.fail("no sound at all")


def compare(rendered, a, played, b, length):
    """None when the take equals the render, else how it differs."""
    worst = max(abs(rendered[a + i] - played[b + i]) for i in range(length))
    if worst > 1e-6:
        at = next(i for i in range(length) if abs(rendered[a + i] - played[b + i]) > 1e-6)
        return "played and rendered differ by %g, first %.4f s after the start" % (worst,
                                                                                  at / RATE)
    print("%d samples played through JACK equal the render (largest difference %g)"
          % (length, worst))
    return None


def wait_until_quiet(env, work):
    """A late take may still be playing: the next one starts from a stopped app, or Space would
    stop it instead."""
    probe = os.path.join(work, "probe.wav")

    def quiet():
        subprocess.run(["jack_rec", "-f", probe, "-d", "1", "-b", "32", "zr-tarrow:out_1"],
                       env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        return max(map(abs, samples(probe)), default=0) <= 0.01

    app_test.wait_for("the app to stop playing", quiet)


def jack_server(env, log):
    server = app_test.start(["jackd", "--no-realtime", "-d", "dummy", "-r", str(RATE), "-p",
                             "2048"], env=env, stdout=log, stderr=subprocess.STDOUT)
    app_test.wait_for("the JACK server to take clients", lambda: server.poll() is None and
                      subprocess.run(["jack_lsp"], env=env, capture_output=True).returncode == 0)


def main():
    build = sys.argv[1]
    zr_tarrow = os.path.join(build, "app", "zr-tarrow", "zr-tarrow")
    missing = [tool for tool in ["Xvfb", "xdotool", "import", "jackd", "jack_rec", "jack_lsp",
                                 "sox"]
               if shutil.which(tool) is None]
    if missing:
        print("skipped: not installed: " + ", ".join(missing))
        return 77
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, lambda *_: sys.exit(1))
    work = tempfile.mkdtemp(prefix="zr-tarrow-jack-")
    # A server of its own, which no other test's clients find.
    os.environ["JACK_DEFAULT_SERVER"] = "zr-tarrow-test-%d" % os.getpid()
    try:
        home = os.path.join(work, "home")
        os.makedirs(home)
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_STATE_HOME=os.path.join(home, ".state"))
        first = os.path.join(work, "first.wav")
        second = os.path.join(work, "second.wav")
        app_test.write_recording(first, 2.0, [(0.4, 1.2)])
        app_test.write_recording(second, 2.0, [(0.2, 0.6), (1.0, 1.7)])
        reference = os.path.join(work, "render.wav")
        subprocess.run([zr_tarrow, "render", "--quiet", "--float", "-o", reference, first,
                        second], env=env, check=True, timeout=120)

        jack_log = os.path.join(work, "jackd.log")
        jack_server(env, open(jack_log, "w"))
        display = app_test.Display()
        app, window = app_test.open_app(display, zr_tarrow, home, first, second)
        log = os.path.join(home, ".state", "Vorn", "vorn.log")
        app_test.wait_for("both clips analysed", lambda: os.path.exists(log) and
                          open(log).read().count("analysed=yes segments=") >= 2)
        time.sleep(1)
        rendered = samples(reference)
        a = first_sound(rendered)
        length = len(rendered) - a

        # A whole take equal to the render passes. On a busy machine the server now and then
        # misses a cycle (it logs an xrun), or the app starts playing so late that the recorder
        # stops before the track ends: neither says anything about the app, so such a take is
        # played again, with a longer recording after a late one. Four times at most; every take
        # says why it was not the last.
        seconds = int(length / RATE) + 5  # whole seconds: jack_rec takes no fraction
        takes = []
        for take in range(5):
            recording = os.path.join(work, "played %d.wav" % take)
            xruns = open(jack_log).read().lower().count("xrun")
            recorder = app_test.start(["jack_rec", "-f", recording, "-d", str(seconds), "-b",
                                       "32", "zr-tarrow:out_1"], env=env,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(1)
            display.keys(window, "Home")
            display.keys(window, "space")
            # The transport's position readout moves while it plays.
            x, y, width, height = display.geometry(window)
            readout = (x + 128, y + height - 30, 118, 28)
            before = display.picture(*readout)
            app_test.wait_for("the position readout to move while playing",
                              lambda: display.picture(*readout) != before)
            recorder.wait(timeout=seconds + 120)
            played = samples(recording)
            whole = max(map(abs, played), default=0) > 0.01 and \
                len(played) - first_sound(played) >= length
            difference = compare(rendered, a, played, first_sound(played), length) if whole \
                else None
            if whole and difference is None:
                return 0
            if open(jack_log).read().lower().count("xrun") != xruns:
                takes.append("take %d: the JACK server reported an xrun" % take)
            elif max(map(abs, played), default=0) <= 0.01:
                takes.append("take %d: nothing played within %d s of the recorder's start"
                             % (take, seconds))
                seconds *= 2
            elif not whole:
                takes.append("take %d: the app started playing %.2f s after the recorder, which "
                             "stopped before the track ended" % (take, first_sound(played) / RATE))
                seconds *= 2
            else:
                app_test.fail(difference)
            print(takes[-1] + "; played again")
            wait_until_quiet(env, work)
        app_test.fail("no take was whole: " + "; ".join(takes))
    finally:
        app_test.end_all()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
