#!/usr/bin/env python3
"""The browser version played: clicks, taps, an app bought and used, a whole round, the
minute's save, the sound's start, fullscreen, the keys and a pad, in headless Chromium. The cases take turns in
one browser (a case that needs other flags gets its own), each from the site's fresh state.

usage: test_play.py SITE_DIR"""
import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import test_page as page  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

SITE = os.path.abspath(sys.argv[1])

# Points of the 1200 x 600 frame.
QUIBBET = (200, 150)
BEAR = (200, 450)
CHANNEL_ICON = (550, 150)
CREATE = (1130, 42)
POOPSI = (640, 150)
TEXT_FIELD = (640, 312)
POST = (480, 372)
NEXT_ARROW = (600, 540)
PANE = (255, 248, 247)  # the left pane's colour while a round is played

USER = "/game/data/users/user.json"
APPS = "/game/data/users/purchased_apps.json"
VIDEOS = "/game/data/videos.json"


def stats(quibbets=0, fed=0, level=0, cost=25, golden=0):
    """A statistics list as users/user.json holds it (as the desktop's black-box tests write it)."""
    return json.dumps([quibbets, fed, 0, 0, 0, 0, 1, cost, level, 10 * (level + 1), 500, "", 0, False, 14, golden,
                       1, 5, 10])


# Files of the game's data/ folder put in IndexedDB in place of the kept ones, each keeping its
# time so that the page's copy when it is left does not put the old one back.
WRITE_KEPT_FILES = """
const [files, done] = arguments;
const open = indexedDB.open("/game/data");
open.onerror = () => done(false);
open.onsuccess = () => {
  const store = open.result.transaction("FILE_DATA", "readwrite").objectStore("FILE_DATA");
  const paths = Object.keys(files);
  let left = paths.length;
  for (const path of paths) {
    const get = store.get(path);
    get.onerror = () => done(false);
    get.onsuccess = () => {
      if (!get.result) return done(false);
      get.result.contents = new TextEncoder().encode(files[path]);
      const put = store.put(get.result, path);
      put.onerror = () => done(false);
      put.onsuccess = () => { if (--left === 0) done(true); };
    };
  }
};
"""


# Whether a video's picture is in the page's IndexedDB store of pictures.
KEPT_PICTURE = """
const [path, done] = arguments;
const open = indexedDB.open("/game/images/posts");
open.onerror = () => done(false);
open.onsuccess = () => {
  let get;
  try { get = open.result.transaction("FILE_DATA").objectStore("FILE_DATA").get("/game/" + path); }
  catch (e) { return done(false); }
  get.onerror = () => done(false);
  get.onsuccess = () => done(!!get.result);
};
"""


def kept_file(driver, path):
    return driver.execute_async_script(page.READ_KEPT_FILE, path)


def play_from(driver, url, deadline, files):
    """The game started from the given save files: a first start keeps the new player's files in
    IndexedDB (F11), they are replaced there, and the reload plays from them."""
    page.saved_and_quit(driver, url, deadline)
    assert driver.execute_async_script(WRITE_KEPT_FILES, files), f"could not write {sorted(files)}"
    driver.refresh()
    return harness.wait_for("the first frame of the prepared game", lambda: page.drawn(driver), deadline)


def hide_page(driver):
    driver.execute_script(page.HIDDEN[0][1])


def kept_stats(driver):
    return json.loads(kept_file(driver, USER) or "[]")


def saved_after_hiding(driver, deadline, want, what):
    """users/user.json as the game saves it when the page is hidden, once `want` holds for it. The
    page is hidden again at each look: a click the game has not taken yet is not in the save."""
    def look():
        hide_page(driver)
        saved = kept_stats(driver)
        return saved if saved and want(saved) else None
    return harness.wait_for(what, look, deadline)


def errors_said(driver):
    return [e["message"] for e in driver.get_log("browser") if e.get("level") == "SEVERE"]


def test_clicks_on_the_quibbet_and_the_bear_count(driver, url, deadline):
    driver.get(url)
    harness.wait_for("the first frame", lambda: page.drawn(driver), deadline)
    for _ in range(27):
        page.click_frame(driver, *QUIBBET)
    page.click_frame(driver, *BEAR)  # the first feeding costs 25 and raises the next cost by 25 // 15
    saved = saved_after_hiding(driver, deadline, lambda s: s[1] == 1, "the feeding saved")
    assert saved[0] == 2 and saved[7] == 26, saved


def test_an_app_is_bought_and_used(driver, url, deadline):
    play_from(driver, url, deadline, {USER: stats(quibbets=50)})  # level 0: no income to blur the sums
    page.click_frame(driver, *CHANNEL_ICON)  # bought for 20
    for point in (CREATE, POOPSI, TEXT_FIELD):
        page.click_frame(driver, *point)
    ActionChains(driver).send_keys("Poop bear LOL").perform()
    page.click_frame(driver, *POST)  # a post costs 10, and saves
    videos = harness.wait_for("the video kept", lambda: json.loads(kept_file(driver, VIDEOS) or "{}"), deadline)
    assert kept_file(driver, APPS) == '["DoZize"]', kept_file(driver, APPS)
    assert kept_stats(driver)[0] == 20, kept_stats(driver)
    (post_id, record), = videos.items()
    assert record[0] == f"images/posts/{post_id}.png" and record[7] == "poopsi", record
    # Its picture was made in the page, 500 x 500.
    read = "return Array.from(FS.readFile('/game/' + arguments[0]))"
    picture = driver.execute_script(read, record[0])
    assert picture[16:24] == [0, 0, 1, 244, 0, 0, 1, 244], picture[16:24]
    # A reload finds the video with its very picture: the page keeps the pictures as it keeps data/.
    hide_page(driver)
    harness.wait_for("the picture kept", lambda: driver.execute_async_script(KEPT_PICTURE, record[0]), deadline)
    driver.refresh()
    harness.wait_for("the first frame after the reload", lambda: page.drawn(driver), deadline)
    assert json.loads(kept_file(driver, VIDEOS)).keys() == videos.keys()  # (its views go on growing)
    assert driver.execute_script(read, record[0]) == picture


def frame_pixel(picture, x, y):
    """The colour at a point of the frame, shown between bars in the middle of the canvas."""
    scale = min(picture.width / page.FRAME_W, picture.height / page.FRAME_H)
    px = int((picture.width - page.FRAME_W * scale) / 2 + x * scale)
    py = int((picture.height - page.FRAME_H * scale) / 2 + y * scale)
    return tuple(picture.rgb[3 * (py * picture.width + px):3 * (py * picture.width + px) + 3])


def frame_changed(driver, before):
    now = page.canvas_now(driver)
    return now if now.rgb != before.rgb else None


def test_a_round_ends_through_its_pages_and_the_next_starts(driver, url, deadline):
    last_feeding = stats(quibbets=20000, fed=109, level=10, cost=18992)
    shown = play_from(driver, url, deadline, {USER: last_feeding})
    page.click_frame(driver, *BEAR)
    # Its ten pages, white on black, each passed by the next arrow.
    for number in range(1, 11):
        shown = harness.wait_for(f"page {number} of the round end", lambda: (lambda p: p if p and frame_pixel(
                                 p, 5, 5) == (0, 0, 0) else None)(frame_changed(driver, shown)), deadline)
        page.click_frame(driver, *NEXT_ARROW)
    # The next round: the award saved in the game's one-line form, as the desktop writes it.
    saved = harness.wait_for("the next round's statistics kept",
                             lambda: (lambda t: t if t and t.startswith("[5000, ") else None)(kept_file(driver, USER)),
                             deadline)
    day = json.loads(saved)[14]
    assert saved == '[5000, 0, 0, 0, 0, 0, 1, 25, 0, 10, 1000, "", 0, false, %d, 1, 1, 5, 10]' % day, saved
    assert kept_file(driver, APPS) == "[]" and kept_file(driver, VIDEOS) == "{}"
    harness.wait_for("the left pane of the next round", lambda: frame_pixel(page.canvas_now(driver), 395, 10) == PANE,
                     deadline)
    # The whole round, from the first start to the next round, without an error said.
    assert not errors_said(driver), errors_said(driver)


# The page's clock running twenty times as fast from its start: the game's minute of play comes
# in three seconds, through the same clock the game reads on the desktop.
FAST_CLOCK = """
(() => {
  const realNow = Date.now.bind(Date), start = realNow();
  Date.now = () => start + (realNow() - start) * 20;
})();
"""


def test_the_minutes_save_comes_in_the_page(driver, url, deadline):
    harness.page_script(driver, FAST_CLOCK)
    driver.get(url)
    before = harness.wait_for("the first frame", lambda: page.drawn(driver), deadline)
    for _ in range(3):
        page.click_frame(driver, *QUIBBET)
    harness.wait_for("the clicks counted", lambda: page.region(page.canvas_now(driver), page.COUNTER) !=
                     page.region(before, page.COUNTER), deadline)
    # Neither F11 nor the page hidden: the minute's own save, copied to IndexedDB.
    harness.wait_for("the minute's save kept", lambda: (kept_stats(driver) or [None])[0] == 3, deadline)


def touch(driver, kind, x, y):
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {
        "type": kind, "touchPoints": [{"x": x, "y": y}] if kind != "touchEnd" else []})


def tap_frame(driver, x, y):
    """A tap on a point of the frame, shown between bars in the middle of the canvas."""
    canvas = driver.find_element("id", "canvas")
    box = driver.execute_script("var r = arguments[0].getBoundingClientRect(); return [r.left, r.top, r.width, r.height]",
                                canvas)
    scale = min(box[2] / page.FRAME_W, box[3] / page.FRAME_H)
    at_x = box[0] + (box[2] - page.FRAME_W * scale) / 2 + x * scale
    at_y = box[1] + (box[3] - page.FRAME_H * scale) / 2 + y * scale
    touch(driver, "touchStart", at_x, at_y)
    touch(driver, "touchEnd", at_x, at_y)


def test_a_tap_is_a_click(driver, url, deadline):
    driver.get(url)
    harness.wait_for("the first frame", lambda: page.drawn(driver), deadline)
    for _ in range(2):
        tap_frame(driver, *QUIBBET)
    saved_after_hiding(driver, deadline, lambda s: s[0] == 2, "the two taps saved")


KEYBOARD_CORNER = (1023, 562)  # the on-screen keyboard's red edge, at its bottom right
FORM_RED = (200, 6, 16)


def test_a_tap_on_the_videos_text_brings_the_onscreen_keyboard(driver, url, deadline):
    # A phone's player has no keyboard: a tap on the field gives them the game's own.
    play_from(driver, url, deadline, {USER: stats(quibbets=50), APPS: '["DoZize"]'})
    for point in (CHANNEL_ICON, CREATE):
        tap_frame(driver, *point)
    # The form's text field shows red.
    harness.wait_for("the posting form", lambda: (lambda r, g, b: r > 180 and g < 80 and b < 80)(
        *frame_pixel(page.canvas_now(driver), *TEXT_FIELD)), deadline)
    assert frame_pixel(page.canvas_now(driver), *KEYBOARD_CORNER) != FORM_RED
    tap_frame(driver, *TEXT_FIELD)
    harness.wait_for("the on-screen keyboard", lambda: frame_pixel(page.canvas_now(driver), *KEYBOARD_CORNER) == FORM_RED,
                     deadline)


# SDL opens its sound after the first frame, and the browser keeps it suspended until the
# player's first gesture: then it runs.
SOUND_STATE = "return Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : null"
GESTURES = [
    ("a click", lambda driver: page.click_frame(driver, 700, 500)),
    ("a key", lambda driver: ActionChains(driver).send_keys("a").perform()),
]


def test_the_first_click_or_key_starts_the_sound(driver, url, deadline):
    for what, gesture in GESTURES:
        driver.get(url)
        harness.wait_for(f"the first frame ({what})", lambda: page.drawn(driver), deadline)
        state = harness.wait_for(f"the sound opened ({what})", lambda: driver.execute_script(SOUND_STATE), deadline)
        assert state == "suspended", f"before {what}: {state}"
        gesture(driver)
        harness.wait_for(f"the sound running after {what}", lambda: driver.execute_script(SOUND_STATE) == "running",
                         deadline)


test_the_first_click_or_key_starts_the_sound.browser_without = ["--autoplay-policy=no-user-gesture-required"]

FULLSCREEN = "return document.fullscreenElement ? document.fullscreenElement.id : null"


def alt_enter(driver):
    ActionChains(driver).key_down(Keys.ALT).send_keys(Keys.ENTER).key_up(Keys.ALT).perform()


def test_alt_enter_makes_the_page_fullscreen_and_back(driver, url, deadline):
    driver.get(url)
    harness.wait_for("the first frame", lambda: page.drawn(driver), deadline)
    alt_enter(driver)
    harness.wait_for("the canvas fullscreen", lambda: driver.execute_script(FULLSCREEN) == "canvas", deadline)
    picture = harness.wait_for("the frame drawn fullscreen", lambda: page.drawn(driver), deadline)
    fault = page.frame_fault(driver, picture)
    assert not fault, fault
    alt_enter(driver)
    harness.wait_for("the page back in its window", lambda: driver.execute_script(FULLSCREEN) is None, deadline)


# The focus ring's yellow, and the least of it that stands for a ring round the quibbet (which
# has none of that yellow of its own): its box in the frame's left pane.
RING = (255, 214, 0)
RING_PIXELS = 500
QUIBBET_BOX = (0, 0, 400, 300)
SETTINGS_TITLE = (700, 15, 900, 65)  # the menu's "Apps" in black, the settings' title in red
TITLE_PIXELS = 50


def pixels_in(picture, box, want):
    """How many pixels of a box of the frame have a colour `want` takes."""
    scale = min(picture.width / page.FRAME_W, picture.height / page.FRAME_H)
    left = (picture.width - page.FRAME_W * scale) / 2
    top = (picture.height - page.FRAME_H * scale) / 2
    count = 0
    for y in range(int(top + box[1] * scale), int(top + box[3] * scale)):
        row = 3 * y * picture.width
        for x in range(int(left + box[0] * scale), int(left + box[2] * scale)):
            count += want(tuple(picture.rgb[row + 3 * x:row + 3 * x + 3]))
    return count


def ring_on_quibbet(driver):
    return pixels_in(page.Store(driver), QUIBBET_BOX, lambda c: c == RING) >= RING_PIXELS


def settings_shown(driver):
    return pixels_in(page.Store(driver), SETTINGS_TITLE, lambda c: c[0] > 150 and c[1] < 90 and c[2] < 90) \
        >= TITLE_PIXELS


def test_tab_rings_the_quibbet_and_enter_earns_one(driver, url, deadline):
    driver.get(url)
    harness.wait_for("the first frame", lambda: page.drawn(driver), deadline)
    assert not ring_on_quibbet(driver), "a ring before any key"
    ActionChains(driver).send_keys(Keys.TAB).perform()
    harness.wait_for("the ring on the quibbet", lambda: ring_on_quibbet(driver), deadline)
    ActionChains(driver).send_keys(Keys.ENTER).perform()
    saved_after_hiding(driver, deadline, lambda s: s[0] == 1, "the quibbet earned by Enter saved")


# A pad the page is given before its scripts: the browser's "standard" layout, whose buttons
# the case sets (a new timestamp for each change, as a real pad's state has), counting the
# game's reads of it.
FAKE_PAD = """
(() => {
  const state = (down) => ({pressed: down, touched: down, value: down ? 1 : 0});
  const pad = {id: "Test pad (STANDARD GAMEPAD)", index: 0, connected: true, mapping: "standard",
               timestamp: 1, axes: [0, 0, 0, 0], buttons: Array.from({length: 17}, () => state(false))};
  window.qcTestPad = {
    reads: 0,
    set(button, down) { pad.buttons[button] = state(down); pad.timestamp += 1; },
    connect() { const e = new Event("gamepadconnected"); e.gamepad = pad; window.dispatchEvent(e); },
  };
  navigator.getGamepads = () => { window.qcTestPad.reads++; return [pad]; };
})();
"""
PAD_A, PAD_START = 0, 9  # the buttons' places in the standard layout


def pad_press(driver, button, done, what, deadline):
    """The pad's button held until `done` holds, then let go until the game has read it let go: a
    press or a release the game never read is none, and the next press would not count."""
    driver.execute_script("qcTestPad.set(arguments[0], true)", button)
    result = harness.wait_for(what, done, deadline)
    let_go = driver.execute_script("qcTestPad.set(arguments[0], false); return qcTestPad.reads", button)
    harness.wait_for(f"{what}: the button read let go",
                     lambda: driver.execute_script("return qcTestPad.reads") > let_go + 1, deadline)
    return result


def test_a_pad_earns_a_quibbet_and_opens_the_settings(driver, url, deadline):
    harness.page_script(driver, FAKE_PAD)
    driver.get(url)
    harness.wait_for("the first frame", lambda: page.drawn(driver), deadline)
    driver.execute_script("qcTestPad.connect()")
    pad_press(driver, PAD_A, lambda: ring_on_quibbet(driver), "the pad's A bringing the ring to the quibbet", deadline)
    pad_press(driver, PAD_A, lambda: saved_after_hiding(driver, deadline, lambda s: s[0] == 1, "the quibbet saved"),
              "the quibbet earned by the pad's A", deadline)
    assert not settings_shown(driver), "the settings before Start"
    pad_press(driver, PAD_START, lambda: settings_shown(driver), "the settings opened by the pad's Start", deadline)


CASES = [test_clicks_on_the_quibbet_and_the_bear_count, test_a_tap_is_a_click,
         test_a_tap_on_the_videos_text_brings_the_onscreen_keyboard, test_an_app_is_bought_and_used,
         test_a_round_ends_through_its_pages_and_the_next_starts, test_the_minutes_save_comes_in_the_page,
         test_alt_enter_makes_the_page_fullscreen_and_back, test_the_first_click_or_key_starts_the_sound,
         test_tab_rings_the_quibbet_and_enter_earns_one, test_a_pad_earns_a_quibbet_and_opens_the_settings]

if __name__ == "__main__":
    if not os.path.isfile(os.path.join(SITE, "index.html")):
        print(f"skipped: no browser version in {SITE} (make web builds it)")
        sys.exit(77)
    sys.exit(harness.run_shared_cases(SITE, CASES))
