#!/usr/bin/env bash
# Builds the libFuzzer targets with Clang (ASan + UBSan) and runs each for a while.
#   tests/fuzz/run_fuzzers.sh [SECONDS_PER_TARGET]     (default 30)
# The targets run side by side, so the wall time is about SECONDS plus the build.
#   BUILD_DIR      fuzz build folder (default build/fuzz)
#   CONTENT_DIR    generated sample content (a build's content/ folder) to seed from;
#                  default: the first of build/ci, build/test, build*/ that has it
#   FUZZ_WORK_DIR  keeps the corpora there, so a later run goes on from them
#   FUZZ_TARGETS   subset, e.g. "records script"
#   FUZZ_ARGS      extra libFuzzer flags
#   CXX_FUZZ, CC_FUZZ   the compilers (default clang++, clang)
#   FUZZ_JOBS      build jobs (default: every core)
# Fails on any crash, leak, timeout or out-of-memory, and names the reproducer; replay one
# with: $BUILD_DIR/tests/fuzz/fuzz_<target> <file>
set -uo pipefail
cd "$(dirname "$0")/../.."
SECONDS_PER_TARGET=${1:-30}
BUILD_DIR=${BUILD_DIR:-build/fuzz}
TARGETS=${FUZZ_TARGETS:-records week_pack scene script}
CXX_FUZZ=${CXX_FUZZ:-clang++}
CC_FUZZ=${CC_FUZZ:-clang}
start=$(date +%s)

echo "fuzz: configuring $BUILD_DIR ($CXX_FUZZ)"
mkdir -p "$BUILD_DIR"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_C_COMPILER="$CC_FUZZ" -DCMAKE_CXX_COMPILER="$CXX_FUZZ" \
  -DBRIVO_FUZZ=ON -DBRIVO_CONTENT=OFF -DBRIVO_BENCH=OFF -DBRIVO_WERROR=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g" \
  "-DBRIVO_ONLY=src/engine;src/engine/xml;src/packs;src/content;src/core;src/components;src/screens;src/games;src/app;tests/fuzz" \
  >"$BUILD_DIR/fuzz-configure.log" 2>&1 || { cat "$BUILD_DIR/fuzz-configure.log"; exit 1; }
echo "fuzz: building"
bins=()
for t in $TARGETS; do bins+=("fuzz_$t"); done
cmake --build "$BUILD_DIR" -j "${FUZZ_JOBS:-$(nproc)}" --target "${bins[@]}" || exit 1
built=$(date +%s)

# Generated content to seed from (records, packs); without it only committed files seed.
if [[ -z "${CONTENT_DIR:-}" ]]; then
  for c in build/ci/content build/test/content build/*/content build*/content; do
    if [[ -d "$c/resources/WeekPacks" ]]; then CONTENT_DIR=$c; break; fi
  done
fi
if [[ -n "${CONTENT_DIR:-}" && -d "$CONTENT_DIR/resources" ]]; then
  CONTENT_DIR=$(cd "$CONTENT_DIR" && pwd)
  echo "fuzz: seeding from $CONTENT_DIR"
else
  CONTENT_DIR=""
  echo "fuzz: no generated content found; seeding from committed files only"
fi

if [[ -n "${FUZZ_WORK_DIR:-}" ]]; then
  WORK=$FUZZ_WORK_DIR
  keep_work=1
else
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/brivo-fuzz.XXXXXX")
  keep_work=0
fi
mkdir -p "$WORK"
WORK=$(cd "$WORK" && pwd)

# seeds/<target>: rebuilt every run; corpus/<target>: what the fuzzer adds (kept in FUZZ_WORK_DIR).
prepare_seeds() {
  local t=$1 s="$WORK/seeds/$1"
  rm -rf "$s"
  mkdir -p "$s" "$WORK/corpus/$t" "$WORK/artifacts/$t"
  case $t in
    records)
      cp tests/content/golden/*.xml "$s/" 2>/dev/null
      if [[ -n "$CONTENT_DIR" ]]; then
        find "$CONTENT_DIR/resources" -name '*.xml' | while read -r f; do
          cp "$f" "$s/$(echo "${f#"$CONTENT_DIR"/}" | tr / _)"
        done
      fi
      ;;
    week_pack)
      if [[ -n "$CONTENT_DIR" ]]; then
        # A few whole packs; the small archives below are where mutations pay off.
        find "$CONTENT_DIR/server" -type f 2>/dev/null | sort | sed -n '1p;$p' | while read -r f; do
          cp "$f" "$s/pack_$(basename "$f")"
        done
      fi
      python3 - "$s" "$CONTENT_DIR" <<'EOF' || echo "fuzz: no python3, small archives skipped"
import glob, os, sys, zipfile
out, content = sys.argv[1], sys.argv[2]
files = []
if content:
    week = sorted(glob.glob(os.path.join(content, "resources/WeekPacks/*")))[:1]
    for w in week:
        for f in sorted(glob.glob(os.path.join(w, "**/*.xml"), recursive=True)):
            files.append((os.path.relpath(f, w), open(f, "rb").read()))
        pngs = sorted(glob.glob(os.path.join(w, "**/*.png"), recursive=True), key=os.path.getsize)[:1]
        for f in pngs:
            files.append((os.path.relpath(f, w), open(f, "rb").read()))
if not files:
    files = [("week_01.xml", open("tests/content/golden/completed_fresh.xml", "rb").read()),
             ("Path/background.png", b"\x89PNG\r\n\x1a\n")]
for method, tag in ((zipfile.ZIP_STORED, "stored"), (zipfile.ZIP_DEFLATED, "deflated")):
    with zipfile.ZipFile(os.path.join(out, "small_%s.zip" % tag), "w", method) as z:
        z.writestr("Path/", b"")
        for name, data in files:
            z.writestr(name, data)
with zipfile.ZipFile(os.path.join(out, "one_text.zip"), "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("week_01.xml", files[0][1])
EOF
      ;;
    scene)
      cp assets/scenes/*.json "$s/"
      cp tests/engine/fixture/scenes/*.json "$s/" 2>/dev/null
      ;;
    script)
      cp tests/fuzz/seeds/script/* "$s/"
      ;;
  esac
}

# Tokens of the formats, taken from the seeds: element names for records, keys and
# component names for scenes.
make_dict() {
  local t=$1 d="$WORK/$1.dict"
  case $t in
    records) grep -aoh '<[A-Za-z][A-Za-z0-9_]*>' "$WORK/seeds/$t"/* 2>/dev/null | sort -u | sed 's/.*/"&"/' >"$d" ;;
    scene) grep -aoh '"[A-Za-z0-9_./:]*"' "$WORK/seeds/$t"/* 2>/dev/null | sort -u | sed 's/"/\\"/g; s/.*/"&"/' >"$d" ;;
    script) printf '"%s"\n' tap down move drag up key type backspace screenshot gyro wait-scene quit "+" "#" >"$d" ;;
    *) : >"$d" ;;
  esac
  [[ -s "$d" ]] && echo "-dict=$d"
}

failed=()
# The reproducers libFuzzer wrote for a target; true when there is one.
list_artifacts() {
  local t=$1 found=1
  for a in "$WORK/artifacts/$t"/{crash,leak,timeout,oom}-*; do
    [[ -e "$a" ]] || continue
    echo "fuzz: $t: reproducer $a"
    found=0
  done
  return $found
}

# Known crashes first: every committed regression input must pass.
for t in $TARGETS; do
  bin="$BUILD_DIR/tests/fuzz/fuzz_$t"
  reg=(tests/fuzz/regressions/"$t"/*)
  if [[ -e "${reg[0]}" ]]; then
    if ! "$bin" -runs=1 "${reg[@]}" >"$WORK/regressions-$t.log" 2>&1; then
      tail -40 "$WORK/regressions-$t.log"
      failed+=("$t (regression input)")
    fi
  fi
done

export BRIVO_FUZZ_RESOURCES=${CONTENT_DIR:+$CONTENT_DIR/resources}
pids=()
for t in $TARGETS; do
  prepare_seeds "$t"
  dict=$(make_dict "$t")
  len=""
  [[ $t == week_pack ]] && len="-max_len=1048576"  # whole packs are seeds
  echo "fuzz: $t for ${SECONDS_PER_TARGET}s ($(ls "$WORK/seeds/$t" | wc -l) seeds)"
  # shellcheck disable=SC2086 # $len $dict and FUZZ_ARGS split into flags
  # libFuzzer stops by itself; the outer limit only guards against a hang on the way out.
  timeout -k 10 $((SECONDS_PER_TARGET + 60)) "$BUILD_DIR/tests/fuzz/fuzz_$t" -max_total_time="$SECONDS_PER_TARGET" -rss_limit_mb=2048 -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$WORK/artifacts/$t/" $len $dict ${FUZZ_ARGS:-} \
    "$WORK/corpus/$t" "$WORK/seeds/$t" >"$WORK/$t.log" 2>&1 &
  pids+=($!)
done
i=0
for t in $TARGETS; do
  rc=0
  wait "${pids[$i]}" || rc=$?
  i=$((i + 1))
  stats=$(grep -E '^stat::number_of_executed_units' "$WORK/$t.log" | awk '{print $2}')
  cov=$(grep -E '^#[0-9]+' "$WORK/$t.log" | tail -1 | grep -oE 'cov: [0-9]+ ft: [0-9]+')
  if [[ $rc -ne 0 ]] || list_artifacts "$t" >/dev/null; then
    echo "fuzz: $t FAILED (exit $rc); log $WORK/$t.log"
    grep -E 'ERROR: |SUMMARY: |fuzz check failed|runtime error' "$WORK/$t.log" | head -5
    list_artifacts "$t"
    failed+=("$t")
  else
    echo "fuzz: $t ok: ${stats:-?} runs, ${cov:-?}, corpus $(ls "$WORK/corpus/$t" | wc -l)"
  fi
done

end=$(date +%s)
echo "fuzz: build $((built - start))s, fuzzing $((end - built))s, total $((end - start))s"
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz: FAILED: ${failed[*]} (work folder kept: $WORK)"
  echo "fuzz: fix the bug, then commit the reproducer as tests/fuzz/regressions/<target>/<short-name>"
  exit 1
fi
if [[ $keep_work -eq 0 ]]; then rm -rf "$WORK"; fi
echo "fuzz: all targets passed"
