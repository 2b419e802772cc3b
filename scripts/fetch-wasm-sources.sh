#!/usr/bin/env bash
# Fetches the Debian source packages the WebAssembly build compiles from (zlib,
# OpenSSL, ICU, simdjson) into one folder outside the repository, the one the
# wasm preset reads: $ZT_WASM_SOURCES, by default ~/.cache/zt-wasm-sources.
#
# The sources are those of the distribution's main suite, the same versions as
# its binary packages there, from the mirror apt is configured with. A deb-src
# entry for that suite is added when apt has none. Each package is fetched once;
# running the script again does nothing.
#   scripts/fetch-wasm-sources.sh
set -euo pipefail

sources_dir=${ZT_WASM_SOURCES:-$HOME/.cache/zt-wasm-sources}
packages=(zlib openssl icu simdjson)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

# shellcheck disable=SC1091
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")

# configured_mirror: the first Debian archive URI apt uses, in either file format.
configured_mirror() {
  local uri=""
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    uri=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources)
  fi
  if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    uri=$(awk -v suite="$codename" '$1 == "deb" && $3 == suite {print $2; exit}' /etc/apt/sources.list)
  fi
  echo "${uri:-http://deb.debian.org/debian}"
}

# main_suite_version PACKAGE: the source version in the main suite (not -updates
# or -security, whose sources a mirror may not serve).
main_suite_version() {
  apt-cache madison "$1" | awk -v where="$codename/main Sources" -F' [|] ' \
    '$3 ~ where {gsub(/ /, "", $2); print $2; exit}'
}

all_present=true
for package in "${packages[@]}"; do
  [ -f "$sources_dir/$package.version" ] || all_present=false
done
if $all_present; then
  echo "fetch-wasm-sources: sources present in $sources_dir"
  exit 0
fi

deb_src_list=/etc/apt/sources.list.d/zt-wasm-deb-src.sources
if [ -z "$(main_suite_version zlib)" ] && [ ! -f "$deb_src_list" ]; then
  echo "fetch-wasm-sources: adding a deb-src entry for $codename at $(configured_mirror)"
  printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: %s\n' \
    "$(configured_mirror)" "$codename" /usr/share/keyrings/debian-archive-keyring.gpg |
    "${sudo_cmd[@]}" tee "$deb_src_list" >/dev/null
  "${sudo_cmd[@]}" apt-get update -qq
fi

mkdir -p "$sources_dir"
cd "$sources_dir"
for package in "${packages[@]}"; do
  [ -f "$package.version" ] && continue
  version=$(main_suite_version "$package")
  if [ -z "$version" ]; then
    echo "fetch-wasm-sources: apt knows no source of $package in $codename" >&2
    exit 1
  fi
  echo "fetch-wasm-sources: $package $version"
  rm -rf "$package" "$package.download"
  mkdir "$package.download"
  (cd "$package.download" && apt-get source -qq "$package=$version" >/dev/null)
  # apt-get source unpacks into PACKAGE-UPSTREAMVERSION; keep that tree under a fixed name.
  unpacked=$(find "$package.download" -mindepth 1 -maxdepth 1 -type d | head -1)
  mv "$unpacked" "$package"
  rm -rf "$package.download"
  echo "$version" >"$package.version"
done
