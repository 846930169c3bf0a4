# shellcheck shell=bash
# shellcheck disable=SC2034  # the variables are for the scripts that source this file
# Versions that the build and test scripts share; sourced, not run.

# The Qt linked into the Windows programs: built statically from Debian's qt6-base source of this
# version, and kept in this folder (NIMBREL_QT_WINDOWS names another). The folder's name changes
# with what is built into it (-tls: the network module and Schannel), so an install of another
# recipe is left alone for the builds still using it.
nimbrel_qt_version=6.4.2
nimbrel_qt_windows=${NIMBREL_QT_WINDOWS:-$HOME/.cache/nimbrel/qt-$nimbrel_qt_version-mingw-w64-static-tls}
