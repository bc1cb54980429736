#!/usr/bin/env python3
"""The browser version measured beside the native build: the time from navigation to the page's
first frame on 127.0.0.1, the bytes the page fetched before it (raw, and gzipped as a server
would send them), the main-screen, counting and effect frames (the window benchmarks' own frame
functions built for the page, bench/web/bench_frames_web.cpp), and the tab's memory after some
play; printed as a table with the native build's figures (build/release/quibbet-bench).

usage: bench_page.py SITE_DIR [BENCH_SITE_DIR [NATIVE_BENCH]]   (make bench runs it)"""
import gzip
import json
import os
import statistics
import subprocess
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "web"))
import harness  # noqa: E402

LOADS = 5
DEADLINE_SECONDS = 60
SKIP = (1125, 505)  # the round end's "Skip" in the frame

# The first animation frame the game's loop runs (main() has drawn and shown the first frame by
# then), as milliseconds since the navigation began.
FIRST_FRAME_CLOCK = """
(() => {
  const ask = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (step) => ask((t) => {
    if (window.qcFirstFrameMs === undefined && window.Module && Module.calledRun) window.qcFirstFrameMs = performance.now();
    return step(t);
  });
})();
"""

FETCHED = """
const before = window.qcFirstFrameMs;
return performance.getEntriesByType("navigation").concat(performance.getEntriesByType("resource"))
  .filter(e => e.responseEnd <= before).map(e => [e.name, e.decodedBodySize, e.transferSize]);
"""

def gzipped_size(site, url):
    path = urllib.parse.urlparse(url).path.lstrip("/") or "index.html"
    with open(os.path.join(site, path), "rb") as f:
        return len(gzip.compress(f.read(), 6))


def load_once(driver, url, site):
    deadline = time.monotonic() + DEADLINE_SECONDS
    driver.get("about:blank")
    driver.execute_cdp_cmd("Storage.clearDataForOrigin", {"origin": url.rstrip("/"), "storageTypes": "all"})
    driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
    driver.get(url)
    first = harness.wait_for("the first frame", lambda: driver.execute_script("return window.qcFirstFrameMs"),
                             deadline)
    fetched = driver.execute_script(FETCHED)
    raw = sum(size for _, size, _ in fetched)
    zipped = sum(gzipped_size(site, name) for name, _, _ in fetched)
    return first / 1000.0, raw, zipped, len(fetched)


def play_a_round(driver, url):
    """A round's end played through, from a save one feeding before it ("Skip" on its first page),
    and the next round started: what the tab holds after a round."""
    import test_page as page
    import test_play as play
    deadline = time.monotonic() + DEADLINE_SECONDS
    driver.get("about:blank")
    driver.execute_cdp_cmd("Storage.clearDataForOrigin", {"origin": url.rstrip("/"), "storageTypes": "all"})
    play.play_from(driver, url, deadline, {play.USER: play.stats(quibbets=20000, fed=109, level=10, cost=18992)})
    page.click_frame(driver, *play.BEAR)
    harness.wait_for("the round's end", lambda: play.frame_pixel(page.canvas_now(driver), 5, 5) == (0, 0, 0), deadline)
    page.click_frame(driver, *SKIP)
    harness.wait_for("the next round", lambda: play.frame_pixel(page.canvas_now(driver), 395, 10) == play.PANE,
                     deadline)


def tab_memory(driver):
    driver.execute_cdp_cmd("Performance.enable", {})
    metrics = {m["name"]: m["value"] for m in driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]}
    wasm = driver.execute_script("return HEAP8.length")
    return wasm, metrics.get("JSHeapUsedSize", 0), metrics.get("JSHeapTotalSize", 0)


def native_figures(bench):
    """The native build's start to first frame and frames, in ms (its own benchmarks)."""
    if not bench or not os.access(bench, os.X_OK):
        return {}
    out = subprocess.run([bench, "--benchmark_filter=BM_StartToFirstFrame|BM_WindowFrame/1200/600|"
                          "BM_WindowFrameCounting/1200/600|BM_EffectFrame/1200/600", "--benchmark_format=json"],
                         capture_output=True, text=True, timeout=600, env={**os.environ, "SDL_VIDEODRIVER": "dummy",
                                                                          "SDL_AUDIODRIVER": "dummy"})
    figures = {}
    for b in json.loads(out.stdout)["benchmarks"]:
        if b.get("aggregate_name") in ("median", "mean"):
            name = b["run_name"].split("/")[0]
            figures[name if b["aggregate_name"] == "median" else name + ":mean"] = b["real_time"]
    return figures


def browser_frames(bench_site):
    """The frames' medians and means in the page, in ms: {benchmark's name: ms, name + ":mean": ms}."""
    if not bench_site or not os.path.isfile(os.path.join(bench_site, "index.html")):
        return {}
    with harness.server(bench_site) as url, harness.browser() as driver:
        driver.get(url)
        done = harness.wait_for("the frames measured", lambda: driver.execute_script("return window.qcBench"),
                                time.monotonic() + DEADLINE_SECONDS)
    if "error" in done:
        raise SystemExit(f"the frame benchmarks in the page failed: {done['error']}")
    frames = {name: figures["p50_ms"] for name, figures in done.items()}
    frames.update({name + ":mean": figures["mean_ms"] for name, figures in done.items()})
    return frames


def frame_row(name, key, browser, native):
    """The medians, the means after them; the ratio is the means' (the page's clock counts in tenths)."""
    mean = key + ":mean"
    def shown(figures):
        if key not in figures:
            return "-"
        return f"{figures[key]:.2f} ms" + (f" (mean {figures[mean]:.2f})" if mean in figures else "")
    ratio = f", {browser[mean] / native[mean]:.1f}x" if mean in browser and mean in native and native[mean] else ""
    return (name, shown(browser) + ratio, shown(native), "<= 2x native")


def main():
    site = os.path.abspath(sys.argv[1])
    if not os.path.isfile(os.path.join(site, "index.html")):
        print(f"no browser version in {site} (make web builds it)")
        return 1
    native = native_figures(sys.argv[3] if len(sys.argv) > 3 else None)
    frames = browser_frames(os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None)
    with harness.server(site) as url, harness.browser() as driver:
        driver.set_script_timeout(30)
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": FIRST_FRAME_CLOCK})
        loads = [load_once(driver, url, site) for _ in range(LOADS)]
        play_a_round(driver, url)
        wasm, js_used, js_total = tab_memory(driver)
    first = statistics.median(s for s, _, _, _ in loads)
    _, raw, zipped, files = loads[-1]
    mb = 1 / 1_000_000
    rows = [
        ("first frame after navigation (median of %d)" % LOADS, f"{first:.2f} s",
         f"{native['BM_StartToFirstFrame'] / 1000:.3f} s (start)" if "BM_StartToFirstFrame" in native else "-", "<= 1.5 s"),
        (f"bytes before the first frame ({files} files)", f"{raw * mb:.1f} MB raw, {zipped * mb:.1f} MB gzip", "-",
         "<= 8 MB raw, <= 4 MB gzip"),
        frame_row("main-screen frame (median)", "BM_WindowFrame", frames, native),
        frame_row("counting frame (median)", "BM_WindowFrameCounting", frames, native),
        frame_row("effect frame (median)", "BM_EffectFrame", frames, native),
        ("tab after a round: wasm heap (HEAP8)", f"{wasm * mb:.1f} MB", "-", ""),
        ("tab after a round: JS heap (CDP Performance.getMetrics)", f"{js_used * mb:.1f} MB used of "
         f"{js_total * mb:.1f} MB", "-", ""),
    ]
    width = max(len(r[0]) for r in rows)
    print(f"{'browser vs native':<{width}}  {'browser':<32}  {'native':<24}  goal")
    for name, browser, nat, goal in rows:
        print(f"{name:<{width}}  {browser:<32}  {nat:<24}  {goal}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
