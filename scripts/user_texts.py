#!/usr/bin/env python3
"""Lists the texts a seller reads that are written as QStringLiteral instead of tr().

The studio writes every user text as tr("…"): a QObject class's own tr(), QObject::tr()
elsewhere, or a file's tr() over QCoreApplication::translate where it keeps a context.
QStringLiteral is for keys, names, formats, style sheets and messages for developers.
Exits 1 when a literal looks like Spanish text (accents, ¿¡, several words or one
capitalised word) and is none of those.
"""
import re
import subprocess
import sys

FOLDERS = ['src/studio_app', 'src/ui', 'src/live', 'src/core']
# Files whose literals are data, not texts: shortcut key names kept in the preferences, font
# families, the generated style sheet, product names and developer messages.
SKIP_FILES = {
    'src/studio_app/prefs/shortcuts.cpp', 'src/ui/theme/fonts.h', 'src/ui/theme/theme.cpp',
    'src/core/session.cpp', 'src/core/error_text.cpp', 'src/core/json_read.cpp',
    'src/live/live_api.cpp', 'src/studio_app/root/missing_config_app.cpp',
    'src/studio_app/root/studio_app.cpp',
}
BRAND = {'Zolvo', 'Zolvo ', 'Zo', 'Zolvo Studio', ' Studio', 'Studio'}
UNITS = {' dB', ' Mbps', ' p.p.', '— Mbps'}
LOWER_WORDS = {'minuto', 'minutos', 'hora', 'horas'}
DEVELOPER = re.compile(r'is missing|is not |did not |no media layer|no room client|^Exception$|'
                       r'The answer')
LITERAL = re.compile(r'QStringLiteral\("((?:[^"\\]|\\.)*)"\)')


def is_text(t):
    if t in LOWER_WORDS:
        return True
    if t in BRAND or t in UNITS or '{' in t or 'MMM' in t or DEVELOPER.search(t):
        return False
    # Date formats and column lists of backend reads are formats, not texts.
    if re.search(r'yyyy|HH:mm', t) or ('_' in t and re.fullmatch(r'[a-z_]+(,\s*[a-z_]+)+', t)):
        return False
    if not re.search(r'[A-Za-zÁÉÍÓÚáéíóúñÑ]{2,}', t):
        return False
    return (bool(re.search(r'[^\x00-\x7F]', t)) or ' ' in t
            or bool(re.fullmatch(r'[A-ZÁÉÍÓÚ¿¡][a-záéíóúñ]+', t)))


def main():
    files = subprocess.check_output(['git', 'ls-files', *FOLDERS], text=True).split()
    found = 0
    for f in files:
        if not f.endswith(('.h', '.cpp')) or f in SKIP_FILES:
            continue
        for number, line in enumerate(open(f, encoding='utf-8'), 1):
            # Record names of the JSON readers name a record in developer messages; a line
            # marked "sent as it is" holds a value the backend keeps, not a text shown.
            if 'RowReader' in line or 'sent as it is' in line:
                continue
            for m in LITERAL.finditer(line):
                if is_text(m.group(1)):
                    print(f'{f}:{number}: write "{m.group(1)}" as tr()')
                    found += 1
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
