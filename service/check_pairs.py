#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks Apertium modes before the service offers them.

Each mode runs in the service's own engine and translates a few texts: everyday sentences of its
source language, a line full of symbols and a text with blank lines, each as lines and as plain
text. A mode passes when every text comes back in time, without the engine failing, with as many
lines as it had and with the symbols that the engine must carry through. Modes that hang or crash on everyday sentences are
the ones this catches.

    check_pairs.py                 checks the modes listed in pairs.txt
    check_pairs.py --all-installed checks every installed mode, to choose new ones
"""

import argparse
import asyncio
import os
import sys
import time

import engine as engine_module
import languages
import server

# Everyday sentences, by ISO 639-3 code.
SENTENCES = {
    'afr': 'Goeie môre. Hoe gaan dit met jou? Ek is lief vir jou, en die kat slaap op die mat.',
    'bel': 'Добрай раніцы. Як справы? Я кахаю цябе, і кот спіць на дыване.',
    'bul': 'Добро утро. Как си? Обичам те, а котката спи на килима.',
    'cat': 'Bon dia. Com estàs? T\'estimo, i el gat dorm a la catifa.',
    'dan': 'God morgen. Hvordan har du det? Jeg elsker dig, og katten sover på måtten.',
    'eng': 'Good morning. How are you? I love you, and the cat sleeps on the mat.',
    'fra': 'Bonjour. Comment allez-vous ? Je t\'aime, et le chat dort sur le tapis.',
    'glg': 'Bos días. Como estás? Quérote, e o gato dorme na alfombra.',
    'hbs': 'Dobro jutro. Kako si? Volim te, a mačka spava na tepihu.',
    'ind': 'Selamat pagi. Apa kabar? Aku cinta kamu, dan kucing tidur di atas tikar.',
    'isl': 'Góðan daginn. Hvernig hefur þú það? Ég elska þig, og kötturinn sefur á mottunni.',
    'ita': 'Buongiorno. Come stai? Ti amo, e il gatto dorme sul tappeto.',
    'mkd': 'Добро утро. Како си? Те сакам, а мачката спие на тепихот.',
    'nld': 'Goedemorgen. Hoe gaat het? Ik hou van je, en de kat slaapt op de mat.',
    'nob': 'God morgen. Hvordan har du det? Jeg elsker deg, og katten sover på matta.',
    'por': 'Bom dia. Como estás? Eu amo-te, e o gato dorme no tapete.',
    'ron': 'Bună dimineața. Ce mai faci? Te iubesc, iar pisica doarme pe covor.',
    'rus': 'Доброе утро. Как дела? Я люблю тебя, и кошка спит на ковре.',
    'slv': 'Dobro jutro. Kako si? Rad te imam, mačka pa spi na preprogi.',
    'spa': 'Buenos días. ¿Cómo estás? Te quiero, y el gato duerme en la alfombra.',
    'swe': 'God morgon. Hur mår du? Jag älskar dig, och katten sover på mattan.',
    'ukr': 'Доброго ранку. Як справи? Я тебе кохаю, і кіт спить на килимі.',
    'zlm': 'Selamat pagi. Apa khabar? Saya cinta awak, dan kucing tidur di atas tikar.',
}

SYMBOLS_LINE = 'A & B < C > D <b>bold</b> "q" 100% 1+1 #7 @me 5*3'
# Symbols that reach the engine as character references and must come back unchanged.
CARRIED_SYMBOLS = '&<>"%+#@*'


def probes(source_language):
    sentence = SENTENCES.get(source_language, SENTENCES['eng'])
    return [
        [sentence],
        sentence.split('. ') + [''],
        [SYMBOLS_LINE],
        ['', sentence, '', '', sentence[:20], ''],
    ]


async def check_mode(mode_file, name, timeout):
    """None when the mode passes, else what went wrong."""
    engine = engine_module.Engine({name: mode_file}, timeout=timeout, idle_seconds=0)
    mode = languages.mode_of(name)
    try:
        for lines in probes(languages.language(mode.source)):
            result = await engine.translate(lines, [mode])
            if len(result) != len(lines):
                return '%d lines came back for %d' % (len(result), len(lines))
            for sent, got in zip(lines, result):
                if sent.strip() and not got.strip():
                    return 'no translation for %r' % sent
            for symbol in CARRIED_SYMBOLS:
                if ''.join(lines).count(symbol) != ''.join(result).count(symbol):
                    return '"%s" did not come through: %r' % (symbol, result)
            # The same lines as plain text.
            text = '\n'.join(lines)
            translated = await engine.translate_text(text, [mode])
            if translated.count('\n') != text.count('\n'):
                return 'plain text: %d line breaks came back for %d' % (
                    translated.count('\n'), text.count('\n'))
            for symbol in CARRIED_SYMBOLS:
                if text.count(symbol) != translated.count(symbol):
                    return 'plain text: "%s" did not come through: %r' % (symbol, translated)
        return None
    except engine_module.EngineError as e:
        return e.reason
    finally:
        engine.close()


async def check(names, modes, timeout, jobs):
    """Checks the modes, jobs of them at a time; gives the number that failed."""
    slots = asyncio.Semaphore(jobs)

    async def one(name):
        async with slots:
            started = time.time()
            problem = await check_mode(modes[name], name, timeout)
            took = time.time() - started
        if problem:
            print('FAIL %-20s %5.1f s  %s' % (name, took, problem), flush=True)
        else:
            print('ok   %-20s %5.1f s' % (name, took), flush=True)
        return problem is not None

    return sum(await asyncio.gather(*(one(name) for name in names)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--all-installed', action='store_true',
                        help='check every installed mode instead of the listed ones')
    parser.add_argument('--pairs-file', default=server.DEFAULT_PAIRS_FILE)
    parser.add_argument('--modes-root', default=server.DEFAULT_MODES_ROOT)
    parser.add_argument('--timeout', type=int, default=20,
                        help='seconds a mode may take for one text (default 20)')
    parser.add_argument('--jobs', type=int, default=os.cpu_count() or 1,
                        help='modes checked at the same time (default: one per processor)')
    parser.add_argument('modes', nargs='*', help='check just these modes')
    args = parser.parse_args()
    server.ensure_utf8_locale()

    installed = engine_module.installed_modes(args.modes_root)
    if args.modes:
        names = args.modes
    elif args.all_installed:
        names = sorted(installed)
    else:
        names = server.read_pairs_file(args.pairs_file)
    missing = [n for n in names if n not in installed]
    for name in missing:
        print('FAIL %-20s not installed' % name)
    names = [n for n in names if n in installed]
    failures = asyncio.run(check(names, installed, args.timeout, args.jobs)) + len(missing)
    print('%d passed, %d failed' % (len(names) + len(missing) - failures, failures))
    return 1 if failures else 0


if __name__ == '__main__':
    os.environ.setdefault('PYTHONDONTWRITEBYTECODE', '1')
    sys.exit(main())
