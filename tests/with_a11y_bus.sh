#!/usr/bin/env bash
# Runs a command on a private session bus whose accessibility bus says a
# reader listens, as a desktop with a screen reader does: a Qt program's
# bridge to assistive technology then comes up as its event loop starts.
# Sets VELORIN_A11Y_BUS for the command, so a test can tell that a bridge
# must come up. Needs an X display (Qt's bridge is the X11 platform's) and
# the Debian packages dbus and at-spi2-core.
#
#   tests/with_a11y_bus.sh COMMAND [ARGUMENT...]
set -euo pipefail

if [[ -z ${VELORIN_A11Y_BUS:-} ]]; then
    # The bus, and the accessibility bus it starts on demand, end with the
    # command.
    VELORIN_A11Y_BUS=1 exec dbus-run-session -- "$0" "$@"
fi
dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null
exec "$@"
