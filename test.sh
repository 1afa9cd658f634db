#!/usr/bin/env bash
# Builds Ostrel and runs its whole test suite.
set -euo pipefail
cd "$(dirname "$0")"
source tools/bootstrap.sh
# Side by side; the tests that must not be (RUN_SERIAL, RESOURCE_LOCK) say so.
ctest --test-dir "$(ostrel_build_dir)" --output-on-failure -j"$(ostrel_test_jobs)" "$@"
