#!/usr/bin/env bash
# Fails when libzt_core.so exports any symbol besides the C ABI.
#   check_exports.sh LIBRARY
set -euo pipefail
expected="zt_core_explain_bet
zt_core_free_lines
zt_core_free_repeats
zt_core_free_text
zt_core_inspect_package
zt_core_json_text
zt_core_last_error_message
zt_core_lines_count
zt_core_lines_repeat_keys
zt_core_lines_results
zt_core_lines_text
zt_core_new_repeats
zt_core_register_gdp_package
zt_core_register_gdp_package_pinned
zt_core_register_noop_mapper
zt_core_repeats_add
zt_core_repeats_last_replays
zt_core_repeats_report
zt_core_thread_last_error_message
zt_core_verify_bet
zt_core_verify_lines
zt_core_visible_text"
# Defined dynamic symbols, without the version node the linker adds itself.
actual=$(nm -D --defined-only "$1" | awk '{print $3}' | grep -v '^ZT_\|^$' | sed 's/@.*//' | sort -u)
if [ "$actual" != "$expected" ]; then
  echo "unexpected export list of $1:"
  diff <(echo "$expected") <(echo "$actual") || true
  exit 1
fi
echo "exports: $(echo $actual)"
