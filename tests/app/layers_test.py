#!/usr/bin/env python3
"""The circle check on small trees: what it names, and what it leaves alone."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "layers.py")


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return done.returncode, done.stdout


# (what the case shows, the tree, what the check prints: named lines, and lines it must not name)
CASES = [
    ("includes down the floors pass; a library's header and a file's own folder do not count", {
        "engine/Core.h": "",
        "framework/Tools.h": '#include "engine/Core.h"\n#include <vector>\n#include "nlohmann/json.hpp"\n',
        "archive/Record.cpp": '#include "framework/Tools.h"\n#include "Record.h"\n',
        "archive/Record.h": "",
        "archive/screens/Wheel.h": '#include "archive/Record.h"\n',
        "lobby/Board.h": '#include "archive/screens/Wheel.h"\n',
        "tools/gen/blocks.py": "import os\n",
        "tools/gen/panels.py": "import blocks\nfrom blocks import rect\n",
    }, [], []),
    ("the lighter side of a circle is named", {
        "framework/Tools.h": "",
        "framework/Scene.cpp": '#include "framework/Tools.h"\n#include "archive/Record.h"\n',
        "archive/Record.h": '#include "framework/Tools.h"\n',
        "archive/Record.cpp": '#include "archive/Record.h"\n#include "framework/Tools.h"\n',
    }, ["framework includes archive", 'framework/Scene.cpp:2 #include "archive/Record.h"'], ["Record.cpp"]),
    ("a sub-folder of archive is a room of its own", {
        "archive/screens/Wheel.cpp": '#include "lobby/Board.h"\n#include "lobby/Dialog.h"\n',
        "archive/screens/Wheel.h": "",
        "lobby/Board.h": "",
        "lobby/Dialog.h": "",
        "lobby/Board.cpp": '#include "archive/screens/Wheel.h"\n',
    }, ['lobby/Board.cpp:1 #include "archive/screens/Wheel.h"'], ["Wheel.cpp"]),
    ("a relative include counts", {
        "panels/Toast.cpp": '#include "../lobby/Board.h"\n',
        "panels/Toast.h": "",
        "lobby/Board.h": '#include "panels/Toast.h"\n',
        "lobby/Board.cpp": '#include "panels/Toast.h"\n',
    }, ['panels/Toast.cpp:1 #include "../lobby/Board.h"'], ["Board.cpp"]),
    ("generators importing each other are named", {
        "tools/gen/blocks.py": "import json\n",
        "tools/gen/lobby.py": "import blocks\nimport dialogs as d\n",
        "tools/gen/dialogs.py": "from blocks import rect\nfrom lobby import WHITE\nfrom lobby import INK\n",
    }, ["tools/gen/lobby.py:2 import dialogs as d"], ["dialogs.py:"]),
]


class CircleCheck(unittest.TestCase):
    def test_cases(self):
        for what, tree, named, not_named in CASES:
            with self.subTest(what):
                code, out = run(tree)
                self.assertEqual(code, 1 if named else 0, out)
                for line in named:
                    self.assertIn(line, out)
                for line in not_named:
                    self.assertNotIn(line, out)
                if not named:
                    self.assertEqual(out, "")


if __name__ == "__main__":
    unittest.main()
