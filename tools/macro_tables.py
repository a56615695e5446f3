"""Reads the project's tables kept as data: a C++ header's `#define NAME(ROW)` macro
whose every line is one `ROW(...)` (a `/* comment */` may follow it), the form the
C++ includes. Every line of such a table is read; one that is not a row stops the
reader with its file and line, so no row is ever silently left out."""

import re

_START = re.compile(r"#define (\w+)\(ROW\)\s*\\$")
_ROW = re.compile(r"ROW\((?P<fields>[^()]*)\)\s*(?:/\*.*?\*/)?\s*(?P<more>\\?)$")
_FIELD = re.compile(r"\s*('(?:[^'\\]|\\.)'|\"(?:[^\"\\]|\\.)*\"|[\w.]+)\s*(?:,|$)")


class TableError(Exception):
    pass


def _fields(text, where):
    fields = []
    at = 0
    while at < len(text):
        field = _FIELD.match(text, at)
        if not field or field.end() == at:
            raise TableError(f"{where}: not a field at '{text[at:]}'")
        fields.append(field.group(1))
        at = field.end()
    return fields


def value(field):
    """A field as Python: a character literal as its character, a string literal as
    its text, a number as a number (0x... too), a name as its name."""
    if field[0] in "'\"":
        return field[1:-1].encode().decode("unicode_escape")
    try:
        return int(field, 0)
    except ValueError:
        return field


def read(path):
    """{table name: [row as a list of fields, each as `value` gives it]}, in order."""
    tables = {}
    rows = None
    with open(path, encoding="utf-8") as source:
        for number, line in enumerate(source, 1):
            where = f"{path}:{number}"
            text = line.strip()
            if rows is None:
                start = _START.match(text)
                if start:
                    rows = tables.setdefault(start.group(1), [])
                continue
            row = _ROW.match(text)
            if not row:
                raise TableError(f"{where}: a line of a table that is not one ROW(...): {text}")
            rows.append([value(field) for field in _fields(row.group("fields"), where)])
            if not row.group("more"):
                rows = None
    if rows is not None:
        raise TableError(f"{path}: the file ends inside a table")
    return tables


def table(path, name, columns):
    """The rows of one table, each with exactly `columns` fields; none is an error."""
    tables = read(path)
    if name not in tables:
        raise TableError(f"{path}: no table {name}")
    for row in tables[name]:
        if len(row) != columns:
            raise TableError(f"{path}: a row of {name} with {len(row)} fields, not {columns}: {row}")
    if not tables[name]:
        raise TableError(f"{path}: {name} has no rows")
    return tables[name]
