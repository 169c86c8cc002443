#!/usr/bin/python3
# Dumps a dBase table without memo fields with the independent dbfread reader, in dbf-dump's line
# format (record numbers count the live rows; use it on tables without deleted rows).
import sys
from dbfread import DBF

def fmt(field, v):
    if v is None:
        return ""
    if field.type == "C":
        return v.rstrip(" ")
    if field.type in "NF":
        if isinstance(v, float) and v.is_integer():
            return str(int(v))
        return repr(v) if isinstance(v, float) else str(v)
    if field.type == "D":
        return v.isoformat()
    if field.type == "L":
        return "T" if v else "F"
    return str(v)

table = DBF(sys.argv[1], encoding="cp850", ignore_missing_memofile=True)
out = sys.stdout.buffer
for n, rec in enumerate(table, start=1):
    line = [str(n)] + [fmt(f, rec[f.name]) for f in table.fields]
    out.write(("\t".join(line) + "\n").encode("utf-8"))
