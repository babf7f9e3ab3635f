"""The package installed into a fresh virtual environment of Debian's
python3-venv, made with --system-site-packages so that Debian's Dask is
there too (no other registry can fill one), imports and translates."""

import os
import subprocess
import sys


def test_the_installed_package_imports_and_translates_in_a_fresh_virtual_environment(tmp_path):
    venv = tmp_path / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", "--without-pip", str(venv)], check=True,
                   timeout=120)
    subprocess.run([os.environ["WENDLE_CMAKE"], "--install", os.environ["WENDLE_BUILD_DIR"], "--component", "python",
                    "--prefix", str(venv)], check=True, stdout=subprocess.DEVNULL, timeout=120)
    # Nothing of the build tree's: only what the environment holds.
    environment = {name: value for name, value in os.environ.items() if not name.startswith("PYTHON")}
    script = ("import wendle, wendle.dask\n"
              "print(wendle.__file__)\n"
              "print(wendle.translate('Hello there, this is my house'), end='')\n")
    result = subprocess.run([str(venv / "bin" / "python"), "-c", script], env=environment, cwd=tmp_path,
                            capture_output=True, text=True, check=True, timeout=120)
    location, output = result.stdout.split("\n", 1)
    assert os.path.commonpath([location, str(venv)]) == str(venv)
    assert output == "'ello fere, vis is me 'ahse\n"
