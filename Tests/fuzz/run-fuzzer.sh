#!/usr/bin/env bash
# Runs one libFuzzer harness for $TARVO_FUZZ_SECONDS seconds (20 by default)
# from its seeds, with a corpus folder of this run alone. An input that makes
# it fail is kept in the current folder as crash-*, leak-* or timeout-*.
set -euo pipefail
fuzzer="$1"
seeds="$2"
corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
"$fuzzer" -max_total_time="${TARVO_FUZZ_SECONDS:-20}" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$PWD/$(basename "$fuzzer")-" -print_final_stats=1 "$corpus" "$seeds"
