"""The layering check finds each kind of fault in a small tree and passes a clean one."""
import pathlib
import tempfile
import unittest

import check_layering


def tree(files):
    root = pathlib.Path(tempfile.mkdtemp())
    for name, text in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
    return root


CLEAN = {
    "main/window/frmNewWhois.cpp": '#include "main/batch/BatchSearch.h"\nvoid frmNewWhois::mnuFileExit_Click() {}\n',
    "main/batch/BatchSearch.cpp": '#include "main/common/SharedState.h"\nvoid BatchSearch::StartSearch() {}\n',
    "main/batch/DomainSearchTab.h": "class DomainSearchTab {\n    void Command1_Click();\n};\n",
    "main/vendor/frmRegistrars.h": "class frmRegistrars {\n    void Command1_Click();\n};\n",
    "main/common/Settings.cpp": '#include "main/common/IniFile.h"\n',
    "docs/controls.md": "| `mnuFileExit_Click` | x |\n| `Command1_Click` | y |\n",
}


class CheckLayeringTest(unittest.TestCase):
    def faults(self, changes):
        files = dict(CLEAN)
        files.update(changes)
        root = tree(files)
        return (
            list(check_layering.include_faults(root))
            + list(check_layering.handler_faults(root))
            + list(check_layering.engine_click_faults(root))
        )

    def test_clean_tree_passes(self):
        self.assertEqual(self.faults({}), [])

    def test_each_fault_is_named_with_its_line(self):
        cases = [
            ({"cli/Check.cpp": '// x\n#include "main/window/Settings.h"\n'}, "cli/Check.cpp:2: includes the main window"),
            ({"main/common/Twips.cpp": '#include "main/lookup/ExtensionTable.h"\n'}, "main/common/Twips.cpp:1: main/common/ includes a subsystem"),
            ({"main/batch/SearchList.cpp": '#include "main/batch/BatchSearch.h"\n'}, "main/batch/SearchList.cpp:1: main/batch/SearchList and main/batch/BatchSearch"),
            ({"main/batch/BatchSearch.h": '#include "main/batch/SearchList.h"\n'}, "main/batch/BatchSearch.h:1: main/batch/BatchSearch and main/batch/SearchList"),
            ({"main/lookup/Tab.cpp": "void Tab::Combo2_Change() {}\n"}, "main/lookup/Tab.cpp:1: handler Combo2_Change has no line"),
            ({"main/vendor/Fetch.h": "\n\nvoid tmrDatFiles_Timer();\n"}, "main/vendor/Fetch.h:3: handler tmrDatFiles_Timer has no line"),
            ({"main/batch/SearchList.h": "class SearchList {\n    void Command1_Click();\n};\n"},
             "main/batch/SearchList.h:2: engine declares the handler Command1_Click"),
            ({"main/vendor/UpgradeCheck.h": "  bool Command1_Click(bool checked);\n"},
             "main/vendor/UpgradeCheck.h:1: engine declares the handler Command1_Click"),
        ]
        for change, expected in cases:
            with self.subTest(expected=expected):
                found = self.faults(change)
                self.assertEqual(len(found), 1, found)
                self.assertTrue(found[0].startswith(expected), found[0])


if __name__ == "__main__":
    unittest.main()
