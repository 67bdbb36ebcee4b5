#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz/ and runs each for a bounded time:
#   scripts/fuzz.sh [SECONDS] [TARGET...]   (default: 20 s for each of fuzz/*.cpp's targets)
# Fails when any target crashes, hangs, leaks or runs out of memory, naming the input that did.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_scene_loader fuzz_animator_controller fuzz_scripted_input fuzz_settings_store fuzz_nav_bake fuzz_json)
dir=build-fuzz

cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DHAUNT_FUZZ=ON -DHAUNT_BENCH=OFF >/dev/null
build=("${targets[@]}")
[[ " ${targets[*]} " != *" fuzz_settings_store "* ]] || build+=(settings_seed)
cmake --build "$dir" -j"$(nproc)" --target "${build[@]}"

# Seeds: the shipped files each reader reads, and every input a past run found (tests/fixtures/fuzz/).
seed() {
  local target=$1 seeds=$dir/fuzz/seeds/$1
  rm -rf "$seeds"
  mkdir -p "$seeds"
  case $target in
    fuzz_scene_loader) cp assets/scenes/*.json assets/templates/*.json tests/fixtures/scenes/*.json "$seeds" ;;
    fuzz_animator_controller) cp assets/animators/*.json "$seeds" ;;
    fuzz_scripted_input) cp assets/walkthroughs/*.json tests/fixtures/input_*.json "$seeds" ;;
    fuzz_nav_bake) cp assets/scenes/*.nav "$seeds" ;;
    fuzz_json) find assets tests/fixtures -name '*.json' -exec cp --backup=numbered {} "$seeds" \; ;;
    fuzz_settings_store)
      mkdir "$seeds/store"
      "$dir/fuzz/settings_seed" "$seeds/store"
      mv "$seeds/store/settings.db" "$seeds/settings.db"
      rm -rf "$seeds/store"
      ;;
  esac
  cp tests/fixtures/fuzz/"${target#fuzz_}"_* "$seeds" 2>/dev/null || true
}

failed=()
for target in "${targets[@]}"; do
  seed "$target"
  corpus=$dir/fuzz/corpus/$target
  mkdir -p "$corpus" "$dir/fuzz/crashes"
  dict=()
  case $target in fuzz_settings_store | fuzz_nav_bake) ;; *) dict=(-dict=fuzz/json.dict) ;; esac
  log=$dir/fuzz/$target.log
  echo "fuzz: $target for ${seconds} s"
  if ! UBSAN_OPTIONS=print_stacktrace=1 "$dir/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$dir/fuzz/crashes/$target-" "${dict[@]}" "$corpus" "$dir/fuzz/seeds/$target" \
    >"$log" 2>&1; then
    tail -n 40 "$log"
    grep -h "Test unit written to" "$log" || true
    failed+=("$target")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]} (logs in $dir/fuzz/)" >&2
  exit 1
fi
echo "fuzz: no crash in ${targets[*]}"
