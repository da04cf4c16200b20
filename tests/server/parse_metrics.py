#!/usr/bin/python3
"""Reads a Prometheus text exposition from the file named on the command line with the
prometheus_client package's parser and prints what it understood, one tab-separated line
per family and per sample, with help texts and label values percent-encoded:

    family  NAME  TYPE  HELP
    sample  FAMILY  NAME  LABELS  VALUE

where LABELS is name=value pairs sorted by name and joined by "&". A text the parser
refuses ends the script with status 1 and the parser's message."""
import sys
from urllib.parse import quote

from prometheus_client.parser import text_string_to_metric_families


def encoded(text):
    return quote(text, safe="")


def main():
    with open(sys.argv[1], encoding="utf-8") as exposition:
        text = exposition.read()
    try:
        families = list(text_string_to_metric_families(text))
    except Exception as error:  # the parser raises several kinds for malformed text
        print(f"not a valid exposition: {error!r}", file=sys.stderr)
        return 1
    for family in families:
        print("\t".join(["family", family.name, family.type, encoded(family.documentation)]))
        for sample in family.samples:
            labels = "&".join(f"{encoded(k)}={encoded(v)}" for k, v in sorted(sample.labels.items()))
            print("\t".join(["sample", family.name, sample.name, labels, repr(sample.value)]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
