#!/usr/bin/env python3
"""A whole game as two players play it: the shipped game, twice, against the real game server
on a fresh SQLite database, driven only through its windows with xdotool on a display of its
own: the first Tri and all the guessing with the keys alone, the second Tri, of an 18-megapixel
progressive photograph, with the mouse. Screenshots of every step are kept in the artefact folder.

    play_a_whole_game.py GAME SERVER PHOTO_FOLDER ARTEFACT_FOLDER

Every wait is for a condition (a window, a server log line, a file, a picture on the screen)
with a time-out, and a failure names the step it happened in."""

import http.server
import json
import os
import re
import shutil
import signal
import socketserver
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import urllib.request

GAME, SERVER, PHOTOS, ARTEFACTS = sys.argv[1:5]
RESOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Resources")
WINDOW_WIDTH, WINDOW_HEIGHT = 1024, 576
EDITOR = (48, 48, 640, 480)  # where the mesh editor and the Tri viewer sit in the window
COLUMN_X = 48 + 640 + 75 + 75  # centre of the Tri and guess screens' right-hand column

step_name = "setting up"


class StepFailed(Exception):
    pass


def step(name):
    global step_name
    step_name = name
    print(f"--- {name}", flush=True)


def fail(message):
    raise StepFailed(f"step '{step_name}': {message}")


def wait_for(condition, what, timeout=20.0):
    end = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > end:
            fail(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(0.05)


def run(*command, **options):
    return subprocess.run(command, check=True, capture_output=True, text=True, **options).stdout


# ---------------------------------------------------------------------------------------------
# The world around the game: a display, the game server, a web server with a photograph, and
# a browser opener that only writes down what it was asked to open.

class World:
    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="prismara-e2e-")
        self.processes = []
        self.players = []
        os.makedirs(ARTEFACTS, exist_ok=True)
        for old in os.listdir(ARTEFACTS):
            os.remove(os.path.join(ARTEFACTS, old))

    def start_display(self):
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "2200x700x24", "-nolisten", "tcp",
                                 # No reset when the last window closes: a client connecting then is refused.
                                 "-noreset"],
                                pass_fds=[write_end], stderr=subprocess.DEVNULL)
        os.close(write_end)
        self.processes.append(xvfb)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            fail("Xvfb did not start")
        os.environ["DISPLAY"] = f":{number}"

    def start_server(self):
        self.server_log = os.path.join(self.folder, "server.log")
        self.database = os.path.join(self.folder, "data")
        log = open(self.server_log, "w")
        self.server = subprocess.Popen([SERVER, "--port", "0", "--data", self.database, "--password-hashing", "minimal"],
                                       stdout=log, stderr=subprocess.STDOUT)
        self.processes.append(self.server)
        line = wait_for(lambda: re.search(r"listening on 127\.0\.0\.1:(\d+)", self.read_server_log()), "the server to listen")
        self.base_url = f"http://127.0.0.1:{line.group(1)}/"

    def read_server_log(self):
        with open(self.server_log) as log:
            return log.read()

    def server_requests(self, script, status="200"):
        return len(re.findall(rf"POST /{re.escape(script)} {status}", self.read_server_log()))

    def wait_for_request(self, script, count, what, status="200"):
        wait_for(lambda: self.server_requests(script, status) >= count, what)

    def ask_server(self, script, **form):
        body = urllib.parse.urlencode(form).encode()
        with urllib.request.urlopen(self.base_url + script, data=body, timeout=10) as reply:
            return reply.read().decode()

    def query(self, sql, *parameters):
        with sqlite3.connect(f"file:{self.database}/prismara.sqlite3?mode=ro", uri=True) as db:
            return db.execute(sql, parameters).fetchall()

    def start_photo_server(self):
        # The photographs, and a desktop wallpaper made of one: a progressive JPEG of 5640 x 3172
        # (17.9 megapixels) with 4:2:2 colours, as ordinary photographs come.
        photos = os.path.join(self.folder, "photos")
        os.makedirs(photos)
        shutil.copy(os.path.join(PHOTOS, "chelsea.jpg"), photos)
        self.wallpaper = os.path.join(photos, "wallpaper.jpg")
        run("convert", os.path.join(PHOTOS, "coffee.jpg"), "-resize", "5640x3172!", "-interlace", "Plane",
            "-sampling-factor", "2x1", "-quality", "92", self.wallpaper)
        downloads = self.photo_downloads = []

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=photos, **kwargs)

            def log_message(self, *args):
                downloads.append(self.path)

        self.photo_server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), Handler)
        self.photo_server.daemon_threads = True
        threading.Thread(target=self.photo_server.serve_forever, daemon=True).start()
        self.photo_url = f"http://127.0.0.1:{self.photo_server.server_address[1]}/chelsea.jpg"
        self.wallpaper_url = f"http://127.0.0.1:{self.photo_server.server_address[1]}/wallpaper.jpg"

    def fake_browser(self):
        self.opened = os.path.join(self.folder, "opened.txt")
        folder = os.path.join(self.folder, "bin")
        os.makedirs(folder)
        opener = os.path.join(folder, "xdg-open")
        with open(opener, "w") as script:
            script.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{self.opened}"\n')
        os.chmod(opener, 0o755)
        return folder

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.kill()
                process.wait()
        if hasattr(self, "photo_server"):
            self.photo_server.shutdown()
        shutil.rmtree(self.folder, ignore_errors=True)


# ---------------------------------------------------------------------------------------------
# One running game, driven through its window as a player would.

class Player:
    def __init__(self, world, name, window_x):
        self.world, self.name = world, name
        home = os.path.join(world.folder, f"home-{name}")
        os.makedirs(home)
        environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                           PATH=world.fake_browser_folder + os.pathsep + os.environ["PATH"])
        environment.pop("PRISMARA_SERVER_URL", None)
        self.home = home
        self.process = subprocess.Popen([GAME, "--server", world.base_url], env=environment,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        world.processes.append(self.process)
        world.players.append(self)
        self.window = wait_for(self.find_window, f"{name}'s window")
        self.origin = wait_for(lambda: self.window_origin(window_x), f"{name}'s window at 1024 x 576 in its place")

    def find_window(self):
        found = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.process.pid), "--name", "^Prismara$"],
                               capture_output=True, text=True).stdout.split()
        return found[0] if found else None

    def window_origin(self, expected_x):
        geometry = run("xdotool", "getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=") for line in geometry.split())
        # The window shows at its final size a moment after it first appears.
        if int(values["X"]) != expected_x or (int(values["WIDTH"]), int(values["HEIGHT"])) != (WINDOW_WIDTH, WINDOW_HEIGHT):
            run("xdotool", "windowmove", self.window, str(expected_x), "0")
            return None
        return int(values["X"]), int(values["Y"])

    def screen_point(self, x, y):
        return str(self.origin[0] + x), str(self.origin[1] + y)

    def click(self, x, y):
        # A player's pointer comes to rest on a button before pressing it, and the game
        # sees the release before anything else happens.
        run("xdotool", "mousemove", *self.screen_point(x, y))
        time.sleep(0.1)
        run("xdotool", "click", "1")
        time.sleep(0.2)

    def drag(self, start, end):
        run("xdotool", "mousemove", *self.screen_point(*start), "mousedown", "1")
        for fraction in (0.25, 0.5, 0.75, 1.0):
            x = start[0] + (end[0] - start[0]) * fraction
            y = start[1] + (end[1] - start[1]) * fraction
            run("xdotool", "mousemove", *self.screen_point(int(x), int(y)))
        run("xdotool", "mouseup", "1")
        time.sleep(0.15)

    def type_into(self, x, y, text):
        """Clicks once into a text box and types, as a newcomer does: the box must have
        selected what it held, so that the typing replaces it."""
        self.click(x, y)
        self.type(text)

    def type(self, text):
        """Types into whatever has the keyboard focus."""
        run("xdotool", "type", "--delay", "20", text)
        time.sleep(0.1)

    def defunct_children(self):
        """Children of the game that have ended and were never waited for."""
        count = 0
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/stat") as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if fields[0] == "Z" and int(fields[1]) == self.process.pid:
                count += 1
        return count

    def window_is_shown(self):
        return self.find_window() is not None

    def key(self, name):
        run("xdotool", "key", name)
        time.sleep(0.1)

    def screenshot(self, label):
        path = os.path.join(ARTEFACTS, f"{label}.png")
        x, y = self.origin
        run("import", "-window", "root", "-crop", f"{WINDOW_WIDTH}x{WINDOW_HEIGHT}+{x}+{y}", "+repage", path)
        return path

    def shows(self, picture, region=(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT), tolerance=0.08):
        """Whether this region of the window looks like the picture (normalised RMSE)."""
        shot = self.screenshot(f"probe-{self.name}")
        return difference(shot, picture, region) < tolerance

    def looks_more_like(self, picture, other, region):
        """Whether this region of the window is nearer to one picture than to another: the
        editor draws its mesh over the picture, so no picture matches it closely."""
        shot = self.screenshot(f"probe-{self.name}")
        return difference(shot, picture, region) < difference(shot, other, region)

    def resident_megabytes(self):
        with open(f"/proc/{self.process.pid}/status") as status:
            return int(re.search(r"VmRSS:\s+(\d+) kB", status.read()).group(1)) / 1024

    def cpu_seconds(self):
        with open(f"/proc/{self.process.pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def saved_node_centres(self, click_first=True):
        """Presses S, which writes the Tri data to a new file on the desktop, and reads the
        node centres back from its triangles' corners, in window pixels."""
        folder = os.path.join(self.home, "Desktop", "vantor")
        before = set(os.listdir(folder)) if os.path.isdir(folder) else set()
        if click_first:
            self.click(EDITOR[0] + 4, EDITOR[1] + EDITOR[3] // 2)  # gives the editor the keyboard back
        self.key("s")
        def written():
            # The game creates the file before it writes it.
            for name in (set(os.listdir(folder)) - before if os.path.isdir(folder) else ()):
                try:
                    with open(os.path.join(folder, name)) as saved:
                        return json.load(saved)
                except ValueError:
                    pass
            return None

        data = wait_for(written, "the saved Tri data file")
        centres = set()
        for triangle in data[1:]:
            for k in range(3):
                centres.add((EDITOR[0] + int(triangle[2 * k] * EDITOR[2]), EDITOR[1] + int(triangle[2 * k + 1] * EDITOR[3])))
        return centres


def difference(shot, picture, region):
    x, y, w, h = region
    result = subprocess.run(["compare", "-metric", "RMSE", "(", shot, "-crop", f"{w}x{h}+{x}+{y}", "+repage", ")",
                             "(", picture, "-crop", f"{w}x{h}+{x}+{y}", "+repage", ")", "null:"],
                            capture_output=True, text=True)
    match = re.search(r"\(([\d.e-]+)\)", result.stderr)
    if not match:
        fail(f"compare failed: {result.stderr.strip()}")
    return float(match.group(1))


def region_pixels(shot, region):
    """The region's pixels, row by row, as (red, green, blue)."""
    x, y, w, h = region
    raw = subprocess.run(["convert", shot, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-depth", "8", "rgb:-"],
                         check=True, capture_output=True).stdout
    return [[tuple(raw[(row * w + col) * 3:(row * w + col) * 3 + 3]) for col in range(w)] for row in range(h)]


def pixels_like(shot, region, colour, tolerance=40):
    """How many pixels of the region are near the colour."""
    return sum(1 for row in region_pixels(shot, region) for pixel in row
               if all(abs(a - b) <= tolerance for a, b in zip(pixel, colour)))


def mean_brightness(shot, region):
    rows = region_pixels(shot, region)
    return sum(sum(pixel) / 3 for row in rows for pixel in row) / (len(rows) * len(rows[0]))


def text_rows(shot, region):
    """The first and last rows of the region that hold dark text, or None."""
    dark = [y for y, row in enumerate(region_pixels(shot, region)) if any(max(pixel) < 90 for pixel in row)]
    return (dark[0], dark[-1]) if dark else None


def in_editor(picture, folder):
    """A window-sized picture with this one fitted into the editor's place, as the editor
    fits it: scaled to 640 x 480 keeping its proportions, centred on black."""
    path = os.path.join(folder, "in-editor-" + os.path.basename(picture) + ".png")
    x, y, w, h = EDITOR
    run("convert", picture, "-resize", f"{w}x{h}", "-background", "black", "-gravity", "center", "-extent", f"{w}x{h}",
        "-gravity", "northwest", "-extent", f"{x + w}x{y + h}-{x}-{y}", path)
    return path


def window_picture(name):
    return os.path.join(RESOURCES, name)


# Places in the window, from the screens' layouts.
START_LOG_IN = (512, 496)
USER_TRI, USER_GUESS, USER_LOG_OUT = (362, 532), (662, 532), (887, 532)
TRI_URL, TRI_UPLOAD = (COLUMN_X, 180), (COLUMN_X, 352)
TRI_PREVIEW = (368, 552)
GUESS_RESULT = (763, 232, 150, 64)  # the verdict's label
GUESS_STATISTICS = (587, 420, 150, 96)  # the user screen's label of the guesser's statistics
BACKGROUND_CORNER = (930, 20, 80, 80)  # plain background beside the guess screen's column
JUCE_ORANGE = (255, 165, 0)
JUCE_GREEN = (0, 128, 0)
TRI_STATUS = (763, 232, 150, 96)  # the Tri screen's status label
FIVE_LINES_TALL = 60  # rows from the top of a label's first line of text to the bottom of its fifth


DRAG_BY = (25, -20)
NODE_SIZE = 16


def nodes_clear_to_drag(centres, offset, count):
    """Nodes the pointer can take and drop without touching another: the mesh places its
    nodes at random, so two may overlap, and a press there takes whichever lies on top."""
    def apart(a, b):
        return abs(a[0] - b[0]) > NODE_SIZE + 4 or abs(a[1] - b[1]) > NODE_SIZE + 4

    chosen, taken = [], set()
    for start in sorted(c for c in centres if 110 < c[0] < 620 and 110 < c[1] < 460):
        end = (start[0] + offset[0], start[1] + offset[1])
        others = (centres | taken) - {start}
        if all(apart(start, o) and apart(end, o) for o in others):
            chosen.append(start)
            taken.add(end)
            if len(chosen) == count:
                break
    return chosen


def make_a_tri(world, maker):
    step("the guest logs in with the keys alone: Return in the name box, then in the password box")
    world.wait_for_request("VersionCheck.php", 1, "the version check")
    maker.screenshot("01-start-screen")
    maker.key("Return")
    maker.key("Return")
    world.wait_for_request("GetGuessStats.php", 1, "the user screen's statistics")
    maker.screenshot("02-user-screen")

    step("the maker receives a subject with Return on \"Prismara!\", which has the keys")
    maker.key("Return")
    world.wait_for_request("GetSubject.php", 1, "a subject")
    instructions = in_editor(window_picture("instructions.jpg"), world.folder)
    photograph = in_editor(os.path.join(PHOTOS, "chelsea.jpg"), world.folder)
    wait_for(lambda: maker.looks_more_like(instructions, photograph, EDITOR), "the instructions in the editor")
    maker.screenshot("03-tri-screen")

    step("the image search opens in the browser: Tab from the editor, Return")
    time.sleep(0.3)  # the search waits for the subject
    maker.key("Tab")
    maker.key("Return")
    opened = wait_for(lambda: os.path.exists(world.opened) and open(world.opened).read().strip(), "the browser opener")
    search = urllib.parse.urlsplit(opened)
    query = urllib.parse.parse_qsl(search.query)
    if search.scheme != "https" or search.path != "/search" or [k for k, _ in query] != ["q", "source", "tbm"]:
        fail(f"the opener was given {opened}")
    subject = query[0][1]
    time.sleep(0.5)
    if maker.defunct_children():
        fail(f"the browser opener stays behind as {maker.defunct_children()} defunct child(ren) of the game")

    step("the photograph is downloaded into the editor: Tab to the address box, typing and Return")
    maker.key("Tab")
    maker.type(world.photo_url)
    maker.screenshot("04a-address-typed")
    maker.key("Return")
    wait_for(lambda: world.photo_downloads, "the photograph's download")
    wait_for(lambda: maker.looks_more_like(photograph, instructions, EDITOR), "the photograph in the editor")
    maker.screenshot("04-photograph-in-editor")

    step("the editor has the keys without a click on the picture, and F fits the mesh")
    centres = maker.saved_node_centres(click_first=False)
    maker.key("f")
    # The keys are taken in order: S saves what F made.
    if maker.saved_node_centres(click_first=False) == centres:
        fail("F did not move the nodes")
    maker.screenshot("05-mesh-fitted")

    step("Space previews; Tab to \"Upload Tri\" (search, address, download, upload), and Return uploads")
    maker.key("space")
    time.sleep(0.3)
    maker.screenshot("06-preview")
    for _ in range(4):
        maker.key("Tab")
    maker.key("Return")
    world.wait_for_request("UploadTri.php", 1, "the upload")
    wait_for(lambda: maker.shows(window_picture("thanks.jpg")), "the thanks picture")
    maker.screenshot("07-thanks")
    stored = world.query("SELECT maker, word FROM tris JOIN subjects ON subjects.id = tris.subject_id")
    if stored != [("Anonymous", subject)]:
        fail(f"the server holds {stored}, not the guest's Tri of {subject!r}")

    step("a key takes the thanks picture away, and \"Prismara!\" has the keys again")
    maker.key("space")
    time.sleep(0.3)
    maker.key("Return")
    world.wait_for_request("GetSubject.php", 2, "a second subject")

    step("a second Tri, with the mouse, of an 18-megapixel progressive photograph")
    wallpaper = in_editor(world.wallpaper, world.folder)
    wait_for(lambda: maker.looks_more_like(instructions, wallpaper, EDITOR), "the instructions in the editor again")
    maker.type_into(*TRI_URL, world.wallpaper_url)
    maker.key("Return")
    wait_for(lambda: len(world.photo_downloads) >= 2, "the wallpaper's download")
    wait_for(lambda: maker.looks_more_like(wallpaper, instructions, EDITOR), "the wallpaper in the editor", timeout=60)
    shot = maker.screenshot("08-wallpaper-in-editor")
    if pixels_like(shot, TRI_STATUS, JUCE_GREEN) < 20:
        fail("the status does not say \"Succes\" in green")

    step("the maker fits the nodes to the photograph with F; Ctrl+Z takes the fit back, Ctrl+Y makes it again")
    centres = maker.saved_node_centres(click_first=False)
    maker.key("f")
    fitted = maker.saved_node_centres(click_first=False)
    if fitted == centres:
        fail("F did not move the nodes")
    maker.key("ctrl+z")
    if maker.saved_node_centres(click_first=False) != centres:
        fail("Ctrl+Z did not take the fit back")
    maker.key("ctrl+y")
    centres = maker.saved_node_centres(click_first=False)
    if centres != fitted:
        fail("Ctrl+Y did not make the fit again")
    maker.screenshot("04b-fitted")

    step("the maker drags three nodes")
    centres = maker.saved_node_centres()
    chosen = nodes_clear_to_drag(centres, DRAG_BY, 3)
    if len(chosen) < 3:
        fail(f"found only {len(chosen)} nodes away from the edges and from other nodes")
    for x, y in chosen:
        maker.drag((x, y), (x + DRAG_BY[0], y + DRAG_BY[1]))
    moved = maker.saved_node_centres()
    if set(chosen) & moved or centres == moved:
        fail("the nodes did not move")
    maker.screenshot("08a-nodes-dragged")

    step("the maker previews with the button, then Space in the editor goes back, whatever button was clicked")
    maker.click(*TRI_PREVIEW)
    time.sleep(0.3)
    maker.screenshot("08b-preview")
    maker.key("space")
    time.sleep(0.3)
    maker.screenshot("08c-edit-again")
    maker.click(*TRI_UPLOAD)
    world.wait_for_request("UploadTri.php", 2, "the second upload")
    wait_for(lambda: maker.shows(window_picture("thanks.jpg")), "the thanks picture again")
    subjects = dict(world.query("SELECT tris.id, word FROM tris JOIN subjects ON subjects.id = tris.subject_id"))
    if len(subjects) != 2:
        fail(f"the server holds the Tris {subjects}, not two")

    step("the maker logs out")
    maker.click(400, 200)
    maker.click(*USER_LOG_OUT)
    world.wait_for_request("LogOut.php", 1, "the log-out")
    return subjects


def guess_the_tris(world, guesser, subjects):
    """The guesser plays with the keys alone, from the new account to the log-in after a log-out."""
    step("a new account is made with the keyboard alone, the name box having the keys at launch")
    world.wait_for_request("VersionCheck.php", 3, "the second game's version check")
    guesser.type("Bea")
    guesser.key("Return")  # on to the password
    guesser.type("seashells")
    guesser.key("Tab")
    guesser.key("space")  # ticks "create a new account"
    guesser.key("Tab")
    time.sleep(0.3)
    guesser.screenshot("09-start-screen-keyboard")
    guesser.key("Return")  # "Log In"
    wait_for(lambda: world.query("SELECT name FROM users WHERE name = 'Bea'"), "the new account")
    world.wait_for_request("GetGuessStats.php", 2, "the guesser's user screen")
    before = world.ask_server("GetGuessStats.php", username="Bea")
    maker_before = world.ask_server("GetTriStats.php", username="Anonymous")

    step("the guesser receives a Tri: Tab to \"Guess a Tri\", Return")
    guesser.key("Tab")
    guesser.key("Return")
    world.wait_for_request("GetSomethingToGuess.php", 1, "a Tri to guess")
    time.sleep(0.5)
    guesser.screenshot("10-guess-screen")

    def tab_to_hint_and_press():
        # From the answer box: "Send Answer", "Give Up", "Hint".
        for _ in range(3):
            guesser.key("Tab")
        guesser.key("Return")

    step("two hints, each from the keys, which go back to the answer box")
    for count in (1, 2):
        tab_to_hint_and_press()
        world.wait_for_request("GetHint.php", count, f"hint {count}")
    help_given = world.query("SELECT tri_id, hints, gave_up FROM tri_help WHERE guesser = 'Bea'")
    if len(help_given) != 1 or help_given[0][1:] != (2, 0):
        fail(f"the server counted the help {help_given}")
    given_up_tri = help_given[0][0]
    given_up_word = subjects[given_up_tri]
    time.sleep(0.5)
    guesser.screenshot("10a-two-hints")

    step("blank answers are not sent: Return on an empty box and on spaces")
    answers = world.server_requests("TakeAGuess.php")
    guesser.key("Return")
    guesser.type("   ")
    guesser.key("Return")
    time.sleep(1.0)
    guesser.screenshot("10b-blank-answer")
    if world.server_requests("TakeAGuess.php") != answers or world.query("SELECT 1 FROM attempts"):
        fail(f"a blank answer reached the server: {world.query('SELECT tri_id, answer FROM attempts')}")
    if world.server_requests("GetHint.php") != 2:
        fail("a Return after a hint bought another one")

    step("a close answer, typed straight into the box, shown in orange")
    tries_line = (GUESS_RESULT[0], 120, GUESS_RESULT[2], 20)  # "Tries: N", above the answer box
    tries_before = region_pixels(guesser.screenshot("probe-guesser"), tries_line)
    close = given_up_word + "s"  # the other number of any word, close at every length
    guesser.key("ctrl+a")
    guesser.type(close)
    guesser.key("Return")
    wait_for(lambda: world.query("SELECT 1 FROM attempts"), "the close answer to be judged")
    attempts = world.query("SELECT tri_id, answer, correct, tries, hints, close_answer FROM attempts")
    if attempts != [(given_up_tri, close, 0, 0, 2, 1)]:
        fail(f"the server recorded {attempts}")
    # "Checking answer.." is orange too: the verdict has arrived once the tries count on.
    wait_for(lambda: region_pixels(guesser.screenshot("probe-guesser"), tries_line) != tries_before,
             "the tries to count the close answer")
    shot = guesser.screenshot("10c-close-answer")
    if pixels_like(shot, GUESS_RESULT, JUCE_ORANGE) < 30:
        fail("the verdict is not shown in orange")

    step("giving up from the keys (Tab, Tab, Space) shows the word, until a key")
    statistics_asked = world.server_requests("GetGuessStats.php")
    guesser.key("Tab")
    guesser.key("Tab")
    guesser.key("space")
    world.wait_for_request("GiveUp.php", 1, "the give-up")

    def the_word_shown():
        # One picture for both checks: the word stays only a few seconds.
        shot = guesser.screenshot("10d-the-word")
        return (mean_brightness(shot, BACKGROUND_CORNER) < 120
                and pixels_like(shot, (48, 200, 928, 176), (255, 255, 255), 30) >= 200)

    wait_for(the_word_shown, "the word in white over the dimmed screen")
    if world.query("SELECT hints, gave_up FROM tri_help WHERE guesser = 'Bea'") != [(2, 1)]:
        fail(f"the server recorded the help {world.query('SELECT * FROM tri_help')}")
    # A key the user screen beneath would not act on, if the word has gone by itself on a slow
    # machine; the client tests cover a click and the time running out.
    guesser.key("x")
    world.wait_for_request("GetGuessStats.php", statistics_asked + 1, "the user screen")
    if "Given up: 1" not in world.ask_server("GetGuessStats.php", username="Bea"):
        fail("the statistics do not count the Tri given up")

    step("the other Tri, from the keys the user screen has after a give-up: a wrong answer")
    guesser.key("Tab")
    guesser.key("Return")
    world.wait_for_request("GetSomethingToGuess.php", 2, "the other Tri")
    time.sleep(0.5)
    subject = next(word for tri, word in subjects.items() if tri != given_up_tri)
    wrong = "zebra" if subject != "zebra" else "apple"
    guesser.screenshot("11-the-other-tri")
    guesser.type(wrong)
    guesser.key("Return")
    wait_for(lambda: len(world.query("SELECT 1 FROM attempts")) == 2, "the wrong answer to be judged")
    attempts = world.query("SELECT tri_id, answer, correct, tries, hints FROM attempts ORDER BY id")
    if attempts[1:] != [(next(t for t in subjects if t != given_up_tri), wrong, 0, 0, 0)]:
        fail(f"the server recorded {attempts}")
    time.sleep(0.5)
    guesser.screenshot("11a-wrong-answer")

    step("the right answer, typed straight over the wrong one")
    statistics_asked = world.server_requests("GetGuessStats.php")
    guesser.type(subject)
    guesser.key("Return")
    wait_for(lambda: guesser.shows(window_picture("welldone.jpg")), "the well-done picture")
    guesser.screenshot("12-well-done")
    attempts = world.query("SELECT answer, correct, tries FROM attempts ORDER BY id")
    if attempts[2:] != [(subject, 1, 1)]:
        fail(f"the server recorded {attempts}")

    step("both players' statistics changed, and the guesser sees their points")
    guesser.key("space")
    world.wait_for_request("GetGuessStats.php", statistics_asked + 1, "the user screen's statistics")
    after = world.ask_server("GetGuessStats.php", username="Bea")
    maker_after = world.ask_server("GetTriStats.php", username="Anonymous")
    if before == after or maker_before == maker_after or "Solved: 1" not in after or "Solved: 1" not in maker_after:
        fail(f"statistics: guesser {before!r} -> {after!r}, maker {maker_before!r} -> {maker_after!r}")
    points = re.search(r"\nPoints: (\d+)$", after)
    if not points or int(points.group(1)) < 10:
        fail(f"the guesser's statistics {after!r} hold no points for the solve")
    time.sleep(0.5)
    shot = guesser.screenshot("13-guesser-statistics")
    # Guesses, Solved, Given up, Avg Time and Points: five lines of text, the points the last.
    rows = text_rows(shot, GUESS_STATISTICS)
    if not rows or rows[1] - rows[0] < FIVE_LINES_TALL:
        fail(f"the statistics label shows less than five lines: its text spans rows {rows}")

    step("with every Tri seen, no answer goes to the one solved")
    # The server knows who asks for a Tri by the address alone, so this holds while the
    # guesser is the only player logged in from it.
    answers = world.server_requests("TakeAGuess.php")
    guesser.key("Tab")
    guesser.key("Return")
    world.wait_for_request("GetSomethingToGuess.php", 1, "the refusal: every Tri seen", status="404")
    time.sleep(0.5)
    guesser.type(subject)
    guesser.key("Return")
    time.sleep(1.0)
    guesser.screenshot("14-every-tri-seen")
    if world.server_requests("TakeAGuess.php") != answers:
        fail(f"{world.server_requests('TakeAGuess.php') - answers} answers reached the server, not 0")
    guesser.key("Tab")  # "Send Answer" and "Hint" wait for a Tri: "Give Up" is next
    guesser.key("Return")

    step("the new account logs out and in again with the keys, its password typed anew")
    guesser.key("Tab")
    guesser.key("Tab")
    guesser.key("Return")  # "Log Out"
    world.wait_for_request("LogOut.php", 2, "the guesser's log-out")
    time.sleep(0.5)
    guesser.screenshot("15-logged-out")
    statistics_asked = world.server_requests("GetGuessStats.php")
    logins = world.server_requests("LogIn.php")
    guesser.key("Return")  # the name stays: on to the emptied password box
    guesser.type("seashells")
    guesser.key("Return")
    world.wait_for_request("LogIn.php", logins + 1, "the guesser's log-in, not a second account")
    world.wait_for_request("GetGuessStats.php", statistics_asked + 1, "the user screen again")


def processes_started_by(player):
    """Processes still running that carry this player's home folder in their environment:
    the game itself or anything it started."""
    marker = f"HOME={player.home}".encode()
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/environ", "rb") as environ:
                if marker in environ.read().split(b"\0"):
                    found.append(pid)
        except OSError:
            pass
    return found


def measure_idle(player):
    step("the game sits idle on the user screen")
    time.sleep(1.0)
    start = player.cpu_seconds()
    time.sleep(10.0)
    idle_cpu = (player.cpu_seconds() - start) / 10.0 * 100
    memory = player.resident_megabytes()
    print(f"MEASURED resident memory {memory:.1f} MB, idle CPU {idle_cpu:.2f} % over 10 s", flush=True)
    return memory, idle_cpu


def quit_while_stalled(world, players):
    step("both games quit while the server does not answer")
    world.server.send_signal(signal.SIGSTOP)
    try:
        for player, place in zip(players, (USER_TRI, USER_GUESS)):
            player.click(*place)  # a request that will never be answered
        time.sleep(0.5)
        started = time.monotonic()
        for player in players:
            player.process.send_signal(signal.SIGTERM)
        for player in players:
            wait_for(lambda: not player.window_is_shown(), f"{player.name}'s window to go", timeout=2)
        print(f"MEASURED both windows gone {time.monotonic() - started:.1f} s after SIGTERM", flush=True)
        for player in players:
            try:
                status = player.process.wait(timeout=14)
            except subprocess.TimeoutExpired:
                fail(f"{player.name}'s game was still running {time.monotonic() - started:.1f} s after it was told to quit")
            if status != 0:
                fail(f"{player.name}'s game exited with status {status}")
        print(f"MEASURED both games ended {time.monotonic() - started:.1f} s after SIGTERM", flush=True)
        left = [p.name for p in players if processes_started_by(p)]
        if left:
            fail(f"processes left behind by {left}")
    finally:
        world.server.send_signal(signal.SIGCONT)


def main():
    world = World()
    started = time.monotonic()
    try:
        world.start_display()
        world.start_server()
        world.start_photo_server()
        world.fake_browser_folder = world.fake_browser()

        maker = Player(world, "maker", 0)
        subjects = make_a_tri(world, maker)

        guesser = Player(world, "guesser", 1100)
        guess_the_tris(world, guesser, subjects)

        step("the first game logs the guest in again and stays")
        logins = world.server_requests("LogIn.php")
        maker.click(*START_LOG_IN)
        world.wait_for_request("LogIn.php", logins + 1, "the guest's second log-in")

        memory, idle_cpu = measure_idle(guesser)
        quit_while_stalled(world, [maker, guesser])
        print(f"MEASURED whole game in {time.monotonic() - started:.0f} s", flush=True)
        failures = []
        memory_limit = int(os.environ.get("PRISMARA_MEMORY_LIMIT_MB", "100"))  # 0: not checked
        if memory_limit and memory >= memory_limit:
            failures.append(f"resident memory {memory:.1f} MB is not under {memory_limit} MB")
        # JUCE 7.0.5 wakes each window at the display's refresh rate (100 Hz under Xvfb) even
        # when nothing is to be drawn; that costs about 1 to 2 %. More means something of ours
        # keeps running.
        if idle_cpu > 5:
            failures.append(f"idle CPU {idle_cpu:.2f} % is more than the window system's own wake-ups")
        if failures:
            step("what the player's machine pays")
            fail("; ".join(failures))
        print("whole game passed", flush=True)
        return 0
    except StepFailed as failure:
        print(f"FAILED {failure}", file=sys.stderr, flush=True)
        subprocess.run(["import", "-window", "root", os.path.join(ARTEFACTS, "failed-screen.png")])
        for player in world.players:
            if player.process.poll() is None and hasattr(player, "origin"):
                player.screenshot(f"failed-{player.name}")
        return 1
    finally:
        world.stop()


if __name__ == "__main__":
    sys.exit(main())
