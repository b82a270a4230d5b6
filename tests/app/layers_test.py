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


class CircleCheck(unittest.TestCase):
    def test_includes_down_the_floors_pass(self):
        code, out = run({
            "engine/Core.h": "",
            "framework/Tools.h": '#include "engine/Core.h"\n#include <vector>\n#include "nlohmann/json.hpp"\n',
            "archive/Record.cpp": '#include "framework/Tools.h"\n#include "Record.h"\n',
            "archive/Record.h": "",
            "tools/gen/blocks.py": "import os\n",
            "tools/gen/panels.py": "import blocks\nfrom blocks import rect\n",
        })
        self.assertEqual((code, out), (0, ""))

    def test_the_lighter_side_of_a_circle_is_named(self):
        code, out = run({
            "framework/Tools.h": "",
            "framework/Scene.cpp": '#include "framework/Tools.h"\n#include "archive/Record.h"\n',
            "archive/Record.h": '#include "framework/Tools.h"\n',
            "archive/Record.cpp": '#include "archive/Record.h"\n#include "framework/Tools.h"\n',
        })
        self.assertEqual(code, 1)
        self.assertIn("framework includes archive", out)
        self.assertIn('framework/Scene.cpp:2 #include "archive/Record.h"', out)
        self.assertNotIn("Record.cpp", out)

    def test_a_sub_folder_of_archive_is_a_room_of_its_own(self):
        code, out = run({
            "archive/Record.h": "",
            "archive/screens/Wheel.h": '#include "archive/Record.h"\n',
            "lobby/Board.h": '#include "archive/screens/Wheel.h"\n',
            "lobby/Board.cpp": '#include "lobby/Board.h"\n',
        })
        self.assertEqual((code, out), (0, ""))
        code, out = run({
            "archive/screens/Wheel.cpp": '#include "lobby/Board.h"\n#include "lobby/Dialog.h"\n',
            "lobby/Board.h": "",
            "lobby/Dialog.h": "",
            "lobby/Board.cpp": '#include "archive/screens/Wheel.h"\n',
            "archive/screens/Wheel.h": "",
        })
        self.assertEqual(code, 1)
        self.assertIn('lobby/Board.cpp:1 #include "archive/screens/Wheel.h"', out)

    def test_a_relative_include_counts(self):
        code, out = run({
            "panels/Toast.cpp": '#include "../lobby/Board.h"\n',
            "panels/Toast.h": "",
            "lobby/Board.h": '#include "panels/Toast.h"\n',
            "lobby/Board.cpp": '#include "panels/Toast.h"\n',
        })
        self.assertEqual(code, 1)
        self.assertIn('panels/Toast.cpp:1 #include "../lobby/Board.h"', out)

    def test_generators_importing_each_other_are_named(self):
        code, out = run({
            "tools/gen/blocks.py": "import json\n",
            "tools/gen/lobby.py": "import blocks\nimport dialogs as d\n",
            "tools/gen/dialogs.py": "from blocks import rect\nfrom lobby import WHITE\nfrom lobby import INK\n",
        })
        self.assertEqual(code, 1)
        self.assertIn("tools/gen/lobby.py:2 import dialogs as d", out)
        self.assertNotIn("blocks.py", out.split("closes at")[1])


if __name__ == "__main__":
    unittest.main()
