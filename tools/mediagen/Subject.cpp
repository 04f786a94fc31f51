#include "Subject.h"

#include "Dukres.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace {

std::vector<SubjectEntry>& Registry() {
    static std::vector<SubjectEntry> subjects;
    return subjects;
}

std::string Trim(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return "";
    std::size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

std::string FileNameOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

std::string MediaSources::Text(const std::string& relative) const {
    std::ifstream in(Folder_ + "/" + relative, std::ios::binary);
    if (!in)
        throw std::runtime_error("media source missing: " + Folder_ + "/" + relative);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::map<std::string, std::string> MediaSources::Table(const std::string& relative) const {
    std::map<std::string, std::string> table;
    std::istringstream in(Text(relative));
    std::string line, key;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !key.empty()) {
            std::string more = Trim(line);
            if (more == ".")
                more.clear();
            std::string& value = table[key];
            value += value.empty() ? more : "\n" + more;
            continue;
        }
        std::string t = Trim(line);
        if (t.empty() || t[0] == '#') {
            continue;
        }
        std::size_t eq = t.find('=');
        if (eq == std::string::npos)
            throw std::runtime_error(relative + ": line without '=': " + t);
        key = Trim(t.substr(0, eq));
        table[key] = Trim(t.substr(eq + 1));
    }
    return table;
}

void SubjectOutput::AddFile(const std::string& path, std::vector<std::uint8_t> bytes) {
    if (!Files.emplace(path, std::move(bytes)).second)
        throw std::runtime_error("member made twice: " + path);
}

void SubjectOutput::AddDefinitions(const std::string& dukresPath, const std::string& text) {
    Definitions[dukresPath] += text;
}

void SubjectOutput::AddContact(const std::string& group, const std::string& name, const Picture& picture,
                               int hx, int hy) {
    if (!WantContacts)
        return;
    Contacts[group].push_back({name, picture.Copy(), hx, hy});
}

std::vector<SubjectEntry> RegisteredSubjects() {
    std::vector<SubjectEntry> list = Registry();
    std::sort(list.begin(), list.end(),
              [](const SubjectEntry& a, const SubjectEntry& b) { return a.Name < b.Name; });
    return list;
}

bool RegisterSubject(const char* name, SubjectFunction run) {
    Registry().push_back({name, run});
    return true;
}

void AddPictureFile(SubjectContext& ctx, const std::string& group, const std::string& path,
                    const Picture& pic) {
    bool jpeg = EndsWith(path, ".jpg") || EndsWith(path, ".jpeg");
    ctx.Out.AddFile(path, jpeg ? EncodeJpeg(pic) : EncodePng(pic));
    ctx.Out.AddContact(group, path, pic);
}

void AddImageResource(SubjectContext& ctx, const std::string& group, const std::string& dukresPath,
                      const std::string& name, const std::string& path, const Picture& pic) {
    AddPictureFile(ctx, group, path, pic);
    ctx.Out.AddDefinitions(dukresPath, dukres::Bitmap(name, FileNameOf(path), group));
}
