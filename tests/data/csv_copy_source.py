# Reads a zelt CSV export with Python's csv module, checks every source against the JSON export
# of the same table, and writes the CSV again with each source copied into its target.
#   python3 csv_copy_source.py EXPORT.csv EXPORT.json COPY.csv
import csv
import json
import sys

HEADER = ["location", "source", "target", "ID", "fuzzy", "context",
          "translator_comments", "developer_comments"]


def unguarded(field):
    if field.startswith("'") and field.lstrip("'")[:1] in ("=", "+", "-", "@"):
        return field[1:]
    return field


with open(sys.argv[1], newline="", encoding="utf-8") as source:
    rows = list(csv.reader(source))
with open(sys.argv[2], encoding="utf-8") as source:
    texts = {entry["index"]: entry["text"] for entry in json.load(source) if "text" in entry}
if rows[0] != HEADER:
    sys.exit(f"header {rows[0]!r}")
for row in rows[1:]:
    index = int(row[0].rsplit(":", 1)[1])
    if unguarded(row[1]) != texts[index]:
        sys.exit(f"entry {index}: csv reads {row[1]!r}, json {texts[index]!r}")
    row[2] = row[1]
with open(sys.argv[3], "w", newline="", encoding="utf-8") as copy:
    csv.writer(copy).writerows(rows)
print(len(rows) - 1)
