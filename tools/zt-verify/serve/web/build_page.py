"""Builds the verifier page as one self-contained HTML file: the stylesheet, the
scripts, the icon and the verifier itself (the JavaScript package's zt_core.js and
its zt_core.wasm, compressed) are put inline, so the same file works opened from
disk, from any static host and as served by `zt-verify serve`.

    build_page.py --template index.html --style style.css --icon favicon.svg
                  --version 0.1.0 --out verify.html --policy-out policy.txt
                  --core-script zt_core.js --core-wasm zt_core.wasm
                  text.js verifier.js ... app.js

The page carries its own Content-Security-Policy, which allows exactly its inline
script and stylesheet (by their SHA-256 digests); the same policy goes to
--policy-out for the server to send as a header."""
import argparse
import base64
import gzip
import hashlib
import re
from pathlib import Path

MARKERS = ("@STYLE@", "@SCRIPT@", "@ICON@", "@VERSION@", "@POLICY@")


def digest(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode()).digest()).decode() + "'"


def classic_script(module):
    """zt_core.js, an ES module, as part of the page's one classic script: its
    exports become plain declarations of the shared scope, and the module's own
    address (used only to find zt_core.wasm beside it, which the page never does)
    becomes the page's."""
    script = re.sub(r"^export (?=(?:const|class|function|async function) )", "", module,
                    flags=re.MULTILINE)
    script = script.replace("import.meta.url", "document.baseURI")
    if re.search(r"^\s*(?:export|import)\b|import\.meta", script, flags=re.MULTILINE):
        raise SystemExit("zt_core.js has an import or export the page cannot inline")
    return script


def wasm_constant(wasm):
    """The module's bytes as a script constant: gzip (without a time stamp, so the
    page is the same for the same module) in base64, which the page decompresses
    with DecompressionStream."""
    packed = base64.b64encode(gzip.compress(wasm, 9, mtime=0)).decode()
    return f"const ZT_CORE_WASM_GZIP_BASE64 = '{packed}';\n"


def page_policy(style, script):
    # The page checks bets in the browser. connect-src 'self' lets it fetch the
    # games of the zt-verify server that served it (GET only; it sends no
    # document); from disk or another host it reaches nothing. 'wasm-unsafe-eval'
    # lets it compile its verifier. Images only from data: URLs.
    return "; ".join([
        "default-src 'none'",
        f"script-src {digest(script)} 'wasm-unsafe-eval'",
        f"style-src {digest(style)}",
        "img-src data:",
        "connect-src 'self'",
        "base-uri 'none'",
        "form-action 'none'",
    ])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--template", required=True, type=Path)
    parser.add_argument("--style", required=True, type=Path)
    parser.add_argument("--icon", required=True, type=Path)
    parser.add_argument("--version", required=True)
    parser.add_argument("--out", required=True, type=Path)
    parser.add_argument("--policy-out", required=True, type=Path)
    parser.add_argument("--core-script", required=True, type=Path)
    parser.add_argument("--core-wasm", required=True, type=Path)
    parser.add_argument("scripts", nargs="+", type=Path)
    args = parser.parse_args()

    template = args.template.read_text(encoding="utf-8")
    for marker in MARKERS:
        if marker not in template:
            raise SystemExit(f"{args.template}: {marker} is missing")
    style = "\n" + args.style.read_text(encoding="utf-8")
    # The scripts share one scope, in the order given, inside one strict function,
    # so nothing they declare leaks into the page's global names.
    # The verifier comes first, so every other script can use it.
    if not args.core_wasm.is_file():
        raise SystemExit(f"{args.core_wasm}: no such file; the page needs the WebAssembly build "
                         "(cmake --preset wasm && cmake --build --preset wasm)")
    parts = [f"// zt_core.js\n{classic_script(args.core_script.read_text(encoding='utf-8'))}",
             f"// zt_core.wasm\n{wasm_constant(args.core_wasm.read_bytes())}"]
    parts += [f"// {path.name}\n{path.read_text(encoding='utf-8')}" for path in args.scripts]
    script = "\n(() => {\n'use strict';\n" + "\n".join(parts) + "\n})();\n"
    script = script.replace("@VERSION@", args.version)
    for text in (style, script):
        if "</" in text:
            raise SystemExit("an inline stylesheet or script may not contain '</'")
    icon = "data:image/svg+xml;base64," + base64.b64encode(args.icon.read_bytes()).decode()
    policy = page_policy(style, script)

    values = {"@STYLE@": style, "@SCRIPT@": script, "@ICON@": icon,
              "@VERSION@": args.version, "@POLICY@": policy}
    # One pass over the template, so nothing inserted is scanned for markers again.
    page = re.sub("|".join(MARKERS), lambda match: values[match.group(0)], template)
    args.out.parent.mkdir(parents=True, exist_ok=True)
    write_if_changed(args.out, page)
    write_if_changed(args.policy_out, policy)


def write_if_changed(path, text):
    """Rewrites |path| only when its content changes, so an unchanged page does not
    rebuild what embeds it."""
    if not path.exists() or path.read_text(encoding="utf-8") != text:
        path.write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
