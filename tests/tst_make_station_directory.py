#!/usr/bin/env python3
"""The merge rules of tools/make-station-directory, and the inputs it refuses
with a message naming the station (run by CTest as tst_make_station_directory)."""

import importlib.machinery
import importlib.util
import pathlib
import unittest
from unittest import mock

SCRIPT = pathlib.Path(__file__).resolve().parent.parent / "tools" / "make-station-directory"
loader = importlib.machinery.SourceFileLoader("make_station_directory", str(SCRIPT))
module_spec = importlib.util.spec_from_loader(loader.name, loader)
tool = importlib.util.module_from_spec(module_spec)
loader.exec_module(tool)


class Merge(unittest.TestCase):
    # name, the list's stations, the earlier ones, WEAKER's entries, the merged stations, a word of the report
    CASES = [
        ("the same station in both", {875: "Radio A"}, {875: "Radio A"}, {}, {875: "Radio A"}, None),
        ("two names on one frequency: the earlier, checked one wins",
         {875: "Radio A"}, {875: "Radio B"}, {}, {875: "Radio B"}, "won over list"),
        ("two names on one frequency, the earlier given from memory: the list wins",
         {875: "Radio A"}, {875: "Radio B"}, {("X", "87.5"): "from memory"}, {875: "Radio A"}, "from memory"),
        ("one station on two frequencies: the earlier frequency wins",
         {875: "Radio A", 900: "Radio C"}, {1013: "Radio A"}, {}, {1013: "Radio A", 900: "Radio C"},
         "won over the list's 87.5"),
        ("a station only in the earlier directory is kept",
         {875: "Radio A"}, {1013: "Radio B"}, {}, {875: "Radio A", 1013: "Radio B"}, "only in the earlier"),
        ("a weaker station only in the earlier directory is dropped",
         {875: "Radio A"}, {1013: "Radio B"}, {("X", "101.3"): "renamed since"}, {875: "Radio A"}, "dropped"),
        ("a station the earlier directory gives twice is not moved",
         {875: "Radio A"}, {1013: "Radio A", 1045: "Radio A"}, {},
         {875: "Radio A", 1013: "Radio A", 1045: "Radio A"}, "only in the earlier"),
        ("a station only in the list is kept", {875: "Radio A", 900: "Radio C"}, {}, {},
         {875: "Radio A", 900: "Radio C"}, None),
    ]

    def test_merge(self):
        for name, listed, before, weaker, merged, said in self.CASES:
            with self.subTest(name), mock.patch.dict(tool.WEAKER, weaker, clear=True):
                report = []
                self.assertEqual(tool.merge("X", listed, before, report), merged)
                if said is None:
                    self.assertEqual(report, [])
                else:
                    self.assertTrue(any(said in line for line in report), report)


class FromLists(unittest.TestCase):
    KNOWN = {"NRJ LYON": "NRJ", "NRJ": "NRJ", "RADIO B": "radio B", "RADIO A": "Radio A", "1": None}

    def test_names_shared_frequencies_and_nameless_entries(self):
        dropped = []
        stations = [(1030, "NRJ LYON"), (1030, "NRJ"), (900, "RADIO B"), (900, "RADIO A"), (905, "1")]
        got = tool.from_lists("RADIOS_FM_FR_X.TXT", stations, self.KNOWN, "X", dropped)
        # One NRJ for its two names; two stations on 90.0 as one, in alphabetical order whatever the case.
        self.assertEqual(got, {1030: "NRJ", 900: "Radio A / radio B"})
        self.assertEqual(len(dropped), 1)
        self.assertIn("X 90.5", dropped[0])

    def test_a_name_not_in_the_table_stops_the_build(self):
        with self.assertRaises(SystemExit) as stop:
            tool.from_lists("RADIOS_FM_FR_X.TXT", [(900, "NEW RADIO")], self.KNOWN, "X", [])
        self.assertIn("'NEW RADIO' is not in names.tsv", str(stop.exception.code))


class Refused(unittest.TestCase):
    def test_a_frequency_without_its_tenth(self):
        for frequency in ["101", "101.", "101.25", "1o1.3", ""]:
            with self.subTest(frequency), self.assertRaises(SystemExit) as stop:
                tool.earlier([(7, ["Paris", "Paris", frequency, "France Inter"])])
            self.assertIn("earlier.tsv:7: Paris, France Inter", str(stop.exception.code))

    def test_a_name_outside_windows_1252(self):
        with self.assertRaises(SystemExit) as stop:
            tool.record("Paris", "Paris", {875: "France Inter", 1043: "Radio \u0141\u00f3d\u017a"})
        message = str(stop.exception.code)
        self.assertIn("Paris 104.3", message)
        self.assertIn("U+0141", message)

    def test_what_windows_1252_has_is_taken(self):
        self.assertEqual(tool.record("Saint-Étienne", "Loire", {971: "Œuvre €"}),
                         "Saint-Étienne1;Loire;97.1;Œuvre €")

    def test_earlier_rows(self):
        rows = [(2, ["Paris", "Paris", "87.8", "France Inter"]), (3, ["Paris", "Paris", "105.1", "FIP"])]
        self.assertEqual(tool.earlier(rows), {"Paris": {878: "France Inter", 1051: "Fip"}})


if __name__ == "__main__":
    unittest.main()
