/** @file The typefaces the builder draws text with, found through fontconfig and opened with FreeType. */
#pragma once

#include <cairo.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

/// Opens faces by fontconfig pattern ("Comic Neue:style=Bold") and keeps them open. One library per
/// thread: FreeType faces are not shared between threads.
class FaceLibrary {
public:
    FaceLibrary();
    FaceLibrary(const FaceLibrary&) = delete;
    FaceLibrary& operator=(const FaceLibrary&) = delete;
    ~FaceLibrary();

    /// The cairo face for a pattern; throws std::runtime_error when fontconfig finds no font of that
    /// family (a silent fallback would change the pictures from machine to machine).
    cairo_font_face_t* Face(const std::string& pattern);
    /// The font file a pattern resolves to.
    static std::string FileFor(const std::string& pattern);
    /// Drops this library's references to its cairo faces. The FreeType faces stay open until the
    /// library is destroyed, which must come after cairo's caches are reset (see ReleaseFonts).
    void ReleaseCairoFaces();
    /// At the end of the program: empties cairo's font caches and fontconfig's state.
    static void ReleaseFonts(std::vector<std::unique_ptr<FaceLibrary>>& libraries);

private:
    struct Impl;
    std::unique_ptr<Impl> Impl_;
};
