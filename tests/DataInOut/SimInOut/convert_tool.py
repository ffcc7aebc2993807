"""Runs vrttool's convert mode in a work folder with home folders of its own
(VRT_BUILD names the build tree)."""
import os
import subprocess


def run_convert(work, *args):
    home = os.path.join(work, "home")
    os.makedirs(home, exist_ok=True)
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=home + "/data", XDG_CONFIG_HOME=home + "/config")
    tool = os.path.join(os.environ["VRT_BUILD"], "bin", "vrttool")
    return subprocess.run([tool, "-m", "convert"] + list(args), cwd=work, env=env,
                          capture_output=True, text=True, timeout=300)


#: What the checks of a script found wrong, in order.
failures = []


def check(ok, what):
    """Records and prints a failed check."""
    if not ok:
        failures.append(what)
        print("FAIL:", what)
