# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
"""Lexorant's 52 language codes and the routes between them through Apertium's modes.

A mode translates one Apertium language into another; its name is "source-target", each side an
ISO 639-3 code, and a target may name a variant after "_" ("eng-hbs_SR" writes Serbian,
"es-pt_BR" Brazilian Portuguese). A route is the list of modes that takes a text from the
source language to the target language: one mode where a pair is installed, else a chain of at
most MAX_CHAIN modes through other languages.
"""

from collections import namedtuple

MAX_CHAIN = 3

# Lexorant's code -> the Apertium names it stands for, best first. As a target, only these
# names are accepted; as a source, any variant of their languages is.
LANGUAGES = {
    'en': ('eng',),
    'fr': ('fra',),
    'es': ('spa',),
    'zh-CN': ('zho', 'cmn'),
    'zh-TW': ('zho_Hant', 'cmn_Hant'),
    'pt': ('por', 'por_BR'),
    'de': ('deu',),
    'ru': ('rus',),
    'it': ('ita',),
    'ja': ('jpn',),
    'ko': ('kor',),
    'ar': ('ara',),
    'hi': ('hin',),
    'iw': ('heb',),
    'af': ('afr',),
    'sq': ('sqi',),
    'be': ('bel',),
    'bg': ('bul',),
    'ca': ('cat',),
    'hr': ('hbs_HR', 'hrv'),
    'cs': ('ces',),
    'da': ('dan',),
    'nl': ('nld',),
    'et': ('est',),
    'tl': ('tgl',),
    'fi': ('fin',),
    'gl': ('glg',),
    'el': ('ell',),
    'hu': ('hun',),
    'is': ('isl',),
    'id': ('ind',),
    'ga': ('gle',),
    'lv': ('lav',),
    'lt': ('lit',),
    'mk': ('mkd',),
    'ms': ('zlm', 'msa'),
    'mt': ('mlt',),
    'no': ('nob',),
    'fa': ('fas', 'pes'),
    'pl': ('pol',),
    'ro': ('ron',),
    'sr': ('hbs_SR', 'srp'),
    'sk': ('slk',),
    'sl': ('slv',),
    'sw': ('swa',),
    'sv': ('swe',),
    'th': ('tha',),
    'tr': ('tur',),
    'uk': ('ukr',),
    'vi': ('vie',),
    'cy': ('cym',),
    'yi': ('yid',),
}

# The languages' English names, as the LibreTranslate routes give them.
NAMES = {
    'en': 'English', 'fr': 'French', 'es': 'Spanish', 'zh-CN': 'Chinese (Simplified)',
    'zh-TW': 'Chinese (Traditional)', 'pt': 'Portuguese', 'de': 'German', 'ru': 'Russian',
    'it': 'Italian', 'ja': 'Japanese', 'ko': 'Korean', 'ar': 'Arabic', 'hi': 'Hindi',
    'iw': 'Hebrew', 'af': 'Afrikaans', 'sq': 'Albanian', 'be': 'Belarusian', 'bg': 'Bulgarian',
    'ca': 'Catalan', 'hr': 'Croatian', 'cs': 'Czech', 'da': 'Danish', 'nl': 'Dutch',
    'et': 'Estonian', 'tl': 'Filipino', 'fi': 'Finnish', 'gl': 'Galician', 'el': 'Greek',
    'hu': 'Hungarian', 'is': 'Icelandic', 'id': 'Indonesian', 'ga': 'Irish', 'lv': 'Latvian',
    'lt': 'Lithuanian', 'mk': 'Macedonian', 'ms': 'Malay', 'mt': 'Maltese', 'no': 'Norwegian',
    'fa': 'Persian', 'pl': 'Polish', 'ro': 'Romanian', 'sr': 'Serbian', 'sk': 'Slovak',
    'sl': 'Slovenian', 'sw': 'Swahili', 'sv': 'Swedish', 'th': 'Thai', 'tr': 'Turkish',
    'uk': 'Ukrainian', 'vi': 'Vietnamese', 'cy': 'Welsh', 'yi': 'Yiddish',
}

# Two-letter codes (ISO 639-1) that some mode files use, and their ISO 639-3 codes.
_ISO_639_1 = {
    'af': 'afr', 'an': 'arg', 'ar': 'ara', 'be': 'bel', 'bg': 'bul', 'br': 'bre', 'ca': 'cat',
    'cs': 'ces', 'cy': 'cym', 'da': 'dan', 'de': 'deu', 'el': 'ell', 'en': 'eng', 'eo': 'epo',
    'es': 'spa', 'et': 'est', 'eu': 'eus', 'fa': 'fas', 'fi': 'fin', 'fr': 'fra', 'ga': 'gle',
    'gl': 'glg', 'he': 'heb', 'hi': 'hin', 'hr': 'hrv', 'hu': 'hun', 'id': 'ind', 'is': 'isl',
    'it': 'ita', 'ja': 'jpn', 'ko': 'kor', 'lt': 'lit', 'lv': 'lav', 'mk': 'mkd', 'ms': 'msa',
    'mt': 'mlt', 'nb': 'nob', 'nl': 'nld', 'nn': 'nno', 'no': 'nor', 'oc': 'oci', 'pl': 'pol',
    'pt': 'por', 'ro': 'ron', 'ru': 'rus', 'sc': 'srd', 'sh': 'hbs', 'sk': 'slk', 'sl': 'slv',
    'sq': 'sqi', 'sr': 'srp', 'sv': 'swe', 'sw': 'swa', 'th': 'tha', 'tl': 'tgl', 'tr': 'tur',
    'uk': 'ukr', 'ur': 'urd', 'vi': 'vie', 'yi': 'yid', 'zh': 'zho',
}

# Languages a chain passes through first when several chains are equally short.
_HUBS = ('spa', 'eng', 'cat')

Mode = namedtuple('Mode', 'name source target')


class RouteError(Exception):
    """No route between two codes; the message says why, for the user."""


def iso639_3(name):
    """An Apertium name with its language in three letters: "pt_BR" -> "por_BR"."""
    code, underscore, variant = name.partition('_')
    return _ISO_639_1.get(code, code) + underscore + variant


def language(name):
    """The language of an Apertium name without its variant: "hbs_SR" -> "hbs"."""
    return name.split('_', 1)[0]


def mode_of(name):
    source, target = name.split('-', 1)
    return Mode(name, source, target)


class Router:
    """Finds routes over a fixed set of modes."""

    def __init__(self, mode_names):
        self._edges = {}  # source language -> {target language: [Mode]}
        for name in sorted(mode_names):
            mode = mode_of(name)
            by_target = self._edges.setdefault(language(mode.source), {})
            by_target.setdefault(language(mode.target), []).append(mode)

    def route(self, source_code, target_code):
        """The modes that take a text from source_code to target_code, in order."""
        for code in (source_code, target_code):
            if code not in LANGUAGES:
                raise RouteError('unknown language code "%s"' % code)
        if source_code == target_code:
            raise RouteError('source and target language are the same (%s)' % source_code)
        sources = _languages_of(source_code)
        targets = LANGUAGES[target_code]
        if sources & {language(t) for t in targets}:
            raise RouteError('no installed pair from %s to %s' % (source_code, target_code))
        route = self._shortest(sources, targets)
        if route is None:
            raise RouteError('no installed pair or chain from %s to %s'
                             % (source_code, target_code))
        return route

    def routes(self):
        """Every pair of codes with a route: [(source code, target code, [Mode])]."""
        found = []
        for source_code in LANGUAGES:
            for target_code in LANGUAGES:
                try:
                    found.append((source_code, target_code,
                                  self.route(source_code, target_code)))
                except RouteError:
                    pass
        return found

    def _shortest(self, sources, targets):
        # Breadth first over languages; the last step must end in one of the target names.
        avoid = sources | {language(t) for t in targets}
        frontier = [(src, []) for src in sorted(sources, key=_hub_order)]
        seen = set(sources)
        for _ in range(MAX_CHAIN):
            for lang, path in frontier:
                for target in targets:
                    mode = self._mode_from(lang, target)
                    if mode:
                        return path + [mode]
            next_frontier = []
            for lang, path in frontier:
                for via in sorted(self._edges.get(lang, {}), key=_hub_order):
                    if via in seen or via in avoid:
                        continue
                    seen.add(via)
                    next_frontier.append((via, path + [self._step(lang, via)]))
            frontier = next_frontier
        return None

    def _mode_from(self, source_language, target):
        # A source of any variant will do.
        for mode in self._edges.get(source_language, {}).get(language(target), []):
            if mode.target == target:
                return mode
        return None

    def _step(self, source_language, via):
        # A step inside a chain: the plain language where a pair offers it.
        modes = self._edges[source_language][via]
        plain = [m for m in modes if m.target == via]
        return (plain or modes)[0]


def _languages_of(code):
    return {language(name) for name in LANGUAGES[code]}


def _hub_order(lang):
    return (_HUBS.index(lang) if lang in _HUBS else len(_HUBS), lang)
