#!/usr/bin/env python3
"""Cuts the page's font down to the glyphs the game can show: printable ASCII, every character
of the texts file (all its languages) and every character of a string in the game's sources
(the consent texts are written there). A character the font lacks is an error naming where it
is needed, so that a new text shows as a build error rather than as a blank box.

    subset_font.py FONT.ttf TEXTS.csv SRC_DIR OUT.ttf
"""
import logging
import pathlib
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

# A C++ string literal on one line (the sources keep their texts so).
STRING = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def needed(texts_file, src_dir):
    """{character: first place that needs it}."""
    where = {chr(c): 'printable ASCII' for c in range(0x20, 0x7F)}
    rows = pathlib.Path(texts_file).read_text(encoding='utf-8').splitlines()
    for number, row in enumerate(rows[1:], start=2):
        code = row.split(',', 1)[0]
        for ch in row:
            if ch not in where and ch.isprintable():
                where[ch] = f'{texts_file}:{number} ({code})'
    for path in sorted(pathlib.Path(src_dir).rglob('*.cpp')) + sorted(pathlib.Path(src_dir).rglob('*.h')):
        for number, line in enumerate(path.read_text(encoding='utf-8').splitlines(), start=1):
            for literal in STRING.findall(line):
                for ch in literal:
                    if ord(ch) > 0x7E and ch not in where and ch.isprintable():
                        where[ch] = f'{path}:{number}'
    return where


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__.strip().splitlines()[-1].strip())
    font_file, texts_file, src_dir, out_file = sys.argv[1:]
    where = needed(texts_file, src_dir)
    font = TTFont(font_file)
    cmap = font.getBestCmap()
    missing = sorted((ch for ch in where if ord(ch) not in cmap), key=ord)
    if missing:
        for ch in missing:
            print(f'subset_font: the font has no glyph for {ch!r} (U+{ord(ch):04X}), needed by {where[ch]}',
                  file=sys.stderr)
        sys.exit(1)
    logging.getLogger('fontTools.subset').setLevel(logging.ERROR)  # tables it drops, by design
    options = subset.Options()
    options.layout_features = ['*']  # kerning and the like stay for the kept glyphs
    options.name_IDs = ['*']
    options.notdef_outline = True
    options.hinting = False  # the game's renderer hints by itself (FreeType's auto-hinter)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[ord(ch) for ch in where])
    subsetter.subset(font)
    font.save(out_file)
    print(f'subset_font: {len(where)} characters, {pathlib.Path(out_file).stat().st_size} bytes')


if __name__ == '__main__':
    main()
