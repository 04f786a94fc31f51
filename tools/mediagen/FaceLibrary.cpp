#include "FaceLibrary.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <mutex>
#include <stdexcept>

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string Squeeze(const std::string& s) {
    std::string out;
    for (char c : Lower(s))
        if (c != ' ')
            out += c;
    return out;
}

std::mutex& FontconfigLock() {
    static std::mutex lock;
    return lock;
}

} // namespace

struct FaceLibrary::Impl {
    FT_Library Library = nullptr;
    std::map<std::string, FT_Face> FtFaces;
    std::map<std::string, cairo_font_face_t*> Faces;
};

FaceLibrary::FaceLibrary() : Impl_(std::make_unique<Impl>()) {
    if (FT_Init_FreeType(&Impl_->Library) != 0)
        throw std::runtime_error("FreeType does not start");
}

void FaceLibrary::ReleaseCairoFaces() {
    for (auto& [name, face] : Impl_->Faces)
        cairo_font_face_destroy(face);
    Impl_->Faces.clear();
}

void FaceLibrary::ReleaseFonts(std::vector<std::unique_ptr<FaceLibrary>>& libraries) {
    for (auto& library : libraries)
        if (library)
            library->ReleaseCairoFaces();
    // Cairo's caches still hold the faces; only once they are gone may FreeType close them.
    cairo_debug_reset_static_data();
    libraries.clear();
    FcFini();
}

FaceLibrary::~FaceLibrary() {
    ReleaseCairoFaces();
    for (auto& [name, face] : Impl_->FtFaces)
        FT_Done_Face(face);
    FT_Done_FreeType(Impl_->Library);
}

std::string FaceLibrary::FileFor(const std::string& pattern) {
    std::lock_guard<std::mutex> guard(FontconfigLock());
    FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (!wanted)
        throw std::runtime_error("bad font pattern " + pattern);
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, wanted, &result);
    std::string file, family;
    FcChar8* text = nullptr;
    if (found && FcPatternGetString(found, FC_FILE, 0, &text) == FcResultMatch)
        file = reinterpret_cast<const char*>(text);
    bool familyMatches = false;
    FcChar8* wantedFamily = nullptr;
    if (FcPatternGetString(wanted, FC_FAMILY, 0, &wantedFamily) == FcResultMatch) {
        for (int i = 0; found && FcPatternGetString(found, FC_FAMILY, i, &text) == FcResultMatch; ++i)
            if (Squeeze(reinterpret_cast<const char*>(text)) ==
                Squeeze(reinterpret_cast<const char*>(wantedFamily)))
                familyMatches = true;
    }
    if (found)
        FcPatternDestroy(found);
    FcPatternDestroy(wanted);
    if (file.empty() || !familyMatches)
        throw std::runtime_error("font not installed: " + pattern);
    return file;
}

cairo_font_face_t* FaceLibrary::Face(const std::string& pattern) {
    auto known = Impl_->Faces.find(pattern);
    if (known != Impl_->Faces.end())
        return known->second;
    std::string file = FileFor(pattern);
    FT_Face face = nullptr;
    if (FT_New_Face(Impl_->Library, file.c_str(), 0, &face) != 0)
        throw std::runtime_error("cannot open font " + file);
    Impl_->FtFaces[pattern] = face;
    cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
    Impl_->Faces[pattern] = cairoFace;
    return cairoFace;
}
