# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
"""Routes from Lexorant's codes through a fixed set of Apertium modes."""

import os
import unittest

import languages
import server
from languages import RouteError, Router

MODES = [
    'eng-spa', 'spa-eng', 'spa-fra', 'fra-spa', 'spa-por', 'spa-por_BR', 'spa-cat', 'cat-ita',
    'eng-hbs', 'eng-hbs_HR', 'eng-hbs_SR', 'hbs-eng', 'hbs-slv', 'slv-hbs_HR', 'mkd-hbs_HR',
    'mkd-hbs_SR', 'mkd-eng', 'mkd-bul', 'bul-mkd', 'dan-nob', 'nob-swe', 'swe-isl', 'isl-eng',
    'ind-zlm', 'zlm-ind', 'afr-nld', 'ron-spa', 'nno-nob', 'nno_e-nno',
]


class Routes(unittest.TestCase):
    def setUp(self):
        self.router = Router(MODES)

    def route(self, source, target):
        return [m.name for m in self.router.route(source, target)]

    def test_routes(self):
        table = [
            ('direct', 'en', 'es', ['eng-spa']),
            ('Serbian output', 'en', 'sr', ['eng-hbs_SR']),
            ('Croatian output', 'en', 'hr', ['eng-hbs_HR']),
            ('Croatian as source', 'hr', 'en', ['hbs-eng']),
            ('Serbian as source', 'sr', 'sl', ['hbs-slv']),
            ('Norwegian is Bokmål', 'da', 'no', ['dan-nob']),
            ('Indonesian to Malay', 'id', 'ms', ['ind-zlm']),
            ('plain Portuguese first', 'es', 'pt', ['spa-por']),
            ('chain of two', 'en', 'fr', ['eng-spa', 'spa-fra']),
            ('chain of three', 'en', 'it', ['eng-spa', 'spa-cat', 'cat-ita']),
            ('chain through a plain step', 'en', 'sl', ['eng-hbs', 'hbs-slv']),
            ('chain ends in the target variant', 'bg', 'sr', ['bul-mkd', 'mkd-hbs_SR']),
            ('source language only', 'ro', 'pt', ['ron-spa', 'spa-por']),
        ]
        for name, source, target, expected in table:
            with self.subTest(name):
                self.assertEqual(self.route(source, target), expected)

    def test_no_route(self):
        table = [
            ('nothing installed', 'en', 'ja', 'no installed pair or chain from en to ja'),
            ('one way only', 'es', 'ro', 'no installed pair or chain from es to ro'),
            ('longer than three', 'no', 'es', 'no installed pair or chain from no to es'),
            ('same Apertium language', 'hr', 'sr', 'no installed pair from hr to sr'),
            ('same code', 'en', 'en', 'source and target language are the same (en)'),
            ('unknown code', 'en', 'xx', 'unknown language code "xx"'),
            ('empty code', '', 'es', 'unknown language code ""'),
            ('Apertium code is no Lexorant code', 'eng', 'spa', 'unknown language code "eng"'),
        ]
        for name, source, target, reason in table:
            with self.subTest(name):
                with self.assertRaises(RouteError) as raised:
                    self.router.route(source, target)
                self.assertEqual(str(raised.exception), reason)

    def test_catalogue_has_52_codes(self):
        self.assertEqual(len(languages.LANGUAGES), 52)
        for code in ('iw', 'tl', 'zh-CN', 'zh-TW', 'no'):
            self.assertIn(code, languages.LANGUAGES)

    def test_pairs_table_marks_chains(self):
        table = server.pairs_table(Router(['eng-spa', 'spa-fra', 'isl-eng']))
        self.assertIn('| en | fr*, es |', table)
        self.assertIn('| is | en, fr*, es* |', table)
        self.assertNotIn('\n| fr |', table)


class ShippedPairs(unittest.TestCase):
    def test_every_listed_mode_names_catalogue_languages(self):
        pairs_file = os.path.join(os.path.dirname(server.__file__), 'pairs.txt')
        names = server.read_pairs_file(pairs_file)
        self.assertGreater(len(names), 40)
        self.assertEqual(len(names), len(set(names)))
        known = {languages.language(n) for codes in languages.LANGUAGES.values() for n in codes}
        for name in names:
            mode = languages.mode_of(name)
            with self.subTest(name):
                self.assertIn(languages.language(mode.source), known)
                self.assertIn(languages.language(mode.target), known)


if __name__ == '__main__':
    unittest.main()
