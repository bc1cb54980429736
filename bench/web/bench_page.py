#!/usr/bin/env python3
"""The browser version measured beside the native build: the time from navigation to the page's
first frame on 127.0.0.1, the bytes the page fetched before it (raw, and gzipped as a server
would send them), and the tab's memory after a round of play; printed as a table with the
native build's figures (build/release/quibbet-bench) where that build exists.

usage: bench_page.py SITE_DIR [NATIVE_BENCH]   (make bench runs it after the native benchmarks)"""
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

# Clicks on the quibbet and the bear before the tab's memory is read: the game played a while.
ROUND_CLICKS = 60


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


def play_a_while(driver):
    """Clicks on the quibbet and the bear, in the middle of the canvas's frame."""
    from selenium.webdriver.common.action_chains import ActionChains
    canvas = driver.find_element("id", "canvas")
    size = canvas.size
    scale = min(size["width"] / 1200, size["height"] / 600)
    left, top = (size["width"] - 1200 * scale) / 2, (size["height"] - 600 * scale) / 2
    for k in range(ROUND_CLICKS):
        x, y = (200, 150) if k % 3 else (200, 450)
        ActionChains(driver).move_to_element_with_offset(
            canvas, int(left + x * scale - size["width"] / 2), int(top + y * scale - size["height"] / 2)).click().perform()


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
        if b.get("aggregate_name") == "median":
            figures[b["run_name"].split("/")[0]] = b["real_time"]
    return figures


def main():
    site = os.path.abspath(sys.argv[1])
    if not os.path.isfile(os.path.join(site, "index.html")):
        print(f"no browser version in {site} (make web builds it)")
        return 1
    native = native_figures(sys.argv[2] if len(sys.argv) > 2 else None)
    with harness.server(site) as url, harness.browser() as driver:
        driver.set_script_timeout(30)
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": FIRST_FRAME_CLOCK})
        loads = [load_once(driver, url, site) for _ in range(LOADS)]
        play_a_while(driver)
        wasm, js_used, js_total = tab_memory(driver)
    first = statistics.median(s for s, _, _, _ in loads)
    _, raw, zipped, files = loads[-1]
    mb = 1 / 1_000_000
    rows = [
        ("first frame after navigation (median of %d)" % LOADS, f"{first:.2f} s",
         f"{native['BM_StartToFirstFrame'] / 1000:.3f} s" if "BM_StartToFirstFrame" in native else "-", "<= 1.5 s"),
        (f"bytes before the first frame ({files} files)", f"{raw * mb:.1f} MB raw, {zipped * mb:.1f} MB gzip", "-",
         "<= 8 MB raw, <= 4 MB gzip"),
        ("main-screen frame", "not measured", f"{native['BM_WindowFrame']:.2f} ms" if "BM_WindowFrame" in native
         else "-", "<= 2x native"),
        ("counting frame", "not measured", f"{native['BM_WindowFrameCounting']:.2f} ms"
         if "BM_WindowFrameCounting" in native else "-", "<= 2x native"),
        ("effect frame", "not measured", f"{native['BM_EffectFrame']:.2f} ms" if "BM_EffectFrame" in native
         else "-", "<= 2x native"),
        (f"tab after {ROUND_CLICKS} clicks: wasm heap (HEAP8)", f"{wasm * mb:.1f} MB", "-", ""),
        ("tab after the clicks: JS heap (CDP Performance.getMetrics)", f"{js_used * mb:.1f} MB used of "
         f"{js_total * mb:.1f} MB", "-", ""),
    ]
    width = max(len(r[0]) for r in rows)
    print(f"{'browser vs native':<{width}}  {'browser':<24}  {'native':<10}  goal")
    for name, browser, nat, goal in rows:
        print(f"{name:<{width}}  {browser:<24}  {nat:<10}  {goal}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
