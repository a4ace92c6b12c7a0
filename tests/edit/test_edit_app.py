#!/usr/bin/env python3
"""zr-tarrow edit driven from outside, as a user drives it, on a virtual display.

    test_edit_app.py BUILD_DIR [--screenshot OUT.png EXAMPLE.wav]

The run: open two recordings in a new project, click the second clip and find its name in the
window's title and in the diagnostics log, drag the threshold line, press Export and find the
file, save, open the menus with Alt+F and F10 and the render's question with Ctrl+R, find the
window's smallest size keeping the editor's, quit, reopen the project at the size it closed
with, find the second clip's threshold kept, and find the question before closing with unsaved
changes (cancelled, the app stays). With
--screenshot it instead shows three clips cut from the example recording and photographs the
screen. Exits 77 (skipped) only when a tool it needs is not installed; every process it starts
is ended on every way out.
"""
import base64
import math
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import wave
import xml.etree.ElementTree as ElementTree

SCREEN = (1280, 1024)
MENU_BAR = 24  # the framework's menu bar
TIMELINE = 110  # EditContent::timelineHeight
STATUS = 32  # EditContent::statusHeight
started = []


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def start(arguments, **options):
    process = subprocess.Popen(arguments, **options)
    started.append(process)
    return process


def end_all():
    for process in reversed(started):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
    started.clear()


# Long enough for a sanitizer build on a machine whose cores are busy: a wait ends as soon as its
# condition holds, so every wait is given as long.
def wait_for(what, check, seen=None):
    deadline = time.monotonic() + 120.0
    while time.monotonic() < deadline:
        result = check()
        if result:
            return result
        time.sleep(0.1)
    fail("timed out waiting for " + what + (" (saw: %r)" % (seen(),) if seen else ""))


def write_recording(path, seconds, bursts, rate=48000):
    """Mono 16-bit: a 440 Hz tone during each (start, end) of bursts, silence elsewhere."""
    frames = bytearray()
    for i in range(int(seconds * rate)):
        t = i / rate
        loud = any(a <= t < b for a, b in bursts)
        value = int(12000 * math.sin(2 * math.pi * 440 * t)) if loud else 0
        frames += struct.pack("<h", value)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(bytes(frames))


def split_recording(path, parts, folder):
    seconds = float(subprocess.run(["soxi", "-D", path], capture_output=True, text=True,
                                   check=True).stdout)
    names = []
    for n in range(parts):
        name = os.path.join(folder, "example part %d.wav" % (n + 1))
        subprocess.run(["sox", path, name, "trim", str(seconds * n / parts),
                        str(seconds / parts)], check=True)
        names.append(name)
    return names


class Display:
    """An Xvfb of its own and xdotool on it."""

    def __init__(self):
        # Far from :0, where the framework looks when DISPLAY is unset: other tests running
        # meanwhile must not find this display.
        for candidate in range(120, 220):
            read, write = os.pipe()
            start(["Xvfb", ":%d" % candidate, "-displayfd", str(write), "-screen", "0",
                   "%dx%dx24" % SCREEN, "-nolisten", "tcp"], pass_fds=(write,),
                  stderr=subprocess.DEVNULL)
            os.close(write)
            with os.fdopen(read) as pipe:
                number = pipe.readline().strip()
            if number:  # empty: that display is taken, and that Xvfb has ended
                self.env = dict(os.environ, DISPLAY=":" + number)
                return
        fail("Xvfb did not start")

    def run(self, *arguments):
        return subprocess.run(arguments, env=self.env, capture_output=True, text=True,
                              timeout=30).stdout.strip()

    def window(self):
        ids = self.run("xdotool", "search", "--name", " - ZR Tarrow$").split()
        return ids[0] if ids else None

    def title(self, window):
        return self.run("xdotool", "getwindowname", window)

    def geometry(self, window):
        values = {}
        for line in self.run("xdotool", "getwindowgeometry", "--shell", window).splitlines():
            key, _, value = line.partition("=")
            values[key] = int(value)
        return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]

    def click(self, x, y):
        self.run("xdotool", "mousemove", "--sync", str(x), str(y), "click", "1")
        time.sleep(0.3)

    def drag(self, x, y, to_x, to_y):
        self.run("xdotool", "mousemove", "--sync", str(x), str(y), "mousedown", "1")
        for step in range(1, 11):
            self.run("xdotool", "mousemove", "--sync", str(x + (to_x - x) * step // 10),
                     str(y + (to_y - y) * step // 10))
            time.sleep(0.03)
        self.run("xdotool", "mouseup", "1")
        time.sleep(0.3)

    def picture(self, x, y, width, height):
        """The screen's pixels in the rectangle, as bytes."""
        return subprocess.run(["import", "-window", "root", "-crop",
                               "%dx%d+%d+%d" % (width, height, x, y), "rgb:-"], env=self.env,
                              capture_output=True, timeout=30).stdout

    def minimum_size(self, window):
        """The smallest size the window tells the window manager it takes."""
        hints = self.run("xprop", "-id", window, "WM_NORMAL_HINTS")
        for line in hints.splitlines():
            if "minimum size" in line:
                width, _, height = line.split(":")[1].strip().partition(" by ")
                return int(width), int(height)
        return None

    def keys(self, window, *keys):
        self.run("xdotool", "windowfocus", "--sync", window)
        self.run("xdotool", "key", "--window", window, *keys)
        time.sleep(0.5)


def press_until(display, window, key, what, check):
    # After a dialog the framework now and then drops the first key that reaches the window
    # again, so the key is pressed until it takes effect, a few times at most.
    for _ in range(3):
        display.keys(window, key)
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            if check():
                return
            time.sleep(0.1)
    fail("pressing %s did not lead to %s" % (key, what))


def keyboard(display, window, x, y):
    """Alt+F and F10 open the File menu; Ctrl+R asks how to render, Escape cancels."""
    # The framework's menu is a window of its own named "menu": asked for, not told from the
    # pixels, which a late repaint of the track beneath can change as well.
    def menu_at():
        menus = display.run("xdotool", "search", "--onlyvisible", "--name", "^menu$").split()
        return display.geometry(menus[0])[:2] if menus else None

    for key in ("alt+f", "F10"):
        display.keys(window, key)
        opened = wait_for("a menu opened by " + key, menu_at)
        if opened != (x, y + MENU_BAR):
            fail("%s opened a menu at %r, not the File menu under the menu bar at %r" %
                 (key, opened, (x, y + MENU_BAR)))
        press_until(display, window, "Escape", "the menu closed after " + key,
                    lambda: menu_at() is None)
    display.keys(window, "ctrl+r")
    wait_for("the render's question", lambda: display.run("xdotool", "search", "--name",
                                                          "^Render Track$"))
    question = display.run("xdotool", "search", "--name", "^Render Track$").split()[0]
    display.keys(question, "Escape")
    wait_for("the render's question gone",
             lambda: not display.run("xdotool", "search", "--onlyvisible", "--name",
                                     "^Render Track$"))


def quit_app(display, window, app):
    press_until(display, window, "ctrl+q", "the app quitting", lambda: app.poll() is not None)


def open_app(display, zr_tarrow, home, *arguments):
    env = dict(display.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_STATE_HOME=os.path.join(home, ".state"), XDG_MUSIC_DIR=os.path.join(home, "Music"))
    app = start([zr_tarrow, "edit", *arguments], env=env, stdout=subprocess.DEVNULL)
    window = wait_for("the window", display.window)
    return app, window


def threshold_of(project, clip_index):
    """The threshold in the clip's archive: count (int64), ID, zero, version (int32), threshold."""
    clip = ElementTree.parse(project).getroot().findall("Clip")[clip_index]
    archive = base64.b64decode(clip.get("archive"))
    end_of_id = archive.index(b"\0", 8)
    return struct.unpack_from("<f", archive, end_of_id + 1 + 4)[0]


def needs_a_display(zr_tarrow):
    env = {key: value for key, value in os.environ.items() if key != "DISPLAY"}
    run = subprocess.run([zr_tarrow, "edit"], env=env, capture_output=True, text=True, timeout=30)
    if run.returncode != 1 or "needs a display" not in run.stderr:
        fail("edit without a display: exit %d, %r" % (run.returncode, run.stderr))


def journey(display, zr_tarrow, work):
    needs_a_display(zr_tarrow)
    home = os.path.join(work, "home")
    os.makedirs(home)
    first = os.path.join(work, "first.wav")
    second = os.path.join(work, "second.wav")
    write_recording(first, 3.0, [(0.5, 2.0)])
    write_recording(second, 3.0, [(1.0, 1.5), (2.0, 2.4)])
    project = os.path.join(work, "session.zrtarrow")

    app, window = open_app(display, zr_tarrow, home, project, first, second)
    x, y, width, height = display.geometry(window)
    wait_for("the first clip shown", lambda: "- first -" in display.title(window),
             seen=lambda: display.title(window))

    # The second clip: three quarters along the track. The drag below belongs to the clip the
    # editor shows when it begins, and the waveform takes it only once it has the clip's analysis
    # to draw: so the log must show the second clip analysed, and the editor's own card name it,
    # its timer showing it later than the app's title and the log on a busy machine.
    editor_top = y + MENU_BAR + TIMELINE
    clip_name = (x + 40, editor_top + 66, 160, 20)
    first_name = display.picture(*clip_name)
    display.click(x + 8 + (width - 16) * 3 // 4, y + MENU_BAR + TIMELINE // 2)
    wait_for("the second clip in the title", lambda: "- second - ZR Tarrow" in display.title(window))
    log = os.path.join(home, ".state", "Vorn", "vorn.log")
    wait_for("the second clip shown analysed",
             lambda: os.path.exists(log) and "showing='second' analysed" in open(log).read())
    wait_for("the editor's card naming the second clip",
             lambda: display.picture(*clip_name) != first_name)

    # The threshold's upper line, dragged up: from the waveform's -45 dB line to louder.
    line_y = editor_top + 165
    display.drag(x + width // 3, line_y, x + width // 3, line_y - 60)

    # Export, and the file in the export folder.
    display.click(x + 81, editor_top + 396)
    exported = os.path.join(home, "Music", "Vorn", "second vorn.wav")
    wait_for("the export " + exported, lambda: os.path.exists(exported))

    display.keys(window, "ctrl+s")
    wait_for("the project saved", lambda: os.path.exists(project))
    wait_for("no unsaved changes in the title", lambda: " *" not in display.title(window))
    saved = threshold_of(project, 1)
    if abs(saved - (-45.0)) < 0.5:
        fail("the threshold drag did not change the second clip (%.1f dB)" % saved)
    if abs(threshold_of(project, 0) - (-45.0)) > 0.01:
        fail("the first clip's threshold changed too")

    keyboard(display, window, x, y)
    # The window keeps the editor within its limits: never below 480 by 500 pixels.
    minimum = display.minimum_size(window)
    if minimum is None or minimum[0] < 480 or minimum[1] < 500 + TIMELINE + STATUS:
        fail("the window may be made smaller than the editor can be: %r" % (minimum,))
    quit_app(display, window, app)

    # Reopened, the second clip has its threshold: the app saves it back the same. The window
    # opens at the size it closed with.
    os.remove(exported)
    app, window = open_app(display, zr_tarrow, home, project)
    wait_for("the project's title", lambda: "session - first" in display.title(window))
    closed_size = (width, height)
    x, y, width, height = display.geometry(window)
    if (width, height) != closed_size:
        fail("the window closed at %dx%d and opened at %dx%d" % (closed_size + (width, height)))
    display.click(x + 8 + (width - 16) * 3 // 4, y + MENU_BAR + TIMELINE // 2)
    wait_for("the second clip again", lambda: "- second - ZR Tarrow" in display.title(window))
    before = os.path.getmtime(project)
    time.sleep(1.1)
    display.keys(window, "ctrl+s")
    wait_for("the project saved again", lambda: os.path.getmtime(project) != before)
    if threshold_of(project, 1) != saved:
        fail("the reopened second clip has %.2f dB, not %.2f" % (threshold_of(project, 1), saved))

    # Unsaved changes: quitting asks first, and Cancel keeps everything open.
    x, y, width, height = display.geometry(window)
    knob_y = y + MENU_BAR + TIMELINE + 494  # the Threshold knob
    display.drag(x + 80, knob_y, x + 80, knob_y + 60)
    wait_for("unsaved changes in the title", lambda: " *" in display.title(window))
    display.keys(window, "ctrl+q")
    wait_for("the question before closing",
             lambda: display.run("xdotool", "search", "--name", "Unsaved changes"))
    display.keys(display.run("xdotool", "search", "--name", "Unsaved changes").split()[0],
                 "Escape")
    time.sleep(1)
    if app.poll() is not None:
        fail("the app closed although the question was cancelled")
    press_until(display, window, "ctrl+s", "saved", lambda: " *" not in display.title(window))

    track_view(display, window, x, y, width)
    reorder_and_render(display, window, x, y, width, work)
    press_until(display, window, "ctrl+s", "saved", lambda: " *" not in display.title(window))
    quit_app(display, window, app)
    print("second clip kept its threshold of %.2f dB across save and reopen" % saved)


def track_view(display, window, x, y, width):
    """Zooming in changes the track, zooming to fit brings it back; the plug-in's theme switch
    turns the track dark and back."""
    track = (x, y + MENU_BAR, width, TIMELINE)
    fitted = display.picture(*track)
    display.keys(window, "equal")
    wait_for("the track zoomed in", lambda: display.picture(*track) != fitted)
    display.keys(window, "minus")
    wait_for("the track zoomed out to fit again", lambda: display.picture(*track) == fitted)

    def ground():
        """The track's colour at its left edge, beside the clips."""
        pixel = display.picture(x + 2, y + MENU_BAR + TIMELINE // 2, 1, 1)
        return tuple(pixel[:3])

    light = ground()
    theme_switch = (x + width - 38, y + MENU_BAR + TIMELINE + 34)
    display.click(*theme_switch)
    wait_for("a dark track", lambda: sum(ground()) < 150, seen=ground)
    if sum(light) < 600:
        fail("the light track was %r" % (light,))
    display.click(*theme_switch)
    wait_for("the light track again", lambda: ground() == light, seen=ground)


def reorder_and_render(display, window, x, y, width, work):
    """The first clip dragged behind the second, then the track rendered under the name the
    dialog offers, beside the project: the second clip's sound comes first."""
    track_y = y + MENU_BAR + TIMELINE // 2
    display.drag(x + 8 + (width - 16) // 4, track_y, x + 8 + (width - 16) * 15 // 16, track_y)
    wait_for("the first clip moved behind the second",
             lambda: display.title(window).startswith("session *"))
    display.keys(window, "ctrl+r")
    wait_for("the render's question", lambda: display.run("xdotool", "search", "--name",
                                                          "^Render Track$"))
    question = display.run("xdotool", "search", "--name", "^Render Track$").split()[0]
    display.keys(question, "Return")
    wait_for("the render's file dialog",
             lambda: display.run("xdotool", "search", "--name", "^Render the track$"))
    dialog = display.run("xdotool", "search", "--name", "^Render the track$").split()[0]
    # The name offered stands beside the project, away from the recordings' own names.
    rendered = os.path.join(work, "session trimmed.wav")
    time.sleep(1)  # the dialog lists its folder first
    press_until(display, dialog, "Return", "the render " + rendered,
                lambda: os.path.exists(rendered))
    # Complete once there: a render replaces its file only when done. Its message goes.
    time.sleep(1)
    display.run("xdotool", "key", "Return")

    with wave.open(rendered) as audio:
        rate, width_bytes = audio.getframerate(), audio.getsampwidth()
        frames = audio.readframes(audio.getnframes())

    def loud(start, end):
        """Whether the render is loud anywhere between these seconds."""
        for i in range(int(start * rate), int(end * rate), 97):
            sample = int.from_bytes(frames[i * width_bytes:(i + 1) * width_bytes], "little",
                                    signed=True)
            if abs(sample) > (1 << (8 * width_bytes - 1)) // 20:
                return True
        return False

    # second.wav sounds from 1.0 to 1.5 s and is silent from 0.5 to 0.9 s, where first.wav
    # sounds; first.wav follows from 3 s on.
    if not loud(1.1, 1.4) or loud(0.55, 0.85) or not loud(3.6, 4.0):
        fail("the render does not have the second clip first")


def screenshot(display, zr_tarrow, work, out, example):
    """The app with three clips of the example, the middle one selected and the track zoomed
    in on it, light into OUT and, after the plug-in's theme switch, dark into OUT-dark."""
    home = os.path.join(work, "home")
    os.makedirs(home)
    parts = split_recording(example, 3, work)
    app, window = open_app(display, zr_tarrow, home, *parts)
    x, y, width, height = display.geometry(window)
    # Near the start of the middle clip, where its first cut ends.
    display.click(x + 8 + (width - 16) * 36 // 100, y + MENU_BAR + TIMELINE // 2)
    wait_for("the middle clip", lambda: "part 2" in display.title(window))
    time.sleep(3)  # the plug-in reads and analyses every clip
    for _ in range(2):
        display.keys(window, "equal")  # zoomed in around the playhead
    time.sleep(1)
    shoot(display, (x, y, width, height), out)
    editor_top = y + MENU_BAR + TIMELINE
    display.click(x + width - 38, editor_top + 34)  # the plug-in's theme switch
    time.sleep(1.5)
    shoot(display, (x, y, width, height), dark_name(out))


def dark_name(path):
    stem, extension = os.path.splitext(path)
    return stem + "-dark" + extension


def shoot(display, rectangle, out):
    x, y, width, height = rectangle
    display.run("import", "-window", "root", "-crop", "%dx%d+%d+%d" % (width, height, x, y),
                "+repage", out)
    if not os.path.exists(out):
        fail("no screenshot")
    print("wrote " + out)


def main():
    build = sys.argv[1]
    zr_tarrow = os.path.join(build, "app", "zr-tarrow", "zr-tarrow")
    tools = ["Xvfb", "xdotool", "xprop", "import"] + (["sox", "soxi"] if "--screenshot" in sys.argv
                                                      else [])
    missing = [tool for tool in tools if shutil.which(tool) is None]
    if missing:
        print("skipped: not installed: " + ", ".join(missing))
        return 77
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, lambda *_: sys.exit(1))
    work = tempfile.mkdtemp(prefix="zr-tarrow-edit-")
    try:
        display = Display()
        if "--screenshot" in sys.argv:
            at = sys.argv.index("--screenshot")
            screenshot(display, zr_tarrow, work, os.path.abspath(sys.argv[at + 1]),
                       os.path.abspath(sys.argv[at + 2]))
        else:
            journey(display, zr_tarrow, work)
        return 0
    finally:
        end_all()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
