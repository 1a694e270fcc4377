#!/usr/bin/env python3
"""Checks message_repeats.py on small trees: which literals it takes for a
shown text outside the table, and that it fails on them and on repeats."""
import io
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stdout

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import message_repeats  # noqa: E402


def run(files):
    """message_repeats over a tree of `files` (path -> text): (status, output)."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        out = io.StringIO()
        with redirect_stdout(out):
            status = message_repeats.main(["message_repeats.py", root])
        return status, out.getvalue()


class ShownOutsideTable(unittest.TestCase):
    # (where, code, shown texts it reports)
    CASES = [
        ("engine/A.cpp", 'PrintLine(t, "Total packet count here");', ["Total packet count here"]),
        ("engine/A.cpp", 'AddListLine(log, Format("Removed packet 0x%X now", id));', ["Removed packet 0x%X now"]),
        ("graphics/A.cpp", 'engine::ShowLine(a ? "First shown text" : "Second shown text");',
         ["First shown text", "Second shown text"]),
        ("legacy/engine/A.cpp", 'RepairBox(std::string("Could not open the file"));', []),
        ("legacy/engine/A.cpp", 'RepairBox(Format<Msg::X>("Could not open the file"));', ["Could not open the file"]),
        ("engine/A.cpp", 'Box(\n    "Split over "\n    "two lines");', ["Split over two lines"]),
        # field rows and name tables are data
        ("engine/A.cpp", 'ShowWordField("Size of data: 0x%04X");', []),
        ("engine/A.cpp", 'constexpr const char* kNames[] = {"Chapter headings here"};', []),
        # no word left once the conversions are gone, or too short
        ("engine/A.cpp", 'PrintLine(t, Format("%2x) %s", n, s));', []),
        ("engine/A.cpp", 'PrintLine(t, "Node %d:");', []),
        # the windows and the table itself
        ("sheet/A.cpp", 'PrintLine(t, "Total packet count here");', []),
        ("legacy/sheet/A.cpp", 'ShowMessage("Total packet count here", "Error");', []),
        ("engine/Messages.h", '{Msg::X, "Total packet count here"},', []),
        ("legacy/engine/GlimmetMessages.cpp", '{Msg::X, "Total packet count here"},', []),
        ("engine/A.cpp", 'PrintLine(t, Text(Msg::TotalPacketCount));', []),
    ]

    def test_cases(self):
        for where, code, shown in self.CASES:
            with self.subTest(where=where, code=code):
                status, out = run({where: "void f() {\n    " + code + "\n}\n"})
                reported = [line.split('" is shown')[0][1:] for line in out.splitlines() if "is shown from" in line]
                self.assertEqual(reported, shown)
                self.assertEqual(status, 1 if shown else 0)
                self.assertIn(f"{len(shown)} shown from outside the table", out)


class Repeats(unittest.TestCase):
    def test_a_text_twice_fails(self):
        status, out = run({"engine/A.cpp": 'const char* a = "Document is fine now";\n',
                           "sheet/B.cpp": 'const char* b = "Document is fine now";\n'})
        self.assertEqual(status, 1)
        self.assertIn('"Document is fine now" stands 2 times', out)

    def test_settings_keys_are_not_texts(self):
        status, _ = run({"sheet/A.cpp": 'ReadNumber(s, "QW Filter Flags 1 here");\n',
                         "sheet/B.cpp": 'WriteNumber(s, "QW Filter Flags 1 here");\n'})
        self.assertEqual(status, 0)


if __name__ == "__main__":
    unittest.main()
