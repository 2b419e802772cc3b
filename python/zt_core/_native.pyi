# Types of zt_core._native, the package's view of the C interface.
LINES_RESULTS_JSON: int
LINES_FAILURE_ROWS: int

def verify_bet(receipt_json: str, transcript_json: str) -> tuple[int, str]: ...
def explain_bet(receipt_json: str, transcript_json: str) -> tuple[int, str]: ...
def inspect_package(data: bytes, signers: list[str]) -> tuple[int, str]: ...
def register_package(data: bytes, signers: list[str]) -> tuple[int, str]: ...
def register_noop(gdp_id: str) -> tuple[int, str]: ...
def verify_lines(
    data: bytes, first_line_number: int, options: int
) -> list[
    tuple[
        int,
        int,
        int | None,
        str | None,
        str | None,
        str | None,
        str | None,
        bool | None,
        str | None,
        int | None,
        str | None,
        str | None,
        str | None,
        int,
        int,
    ]
]: ...
def verify_lines_summary(
    data: bytes | bytearray | memoryview, first_line_number: int, options: int
) -> tuple[int, int, int, int, int, int, list[tuple[int, str]], bytes, bytes, bytes]: ...
def visible_text(data: bytes) -> tuple[int, str]: ...
def json_text(data: bytes) -> tuple[int, str]: ...

class Repeats:
    def __init__(self) -> None: ...
    def add(self, keys: bytes, line_offset: int) -> list[tuple[int, int]]: ...
    def report(self) -> str: ...
