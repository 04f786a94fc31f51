/** @file The browser's C library starts with a file creation mask of 0777, and its file system
 *  enforces the modes: a file written with the ordinary mode "0666 less the mask" could never be
 *  read again (the settings would be lost between two reads). The usual desktop mask is set before
 *  anything runs. Linked straight into each browser program (cmake/Web.cmake). */
#ifdef __EMSCRIPTEN__
#include <sys/stat.h>

namespace {
[[maybe_unused]] const bool DesktopUmask = (::umask(022), true);
} // namespace
#endif
