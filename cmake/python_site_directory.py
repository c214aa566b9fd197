"""Print where, under an installation prefix, this Python finds packages.

The first of the interpreter's site directories that lies under the prefix,
outside its local/ tree: on Debian lib/python3.X/dist-packages for /usr/local
and lib/python3/dist-packages for /usr, and for the user's ~/.local the user
site, lib/python3.X/site-packages.  For any other prefix, the standard
lib/python3.X/site-packages, which PYTHONPATH must then name.
"""

import os
import site
import sys


def site_directory(prefix):
    prefix = os.path.abspath(prefix)
    candidates = site.getsitepackages() + [site.getusersitepackages()]
    for directory in candidates:
        relative = os.path.relpath(directory, prefix)
        if not relative.startswith(("..", "local" + os.sep)):
            return relative
    version = "python%d.%d" % sys.version_info[:2]
    return os.path.join("lib", version, "site-packages")


if __name__ == "__main__":
    print(site_directory(sys.argv[1]), end="")
