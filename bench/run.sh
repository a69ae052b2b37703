#!/usr/bin/env bash
# Builds velorin_bench (Release), generates the synthetic bookmark exports
# once, runs the text core and the Perl yardstick (bookmarks_ops.pl) on the
# same files, checks on the smallest file that both produce the same text,
# and prints one Markdown table side by side.
#
#   bench/run.sh [--sizes 1,10,100] [--crlf] [--repeat N] [--dir DIR] [--hugepages]
#
# --hugepages backs large allocations of both sides with transparent huge
# pages (glibc.malloc.hugetlb=1), which takes the cost of first touching a
# fresh buffer out of the figures where page faults are expensive (VMs).
# --dir keeps the generated inputs there (and reuses them on the next run);
# by default they live in a temporary folder removed at the end.
# VELORIN_BENCH_BUILD names the build folder (default: build-bench).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${VELORIN_BENCH_BUILD:-$root/build-bench}
sizes=1,10,100
repeat=3
crlf=()
dir=

while (($#)); do
    case $1 in
        --sizes) sizes=$2; shift 2 ;;
        --repeat) repeat=$2; shift 2 ;;
        --dir) dir=$2; shift 2 ;;
        --crlf) crlf=(--crlf); shift ;;
        --hugepages) export GLIBC_TUNABLES=glibc.malloc.hugetlb=1; shift ;;
        *) echo "usage: $0 [--sizes 1,10,100] [--crlf] [--repeat N] [--dir DIR] [--hugepages]" >&2; exit 2 ;;
    esac
done

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELORIN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target velorin_bench >/dev/null
bench=$build/bench/velorin_bench

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dir=${dir:-$work/inputs}

mapfile -t files < <("$bench" --sizes "$sizes" "${crlf[@]}" --dir "$dir" --generate-only)

# Same text from both sides: byte for byte for Delete All Tags and Replace,
# and for the rewrites once the (random) values are masked.
mkdir "$work/dump"
"$bench" --sizes "${sizes%%,*}" "${crlf[@]}" --dir "$dir" --repeat 1 --dump "$work/dump" --tsv >/dev/null
perl "$here/bookmarks_ops.pl" --repeat 1 --dump "$work/dump" "${files[0]}" >/dev/null
mask() { perl -pe 's/((?:ADD_DATE|LAST_MODIFIED)=")\d+"/$1"/gi' "$1"; }
first=$(basename "${files[0]}")
for operation in delete-all-tags replace-all replace-groups rewrite-add-date rewrite-last-modified; do
    cpp=$work/dump/$first.$operation.cpp
    pl=$work/dump/$first.$operation.perl
    if [[ $operation == rewrite-* ]]; then
        cmp -s "$cpp" "${files[0]}" && echo "check: $operation changed nothing" >&2
        cmp -s <(mask "$cpp") <(mask "$pl") || echo "check: $operation differs from Perl" >&2
    else
        cmp -s "$cpp" "$pl" || echo "check: $operation differs from Perl" >&2
    fi
done

"$bench" --sizes "$sizes" "${crlf[@]}" --dir "$dir" --repeat "$repeat" --tsv >"$work/cpp.tsv"
perl "$here/bookmarks_ops.pl" --repeat "$repeat" --tsv "${files[@]}" >"$work/perl.tsv"

# operation, file, bytes, seconds[, peak/text] from each side, joined on
# operation and file in the C++ order.
perl -e '
    my (%perl, @rows);
    open my $p, "<", $ARGV[1] or die; while (<$p>) { chomp; my @f = split /\t/; $perl{"$f[0]\t$f[1]"} = $f[3] }
    open my $c, "<", $ARGV[0] or die;
    print "| operation | file | MB | C++ s | C++ MB/s | Perl s | Perl MB/s | speed-up | C++ peak / text |\n";
    print "|---|---|--:|--:|--:|--:|--:|--:|--:|\n";
    while (<$c>) {
        chomp; my ($op, $file, $bytes, $s, $peak) = split /\t/;
        my $mb = $bytes / 1e6;
        my $pl = $perl{"$op\t$file"};
        # Labelling a UTF-8 row shares the bytes: no measurable time.
        printf "| %s | %s | %.0f | %.4f | %s | %s | %s | %s | %.2f |\n", $op, $file, $mb, $s,
            $s > 0 ? sprintf("%.0f", $mb / $s) : "instant",
            defined $pl ? sprintf("%.4f", $pl) : "-", defined $pl ? sprintf("%.0f", $mb / $pl) : "-",
            defined $pl ? sprintf("%.1fx", $pl / $s) : "-", $peak;
    }
' "$work/cpp.tsv" "$work/perl.tsv"
