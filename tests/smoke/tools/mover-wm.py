#!/usr/bin/env python3
"""A tiny window manager that places every window itself and ignores the positions clients
ask for, as some compositors do: each new top-level window is mapped, then moved to a spot of
the manager's choosing; later requests may change a window's size but never its position.

Usage: mover-wm.py READY_FILE  (written once the manager owns the screen; runs until killed)
"""
import sys

from Xlib import X, display, error

SPOT = (173, 96)  # where the manager puts windows, stepping down for each new one
STEP = 24


def main():
    d = display.Display()
    d.set_error_handler(lambda *a: None)  # windows may go away under a request
    root = d.screen().root
    caught = []
    root.change_attributes(event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask,
                           onerror=lambda *a: caught.append(a))
    d.sync()
    if caught:
        sys.exit("mover-wm: another window manager is running")
    with open(sys.argv[1], "w") as f:
        f.write("ready\n")

    spots = {}  # window id -> (x, y)

    def spot_for(win):
        if win.id not in spots:
            spots[win.id] = (SPOT[0], SPOT[1] + STEP * (len(spots) % 8))
        return spots[win.id]

    while True:
        ev = d.next_event()
        try:
            if ev.type == X.MapRequest:
                x, y = spot_for(ev.window)
                ev.window.map()
                d.sync()
                ev.window.configure(x=x, y=y)  # moved after mapping
            elif ev.type == X.ConfigureRequest:
                args = {}
                if ev.value_mask & X.CWWidth:
                    args["width"] = ev.width
                if ev.value_mask & X.CWHeight:
                    args["height"] = ev.height
                if ev.value_mask & X.CWBorderWidth:
                    args["border_width"] = ev.border_width
                if ev.value_mask & (X.CWX | X.CWY):
                    args["x"], args["y"] = spot_for(ev.window)
                if ev.value_mask & X.CWStackMode:
                    args["stack_mode"] = ev.stack_mode
                if args:
                    ev.window.configure(**args)
            elif ev.type == X.DestroyNotify:
                spots.pop(ev.window.id, None)
        except error.XError:
            pass  # the window went away meanwhile
        d.flush()


if __name__ == "__main__":
    main()
