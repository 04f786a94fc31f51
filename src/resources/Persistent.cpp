#include "resources/Persistent.h"

#include "core/Text.h"

#include <algorithm>

namespace {

std::vector<const tClassInfo*>& RegisteredClasses() {
    static auto* classes = new std::vector<const tClassInfo*>;
    return *classes;
}
} // namespace

tClassInfo::tClassInfo(std::string name, const tClassInfo* parent, tFactory factory, tPublishFunction publish)
    : FName(std::move(name)), FParent(parent), FFactory(factory) {
    if (FParent) {
        FAll = FParent->FAll;
    }
    if (publish) {
        publish(*this);
    }
}

void tClassInfo::AddProperty(tPropertyInfo property) {
    FOwn.push_back(std::make_unique<tPropertyInfo>(std::move(property)));
    const tPropertyInfo* added = FOwn.back().get();
    auto same = std::find_if(FAll.begin(), FAll.end(),
                             [&](const tPropertyInfo* p) { return SameText(p->Name, added->Name); });
    if (same != FAll.end()) {
        *same = added;
    } else {
        FAll.push_back(added);
    }
}

bool tClassInfo::InheritsFrom(const tClassInfo& ancestor) const {
    for (const tClassInfo* c = this; c; c = c->FParent) {
        if (c == &ancestor) {
            return true;
        }
    }
    return false;
}

const tPropertyInfo* tClassInfo::FindProperty(std::string_view name) const {
    const std::string_view wanted = TrimSpaces(name);
    for (const tPropertyInfo* p : FAll) {
        if (SameText(TrimSpaces(p->Name), wanted)) {
            return p;
        }
    }
    return nullptr;
}

std::unique_ptr<TPersistent> tClassInfo::Create() const {
    return FFactory ? std::unique_ptr<TPersistent>(FFactory()) : nullptr;
}

void RegisterClass(const tClassInfo& cls) {
    auto& classes = RegisteredClasses();
    if (std::find(classes.begin(), classes.end(), &cls) == classes.end()) {
        classes.push_back(&cls);
    }
}

const tClassInfo* FindClass(std::string_view name) {
    for (const tClassInfo* c : RegisteredClasses()) {
        if (SameText(c->ClassName(), name)) {
            return c;
        }
    }
    return nullptr;
}

const tClassInfo& TPersistent::StaticClass() {
    static const tClassInfo info("TPersistent", nullptr, nullptr, nullptr);
    return info;
}

void TPersistent::Assign(const TPersistent& source) {
    source.AssignTo(*this);
}

void TPersistent::AssignTo(TPersistent& target) const {
    throw EConvertError("Cannot assign a " + ClassName() + " to a " + target.ClassName());
}

std::vector<std::string> SplitTextLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') {
            ++end;
        }
        lines.emplace_back(text.substr(start, end - start));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') {
            ++end;
        }
        start = end + 1;
    }
    return lines;
}

std::string TStringList::Text() const {
    std::string text;
    for (const std::string& s : Strings) {
        text += s;
        text += "\r\n";
    }
    return text;
}

void TStringList::Assign(const TPersistent& source) {
    if (const auto* list = dynamic_cast<const TStringList*>(&source)) {
        Strings = list->Strings;
        return;
    }
    TPersistent::Assign(source);
}
