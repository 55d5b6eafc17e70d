"""The Android pieces this machine can check: the host activity compiled against small stubs
of the Android classes it uses, every method the JNI bridge looks up present in it with the
signature the bridge asks for (the native one too), and the manifest and the asset tree
packaged by aapt into an unsigned APK that reads back with its SDK levels and no implied
permissions.

Run by ctest (label "android"); JAVAC, JAVAP and AAPT come from the environment.
"""
import os
import re
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
HOST = os.path.join(TOP, "android", "src", "com", "example", "busride", "HostActivity.java")


def bridge_lookups():
    """(name, descriptor, static) of every host method the native bridge finds by name:
    read from its sources, so that a rename on either side shows here."""
    bridge = open(os.path.join(TOP, "engine", "platform", "JniHostBridge.cpp"), encoding="utf-8").read()
    call = open(os.path.join(TOP, "engine", "platform", "JniMethodCall.h"), encoding="utf-8").read()
    wanted = [(n, re.escape(d), False) for n, d in re.findall(r'JniMethodCall\(env\(\), class_, "(\w+)", "([^"]+)"\)', bridge)]
    # Pages answer whether they opened (boolean) or return nothing; both are accepted.
    for name, arg in re.findall(r'openPage\("(\w+)", (nullptr|&\w+)\)', bridge):
        wanted.append((name, r"\(Ljava/lang/String;\)[ZV]" if arg != "nullptr" else r"\(\)[ZV]", False))
    entry = re.search(r'kEntryName = "(\w+)";\s*static constexpr const char\* kEntrySignature = "([^"]+)"', call)
    wanted.append((entry.group(1), re.escape(entry.group(2)), True))
    native = re.search(r'\{const_cast<char\*>\("(\w+)"\), const_cast<char\*>\("([^"]+)"\)', bridge)
    wanted.append((native.group(1), re.escape(native.group(2)), True))
    return wanted, native.group(1)


class HostActivity(unittest.TestCase):
    def test_every_method_the_bridge_looks_up_exists_with_its_signature(self):
        wanted, native = bridge_lookups()
        self.assertGreaterEqual(len(wanted), 11, wanted)  # the reading above found them all
        with tempfile.TemporaryDirectory(prefix="android-classes-") as out:
            stubs = [os.path.join(d, f) for d, _, fs in os.walk(os.path.join(HERE, "stubs")) for f in fs]
            javac = subprocess.run([os.environ["JAVAC"], "-encoding", "UTF-8", "-Xlint:all,-serial", "-Werror",
                                    "-d", out, HOST] + stubs, capture_output=True, text=True)
            self.assertEqual(javac.returncode, 0, javac.stderr)
            javap = subprocess.run([os.environ["JAVAP"], "-s", "-p", "-cp", out, "com.example.busride.HostActivity"],
                                   capture_output=True, text=True)
            self.assertEqual(javap.returncode, 0, javap.stderr)
        # "  public boolean showWebViewJNI(java.lang.String);\n    descriptor: (Ljava/lang/String;)Z"
        methods = {}
        for head, descriptor in re.findall(r"^  (.+?);\n    descriptor: (\S+)$", javap.stdout, re.M):
            name = re.search(r"(\w+)\(", head)
            if name:
                methods.setdefault(name.group(1), []).append((descriptor, head.split()))
        for name, pattern, static in wanted:
            with self.subTest(method=name):
                found = [(d, words) for d, words in methods.get(name, []) if re.fullmatch(pattern, d)]
                self.assertTrue(found, "%s %s not in\n%s" % (name, pattern, javap.stdout))
                self.assertEqual("static" in found[0][1], static)
        self.assertIn("native", methods[native][0][1])


class Manifest(unittest.TestCase):
    def test_the_manifest_and_the_asset_tree_package_into_an_apk_that_reads_back(self):
        aapt = os.environ["AAPT"]
        assets = os.environ["BUSRIDE_ASSETS"]
        with tempfile.TemporaryDirectory(prefix="android-apk-") as out:
            framework = os.path.join(out, "framework.apk")
            made = subprocess.run([aapt, "package", "-f", "-x", "-M", os.path.join(HERE, "framework", "AndroidManifest.xml"),
                                   "-S", os.path.join(HERE, "framework", "res"), "-F", framework],
                                  capture_output=True, text=True)
            self.assertEqual(made.returncode, 0, made.stderr)
            apk = os.path.join(out, "busride-unsigned.apk")
            packed = subprocess.run([aapt, "package", "-f", "-M", os.path.join(TOP, "android", "AndroidManifest.xml"),
                                     "-I", framework, "-A", assets, "-F", apk], capture_output=True, text=True)
            self.assertEqual(packed.returncode, 0, packed.stderr)
            badging = subprocess.run([aapt, "dump", "badging", apk], capture_output=True, text=True)
            self.assertEqual(badging.returncode, 0, badging.stderr)
            listing = subprocess.run([aapt, "list", apk], capture_output=True, text=True).stdout.split()
        text = badging.stdout
        self.assertIn("package: name='com.example.busride' versionCode='1' versionName='1.0'", text)
        self.assertIn("sdkVersion:'21'", text)
        self.assertIn("targetSdkVersion:'34'", text)
        self.assertIn("launchable-activity: name='com.example.busride.HostActivity'", text)
        self.assertEqual(re.findall(r"uses-permission: name='([^']+)'", text),
                         ["android.permission.INTERNET", "android.permission.ACCESS_NETWORK_STATE"])
        self.assertNotIn("uses-implied-permission", text)
        for path in ("assets/splash.png", "assets/manifest.txt", "assets/font/BMJUA_ttf.ttf"):
            self.assertIn(path, listing)


if __name__ == "__main__":
    unittest.main(verbosity=2)
