"""The browser version played in headless Chromium through Selenium: our own server on
127.0.0.1 at a free port, one browser a case (run_cases) or one for all the cases that allow it
(run_shared_cases), and every case under its own deadline. The server and the browser
(chromedriver's process group) are ended by their ids, whatever happens.

A test script lists its cases and calls run_cases(SITE_DIR, cases) or run_shared_cases;
QC_WEB_ONLY=name runs one."""
import contextlib
import io
import os
import signal
import subprocess
import sys
import threading
import time
import traceback

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

HERE = os.path.dirname(os.path.abspath(__file__))
CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
CASE_SECONDS = 60
POLL_SECONDS = 0.1


# The process groups a case started and has not ended yet: ended by the runner when a case
# hangs past its deadline, since that case's own clean-up never runs then.
LIVE = set()


class Deadline(Exception):
    pass


GONE_SECONDS = 10


def end_group(pid):
    """Kills the process group and waits (a bounded while) until none of it is left."""
    with contextlib.suppress(ProcessLookupError, PermissionError):
        os.killpg(pid, signal.SIGKILL)
    until = time.monotonic() + GONE_SECONDS
    while time.monotonic() < until and group_alive(pid):
        time.sleep(POLL_SECONDS)
    LIVE.discard(pid)


def group_alive(pgid):
    """Whether a process of the group still runs (a zombie left for init does not count)."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[2]) == pgid and fields[0] != "Z":
            return True
    return False


@contextlib.contextmanager
def server(folder):
    proc = subprocess.Popen([sys.executable, os.path.join(HERE, "serve.py"), folder], stdout=subprocess.PIPE,
                            text=True, start_new_session=True)
    LIVE.add(proc.pid)
    try:
        port = int(proc.stdout.readline())
        yield f"http://127.0.0.1:{port}/"
    finally:
        end_group(proc.pid)
        proc.wait(timeout=10)


def browser_options(width, height, scale):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for arg in ("--headless=new", "--disable-background-networking", "--disable-component-update",
                "--disable-default-apps", "--disable-extensions", "--disable-sync", "--no-first-run",
                "--disable-dev-shm-usage", "--disable-crash-reporter", "--disable-breakpad", "--mute-audio", "--autoplay-policy=no-user-gesture-required",
                f"--window-size={width},{height}", f"--force-device-scale-factor={scale}"):
        options.add_argument(arg)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return options


@contextlib.contextmanager
def browser(width=1280, height=720, scale=1):
    service = Service(CHROMEDRIVER, popen_kw={"start_new_session": True})
    driver = webdriver.Chrome(service=service, options=browser_options(width, height, scale))
    pid = service.process.pid
    LIVE.add(pid)
    try:
        yield driver
    finally:
        with contextlib.suppress(Exception):
            driver.quit()
        end_group(pid)


def wait_for(what, check, deadline):
    """Polls check() until it gives a true value (returned) or the case's deadline passes."""
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Deadline(f"timed out waiting for {what}")
        time.sleep(POLL_SECONDS)


def run_case(case, site, deadline):
    # A case may ask for a screen of its own: its `screen` is (width, height, device pixel ratio).
    with server(site) as url, browser(*getattr(case, "screen", (1280, 720, 1))) as driver:
        driver.set_page_load_timeout(max(1, deadline - time.monotonic()))
        driver.set_script_timeout(30)
        try:
            case(driver, url, deadline)
        except BaseException:
            say_what_the_page_said(driver, text=True)
            raise


def say_what_the_page_said(driver, text):
    """What the page said (its console), and with `text` what it showed, for a failure's report."""
    with contextlib.suppress(Exception):
        for entry in driver.get_log("browser")[-30:]:
            print("  console:", entry.get("message", "")[:400])
    if text:
        with contextlib.suppress(Exception):
            print("  page text:", driver.find_element("tag name", "body").text[:400])


def within_deadline(work):
    """Runs `work` in a thread, so that a hang past the case's deadline still ends the run (and
    every process it started): its error's text or None, and whether it ran past the deadline."""
    result = {}

    def body():
        try:
            work()
        except BaseException as e:  # reported by the caller
            result["error"] = "".join(traceback.format_exception(e))

    worker = threading.Thread(target=body, daemon=True)
    worker.start()
    worker.join(CASE_SECONDS + 30)
    if worker.is_alive():
        for pid in list(LIVE):
            end_group(pid)
        return f"the case ran past its deadline of {CASE_SECONDS} s", True
    return result.get("error"), False


def run_cases(site, cases):
    only = os.environ.get("QC_WEB_ONLY")
    failed = 0
    ran = 0
    for case in cases:
        if only and case.__name__ != only:
            continue
        ran += 1
        deadline = time.monotonic() + CASE_SECONDS
        error, _ = within_deadline(lambda: run_case(case, site, deadline))
        if error:
            failed += 1
            print(f"FAIL {case.__name__}\n{error}")
        else:
            print(f"ok   {case.__name__}")
    print(f"{ran - failed} passed, {failed} failed")
    return 1 if failed or not ran else 0


# ---------------------------------------------------------------- cases sharing one browser

# A case that needs a browser of its own says so: `case.browser_without` lists flags of
# browser_options to leave out, and `case.screen` (as for run_cases) asks for another screen.
def page_script(driver, source):
    """A script every new document of the page runs first; taken away again before the next case."""
    added = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": source})
    driver.qc_page_scripts = getattr(driver, "qc_page_scripts", []) + [added["identifier"]]


def fresh_site_state(driver, url):
    """The shared browser as a new one would be for the site: one tab, the default window and
    network, nothing stored or cached for the site and no page script of the last case."""
    for handle in driver.window_handles[1:]:
        driver.switch_to.window(handle)
        driver.close()
    driver.switch_to.window(driver.window_handles[0])
    for identifier in getattr(driver, "qc_page_scripts", []):
        driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": identifier})
    driver.qc_page_scripts = []
    driver.get("about:blank")
    driver.execute_cdp_cmd("Storage.clearDataForOrigin", {"origin": url.rstrip("/"), "storageTypes": "all"})
    driver.execute_cdp_cmd("Network.emulateNetworkConditions", {"offline": False, "latency": 0,
                           "downloadThroughput": -1, "uploadThroughput": -1})
    driver.execute_cdp_cmd("Network.clearBrowserCache", {})  # as a new browser fetches the site
    driver.execute_cdp_cmd("Network.disable", {})
    driver.set_window_size(1280, 720)
    driver.get_log("browser")  # what the last case's pages said


@contextlib.contextmanager
def browser_without(flags, screen=(1280, 720, 1)):
    """A browser of its own, without the given flags of browser_options."""
    options = browser_options(*screen)
    options._arguments = [a for a in options._arguments if a not in flags]
    service = Service(CHROMEDRIVER, popen_kw={"start_new_session": True})
    driver = webdriver.Chrome(service=service, options=options)
    pid = service.process.pid
    LIVE.add(pid)
    try:
        yield driver
    finally:
        with contextlib.suppress(Exception):
            driver.quit()
        end_group(pid)


def run_shared_cases(site, cases):
    """As run_cases, but the cases take turns in one browser and one server, each starting from
    the site's fresh state; a case that fails or hangs leaves a new browser for the next one."""
    only = os.environ.get("QC_WEB_ONLY")
    chosen = [case for case in cases if not only or case.__name__ == only]
    failed = 0
    started = time.monotonic()
    stack = None
    shared = {}

    def open_shared():
        nonlocal stack
        stack = contextlib.ExitStack()
        shared["url"] = stack.enter_context(server(site))
        shared["driver"] = stack.enter_context(browser())

    def close_shared():
        nonlocal stack
        if stack:
            with contextlib.suppress(Exception):
                stack.close()
        stack = None

    for case in chosen:
        deadline = time.monotonic() + CASE_SECONDS

        def body():
            if stack is None:
                open_shared()
            url = shared["url"]
            own = hasattr(case, "browser_without") or hasattr(case, "screen")
            with (browser_without(getattr(case, "browser_without", []), getattr(case, "screen", (1280, 720, 1)))
                  if own else contextlib.nullcontext(shared["driver"])) as driver:
                if not own:
                    fresh_site_state(driver, url)
                driver.set_page_load_timeout(max(1, deadline - time.monotonic()))
                driver.set_script_timeout(30)
                try:
                    case(driver, url, deadline)
                except BaseException:
                    say_what_the_page_said(driver, text=False)
                    raise

        error, ran_past = within_deadline(body)
        if ran_past:
            stack = None  # its browser and server were ended with the case
        if error:
            failed += 1
            close_shared()
            print(f"FAIL {case.__name__}\n{error}")
        else:
            print(f"ok   {case.__name__}")
    close_shared()
    print(f"{len(chosen) - failed} passed, {failed} failed ({time.monotonic() - started:.0f} s)")
    return 1 if failed or not chosen else 0
