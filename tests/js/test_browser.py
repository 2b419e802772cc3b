"""The JavaScript package in headless Chromium: a page served from a loopback
port loads zt_core.js, which fetches zt_core.wasm beside it, registers the
example games and verifies every bundled example; each verdict and message must
be the C interface's."""
import contextlib
import functools
import http.server
import os
import tempfile
import threading
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait

PACKAGE = Path(os.environ["ZT_JS_PACKAGE"])
EXAMPLES = Path(__file__).resolve().parents[2] / "examples"
PAGE = Path(__file__).resolve().parent / "browser_page.html"


class Handler(http.server.SimpleHTTPRequestHandler):
    """/page.html, /package/FILE from the package and /examples/FILE; nothing else."""

    def translate_path(self, path):
        path = path.split("?", 1)[0]
        if path == "/page.html":
            return str(PAGE)
        for prefix, folder in (("/package/", PACKAGE), ("/examples/", EXAMPLES)):
            name = path[len(prefix):]
            if path.startswith(prefix) and "/" not in name and name not in ("", ".", ".."):
                return str(folder / name)
        return str(PACKAGE / "no-such-file")

    def log_message(self, *args):
        pass


@contextlib.contextmanager
def server():
    httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    thread = threading.Thread(target=httpd.serve_forever, daemon=True)
    thread.start()
    try:
        yield f"http://127.0.0.1:{httpd.server_address[1]}"
    finally:
        httpd.shutdown()
        httpd.server_close()


@contextlib.contextmanager
def chromium():
    with tempfile.TemporaryDirectory(prefix="zt-chromium-") as profile:
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for argument in ("--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                         "--disable-background-networking", "--disable-component-update",
                         "--disable-sync", "--disable-dev-shm-usage", f"--user-data-dir={profile}"):
            options.add_argument(argument)
        driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        try:
            yield driver
        finally:
            driver.quit()


def expected_verdicts():
    """expected.tsv as (name, C code, message); the tool's exit 4 is the C interface's 3."""
    rows = []
    for line in (EXAMPLES / "expected.tsv").read_text(encoding="utf-8").rstrip("\n").split("\n"):
        name, exit_code, message = line.split("\t")
        rows.append({"name": name, "code": 3 if exit_code == "4" else int(exit_code),
                     "message": message or None})
    return rows


def test_every_example_verifies_in_chromium():
    with server() as url, chromium() as driver:
        driver.get(f"{url}/page.html")
        outcome = WebDriverWait(driver, 60).until(lambda d: d.execute_script("return window.ztOutcome"))
        assert "error" not in outcome, outcome
        assert outcome["registrations"] == [{"code": 0, "message": None}] * 3
        assert outcome["results"] == expected_verdicts()
        rows = driver.execute_script(
            "return [...document.querySelectorAll('#results tr')].map(r => r.cells[2].textContent)")
        assert rows[0] == "verified"
        assert "merkle proof failed to reconstruct reported root" in rows
