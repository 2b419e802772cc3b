"""The verifier page in headless Chromium, as a player uses it, opened two ways:
as served by `zt-verify serve`, and as the built file opened from disk (file://).
Both check bets in the browser, with the WebAssembly verifier built into the page.
Add the games' packages, paste a bet's two documents, press Verify, read the
verdict and the marked check; share a link, pin a signer. Saves a screenshot of
each in ZT_SCREENSHOT_DIR."""
import base64
import contextlib
import csv
import json
import os
import re
import tempfile
import time
import zlib
from pathlib import Path

import pytest
from selenium import webdriver
from selenium.common.exceptions import StaleElementReferenceException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

from verifier_server import EXAMPLE_GAMES, EXAMPLES, PLINKO, SLOT, VerifierServer

SCREENSHOTS = Path(os.environ["ZT_SCREENSHOT_DIR"])
PAGE_FILE = Path(os.environ["ZT_WEB_PAGE"])
SIGNER = (EXAMPLES / "signer.hex").read_text().strip()
PHONE = (390, 844)
DESKTOP = (1280, 1000)
# Written as JSON escapes in the documents: an escape sequence (ESC [31m) and a
# right-to-left override, around markup that would run script if parsed as HTML.
HOSTILE_ID_JSON = r'<img src=x onerror=\"document.title=\u0027pwned\u0027\">\u001b[31m\u202egnp.exe'
ORIGINS = ["serve", "file"]


@contextlib.contextmanager
def chromium(downloads=None):
    """Headless Chromium with a fresh profile."""
    SCREENSHOTS.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="zt-chromium-") as profile:
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for argument in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                         "--no-first-run", "--disable-background-networking",
                         "--disable-component-update", "--disable-sync",
                         "--disable-dev-shm-usage", f"--user-data-dir={profile}"):
            options.add_argument(argument)
        driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        try:
            driver.set_window_size(*DESKTOP)
            if downloads:
                driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                       {"behavior": "allow", "downloadPath": str(downloads)})
            yield driver
        finally:
            driver.quit()


def open_page(driver, url):
    driver.get(url)
    WebDriverWait(driver, 30).until(
        lambda d: d.execute_script("return document.body.dataset.ready === 'true'"))
    assert driver.execute_script("return document.body.dataset.verifier") == "yes", \
        driver.find_element(By.ID, "engine").text


class Page:
    """One page in one browser, from one origin; |url| is where it was opened."""

    def __init__(self, driver, url, origin):
        self.driver, self.url, self.origin = driver, url, origin

    def reset(self, games=True):
        """The page reloaded with nothing kept in the browser, and with the example
        games' packages added (|games|)."""
        self.driver.set_window_size(*DESKTOP)
        open_page(self.driver, self.url)
        self.driver.execute_script("localStorage.clear()")
        open_page(self.driver, self.url)
        if games:
            add_games(self.driver)


@pytest.fixture(scope="module", params=ORIGINS)
def page(request, tmp_path_factory):
    downloads = tmp_path_factory.mktemp("downloads")
    with contextlib.ExitStack() as stack:
        if request.param == "serve":
            # The server's own games are for its API; the page checks with the
            # packages added to it, wherever it comes from.
            url = stack.enter_context(VerifierServer()).url
        else:
            url = PAGE_FILE.as_uri()
        driver = stack.enter_context(chromium(downloads))
        the_page = Page(driver, url, request.param)
        the_page.downloads = downloads
        yield the_page


@pytest.fixture
def fresh(page):
    """The module's page, reloaded without a fragment at desktop width, knowing the
    example games."""
    page.reset()
    return page


@pytest.fixture
def bare(page):
    """The module's page, reloaded, knowing no games and no keys."""
    page.reset(games=False)
    return page


def shot(page, name):
    page.driver.save_screenshot(str(SCREENSHOTS / f"{page.origin}-{name}.png"))


def put(driver, receipt, transcript):
    """Fills the boxes as a paste does: the whole text at once, then an input event."""
    driver.execute_script(
        "for (const [id, text] of [['receipt', arguments[0]], ['transcript', arguments[1]]]) {"
        "  const box = document.getElementById(id); box.value = text;"
        "  box.dispatchEvent(new Event('input', {bubbles: true})); }", receipt, transcript)


VERDICT_PLACE = (
    "const box = document.getElementById('verdict').getBoundingClientRect();"
    "return [box.top, box.bottom, window.innerHeight,"
    " document.documentElement.scrollWidth - window.innerWidth];")


def verify(page, receipt, transcript, screenshot):
    """Pastes the documents, presses Verify from the keyboard, waits for the verdict
    and checks that the page brought it into view. Returns the result's text."""
    driver = page.driver
    put(driver, receipt, transcript)
    driver.execute_script("document.getElementById('verdict-title').textContent = ''")
    driver.find_element(By.ID, "verify").send_keys(Keys.ENTER)
    WebDriverWait(driver, 30).until(lambda d: d.find_element(By.ID, "verdict-title").text)
    shot(page, screenshot)
    top, bottom, height, overflow = driver.execute_script(VERDICT_PLACE)
    assert -1 <= top and min(bottom, top + 200) <= height + 1, "the verdict is not in view"
    assert overflow <= 0, "the page scrolls sideways"
    assert driver.switch_to.active_element.get_attribute("id") == "verdict"
    return driver.find_element(By.ID, "result").text


def example(name):
    return tuple((EXAMPLES / f"{name}.{part}.json").read_text(encoding="utf-8")
                 for part in ("receipt", "transcript"))


def expected_examples():
    with open(EXAMPLES / "expected.tsv", encoding="utf-8") as table:
        return [(name, int(code), message) for name, code, message in csv.reader(table, delimiter="\t")]


VERDICT_TITLES = {0: "This bet checks out", 3: "This bet does NOT check out",
                  4: "This bet's game is not known here"}
# The page has no game without rules (zt-verify's --noop), so the dice example's
# game is not known there.
PAGE_VERDICTS = {"dice-1": (4, "deterministic mapping verification not yet implemented for GDP dice-noop")}


def test_every_example_gets_its_verdict_and_the_library_message(fresh):
    for name, code, message in expected_examples():
        code, message = PAGE_VERDICTS.get(name, (code, message))
        verify(fresh, *example(name), f"example-{name}")
        assert fresh.driver.find_element(By.ID, "verdict-title").text == VERDICT_TITLES[code], name
        shown = fresh.driver.find_element(By.ID, "verdict-message")
        if message:
            assert shown.text == f"Library message: {message}", name
        else:
            assert not shown.is_displayed(), name
        checks = fresh.driver.find_elements(By.CSS_SELECTOR, "#checks > li")
        failed = [check.get_attribute("data-check") for check in checks
                  if "failed" in check.get_attribute("class").split()]
        assert len(failed) == (0 if code == 0 else 1), name


def test_every_verdict_lists_what_is_not_vouched_for(fresh):
    verify(fresh, *example("plinko-1"), "not-vouched-for")
    listed = [item.find_element(By.TAG_NAME, "code").text
              for item in fresh.driver.find_elements(By.CSS_SELECTOR, "#not-checked-list li")]
    assert sorted(listed) == sorted(["payout", "aux", "operator_sig", "root_index", "bet_id"])


@pytest.mark.parametrize("edit", [
    ("transcript", lambda text: text + " garbage"),
    ("transcript", lambda text: text.replace('"bucket": 6', '"bucket": 7')),
    ("receipt", lambda text: text.replace('"stake": "1.00"', '"stake": "2.00"')),
], ids=["garbage-appended", "bucket-changed", "stake-changed"])
def test_an_edited_document_marks_the_verdict_out_of_date(fresh, edit):
    driver = fresh.driver
    box, change = edit
    documents = dict(zip(("receipt", "transcript"), example("plinko-1")))
    verify(fresh, documents["receipt"], documents["transcript"], "before-edit")
    stale = driver.find_element(By.ID, "stale")
    assert not stale.is_displayed()
    edited = change(documents[box])
    assert edited != documents[box]
    # Typed, as a player edits: select all and type the new text.
    field = driver.find_element(By.ID, box)
    driver.execute_script("arguments[0].value = arguments[1]", field, edited[:-1])
    field.send_keys(edited[-1])
    assert stale.is_displayed() and "out of date" in stale.text
    assert "stale" in driver.find_element(By.ID, "result").get_attribute("class")
    assert not driver.find_element(By.ID, "copy-link").is_enabled()
    shot(fresh, f"stale-{box}")
    # Undoing the edit makes the verdict current again; verifying the edit replaces it.
    driver.execute_script("arguments[0].value = arguments[1];"
                          "arguments[0].dispatchEvent(new Event('input'))", field, documents[box])
    assert not stale.is_displayed()
    driver.execute_script("arguments[0].value = arguments[1];"
                          "arguments[0].dispatchEvent(new Event('input'))", field, edited)
    driver.find_element(By.ID, "reverify").click()
    WebDriverWait(driver, 30).until(lambda d: not stale.is_displayed())
    assert driver.find_element(By.ID, "verdict-title").text != "This bet checks out"


@pytest.mark.parametrize("name, cells, index, words, picture", [
    ("plinko-wrong-outcome", "path", 6,
     "The 6th step of the path differs: the seeds send the ball right (1), the operator reported left (0).",
     ".divergence"),
    ("slot-wrong-stops", "stops", 3,
     "The 3rd reel's stop differs: the seeds give stop 0, the operator reported stop 1.",
     ".reel-differs"),
])
def test_the_differing_step_or_stop_is_highlighted(fresh, name, cells, index, words, picture):
    driver = fresh.driver
    verify(fresh, *example(name), f"tampered-{name}")
    assert driver.find_element(By.ID, "verdict-human").text == words
    outcome = driver.find_element(By.CSS_SELECTOR, "#checks > li[data-check='outcome']")
    assert "failed" in outcome.get_attribute("class")
    assert words in outcome.text
    # Both sides mark the same element, and only it, 1-based.
    marked = outcome.find_elements(By.CSS_SELECTOR, ".cell.differs")
    assert [cell.get_attribute("data-index") for cell in marked] == [str(index), str(index)]
    assert outcome.find_element(By.CSS_SELECTOR, ".mark").text == "≠"
    # The picture marks it too, and says it in words.
    figure = driver.find_element(By.ID, "picture")
    assert figure.is_displayed() and figure.find_elements(By.CSS_SELECTOR, f"svg {picture}")
    caption = driver.find_element(By.ID, "picture-caption").text
    assert f"the {['', '1st', '2nd', '3rd', '4th', '5th', '6th'][index]} " in caption
    driver.execute_script("arguments[0].scrollIntoView({block: 'center'})", figure)
    shot(fresh, f"tampered-{name}-picture")
    driver.execute_script("arguments[0].scrollIntoView({block: 'center'})", outcome)
    shot(fresh, f"tampered-{name}-check")


def test_an_honest_bet_is_pictured_with_its_package(fresh):
    driver = fresh.driver
    verify(fresh, *example("slot-1"), "honest-slot")
    caption = driver.find_element(By.ID, "picture-caption").text
    assert caption.startswith("The seeds give the stops 1 (symbol 1), 3 (symbol 8), 0 (symbol 10) on reels 1 to 3.")
    assert driver.find_elements(By.CSS_SELECTOR, "#picture svg title")
    mapper = driver.find_element(By.CSS_SELECTOR, "#checks > li[data-check='mapper']").text
    for said in ("slot-3x5", "slot reels", "3 reels of 5, 5 and 5 symbols", SIGNER,
                 "no: the key is not in your list of trusted keys"):
        assert said in mapper
    # The games table names the parameters the same way.
    row = driver.find_element(By.CSS_SELECTOR, "#games tr[data-game='slot-3x5']").text
    assert "3 reels of 5, 5 and 5 symbols" in row


def fragment_of(receipt, transcript):
    """A share link's fragment made here, independently of the page."""
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    data = json.dumps({"receipt": receipt, "transcript": transcript}).encode()
    packed = packer.compress(data) + packer.flush()
    return "#bet=z." + base64.urlsafe_b64encode(packed).decode().rstrip("=")


def documents_of(fragment):
    kind, _, payload = fragment.removeprefix("#bet=").partition(".")
    data = base64.urlsafe_b64decode(payload + "=" * (-len(payload) % 4))
    return json.loads(zlib.decompress(data, -15) if kind == "z" else data)


def test_a_share_link_round_trip(fresh):
    driver = fresh.driver
    receipt, transcript = example("plinko-wrong-outcome")
    verify(fresh, receipt, transcript, "share-before")
    link = driver.find_element(By.ID, "share-link").get_attribute("value")
    base, _, fragment = link.partition("#")
    assert base == fresh.url.split("#")[0] and fragment.startswith("bet=z.")
    assert documents_of("#" + fragment) == {"receipt": receipt, "transcript": transcript}
    plain = base64.urlsafe_b64encode(json.dumps({"receipt": receipt, "transcript": transcript}).encode())
    assert len(fragment) < 0.8 * len(plain), "the link is not compressed"
    assert driver.current_url == link, "a reload would lose the bet"
    # Opened in another browser that has the game, the link fills both boxes and
    # checks the bet again; a link made elsewhere (here, by this test) reads the same.
    with chromium() as other:
        open_page(other, fresh.url)
        add_games(other)
        boxes = lambda: [other.find_element(By.ID, box).get_attribute("value")  # noqa: E731
                         for box in ("receipt", "transcript")]
        open_page(other, link)
        redrawn(other).until(lambda d: d.find_element(By.ID, "verdict-title").text)
        assert boxes() == [receipt, transcript]
        assert other.find_element(By.ID, "verdict-title").text == "This bet does NOT check out"
        other.save_screenshot(str(SCREENSHOTS / f"{fresh.origin}-share-opened.png"))
        # Documents put the wrong way round come back as they were made, and are
        # caught before checking.
        other.get(fresh.url + fragment_of(transcript, receipt))
        redrawn(other).until(lambda d: d.find_element(By.ID, "problem").is_displayed())
        assert boxes() == [transcript, receipt]
        assert other.find_element(By.ID, "problem-message").text == "The two documents are in each other's box."
        # A link cut short says so instead of failing silently.
        other.get(link[:-40])
        WebDriverWait(other, 10).until(
            lambda d: "could not be read" in d.find_element(By.ID, "problem").text)


def test_a_report_can_be_downloaded(fresh):
    receipt, transcript = example("slot-wrong-stops")
    verify(fresh, receipt, transcript, "report")
    fresh.driver.find_element(By.ID, "download-report").click()
    deadline = time.monotonic() + 20
    while not list(fresh.downloads.glob("*.json")) and time.monotonic() < deadline:
        time.sleep(0.1)
    [saved] = fresh.downloads.glob("*.json")
    report = json.loads(saved.read_text(encoding="utf-8"))
    assert (report["receipt"], report["transcript"]) == (receipt, transcript)
    assert report["explanation"]["message"] == ("deterministic mapping outcome mismatch: "
                                                "stop 2 mismatch: derived 0 vs reported 1")
    assert report["page_version"] == fresh.driver.find_element(By.ID, "version").text
    saved.unlink()


def test_print_and_dark_mode(fresh):
    driver = fresh.driver
    verify(fresh, *example("plinko-wrong-outcome"), "light")
    background = "return getComputedStyle(document.documentElement).backgroundColor"
    light = driver.execute_script(background)
    try:
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
            "features": [{"name": "prefers-color-scheme", "value": "dark"}]})
        assert driver.execute_script(background) != light
        shot(fresh, "dark-mode")
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print"})
        assert not driver.find_element(By.ID, "bet-form").is_displayed()
        assert not driver.find_element(By.ID, "games-section").is_displayed()
        assert driver.find_element(By.ID, "verdict").is_displayed()
        assert driver.find_element(By.ID, "checks-block").is_displayed()
    finally:
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "", "features": []})
    pdf = driver.execute_cdp_cmd("Page.printToPDF", {})["data"]
    (SCREENSHOTS / f"{fresh.origin}-printed.pdf").write_bytes(base64.b64decode(pdf))


def test_hostile_text_is_shown_as_text_and_runs_nothing(fresh):
    driver = fresh.driver
    receipt, transcript = (text.replace('"bet-plinko-1"', f'"{HOSTILE_ID_JSON}"')
                           for text in example("plinko-1"))
    assert HOSTILE_ID_JSON in receipt and HOSTILE_ID_JSON in transcript
    text = verify(fresh, receipt, transcript, "hostile-bet-id")
    assert text.startswith("This bet checks out")
    assert driver.title == "zt-verify: check a bet"
    assert driver.find_elements(By.CSS_SELECTOR, "#result img") == []
    # The markup is shown as text, the escape sequence and the override made visible.
    shown = driver.find_element(By.ID, "verdict-bet").get_attribute("textContent")
    assert shown.startswith('Bet <img src=x onerror="document.title=\'pwned\'">\\u{1b}[31m\\u{202e}gnp.exe'
                            ' of the game plinko-classic, placed ')
    everything = driver.find_element(By.TAG_NAME, "body").get_attribute("textContent")
    assert "\x1b" not in everything and "\u202e" not in everything


def test_on_a_phone_the_verdict_and_picture_fit(fresh):
    driver = fresh.driver
    driver.set_window_size(*PHONE)
    text = verify(fresh, *example("plinko-wrong-outcome"), "phone-tampered-plinko")
    assert text.startswith("This bet does NOT check out")
    width = driver.execute_script("return window.innerWidth")
    for selector in ("#picture svg", "#checks > li[data-check='outcome']", "#games"):
        box = driver.find_element(By.CSS_SELECTOR, selector).rect
        assert box["x"] >= 0 and box["x"] + box["width"] <= width + 1, selector
    driver.execute_script("document.getElementById('picture').scrollIntoView()")
    shot(fresh, "phone-picture")


@pytest.mark.parametrize("receipt, transcript, message, swap", [
    ("", "", "Both boxes are empty.", False),
    ("  \n", "plinko-1.transcript", "The bet receipt box is empty.", False),
    ("plinko-1.transcript", "plinko-1.receipt", "The two documents are in each other's box.", True),
    ("plinko-1.transcript", "plinko-1.transcript", "The bet receipt box holds a settlement transcript.", False),
], ids=["both-empty", "receipt-blank", "swapped", "two-transcripts"])
def test_mistakes_are_explained_before_checking(fresh, receipt, transcript, message, swap):
    driver = fresh.driver

    def text_of(value):
        return (EXAMPLES / f"{value}.json").read_text(encoding="utf-8") if value.startswith("plinko") else value

    put(driver, text_of(receipt), text_of(transcript))
    driver.find_element(By.ID, "verify").click()
    problem = driver.find_element(By.ID, "problem")
    assert problem.is_displayed() and not driver.find_element(By.ID, "result").is_displayed()
    assert driver.find_element(By.ID, "problem-message").text == message
    assert driver.find_element(By.ID, "problem-hint").text, "the hint is missing"
    swap_button = driver.find_element(By.ID, "swap")
    assert ("suggested" in swap_button.get_attribute("class")) == swap
    if swap:
        shot(fresh, "swapped-documents")
        swap_button.click()
        assert driver.find_element(By.ID, "receipt").get_attribute("value") == text_of(transcript)
        assert not problem.is_displayed()
        driver.find_element(By.ID, "verify").click()
        WebDriverWait(driver, 30).until(
            lambda d: d.find_element(By.ID, "verdict-title").text == "This bet checks out")


@pytest.mark.parametrize("box, file, said", [
    ("receipt", PLINKO, "is a gzip archive (.tar.gz), which is how game packages come, not a bet receipt."),
    ("transcript", SLOT, "is a tar archive (.tar), which is how game packages come, not a settlement transcript."),
])
def test_a_package_in_a_text_box_says_what_it_is_and_where_it_belongs(fresh, box, file, said):
    driver = fresh.driver
    put(driver, "", "")
    driver.find_element(By.ID, f"{box}-file").send_keys(str(file))
    message = driver.find_element(By.ID, "problem-message")
    WebDriverWait(driver, 10).until(lambda d: message.text)
    assert message.text == f"The file {file.name} {said}"
    assert "Add a game package" in driver.find_element(By.ID, "problem-hint").text
    assert driver.find_element(By.ID, box).get_attribute("value") == "", "binary in a text box"
    shot(fresh, f"package-in-{box}-box")


DROP_FILE = """
const [zone, name, data] = arguments;
const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
const transfer = new DataTransfer();
transfer.items.add(new File([bytes], name));
zone.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
"""


def redrawn(driver):
    """A wait for what the page draws anew: an element found just before a redraw is
    looked up again."""
    return WebDriverWait(driver, 10, ignored_exceptions=(StaleElementReferenceException,))


def drop(driver, zone_id, path):
    driver.execute_script(DROP_FILE, driver.find_element(By.ID, zone_id), path.name,
                          base64.b64encode(path.read_bytes()).decode())


def package_status(driver, wanted):
    """The package status once it says |wanted| (the page adds packages asynchronously)."""
    status = driver.find_element(By.ID, "package-status")
    redrawn(driver).until(lambda d: wanted in status.text)
    return status.text


def add_games(driver):
    """Drops the example games' packages onto the page, as a player adds them."""
    for package in (PLINKO, SLOT):
        drop(driver, "package-drop", package)
        package_status(driver, f"from {package.name}.")


def games(driver):
    return {row.get_attribute("data-game"): row.text
            for row in driver.find_elements(By.CSS_SELECTOR, "#games tbody tr")}


def trust(driver, key):
    driver.find_element(By.ID, "trust-key").send_keys(key)
    driver.find_element(By.ID, "trust-add").click()


def test_a_package_dropped_and_its_signer_pinned(bare, tmp_path):
    driver = bare.driver
    mapper = lambda: driver.find_element(  # noqa: E731
        By.CSS_SELECTOR, "#checks > li[data-check='mapper']").text
    title = lambda: driver.find_element(By.ID, "verdict-title").text  # noqa: E731
    assert games(driver) == {}
    assert verify(bare, *example("slot-1"), "package-missing").startswith("This bet's game is not known here")

    # Trust the operator's key, then drop its slot package onto the page: the bet
    # on screen is checked again with it.
    trust(driver, SIGNER.upper())
    assert SIGNER in driver.find_element(By.ID, "trusted-keys").text
    drop(driver, "package-drop", SLOT)
    said = package_status(driver, "Added")
    assert 'Added the game "slot-3x5" from slot-3x5.tar.' in said and "signed by a key you trust" in said
    assert "✓ yes" in games(driver)["slot-3x5"]
    redrawn(driver).until(lambda d: title() == "This bet checks out")
    assert SIGNER in mapper() and "yes: the key is in your list of trusted keys" in mapper()
    assert "slot-3x5.tar, added in this browser" in mapper()
    shot(bare, "package-dropped-and-pinned")

    # The package and the key are kept in the browser: after a reload the bet
    # checks out with them.
    open_page(driver, bare.url)
    assert SIGNER in driver.find_element(By.ID, "trusted-keys").text
    assert "✓ yes" in games(driver)["slot-3x5"]
    assert verify(bare, *example("slot-1"), "package-kept").startswith("This bet checks out")

    # Pinned to another key only, the package is kept but not used, and the
    # verdict on screen says the game is not known, with the library's reason.
    driver.find_element(By.CSS_SELECTOR, "#trusted-keys button").click()
    trust(driver, "ab" * 32)
    redrawn(driver).until(lambda d: "no: not used" in games(d)["slot-3x5"])
    redrawn(driver).until(lambda d: title() == "This bet's game is not known here")
    refusal = f"package is signed by {SIGNER}, which is not a pinned signer"
    assert refusal in games(driver)["slot-3x5"] and refusal in mapper()
    # A package its signer pins out is not added, and the page says how to trust it.
    drop(driver, "package-drop", PLINKO)
    said = package_status(driver, "was not added")
    assert said.startswith(f"plinko-classic.tar.gz was not added: {refusal}")
    assert f"If {SIGNER} is the key the operator publishes, trust it below" in said
    assert "plinko-classic" not in games(driver)
    shot(bare, "package-pinned-out")
    # Trusting the signer from the games table puts the package back in use.
    driver.find_element(By.CSS_SELECTOR, "#games tr[data-game='slot-3x5'] button").click()
    redrawn(driver).until(lambda d: title() == "This bet checks out")
    assert "✓ yes" in games(driver)["slot-3x5"]

    # Something that is no package is refused with the reason and a hint apart;
    # a removed package is gone.
    for name, data, said in [("notes.tar", b"not an archive", "failed to load GDP package: "),
                             ("empty.tar.gz", b"", "the file is empty.")]:
        junk = tmp_path / name
        junk.write_bytes(data)
        drop(driver, "package-drop", junk)
        package_status(driver, f"{name} was not added")
        assert driver.find_element(By.ID, "package-message").text.startswith(f"{name} was not added: {said}")
        assert driver.find_element(By.ID, "package-hint-text").text.startswith(
            "A game package is a .tar or .tar.gz file")
    driver.find_element(By.CSS_SELECTOR, "#games tr[data-game='slot-3x5'] td:last-child button").click()
    redrawn(driver).until(lambda d: title() == "This bet's game is not known here")
    assert games(driver) == {}


def test_a_dropped_package_replaces_the_one_of_its_game(fresh):
    driver = fresh.driver
    drop(driver, "package-drop", SLOT)
    said = package_status(driver, "in place of")
    assert "not signed by a key you trust" in said
    assert sorted(games(driver)) == ["plinko-classic", "slot-3x5"]


def test_served_the_page_takes_the_servers_games():
    with VerifierServer(*EXAMPLE_GAMES) as server, chromium() as driver:
        page = Page(driver, server.url, "serve")
        open_page(driver, server.url)
        title = lambda: driver.find_element(By.ID, "verdict-title").text  # noqa: E731
        rows = games(driver)
        assert sorted(rows) == ["dice-noop", "plinko-classic", "slot-3x5"]
        assert "from the zt-verify program that served this page" in rows["plinko-classic"]
        assert "Remove" not in rows["plinko-classic"]
        assert verify(page, *example("plinko-1"), "server-games").startswith("This bet checks out")
        mapper = driver.find_element(By.CSS_SELECTOR, "#checks > li[data-check='mapper']").text
        assert f"{PLINKO}, from the zt-verify program that served this page" in mapper
        verify(page, *example("dice-1"), "server-noop-game")
        assert title() == "This bet checks out, except its outcome"
        # The player's pins hold for the server's packages too; a game without
        # rules has no signer to pin.
        trust(driver, "ab" * 32)
        redrawn(driver).until(lambda d: "no: not used" in games(d)["slot-3x5"])
        assert "no: not used" in games(driver)["plinko-classic"]
        assert title() == "This bet checks out, except its outcome"
        assert verify(page, *example("plinko-1"), "server-game-pinned-out").startswith(
            "This bet's game is not known here")
        # A package the player adds takes the place of the server's game of its id.
        driver.find_element(By.CSS_SELECTOR, "#trusted-keys button").click()
        drop(driver, "package-drop", PLINKO)
        assert "in place of the one of the same id" in package_status(driver, "Added")
        assert "added here" in games(driver)["plinko-classic"]


def test_a_trusted_key_must_look_like_one(fresh):
    driver = fresh.driver
    driver.find_element(By.ID, "trust-key").send_keys("not a key")
    driver.find_element(By.ID, "trust-add").click()
    assert "64 hexadecimal digits" in driver.find_element(By.ID, "trust-status").text
    assert driver.execute_script("return localStorage.getItem('zt-verify.trusted-keys')") is None


def test_the_page_looks_like_a_product(fresh):
    driver = fresh.driver
    shot(fresh, "start")
    assert driver.find_element(By.CSS_SELECTOR, ".brand .product").text == "zt-verify"
    assert re.fullmatch(r"\d+\.\d+\.\d+", driver.find_element(By.ID, "version").text)
    privacy = driver.find_element(By.ID, "privacy").text
    assert privacy.startswith("Nothing leaves this")
    # The file inputs sit inside designed buttons, not the browser's own.
    for box in ("receipt-file", "transcript-file", "package-file"):
        label = driver.find_element(By.ID, box).find_element(By.XPATH, "..")
        assert "file-button" in label.get_attribute("class") and label.text.startswith("Open")
    assert not driver.find_element(By.ID, "engine").is_displayed()
    rows = driver.find_elements(By.CSS_SELECTOR, "#games tbody tr")
    assert len(rows) == 2
    # Times are shown in local time beside UTC.
    assert re.search(r"local time \(UTC[+-]\d\d:\d\d\), \d{4}-\d\d-\d\d \d\d:\d\d:\d\d UTC", rows[0].text)
