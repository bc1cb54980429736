#!/usr/bin/python3
"""Resident memory of the real game through quick play, under Xvfb.
usage: measure_memory.py PROGRAM STAGED_ASSETS [ROUNDS [SCREEN [fullscreen]]]

On a SCREEN of 3840x2160 (the default) the game opens at 2x; "fullscreen"
makes it fill the screen (3.2x). The play, driven as fast as the game takes
it: a video posted on the channel (it stays live), then ROUNDS (10) rounds of
play (forty clicks on the quibbet, a feeding, the channel and the booster
opened and closed, then the stock market: a stock bought and sold, a stock's
chart opened and closed; the settings and the statistics view), with the round
end's sequence after the first. Prints the resident memory (VmRSS) idle on the
menu, after each round and at the end, the growth from the first round to the
last, and the peak resident memory of the whole play (VmHWM)."""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "blackbox"))
from harness import Game, GameFolder, Xvfb, stats, until  # noqa: E402

SHOTS = os.environ.get("QC_SHOTS")  # a folder: screenshots of the play, to check it went as meant
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 10
screen = sys.argv[4] if len(sys.argv) > 4 else "3840x2160"
fullscreen = len(sys.argv) > 5 and sys.argv[5] == "fullscreen"
FRAME_W, FRAME_H = 1200, 600

# Frame points (the layout's pixels).
QUIBBET = (200, 150)
BEAR = (200, 450)
CHANNEL_ICON = (550, 150)
BOOSTER_ICON = (650, 260)
CREATE = (1130, 42)
POOPSI = (640, 150)
TEXT_FIELD = (640, 312)
POST = (480, 372)
SKIP = (1125, 505)
MARKET_ICON = (900, 150)
MARKET_BACK = (425, 40)
BUY_PINGLES = (646, 123)  # the first stock's "Buy", which sells once bought
POOPSI_NAME = (500, 178)  # the second stock's name box: its chart
GEAR = (1162, 562)
STATISTICS = (905, 496)


def status_mb(pid, field):
    with open(f"/proc/{pid}/status") as f:
        return next(int(line.split()[1]) for line in f if line.startswith(field)) / 1024


def rss_mb(pid):
    return status_mb(pid, "VmRSS")


def shot(name):
    if SHOTS:
        game.screenshot(os.path.join(SHOTS, name + ".png"))


class Player:
    def __init__(self, game):
        self.game = game

    def at(self, point):
        """The window pixel that shows a frame point."""
        g = self.game.geometry()
        w, h = g[-2], g[-1]
        scale = min(w / FRAME_W, h / FRAME_H)
        ox, oy = (w - FRAME_W * scale) / 2, (h - FRAME_H * scale) / 2
        return int(ox + (point[0] + 0.5) * scale), int(oy + (point[1] + 0.5) * scale)

    def click(self, point, settle=0.15, repeat=1):
        x, y = self.at(point)
        w = str(self.game.wid)
        self.game.xdotool("mousemove", "--window", w, str(x), str(y))
        self.game.xdotool("click", "--repeat", str(repeat), "--delay", "30", "--window", w, "1")
        time.sleep(settle)


# The last feeding of a round waits on the bear; the channel is bought.
files = {"data/users/user.json": stats(quibbets=20000, fed=109, level=10, bear_feed_cost=18992),
         "data/users/purchased_apps.json": '["DoZize", "Sub and Like Hack", "Stock Market"]'}
def visit_market(k):
    player.click(MARKET_ICON, settle=0.4)
    player.click(BUY_PINGLES, settle=0.2)
    player.click(BUY_PINGLES, settle=0.2)  # sold again
    player.click(POOPSI_NAME, settle=0.1)
    chart = game.find_window("poopsi")
    time.sleep(1.2)  # a step or two of the chart
    if k < 2:
        shot(f"market-{k + 1}")
        game.screenshot(os.path.join(SHOTS, f"chart-{k + 1}.png"), wid=chart) if SHOTS else None
    game.close_window(chart)
    until(lambda: not game.window_shown("poopsi"), 20, "the chart window going away")
    time.sleep(0.2)
    player.click(MARKET_BACK, settle=0.3)


def visit_statistics(k):
    player.click(GEAR, settle=0.4)
    player.click(STATISTICS, settle=0.4)
    if k < 2:
        shot(f"statistics-{k + 1}")
    game.key("Escape")
    game.key("Escape")


xvfb = Xvfb(screen)
folder = GameFolder(files)
game = Game(xvfb, folder, wait_window=screen == "1280x720")
if not game.wid:
    game.wid = game.find_window("Quibbet Clicker")
    time.sleep(2.0)
try:
    player = Player(game)
    if fullscreen:
        game.key("alt+Return", settle=1.0)
    time.sleep(1.0)
    print(f"window {game.geometry()[-2]}x{game.geometry()[-1]} on {screen}")
    print(f"idle on the menu: {rss_mb(game.proc.pid):.1f} MB (peak {status_mb(game.proc.pid, 'VmHWM'):.1f} MB)")
    # A live video.
    player.click(CHANNEL_ICON)
    player.click(CREATE)
    player.click(POOPSI)
    player.click(TEXT_FIELD)
    game.type("Poop bear LOL")
    player.click(POST, settle=0.6)
    shot("posted")
    game.key("Escape")
    after = []
    for k in range(rounds):
        player.click(QUIBBET, repeat=40)
        if k == 0:
            player.click(BEAR, settle=0.5)  # the last feeding: the round ends
            shot("round-end")
            player.click(SKIP, settle=0.5)
        else:
            player.click(BEAR)
        player.click(CHANNEL_ICON, settle=0.4)
        if k < 2:
            shot(f"channel-{k + 1}")
        game.key("Escape")
        player.click(BOOSTER_ICON, settle=0.4)
        game.key("Escape")
        visit_market(k)
        visit_statistics(k)
        time.sleep(0.3)
        after.append(rss_mb(game.proc.pid))
        print(f"after round {k + 1}: {after[-1]:.1f} MB (peak {status_mb(game.proc.pid, 'VmHWM'):.1f} MB)")
    print(f"growth from the first round to the last: {after[-1] - after[0]:+.1f} MB; "
          f"peak {max(after):.1f} MB; CPU {game.cpu_seconds():.1f} s")
    print(f"peak resident memory (VmHWM): {status_mb(game.proc.pid, 'VmHWM'):.1f} MB")
finally:
    game.kill()
    folder.remove()
    xvfb.close()
