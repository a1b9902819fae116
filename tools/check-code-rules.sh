#!/usr/bin/env bash
# The rules of ARCHITECTURE.md that the compiler does not enforce, checked on the text of the
# sources: the coroutine rules (g++ 12 and QCoro pitfalls) and failures that leave a trace.
# Each check prints the lines that break its rule; the script fails when any check found one.
# Comments and string literals are blanked before a rule is looked for, and brackets are matched,
# so a rule holds however the code is spaced or wrapped. tools/plant-rule-breaks.sh shows that each
# check finds the forms it is meant to find. (A check over the syntax tree, clang-query, costs
# about five CPU seconds a source: more than CI can spend.)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

read -r -d '' rules <<'PERL' || true
use strict;
use warnings;

# The arguments: each check as "rule<TAB>explanation<TAB>folders" (folders separated by blanks),
# then "--" and the files.
my @checks;
while (@ARGV && $ARGV[0] ne '--') {
    my ($rule, $explanation, $folders) = split /\t/, shift @ARGV;
    push @checks, {rule => $rule, explanation => $explanation, folders => [split ' ', $folders]};
}
shift @ARGV;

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

# The offset just after the identifier or bracketed group that ends at $end (exclusive), going
# back over blanks; the word itself when it is one.
sub word_before {
    my ($text, $at) = @_;
    my $before = substr($text, 0, $at);
    return $before =~ /(\w+)\s*\z/ ? $1 : '';
}

# The offsets of every opening square bracket in the text.
sub brackets_in {
    my ($text) = @_;
    my @at;
    push @at, $-[0] while $text =~ /\[/g;
    return @at;
}

# True when the bracket at $open starts a lambda with captures: not a subscript (it follows no
# name, closing bracket or ">", unless the name is a keyword such as co_await), something between
# the brackets, and after them what only a lambda has there (parameters, template parameters,
# a body, mutable or a trailing return type).
my %keywords = map { $_ => 1 } qw(co_await co_return co_yield return throw case);
sub is_capturing_lambda {
    my ($text, $open) = @_;
    my $before = substr($text, 0, $open);
    $before =~ s/\s+\z//;
    if ($before =~ /(\w+)\z/) {
        return 0 unless $keywords{$1};
    } elsif ($before =~ /[\])>]\z/) {
        return 0;
    }
    my $close = closing($text, $open);
    return 0 if substr($text, $open + 1, $close - $open - 2) !~ /\S/;
    return substr($text, $close) =~ /\A\s*(?:\(|\{|<|mutable\b|->)/;
}

# The parameters of a parameter list (the text between its brackets), split at the commas outside
# brackets, without their default values.
sub parameters_of {
    my ($list) = @_;
    my @parts = ('');
    my $depth = 0;
    for my $c (split //, $list) {
        ++$depth if $c =~ /[(<\[{]/;
        --$depth if $c =~ /[)>\]}]/;
        if ($c eq ',' && $depth == 0) { push @parts, ''; next; }
        $parts[-1] .= $c;
    }
    my @parameters;
    for my $part (@parts) {
        $part =~ s/(?<![=!<>])=(?!=).*//s;
        push @parameters, $part if $part =~ /\S/;
    }
    return @parameters;
}

# What a coroutine may take by reference or plain pointer: what lives for the whole process (the
# application state, the item kinds, string literals) and widgets, which a coroutine watches
# through a QPointer (rule 3).
my %lasting = map { $_ => 1 } qw(AppState ItemKind TableItemKind char QWidget QDialog QFileDialog Navigator);

# The type a reference or pointer parameter refers to, none for a parameter taken by value.
sub borrowed_type {
    my ($parameter) = @_;
    my $type = $parameter;
    1 while $type =~ s/<[^<>]*>//g;
    return undef unless $type =~ /[&*]/;
    $type =~ s/[&*].*//s;
    $type =~ s/\b(?:const|volatile)\b//g;
    return $type =~ /(\w+)\s*\z/ ? $1 : '?';
}

# Every coroutine defined in the text: [offset, parameter list, body]. A function or lambda that
# returns a QCoro::Task (written before its name or after its parameters) and whose body uses
# co_await, co_return or co_yield.
sub coroutines {
    my ($text) = @_;
    my @found;
    my $add = sub {
        my ($at, $open, $after) = @_;
        my $close = closing($text, $open);
        my $rest = substr($text, $close);
        $rest =~ /\A((?:[^;{}]|(<(?:[^<>]++|(?2))*>))*)/;
        my $body_open = $close + length $1;
        return unless substr($text, $body_open, 1) eq '{';
        my $body = substr($text, $body_open, closing($text, $body_open) - $body_open);
        return unless $body =~ /\bco_(?:await|return|yield)\b/;
        push @found, [$at, substr($text, $open + 1, $close - $open - 2), $body];
    };
    while ($text =~ /\bQCoro::Task\s*(<(?:[^<>]++|(?1))*>)?\s*[\w:~]+\s*\(/g) {
        my ($at, $open, $resume) = ($-[0], $+[0] - 1, pos($text));
        $add->($at, $open);
        pos($text) = $resume;
    }
    while ($text =~ /\bauto\s+[\w:~]+\s*\(/g) {
        my ($at, $open, $resume) = ($-[0], $+[0] - 1, pos($text));
        $add->($at, $open) if substr($text, closing($text, $open)) =~ /\A[\s\w&]*->\s*QCoro::Task\b/;
        pos($text) = $resume;
    }
    while ($text =~ /\[/g) {
        my ($open, $resume) = ($-[0], pos($text));
        next unless is_capturing_lambda($text, $open) || substr($text, $open) =~ /\A\[\s*\]/;
        my $after = substr($text, closing($text, $open));
        next unless $after =~ /\A(\s*(?:<(?:[^<>]++|(?-1))*>\s*)?)\(/;
        my $parameters = closing($text, $open) + length $1;
        $add->($open, $parameters) if substr($text, closing($text, $parameters)) =~ /\A[\s\w]*->\s*QCoro::Task\b/;
        pos($text) = $resume;
    }
    return @found;
}

# True when the raw source has the comment saying why a rule is passed over, on the lines from
# $first to $last.
sub marked {
    my ($lines, $first, $last, $mark) = @_;
    $first = 1 if $first < 1;
    return scalar grep { $lines->[$_ - 1] =~ m{//.*\Q$mark\E} } $first .. $last;
}

# The lines found, by rule and place.
my %found;
my $rule;
sub report { my ($file, $line, $lines) = @_; $found{$rule}{"$file:$line"} = "$file:$line: " . $lines->[$line - 1]; }

for my $file (@ARGV) {
    open(my $in, '<', $file) or die "$file: $!";
    local $/;
    my $source = <$in>;
    close $in;
    my @lines = split /\n/, $source, -1;
    my $text = blanked($source);

  for my $check (@checks) {
    $rule = $check->{rule};
    next unless grep { $file eq $_ || index($file, "$_/") == 0 } @{$check->{folders}};
    if ($rule eq 'conditional-await' || $rule eq 'lambda-in-await') {
        while ($text =~ /\bco_await\b/g) {
            my $at = $-[0];
            my $expression = awaited_expression($text, $at);
            my $broken = $rule eq 'conditional-await'
                ? $expression =~ /\?/
                : grep { is_capturing_lambda($expression, $_) } brackets_in($expression);
            report($file, line_at($text, $at), \@lines) if $broken;
        }
    } elsif ($rule eq 'await-in-range-for') {
        while ($text =~ /\bfor\s*\(/g) {
            my $open = $+[0] - 1;
            my $head = substr($text, $open, closing($text, $open) - $open);
            report($file, line_at($text, $open), \@lines)
                if $head !~ /;/ && $head =~ /(?<!:):(?!:).*\bco_await\b/s;
        }
    } elsif ($rule eq 'coroutine-reference') {
        for my $coroutine (coroutines($text)) {
            my ($at, $list) = @$coroutine;
            my $line = line_at($text, $at);
            next if marked(\@lines, $line - 2, $line + ($list =~ tr/\n//), 'Outlives the task:');
            for my $parameter (parameters_of($list)) {
                my $type = borrowed_type($parameter);
                report($file, $line, \@lines) if defined $type && !$lasting{$type};
            }
        }
    } elsif ($rule eq 'unrecorded-catch') {
        while ($text =~ /\bcatch\s*\(/g) {
            my ($at, $open) = ($-[0], $+[0] - 1);
            my $after = closing($text, $open);
            my $caught = substr($text, $open, $after - $open);
            next if $caught =~ /Cancelled\b/;
            my $name = $caught =~ /(\w+)\s*\)\z/ && $caught !~ /\A\(\s*[\w:]+\s*\)\z/ ? $1 : undef;
            pos($text) = $after;
            next unless $text =~ /\G\s*\{/g;
            my $body_open = $+[0] - 1;
            my $body_close = closing($text, $body_open);
            my $body = substr($text, $body_open, $body_close - $body_open);
            pos($text) = $after;
            next if $body =~ /\b(?:reportActionFailure|recordSwallowedFailure|DiagnosticLog::record)\s*\(
                             |\bthrow\s*;|\brethrow_exception\b|\bthrow_with_nested\b|\bcurrent_exception\s*\(/x;
            # An error thrown in its place that carries the caught one's text passes the cause on.
            next if defined $name && $name ne 'std' && $body =~ /\bthrow\b[^;]*\b\Q$name\E\b/;
            next if marked(\@lines, line_at($text, $body_open), line_at($text, $body_close), 'Not recorded:');
            report($file, line_at($text, $at), \@lines);
        }
    } else {
        die "no rule $rule";
    }
  }
}
my $failed = 0;
for my $check (@checks) {
    my $lines = $found{$check->{rule}} or next;
    print STDERR "$check->{explanation}\n";
    for my $key (sort { my @a = split /:/, $a; my @b = split /:/, $b; $a[0] cmp $b[0] || $a[1] <=> $b[1] } keys %$lines) {
        print STDERR "$lines->{$key}\n";
    }
    print STDERR "\n";
    $failed = 1;
}
exit $failed;
PERL

checks=()
# check RULE EXPLANATION FOLDER...: looks for the rule in every C++ source under the folders (or
# in the files named).
check() {
    local rule="$1" explanation="$2"
    shift 2
    checks+=("$rule"$'\t'"$explanation"$'\t'"$*")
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
check coroutine-reference \
    "A coroutine takes a parameter by reference or plain pointer (coroutine rule 2): take it by value (the database as the data::SharedDatabase that AppState holds, app/data/shared_database.h), so that it outlives the task. What lives for the whole process (AppState, the item kinds, string literals) and widgets are the exceptions; another that outlives every task says why in a comment starting \"Outlives the task:\" just above the coroutine." \
    app
check unrecorded-catch \
    "A catch drops the cause: record it (ui::reportActionFailure, recordSwallowedFailure or DiagnosticLog::record), rethrow it, keep it (std::current_exception) or throw an error carrying its text. A catch that deliberately leaves no trace (an expected outcome answered in place, an attempt that is made again) says why in a comment starting \"Not recorded:\" in its body." \
    app/ui app/services app/state app/reports app/app_state*.cpp

find app tests bench tools -name '*.cpp' -o -name '*.h' | sort | xargs perl -e "$rules" "${checks[@]}" --
