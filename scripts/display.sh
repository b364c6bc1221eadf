# SPDX-License-Identifier: Zlib
# Whether there is a display for the program's window, asked before anything is installed, so with
# what every Debian has (bash and perl-base) and nothing of X's or Wayland's own. Meant to be
# sourced.

# x_server_answers DISPLAY: whether an X server answers at DISPLAY ([PROTOCOL/][HOST]:N[.SCREEN]),
# where Xlib would look for it: for no host (or unix), the local socket /tmp/.X11-unix/XN, in the
# abstract namespace first as on Linux (what a chroot or a container handed the host's network
# sees), then as a file, then TCP on localhost; for a host (ssh -X names localhost:10), TCP port
# 6000 + N there. A server answers the opening of a connection with its first byte (success,
# failure or a request to authenticate) even to a client without its cookie; a stale socket, a
# closed port or a silent listener is no server.
x_server_answers() {
    perl -MSocket=:DEFAULT,getaddrinfo -e '
        my ($display) = @ARGV;
        $display =~ m{^(?:(\w+)/)?(\[[^\]]*\]|[^:]*):(\d+)(?:\.\d+)?$} or exit 1;
        my ($protocol, $host, $n) = ($1 // "", $2, $3);
        $host =~ s/^\[(.*)\]$/$1/;
        my @tries;
        if ($host eq "" || $host eq "unix" || $protocol eq "unix") {
            push @tries, [AF_UNIX, pack_sockaddr_un("\0/tmp/.X11-unix/X$n")],
                [AF_UNIX, pack_sockaddr_un("/tmp/.X11-unix/X$n")];
            $host = "localhost";
        }
        if ($protocol ne "unix") {
            my ($err, @found) = getaddrinfo($host, 6000 + $n, { socktype => SOCK_STREAM });
            push @tries, map { [$_->{family}, $_->{addr}] } @found unless $err;
        }
        # The connection setup of the X protocol: byte order, version 11.0, no authorization.
        my $setup = pack("a1 x v v v v x2", "l", 11, 0, 0, 0);
        for my $try (@tries) {
            socket(my $s, $try->[0], SOCK_STREAM, 0) or next;
            my $answer = "";
            eval {
                local $SIG{ALRM} = sub { die "silent\n" };
                alarm 5;
                connect($s, $try->[1]) && syswrite($s, $setup) && sysread($s, $answer, 1);
                alarm 0;
            };
            exit 0 if length($answer) == 1 && ord($answer) <= 2;
        }
        exit 1;' "$1"
}

# wayland_socket: the socket that libwayland connects to: WAYLAND_DISPLAY, or wayland-0 where it
# is not set, in XDG_RUNTIME_DIR unless it is a path.
wayland_socket() {
    local name=${WAYLAND_DISPLAY:-wayland-0}
    if [ "${name#/}" != "$name" ]; then echo "$name"; else echo "${XDG_RUNTIME_DIR:-}/$name"; fi
}

# compositor_listens SOCKET: whether a Wayland compositor accepts connections on SOCKET.
compositor_listens() {
    [ -S "$1" ] && perl -MSocket=:DEFAULT,getaddrinfo -e '
        socket(my $s, AF_UNIX, SOCK_STREAM, 0) or exit 1;
        connect($s, pack_sockaddr_un($ARGV[0])) or exit 1;' "$1"
}

# no_display_reason: nothing where the window can be shown (a live X server at DISPLAY, a
# compositor at WAYLAND_DISPLAY, or a video driver named in SDL_VIDEODRIVER, which the user has
# chosen); otherwise why not, as the end of a sentence.
no_display_reason() {
    [ -z "${SDL_VIDEODRIVER:-}" ] || return 0
    local socket reasons=()
    socket=$(wayland_socket)
    if [ -n "${DISPLAY:-}" ]; then
        x_server_answers "$DISPLAY" && return 0
        reasons+=("no X server answers at DISPLAY=$DISPLAY")
    fi
    if [ -n "${WAYLAND_DISPLAY:-}" ]; then
        compositor_listens "$socket" && return 0
        if [ "$socket" = "/$WAYLAND_DISPLAY" ]; then
            reasons+=("WAYLAND_DISPLAY=$WAYLAND_DISPLAY names a socket in XDG_RUNTIME_DIR, which is not set")
        else
            reasons+=("no Wayland compositor listens at $socket (WAYLAND_DISPLAY=$WAYLAND_DISPLAY)")
        fi
    elif [ -z "${DISPLAY:-}" ]; then
        # libwayland's default, where a session left WAYLAND_DISPLAY out.
        [ -z "${XDG_RUNTIME_DIR:-}" ] || ! compositor_listens "$socket" || return 0
        reasons+=("neither DISPLAY nor WAYLAND_DISPLAY is set")
    fi
    echo "${reasons[0]}${reasons[1]:+ and ${reasons[1]}}"
}

# require_display WHAT: stops the script, in one line naming how to name a display, where WHAT (a
# window) has none to show on.
require_display() {
    local reason
    reason=$(no_display_reason)
    [ -n "$reason" ] || return 0
    echo "No display to show $1 on: $reason. Run $0 from a terminal of a desktop session, or name its display, as in DISPLAY=:0 $0 (or WAYLAND_DISPLAY=wayland-0); over ssh, log in with ssh -X." >&2
    exit 1
}
