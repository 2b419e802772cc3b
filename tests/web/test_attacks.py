"""`zt-verify serve` under attack, on loopback: requests hidden in the bodies of
refused ones, ambiguous framing, oversized heads and bodies, slow and idle
clients, and stopping while they hang on. Every attack is bounded in size and
time and ends by itself."""
import socket
import time
import urllib.parse

import pytest

from verifier_server import PLINKO, SLOT, VerifierServer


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
