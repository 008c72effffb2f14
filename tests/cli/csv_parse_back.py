#!/usr/bin/env python3
"""Reads `dovadude-cli csv --format=rfc4180` and `--format=tsv` back with Python's csv module.

Names and descriptions hold commas, quotes, tabs and other control characters; every row must
come back as the 13 texts of the list: the name and description as written, the other cells as
the viewer's own (padded) export holds them. Tab-separated text quotes nothing: it is read with no
quote character, and a tab or line break inside a text comes back as a space.
"""
import csv
import io
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

BREAKS = re.compile('[\t\n\r\x0b\x0c\x85\u2028\u2029]')
NAMES = ['a,b "q" tab\there', 'vt\x0bff\x0c end', '"quoted"', 'plain', '', 'semi;colon']
DESCRIPTIONS = ['café, "x"', 'tab\tand,comma', '', 'x', '""', '\'']


def table_text():
    lines = ['description="fixture', 'aci_table_available=TRUE',
             'custom_lineweight_display_units=0', 'plot_style{']
    for i, (name, description) in enumerate(zip(NAMES, DESCRIPTIONS)):
        lines += [f' {i}{{', f'  name="{name}', f'  description="{description}',
                  f'  color={-1023475457 + i}', '  lineweight=1', ' }']
    lines += ['}', 'custom_lineweight_table{', ' 0=0.25', '}', '']
    return '\n'.join(lines).encode('cp1252')


def table_file(text):
    header = bytearray(60)
    header[52:56] = struct.pack('<I', len(text))
    return bytes(header) + zlib.compress(text)


def viewer_rows(cli, path):
    """The viewer's export, split by the known name and description, then into its fields of
    26 characters and a comma (the other cells of this table are never longer)."""
    data = subprocess.run([cli, 'csv', path], check=True, capture_output=True).stdout
    lines = data.decode('latin-1').split('\r\n')[1:-1]
    rows = []
    for line, name, description in zip(lines, NAMES, DESCRIPTIONS):
        head = name.ljust(26) + ',' + description.ljust(26) + ','
        assert line.startswith(head), (line, head)
        rest = line[len(head):]
        cells = [rest[i:i + 26] for i in range(0, len(rest), 27)]
        assert all(rest[i + 26] == ',' for i in range(0, len(rest), 27)), line
        rows.append([name, description] + [cell.rstrip(' ') for cell in cells])
    return rows


def main():
    cli = sys.argv[1]
    env = dict(os.environ, LC_ALL='C')  # the table's 8-bit text is read as code page 1252
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, 'fixture.ctb')
        with open(path, 'wb') as out:
            out.write(table_file(table_text()))
        expected = viewer_rows(cli, path)
        assert len(expected) == len(NAMES)
        failures = 0
        for fmt, delimiter, line_end in (('rfc4180', ',', '\r\n'), ('tsv', '\t', '\n')):
            data = subprocess.run([cli, 'csv', '--format=' + fmt, path], check=True,
                                  capture_output=True, env=env).stdout
            text = data.decode('utf-8')
            assert text.endswith(line_end), fmt
            quoting = csv.QUOTE_NONE if fmt == 'tsv' else csv.QUOTE_MINIMAL
            rows = list(csv.reader(io.StringIO(text, newline=''), delimiter=delimiter,
                                   quoting=quoting))
            titles, body = rows[0], rows[1:]
            wanted = [[BREAKS.sub(' ', cell) for cell in row] for row in expected] \
                if fmt == 'tsv' else expected
            if len(titles) != 13 or any(len(row) != 13 for row in body) or body != wanted:
                failures += 1
                print(f'{fmt}: read back\n{rows}\nexpected\n{wanted}', file=sys.stderr)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
