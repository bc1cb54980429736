#!/usr/bin/env python3
"""The browser version's page in headless Chromium: it loads and shows the game's frame.

usage: test_page.py SITE_DIR [SHOTS_DIR]   (SITE_DIR: build/web/site)"""
import json
import os
import re
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.common.exceptions import NoAlertPresentException  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

SITE = os.path.abspath(sys.argv[1])
SHOTS = sys.argv[2] if len(sys.argv) > 2 else None
FRAME_W, FRAME_H = 1200, 600


class Picture:
    """A screenshot: its PNG, its size, and its pixels as RGB bytes (ImageMagick's convert)."""

    def __init__(self, png):
        self.png = png
        self.width, self.height = struct.unpack(">II", png[16:24])
        self.rgb = subprocess.run(["convert", "png:-", "-depth", "8", "rgb:-"], input=png, capture_output=True,
                                  check=True, timeout=30).stdout

    def colours(self):
        return {self.rgb[k:k + 3] for k in range(0, len(self.rgb), 3 * 97)}


def drawn(driver):
    """The canvas once the game drew on it: more than a handful of colours."""
    if driver.execute_script("return document.getElementById('loading').style.display") != "none":
        return None
    picture = Picture(driver.find_element("id", "canvas").screenshot_as_png)
    return picture if len(picture.colours()) > 20 else None


def uniform_columns(picture, columns):
    """How many of the columns, in order, are all of the first one's top colour (a bar)."""
    bar = picture.rgb[3 * columns[0]:3 * columns[0] + 3]
    count = 0
    for x in columns:
        if any(picture.rgb[3 * (y * picture.width + x):3 * (y * picture.width + x) + 3] != bar
               for y in range(0, picture.height, 7)):
            break
        count += 1
    return count


def uniform_rows(picture, rows):
    """How many of the rows, in order, are all of the first one's left colour (a bar)."""
    bar = picture.rgb[3 * rows[0] * picture.width:3 * rows[0] * picture.width + 3]
    count = 0
    for y in rows:
        if any(picture.rgb[3 * (y * picture.width + x):3 * (y * picture.width + x) + 3] != bar
               for x in range(0, picture.width, 7)):
            break
        count += 1
    return count


def page_shows_the_frame(driver, url, deadline):
    started = time.monotonic()
    driver.get(url)
    assert driver.title == "Quibbet Clicker", driver.title
    picture = harness.wait_for("the first frame", lambda: drawn(driver), deadline)
    # For the record only (speed is never asserted): the load to a drawn canvas, to a tenth of a second.
    print(f"     first frame {time.monotonic() - started:.1f} s after the page was asked for")
    if SHOTS:
        os.makedirs(SHOTS, exist_ok=True)
        with open(os.path.join(SHOTS, f"first_frame_{driver.execute_script('return devicePixelRatio')}x.png"),
                  "wb") as f:
            f.write(picture.png)
    fault = frame_fault(driver, picture)
    assert not fault, fault


def frame_fault(driver, picture):
    """What is wrong with the frame's place: the canvas fills the window, and the frame keeps its
    shape between bars, as on the desktop. None when nothing is."""
    inner = driver.execute_script("return [innerWidth, innerHeight]")
    canvas = driver.execute_script("var c = document.getElementById('canvas'); return [c.clientWidth, c.clientHeight]")
    if canvas != inner:
        return f"the canvas is {canvas}, the window {inner}"
    if picture.width < 2 * picture.height:  # bars above and below
        top = uniform_rows(picture, range(picture.height))
        bottom = uniform_rows(picture, range(picture.height - 1, -1, -1))
        frame_height = picture.height - top - bottom
        if abs(frame_height - picture.width * FRAME_H / FRAME_W) > 0.01 * picture.height:
            return f"the frame is {picture.width} x {frame_height} between bars of {top} and {bottom}"
        return None
    left = uniform_columns(picture, range(picture.width))
    right = uniform_columns(picture, range(picture.width - 1, -1, -1))
    frame_width = picture.width - left - right
    if abs(frame_width - picture.height * FRAME_W / FRAME_H) > 0.01 * picture.width:
        return f"the frame is {frame_width} x {picture.height} between bars of {left} and {right}"
    return None


def test_the_frame_follows_the_window(driver, url, deadline):
    driver.get(url)
    harness.wait_for("the first frame", lambda: drawn(driver), deadline)
    before = driver.execute_script("return [innerWidth, innerHeight]")
    driver.set_window_size(1000, 900)  # taller than the frame's shape: bars above and below
    harness.wait_for("the window's new size", lambda: driver.execute_script("return [innerWidth, innerHeight]")
                     != before, deadline)
    harness.wait_for("the frame at the window's new size", lambda: not frame_fault(driver, canvas_now(driver)),
                     deadline)


def test_page_shows_the_frame(driver, url, deadline):
    page_shows_the_frame(driver, url, deadline)


def test_page_shows_the_frame_on_a_2x_screen(driver, url, deadline):
    page_shows_the_frame(driver, url, deadline)


test_page_shows_the_frame_on_a_2x_screen.screen = (1280, 720, 2)


# The canvas's own pixels (its backing store, not the page's picture of it) as RGB bytes.
READ_CANVAS = """
const canvas = document.getElementById("canvas");
const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
const rgb = new Uint8Array(canvas.width * canvas.height * 3);
for (let i = 0, j = 0; i < data.length; i += 4, j += 3) { rgb[j] = data[i]; rgb[j + 1] = data[i + 1]; rgb[j + 2] = data[i + 2]; }
let text = "";
for (let k = 0; k < rgb.length; k += 32768) text += String.fromCharCode.apply(null, rgb.subarray(k, k + 32768));
return [canvas.width, canvas.height, btoa(text)];
"""


class Store:
    """The canvas's backing store: its size and RGB bytes, as Picture has them."""

    def __init__(self, driver):
        import base64
        self.width, self.height, text = driver.execute_script(READ_CANVAS)
        self.rgb = base64.b64decode(text)


def device_size(driver):
    """The canvas's CSS size times the device's pixel ratio, as SDL's browser driver sizes it."""
    return driver.execute_script("var c = document.getElementById('canvas'), r = devicePixelRatio;"
                                 "return [Math.floor(c.clientWidth * r), Math.floor(c.clientHeight * r)]")


def edge_energy(rgb, width, box):
    """The sum of squared steps between neighbouring pixels of a box (left, top, right, bottom in
    pixels): a sharp edge makes one large step where a scaled-up one makes several small ones."""
    total = 0
    left, top, right, bottom = box
    for y in range(top, bottom):
        row = rgb[3 * (y * width + left):3 * (y * width + right)]
        total += sum((row[k + 3] - row[k]) ** 2 for k in range(0, len(row) - 3, 3))
    return total


def counter_box(width, height):
    """The count's text ("0 quibbets") in a canvas of width x height."""
    shown = min(width / FRAME_W, height / FRAME_H)
    left, top = (width - FRAME_W * shown) / 2, (height - FRAME_H * shown) / 2
    return (int(left), int(top), int(left + 150 * shown), int(top + 34 * shown))


def set_pixel_ratio(driver, ratio):
    """The page's device pixel ratio changed under it (a zoom, a move to another screen)."""
    size = driver.execute_script("return [innerWidth, innerHeight]")
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {"width": size[0], "height": size[1],
                           "deviceScaleFactor": ratio, "mobile": False})
    return size


def test_a_2x_screen_gets_the_frame_drawn_at_its_pixels(driver, url, deadline):
    driver.get(url)
    harness.wait_for("the first frame", lambda: drawn(driver), deadline)
    size = device_size(driver)
    harness.wait_for("the canvas at the device's pixels", lambda: Store(driver).width == size[0], deadline)
    sharp = Store(driver)
    assert [sharp.width, sharp.height] == size, ([sharp.width, sharp.height], size)
    fault = frame_fault(driver, sharp)
    assert not fault, fault
    # The same page at 1x, scaled up by two: the count's text edges are softer than drawn at 2x.
    set_pixel_ratio(driver, 1)
    harness.wait_for("the canvas at 1x", lambda: Store(driver).width == device_size(driver)[0], deadline)
    harness.wait_for("a frame at 1x", lambda: drawn(driver), deadline)
    plain = Store(driver)
    scaled = subprocess.run(["convert", "-size", f"{plain.width}x{plain.height}", "-depth", "8", "rgb:-",
                             "-filter", "triangle", "-resize", f"{sharp.width}x{sharp.height}!", "rgb:-"],
                            input=plain.rgb, capture_output=True, check=True, timeout=30).stdout
    box = counter_box(sharp.width, sharp.height)
    drawn_2x, scaled_1x = edge_energy(sharp.rgb, sharp.width, box), edge_energy(scaled, sharp.width, box)
    if SHOTS:
        os.makedirs(SHOTS, exist_ok=True)
        for name, rgb in (("canvas_2x.png", sharp.rgb), ("canvas_1x_scaled.png", scaled)):
            subprocess.run(["convert", "-size", f"{sharp.width}x{sharp.height}", "-depth", "8", "rgb:-",
                            os.path.join(SHOTS, name)], input=rgb, check=True, timeout=30)
    print(f"     the count's edges: {drawn_2x} drawn at 2x, {scaled_1x} the 1x page scaled")
    assert drawn_2x > 1.5 * scaled_1x, f"the count's edges at 2x: {drawn_2x}, the 1x page scaled: {scaled_1x}"


test_a_2x_screen_gets_the_frame_drawn_at_its_pixels.screen = (1280, 720, 2)


def test_the_canvas_follows_a_change_of_pixel_ratio(driver, url, deadline):
    driver.get(url)
    harness.wait_for("the first frame", lambda: drawn(driver), deadline)
    for ratio in (2, 1.5, 1):
        set_pixel_ratio(driver, ratio)
        harness.wait_for(f"the canvas at {ratio}x", lambda: [Store(driver).width, Store(driver).height] ==
                         device_size(driver), deadline)
        harness.wait_for(f"the frame between bars at {ratio}x", lambda: not frame_fault(driver, Store(driver)),
                         deadline)


def test_a_click_lands_on_the_same_point_at_every_pixel_ratio(driver, url, deadline):
    driver.get(url)
    harness.wait_for("the first frame", lambda: drawn(driver), deadline)
    game = driver.current_window_handle
    for ratio in (2, 1.5, 1, 3):
        set_pixel_ratio(driver, ratio)
        harness.wait_for(f"the canvas at {ratio}x", lambda: Store(driver).width == device_size(driver)[0], deadline)
        before = harness.wait_for(f"a frame at {ratio}x", lambda: drawn(driver), deadline)
        click_frame(driver, *QUIBBET_AT)
        harness.wait_for(f"the click counted at {ratio}x", lambda: region(canvas_now(driver), COUNTER) !=
                         region(before, COUNTER), deadline)
        # A point near the frame's far corner: a mapping off by the ratio lands on nothing there.
        click_frame(driver, *HELP)
        others = harness.wait_for(f"the help page's tab at {ratio}x",
                                  lambda: [h for h in driver.window_handles if h != game], deadline)
        driver.switch_to.window(others[0])
        driver.close()
        driver.switch_to.window(game)


QUIBBET_AT = (192, 132)  # the quibbet's middle in the frame


def fetched(driver, before_start=False):
    """What the page fetched so far, or what it asked for before the game started (which its first
    frame waited for): each file's name and bytes, in order."""
    return driver.execute_script("""
        const until = arguments[0] ? Module.qcStartedAt : Infinity;
        return performance.getEntriesByType('resource').filter(e => e.startTime < until).map(
            e => [e.name.split('/').pop(), e.encodedBodySize]);""", before_start)


def raster_packages(files):
    return sorted(name for name, _ in files if re.fullmatch(r"quibbet-clicker-\dx\.(data|json)", name))


# Before the first frame: at most this many bytes, and gzipped (as a server would send them).
FIRST_FRAME_BYTES, FIRST_FRAME_GZIPPED = 8_000_000, 4_000_000

# A window and ratio, and the raster packages the page fetches before its first frame: what the
# ratio needs, at most what the window needs (a larger window asks for more with its first frame).
FIRST_PACKAGES = [
    ((1280, 720, 1), []),  # the frame shown just below 1x
    ((2000, 1200, 1), []),  # at 1.67x, on a 1x screen
    ((1280, 720, 2), ["quibbet-clicker-2x.data", "quibbet-clicker-2x.json"]),
    ((2400, 1400, 2), ["quibbet-clicker-2x.data", "quibbet-clicker-2x.json"]),  # at 4x, on a 2x screen
    ((1280, 720, 3), ["quibbet-clicker-4x.data", "quibbet-clicker-4x.json"]),
]


def gzipped_size(name):
    import gzip
    with open(os.path.join(SITE, name), "rb") as f:
        return len(gzip.compress(f.read(), 9))


def test_the_page_fetches_the_pictures_its_pixels_need_before_the_first_frame(driver, url, deadline):
    for (width, height, ratio), packages in FIRST_PACKAGES:
        driver.set_window_size(width, height)
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {"width": 0, "height": 0,
                               "deviceScaleFactor": ratio, "mobile": False})
        driver.get(url)
        harness.wait_for(f"the first frame ({width} x {height} at {ratio}x)", lambda: drawn(driver), deadline)
        files = fetched(driver, before_start=True)
        came = raster_packages(files)
        assert came == packages, f"{width} x {height} at {ratio}x: {came}, not {packages}"
        if ratio == 1:
            # The files' own sizes (one the browser had in its cache tells none).
            raw = sum(os.path.getsize(os.path.join(SITE, name)) for name, _ in files)
            gzipped = sum(gzipped_size(name) for name, _ in files)
            print(f"     before the first frame, {width} x {height} at 1x: {raw} bytes, {gzipped} gzipped: "
                  + ", ".join(name for name, _ in files))
            assert raw <= FIRST_FRAME_BYTES and gzipped <= FIRST_FRAME_GZIPPED, (raw, gzipped, files)


test_the_page_fetches_the_pictures_its_pixels_need_before_the_first_frame.screen = (1280, 720, 1)


# Part of the frame (left, top, right, bottom) that is the paper alone: detailed where drawn from a
# larger raster, soft where a smaller one was scaled up.
PAPER = (620, 300, 1000, 560)


def paper_energy(driver):
    store = Store(driver)
    shown = min(store.width / FRAME_W, store.height / FRAME_H)
    left, top = (store.width - FRAME_W * shown) / 2, (store.height - FRAME_H * shown) / 2
    box = tuple(int(v * shown + (left if k % 2 == 0 else top)) for k, v in enumerate(PAPER))
    return edge_energy(store.rgb, store.width, box) / ((box[2] - box[0]) * (box[3] - box[1]))


def test_a_window_grown_past_a_scale_brings_its_pictures_and_draws_them(driver, url, deadline):
    # A page on a 2x screen has the 2x rasters from its first frame on: its canvas of 2400 x 1256
    # device pixels is what a 1x window of 2400 x 1400 gets.
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {"width": 1200, "height": 628,
                           "deviceScaleFactor": 2, "mobile": False})
    driver.get(url)
    harness.wait_for("the first frame at 2x", lambda: drawn(driver), deadline)
    opened = paper_energy(driver)
    driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
    # One opened small at 1x has none; grown to that size, it fetches them and draws from them. They
    # come over a slow line (4 MB/s, not from the cache): the window is drawn at its new size first.
    driver.execute_cdp_cmd("Network.enable", {})
    driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
    driver.set_window_size(1280, 720)
    driver.get(url)
    harness.wait_for("the first frame at 1280 x 720", lambda: drawn(driver), deadline)
    assert raster_packages(fetched(driver)) == [], fetched(driver)
    driver.execute_cdp_cmd("Network.emulateNetworkConditions", {"offline": False, "latency": 0,
                           "downloadThroughput": 4_000_000, "uploadThroughput": -1})
    driver.set_window_size(2400, 1400)
    harness.wait_for("the canvas at 2400 x 1400", lambda: Store(driver).width == device_size(driver)[0] > 2000,
                     deadline)
    harness.wait_for("the 2x pictures", lambda: driver.execute_script("return Module.qcRastersArrived") == 1,
                     deadline)
    assert raster_packages(fetched(driver)) == ["quibbet-clicker-2x.data", "quibbet-clicker-2x.json"]
    grown = harness.wait_for("the paper drawn from the 2x pictures", lambda: (lambda e: e if e > 0.8 * opened
                             else None)(paper_energy(driver)), deadline)
    print(f"     the paper's edges: {grown:.0f} in the grown window, {opened:.0f} in a 2x page as large")
    # And the game goes on: a click counts.
    before = drawn(driver)
    click_frame(driver, *QUIBBET_AT)
    harness.wait_for("the click counted", lambda: region(canvas_now(driver), COUNTER) != region(before, COUNTER),
                     deadline)
    errors = [e["message"] for e in driver.get_log("browser") if e.get("level") == "SEVERE"]
    assert not errors, errors


def loading_percent(driver):
    """The loading bar's percentage while it shows one between 1 and 99, else None."""
    text = driver.find_element("id", "loading-text").text
    match = re.fullmatch(r"Loading… (\d+)%", text)
    return int(match.group(1)) if match and 0 < int(match.group(1)) < 100 else None


def test_the_loading_bar_counts_while_the_files_arrive(driver, url, deadline):
    # A slow line (4 MB/s): the game's files take seconds to arrive.
    driver.execute_cdp_cmd("Network.enable", {})
    driver.execute_cdp_cmd("Network.emulateNetworkConditions", {"offline": False, "latency": 0,
                           "downloadThroughput": 4_000_000, "uploadThroughput": -1})
    driver.get(url)
    first = harness.wait_for("a percentage on the loading bar", lambda: loading_percent(driver), deadline)
    harness.wait_for("a higher percentage", lambda: (loading_percent(driver) or 0) > first, deadline)
    bar = driver.execute_script("return document.getElementById('fill').style.width")
    assert bar.endswith("%") and 0 < float(bar[:-1]) <= 100, bar
    harness.wait_for("the first frame", lambda: drawn(driver), deadline)


def test_the_loading_bar_counts_the_first_pictures_too_and_never_goes_back(driver, url, deadline):
    # At 2x the first frame needs the 2x pictures too, fetched beside the game's package: the bar
    # counts both from the start, so it only goes up (it went back when they joined its total late).
    driver.execute_cdp_cmd("Network.enable", {})
    driver.execute_cdp_cmd("Network.emulateNetworkConditions", {"offline": False, "latency": 0,
                           "downloadThroughput": 4_000_000, "uploadThroughput": -1})
    driver.get(url)
    seen = []

    def started():
        percent = loading_percent(driver)
        if percent is not None and (not seen or seen[-1] != percent):
            seen.append(percent)
        return drawn(driver)
    harness.wait_for("the first frame", started, deadline)
    assert "quibbet-clicker-2x.data" in dict(fetched(driver)), fetched(driver)
    assert len(seen) >= 3, seen
    assert seen == sorted(seen), f"the loading bar went back: {seen}"


test_the_loading_bar_counts_the_first_pictures_too_and_never_goes_back.screen = (1280, 720, 2)


# Where the quibbet and its counter stand, as parts of the canvas (the frame is 1200 x 600).
QUIBBET = (0.16, 0.22)
COUNTER = (0.0, 0.0, 0.12, 0.06)  # left, top, right, bottom


def region(picture, box):
    left, top = int(box[0] * picture.width), int(box[1] * picture.height)
    right, bottom = int(box[2] * picture.width), int(box[3] * picture.height)
    return b"".join(picture.rgb[3 * (y * picture.width + left):3 * (y * picture.width + right)]
                    for y in range(top, bottom))


def canvas_now(driver):
    return Picture(driver.find_element("id", "canvas").screenshot_as_png)


def click_canvas(driver, where):
    canvas = driver.find_element("id", "canvas")
    size = canvas.size
    # Selenium's offsets are from the element's middle.
    ActionChains(driver).move_to_element_with_offset(
        canvas, int((where[0] - 0.5) * size["width"]), int((where[1] - 0.5) * size["height"])).click().perform()


def click_frame(driver, x, y):
    """A click at a point of the 1200 x 600 frame, shown between bars in the middle of the canvas."""
    size = driver.find_element("id", "canvas").size
    scale = min(size["width"] / FRAME_W, size["height"] / FRAME_H)
    left = (size["width"] - FRAME_W * scale) / 2
    top = (size["height"] - FRAME_H * scale) / 2
    click_canvas(driver, ((left + x * scale) / size["width"], (top + y * scale) / size["height"]))


HELP = (1100, 38)  # the "Help" link's middle in the frame


def test_help_opens_the_help_page_in_a_new_tab(driver, url, deadline):
    driver.get(url)
    harness.wait_for("the first frame", lambda: drawn(driver), deadline)
    game = driver.current_window_handle
    click_frame(driver, *HELP)
    others = harness.wait_for("a new tab", lambda: [h for h in driver.window_handles if h != game], deadline)
    driver.switch_to.window(others[0])
    harness.wait_for("the help page", lambda: driver.current_url == url + "help.html", deadline)
    assert driver.execute_script("return window.opener") is None, "the help page holds the game's page"
    # And the page's icon is the game's, served beside it.
    driver.switch_to.window(game)
    icon = driver.execute_async_script("""
        const done = arguments[0];
        const link = document.querySelector("link[rel=icon]");
        fetch(link.href).then(r => done([r.status, r.headers.get("content-type"), link.getAttribute("href")]));""")
    assert icon == [200, "image/png", "favicon.png"], icon


def kept(driver):
    return driver.execute_script("return Module.qcDataKept")


# A file of the game's data/ folder as the browser keeps it: IDBFS's database is named after the
# folder, and holds each file under its whole path.
READ_KEPT_FILE = """
const [path, done] = arguments;
const open = indexedDB.open("/game/data");
open.onerror = () => done(null);
open.onsuccess = () => {
  const get = open.result.transaction("FILE_DATA").objectStore("FILE_DATA").get(path);
  get.onsuccess = () => done(get.result ? new TextDecoder().decode(get.result.contents) : null);
  get.onerror = () => done(null);
};
"""


# The same, damaged in place: its contents changed and its time kept, so that the page's own copy
# when it is left (which copies every file whose time differs) does not put the good one back.
DAMAGE_KEPT_FILE = """
const [path, text, done] = arguments;
const open = indexedDB.open("/game/data");
open.onerror = () => done(false);
open.onsuccess = () => {
  const files = open.result.transaction("FILE_DATA", "readwrite").objectStore("FILE_DATA");
  const get = files.get(path);
  get.onerror = () => done(false);
  get.onsuccess = () => {
    if (!get.result) return done(false);
    get.result.contents = new TextEncoder().encode(text);
    const put = files.put(get.result, path);
    put.onsuccess = () => done(true);
    put.onerror = () => done(false);
  };
};
"""


def alert_text(driver):
    try:
        return driver.switch_to.alert.text
    except NoAlertPresentException:
        return None


def saved_and_quit(driver, url, deadline):
    """A game played once and ended by F11: its files are all in IndexedDB."""
    driver.get(url)
    harness.wait_for("the first frame", lambda: drawn(driver), deadline)
    copies = kept(driver)
    ActionChains(driver).send_keys(Keys.F11).perform()
    harness.wait_for("the saves copied to IndexedDB", lambda: kept(driver) > copies, deadline)


def test_a_damaged_save_in_the_browser_offers_its_way_back(driver, url, deadline):
    saved_and_quit(driver, url, deadline)
    assert driver.execute_async_script(DAMAGE_KEPT_FILE, "/game/data/users/user.json", "[1, 2")
    driver.refresh()
    said = harness.wait_for("the damaged save's question", lambda: alert_text(driver), deadline)
    assert "users/user.json" in said and "OK: " in said, said
    driver.switch_to.alert.accept()  # its first choice: the last good copy, or a fresh start
    harness.wait_for("the first frame after the way back", lambda: drawn(driver), deadline)


def test_a_click_is_kept_in_the_browser_and_a_reload_goes_on(driver, url, deadline):
    driver.get(url)
    fresh = harness.wait_for("the first frame", lambda: drawn(driver), deadline)
    click_canvas(driver, QUIBBET)
    copies = kept(driver)
    ActionChains(driver).send_keys(Keys.F11).perform()  # saves and ends the game
    harness.wait_for("the saves copied to IndexedDB", lambda: kept(driver) > copies, deadline)
    user = driver.execute_async_script(READ_KEPT_FILE, "/game/data/users/user.json")
    assert user and json.loads(user)[0] == 1, f"users/user.json as kept: {user!r}"  # its quibbets
    driver.refresh()
    again = harness.wait_for("the reloaded game's counter", lambda: (lambda p: p if region(p, COUNTER) !=
                             region(fresh, COUNTER) else None)(drawn(driver) or fresh), deadline)
    if SHOTS:
        with open(os.path.join(SHOTS, "after_reload.png"), "wb") as f:
            f.write(again.png)


ENDED = "Saved. Reload the page to play again."


def test_f11_saves_and_the_page_says_the_game_ended(driver, url, deadline):
    saved_and_quit(driver, url, deadline)
    shown = harness.wait_for("the page's message that the game ended", lambda: problem_text(driver), deadline)
    assert shown == ENDED, shown
    assert not driver.find_element("id", "canvas").is_displayed(), "the ended game's canvas stayed"


# A page hidden or left: the game saves before the page copies its folder, without F11.
HIDDEN = [
    ("hidden", "Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});"
               "document.dispatchEvent(new Event('visibilitychange'));"),
    ("left", "window.dispatchEvent(new Event('pagehide'));"),
]


def kept_quibbets(driver):
    """users/user.json's quibbets as kept; None where it holds none (a new player's is empty)."""
    user = json.loads(driver.execute_async_script(READ_KEPT_FILE, "/game/data/users/user.json") or "[]")
    return user[0] if user else None


def test_a_page_hidden_or_left_keeps_the_click_and_a_reload_goes_on(driver, url, deadline):
    driver.get(url)
    fresh = harness.wait_for("the first frame", lambda: drawn(driver), deadline)
    # Each way in turn, on the game the last one's reload went on with: one more quibbet each.
    for clicks, (how, script) in enumerate(HIDDEN, 1):
        before = harness.wait_for(f"the frame before the click ({how})", lambda: drawn(driver), deadline)
        click_canvas(driver, QUIBBET)
        harness.wait_for(f"the click counted ({how})", lambda: region(canvas_now(driver), COUNTER) !=
                         region(before, COUNTER), deadline)
        driver.execute_script(script)
        harness.wait_for(f"{clicks} quibbets in IndexedDB ({how})", lambda: kept_quibbets(driver) == clicks, deadline)
        driver.refresh()
        harness.wait_for(f"the reloaded game's counter ({how})", lambda: (lambda p: p if region(p, COUNTER) !=
                         region(fresh, COUNTER) else None)(drawn(driver) or fresh), deadline)
        assert kept_quibbets(driver) == clicks, (how, kept_quibbets(driver))


def test_a_second_tab_says_the_game_is_open_in_another(driver, url, deadline):
    driver.get(url)
    harness.wait_for("the first frame", lambda: drawn(driver), deadline)
    first_tab = driver.current_window_handle
    driver.switch_to.new_window("tab")
    driver.get(url)
    shown = harness.wait_for("the second tab's message", lambda: problem_text(driver), deadline)
    assert "already open in another tab" in shown, shown
    second_tab = driver.current_window_handle
    # Once the first tab is closed, the second plays after a reload.
    driver.switch_to.window(first_tab)
    driver.close()
    driver.switch_to.window(second_tab)
    driver.refresh()
    harness.wait_for("the first frame in the second tab", lambda: drawn(driver), deadline)


# ---- a game moved between browsers and the desktop: the settings' Export and Import ----
REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PROBE = os.environ.get("QC_TRANSFER_PROBE") or os.path.join(REPO, "build", "debug", "quibbet-transfer-probe")
GEAR = (1162, 562)  # the menu's gear, to the settings
EXPORT_BUTTON, IMPORT_BUTTON = (845, 140), (995, 140)  # on the settings' page of the game's row


def probe(*args):
    """The desktop game's side (tests/web/transfer_probe.cpp), headless: what it printed, by line."""
    assert os.access(PROBE, os.X_OK), f"no desktop probe at {PROBE} (the debug build makes it)"
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    env.setdefault("LSAN_OPTIONS", f"suppressions={REPO}/tests/lsan.supp")
    done = subprocess.run([PROBE, *args], capture_output=True, text=True, timeout=60, env=env,
                          start_new_session=True)
    assert done.returncode == 0, (args, done.returncode, done.stdout, done.stderr[-2000:])
    return dict(line.split(" ", 1) for line in done.stdout.splitlines() if " " in line)


def changed_frame(driver, before, what, deadline):
    return harness.wait_for(what, lambda: (lambda p: p if p.rgb != before.rgb else None)(canvas_now(driver)),
                            deadline)


def open_transfer_row(driver, deadline):
    """The settings opened by the gear, turned by Page Down to the page of Export and Import."""
    before = canvas_now(driver)
    click_frame(driver, *GEAR)
    settings = changed_frame(driver, before, "the settings", deadline)
    ActionChains(driver).send_keys(Keys.PAGE_DOWN).perform()
    changed_frame(driver, settings, "the settings' page of the game's row", deadline)


def start_playing(driver, url, deadline, clicks=0):
    driver.get(url)
    frame = harness.wait_for("the first frame", lambda: drawn(driver), deadline)
    for _ in range(clicks):
        click_canvas(driver, QUIBBET)
        frame = changed_frame(driver, frame, "the click counted", deadline)


def choose_file(driver, path, deadline):
    """Import clicked, and the file given to the page's file chooser."""
    click_frame(driver, *IMPORT_BUTTON)
    harness.wait_for("the page's file chooser asked for", lambda: driver.execute_script(
        "return document.getElementById('qc-import').qcWatched === true"), deadline)
    driver.find_element("id", "qc-import").send_keys(path)


def exported_in_browser(driver, folder, deadline, on_the_row=False):
    driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": folder})
    if not on_the_row:
        open_transfer_row(driver, deadline)
    click_frame(driver, *EXPORT_BUTTON)
    names = harness.wait_for("the export downloaded", lambda: [n for n in os.listdir(folder) if
                             n.startswith("quibbet-export-") and n.endswith(".json")], deadline)
    return os.path.join(folder, names[0])


# Whether the page's IndexedDB holds a picture of the game's images/posts/ folder.
KEPT_PICTURE = """
const [path, done] = arguments;
const open = indexedDB.open("/game/images/posts");
open.onerror = () => done(false);
open.onsuccess = () => {
  if (!open.result.objectStoreNames.contains("FILE_DATA")) return done(false);
  const get = open.result.transaction("FILE_DATA").objectStore("FILE_DATA").get(path);
  get.onsuccess = () => done(Boolean(get.result && get.result.contents));
  get.onerror = () => done(false);
};
"""


def kept_user(driver):
    return json.loads(driver.execute_async_script(READ_KEPT_FILE, "/game/data/users/user.json") or "[]")


def test_an_export_imports_into_a_fresh_browser_and_on_the_desktop(driver, url, deadline):
    with tempfile.TemporaryDirectory() as folder:
        start_playing(driver, url, deadline, clicks=2)
        path = exported_in_browser(driver, folder, deadline)
        with open(path, encoding="utf-8") as f:
            held = json.load(f)
        assert held["format"] == "Quibbet Clicker game" and held["version"] == 2, held
        assert json.loads(held["files"]["data/users/user.json"])[0] == 2, held["files"]["data/users/user.json"]
        with harness.browser() as fresh:  # a profile of its own: nothing of the first game in it
            start_playing(fresh, url, deadline)
            open_transfer_row(fresh, deadline)
            choose_file(fresh, path, deadline)
            harness.wait_for("the imported game kept in IndexedDB", lambda: (kept_user(fresh) or [0])[0] == 2,
                             deadline)
            kept = {name: fresh.execute_async_script(READ_KEPT_FILE, "/game/" + name) for name in held["files"]}
            assert kept == held["files"], "every file as exported, byte for byte"
        desktop = probe("import", path)
        assert desktop["quibbets"] == "2", desktop


def test_a_desktop_game_with_a_video_goes_to_the_browser_after_asking_and_back(driver, url, deadline):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "from-the-desktop.json")
        desktop = probe("export", "5", path, "video")
        assert desktop["quibbets"] == "5" and desktop["video"].startswith("000042 89504e47"), desktop
        start_playing(driver, url, deadline, clicks=1)  # a game in progress: the page asks first
        open_transfer_row(driver, deadline)
        choose_file(driver, path, deadline)
        said = harness.wait_for("the question before the game is replaced", lambda: alert_text(driver), deadline)
        assert "from-the-desktop.json" in said and "OK: Replace my game" in said, said
        driver.switch_to.alert.accept()
        harness.wait_for("the desktop's game kept in IndexedDB", lambda: (kept_user(driver) or [0])[0] == 5, deadline)
        harness.wait_for("the video's picture kept in IndexedDB", lambda: driver.execute_async_script(
            KEPT_PICTURE, "/game/images/posts/000042.png"), deadline)
        # And back after a reload: the browser's own export holds the video and its picture, which
        # the desktop shows.
        start_playing(driver, url, deadline)
        downloads = os.path.join(folder, "downloads")
        os.mkdir(downloads)
        back = exported_in_browser(driver, downloads, deadline)
        with open(path, encoding="utf-8") as f, open(back, encoding="utf-8") as g:
            sent, returned = json.load(f), json.load(g)
        assert returned["pictures"] == sent["pictures"] and list(returned["pictures"]) == ["000042"], returned.keys()
        home = probe("import", back)
        # (Its quibbets may have grown in the browser meanwhile: the video's audience earns.)
        assert home["video"] == desktop["video"], ("the video, its picture byte for byte", home.get("note"),
                                                   home.get("video", "no video")[:40])


def test_a_damaged_file_is_refused_in_the_browser_and_the_game_goes_on(driver, url, deadline):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "damaged.json")
        probe("export", "5", path)
        with open(path, encoding="utf-8") as f:
            held = json.load(f)
        held["files"]["data/users/user.json"] = "[5, 0, 0"
        with open(path, "w", encoding="utf-8") as f:
            json.dump(held, f)
        start_playing(driver, url, deadline, clicks=1)
        copies = kept(driver)
        open_transfer_row(driver, deadline)
        choose_file(driver, path, deadline)
        said = harness.wait_for("the refusal", lambda: [e["message"] for e in driver.get_log("browser")
                                                         if "nothing was imported" in e.get("message", "")], deadline)
        assert "damaged.json" in said[0] and "data/users/user.json" in said[0], said
        assert alert_text(driver) is None, "nothing asked of a refused file"
        assert kept(driver) == copies, "nothing written"


# The browser without what the game needs: the page says so instead of staying blank.
MISSING = [
    ("WebAssembly", "delete window.WebAssembly;", "needs a browser with WebAssembly"),
    ("IndexedDB", "Object.defineProperty(window, 'indexedDB', {value: undefined});", "(IndexedDB), which is switched off"),
]


def test_page_says_what_the_browser_lacks(driver, url, deadline):
    for what, script, words in MISSING:
        added = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": script})
        driver.get(url)
        shown = harness.wait_for(f"the message for no {what}", lambda: problem_text(driver), deadline)
        assert words in shown, f"no {what}: {shown!r}"
        assert not driver.find_element("id", "loading").is_displayed(), f"no {what}: the loading bar stayed"
        driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": added["identifier"]})


# A kept file's contents replaced (its time kept, as DAMAGE_KEPT_FILE does).
def put_kept_file(driver, path, text):
    assert driver.execute_async_script(DAMAGE_KEPT_FILE, path, text), f"{path} not in IndexedDB"


# The market bought: its icon on the menu, a stock's name on the market, the chart's middle.
MARKET_GAME = {"/game/data/users/user.json": json.dumps([500, 0, 0, 0, 0, 0, 1, 25, 5, 60, 500, "", 0, False, 14,
                                                         0, 1, 5, 10]),
               "/game/data/users/purchased_apps.json": '["Stock Market"]'}
MARKET_ICON = (900, 150)
FIRST_STOCK_NAME = (500, 93)
# Parts of the canvas: the right pane's middle (the menu or the market), the frame's middle (the chart).
RIGHT_PANE = (0.45, 0.3, 0.9, 0.7)
MIDDLE = (0.3, 0.35, 0.7, 0.65)
PLOT_POINT = (620, 320)  # a point of the chart's plot, off its grid lines


def changed(driver, before, box):
    """The canvas now, once it differs from `before` in `box`; else None."""
    now = canvas_now(driver)
    return now if region(now, box) != region(before, box) else None


def frame_pixel(picture, x, y):
    """The colour at a point of the 1200 x 600 frame, shown between bars in the middle of the canvas."""
    scale = min(picture.width / FRAME_W, picture.height / FRAME_H)
    left = (picture.width - FRAME_W * scale) / 2
    top = (picture.height - FRAME_H * scale) / 2
    at = 3 * (int(top + y * scale) * picture.width + int(left + x * scale))
    return picture.rgb[at:at + 3]


def chart_shown(driver, shown=True):
    """The canvas once the chart's white plot is (or is no longer) in the frame's middle; else None."""
    now = canvas_now(driver)
    return now if (frame_pixel(now, *PLOT_POINT) == b"\xff\xff\xff") == shown else None


def test_a_stocks_chart_shows_on_the_canvas_and_holds_the_game(driver, url, deadline):
    saved_and_quit(driver, url, deadline)
    for path, text in MARKET_GAME.items():
        put_kept_file(driver, path, text)
    driver.refresh()
    harness.wait_for("the market game's first frame", lambda: drawn(driver), deadline)
    menu = canvas_now(driver)
    click_frame(driver, *MARKET_ICON)
    harness.wait_for("the market", lambda: changed(driver, menu, RIGHT_PANE), deadline)
    harness.wait_for("the market's paper", lambda: chart_shown(driver, False), deadline)
    click_frame(driver, *FIRST_STOCK_NAME)
    chart = harness.wait_for("the chart on the canvas", lambda: chart_shown(driver), deadline)
    # Modal: clicks on the quibbet earn nothing, and while the chart's stock steps (a second at least,
    # in which the game's 25 pps would show) the counter stands still.
    counter = region(chart, COUNTER)
    for _ in range(3):
        click_canvas(driver, QUIBBET)
    stepped = harness.wait_for("the chart's stock stepping", lambda: changed(driver, chart, MIDDLE), deadline)
    assert region(stepped, COUNTER) == counter, "the counter moved under the chart"
    if SHOTS:
        os.makedirs(SHOTS, exist_ok=True)
        with open(os.path.join(SHOTS, "chart.png"), "wb") as f:
            f.write(stepped.png)
    ActionChains(driver).send_keys(Keys.ESCAPE).perform()
    back = harness.wait_for("the market again", lambda: chart_shown(driver, False), deadline)
    # The game goes on: its counter moves again.
    harness.wait_for("the counter going on after the chart", lambda: changed(driver, back, COUNTER), deadline)


def problem_text(driver):
    box = driver.find_element("id", "problem")
    return box.text if box.is_displayed() else None


CASES = [test_page_shows_the_frame, test_page_shows_the_frame_on_a_2x_screen, test_the_frame_follows_the_window,
         test_the_loading_bar_counts_while_the_files_arrive, test_help_opens_the_help_page_in_a_new_tab,
         test_page_says_what_the_browser_lacks, test_a_click_is_kept_in_the_browser_and_a_reload_goes_on,
         test_a_second_tab_says_the_game_is_open_in_another, test_a_damaged_save_in_the_browser_offers_its_way_back,
         test_f11_saves_and_the_page_says_the_game_ended, test_a_page_hidden_or_left_keeps_the_click_and_a_reload_goes_on,
         test_a_stocks_chart_shows_on_the_canvas_and_holds_the_game,
         test_a_2x_screen_gets_the_frame_drawn_at_its_pixels, test_the_canvas_follows_a_change_of_pixel_ratio,
         test_a_click_lands_on_the_same_point_at_every_pixel_ratio,
         test_the_page_fetches_the_pictures_its_pixels_need_before_the_first_frame,
         test_a_window_grown_past_a_scale_brings_its_pictures_and_draws_them,
         test_the_loading_bar_counts_the_first_pictures_too_and_never_goes_back,
         test_an_export_imports_into_a_fresh_browser_and_on_the_desktop,
         test_a_desktop_game_with_a_video_goes_to_the_browser_after_asking_and_back,
         test_a_damaged_file_is_refused_in_the_browser_and_the_game_goes_on]

if __name__ == "__main__":
    if not os.path.isfile(os.path.join(SITE, "index.html")):
        print(f"skipped: no browser version in {SITE} (make web builds it)")
        sys.exit(77)
    sys.exit(harness.run_shared_cases(SITE, CASES))
