# Sourced by scripts/fuzz-smoke.sh and scripts/fuzz-long.sh: configures and builds the fuzz
# targets in build-fuzz (ZELT_FUZZ_DIR overrides) and names them with their input limits.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZELT_FUZZ_DIR:-$root/build-fuzz}
corpus=$root/fuzz/corpus
targets=(fuzz_conversion_run fuzz_label_lines fuzz_display_text fuzz_label_pattern
    fuzz_label_report fuzz_label_subset fuzz_table_diff fuzz_pattern fuzz_csv_translation
    fuzz_po_translation fuzz_json_translation fuzz_word_list fuzz_command_line fuzz_label_marks)
declare -A max_len=([fuzz_conversion_run]=4096 [fuzz_label_lines]=4096 [fuzz_display_text]=1024
    [fuzz_label_pattern]=256 [fuzz_label_report]=4096 [fuzz_label_subset]=4096
    [fuzz_table_diff]=4096 [fuzz_pattern]=256 [fuzz_csv_translation]=4096
    [fuzz_po_translation]=4096 [fuzz_json_translation]=4096 [fuzz_word_list]=4096
    [fuzz_command_line]=1024 [fuzz_label_marks]=4096)

build_fuzzers() {
    local generator=()
    command -v ninja >/dev/null && generator=(-G Ninja)
    [[ -f $build/CMakeCache.txt ]] && generator=()
    cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELT_FUZZ=ON -DZELT_WERROR=ON -DZELT_BUILD_UI=OFF \
        -DZELT_BUILD_BENCH=OFF -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$build" -j "${ZELT_JOBS:-$(nproc)}" --target "${targets[@]}" fuzz_make_corpus
}

# Executions that a finished libFuzzer log reports, summed over its jobs.
executions() {
    grep -h 'stat::number_of_executed_units' "$@" | awk '{sum += $2} END {print sum + 0}'
}

# Moves any crash, leak, timeout or out-of-memory input of a target into build-fuzz/findings.
collect_findings() {
    local from=$1 target=$2 found=0
    mkdir -p "$build/findings"
    for file in "$from"/"$target"-{crash,leak,timeout,oom,slow-unit}-*; do
        [[ -e $file ]] || continue
        mv "$file" "$build/findings/"
        echo "finding: $build/findings/$(basename "$file")" >&2
        found=1
    done
    return $found
}
