/** @file One subject of the media set (fonts, screens, the map, ...): what a generator gets to work with
 * and what it hands back. Each generator file registers itself with MEDIAGEN_SUBJECT. */
#pragma once

#include "FaceLibrary.h"
#include "Paint.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

/// The files under media/: art parameters, texts, font choices.
class MediaSources {
public:
    explicit MediaSources(std::string folder) : Folder_(std::move(folder)) {}
    const std::string& Folder() const { return Folder_; }
    /// The whole file (relative to media/); throws when it is missing.
    std::string Text(const std::string& relative) const;
    /// A "key = value" file; blank lines and lines starting with # are skipped. Values may continue on
    /// following lines that start with a blank (joined with "\n"; a lone "." keeps an empty line).
    std::map<std::string, std::string> Table(const std::string& relative) const;

private:
    std::string Folder_;
};

/// A picture shown on a contact sheet, with its handle point.
struct ContactEntry {
    std::string Name;
    Picture Pic;
    int HandleX = -1, HandleY = -1;
};

/// What a generator produces: package members, definition text per ".dukres" member, and pictures
/// for the contact sheets.
class SubjectOutput {
public:
    void AddFile(const std::string& path, std::vector<std::uint8_t> bytes);
    void AddDefinitions(const std::string& dukresPath, const std::string& text);
    void AddContact(const std::string& group, const std::string& name, const Picture& picture, int hx = -1,
                    int hy = -1);

    std::map<std::string, std::vector<std::uint8_t>> Files;
    std::map<std::string, std::string> Definitions;
    std::map<std::string, std::vector<ContactEntry>> Contacts;
    bool WantContacts = false;
};

struct SubjectContext {
    const MediaSources& Sources;
    SubjectOutput& Out;
    TextPainter& Text;
};

using SubjectFunction = void (*)(SubjectContext&);

struct SubjectEntry {
    std::string Name;
    SubjectFunction Run;
};

/// Every registered subject, sorted by name.
std::vector<SubjectEntry> RegisteredSubjects();
bool RegisterSubject(const char* name, SubjectFunction run);

#define MEDIAGEN_SUBJECT(id, function)                                                                       \
    static const bool id##SubjectRegistered = RegisterSubject(#id, function)

/// A full picture as its own package member (JPEG for opaque backdrops, PNG otherwise), shown on the
/// contact sheet of group.
void AddPictureFile(SubjectContext& ctx, const std::string& group, const std::string& path,
                    const Picture& pic);
/// The same, declared as an image resource in the given definition file.
void AddImageResource(SubjectContext& ctx, const std::string& group, const std::string& dukresPath,
                      const std::string& name, const std::string& path, const Picture& pic);
