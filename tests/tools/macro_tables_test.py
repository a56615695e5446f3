"""The reader of the tables kept as data: every line of a table is a row, or it says
which line is not; the project's own tables read whole."""

import os
import sys
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir)
sys.path.insert(0, os.path.join(ROOT, "tools"))
import macro_tables  # noqa: E402  (after the path it is found on)


def read_text(text):
    with tempfile.NamedTemporaryFile("w", suffix=".h", delete=False) as header:
        header.write(text)
    try:
        return macro_tables.read(header.name)
    finally:
        os.unlink(header.name)


class MacroTablesTest(unittest.TestCase):
    def test_rows_and_their_fields(self):
        tables = read_text("// a comment\n"
                           "#define QVXNFO_T(ROW) \\\n"
                           "  ROW('A', kUp, 0x1F, \"light grey\") /* why */ \\\n"
                           "  ROW(57427, kKpBegin, 12, \"a \\\"b\\\"\")\n"
                           "int after = 0;\n")
        self.assertEqual(tables, {"QVXNFO_T": [["A", "kUp", 31, "light grey"], [57427, "kKpBegin", 12, 'a "b"']]})

    def test_a_line_that_is_no_row_is_an_error_naming_it(self):
        for name, line in [("a comment line", "  /* F13 */ \\"), ("a brace row", "  {'A', {Key::kUp}}, \\"),
                           ("a row without its ROW", "  ('A', kUp) \\"), ("a blank line", "\\"),
                           ("a field that is no field", "  ROW('A', Key::kUp) \\")]:
            with self.subTest(name), self.assertRaisesRegex(macro_tables.TableError, r":3: "):
                read_text("#define QVXNFO_T(ROW) \\\n  ROW('B', kDown) \\\n" + line + "\n  ROW('C', kRight)\n")

    def test_a_table_cut_off_or_missing_is_an_error(self):
        with self.assertRaisesRegex(macro_tables.TableError, "ends inside a table"):
            read_text("#define QVXNFO_T(ROW) \\\n  ROW(1, kUp) \\\n")
        with tempfile.NamedTemporaryFile("w", suffix=".h", delete=False) as header:
            header.write("#define QVXNFO_T(ROW) \\\n  ROW(1, kUp)\n")
        try:
            with self.assertRaisesRegex(macro_tables.TableError, "no table QVXNFO_U"):
                macro_tables.table(header.name, "QVXNFO_U", 2)
            with self.assertRaisesRegex(macro_tables.TableError, "with 2 fields, not 3"):
                macro_tables.table(header.name, "QVXNFO_T", 3)
        finally:
            os.unlink(header.name)

    def test_the_projects_tables_read_whole(self):
        for header in ["vt/key_forms.h", "hosting/cga_palette.h", "vt/terminal_colours.h", "console/program_exit.h"]:
            with self.subTest(header):
                self.assertTrue(macro_tables.read(os.path.join(ROOT, "src", header)))


if __name__ == "__main__":
    unittest.main()
