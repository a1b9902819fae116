#!/usr/bin/env bash
# The rules of ARCHITECTURE.md that the compiler does not enforce, checked on the text of the
# sources: the coroutine rules (g++ 12 and QCoro pitfalls) and the one failure path of the screens.
# Each check prints the lines that break its rule; the script fails when any check found one.
# Comments and string literals are blanked before a rule is looked for.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

read -r -d '' rules <<'PERL' || true
use strict;
use warnings;

my $rule = shift @ARGV;

# The text with comments, string and character literals blanked (line breaks kept), so that
# offsets and line numbers still match the file.
sub blanked {
    my ($text) = @_;
    $text =~ s{(//[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\2"|"(?:[^"\\\n]|\\.)*"|'(?:[^'\\\n]|\\.)+')}
              { my $m = $1; $m =~ s/[^\n]/ /g; $m }gse;
    return $text;
}

sub line_at { my ($text, $offset) = @_; return 1 + (substr($text, 0, $offset) =~ tr/\n//); }

# The offset just after the bracket that closes the one opening at $open.
sub closing {
    my ($text, $open) = @_;
    my $depth = 0;
    for (my $i = $open; $i < length $text; ++$i) {
        my $c = substr($text, $i, 1);
        ++$depth if $c =~ /[({\[]/;
        --$depth if $c =~ /[)}\]]/;
        return $i + 1 if $depth == 0;
    }
    return length $text;
}

# The full expression around the co_await at $at: back to the statement's start or an unclosed
# bracket, forward to its semicolon, an opening block or an unclosed bracket.
sub awaited_expression {
    my ($text, $at) = @_;
    my ($start, $depth) = ($at, 0);
    while ($start > 0) {
        my $c = substr($text, $start - 1, 1);
        if ($c =~ /[)\]]/) { ++$depth; }
        elsif ($c =~ /[(\[]/) { last if $depth == 0; --$depth; }
        elsif ($c =~ /[;{}]/ && $depth == 0) { last; }
        --$start;
    }
    my $end = $at;
    $depth = 0;
    while ($end < length $text) {
        my $c = substr($text, $end, 1);
        if ($c =~ /[(\[]/ || ($c eq '{' && $depth > 0)) { ++$depth; }
        elsif ($c =~ /[)\]}]/) { last if $depth == 0; --$depth; }
        elsif (($c eq ';' || $c eq '{') && $depth == 0) { last; }
        ++$end;
    }
    return substr($text, $start, $end - $start);
}

my %found;
sub report { my ($file, $line, $lines) = @_; $found{"$file:$line"} = "$file:$line: " . $lines->[$line - 1]; }

for my $file (@ARGV) {
    open(my $in, '<', $file) or die "$file: $!";
    local $/;
    my $source = <$in>;
    close $in;
    my @lines = split /\n/, $source, -1;
    my $text = blanked($source);

    if ($rule eq 'conditional-await' || $rule eq 'lambda-in-await') {
        while ($text =~ /\bco_await\b/g) {
            my $at = $-[0];
            my $expression = awaited_expression($text, $at);
            my $broken = $rule eq 'conditional-await'
                ? $expression =~ /\?/
                : $expression =~ /(?<![\w\])>])\[\s*[^\]\s][^\]]*\]\s*(?:\(|\{|mutable\b|->)/;
            report($file, line_at($text, $at), \@lines) if $broken;
        }
    } elsif ($rule eq 'await-in-range-for') {
        while ($text =~ /\bfor\s*\(/g) {
            my $open = $+[0] - 1;
            my $head = substr($text, $open, closing($text, $open) - $open);
            report($file, line_at($text, $open), \@lines)
                if $head !~ /;/ && $head =~ /(?<!:):(?!:).*\bco_await\b/s;
        }
    } elsif ($rule eq 'database-reference') {
        # Named coroutines, then lambdas that return a task.
        while ($text =~ /\bQCoro::Task\s*(<(?:[^<>]++|(?1))*>)\s*[\w:~]+\s*\(/g) {
            my ($at, $open) = ($-[0], $+[0] - 1);
            my $parameters = substr($text, $open, closing($text, $open) - $open);
            report($file, line_at($text, $at), \@lines) if $parameters =~ /\bAppDatabase\s*[&*]/;
        }
        while ($text =~ /\]\s*(\((?:[^()]++|(?1))*\))\s*(?:mutable\s*)?->\s*QCoro::Task\b/g) {
            my ($at, $parameters) = ($-[0], $1);
            report($file, line_at($text, $at), \@lines) if $parameters =~ /\bAppDatabase\s*[&*]/;
        }
    } elsif ($rule eq 'unrecorded-catch') {
        while ($text =~ /\bcatch\s*\(/g) {
            my ($at, $open) = ($-[0], $+[0] - 1);
            my $after = closing($text, $open);
            my $caught = substr($text, $open, $after - $open);
            next if $caught =~ /Cancelled\b/;
            pos($text) = $after;
            next unless $text =~ /\G\s*\{/g;
            my $body = substr($text, $+[0] - 1, closing($text, $+[0] - 1) - $+[0] + 1);
            pos($text) = $after;
            report($file, line_at($text, $at), \@lines)
                unless $body =~ /\b(?:reportActionFailure|recordSwallowedFailure|DiagnosticLog::record)\s*\(
                                 |\bthrow\s*;|\brethrow_exception\b|=\s*std::current_exception\s*\(/x;
        }
    } else {
        die "no rule $rule";
    }
}
for my $key (sort { my @a = split /:/, $a; my @b = split /:/, $b; $a[0] cmp $b[0] || $a[1] <=> $b[1] } keys %found) {
    print "$found{$key}\n";
}
PERL

failed=0
# check RULE EXPLANATION FOLDER...: looks for the rule in every C++ source under the folders.
check() {
    local rule="$1" explanation="$2"
    shift 2
    local found
    found="$(find "$@" -name '*.cpp' -o -name '*.h' | sort | xargs perl -e "$rules" "$rule")"
    if [[ -n "$found" ]]; then
        printf '%s\n%s\n\n' "$explanation" "$found" >&2
        failed=1
    fi
}

check conditional-await \
    "A co_await shares its expression with a conditional expression (ARCHITECTURE.md, coroutine rule 4): await a task chosen or built beforehand into a named value, and build a conditional argument in a local first." \
    app tests bench tools
check lambda-in-await \
    "A capturing lambda is written inside a co_await expression (coroutine rule 1): make the job, and the task or future made from it, a named local first." \
    app tests bench tools
check await-in-range-for \
    "A range-for awaits in its initialiser (coroutine rule 1: the temporaries of the full-expression): await into a named local first." \
    app tests bench tools
check database-reference \
    "A coroutine takes the database by reference or plain pointer (coroutine rule 2): take the data::SharedDatabase that AppState holds (app/data/shared_database.h), so that the database outlives the task." \
    app
check unrecorded-catch \
    "A catch in a screen drops the cause: record it before showing a sentence (ui::reportActionFailure, recordSwallowedFailure or DiagnosticLog::record), or rethrow it." \
    app/ui

exit "$failed"
