/** @file mediagen: builds Media.Plix from the sources under media/.
 *
 *   mediagen --media DIR --out FILE [--contact-sheets DIR] [--jobs N]
 *
 * Every subject (fonts, screens, the map, ...) runs on its own worker; their outputs are merged in
 * subject order and the members written in name order, so the package is the same byte for byte
 * whatever the timing. */
#include "ContactSheet.h"
#include "Cores.h"
#include "Icons.h"
#include "Subject.h"
#include "ZipWriter.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

struct Options {
    std::string Media, Out, Contacts, Icons;
    unsigned Jobs = 0;
};

Options ParseArguments(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc)
                throw std::runtime_error(a + " needs a value");
            return argv[++i];
        };
        if (a == "--media")
            o.Media = next();
        else if (a == "--out")
            o.Out = next();
        else if (a == "--contact-sheets")
            o.Contacts = next();
        else if (a == "--icons")
            o.Icons = next();
        else if (a == "--jobs")
            o.Jobs = unsigned(std::stoul(next()));
        else
            throw std::runtime_error(
                "unknown argument " + a +
                "\nusage: mediagen --media DIR [--out FILE] [--contact-sheets DIR] [--jobs N]");
    }
    if (o.Media.empty() || (o.Out.empty() && o.Contacts.empty()))
        throw std::runtime_error(
            "usage: mediagen --media DIR [--out FILE] [--contact-sheets DIR] [--jobs N]");
    return o;
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

/// Refuses two resources of one name (look-ups would return either), names the game builds itself,
/// and sprites, fonts or animations that name an image or frame nobody declares.
void CheckDefinitions(const std::map<std::string, std::string>& definitions) {
    std::map<std::string, std::string> seen;
    std::vector<std::pair<std::string, std::string>> wanted; // (name, where)
    static const char* const reserved[] = {"newcrate", "newpineapple", "newbomb", "newtomato", "newfireball"};
    auto trim = [](std::string t) {
        t.erase(0, t.find_first_not_of(' '));
        t.erase(t.find_last_not_of(' ') + 1);
        return t;
    };
    for (const auto& [file, text] : definitions) {
        std::istringstream in(text);
        std::string line, current;
        bool inList = false;
        while (std::getline(in, line)) {
            std::string t = trim(line);
            if (inList) {
                if (t == "}")
                    inList = false;
                else if (t.size() >= 2 && t.front() == '\'' && t.back() == '\'')
                    wanted.push_back({t.substr(1, t.size() - 2), file + ": " + current});
                continue;
            }
            if (!t.empty() && t.back() == '{') {
                inList = true;
                continue;
            }
            std::size_t eq = t.find('=');
            if (eq == std::string::npos)
                continue;
            std::string key = Lower(trim(t.substr(0, eq)));
            std::string value = trim(t.substr(eq + 1));
            if (key == "imagename")
                wanted.push_back({value, file + ": " + current});
            if (key != "name")
                continue;
            current = value;
            std::string folded = Lower(value);
            for (const char* r : reserved)
                if (folded.rfind(r, 0) == 0)
                    throw std::runtime_error(file + ": " + value + " is a name the game makes at start-up");
            auto [it, fresh] = seen.emplace(folded, file);
            if (!fresh)
                throw std::runtime_error("resource " + value + " declared twice (" + it->second + ", " +
                                         file + ")");
        }
    }
    for (const auto& [name, where] : wanted)
        if (!seen.count(Lower(name)))
            throw std::runtime_error(where + " uses " + name + ", which no definition declares");
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out)
            throw std::runtime_error("cannot write " + temp);
    }
    std::filesystem::rename(temp, path);
}

} // namespace

int main(int argc, char** argv) {
    try {
        Options options = ParseArguments(argc, argv);
        MediaSources sources(options.Media);
        std::vector<SubjectEntry> subjects = RegisteredSubjects();
        std::vector<SubjectOutput> outputs(subjects.size());
        std::vector<std::string> errors(subjects.size());
        for (SubjectOutput& o : outputs)
            o.WantContacts = !options.Contacts.empty();

        unsigned jobs = options.Jobs ? options.Jobs : UsableCores();
        jobs = std::min<unsigned>(jobs, unsigned(subjects.size()));
        std::vector<std::unique_ptr<FaceLibrary>> libraries(subjects.size() + 1);
        std::atomic<std::size_t> nextSubject{0};
        auto worker = [&]() {
            for (std::size_t i; (i = nextSubject++) < subjects.size();) {
                try {
                    libraries[i] = std::make_unique<FaceLibrary>();
                    TextPainter text(*libraries[i]);
                    SubjectContext ctx{sources, outputs[i], text};
                    subjects[i].Run(ctx);
                } catch (const std::exception& e) {
                    errors[i] = subjects[i].Name + ": " + e.what();
                }
            }
        };
        std::vector<std::thread> pool;
        for (unsigned j = 1; j < jobs; ++j)
            pool.emplace_back(worker);
        worker();
        for (std::thread& t : pool)
            t.join();
        for (const std::string& e : errors)
            if (!e.empty())
                throw std::runtime_error(e);

        std::map<std::string, std::vector<std::uint8_t>> members;
        std::map<std::string, std::string> definitions;
        std::map<std::string, std::vector<ContactEntry>> contacts;
        for (std::size_t i = 0; i < subjects.size(); ++i) {
            for (auto& [path, bytes] : outputs[i].Files)
                if (!members.emplace(path, std::move(bytes)).second)
                    throw std::runtime_error("member made by two subjects: " + path);
            for (auto& [path, text] : outputs[i].Definitions)
                definitions[path] += text;
            for (auto& [group, entries] : outputs[i].Contacts)
                for (ContactEntry& e : entries)
                    contacts[group].push_back(std::move(e));
        }
        CheckDefinitions(definitions);
        for (auto& [path, text] : definitions)
            if (!members.emplace(path, std::vector<std::uint8_t>(text.begin(), text.end())).second)
                throw std::runtime_error("definition file also made as a member: " + path);

        if (!options.Out.empty()) {
            std::vector<std::uint8_t> zip = WriteZip(members);
            WriteFile(options.Out, zip);
            std::cout << "mediagen: " << members.size() << " members, " << zip.size() << " bytes -> "
                      << options.Out << "\n";
        }
        if (!options.Icons.empty())
            WriteIcons(sources, options.Icons, "org.tolvek.Tolvek");
        if (!options.Contacts.empty()) {
            std::filesystem::create_directories(options.Contacts);
            libraries.back() = std::make_unique<FaceLibrary>();
            for (const std::string& f : WriteContactSheets(options.Contacts, contacts, *libraries.back()))
                std::cout << "mediagen: contact sheet " << f << "\n";
        }
        contacts.clear();
        outputs.clear();
        FaceLibrary::ReleaseFonts(libraries);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "mediagen: " << e.what() << "\n";
        return 1;
    }
}
