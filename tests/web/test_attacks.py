"""`zt-verify serve` under attack, on loopback: requests hidden in the bodies of
refused ones, ambiguous framing, oversized heads and bodies, slow and idle
clients, and stopping while they hang on. Every attack is bounded in size and
time and ends by itself."""
import concurrent.futures
import os
import select
import signal
import socket
import subprocess
import tarfile
import threading
import time
import urllib.parse
import zlib

import pytest

from verifier_server import PLINKO, SLOT, TOOL, VerifierServer

MiB = 1024 * 1024
# Sanitizers change how much memory a process holds and slow it down: the memory
# figures are checked only in the plain builds, the times there with more room.
SANITIZED = bool(os.environ.get("ZT_SANITIZE"))
MEMORY_BOUND_KIB = 64 * 1024
PROMPTLY = 3 if SANITIZED else 1  # seconds for an answer among hostile clients


def connect(server, timeout=10):
    address = urllib.parse.urlsplit(server.url)
    return socket.create_connection((address.hostname, address.port), timeout=timeout)


def host_of(server):
    return urllib.parse.urlsplit(server.url).netloc.encode()


def read_answers(connection, timeout=2):
    """Every byte the server sends until it closes the connection or |timeout| passes."""
    connection.settimeout(timeout)
    received = b""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            data = connection.recv(65536)
        except (socket.timeout, ConnectionResetError):
            break
        if not data:
            break
        received += data
    return received


def split_answers(received):
    """The answers in |received|, in order: (status line, {lower-case name: value}, body)."""
    answers = []
    while b"\r\n\r\n" in received:
        head, _, rest = received.partition(b"\r\n\r\n")
        status, *lines = head.split(b"\r\n")
        headers = dict((name.strip().lower(), value.strip())
                       for name, _, value in (line.partition(b":") for line in lines))
        length = int(headers.get(b"content-length", b"0"))
        answers.append((status, headers, rest[:length]))
        received = rest[length:]
    return answers


def status_lines(received):
    return [status for status, _, _ in split_answers(received)]


def upload_request(host, package):
    return (b"POST /api/packages?file=smuggled HTTP/1.1\r\nHost: " + host +
            b"\r\nContent-Length: " + str(len(package)).encode() + b"\r\n\r\n" + package)


@pytest.fixture(scope="module")
def upload_server():
    with VerifierServer("--gdp", PLINKO, "--allow-package-upload") as running:
        yield running


@pytest.mark.parametrize("pause", [0.3, 0], ids=["body-sent-later", "inner-request-at-4096"])
def test_a_refused_requests_body_never_runs_as_a_request(upload_server, pause):
    host = host_of(upload_server)
    inner = upload_request(host, SLOT.read_bytes())
    # Padding puts the hidden request at byte 4096 of the stream when all is sent at once.
    head_template = (b"POST /api/verify HTTP/1.1\r\nHost: " + host +
                     b"\r\nOrigin: http://evil.example\r\nContent-Type: text/plain\r\n"
                     b"Content-Length: %d\r\n\r\n")
    head = head_template % 0
    padding_length = 4096 - len(head_template % (4096 + len(inner)))
    body = b" " * padding_length + inner
    head = head_template % len(body)
    assert len(head) + padding_length == 4096
    with connect(upload_server) as connection:
        connection.sendall(head)
        if pause:
            time.sleep(pause)
        try:
            connection.sendall(body)
        except (BrokenPipeError, ConnectionResetError):
            pass  # closed after the refusal: the body was never taken as a request
        answers = status_lines(read_answers(connection))
    assert answers[:1] == [b"HTTP/1.1 403 Forbidden"]
    assert len(answers) == 1, answers
    games = upload_server.get("/api/games")[2]
    assert (games["revision"], games["changes"]) == (0, [])
    assert [game["gdp_id"] for game in games["games"]] == ["plinko-classic"]


def test_uploads_turned_off_do_not_run_the_body_either():
    with VerifierServer("--gdp", PLINKO) as server:
        host = host_of(server)
        inner = upload_request(host, SLOT.read_bytes())
        with connect(server) as connection:
            connection.sendall(b"POST /api/packages HTTP/1.1\r\nHost: " + host +
                               b"\r\nContent-Length: " + str(len(inner)).encode() + b"\r\n\r\n")
            time.sleep(0.3)
            try:
                connection.sendall(inner)
            except (BrokenPipeError, ConnectionResetError):
                pass
            answers = status_lines(read_answers(connection))
        assert answers == [b"HTTP/1.1 403 Forbidden"]
        assert server.get("/api/games")[2]["revision"] == 0


def exchange(server, raw, timeout=5):
    """The answers to |raw|, sent on a new connection, and whether the server then
    closed it."""
    with connect(server) as connection:
        try:
            connection.sendall(raw)
        except (BrokenPipeError, ConnectionResetError):
            pass
        received = read_answers(connection, timeout)
        try:
            connection.settimeout(0.2)
            closed = connection.recv(1) == b""
        except socket.timeout:
            closed = False
        except ConnectionResetError:
            closed = True
    return split_answers(received), closed


def hidden_upload(host):
    return upload_request(host, SLOT.read_bytes())


AMBIGUOUS_HEADS = [
    ("two lengths", b"Content-Length: 4\r\nContent-Length: %d\r\n"),
    ("length twice", b"Content-Length: %d\r\nContent-Length: %d\r\n"),
    ("length and chunked", b"Content-Length: %d\r\nTransfer-Encoding: chunked\r\n"),
    ("NUL in a value", b"X-Note: a\x00b\r\nContent-Length: %d\r\n"),
    ("bare CR", b"X-Note: a\rb\r\nContent-Length: %d\r\n"),
    ("line without colon", b"X-Note\r\nContent-Length: %d\r\n"),
    ("folded line", b"X-Note: a\r\n b\r\nContent-Length: %d\r\n"),
]


@pytest.mark.parametrize("fields", [fields for _, fields in AMBIGUOUS_HEADS],
                         ids=[name for name, _ in AMBIGUOUS_HEADS])
def test_ambiguous_framing_gets_400_and_a_close(upload_server, fields):
    host = host_of(upload_server)
    inner = hidden_upload(host)
    lengths = (len(inner),) * fields.count(b"%d")
    raw = (b"POST /api/verify HTTP/1.1\r\nHost: " + host + b"\r\n" + fields % lengths +
           b"\r\n" + inner)
    answers, closed = exchange(upload_server, raw)
    assert [status for status, _, _ in answers] == [b"HTTP/1.1 400 Bad Request"]
    assert answers[0][1][b"connection"] == b"close" and closed
    assert upload_server.get("/api/games")[2]["revision"] == 0


def test_pipelined_requests_are_answered_in_order(upload_server):
    host = host_of(upload_server)
    body = b'{"receipt": {}}'
    raw = (b"GET /api/games HTTP/1.1\r\nHost: " + host + b"\r\n\r\n" +
           b"POST /api/verify HTTP/1.1\r\nHost: " + host + b"\r\nContent-Length: " +
           str(len(body)).encode() + b"\r\n\r\n" + body +
           b"GET / HTTP/1.1\r\nHost: " + host + b"\r\n\r\n" +
           b"GET /nothing HTTP/1.1\r\nHost: " + host + b"\r\nConnection: close\r\n\r\n")
    answers, closed = exchange(upload_server, raw)
    assert [(status, headers[b"content-type"].split(b";")[0]) for status, headers, _ in answers] == [
        (b"HTTP/1.1 200 OK", b"application/json"), (b"HTTP/1.1 400 Bad Request", b"application/json"),
        (b"HTTP/1.1 200 OK", b"text/html"), (b"HTTP/1.1 404 Not Found", b"application/json")]
    assert b'"games"' in answers[0][2] and b"receipt" in answers[1][2]
    assert closed


def gzip_of_zeros(mib, prefix=b""):
    """|prefix| and |mib| MiB of zero bytes, gzip-compressed, built a MiB at a time."""
    compressor = zlib.compressobj(9, zlib.DEFLATED, 31)
    parts = [compressor.compress(prefix)]
    zeros = bytes(MiB)
    parts += [compressor.compress(zeros) for _ in range(mib)]
    parts.append(compressor.flush())
    return b"".join(parts)


def artifact_bomb():
    """A package of about 255 KB whose mapping artifact inflates to 250 MiB."""
    info = tarfile.TarInfo("mapping.wasm")
    info.size = 250 * MiB
    return gzip_of_zeros(250, info.tobuf(format=tarfile.USTAR_FORMAT))


def memory_kib(server, field):
    with open(f"/proc/{server.process.pid}/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise AssertionError(field)


def reset_peak(server):
    with open(f"/proc/{server.process.pid}/clear_refs", "w") as clear:
        clear.write("5")  # VmHWM starts again from the current size


def send_until_answered(server, prefix, filler, limit):
    """Sends |prefix|, then |filler| until an answer comes, the server closes, or
    |limit| bytes are out; the answers."""
    with connect(server) as connection:
        connection.sendall(prefix)
        sent = len(prefix)
        try:
            while sent < limit and not select.select([connection], [], [], 0)[0]:
                connection.sendall(filler)
                sent += len(filler)
        except (BrokenPipeError, ConnectionResetError):
            pass
        return split_answers(read_answers(connection, 5))


def post(server, path, body, fields=b""):
    host = host_of(server)
    raw = (b"POST " + path + b" HTTP/1.1\r\nHost: " + host + b"\r\nContent-Length: " +
           str(len(body)).encode() + b"\r\nConnection: close\r\n" + fields + b"\r\n" + body)
    with connect(server, timeout=60) as connection:
        try:
            connection.sendall(raw)
        except (BrokenPipeError, ConnectionResetError):
            pass
        answers = split_answers(read_answers(connection, 30))
    return [status.split(b" ")[1] for status, _, _ in answers]


def head_bomb(server, prefix, filler):
    return [status for status, _, _ in send_until_answered(server, prefix, filler, 64 * MiB)]


def many_partial_heads(server):
    """200 connections, each holding 30 KiB of a head that never ends."""
    connections = [connect(server) for _ in range(200)]
    for connection in connections:
        connection.sendall(b"GET / HTTP/1.1\r\nX: " + b"a" * 30 * 1024)
    time.sleep(0.5)
    for connection in connections:
        connection.close()
    return [b"held"]


def in_parallel(count, attack):
    with concurrent.futures.ThreadPoolExecutor(max_workers=count) as pool:
        return sorted(set(sum(pool.map(lambda _: attack(), range(count)), [])))


ATTACKS = [
    ("100 MB URL", lambda s: head_bomb(s, b"GET /", b"a" * 65536), [b"HTTP/1.1 414 URI Too Long"]),
    ("one endless header line",
     lambda s: head_bomb(s, b"GET / HTTP/1.1\r\nX: ", b"a" * 65536),
     [b"HTTP/1.1 431 Request Header Fields Too Large"]),
    ("endless small headers",
     lambda s: head_bomb(s, b"GET / HTTP/1.1\r\n", b"X: 1\r\n" * 10000),
     [b"HTTP/1.1 431 Request Header Fields Too Large"]),
    ("200 connections with 30 KiB heads", many_partial_heads, [b"held"]),
    ("absurd Content-Length",
     lambda s: [status for status, _, _ in send_until_answered(
         s, b"POST /api/verify HTTP/1.1\r\nHost: " + host_of(s) +
         b"\r\nContent-Length: 1000000000000\r\n\r\n", b" " * 65536, 16 * MiB)],
     [b"HTTP/1.1 413 Content Too Large"]),
    ("gzip bomb to /api/verify",
     lambda s: post(s, b"/api/verify", gzip_of_zeros(256), b"Content-Encoding: gzip\r\n"),
     [b"413"]),
    ("gzip body to /api/games",
     lambda s: post(s, b"/api/games", gzip_of_zeros(64), b"Content-Encoding: gzip\r\n"),
     [b"405"]),
    ("eight 8 MiB bodies at once",
     lambda s: in_parallel(8, lambda: post(s, b"/api/verify", b" " * (8 * MiB))), None),
    ("eight artifact bombs at once",
     lambda s: in_parallel(8, lambda: post(s, b"/api/packages?file=bomb", ARTIFACT_BOMB)), None),
]
ARTIFACT_BOMB = artifact_bomb()


@pytest.mark.parametrize("attack,expected", [(attack, expected) for _, attack, expected in ATTACKS],
                         ids=[name for name, _, _ in ATTACKS])
def test_bombs_stay_within_the_memory_bound(upload_server, attack, expected):
    assert upload_server.get("/api/games")[0] == 200
    idle = memory_kib(upload_server, "VmRSS")
    reset_peak(upload_server)
    answers = attack(upload_server)
    if expected is not None:
        assert answers == expected
    else:  # each refused as too large for now, too busy, or not a package
        assert set(answers) <= {b"400", b"413", b"422", b"503"}, answers
    peak = memory_kib(upload_server, "VmHWM")
    started = time.monotonic()
    assert upload_server.get("/api/games")[0] == 200
    assert time.monotonic() - started < PROMPTLY
    print(f"peak {peak - idle} KiB above idle")
    if not SANITIZED:
        assert peak - idle < MEMORY_BOUND_KIB, f"{peak - idle} KiB above idle"


def timed_get(server, path="/api/games"):
    started = time.monotonic()
    status = server.get(path)[0]
    return status, time.monotonic() - started


class Crowd:
    """Idle connections (nothing sent) and slow ones (a head sent a byte at a time,
    every 0.3 s), held open until closed or the server drops them."""

    def __init__(self, server, idle, slow):
        self.idle = [connect(server) for _ in range(idle)]
        self.slow = [connect(server) for _ in range(slow)]
        self.head = b"GET /api/games HTTP/1.1\r\nHost: " + host_of(server) + b"\r\n" + b"X" * 1000
        self.dropped = {}
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self._trickle, daemon=True)
        self.thread.start()

    def _trickle(self):
        started = time.monotonic()
        for at in range(len(self.head)):
            for index, connection in enumerate(self.slow):
                if index in self.dropped:
                    continue
                try:
                    connection.sendall(self.head[at:at + 1])
                except OSError:
                    self.dropped[index] = (time.monotonic() - started, b"")
            if self.stopping.wait(0.3) or len(self.dropped) == len(self.slow):
                return

    def wait_until_dropped(self, timeout):
        """(seconds, answer) for each slow connection, as the server ended it."""
        deadline = time.monotonic() + timeout
        started = time.monotonic()
        for index, connection in enumerate(self.slow):
            connection.settimeout(max(0.1, deadline - time.monotonic()))
            try:
                answer = connection.recv(65536)
            except OSError:
                answer = b""
            self.dropped.setdefault(index, (time.monotonic() - started, answer))
        return self.dropped

    def close(self):
        self.stopping.set()
        self.thread.join()
        for connection in self.idle + self.slow:
            connection.close()


def test_idle_and_slow_clients_neither_block_others_nor_stay(upload_server):
    crowd = Crowd(upload_server, idle=100, slow=40)
    try:
        time.sleep(0.5)
        for path in ("/api/games", "/", "/index.html"):
            status, seconds = timed_get(upload_server, path)
            assert status == 200 and seconds < PROMPTLY, (path, seconds)
        started = time.monotonic()
        assert post(upload_server, b"/api/verify", b"{}") == [b"400"]
        assert time.monotonic() - started < PROMPTLY
        # A head must be complete 5 s after its first byte: each slow client is
        # answered 408 and closed, within a second of that.
        dropped = crowd.wait_until_dropped(timeout=7)
        assert len(dropped) == 40
        for seconds, answer in dropped.values():
            assert answer.startswith(b"HTTP/1.1 408 "), answer[:40]
    finally:
        crowd.close()


def test_idle_clients_past_the_connection_cap_make_room(upload_server):
    idle = [connect(upload_server) for _ in range(300)]
    try:
        time.sleep(0.3)
        status, seconds = timed_get(upload_server)
        assert status == 200 and seconds < PROMPTLY
    finally:
        for connection in idle:
            connection.close()


@pytest.mark.parametrize("stop_signal", [signal.SIGINT, signal.SIGTERM], ids=["ctrl-c", "sigterm"])
def test_stops_within_two_seconds_whatever_the_clients_do(stop_signal):
    with VerifierServer("--gdp", PLINKO, "--allow-package-upload") as server:
        crowd = Crowd(server, idle=100, slow=40)
        # One client halfway through a body, one with a long verification running.
        halfway = connect(server)
        halfway.sendall(b"POST /api/verify HTTP/1.1\r\nHost: " + host_of(server) +
                        b"\r\nContent-Length: 1000000\r\n\r\n" + b" " * 1000)
        heavy = b'{"receipt": {"pad": [' + b"0," * (4 * MiB - 50) + b'0]}, "transcript": {}}'
        working = threading.Thread(target=post, args=(server, b"/api/explain", heavy), daemon=True)
        working.start()
        try:
            time.sleep(1)
            started = time.monotonic()
            server.process.send_signal(stop_signal)
            assert server.process.wait(timeout=10) == 0
            assert time.monotonic() - started < 2 * PROMPTLY
            assert server.rest_of_output().endswith("Stopped.\n")
        finally:
            crowd.close()
            halfway.close()


def test_a_non_loopback_listen_needs_the_names_it_is_reached_by():
    done = subprocess.run([TOOL, "serve", "--listen", "0.0.0.0:0"], capture_output=True, text=True,
                          timeout=60)
    assert done.returncode == 1 and "--allow-host" in done.stderr
    with VerifierServer("--allow-host", "Verifier.Test", listen="0.0.0.0:0") as server:
        port = urllib.parse.urlsplit(server.url).port
        for host, origin, status in [(f"verifier.test:{port}", None, 200),
                                     (f"VERIFIER.test:{port}", f"http://VERIFIER.test:{port}", 200),
                                     (f"127.0.0.1:{port}", None, 200),
                                     (f"rebound.example:{port}", None, 403),
                                     (f"verifier.test:{port + 1}", None, 403),
                                     (f"verifier.test:{port}", "http://evil.example", 403)]:
            headers = {"Host": host} | ({"Origin": origin} if origin else {})
            assert server.request("GET", "/api/games", headers=headers)[0] == status, host
