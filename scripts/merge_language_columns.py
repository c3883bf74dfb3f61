#!/usr/bin/env python3
"""Merges translation files into the columns of the language table.

usage: merge_language_columns.py [--table data/language_texts.tsv] [--from DIR]

DIR holds one file per language (dutch.tsv, polish.tsv, french.tsv,
italian.tsv, swedish.tsv, danish.tsv; any may be missing), each line
"number TAB text" in UTF-8. The table's rows keep their order; a row's
column is replaced by the file's text, other columns stay as they were.
Trailing empty columns are left off, so rows without translations keep
their three columns. A number that is not in the table, a text given twice,
a tab in a text or a malformed line stops the merge and the table is not
touched.
"""
import argparse
import os
import sys
import tempfile

LANGUAGES = ["dutch", "polish", "french", "italian", "swedish", "danish"]
FIRST_COLUMN = 3  # number, German, English come first


def read_translations(path):
    texts, errors = {}, []
    with open(path, encoding="utf-8") as f:
        for i, line in enumerate(f, 1):
            line = line.rstrip("\n").rstrip("\r")
            if not line or line.startswith("#"):
                continue
            if "\t" not in line:
                errors.append(f"{path}:{i}: no tab")
                continue
            number, text = line.split("\t", 1)
            if not number.isdigit() or str(int(number)) != number:
                errors.append(f"{path}:{i}: '{number}' is no text number")
            elif "\t" in text:
                errors.append(f"{path}:{i}: tab inside text {number}")
            elif number in texts:
                errors.append(f"{path}:{i}: text {number} given twice")
            else:
                texts[number] = text
    return texts, errors


def merge(table_lines, translations):
    """Returns (new lines, errors)."""
    numbers = set()
    rows = []
    for line in table_lines:
        body = line.rstrip("\n").rstrip("\r")
        if not body or body.startswith("#"):
            rows.append((line, None))
            continue
        cells = body.split("\t")
        numbers.add(cells[0])
        rows.append((line, cells))
    errors = []
    for lang, texts in translations.items():
        for number in texts:
            if number not in numbers:
                errors.append(f"{lang}: text {number} is not in the table")
    if errors:
        return None, errors
    out = []
    for line, cells in rows:
        if cells is None:
            out.append(line)
            continue
        cells = cells + [""] * (FIRST_COLUMN + len(LANGUAGES) - len(cells))
        for i, lang in enumerate(LANGUAGES):
            if lang in translations and cells[0] in translations[lang]:
                cells[FIRST_COLUMN + i] = translations[lang][cells[0]]
        while len(cells) > FIRST_COLUMN and cells[-1] == "":
            cells.pop()
        out.append("\t".join(cells) + "\n")
    return out, []


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--table", default="data/language_texts.tsv")
    parser.add_argument("--from", dest="source", default="/work/wt/lang")
    args = parser.parse_args()
    translations, errors = {}, []
    for lang in LANGUAGES:
        path = os.path.join(args.source, lang + ".tsv")
        if os.path.exists(path):
            translations[lang], e = read_translations(path)
            errors += e
    if not errors:
        with open(args.table, encoding="utf-8", newline="") as f:
            lines, errors = merge(f.readlines(), translations)
    if errors:
        print("\n".join(errors), file=sys.stderr)
        print("nothing merged", file=sys.stderr)
        return 1
    folder = os.path.dirname(os.path.abspath(args.table))
    with tempfile.NamedTemporaryFile("w", encoding="utf-8", newline="", dir=folder, delete=False) as tmp:
        tmp.writelines(lines)
    os.replace(tmp.name, args.table)
    for lang in LANGUAGES:
        if lang in translations:
            print(f"{lang}: {len(translations[lang])} texts merged")
    return 0


if __name__ == "__main__":
    sys.exit(main())
