#!/usr/bin/env bash
# Installs what Orvelin needs on Debian 12 (as root), builds it, then starts the program on
# the sample menu ("run"), runs every test ("test", what CI runs), or runs the fast loop
# ("check": the store, rules, layers and windows of the dev tree, without the services, the
# sanitizer tree and the fuzzers).
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-}
case "$mode" in
  run|test|check) ;;
  *) echo "usage: tools/setup.sh run|test|check" >&2; exit 2 ;;
esac

# Qt Charts draws the sales summary's chart; its CMake package also needs Qt OpenGL's, which
# Debian's qt6-charts-dev does not pull in. The image-format plugins read WebP, TIFF and the
# other picture formats beyond Qt's own, at run time.
packages=(cmake g++ make qt6-base-dev qt6-charts-dev libqt6opengl6-dev libsqlite3-dev libicu-dev
          libxlsxwriter-dev pkg-config libpq-dev
          libgl-dev fonts-liberation2 xdg-utils qt6-image-formats-plugins)
if [ "$mode" = test ]; then
  # A real printer (CUPS' PDF printer), the reports' real readers (LibreOffice), and for the
  # package test a virtual display to start the unpacked program on, keys to press, and the
  # desktop files' validators.
  packages+=(cups cups-bsd cups-client printer-driver-cups-pdf poppler-utils
             libreoffice-writer-nogui libreoffice-calc-nogui
             xvfb openbox xdotool desktop-file-utils appstream file clang
             postgresql-15 postgresql-client-15 locales)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake --preset dev
cmake --build --preset dev -j"$(nproc)"

if [ "$mode" = run ]; then
  exec ./build/orvelin
fi
if [ "$mode" = check ]; then
  exec ctest --preset check
fi

# The program's users run it in the Kazakh locale (a decimal comma): the tests that write
# files other programs read do too, and in CI they fail without it.
if ! locale -a 2>/dev/null | grep -qix 'kk_KZ.utf8'; then
  grep -q '^kk_KZ.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null || echo 'kk_KZ.UTF-8 UTF-8' >>/etc/locale.gen
  locale-gen
fi
# Real print jobs go through CUPS' PDF printer; the rest of the tests need no service. In CI
# the print tests fail when the printer could not be made.
bash tools/start-pdf-printer.sh || echo "warning: no CUPS PDF printer; the print tests will say so"
# The server side of the store runs against a throwaway PostgreSQL cluster, removed at the end;
# in CI its tests fail when the cluster could not be made.
if pg_env=$(bash tools/start-postgres.sh); then
  eval "$pg_env"
  trap '"$ORVELIN_TEST_PG_CTL" stop' EXIT
else
  echo "warning: no PostgreSQL cluster; the server tests will say so"
fi
ctest --preset dev

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer (leaks
# included): any report fails the run.
cmake --preset sanitizers
cmake --build --preset sanitizers -j"$(nproc)"
ctest --preset sanitizers

# The fuzz targets over upper(), like(), the search text and picture files, built with clang,
# libFuzzer, ASan and UBSan, each for 15 seconds from its checked-in corpus: a crash, a leak
# or a broken rule fails the run.
cmake --preset fuzz
cmake --build --preset fuzz -j"$(nproc)"
for target in fuzz_upper fuzz_like fuzz_search fuzz_picture; do
  work=$(mktemp -d)
  QT_QPA_PLATFORM=offscreen UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "build-fuzz/tests/fuzz/$target" -max_total_time=15 -rss_limit_mb=4096 -print_final_stats=0 \
    -artifact_prefix="build-fuzz/$target-" "$work" "tests/fuzz/corpus/$target"
  rm -rf "$work"
done
echo "fuzzing: 4 passed, 0 failed"
