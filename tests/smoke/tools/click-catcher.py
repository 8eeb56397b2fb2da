#!/usr/bin/env python3
"""A plain X11 window that writes one line "click X Y" (root coordinates) for every button
press it gets: what lies under KOVA's windows in the click-through tests.

Usage: click-catcher.py OUT_FILE  (writes "ready" once mapped; runs until killed)
"""
import sys

from Xlib import X, display


def main():
    out = open(sys.argv[1], "a", buffering=1)
    d = display.Display()
    screen = d.screen()
    w = screen.root.create_window(0, 0, 800, 600, 0, screen.root_depth, X.InputOutput,
                                  X.CopyFromParent, background_pixel=screen.white_pixel,
                                  event_mask=X.ButtonPressMask | X.StructureNotifyMask)
    w.set_wm_name("click-catcher")
    w.map()
    d.flush()
    while True:
        ev = d.next_event()
        if ev.type == X.MapNotify:
            out.write("ready\n")
        elif ev.type == X.ButtonPress:
            out.write("click %d %d\n" % (ev.root_x, ev.root_y))


if __name__ == "__main__":
    main()
