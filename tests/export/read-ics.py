#!/usr/bin/python3
"""Reads a calendar file with the icalendar package, as a calendar application would, and
prints {uid: [date, summary]} as JSON. Used by the export's tests (native/sync)."""
import json
import sys

import icalendar

with open(sys.argv[1], "rb") as f:
    cal = icalendar.Calendar.from_ical(f.read())
out = {}
for ev in cal.walk("VEVENT"):
    uid = str(ev["UID"])
    if uid in out:
        sys.exit("duplicate UID " + uid)
    start = ev.decoded("DTSTART")
    if hasattr(start, "hour"):
        sys.exit(uid + ": not an all-day date")
    out[uid] = [start.isoformat(), str(ev["SUMMARY"])]
print(json.dumps(out, ensure_ascii=False))
