#!/usr/bin/env python3
"""LibreOffice Calc reads `dovadude-cli csv --format=rfc4180` and `--format=tsv` as 13 columns.

Usage: csv_libreoffice.py DOVADUDE_CLI SOFFICE

Headless soffice opens each output as a user would: comma separated with double quotes (or tab
separated with no quote character, since tab-separated text quotes nothing), UTF-8, every column
as text, so that "0.2500" stays the cell's text rather than a number. It saves
the sheet again as CSV with every text cell quoted, and Python's csv module reads that back: the
title row and every style's row must hold the list's 13 texts, the names and descriptions with
their commas, quotes, tabs and vertical-tab and form-feed breaks as written (tab-separated: with
those breaks made spaces).
"""
import csv
import os
import signal
import subprocess
import sys
import tempfile

from csv_parse_back import BREAKS, table_file, table_text, viewer_rows

TITLES = ['Name', 'Description', 'Color', 'Enable dithering', 'Convert to grayscale',
          'Use assigned pen #', 'Virtual pen #', 'Screening', 'Linetype', 'Adaptive adjustment',
          'Lineweight', 'Line End Style', 'Line Join Style']
# Import: separator, quote, UTF-8 (76), from line 1, then column/format pairs, 2 being text.
TEXT_COLUMNS = '/'.join(f'{column}/2' for column in range(1, 14))
# Export: comma, quote, UTF-8, from line 1, no column formats, default language, quote all text.
EXPORT = 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true'


def convert(command):
    """Runs soffice and returns what it said; soffice starts a process of its own, so a run
    that hangs is ended as a whole group."""
    with subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          start_new_session=True) as run:
        try:
            return run.communicate(timeout=120)[0]
        except subprocess.TimeoutExpired:
            os.killpg(run.pid, signal.SIGKILL)
            return run.communicate()[0] + '(stopped after 120 s)'


def main():
    cli, soffice = sys.argv[1], sys.argv[2]
    env = dict(os.environ, LC_ALL='C')  # the table's 8-bit text is read as code page 1252
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, 'fixture.ctb')
        with open(path, 'wb') as out:
            out.write(table_file(table_text()))
        expected = [TITLES] + viewer_rows(cli, path)
        # A profile of its own: parallel runs and a user's open LibreOffice do not meet.
        profile = 'file://' + os.path.join(folder, 'profile')
        for fmt, separator, quote, extension in (('rfc4180', 44, 34, '.csv'),
                                                 ('tsv', 9, '', '.tsv')):
            source = os.path.join(folder, fmt + extension)
            with open(source, 'wb') as out:
                subprocess.run([cli, 'csv', '--format=' + fmt, path], check=True, stdout=out,
                               env=env)
            saved = os.path.join(folder, fmt)
            # soffice exits with 0 even where it could not load the file: its output says why.
            said = convert([soffice, '-env:UserInstallation=' + profile, '--headless',
                            f'--infilter=CSV:{separator},{quote},76,1,{TEXT_COLUMNS}',
                            '--convert-to', EXPORT, '--outdir', saved, source])
            try:
                with open(os.path.join(saved, fmt + '.csv'), encoding='utf-8',
                          newline='') as text:
                    rows = list(csv.reader(text))
            except FileNotFoundError:
                print(f'{fmt}: soffice saved nothing\n{said}', file=sys.stderr)
                failures += 1
                continue
            wanted = [[BREAKS.sub(' ', cell) for cell in row] for row in expected] \
                if fmt == 'tsv' else expected
            if any(len(row) != 13 for row in rows) or rows != wanted:
                failures += 1
                print(f'{fmt}: LibreOffice read\n{rows}\nexpected\n{wanted}', file=sys.stderr)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
