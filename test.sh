#!/usr/bin/env bash
# Builds Ostrel and runs its whole test suite.
set -euo pipefail
cd "$(dirname "$0")"
source tools/bootstrap.sh
ctest --test-dir build --output-on-failure "$@"
