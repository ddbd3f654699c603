#!/usr/bin/env python3
"""Finishes the linked page for installing and for the wire, in its folder:

  - the app's icons drawn from the game's SVG icon at 192 and 512 px, and maskable ones (the
    icon inside the safe circle on the page's background colour);
  - manifest.webmanifest;
  - sw.js, the service worker, with the build's version (named by the files' contents) and
    the list of the page's files;
  - a Brotli (.br) and a gzip (.gz) copy of each file that compresses, for a server to send.

    finish_page.py PAGE_DIR ICON.svg SW_TEMPLATE.js VERSION
"""
import gzip
import hashlib
import json
import pathlib
import shutil
import subprocess
import sys

NAME = 'Vorlix'
DESCRIPTION = 'Four in a row against the computer or a friend, with classic or crazy rules.'
# The splash's sky at its top (assets/art/fondo.svg) and the page's own background.
THEME_COLOUR = '#24105a'
BACKGROUND_COLOUR = '#17133a'
SIZES = (192, 512)
# The page's own files, in the order the page asks for them.
PAGE_FILES = ['index.html', 'index.js', 'index.wasm', 'index.data']
COMPRESSED = ('.html', '.js', '.wasm', '.data', '.webmanifest')
# A maskable icon is cut to any shape inside its middle 80 %: the icon's square takes 64 %, so
# that its rounded corners stay inside that circle.
MASKABLE_SHARE = 0.64


def render(svg_text, size, out):
    subprocess.run(['rsvg-convert', '--width', str(size), '--height', str(size), '--format', 'png',
                    '--output', str(out)], input=svg_text.encode('utf-8'), check=True)
    # A browser fetches every icon of the manifest on the first visit: a palette of 256
    # colours, which the eye cannot tell from the full picture at these sizes, is a third; the
    # lower bound of 55 keeps the first visit under its 600 KB with room for the game to grow.
    subprocess.run(['pngquant', '--force', '--quality=55-80', '--speed=1', '--strip', '--output', str(out), str(out)],
                   check=True)


def maskable(svg_text):
    """The icon as a nested drawing, centred on a full square of the background colour."""
    inner_start = svg_text.index('>', svg_text.index('<svg')) + 1
    inner_end = svg_text.rindex('</svg>')
    head = svg_text[:inner_start]
    view = head.split('viewBox="', 1)[1].split('"', 1)[0]
    offset = 50 * (1 - MASKABLE_SHARE)
    return ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100" width="512" height="512">'
            f'<rect width="100" height="100" fill="{BACKGROUND_COLOUR}"/>'
            f'<svg x="{offset}" y="{offset}" width="{100 * MASKABLE_SHARE}" height="{100 * MASKABLE_SHARE}" '
            f'viewBox="{view}">{svg_text[inner_start:inner_end]}</svg></svg>')


def main():
    if len(sys.argv) != 5:
        sys.exit('usage: finish_page.py PAGE_DIR ICON.svg SW_TEMPLATE.js VERSION')
    page, icon, template, version = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), \
        pathlib.Path(sys.argv[3]), sys.argv[4]
    for tool, package in (('rsvg-convert', 'librsvg2-bin'), ('pngquant', 'pngquant'), ('brotli', 'brotli')):
        if shutil.which(tool) is None:
            sys.exit(f'finish_page: {tool} not found (install Debian\'s {package})')
    svg = icon.read_text(encoding='utf-8')
    icons = []
    for size in SIZES:
        render(svg, size, page / f'icon-{size}.png')
        icons.append({'src': f'icon-{size}.png', 'sizes': f'{size}x{size}', 'type': 'image/png', 'purpose': 'any'})
    # One maskable icon: a launcher scales it down for its own shape.
    render(maskable(svg), SIZES[-1], page / f'icon-maskable-{SIZES[-1]}.png')
    icons.append({'src': f'icon-maskable-{SIZES[-1]}.png', 'sizes': f'{SIZES[-1]}x{SIZES[-1]}', 'type': 'image/png',
                  'purpose': 'maskable'})
    manifest = {
        'name': NAME, 'short_name': NAME, 'description': DESCRIPTION,
        'start_url': './', 'scope': './', 'id': './',
        # A browser that cannot show the page fullscreen falls back to a window of its own.
        'display': 'fullscreen', 'display_override': ['fullscreen', 'standalone'],
        'orientation': 'portrait',
        'theme_color': THEME_COLOUR, 'background_color': BACKGROUND_COLOUR,
        'icons': icons,
    }
    (page / 'manifest.webmanifest').write_text(json.dumps(manifest, indent=2) + '\n', encoding='utf-8')

    files = PAGE_FILES + ['manifest.webmanifest'] + [i['src'] for i in icons]
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode() + b'\0' + (page / name).read_bytes())
    build = f'{version}-{digest.hexdigest()[:12]}'
    sw = template.read_text(encoding='utf-8').replace('@VERSION@', build).replace('@FILES@', json.dumps(files))
    (page / 'sw.js').write_text(sw, encoding='utf-8')

    for name in files + ['sw.js']:
        path = page / name
        if path.suffix not in COMPRESSED + ('.js',):
            continue
        data = path.read_bytes()
        # mtime 0: the same build gives the same bytes
        (page / (name + '.gz')).write_bytes(gzip.compress(data, compresslevel=9, mtime=0))
        subprocess.run(['brotli', '--force', '--quality=11', '--output=' + str(page / (name + '.br')), str(path)],
                       check=True)
    print(f'finish_page: build {build}')


if __name__ == '__main__':
    main()
