#!/usr/bin/env bash
# The application's folders form layers, each using only those below it:
#   util
#   platform, security, media, file_dialogs, the top-level app files' diagnostics and version
#   data
#   models
#   services
#   reports
#   state and the application state (app/app_state*, app/preference_*)
#   ui, and the program's start (app/main*, app/app_view*, app/guarded_application*)
# Prints every include of a higher layer and fails when there is one. Every include directive is
# read, however it is spaced or bracketed, and resolved to the file it names (from the source
# tree's root, or from the including file's folder); an include of the program's own header is
# written one way, #include "app/...", and any other spelling of one is refused too.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

perl -e '
use strict;
use warnings;
use File::Basename qw(dirname);

# The layer of a path below app/, as a number.
sub layer_of {
    local $_ = shift;
    return 0 if m{^app/util/};
    return 1 if m{^app/(?:platform|security|media|file_dialogs)/|^app/diagnostics\.|^app/app_version\.h$};
    return 2 if m{^app/data/};
    return 3 if m{^app/models/};
    return 4 if m{^app/services/};
    return 5 if m{^app/reports/};
    return 6 if m{^app/state/|^app/app_state|^app/preference_};
    return 7;
}

# The path from the tree root that the include names, when it is a file of app/; none otherwise.
sub resolved {
    my ($file, $name) = @_;
    for my $candidate ($name, dirname($file) . "/" . $name) {
        my @parts;
        for my $part (split m{/+}, $candidate) {
            next if $part eq "." || $part eq "";
            if ($part eq "..") { pop @parts; next; }
            push @parts, $part;
        }
        my $path = join "/", @parts;
        return $path if $path =~ m{^app/} && -f $path;
    }
    return undef;
}

my ($spelling, $upward) = (0, 0);
for my $file (@ARGV) {
    open(my $in, "<", $file) or die "$file: $!";
    while (my $line = <$in>) {
        next unless $line =~ /^\s*#\s*include\s*([<"])([^">]+)[">]/;
        my ($bracket, $name) = ($1, $2);
        my $included = resolved($file, $name);
        next unless defined $included;
        if ($bracket ne "\"" || $name ne $included || $line !~ /^#include "/) {
            print STDERR "$file:$.: includes $included written as $bracket$name; write #include \"$included\"\n";
            $spelling = 1;
        }
        if (layer_of($included) > layer_of($file)) {
            print STDERR "$file:$.: includes $included, which is in a higher layer\n";
            $upward = 1;
        }
    }
    close $in;
}
print STDERR "A layer uses only the layers below it (see tools/check-layers.sh).\n" if $upward;
exit($spelling || $upward);
' $(find app -name '*.h' -o -name '*.cpp' | sort)
