"""Reading the game packages on the machine that starts the run, with the checks of
`zt-verify`: the library inspects each package against the --signer keys (so a
refusal gives its exact message before any cluster is involved); the workers then
register them with the same keys."""

import re
from dataclasses import dataclass

import zt_core

from .worker import Package, PackageRefused

_KEY = re.compile(r"[0-9a-fA-F]{64}")


class ArgumentProblem(Exception):
    """A bad argument or an unreadable file (exit code 1)."""


@dataclass
class Registration:
    gdp_id: str | None
    mapper: str | None
    parameters: object
    file: str | None
    signer: str | None

    def as_json(self) -> dict:
        return {"gdp_id": self.gdp_id, "mapper": self.mapper, "parameters": self.parameters,
                "file": self.file, "signer_ed25519": self.signer}


def parse_signer_keys(keys: list) -> list:
    for key in keys:
        if not _KEY.fullmatch(key):
            raise ArgumentProblem(f"--signer {key}: an Ed25519 public key is 64 hexadecimal digits")
    return [key.lower() for key in keys]


# The library's code for a package that no pinned key signed.
_SIGNER_REFUSED = 5


def load_packages(files: list, noop_ids: list, pinned: list):
    """(packages, registrations) in registration order, or ArgumentProblem /
    PackageRefused. Nothing is registered in this process."""
    packages = []
    registrations = []
    for file in files:
        try:
            with open(file, "rb") as package_file:
                data = package_file.read()
        except OSError as error:
            raise ArgumentProblem(f"cannot read {file}: {error.strerror}") from None
        try:
            inspection = zt_core.inspect_package(data, signers=pinned)
        except zt_core.ArgumentError as error:  # an empty file
            raise PackageRefused(file, error.message) from None
        if inspection.code == _SIGNER_REFUSED:
            raise PackageRefused(file, _signer_refusal(inspection.signer_ed25519))
        if inspection.code != 0:
            raise PackageRefused(file, inspection.message or "the package does not register")
        packages.append(Package(file, data))
        registrations.append(Registration(inspection.id, inspection.mapper,
                                          inspection.json.get("parameters"), file,
                                          inspection.signer_ed25519))
    for gdp_id in noop_ids:
        registrations.append(Registration(gdp_id, "noop", None, None, None))
    return packages, registrations


def _signer_refusal(signer) -> str:
    """The library's refusal in the words of the command line, as zt-verify says it."""
    if signer is None:
        return "package is unsigned, but --signer requires a pinned signer"
    return f"package is signed by {signer}, which is not a --signer key"
