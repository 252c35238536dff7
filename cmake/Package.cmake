# The Debian package: see below.
