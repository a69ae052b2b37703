#!/usr/bin/perl
# The bookmark text operations written in plain Perl, as the yardstick for
# velorin_bench: Delete All Tags (the same eleven passes in the same order),
# the two Replace All cases and both date rewrites, each timed on a fresh
# copy of every file given.
#
#   perl bookmarks_ops.pl [--repeat N] [--tsv] [--dump DIR] FILE...
#
# --tsv prints "operation<TAB>file<TAB>bytes<TAB>seconds" lines (the best of
# N runs); --dump writes each result to DIR/FILE.OPERATION.perl so it can be
# compared byte for byte with velorin_bench --dump.
use strict;
use warnings;
use File::Basename qw(basename);
use Getopt::Long qw(GetOptions);
use Time::HiRes qw(time);

# Our engine compiles every pattern multi-line with CR, LF and CR LF all as
# line ends, and case-insensitive unless told otherwise: "^" also starts a
# line after a lone CR (but not after a line end that ends the text), and
# "." matches neither CR nor LF unless dot-all is on. Perl's own "^" and "."
# know only LF, so spell those two out.
sub engine_regex {
    my ($pattern, $dot_all) = @_;
    no warnings 'digit';  # the one-digit escapes \x9, \xA and \xD are meant
    my ($out, $in_class) = ('', 0);
    for my $token ($pattern =~ /(\\.|\[|\]|\^|\.|[^\\\[\]^.]+)/gs) {
        if    ($in_class)       { $in_class = 0 if $token eq ']' }
        elsif ($token eq '[')   { $in_class = 1 }
        elsif ($token eq '^')   { $token = '(?:^|(?<=\r)(?!\z))' }
        elsif ($token eq '.')   { $token = '[^\r\n]' unless $dot_all }
        $out .= $token;
    }
    return $dot_all ? qr/$out/ims : qr/$out/im;
}

# Delete All Tags: search pattern, replacement, dot-all. Replacements are
# literal; pass 11's "\x20\x20" is two blanks in our replacement dialect.
my @PASSES = map { [engine_regex($_->[0], $_->[2]), $_->[1]] } (
    ['\x9',                                                    '',     0],
    ['\xA\xA|\xD\xD|<br>',                                     "\t",   0],
    ['\xA|\xD',                                                '',     0],
    ['<script.*?</script>',                                    '',     0],
    ['</th>|</td>|</p>|</h[123456]>',                          "\t",   0],
    ['<.*?>',                                                  '',     1],
    ['&#[0-9]+;|&apos;|&quot;|&copy;|&nbsp;|&lt;|&gt;|&amp;',  '',     0],
    ['\x9',                                                    "\r",   0],
    ['^\x20\x20+?\xD^\x20\x20+?\xD',                           "\r",   0],
    ['\xD\xD+?',                                               "\r",   0],
    ['^\x20\x20+',                                             '  ',   0],
);

sub delete_all_tags {
    my ($text) = @_;
    for my $pass (@PASSES) {
        my ($regex, $replacement) = @$pass;
        $$text =~ s/$regex/$replacement/g;
    }
}

# Replace All, as velorin_bench runs it: once with a literal replacement,
# once with group references ("$1" and "${2}").
my $DATES = engine_regex('ADD_DATE="\d+"', 0);
my $BOTH  = engine_regex('(ADD_DATE|LAST_MODIFIED)="(\d+)"', 0);

sub replace_all    { ${ $_[0] } =~ s/$DATES/ADD_DATE="0"/g }
sub replace_groups { ${ $_[0] } =~ s/$BOTH/$1="${2}000"/g }

# The date rewrite: every NAME="digits" value, the name in any letter case,
# gets a new ten-digit time drawn uniformly from the fixed range.
use constant { LOW => 1134939677, HIGH => 1564271071 };

sub rewrite {
    my ($text, $name) = @_;
    my $span = HIGH - LOW + 1;
    return $$text =~ s/(\Q$name\E=")[0-9]+"/$1 . (LOW + int(rand($span))) . '"'/gie;
}

my @OPERATIONS = (
    ['delete-all-tags',       \&delete_all_tags],
    ['replace-all',           \&replace_all],
    ['replace-groups',        \&replace_groups],
    ['rewrite-add-date',      sub { rewrite($_[0], 'ADD_DATE') }],
    ['rewrite-last-modified', sub { rewrite($_[0], 'LAST_MODIFIED') }],
);

my ($repeat, $tsv, $dump) = (3, 0, undef);
GetOptions('repeat=i' => \$repeat, 'tsv' => \$tsv, 'dump=s' => \$dump)
    and @ARGV
    or die "usage: $0 [--repeat N] [--tsv] [--dump DIR] FILE...\n";

for my $file (@ARGV) {
    open my $in, '<:raw', $file or die "$file: $!\n";
    my $original = do { local $/; <$in> };
    close $in;
    my $bytes = length $original;
    for my $operation (@OPERATIONS) {
        my ($name, $run) = @$operation;
        my ($best, $text);
        for (1 .. $repeat) {
            $text = $original;
            my $start = time;
            $run->(\$text);
            my $seconds = time - $start;
            $best = $seconds if !defined $best || $seconds < $best;
        }
        if (defined $dump) {
            my $path = "$dump/" . basename($file) . ".$name.perl";
            open my $out, '>:raw', $path or die "$path: $!\n";
            print $out $text;
            close $out or die "$path: $!\n";
        }
        if ($tsv) {
            printf "%s\t%s\t%d\t%.6f\n", $name, basename($file), $bytes, $best;
        } else {
            printf "%-22s %-28s %12d bytes %9.3f s %9.1f MB/s\n",
                $name, basename($file), $bytes, $best, $bytes / 1e6 / $best;
        }
    }
}
