#!/usr/bin/perl
# For the window tests: talks to the X server named by DISPLAY.
#   x11_window.pl find TITLE   prints "ID WIDTH HEIGHT" of the top-level window titled TITLE
#   x11_window.pl close ID     asks window ID to close, as a window manager's close button does
# Exits 1 when there is no such window.
use strict;
use warnings;
use X11::Protocol;

my ($command, $argument) = @ARGV;
die "usage: $0 find TITLE | close ID\n" unless defined $argument;
my $x = X11::Protocol->new();

sub title_of {
    my ($window) = @_;
    for my $name ('_NET_WM_NAME', 'WM_NAME') {
        my ($value) = $x->GetProperty($window, $x->atom($name), 'AnyPropertyType', 0, 1024, 0);
        return $value if defined $value && length $value;
    }
    return '';
}

sub find_window {
    my ($window, $title, $depth) = @_;
    my (undef, undef, @children) = $x->QueryTree($window);
    for my $child (@children) {
        return $child if title_of($child) eq $title;
    }
    return undef if $depth >= 3;
    for my $child (@children) {
        my $found = find_window($child, $title, $depth + 1);
        return $found if defined $found;
    }
    return undef;
}

if ($command eq 'find') {
    my $window = find_window($x->root, $argument, 0);
    exit 1 unless defined $window;
    my %geometry = $x->GetGeometry($window);
    print "$window $geometry{width} $geometry{height}\n";
} elsif ($command eq 'close') {
    my $event = $x->pack_event(
        name => 'ClientMessage', window => $argument, type => $x->atom('WM_PROTOCOLS'), format => 32,
        data => pack('LLLLL', $x->atom('WM_DELETE_WINDOW'), 0, 0, 0, 0));
    $x->SendEvent($argument, 0, 0, $event);
    $x->GetInputFocus(); # a round trip: the event has left before we exit
} else {
    die "unknown command $command\n";
}
